// The filter tree view with its search box, the drag tree and the drag
// payload.

#include "DeviceTreeRoles.h"
#include "MyFilterProxyModel.h"
#include "MyFilterTreeView.h"
#include "MyMimeData.h"
#include "QMyTreeWidget.h"
#include "UiHarness.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The node kinds the device trees give their rows.
const int g_group = DeviceTreeRole::kGroup;
const int g_device = DeviceTreeRole::kDevice;
const int g_channel = DeviceTreeRole::kChannel;

// The kind is passed by address so that null can mean "no kind". The role then stays unset, which
// is how the row "Loose" is made.
QStandardItem *Item(const char *text, const int *kind)
{
    auto *item = new QStandardItem(QString::fromUtf8(text));
    if (kind)
        item->setData(*kind, DeviceTreeRole::Kind);
    return item;
}

// Two groups of devices, one device with a channel, and a row without node.
void Fill(QStandardItemModel &model)
{
    QStandardItem *siteA = Item("Site A", &g_group);
    QStandardItem *camera = Item("192.168.1.10", &g_device);
    camera->appendRow(Item("CH1", &g_channel));
    siteA->appendRow(camera);
    // The names are picked for the filter cases: "192x168" differs from an address part only where
    // the dot stands, and "cat" and "cam" share the two letters that matter for "cam*".
    for (const char *name : {"192x168", "cat", "cam", "Lobby door"})
        siteA->appendRow(Item(name, &g_device));
    QStandardItem *siteB = Item("Site B", &g_group);
    siteB->appendRow(Item("Lobby", &g_device));
    model.appendRow(siteA);
    model.appendRow(siteB);
    model.appendRow(Item("Loose", nullptr));
}

// The display texts of every row the view shows, depth first.
QStringList Shown(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    // The walk goes through the model and not the painted rows, so children of a collapsed parent
    // are listed too. Each parent comes right before its children.
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << index.data().toString();
        rows << Shown(model, index);
    }
    return rows;
}

struct FilterTree
{
    QStandardItemModel model;
    CMyFilterTreeView view;
    QLineEdit *search = nullptr;
    FilterTree()
    {
        Fill(model);
        view.setModel(&model);
        view.resize(300, 400);
        view.expandAll();
        EXPECT_TRUE(ui::ShowAt(view));
        // The search box is found inside the header of the view. The pointer is null if there is
        // none, so a test that types must check it first.
        search = view.header()->findChild<QLineEdit *>();
    }
    void Type(const QString &text)
    {
        // The keys arrive one by one, so the filter also passes through each prefix, such as "c",
        // "ca" and "cam" on the way to "cam*". An empty text sends no key at all, and clear()
        // alone has to bring back the full list.
        search->clear();
        QTest::keyClicks(search, text);
    }
    // Searches the model the view really uses, so the index can be given straight to the view. The
    // exact match matters: "Lobby door" comes before "Lobby" and would be found first by a looser
    // search. Without a hit the result is an invalid index.
    QModelIndex Row(const QString &text) const
    {
        const QModelIndexList found =
            view.model()->match(view.model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // visualRect() is in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the view.
    QPoint At(const QModelIndex &index) const { return view.visualRect(index).center(); }
    // Counts on the ten rows ending above the last 5 pixels of the viewport. More rows in Fill()
    // or a smaller view could put a row under this point.
    QPoint Empty() const { return QPoint(100, view.viewport()->height() - 5); }
};

} // namespace

TEST(FilterTreeView, TypingFiltersDevicesAndKeepsGroupsOpen)
{
    FilterTree t;
    ASSERT_NE(t.search, nullptr);
    // The view was given the plain item model but answers with a proxy. Indexes of the source
    // model must therefore not be passed to the view.
    EXPECT_EQ(t.view.model()->metaObject()->className(), QByteArray("CMyFilterProxyModel"));

    const QStringList all = {"Site A", "192.168.1.10", "CH1", "192x168", "cat", "cam", "Lobby door",
                             "Site B", "Lobby", "Loose"};
    // A dot is taken literally, so "192.168" leaves out "192x168". Other signs keep their pattern
    // meaning: "cam*" is "ca" followed by any number of "m", which also fits "cat", and "door$"
    // must stand at the end. "(" alone is no valid pattern and matches no device.
    const struct {
        const char *typed;
        // Groups stay even when nothing below them matches. A channel stays with its matching
        // device, as CH1 does for "192.168". "Loose" has no kind and is judged by its own text:
        // gone for "zzz", back for "oo".
        QStringList shown;
    } cases[] = {
        {"192.168", {"Site A", "192.168.1.10", "CH1", "Site B"}},
        {"cam*", {"Site A", "cat", "cam", "Site B"}},
        {"LOBBY", {"Site A", "Lobby door", "Site B", "Lobby"}},
        {"door$", {"Site A", "Lobby door", "Site B"}},
        {"zzz", {"Site A", "Site B"}},
        {"(", {"Site A", "Site B"}},
        {"", all},
        {"oo", {"Site A", "Lobby door", "Site B", "Loose"}},
    };
    for (const auto &c : cases) {
        t.Type(QString::fromUtf8(c.typed));
        EXPECT_EQ(Shown(t.view.model()), c.shown) << c.typed;
        // The top level is open, so that the matches show.
        for (int row = 0; row < t.view.model()->rowCount(); ++row)
            EXPECT_TRUE(t.view.isExpanded(t.view.model()->index(row, 0))) << c.typed << " row " << row;
    }
}

TEST(FilterTreeView, ALeftPressIsReportedBeforeTheRowBecomesCurrent)
{
    FilterTree t;
    const QModelIndex lobby = t.Row(QStringLiteral("Lobby"));
    ASSERT_TRUE(lobby.isValid());
    QModelIndex currentAtSignal;
    QModelIndex reported;
    // The current index has to be read inside the handler. After the click it is already the
    // pressed row, and the order of the two steps could no longer be seen.
    QObject::connect(&t.view, &CMyFilterTreeView::leftClicked, [&](const QModelIndex &index, QMouseEvent *) {
        reported = index;
        currentAtSignal = t.view.currentIndex();
    });
    ui::Click(t.view.viewport(), t.At(lobby));
    EXPECT_EQ(reported, lobby);
    EXPECT_NE(currentAtSignal, lobby);
    EXPECT_EQ(t.view.currentIndex(), lobby);

    // A press on empty space reports nothing.
    reported = QModelIndex();
    ui::Click(t.view.viewport(), t.Empty());
    EXPECT_FALSE(reported.isValid());
}

TEST(FilterTreeView, ARightPressReportsTheCurrentRowEvenOnEmptySpace)
{
    FilterTree t;
    QSignalSpy right(&t.view, &CMyFilterTreeView::rightClicked);
    ui::Click(t.view.viewport(), t.Empty(), Qt::RightButton);
    // The signal carries the current row and not the row under the pointer, so with no current row
    // there is nothing to send.
    EXPECT_EQ(right.count(), 0) << "no current row yet";

    const QModelIndex cat = t.Row(QStringLiteral("cat"));
    ui::Click(t.view.viewport(), t.At(cat), Qt::RightButton);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).value<QModelIndex>(), cat);

    // The press on "cat" made it current, and a press on empty space leaves it so. It is reported
    // a second time although the pointer is not on it.
    ui::Click(t.view.viewport(), t.Empty(), Qt::RightButton);
    ASSERT_EQ(right.count(), 2);
    EXPECT_EQ(right.at(1).at(0).value<QModelIndex>(), cat);
}

