// The controls no screen uses yet: the button box, the directory-list
// editor and the tour-task table.

#include "DataCenter.h"
#include "FixedText.h"
#include "ItemButton.h"
#include "ItemButtonBox.h"
#include "MytableWidget.h"
#include "PathListEditer.h"
#include "UiHarness.h"
#include "XMLTask.h"

#include <QAbstractButton>
#include <QDir>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ButtonBox
{
    CItemButtonBox box;
    QStringList events;
    ButtonBox()
    {
        for (const char *text : {"One", "Two", "Three"})
            box.addItem(QLatin1String(text));
        QObject::connect(&box, qOverload<int>(&CItemButtonBox::currentItemChanging),
                         [this](int i) { events << QStringLiteral("changing %1").arg(i); });
        QObject::connect(&box, qOverload<int>(&CItemButtonBox::currentItemChanged),
                         [this](int i) { events << QStringLiteral("changed %1").arg(i); });
        EXPECT_TRUE(ui::ShowAt(box));
    }
    // The tests index this list by position, so they rely on the buttons being found in the order
    // they were added.
    QList<CItemButton *> Buttons() const { return box.findChildren<CItemButton *>(); }
};

} // namespace

TEST(ItemButtonBox, APressMakesTheButtonCurrent)
{
    ButtonBox b;
    ui::Click(b.Buttons()[1], QPoint(5, 5));
    ui::Click(b.Buttons()[2], QPoint(5, 5));
    // The changing signal names the button being left, -1 when there was none, and the changed
    // signal names the new one. The second press therefore starts with 1 and ends with 2.
    EXPECT_EQ(b.events, (QStringList{"changing -1", "changed 1", "changing 1", "changed 2"}));
    EXPECT_EQ(b.box.currentIndex(), 2);

    // Checking shows only on buttons the owner made checkable.
    b.Buttons()[0]->setCheckable(true);
    b.box.setCurrentItem(0);
    EXPECT_TRUE(b.Buttons()[0]->isChecked());
    b.events.clear();
    // A negative index unchecks the button without a signal and without moving the index, so
    // currentIndex() 0 does not prove that button 0 is checked.
    b.box.setCurrentItem(-1);
    EXPECT_FALSE(b.Buttons()[0]->isChecked());
    EXPECT_EQ(b.box.currentIndex(), 0) << "the current button stays recorded";
    CItemButton stranger;
    b.box.setCurrentItem(&stranger);
    // Three buttons have the indexes 0 to 2, so 3 is the first one out of range.
    b.box.setCurrentItem(3);
    EXPECT_TRUE(b.events.isEmpty());

    QSignalSpy pressed(b.Buttons()[0], &CItemButton::pressed);
    QTest::mouseClick(b.Buttons()[0], Qt::RightButton);
    EXPECT_EQ(pressed.count(), 0);
    b.Buttons()[0]->setFixedWidthHeight(70, 20);
    EXPECT_EQ(b.Buttons()[0]->maximumSize(), QSize(70, 20));
}

namespace {

struct Editor
{
    CPathListEditer dialog;
    // Must stay declared after dialog: members are initialised in the order of their declaration,
    // and this search needs the finished dialog.
    QTableWidget *table = ui::Find<QTableWidget>(&dialog, QStringLiteral("m_pathList"));
    void Press(const char *button)
    {
        QTest::mouseClick(ui::Find<QWidget>(&dialog, QLatin1String(button)), Qt::LeftButton);
    }
};

} // namespace

TEST(PathListEditer, PathsTravelAsOneTextEachFollowedByASemicolon)
{
    Editor e;
    ASSERT_NE(e.table, nullptr);
    EXPECT_EQ(e.dialog.objectName(), QStringLiteral("CPathListEditer"));
    EXPECT_EQ(e.table->rowCount(), 1) << "one empty row at first";
    // The empty first row adds nothing to the text, not even a semicolon.
    EXPECT_EQ(e.dialog.pathList(), QString());
    EXPECT_EQ(ui::Find<QAbstractButton>(&e.dialog, QStringLiteral("m_btnOK"))->text(), ui::TestText(QStringLiteral("OK")));
    EXPECT_EQ(ui::Find<QAbstractButton>(&e.dialog, QStringLiteral("m_btnCancle"))->text(),
              ui::TestText(QStringLiteral("Cancel")));

    // The text is cut at the semicolons and empty pieces are dropped: "/rec/a;;/rec/b;" has two
    // paths left and so two rows. Going back, every path gets its own semicolon, which is why
    // "/only" returns as "/only;".
    const struct {
        const char *in;
        int rows;
        const char *out;
    } cases[] = {
        {"/rec/a;;/rec/b;", 2, "/rec/a;/rec/b;"},
        {"", 0, ""},
        {";;;", 0, ""},
        {"/only", 1, "/only;"},
    };
    for (const auto &c : cases) {
        // The same dialog serves all cases, so each call must replace the former rows. The empty
        // text after the first case has to bring two rows down to none.
        e.dialog.setPathList(QLatin1String(c.in));
        EXPECT_EQ(e.table->rowCount(), c.rows) << c.in;
        EXPECT_EQ(e.table->columnCount(), 1);
        EXPECT_EQ(e.dialog.pathList(), QLatin1String(c.out)) << c.in;
    }
}

