// The application's TV-wall grid and the configuration library's region grid
// in one process: classes of the same names, each behaving as its own side
// expects when the same drags reach both, over the one resize frame both
// sides share.
#include "../../../app/business/tvwall/GridPanel.h"
#include "../../../app/business/tvwall/GridPanelItem.h"

#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

bool AcceptAnyRegion(int, int, QRect *, int, unsigned long)
{
    return true;
}

template <typename Panel>
void DragOn(Panel *panel, QPoint from, QPoint to)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    QTest::mouseMove(panel, to);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
}

TEST(TwoGrids, EachGridKeepsItsOwnCellsMinimumAndItems)
{
    QWidget host;
    host.resize(900, 400);
    auto *wall = new CGridPanel(&host);
    wall->setGeometry(0, 0, 400, 400);
    auto *regions = new wdconf::CGridPanel(&host);
    regions->setGeometry(450, 0, 301, 301);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    regions->SetRowCol(20, 20);
    regions->SetFormatRect(&AcceptAnyRegion, 0);

    // Three cells of 20 pixels each way: under the wall's 4 x 4 minimum, and
    // four cells of 15 on the region grid, over its 2 x 2.
    DragOn(wall, QPoint(10, 10), QPoint(50, 50));
    DragOn(regions, QPoint(7, 7), QPoint(52, 52));
    EXPECT_TRUE(wall->regions().empty());
    ASSERT_EQ(regions->ItemCount(), 1);
    EXPECT_EQ(regions->SelectedItem()->geometry(), QRect(QPoint(0, 0), QPoint(45, 45)));

    // Four cells on the wall make a monitor of its own item class.
    DragOn(wall, QPoint(10, 10), QPoint(70, 70));
    ASSERT_EQ(wall->regions().size(), 1u);
    QObject *monitor = wall->regions().front().item;
    QObject *region = regions->SelectedItem();
    EXPECT_STREQ(monitor->metaObject()->className(), "CGridPanelItem");
    EXPECT_STREQ(region->metaObject()->className(), "wdconf::CGridPanelItem");
    EXPECT_EQ(qobject_cast<wdconf::CGridPanelItem *>(monitor), nullptr);
    EXPECT_EQ(qobject_cast<::CGridPanelItem *>(region), nullptr);
    EXPECT_NE(qobject_cast<wdkit::FormResizer *>(region), nullptr);
    EXPECT_NE(qobject_cast<wdkit::FormResizer *>(monitor), nullptr);

    // Each item holds its own eight handles, whichever grid it belongs to.
    EXPECT_EQ(region->findChildren<wdkit::SizeHandleRect *>().size(), 8);
    EXPECT_EQ(monitor->findChildren<wdkit::SizeHandleRect *>().size(), 8);
}

} // namespace