TEST(FilterTreeView, DoubleClickExpandsOnlyWithTheDefaultHandling)
{
    FilterTree t;
    const QModelIndex siteB = t.Row(QStringLiteral("Site B"));
    QSignalSpy doubled(&t.view, &QAbstractItemView::doubleClicked);

    t.view.m_bDefaultDoubleClick = false;
    // The state is read and not assumed, so both checks hold whether the row starts open or
    // closed.
    const bool open = t.view.isExpanded(siteB);
    ui::DoubleClick(t.view.viewport(), t.At(siteB));
    EXPECT_EQ(t.view.isExpanded(siteB), open);
    // With the flag off, the row does not open or close but the signal still comes. The last
    // emission is checked, as more than one is allowed.
    ASSERT_GE(doubled.count(), 1);
    EXPECT_EQ(doubled.last().at(0).value<QModelIndex>(), siteB);

    t.view.m_bDefaultDoubleClick = true;
    ui::DoubleClick(t.view.viewport(), t.At(siteB));
    EXPECT_NE(t.view.isExpanded(siteB), open);
}

namespace {

struct DragTree
{
    QMyTreeWidget tree;
    QTreeWidgetItem *camera;
    DragTree()
    {
        camera = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("camera")});
        // This number comes back as the payload's pointer value in the drag test. It is compared
        // and not dereferenced, so it need not point to anything.
        camera->setData(0, Qt::WhatsThisRole, qint64(0x1234));
        // The icon is larger than the 25 by 25 picture the test expects, so the drag picture has
        // to be scaled down from 32 by 32.
        QPixmap face(32, 32);
        face.fill(Qt::red);
        camera->setIcon(0, QIcon(face));
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("plain")});
        tree.resize(200, 200);
        EXPECT_TRUE(ui::ShowAt(tree));
    }
    QPoint At(QTreeWidgetItem *item) const { return tree.visualItemRect(item).center(); }
    // Presses on item with button, moves by distance, and returns the drag
    // that started, if any (it lives until events are processed).
    QDrag *PressAndMove(QTreeWidgetItem *item, Qt::MouseButton button, int distance)
    {
        const QPoint start = At(item);
        QTest::mousePress(tree.viewport(), button, {}, start);
        QTest::mouseMove(tree.viewport(), start + QPoint(distance, 0));
        // The drag is looked up as a child of the tree, and before the release. findChild()
        // returns one match, so an earlier drag that is still alive could be returned in place of
        // a new one.
        QDrag *drag = tree.findChild<QDrag *>();
        QTest::mouseRelease(tree.viewport(), button, {}, start + QPoint(distance, 0));
        return drag;
    }
};

} // namespace

