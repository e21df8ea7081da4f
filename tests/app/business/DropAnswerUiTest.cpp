// How every drop target answers a drag in the order Qt hands it over (a
// move and the drop only after a taken entry): taken as a move, or refused,
// whatever the event said before and whatever action the drag offered.
// Offscreen no drag of this process is under way, so the events carry no
// source: these are drags from outside the program. What a target takes from
// a drag of its own is its reader's part (the device rows' reader, the
// trees' AcceptsDragFrom), tested with it.

#include "DeviceNodeDrag.h"
#include "MapView.h"
#include "MonitorPlanTable.h"
#include "MonitorPlanWidget.h"
#include "MyTreeForChTour.h"
#include "QMyTreeWidget.h"
#include "UiHarness.h"
#include "tvwall/GridPanelItem.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace drop_answer_test {

// Take: as a move. Pass: taken by the widget's base class, as it takes it.
enum Answer { Take, Refuse, Pass };

// The event, accepted as a copy already (as a move after a taken one comes),
// sent to the receiver; whether it was answered as expected.
bool Answered(QWidget *receiver, QDropEvent &event, Answer expected)
{
    event.setDropAction(Qt::CopyAction);
    event.accept();
    QCoreApplication::sendEvent(receiver, &event);
    if (expected == Refuse)
        return !event.isAccepted();
    return event.isAccepted() && (expected == Pass || event.dropAction() == Qt::MoveAction);
}

TEST(DropTargets, TakeADragAsAMoveOrRefuseIt)
{
    // Device rows as the device trees' model gives them to a drag.
    QStandardItemModel model;
    auto *channel = new QStandardItem(QStringLiteral("channel"));
    CDeviceNodeDrag::PutValues(*channel, {2, 424242, 1, 1});
    model.appendRow(channel);
    const std::unique_ptr<QMimeData> rows(model.mimeData({model.index(0, 0)}));
    QMimeData text;
    text.setText(QStringLiteral("dvr1"));

    struct Case {
        const char *target;
        std::function<QWidget *()> make;
        // Entry, move and drop: of the rows, and of the text (move and drop
        // only after a taken entry).
        Answer rowAnswers[3];
        Answer textAnswers[3];
    };
    const Case cases[] = {
        // The plan table takes every drag on its way; the drop answers by
        // whether its data are rows (it adds those of this process).
        {"tour plan table", [] { return new CMonitorPlanTable; }, {Take, Take, Take}, {Take, Take, Refuse}},
        {"live device tree", [] { return new QMyTreeWidget; }, {Refuse}, {Refuse}},
        // Its scene takes a drag on its way.
        {"e-map view", [] { return new CMapView(QString()); }, {Pass, Pass, Refuse}, {Pass, Pass, Refuse}},
        {"video wall channel list",
         [] {
             auto *list = new CMyTreeForChTour;
             list->setDropEnabled(true);
             return list;
         },
         {Refuse},
         {Refuse}},
        {"video wall monitor", [] { return new CGridPanelItem; }, {Refuse}, {Refuse}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const std::unique_ptr<QWidget> target(c.make());
        // Item views take drag events on their viewport.
        auto *area = qobject_cast<QAbstractScrollArea *>(target.get());
        QWidget *receiver = area ? area->viewport() : target.get();
        const struct {
            const char *what;
            const QMimeData *data;
            const Answer *answers;
        } drags[] = {{"rows", rows.get(), c.rowAnswers}, {"text", &text, c.textAnswers}};
        for (const auto &drag : drags) {
            SCOPED_TRACE(drag.what);
            const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(QPoint(5, 5), offered, drag.data, Qt::LeftButton, {});
            EXPECT_TRUE(Answered(receiver, enter, drag.answers[0])) << "entry";
            if (!enter.isAccepted()) {
                // Ends the drag wherever it went.
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(receiver, &leave);
                continue;
            }
            QDragMoveEvent move(QPoint(6, 6), offered, drag.data, Qt::LeftButton, {});
            EXPECT_TRUE(Answered(receiver, move, drag.answers[1])) << "move";
            QDropEvent drop(QPointF(6, 6), offered, drag.data, Qt::LeftButton, {});
            EXPECT_TRUE(Answered(receiver, drop, drag.answers[2])) << "drop";
        }
    }
}

} // namespace drop_answer_test