TEST(PathListEditer, PlusAsksForADirectoryAndMinusRemovesTheCurrentRow)
{
    Editor e;
    e.dialog.setPathList(QStringLiteral("/rec/a;/rec/b;"));
    ASSERT_EQ(e.table->currentRow(), -1);

    e.Press("m_btnDiv");
    EXPECT_EQ(e.dialog.pathList(), QStringLiteral("/rec/a;/rec/b;")) << "no current row";

    // The first dialog opens in the operator's home, the next ones where the
    // operator last chose a folder.
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    // The answers are used up in order, one for each press of plus. The empty one stands for a
    // cancelled dialog.
    ui::Seams().fileAnswers = {top.path(), QString(), QStringLiteral("/new/mid")};
    e.Press("m_btnPlus");
    // With no current row the new path goes to the top of the list.
    EXPECT_EQ(e.dialog.pathList(), top.path() + QStringLiteral(";/rec/a;/rec/b;"));
    ASSERT_EQ(ui::Seams().pickers.size(), 1u);
    EXPECT_EQ(ui::Seams().pickers[0].kind, QStringLiteral("directory"));
    EXPECT_EQ(ui::Seams().pickers[0].caption, ui::TestText(QStringLiteral("Preview Directory")));
    EXPECT_EQ(ui::Seams().pickers[0].dir, QDir::homePath());

    // Row 2 is "/rec/b". The new path is put before the current row, so "/new/mid" ends up between
    // "/rec/a" and "/rec/b".
    e.table->setCurrentCell(2, 0);
    e.Press("m_btnPlus"); // cancelled
    EXPECT_EQ(e.dialog.pathList(), top.path() + QStringLiteral(";/rec/a;/rec/b;"));
    e.Press("m_btnPlus");
    EXPECT_EQ(e.dialog.pathList(), top.path() + QStringLiteral(";/rec/a;/new/mid;/rec/b;"));
    ASSERT_EQ(ui::Seams().pickers.size(), 3u);
    EXPECT_EQ(ui::Seams().pickers[1].dir, top.path());
    // The cancelled dialog did not change the remembered folder, so the third one opens where the
    // first answer pointed.
    EXPECT_EQ(ui::Seams().pickers[2].dir, top.path());

    // The rows are now the temporary folder, "/rec/a", "/new/mid" and "/rec/b", so row 1 removes
    // "/rec/a".
    e.table->setCurrentCell(1, 0);
    e.Press("m_btnDiv");
    EXPECT_EQ(e.dialog.pathList(), top.path() + QStringLiteral(";/new/mid;/rec/b;"));

    QSignalSpy accepted(&e.dialog, &QDialog::accepted);
    QSignalSpy rejected(&e.dialog, &QDialog::rejected);
    e.Press("m_btnOK");
    e.Press("m_btnCancle");
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 1);
}

namespace {

// The multi-window mode, which nothing in the program switches on.
struct MultiWindowTable : CMytableWidget
{
    MultiWindowTable()
    {
        m_bMultiWindow = 1;
        // One column more than the single-window table: the window number stands in front of the
        // other four.
        setColumnCount(5);
    }
};

// A cell without an item gives an empty string, so a missing item and an empty text look alike in
// the comparisons.
QStringList RowTexts(const QTableWidget &table, int row)
{
    QStringList texts;
    for (int column = 0; column < table.columnCount(); ++column)
        texts << (table.item(row, column) ? table.item(row, column)->text() : QString());
    return texts;
}

// The store with two devices, one without a name, and a task of two windows
// whose first window also holds a channel of a device that is gone.
struct TourTask
{
    XMLTask task{1, "plan", 2};
    int64_t gate = 0;
    int64_t unnamed = 0;
    TourTask()
    {
        CDataCenter *store = CDataCenter::Instance();
        // The user is set first, because the path loaded below is built from the user's directory.
        EXPECT_TRUE(store->SetUser(QStringLiteral("admin")));
        store->m_userDevXml.SetFullRecordMode(true);
        store->m_userDevXml.loadFile(store->m_userDir + QStringLiteral("/data.xml"));
        ORGINFO org;
        org.parentId = 0;
        FixedText::Copy(org.name, "Site");
        const int64_t group = store->AddOrgInfo(org);
        gate = Add(group, "Gate", "10.0.0.5");
        unnamed = Add(group, "", "10.0.0.7");
        // The windows have to exist before getWindow() is asked for them.
        task.createWindows(2);
        // The table shows the last values in another order: 3, 1, 20 here is read back as "3",
        // "20", "1".
        task.getWindow(0)->addChannel(gate, 3, 1, 20, -1);
        task.getWindow(0)->addChannel(unnamed, 0, 0, 15, -1);
        // An id that neither call of Add() is expected to return, for the device that is gone.
        task.getWindow(0)->addChannel(999999, 1, 0, 10, -1);
        task.getWindow(1)->addChannel(gate, 2, 0, 30, -1);
    }
    static int64_t Add(int64_t group, const char *name, const char *address)
    {
        _DEVICE_INFO info;
        info.groupId = group;
        FixedText::Copy(info.name, name);
        FixedText::Copy(info.address, address);
        info.port = 34567;
        info.channelCount = 4;
        return CDataCenter::Instance()->AddDevInfo(&info);
    }
};

} // namespace

