/*
 * Lists the stored tour plans as rows with a toggle and turns toggles into start and stop calls on
 * the host. The row's position in the scheme serves as the plan number throughout, so the rows
 * have to be rebuilt when the scheme changes.
 */
#include "TourPlanList.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "LivePageHost.h"
#include "PageHost.h"
#include "TourPlanListItem.h"
#include "XMLTask.h"

CTourPlanList::CTourPlanList(QWidget *parent) : CMyCtrlList(parent) {}

CTourPlanList::~CTourPlanList()
{
    clear();
}

void CTourPlanList::CleanListItem()
{
    clear();
}

void CTourPlanList::slot_itemUpdate()
{
    // Without the right the existing rows are left as they are, not cleared.
    if (!CDataCenter::Instance()->GetPower(RIGHT_MONITOR_PLAN))
        return;
    clear();
    AddAllListItem();
}

void CTourPlanList::AddAllListItem()
{
    const QByteArray running = CGlobalAppData::Instance()->Runtime().TourTaskName();
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    int i = 0;
    // The scheme keeps the position of this walk itself, so nothing inside the loop may begin
    // another one.
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask(), ++i) {
        auto *row = new CTourPlanListItem(this);
        const QByteArray name = QByteArray::fromStdString(task->name());
        row->setText(QString::fromUtf8(name));
        // Marks the plan already running. setBtnState blocks the button's signals, so this starts
        // nothing.
        if (!running.isEmpty() && name == running)
            row->setBtnState(true);
        // The row sends this number back in sig_TourChanged, and StartTour receives it: the first
        // task is 0.
        row->setData(Qt::UserRole, i);
        connect(row, &CTourPlanListItem::sig_TourChanged, this, &CTourPlanList::slot_changeTourPlan);
        addItem(row);
    }
}

void CTourPlanList::slot_changeTourPlan(int plan, bool execute)
{
    auto *host = HostOf<ILivePageHost>(this);
    if (!host || !CDataCenter::Instance()->GetPower(RIGHT_MONITOR_PLAN))
        return;
    if (!execute) {
        host->StopTour();
        return;
    }
    // If plan 2 is switched on while row 0 is checked, row 0 is cleared and the tour stopped
    // before plan 2 starts. The clicked row is already checked, hence the comparison with plan.
    for (CMyListItem *item : std::as_const(m_items)) {
        auto *row = qobject_cast<CTourPlanListItem *>(item);
        if (row && row->getBtnstate() && row->data(Qt::UserRole).toInt() != plan) {
            row->setBtnState(false);
            host->StopTour();
        }
    }
    // A plan started elsewhere has no checked row here: the host stops it
    // before it runs the new task.
    host->StartTour(plan);
}
