// The storage manager on the simulator's disks, clicked as the operator
// clicks it: whatever way the rows were clicked or stepped through, an action
// goes to the partition of the only row shown highlighted, and its question
// names that disk and partition as the table shows them. With no row or
// several highlighted, every action button is disabled and nothing is asked
// or sent. The page runs on the configuration window over the real plug-in.
#include "CaseNames.h"
#include "ConfEnglish.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "HDDManager.h"

#include "Configure.h"
#include "KqDevice.h"
#include "ui_HDDManager.h"
#include "ui_PartitionDlg.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wdconf {
namespace {

// A step of the operator's on the table: a click on a row with the given
// keys held, or (row -1) a key pressed on the table with them.
struct DiskStep {
    int row;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    Qt::Key key = Qt::Key_unknown;
};

DiskStep DiskCtrlClick(int row)
{
    return {row, Qt::ControlModifier};
}

struct DiskClickCase {
    const char *name;
    std::vector<DiskStep> steps;
    const char *button;
    const char *asked; // the question; null: the button is disabled, nothing is asked or sent
    const char *sent = nullptr; // the action the simulator carries out
};

void PrintTo(const DiskClickCase &c, std::ostream *os)
{
    *os << c.name;
}

// Rows: 0 is "6-1" (disk entry 0, partition 0), 1 is "6-2" (disk entry 0,
// partition 1), 2 is "10-1" (disk entry 1, partition 0).
const DiskClickCase kDiskClickCases[] = {
    {"a row Ctrl+clicked twice leaves the first one", {{0}, DiskCtrlClick(1), DiskCtrlClick(1)}, "m_btnOnlyRead",
     "Make partition 1 of disk 6 read-only?", " action=type disk=0 part=0 type=1 "},
    {"the Down key moves the highlight", {{0}, {-1, Qt::NoModifier, Qt::Key_Down}}, "m_btnReadWrite",
     "Make partition 2 of disk 6 read-write?", " action=type disk=0 part=1 type=0 "},
    {"the only row left highlighted", {{0}, DiskCtrlClick(2), DiskCtrlClick(0)}, "m_btnRedundant",
     "Make partition 1 of disk 10 redundant?", " action=type disk=1 part=0 type=3 "},
    {"format of one partition", {{2}}, "m_btnFormat",
     "All recordings on partition 1 of disk 10 are lost. Go on?", " action=format disk=1 part=0 "},
    {"recovery of one partition", {{1}}, "m_btnRecovery",
     "All recordings on partition 2 of disk 6 are lost. Go on?", " action=recover disk=0 part=1 "},
    {"the only highlight taken away", {{0}, DiskCtrlClick(0)}, "m_btnOnlyRead", nullptr},
    {"nothing clicked", {}, "m_btnFormat", nullptr},
    {"format with two rows highlighted, the current among them", {{0}, DiskCtrlClick(1)}, "m_btnFormat", nullptr},
    {"recovery with two rows highlighted", {{0}, DiskCtrlClick(1)}, "m_btnRecovery", nullptr},
    {"read-write with two rows highlighted", {{2}, DiskCtrlClick(0)}, "m_btnReadWrite", nullptr},
    {"read-only with three rows Shift+clicked", {{0}, {2, Qt::ShiftModifier}}, "m_btnOnlyRead", nullptr},
    {"redundant with every row highlighted by Ctrl+A", {{1}, {-1, Qt::ControlModifier, Qt::Key_A}}, "m_btnRedundant",
     nullptr},
    {"division with two rows of one disk highlighted", {{0}, DiskCtrlClick(1)}, "m_btnPartition", nullptr},
    {"two rows left highlighted, the clicked one taken away", {{0}, DiskCtrlClick(1), DiskCtrlClick(2), DiskCtrlClick(2)}, "m_btnFormat",
     nullptr},
};

// The device's disks as read first: numbers 5 and 9, shown as 6 and 10.
const std::vector<std::string> kDiskFirstList = {"5+0:1000:400+4:500:100", "9+3:2000:1500"};

class DiskPageFixture : public kqtest::KqDeviceTest {
protected:
    void SetUp() override
    {
        std::vector<std::string> disks;
        for (const std::string &disk : kDiskFirstList)
            disks.insert(disks.end(), {"--hdd", disk});
        ASSERT_NO_FATAL_FAILURE(Start(disks, {"--control", "stdin"}));
        device.login = login;
        ASSERT_TRUE(window.Show());
        // The storage manager's button of the tools group.
        page = ConfOpenPage<HDDManager>(3, 139);
        ASSERT_NE(page, nullptr);
        // The window shows a page it takes in at its next turn of events.
        ASSERT_TRUE(QTest::qWaitFor([this] { return page->isVisible(); }));
        table = page->Form().m_HDinfo_list;
        ASSERT_EQ(table->rowCount(), 3);
    }

