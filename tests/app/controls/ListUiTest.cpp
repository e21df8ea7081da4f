// The list controls: rows with a close cross, the single-selection list and
// the list with its floating add button.

#include "GlobalAppData.h"
#include "ListManageBase.h"
#include "MyCtrlList.h"
#include "MyListItem.h"
#include "MyToolButton.h"
#include "PushButton.h"
#include "UiHarness.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list of rows named A, B, C ..., shown, every signal recorded in order.
template <typename List = CMyCtrlList>
struct Rows
{
    List list;
    // One entry per signal, in the order of arrival, so a comparison checks the order as well as
    // the contents.
    QStringList events;
    // The rows are added before the signals are connected, so filling the list leaves no events.
    // The connections capture this, which means a Rows object must stay where it was built.
    explicit Rows(int count, QSize size = QSize(240, 300))
    {
        // The names follow the row numbers: i = 0 gives "A", i = 2 gives "C".
        for (int i = 0; i < count; ++i)
            list.addItem(QString(QChar('A' + i)));
        // The list reports a click and a change of the current row twice, once by number and once
        // by pointer. Both overloads are recorded, so one change leaves two entries such as
        // "current B" and "current 1".
        QObject::connect(&list, qOverload<int>(&CMyCtrlList::itemClicked),
                         [this](int row) { events << QStringLiteral("clicked %1").arg(row); });
        QObject::connect(&list, qOverload<CMyListItem *>(&CMyCtrlList::itemClicked),
                         [this](CMyListItem *row) { events << QStringLiteral("clicked %1").arg(Name(row)); });
        QObject::connect(&list, qOverload<int>(&CMyCtrlList::currentItemChanged),
                         [this](int row) { events << QStringLiteral("current %1").arg(row); });
        QObject::connect(&list, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged),
                         [this](CMyListItem *row) { events << QStringLiteral("current %1").arg(Name(row)); });
        QObject::connect(&list, &CMyCtrlList::itemRemoved,
                         [this](int row) { events << QStringLiteral("removed %1").arg(row); });
        QObject::connect(&list, &CMyCtrlList::currentItemRemoved,
                         [this](int row) { events << QStringLiteral("current removed %1").arg(row); });
        list.resize(size);
        EXPECT_TRUE(ui::ShowAt(list));
    }
    // The signals may carry a null row, when nothing is current any more; it is written down as
    // "null".
    static QString Name(CMyListItem *row) { return row ? row->text() : QStringLiteral("null"); }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.item(i)->text();
        return names;
    }
    // Makes a row current and forgets the events this caused, so a test starts from a known
    // selection with an empty record.
    void Select(int row)
    {
        list.setCurrentItem(row);
        events.clear();
    }
    // The close cross of a row, pressed and released with the pointer on it.
    void Close(CMyListItem *row)
    {
        // The cross sits 15 pixels from the right edge and 12 from the top: in a row 200 wide, at
        // (185, 12).
        const QPoint cross(row->width() - 15, 12);
        // The pointer is moved there first, so the row has seen it over the cross before the press
        // arrives.
        ui::MoveTo(row, cross);
        ui::Press(row, cross);
        ui::Release(row, cross);
    }
};