TEST(MyTreeWidget, DragsTheCurrentItemAsTheSystemsPayload)
{
    DragTree t;
    const int far = QApplication::startDragDistance();
    // One pixel short of the start distance must not start a drag, and exactly that distance must.
    // The right button starts none even 5 pixels beyond it.
    EXPECT_EQ(t.PressAndMove(t.camera, Qt::LeftButton, far - 1), nullptr);
    EXPECT_EQ(t.PressAndMove(t.camera, Qt::RightButton, far + 5), nullptr);

    QDrag *drag = t.PressAndMove(t.camera, Qt::LeftButton, far);
    ASSERT_NE(drag, nullptr);
    const auto *payload = qobject_cast<const MyMimeData *>(drag->mimeData());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->m_pItem, reinterpret_cast<void *>(quintptr(0x1234)));
    EXPECT_EQ(payload->text(), QStringLiteral("sssss"));
    EXPECT_EQ(drag->pixmap().size(), QSize(25, 25));
    // Runs the pending deferred deletes, so that the first drag is gone before the next lookup.
    // drag and payload must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An item without icon is dragged without a picture.
    QTreeWidgetItem *plain = t.tree.topLevelItem(1);
    QDrag *bare = t.PressAndMove(plain, Qt::LeftButton, far + 2);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->pixmap().isNull());
    // No number was stored on this item, so the payload's pointer is null.
    EXPECT_EQ(qobject_cast<const MyMimeData *>(bare->mimeData())->m_pItem, nullptr);
}

TEST(MyTreeWidget, RightPressReportsTheCurrentItem)
{
    DragTree t;
    QSignalSpy right(&t.tree, &QMyTreeWidget::RclickDeviceTree);
    QTest::mouseClick(t.tree.viewport(), Qt::RightButton, {}, t.At(t.camera));
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).value<QTreeWidgetItem *>(), t.camera);
    EXPECT_EQ(right.at(0).at(1).toInt(), 0);
}

TEST(MyTreeWidget, TakesDragsOnlyFromAnotherTree)
{
    DragTree a;
    QMyTreeWidget b;
    QTreeWidget other;
    // The source must be a tree of the same class and a different object. The tree itself, a plain
    // QTreeWidget and a null source are refused.
    EXPECT_TRUE(a.tree.AcceptsDragFrom(&b));
    EXPECT_FALSE(a.tree.AcceptsDragFrom(&a.tree));
    EXPECT_FALSE(a.tree.AcceptsDragFrom(&other));
    EXPECT_FALSE(a.tree.AcceptsDragFrom(nullptr));
    EXPECT_TRUE(a.tree.acceptDrops());

    // A drag from outside the program is refused, and the drop changes no
    // item.
    MyMimeData payload;
    // No drag is running in the program, so the source() of this hand-made event is null, as it is
    // for a drag from another program. The payload has the right type and still does not help.
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction | Qt::CopyAction, &payload, Qt::LeftButton, {});
    QCoreApplication::sendEvent(a.tree.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &payload, Qt::LeftButton, {});
    QCoreApplication::sendEvent(a.tree.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(a.tree.topLevelItemCount(), 2);
}

TEST(MyMimeData, AnswersToItsOwnFormatOnlyByExactName)
{
    MyMimeData payload;
    EXPECT_EQ(payload.m_pItem, nullptr);
    EXPECT_TRUE(payload.hasFormat(QStringLiteral("mydata")));
    EXPECT_FALSE(payload.hasFormat(QStringLiteral("MyData")));
    EXPECT_FALSE(payload.hasFormat(QStringLiteral("text/plain")));
    payload.setText(QStringLiteral("sssss"));
    EXPECT_TRUE(payload.hasFormat(QStringLiteral("text/plain")));
    // The format is a mere marker: hasFormat() says yes, but it is not listed and holds no bytes.
    // A receiver has to cast the object and read m_pItem, which works only inside this process.
    EXPECT_FALSE(payload.formats().contains(QStringLiteral("mydata")));
    EXPECT_TRUE(payload.data(QStringLiteral("mydata")).isEmpty());
    QMimeData *plain = &payload;
    EXPECT_EQ(qobject_cast<MyMimeData *>(plain), &payload);
}