    void Click(int row, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, keys,
                          table->visualItemRect(table->item(row, 1)).center());
    }

    // The disk column of every highlighted row.
    QStringList Highlighted() const
    {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 1) && table->item(row, 1)->isSelected())
                shown << table->item(row, 1)->text();
        return shown;
    }

    // After an action's click: the one action the simulator carried out, or
    // (null) no question asked and nothing sent, as every action asks first.
    void ExpectSent(const char *sent)
    {
        if (sent) {
            EXPECT_TRUE(sim.WaitForTrace(sent));
            EXPECT_EQ(kqtest::CountTrace(sim, "DISK"), 1);
        } else {
            EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(kqtest::CountTrace(sim, "DISK"), 0);
        }
    }

    ConfEnglish english;
    ConfPluginHost device{&KQRv_GetDevConfig, &KQRv_SetDevConfig};
    ConfTestWindow window{QSize(900, 700)};
    ConfModalScript modal;
    HDDManager *page = nullptr;
    QTableWidget *table = nullptr;
};

class DiskPageSim : public DiskPageFixture, public ::testing::WithParamInterface<DiskClickCase> {};

TEST_P(DiskPageSim, AnActionGoesToTheHighlightedRow)
{
    const DiskClickCase &c = GetParam();
    for (const DiskStep &step : c.steps) {
        if (step.row < 0)
            QTest::keyClick(table, step.key, step.keys);
        else
            Click(step.row, step.keys);
    }
    auto *button = page->findChild<QToolButton *>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isEnabled(), c.asked != nullptr);
    // The division's own dialog, should the button open it: closed and counted.
    int divisions = 0;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&divisions] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            ++divisions;
            dialog->close();
        }
    });
    closer.start(0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(divisions, 0);
    if (c.asked) {
        EXPECT_EQ(modal.messages.value(0), QLatin1String(c.asked))
            << modal.messages.join(QLatin1Char('|')).toStdString();
    }
    ExpectSent(c.asked ? c.sent : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Clicks, DiskPageSim, ::testing::ValuesIn(kDiskClickCases),
                         CaseNameOf<DiskClickCase>);

// The operator highlights a row, the device's disks change, the operator
// opens the page again (a new read) and formats or divides. The action goes
// to the partition highlighted before, at its disk's new place in the
// device's list, or, when that partition is gone or its disk's number is
// listed twice (it names no one disk), nothing is highlighted and nothing can
// be sent.
struct DiskRefreshCase {
    const char *name;
    int row;                        // the row clicked on the first list
    std::vector<std::string> disks; // the device's disks at the new read
    const char *highlighted;        // the row then shown highlighted; null: none
    const char *sent = nullptr;     // the action the simulator carries out
    const char *button = "m_btnFormat";
};

void PrintTo(const DiskRefreshCase &c, std::ostream *os)
{
    *os << c.name;
}

const DiskRefreshCase kDiskRefreshCases[] = {
    {"the same list", 1, kDiskFirstList, "6-2", " action=format disk=0 part=1 "},
    {"the highlighted disk gone", 0, {"9+3:2000:1500"}, nullptr},
    {"the disks in another order", 0, {"12+0:800:800", "9+3:2000:1500", "5+0:1000:400+4:500:100"}, "6-1",
     " action=format disk=2 part=0 "},
    {"a disk added before the highlighted one", 2, {"1+0:100:100", "5+0:1000:400+4:500:100", "9+3:2000:1500"},
     "10-1", " action=format disk=2 part=0 "},
    {"the highlighted partition gone", 1, {"5+0:1500:400", "9+3:2000:1500"}, nullptr},
    {"a partition gone from the disk before it", 2, {"5+0:1500:400", "9+3:2000:1500"}, "10-1",
     " action=format disk=1 part=0 "},
    {"a partition added to the highlighted disk", 2, {"5+0:1000:400+4:500:100", "9+3:1000:500+4:1000:1000"}, "10-1",
     " action=format disk=1 part=0 "},
    {"two disks of the highlighted number", 0, {"9+3:2000:1500", "5+0:100:100", "5+0:1000:400+4:500:100"},
     nullptr},
    {"two disks of the highlighted number, the partition on the second", 1,
     {"9+3:2000:1500", "5+0:100:100", "5+0:1000:400+4:500:100"}, nullptr},
    {"two disks of the highlighted number, the partition on the first", 1,
     {"5+0:1000:400+4:500:100", "5+0:100:100"}, nullptr},
    {"two disks of the highlighted number, the partition on one, divided", 1,
     {"9+3:2000:1500", "5+0:100:100", "5+0:1000:400+4:500:100"}, nullptr, nullptr, "m_btnPartition"},
    {"the disks in another order, divided", 1, {"12+0:800:800", "9+3:2000:1500", "5+0:1000:400+4:500:100"}, "6-2",
     " action=divide disk=2 part=0 type=0 record=1200 picture=300 ", "m_btnPartition"},
};

class DiskRefreshSim : public DiskPageFixture, public ::testing::WithParamInterface<DiskRefreshCase> {};

TEST_P(DiskRefreshSim, ANewReadKeepsTheHighlightOnItsPartition)
{
    const DiskRefreshCase &c = GetParam();
    Click(c.row);
    ASSERT_EQ(Highlighted().size(), 1);

    std::string command = "dvr1 hdd";
    for (const std::string &disk : c.disks)
        command += " " + disk;
    const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
    ASSERT_TRUE(sim.Command(command));
    ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << command;
    // The operator opens the page again: the window reads the disks anew.
    CLeftCenterBase::RegisteredButton(139)->click();
    ASSERT_EQ(page->LastResult(), 0);

    EXPECT_EQ(Highlighted(), c.highlighted ? QStringList{QLatin1String(c.highlighted)} : QStringList{});
    auto *button = page->findChild<QToolButton *>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isEnabled(), c.highlighted != nullptr);
    // The division's own dialog, should the button open it: 1200 MB for
    // recordings, counted.
    int divisions = 0;
    QTimer filler;
    filler.setSingleShot(true);
    QObject::connect(&filler, &QTimer::timeout, [&divisions] {
        if (auto *dialog = qobject_cast<PartitionDlg *>(QApplication::activeModalWidget())) {
            ++divisions;
            dialog->Form().Edit_Video->setText(QStringLiteral("1200"));
            dialog->Form().m_OKBtn->click();
        }
    });
    filler.start(0);
    modal.messages.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(divisions, c.sent && std::string(c.button) == "m_btnPartition" ? 1 : 0);
    ExpectSent(c.sent);
}

INSTANTIATE_TEST_SUITE_P(Refreshes, DiskRefreshSim, ::testing::ValuesIn(kDiskRefreshCases),
                         CaseNameOf<DiskRefreshCase>);

} // namespace
} // namespace wdconf
