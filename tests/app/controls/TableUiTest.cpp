// The expandable table and its rows.

#include "MyCtrlTable.h"
#include "MyHeaderLabel.h"
#include "MyTableItem.h"
#include "Splitter.h"
#include "UiHarness.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A table 306 pixels wide (its header 302: captions 100, 80 and 120 and two
// handles) with every re-sync of the columns recorded.
struct Table
{
    CMyCtrlTable table;
    CSplitter *header;
    std::vector<QList<int>> synced;
    // The recording is connected after the resize, so syncs caused by the set-up are not in it.
    // The slot captures this, so a Table must stay where it was built and not be copied or moved.
    explicit Table(const QStringList &captions = {"Name", "Channel", "Address"})
    {
        table.setHeaderLabels(captions);
        header = table.findChild<CSplitter *>();
        table.resize(306, 300);
        QObject::connect(&table, &CMyCtrlTable::splitterMoved, [this](QList<int> &sizes) { synced.push_back(sizes); });
    }
    void Show()
    {
        EXPECT_TRUE(ui::ShowAt(table));
        // The sizes are set after showing, once the header has its real width. They add up to 300,
        // which with two handles of one pixel fills the 302 exactly, so the splitter has nothing
        // to rescale.
        header->setSizes({100, 80, 120});
    }
    static QToolButton *CloseButton(CMyTableItem *row) { return row->findChild<QToolButton *>(); }
    static QSplitter *Cells(CMyTableItem *row) { return row->findChild<QSplitter *>(); }
};

// Objects passed to deleteLater are destroyed only when their deletion event is delivered. The
// tests run no event loop of their own that would do it, so they call this before checking that a
// row is gone.
void FlushEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A true result from remove does not mean that a row went: the second removal of key 1 returns
// true as well, while the count stays at 2.
TEST(CtrlTable, KeysAreHandedOutInOrderAndReusedOnlyAfterClear)
{
    Table t;
    EXPECT_EQ(t.table.addItem(new CMyTableItem), 0);
    EXPECT_EQ(t.table.addItem(new CMyTableItem), 1);
    EXPECT_EQ(t.table.addItem(new CMyTableItem), 2);

    const struct {
        int key;
        bool result;
        int rowsAfter;
    } removals[] = {{5, false, 3}, {-1, false, 3}, {3, true, 3}, {1, true, 2}, {1, true, 2}};
    for (const auto &c : removals) {
        // The flag starts as the opposite of what is expected, so a call that leaves it untouched
        // fails the check.
        bool removed = !c.result;
        EXPECT_EQ(t.table.remove(c.key, removed), c.result) << c.key;
        EXPECT_EQ(removed, c.result) << c.key;
        EXPECT_EQ(t.table.getItems().size(), c.rowsAfter) << c.key;
    }
    EXPECT_EQ(t.table.getItems().keys(), (QList<int>{0, 2}));
    // Key 1 is free by now, yet the next row gets 3: gaps are not filled, so a key held by a
    // caller cannot come to mean another row before clear.
    EXPECT_EQ(t.table.addItem(new CMyTableItem), 3);

    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<CMyTableItem> row = t.table.getItem(0);
    t.table.clear();
    EXPECT_TRUE(t.table.getItems().isEmpty());
    FlushEvents();
    EXPECT_TRUE(row.isNull());
    EXPECT_EQ(t.table.addItem(new CMyTableItem), 0);
    // An unknown key gives null from getItem, and setItemVisible has to take one without harm.
    EXPECT_EQ(t.table.getItem(7), nullptr);
    t.table.setItemVisible(7, false);
    EXPECT_EQ(t.table.mimeTypes(), QStringList{"application/x-qabstractitemmodeldatalist"});
}

TEST(CtrlTable, PressingARowsCloseButtonRemovesItAndConsumesTheRelease)
{
    Table t;
    t.table.addItem(new CMyTableItem);
    // The second row has key 1. It is held in a QPointer because the click below leads to its
    // destruction.
    QPointer<CMyTableItem> row = t.table.getItem(t.table.addItem(new CMyTableItem));
    t.Show();
    QToolButton *close = Table::CloseButton(row);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("X"));
    EXPECT_EQ(close->pos(), QPoint(row->width() - 20, 5));
    QSignalSpy clicked(close, &QToolButton::clicked);
    int released = 0;
    QObject::connect(row.data(), &CMyTableItem::released, [&](int key, bool &) {
        EXPECT_EQ(key, 1);
        ++released;
    });

    // The press alone removes the row. QToolButton emits clicked on a release that reaches it, so
    // a count of zero below proves that the release was swallowed.
    ui::Click(close, QPoint(7, 7));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(clicked.count(), 0) << "the release was consumed";
    // The key is gone from the table at once, while the row object itself may wait for its posted
    // deletion, hence the flush before the last check.
    EXPECT_EQ(t.table.getItems().keys(), QList<int>{0});
    FlushEvents();
    EXPECT_TRUE(row.isNull());
}

