// How every drop target answers a drag in the order Qt hands it over (a
// move and the drop only after a taken entry): taken as a move, or refused,
// whatever the event said before and whatever action the drag offered; a
// scene answers the events its view makes of them.
// Offscreen no drag of this process is under way, so the events carry no
// source: these are drags from outside the program, which no target may
// answer as a move, since their sender then deletes what it dragged. What a
// target takes from a drag of its own is its reader's part (the device rows'
// reader, the trees' AcceptsDragFrom), tested with it; the tour plan table's
// answer to one is tested here through its drop handler.

#include "DeviceNodeDrag.h"
#include "DeviceTreeRows.h"
#include "MapScene.h"
#include "MapView.h"
#include "MonitorPlanTable.h"
#include "MonitorPlanWidget.h"
#include "MyDeviceListModel.h"
#include "MyTreeForChTour.h"
#include "QMyTreeWidget.h"
#include "StoredDevice.h"
#include "UiHarness.h"
#include "tvwall/GridPanelItem.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace drop_answer_test {

// Take: as a move. Keep: taken with the action it came with. Pass: taken by
// the target's base class, as it takes it. Unsent: a scene's drop, which its
// view answers.
enum Answer { Take, Refuse, Pass, Keep, Unsent };

// The event, accepted as a copy already (as a move after a taken one comes),
// sent to the receiver; whether it was answered as expected.
template <class Event>
bool Answered(QObject *receiver, Event &event, Answer expected)
{
    event.setDropAction(Qt::CopyAction);
    event.accept();
    QCoreApplication::sendEvent(receiver, &event);
    if (expected == Refuse)
        return !event.isAccepted();
    const Qt::DropAction action = event.dropAction();
    return event.isAccepted() &&
        (expected == Pass || action == (expected == Keep ? Qt::CopyAction : Qt::MoveAction));
}

const Qt::DropActions kOffered = Qt::CopyAction | Qt::MoveAction;

// Entry, move and drop as a widget gets them; move and drop only after a
// taken entry.
void ExpectAnswers(QWidget *target, const QMimeData *data, const Answer (&answers)[3])
{
    // Item views take drag events on their viewport.
    auto *area = qobject_cast<QAbstractScrollArea *>(target);
    QWidget *receiver = area ? area->viewport() : target;
    QDragEnterEvent enter(QPoint(5, 5), kOffered, data, Qt::LeftButton, {});
    EXPECT_TRUE(Answered(receiver, enter, answers[0])) << "entry";
    if (enter.isAccepted()) {
        QDragMoveEvent move(QPoint(6, 6), kOffered, data, Qt::LeftButton, {});
        EXPECT_TRUE(Answered(receiver, move, answers[1])) << "move";
        QDropEvent drop(QPointF(6, 6), kOffered, data, Qt::LeftButton, {});
        EXPECT_TRUE(Answered(receiver, drop, answers[2])) << "drop";
    } else {
        // Ends the drag wherever it went.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(receiver, &leave);
    }
}

// The same as a view hands them to its scene.
void ExpectAnswers(QGraphicsScene *scene, const QMimeData *data, const Answer (&answers)[3])
{
    const auto offer = [data](QGraphicsSceneDragDropEvent &event) {
        event.setMimeData(data);
        event.setPossibleActions(kOffered);
        event.setProposedAction(Qt::CopyAction);
        event.setScenePos(QPointF(5, 5));
    };
    QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
    offer(enter);
    EXPECT_TRUE(Answered(scene, enter, answers[0])) << "entry";
    if (enter.isAccepted()) {
        QGraphicsSceneDragDropEvent move(QEvent::GraphicsSceneDragMove);
        offer(move);
        EXPECT_TRUE(Answered(scene, move, answers[1])) << "move";
        if (answers[2] != Unsent) {
            QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
            offer(drop);
            EXPECT_TRUE(Answered(scene, drop, answers[2])) << "drop";
            return;
        }
    }
    QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
    offer(leave);
    QCoreApplication::sendEvent(scene, &leave);
}

// The drag data a view gives its rows, all selected, as
// QAbstractItemView::startDrag asks its model for them.
std::unique_ptr<QMimeData> SelectedRowsData(QTreeView &view)
{
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.selectAll();
    std::unique_ptr<QMimeData> data(view.model()->mimeData(view.selectionModel()->selectedIndexes()));
    EXPECT_TRUE(data && data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));
    return data;
}

