// The live page against the device simulator, driven as an operator drives
// it: channels opened from the device tree paint in their panes.
#include "LiveWindow.h"

#include <QTest>

using namespace apptest;

TEST_F(LiveWindow, DoubleClickOnAChannelPaintsItInTheActivePane)
{
    Open();
    if (HasFatalFailure())
        return;
    Display()->slot_setActiveWnd(2);
    QTreeWidgetItem *channel = ChannelItem(1);
    ASSERT_NE(channel, nullptr);
    DoubleClick(channel);
    ASSERT_TRUE(WaitForPicture(2)) << "no picture in the active pane";
    const QImage first = PaneImage(2);
    EXPECT_TRUE(WaitFor([&] { return PaneImage(2) != first; })) << "the picture does not move";
    EXPECT_FALSE(ShowsVideo(PaneImage(0))) << "another pane shows it";
}