TEST(CtrlTable, RowsFollowTheHeaderNarrowedAtBothEnds)
{
    Table t;
    t.Show();
    ASSERT_EQ(t.header->sizes(), (QList<int>{100, 80, 120}));
    // Showing and sizing the header cause syncs too; they are dropped so that the checks see those
    // of the drag only.
    t.synced.clear();

    // A drag of the header's last handle.
    QSplitterHandle *handle = t.header->handle(2);
    const QPoint grip = handle->rect().center();
    ui::Press(handle, grip);
    ui::MoveTo(handle, grip + QPoint(-20, 0));
    ui::Release(handle, grip + QPoint(-20, 0));
    ASSERT_FALSE(t.synced.empty());
    QList<int> expected = t.header->sizes();
    // Handle 2 lies between the second and third columns, so a drag to the left narrows the second
    // one. Its exact width is left open, and the rows are compared with whatever the header
    // settled on.
    EXPECT_LT(expected[1], 80);
    // The rows get the header's widths less 3 pixels at the first and last columns: 100, 80, 120
    // would become 97, 80, 117.
    expected.first() -= 3;
    expected.last() -= 3;
    EXPECT_EQ(t.synced.back(), expected);

    // A resize of the table, and showing it again.
    t.synced.clear();
    t.table.resize(406, 300);
    ASSERT_FALSE(t.synced.empty());
    // The header has shared out the extra 100 pixels, so the expected widths are read again
    // instead of reusing those of the drag.
    expected = t.header->sizes();
    expected.first() -= 3;
    expected.last() -= 3;
    EXPECT_EQ(t.synced.back(), expected);
    t.table.hide();
    t.synced.clear();
    t.table.show();
    // The size has not changed here, so the sync comes from the showing itself.
    EXPECT_FALSE(t.synced.empty());
}

TEST(CtrlTable, ASingleColumnIsNeverResynced)
{
    Table t({"Name"});
    t.Show();
    t.table.addItem(new CMyTableItem);
    t.synced.clear();
    // The resize, hide and show are the same triggers that re-sync three columns in the test
    // above.
    t.table.resize(400, 300);
    t.table.hide();
    t.table.show();
    EXPECT_TRUE(t.synced.empty());
}

TEST(TableItem, CellsTitleAndDetailGrid)
{
    Table t;
    auto *row = new CMyTableItem;
    t.table.addItem(row);
    QSplitter *cells = Table::Cells(row);
    ASSERT_EQ(cells->count(), 3);
    EXPECT_FALSE(cells->handle(0)->isEnabled());
    EXPECT_FALSE(cells->handle(1)->isEnabled());
    EXPECT_TRUE(cells->handle(2)->isEnabled()) << "the handle before the last cell";
    EXPECT_EQ(cells->widget(0)->objectName(), QStringLiteral("header"));

    const QStringList captions = {ui::TestText(QStringLiteral("Monitor.Device Model:")),
                                  ui::TestText(QStringLiteral("Monitor.IP:")),
                                  ui::TestText(QStringLiteral("Monitor.Port:"))};
    // The list holds the three cells first, then the three details, which show their captions
    // until values are set.
    EXPECT_EQ(row->getInformations(), (QStringList{"", "", ""} + captions));

    const QWidget *center = ui::Find(row, QStringLiteral("center"));
    ASSERT_NE(center, nullptr);
    const QLabel *title = center->findChild<QLabel *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("header"));
    // With a single value the title is that value; with more, as in the next call, it is the
    // second one. The fourth string there has no column and is dropped.
    row->setBaseImfomation({QStringLiteral("only")});
    EXPECT_EQ(title->text(), QStringLiteral("only"));
    row->setBaseImfomation({QStringLiteral("cam 1"), QStringLiteral("192.168.1.10"), QStringLiteral("3"),
                            QStringLiteral("ignored")});
    EXPECT_EQ(title->text(), QStringLiteral("192.168.1.10"));
    // An empty list changes nothing: "cam 1" and its neighbours are still in the result below. Two
    // details for three places likewise leave the third caption standing.
    row->setBaseImfomation({});
    row->setExtendInformation({QStringLiteral("NVR-8"), QStringLiteral("10.0.0.2")});
    EXPECT_EQ(row->getInformations(), (QStringList{"cam 1", "192.168.1.10", "3", "NVR-8", "10.0.0.2", captions[2]}));

    // Around a creator's widget: no detail grid.
    auto *custom = new CMyTableItem(new QLabel(QStringLiteral("plan")), nullptr);
    t.table.addItem(custom);
    custom->setBaseImfomation({QStringLiteral("a"), QStringLiteral("b")});
    // Only the three cells are listed, and the column without a value reads as an empty string.
    EXPECT_EQ(custom->getInformations(), (QStringList{"a", "b", ""}));
}

TEST(TableItem, APressOnACellExpandsAndOneOnTheTitleCollapses)
{
    Table t;
    auto *first = new CMyTableItem;
    auto *second = new CMyTableItem;
    t.table.addItem(first);
    t.table.addItem(second);
    t.Show();
    QSplitter *cells = Table::Cells(first);
    QWidget *center = ui::Find(first, QStringLiteral("center"));
    ASSERT_TRUE(cells->isVisible());
    ASSERT_FALSE(center->isVisible());

    ui::Click(cells->widget(1), QPoint(5, 5));
    EXPECT_FALSE(cells->isVisible());
    EXPECT_TRUE(center->isVisible());

    ui::Click(center->findChild<QLabel *>(), QPoint(5, 5));
    EXPECT_TRUE(cells->isVisible());
    EXPECT_FALSE(center->isVisible());

    // Both rows are collapsed at this point, so the checks show that the call reaches each row and
    // not just the one clicked before.
    t.table.setExpandedAll(true);
    EXPECT_FALSE(cells->isVisible());
    EXPECT_FALSE(Table::Cells(second)->isVisible());
    EXPECT_TRUE(ui::Find(second, QStringLiteral("center"))->isVisible());
    EXPECT_FALSE(ui::IsBlank(ui::Screenshot(t.table, QStringLiteral("gallery"), QStringLiteral("table-expanded"))));
}