void Flush()
{
    // deleteLater() waits for the event loop, which these tests do not return to. Delivering the
    // pending deletions by hand lets them check that a row really goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(CtrlList, RemovalReportsAndMovesTheSelectionToTheRemovedPosition)
{
    // Each case gives the rows, the current and the removed position, then the names, events and
    // current row expected. In {4, 3, 1}, A to D have D current; removing B moves C up to position
    // 1, and C becomes current in place of D.
    const struct {
        int rows;
        int current;
        int removed;
        QStringList names;
        QStringList events;
        int currentRow;
    } cases[] = {
        {1, 0, 0, {}, {"removed 0", "current null", "current -1"}, -1},
        // In front of the current row: the row that moved up is the current one.
        {3, 1, 0, {"B", "C"}, {"current removed 0", "removed 0", "current B", "current 0"}, 0},
        // In front of another row: the selection moves all the same.
        {4, 3, 1, {"A", "C", "D"}, {"removed 1", "current C", "current 1"}, 1},
        // The current row itself: nothing checked stands there any more.
        {3, 1, 1, {"A", "C"}, {"removed 1", "current C", "current 1"}, 1},
        // The last row: the new last row becomes current.
        {3, 0, 2, {"A", "B"}, {"removed 2", "current B", "current 1"}, 1},
        // Out of range: nothing.
        {3, 0, 5, {"A", "B", "C"}, {}, 0},
        {3, 0, -1, {"A", "B", "C"}, {}, 0},
    };
    for (const auto &c : cases) {
        Rows<> r(c.rows);
        r.Select(c.current);
        // The QPointer turns null when the row is deleted. The out-of-range cases have no row to
        // follow, so the block at the end of the loop is skipped for them.
        QPointer<CMyListItem> removed = r.list.item(c.removed);
        r.list.removeItem(c.removed);
        EXPECT_EQ(r.Names(), c.names) << c.rows << " rows, remove " << c.removed;
        EXPECT_EQ(r.events, c.events) << c.rows << " rows, current " << c.current << ", remove " << c.removed;
        EXPECT_EQ(r.list.currentRow(), c.currentRow);
        if (removed) {
            // The row disappears from view at once, although its deletion waits for the event
            // loop.
            EXPECT_FALSE(removed->isVisible());
            Flush();
            EXPECT_TRUE(removed.isNull()) << "deleted later";
        }
    }
}

TEST(CtrlList, TheCloseCrossRemovesItsRowThroughTheList)
{
    Rows<> r(3);
    r.Select(0);
    QPointer<CMyListItem> b = r.list.item(1);
    QSignalSpy closed(b.data(), &CMyListItem::close);
    r.Close(b);
    // The cross emits the row's close signal once, and the list answers it with the same events as
    // a removeItem call.
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(r.Names(), (QStringList{"A", "C"}));
    EXPECT_EQ(r.events, (QStringList{"removed 1", "current C", "current 1"}));
    // The row is still handling its own mouse release when the list removes it, so it must not be
    // deleted on the spot; it goes only when the deferred deletions are delivered.
    Flush();
    EXPECT_TRUE(b.isNull());
}

TEST(CtrlList, ACrossPressReleasedElsewhereNeitherClosesNorClicks)
{
    Rows<> r(2);
    r.Select(0);
    CMyListItem *b = r.list.item(1);
    QSignalSpy closed(b, &CMyListItem::close);
    const QPoint cross(b->width() - 15, 12);
    ui::MoveTo(b, cross);
    ui::Press(b, cross);
    // The pointer leaves the cross with the button still down, which calls the closing off.
    ui::MoveTo(b, QPoint(20, 12));
    ui::Release(b, QPoint(20, 12));
    EXPECT_EQ(closed.count(), 0);
    // A press that began on the cross does not turn into a click on the row either, so the
    // selection stays as it was.
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(r.list.count(), 2);

    // Pressed outside, released on the cross: a click.
    ui::MoveTo(b, QPoint(20, 12));
    // Where the press began decides: begun on the row, it remains a click even when it ends on the
    // cross.
    ui::Press(b, QPoint(20, 12));
    ui::MoveTo(b, cross);
    ui::Release(b, cross);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(r.events, (QStringList{"clicked B", "clicked 1", "current B", "current 1"}));
}

// A row made without the cross (the download and tour plan rows) is the
// list button alone: nothing drawn at the cross's place, and a press and
// release there click the row.
TEST(CtrlList, ARowWithoutTheCrossPaintsNoneAndClicksWhereItWouldBe)
{
    CMyListItem row(nullptr, CMyListItem::CloseCross::None);
    CMyToolButton plain(QString(), nullptr);
    // Both buttons get the same size and are both shown, since the pictures are compared pixel by
    // pixel below.
    for (QWidget *button : {static_cast<QWidget *>(&row), static_cast<QWidget *>(&plain)}) {
        button->resize(200, 30);
        ASSERT_TRUE(ui::ShowAt(*button));
    }
    EXPECT_EQ(row.grab().toImage(), plain.grab().toImage()) << "a cross or more was drawn";

    QSignalSpy closed(&row, &CMyListItem::close);
    QSignalSpy clicked(&row, &QAbstractButton::clicked);
    const QPoint cross(row.width() - 15, 12);
    ui::MoveTo(&row, cross);
    ui::Press(&row, cross);
    ui::Release(&row, cross);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(clicked.count(), 1);
    // The press at that place does what a press elsewhere on a plain button does, including
    // checking it.
    EXPECT_TRUE(row.isChecked());
}

TEST(CtrlList, ClicksSelectAndTheCurrentRowIsSilent)
{
    Rows<> r(3);
    ui::Click(r.list.item(2), QPoint(20, 10));
    // The order is part of what is checked: the click comes before the change of the current row,
    // and within each pair the pointer form comes before the number.
    EXPECT_EQ(r.events, (QStringList{"clicked C", "clicked 2", "current C", "current 2"}));
    EXPECT_EQ(r.list.currentItem(), r.list.item(2));
    EXPECT_TRUE(r.list.isVisible());
    EXPECT_EQ(r.list.item(2)->font().weight(), QFont::Bold);

    r.events.clear();
    ui::Click(r.list.item(2), QPoint(20, 10));
    // Clicking the row that is already current reports nothing at all, not even the click, and the
    // row must not become unchecked by it.
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_TRUE(r.list.item(2)->isChecked());

    ui::Click(r.list.item(0), QPoint(20, 10));
    EXPECT_FALSE(r.list.item(2)->isChecked());
    EXPECT_EQ(r.list.item(2)->font().weight(), QFont::Normal);
    EXPECT_TRUE(r.list.isVisible()) << "unchecking the old row hid the list; checking the new one shows it";
}

TEST(CtrlList, SelectingByNumberClampsAndAlwaysReports)
{
    // A number out of range is brought to the nearest row: with three rows, -5 becomes 0 and 7
    // becomes 2. An empty list has no nearest row and reports null and -1.
    const struct {
        int rows;
        int asked;
        QStringList events;
    } cases[] = {
        {3, -5, {"current A", "current 0"}},
        {3, 7, {"current C", "current 2"}},
        {3, 1, {"current B", "current 1"}},
        {0, 2, {"current null", "current -1"}},
        {0, -5, {"current null", "current -1"}},
    };
    for (const auto &c : cases) {
        Rows<> r(c.rows);
        r.list.setCurrentItem(c.asked);
        EXPECT_EQ(r.events, c.events) << c.rows << " rows, asked " << c.asked;
    }
    // The current row again: reported again.
    Rows<> r(2);
    r.Select(1);
    // Unlike a click on the current row, selecting it by number is reported again.
    r.list.setCurrentItem(1);
    EXPECT_EQ(r.events, (QStringList{"current B", "current 1"}));

    // By pointer: a null row with notification reports null and the old number.
    r.events.clear();
    r.list.setCurrentItem(static_cast<CMyListItem *>(nullptr), true);
    EXPECT_EQ(r.events, (QStringList{"current null", "current 1"}));
    r.events.clear();
    // With false as the second argument the current row still changes, but no signal is sent.
    r.list.setCurrentItem(r.list.item(0), false);
    EXPECT_TRUE(r.events.isEmpty());
    EXPECT_EQ(r.list.currentRow(), 0);
}

TEST(CtrlList, TakeAndClearReportNothing)
{
    Rows<> r(3);
    r.Select(1);
    // A taken row belongs to the caller, which is why the test deletes it below. No signal tells
    // the list's users that it has gone.
    CMyListItem *taken = r.list.takeItem(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->text(), QStringLiteral("A"));
    EXPECT_EQ(r.Names(), (QStringList{"B", "C"}));
    // A number past the end takes nothing and returns null.
    EXPECT_EQ(r.list.takeItem(9), nullptr);
    delete taken;

    EXPECT_TRUE(r.events.isEmpty());

    // After A was taken, position 0 holds B.
    QPointer<CMyListItem> b = r.list.item(0);
    r.list.clear();
    EXPECT_EQ(r.list.count(), 0);
    EXPECT_TRUE(r.events.isEmpty());
    // Clearing empties the list at once but deletes its rows later, as removeItem does.
    Flush();
    EXPECT_TRUE(b.isNull());
    // A cleared list starts again without a current row.
    r.list.addItem(QStringLiteral("D"));
    r.list.setCurrentItem(0);
    EXPECT_EQ(r.events, (QStringList{"current D", "current 0"}));
}

namespace {

// A list walked by its owner, as the alarm source list does.
struct WalkedList : CMyCtrlList
{
    // Lets the test start a walk at the first row, since the list's own row container can be
    // reached from a derived class.
    QList<CMyListItem *>::iterator First() { return m_items.begin(); }
};

} // namespace

TEST(CtrlList, RemovingWhileWalkingKeepsTheRowAndReportsOnlyTheSelection)
{
    Rows<WalkedList> r(3);
    r.Select(1);
    QPointer<CMyListItem> a = r.list.item(0);
    // This overload takes an iterator and returns the one for the following row, so a walk can go
    // on after a removal. With A gone, it points to B, which is now row 0.
    auto next = r.list.removeItem(r.list.First());
    EXPECT_EQ(*next, r.list.item(0));
    EXPECT_EQ(r.Names(), (QStringList{"B", "C"}));
    // Compared with removal by number, "removed 0" is missing: the walker knows which row it
    // removed, and only the changes to the selection are reported.
    EXPECT_EQ(r.events, (QStringList{"current removed 0", "current B", "current 0"}));
    Flush();
    // The row outlives the delivery of deferred deletions because this overload hides it without
    // scheduling its deletion. Whoever walks the list must delete it.
    ASSERT_FALSE(a.isNull()) << "the walker's to delete";
    EXPECT_FALSE(a->isVisible());
    delete a;
}

TEST(ListItem, RowsTakeTheSkinsRowPictureOrStayPlain)
{
    const QPixmap picture(
        CGlobalAppData::Instance()->GetIconPath(QStringLiteral("subItem"), QStringLiteral("bus_subitem")));
    // Without a picture the sizes compared below would all be 0 and would prove nothing.
    ASSERT_FALSE(picture.isNull());
    CMyListItem skinned(QStringLiteral("row"), nullptr);
    // The width is only capped at the picture's width, while the height is fixed to it from both
    // sides.
    EXPECT_EQ(skinned.maximumWidth(), picture.width());
    EXPECT_EQ(skinned.minimumHeight(), picture.height());
    EXPECT_EQ(skinned.maximumHeight(), picture.height());
    EXPECT_TRUE(skinned.styleSheet().contains(QLatin1String("QToolButton:checked{background-image:url(")));

    CMyListItem plain(nullptr);
    // A row made without a text takes no picture: it has a height limit of 30 and a drawn border.
    EXPECT_EQ(plain.maximumHeight(), 30);
    EXPECT_TRUE(plain.styleSheet().startsWith(QLatin1String("QToolButton{border:")));
    EXPECT_TRUE(plain.isCheckable());
    EXPECT_TRUE(plain.hasMouseTracking());

    plain.setData(Qt::UserRole, 5);
    plain.setData(Qt::UserRole, 6);
    // A second value for the same role replaces the first, and a role that was not set gives an
    // invalid QVariant.
    EXPECT_EQ(plain.data(Qt::UserRole).toInt(), 6);
    EXPECT_FALSE(plain.data(Qt::UserRole + 1).isValid());
}

TEST(MyToolButton, ShowsItsWidgetWithItsStateAndOnlyReportsPresses)
{
    QWidget panel;
    CMyToolButton button(QStringLiteral("Tour"), &panel);
    // The panel is shown first, so that the next check sees it being hidden and not merely hidden
    // from the start.
    panel.show();
    button.setChecked(false);
    EXPECT_FALSE(panel.isVisible());
    button.setChecked(true);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(button.font().weight(), QFont::Bold);

    button.resize(120, 30);
    QSignalSpy pressed(&button, &CMyToolButton::pressed);
    QSignalSpy clicked(&button, &QToolButton::clicked);
    // The mouse gives a pressed signal but no clicked, and the button stays checked. The state is
    // left to the code that receives the signal.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(button.isChecked());

    QWidget other;
    other.show();
    button.setWidget(&other);
    // A newly assigned widget is hidden, even though the button is checked at that moment.
    EXPECT_FALSE(other.isVisible());
}

namespace {

using ManagedRows = Rows<CListManageBase>;

int AddButtonY(CListManageBase &list)
{
    // The add button is the one CPushButton expected inside the list, so it is found by its type.
    return list.findChild<CPushButton *>()->y();
}

} // namespace

TEST(ListManageBase, NewItemIsAnnouncedThenMadeCurrent)
{
    ManagedRows r(2);
    // The start value -1 would remain if the signal did not come. A value of 2 shows that it is
    // sent before the new row is added, and the count of 3 below shows the row afterwards.
    int countAtSignal = -1;
    QObject::connect(&r.list, &CListManageBase::itemCreated, [&] { countAtSignal = r.list.count(); });
    QTest::mouseClick(r.list.findChild<CPushButton *>(), Qt::LeftButton);
    EXPECT_EQ(countAtSignal, 2);
    ASSERT_EQ(r.list.count(), 3);
    EXPECT_EQ(r.list.item(2)->text(), ui::TestText(QStringLiteral("List.new Item")));
    EXPECT_EQ(r.events, (QStringList{"current " + ui::TestText(QStringLiteral("List.new Item")), "current 2"}));
    EXPECT_EQ(r.list.objectName(), QStringLiteral("listmanage"));
    EXPECT_EQ(r.list.findChild<CPushButton *>()->size(), QSize(24, 24));
}

TEST(ListManageBase, TheAddButtonFollowsTheRowsUpToTheBottom)
{
    // Room for the rows a list of this height shows.
    ManagedRows r(0, QSize(240, 160));
    // The number of rows at which the button still stands at the bottom: a viewport 160 high gives
    // 160 / 26 = 6, less 1, so 5.
    const int maxRows = r.list.maximumViewportSize().height() / 26 - 1;
    ASSERT_GT(maxRows, 2);
    // At the bottom the button's top edge is 30 pixels above the list's lower edge, at 130 in a
    // list 160 high.
    const int bottom = r.list.height() - 30;
    EXPECT_EQ(AddButtonY(r.list), 0);
    EXPECT_EQ(r.list.findChild<CPushButton *>()->x(), (240 - 24) / 2);

    r.list.addItem(QStringLiteral("A"));
    // Each row moves the button 27 pixels down, so it stands right below the last row: 27 after
    // one row, 81 after three.
    EXPECT_EQ(AddButtonY(r.list), 27);
    for (int i = 1; i < 20; ++i)
        r.list.addItem(QStringLiteral("row %1").arg(i));
    // Twenty rows would put it at 540, far outside the list, so it is held at the bottom.
    EXPECT_EQ(AddButtonY(r.list), bottom);
    // A change of one pixel is enough to show that resizing places the button anew, now at 131.
    r.list.resize(240, 161);
    EXPECT_EQ(AddButtonY(r.list), r.list.height() - 30);

    // Removing rows: at the bottom until fewer rows than fit remain.
    while (r.list.count() > maxRows)
        r.list.removeItem(0);
    // With exactly maxRows rows left the button is still at the bottom.
    EXPECT_EQ(AddButtonY(r.list), r.list.height() - 30);
    r.list.removeItem(0);
    // One row fewer and it follows the rows again: with four rows left it stands at 4 * 27 = 108.
    EXPECT_EQ(AddButtonY(r.list), r.list.count() * 27);

    // Clearing has to bring the button back to the top without any row being removed singly.
    r.list.ClearAll();
    EXPECT_EQ(AddButtonY(r.list), 0);
}

TEST(ListManageBase, RemovingTheOnlyRowPutsTheAddButtonAtTheTop)
{
    ManagedRows r(1);
    r.Select(0);
    EXPECT_EQ(AddButtonY(r.list), 27);
    // The row is closed through its cross, so the button must also follow removals that the user
    // makes.
    r.Close(r.list.item(0));
    EXPECT_EQ(r.events, (QStringList{"removed 0", "current null", "current -1"}));
    // With no rows left the button is back at 0, where the next new row can still be asked for.
    EXPECT_EQ(AddButtonY(r.list), 0);
    EXPECT_FALSE(ui::IsBlank(ui::Screenshot(r.list, QStringLiteral("gallery"), QStringLiteral("list-empty"))));
}