TEST(MytableWidget, ShowsTheChannelsOfTheFirstWindow)
{
    TourTask t;
    CMytableWidget table(0, 4);
    // Only the three channels of the first window appear, although the limit of 64 would admit
    // both windows.
    table.ShowSubItems(&t.task, 64);
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(RowTexts(table, 0), (QStringList{"Gate", "3", "20", "1"}));
    // This device was stored with an empty name, so its address takes the place of the name.
    EXPECT_EQ(RowTexts(table, 1), (QStringList{"10.0.0.7", "0", "15", "0"}));
    EXPECT_EQ(RowTexts(table, 2), (QStringList{"", "1", "10", "0"})) << "a device no longer stored";
    EXPECT_EQ(table.GetSubItemIndex(0, 0), -1);
    EXPECT_EQ(table.GetFirstItemofWnd(1), 0);

    int single = 1;
    int multi = 7;
    char name[] = "Door";
    // In this mode the row comes from single (1), while multi (7) has no effect. The channel is
    // shown one higher, 0 as "1", whereas ShowSubItems() shows the stored number unchanged.
    table.InsertItem(5, name, 0, 12, 1, single, multi);
    EXPECT_EQ(RowTexts(table, 1), (QStringList{"Door", "1", "12", "1"}));
    table.DeleteItem(1);
    EXPECT_EQ(table.rowCount(), 3);
    // A null task is allowed and empties the table.
    table.ShowSubItems(nullptr, 64);
    EXPECT_EQ(table.rowCount(), 0);

    QSignalSpy right(&table, &CMytableWidget::sig_rbtnPressed);
    table.resize(200, 100);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(table.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(right.count(), 1);
}

TEST(MytableWidget, MultiWindowModeNumbersAndFindsTheRowsOfEachWindow)
{
    TourTask t;
    MultiWindowTable table;
    // The limit is compared with the window index counted from 0, so 1 lets in the first window
    // with its three channels.
    table.ShowSubItems(&t.task, 1);
    EXPECT_EQ(table.rowCount(), 3) << "windows below the limit only";
    table.ShowSubItems(&t.task, 64);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(RowTexts(table, 0), (QStringList{"1", "Gate", "3", "20", "1"}));
    EXPECT_EQ(RowTexts(table, 3), (QStringList{"2", "Gate", "2", "30", "0"}));

    // The lookup takes a window and a position within it, both from 0, and returns a table row.
    // Window 0 fills rows 0 to 2 and window 1 has row 3. A second position in window 1 does not
    // exist and gives -1.
    EXPECT_EQ(table.GetSubItemIndex(0, 2), 2);
    EXPECT_EQ(table.GetSubItemIndex(1, 0), 3);
    EXPECT_EQ(table.GetSubItemIndex(1, 1), -1);
    EXPECT_EQ(table.GetSubItemsofWindow(2), 2);
    EXPECT_EQ(table.GetSubItemsofWindow(3), 0);
    EXPECT_EQ(table.GetFirstItemofWnd(1), 3);
    // For a window without rows the result is the row count, 4, and not -1, so it must be checked
    // before it is used to read a row.
    EXPECT_EQ(table.GetFirstItemofWnd(5), 4);

    int single = 0;
    int multi = 3;
    char name[] = "Door";
    // Here multi (3) gives the row and single (0) is ignored. Window 0 and channel 4 are shown as
    // "1" and "5". The new row pushes the one of window 1 from 3 to 4.
    table.InsertItem(0, name, 4, 8, 0, single, multi);
    EXPECT_EQ(RowTexts(table, 3), (QStringList{"1", "Door", "5", "8", "0"}));
    EXPECT_EQ(table.GetFirstItemofWnd(1), 4);
}