TEST(DropTargets, TakeADragAsAMoveOrRefuseIt)
{
    // Another program's list of names, and one whose rows carry the very
    // values the device trees give theirs.
    QStandardItemModel names;
    names.appendRow(new QStandardItem(QStringLiteral("report.txt")));
    names.appendRow(new QStandardItem(QStringLiteral("notes.txt")));
    QTreeView namesView;
    namesView.setModel(&names);
    const std::unique_ptr<QMimeData> nameRows = SelectedRowsData(namesView);
    QStandardItemModel lookalike;
    auto *channel = new QStandardItem(QStringLiteral("channel"));
    CDeviceNodeDrag::PutValues(*channel, {2, 424242, 1, 1});
    lookalike.appendRow(channel);
    QTreeView lookalikeView;
    lookalikeView.setModel(&lookalike);
    const std::unique_ptr<QMimeData> deviceRows = SelectedRowsData(lookalikeView);
    QMimeData text;
    text.setText(QStringLiteral("dvr1"));
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/plan.png"))});
    const struct {
        const char *what;
        const QMimeData *data;
    } drags[] = {{"item-model rows", nameRows.get()},
                 {"item-model rows with device values", deviceRows.get()},
                 {"text", &text},
                 {"file", &file}};

    struct Case {
        const char *target;
        // A widget, or a scene.
        std::function<QObject *()> make;
        // Entry, move and drop, the same for every drag from outside (move
        // and drop only after a taken entry).
        Answer answers[3];
    };
    const auto planTable = [](bool editable) -> QObject * {
        auto *table = new CMonitorPlanTable;
        table->setEditable(editable);
        return table;
    };
    const Case cases[] = {
        // The plan table takes every drag on its way; the drop decides.
        {"tour plan table", [&] { return planTable(true); }, {Take, Take, Refuse}},
        {"tour plan table of the running task", [&] { return planTable(false); }, {Take, Take, Refuse}},
        {"live device tree", [] { return new QMyTreeWidget; }, {Refuse}},
        // Its scene takes a drag on its way.
        {"e-map view", [] { return new CMapView(QString()); }, {Pass, Pass, Refuse}},
        {"e-map scene", [] { return new CMapScene(nullptr, true); }, {Pass, Keep, Unsent}},
        {"video wall channel list",
         [] {
             auto *list = new CMyTreeForChTour;
             list->setDropEnabled(true);
             return list;
         },
         {Refuse}},
        {"video wall monitor", [] { return new CGridPanelItem; }, {Refuse}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const std::unique_ptr<QObject> target(c.make());
        for (const auto &drag : drags) {
            SCOPED_TRACE(drag.what);
            if (auto *scene = qobject_cast<QGraphicsScene *>(target.get()))
                ExpectAnswers(scene, drag.data, c.answers);
            else
                ExpectAnswers(static_cast<QWidget *>(target.get()), drag.data, c.answers);
            // Nothing from outside is told anything either.
            EXPECT_TRUE(ui::Seams().boxes.empty());
            ui::Seams().boxes.clear();
        }
    }
}

// A drag that starts in this program: the plan table takes only rows of its
// device trees, and while the task runs it refuses them with a message
// (still answered as taken) and adds nothing.
TEST(DropTargets, ThePlanTableTakesOnlyThisProgramsDeviceRows)
{
    constexpr int64_t kDvr = 7;
    wdtest::StoreGroup(1, 1, "site");
    ASSERT_TRUE(wdtest::StoredDevice(kDvr).Group(1).Name("dvr1").OnTestNet().Type(1).Channels(4).Store());
    struct ListModelGone {
        ~ListModelGone() { CMyDeviceListModel::UnInstance(); }
    } listModelGone;
    CMonitorPlanWidget editor;
    QTreeView *tree = editor.deviceTree();
    const QModelIndex camera = wdtest::DeviceTreeRow(*tree->model(), 2, kDvr, 1);
    ASSERT_TRUE(camera.isValid());
    const std::unique_ptr<QMimeData> treeRows(tree->model()->mimeData({camera}));
    // Another view of this program, its rows no device's.
    QStandardItemModel names;
    names.appendRow(new QStandardItem(QStringLiteral("dvr1")));
    QTreeView namesView;
    namesView.setModel(&names);
    const std::unique_ptr<QMimeData> nameRows = SelectedRowsData(namesView);

    const QStringList added{QString::number(kDvr), QStringLiteral("dvr1"), QStringLiteral("2"),
                            QStringLiteral("10"), QStringLiteral("1")};
    const struct {
        const char *drag;
        const QMimeData *data;
        const QObject *source;
        bool editable;
        bool taken;
        QList<QStringList> rows;
        bool told; // "Please first stop the task!"
    } cases[] = {
        {"device tree rows", treeRows.get(), tree, true, true, {added}, false},
        {"device tree rows", treeRows.get(), tree, false, true, {}, true},
        {"rows of another view", nameRows.get(), &namesView, true, false, {}, false},
        {"rows of another view", nameRows.get(), &namesView, false, false, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.drag) + (c.editable ? "" : ", task running"));
        CMonitorPlanTable table;
        table.setEditable(c.editable);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        EXPECT_EQ(table.DropNodes(c.data, c.source), c.taken);
        EXPECT_EQ(table.rowTexts(), c.rows);
        ASSERT_EQ(ui::Seams().boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(ui::Seams().boxes[0].text,
                      ui::TestText(QStringLiteral("Tip.Please first stop the task!")));
        }
        ui::Seams().boxAnswers.clear();
    }
}

} // namespace drop_answer_test
