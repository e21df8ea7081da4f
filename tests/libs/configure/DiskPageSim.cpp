// The storage manager on the simulator's disks, clicked as the operator
// clicks it: whatever way the rows were clicked or stepped through, an action
// goes to the partition whose row is shown highlighted, and with no one such
// row it does nothing and says nothing. The page runs on the configuration
// window over the real plug-in.
#include "CaseNames.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "HDDManager.h"

#include "Configure.h"
#include "KqDevice.h"

#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wdconf {
namespace {

// A step of the operator's on the table: a click on a row (with Ctrl or
// not), or the Down arrow key (row -1).
struct DiskStep {
    int row;
    bool ctrl = false;
};

struct DiskClickCase {
    const char *name;
    std::vector<DiskStep> steps;
    const char *sent; // the action the simulator carries out; null: nothing is asked or sent
};

void PrintTo(const DiskClickCase &c, std::ostream *os)
{
    *os << c.name;
}

// Rows: 0 is "6-1" (disk entry 0, partition 0), 1 is "6-2" (disk entry 0,
// partition 1), 2 is "10-1" (disk entry 1, partition 0).
const DiskClickCase kDiskClickCases[] = {
    {"a row Ctrl+clicked twice leaves the first one", {{0}, {1, true}, {1, true}}, " action=type disk=0 part=0 type=1 "},
    {"a row Ctrl+clicked in goes with the last click", {{0}, {1, true}}, " action=type disk=0 part=1 type=1 "},
    {"the Down key moves the highlight", {{0}, {-1}}, " action=type disk=0 part=1 type=1 "},
    {"the only highlight taken away", {{0}, {0, true}}, nullptr},
    {"two rows left highlighted, the clicked one taken away", {{0}, {1, true}, {2, true}, {2, true}}, nullptr},
};

class DiskPageSim : public kqtest::KqDeviceTest, public ::testing::WithParamInterface<DiskClickCase> {
protected:
    void SetUp() override
    {
        Start({"--hdd", "5+0:1000:400+4:500:100", "--hdd", "9+3:2000:1500"});
        if (HasFatalFailure())
            return;
        device.login = login;
        Configure_Refresh();
        ASSERT_NE(g_configWidget, nullptr);
        QRect where(QPoint(0, 0), window.parent.size());
        Configure_MoveWindow(&where, true);
        window.parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.parent));
    }

    ConfPluginHost device{&KQRv_GetDevConfig, &KQRv_SetDevConfig};
    ConfTestWindow window{QSize(900, 700)};
    ConfModalScript modal;
};

TEST_P(DiskPageSim, AnActionGoesToTheHighlightedRow)
{
    const DiskClickCase &c = GetParam();
    // The storage manager's button of the tools group.
    auto *page = ConfOpenPage<HDDManager>(3, 139);
    ASSERT_NE(page, nullptr);
    // The window shows a page it takes in at its next turn of events.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->isVisible(); }));
    QTableWidget *table = page->Form().m_HDinfo_list;
    ASSERT_EQ(table->rowCount(), 3);

    for (const DiskStep &step : c.steps) {
        if (step.row < 0) {
            QTest::keyClick(table, Qt::Key_Down);
            continue;
        }
        QTest::mouseClick(table->viewport(), Qt::LeftButton, step.ctrl ? Qt::ControlModifier : Qt::NoModifier,
                          table->visualItemRect(table->item(step.row, 1)).center());
    }
    page->Form().m_btnOnlyRead->click();
    if (c.sent) {
        EXPECT_TRUE(modal.messages.contains(QStringLiteral("Tip.HDDManager.TipSetToReadOnlyDriver")))
            << modal.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(sim.WaitForTrace(c.sent));
        EXPECT_EQ(kqtest::CountTrace(sim, "DISK"), 1);
    } else {
        // Every action asks first: no question, nothing sent.
        EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(kqtest::CountTrace(sim, "DISK"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, DiskPageSim, ::testing::ValuesIn(kDiskClickCases),
                         CaseNameOf<DiskClickCase>);

} // namespace
} // namespace wdconf
