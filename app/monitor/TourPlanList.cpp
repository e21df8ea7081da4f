#include "TourPlanList.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "TourPlanListItem.h"
#include "XMLTask.h"

namespace {

void StopTourRunner()
{
    CProjectCommandHandler::Instance()->Runner()->stopThread();
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    runtime.tourRunning = 0;
    runtime.SetTourTaskName(QByteArray());
}

} // namespace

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
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask(), ++i) {
        auto *row = new CTourPlanListItem(this);
        const QByteArray name = QByteArray::fromStdString(task->name());
        row->setText(QString::fromUtf8(name));
        if (!running.isEmpty() && name == running)
            row->setBtnState(true);
        row->setData(Qt::UserRole, i);
        connect(row, &CTourPlanListItem::sig_TourChanged, this, &CTourPlanList::slot_changeTourPlan);
        addItem(row);
    }
}

void CTourPlanList::slot_changeTourPlan(int plan, bool execute)
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_MONITOR_PLAN))
        return;
    if (!execute) {
        StopTourRunner();
        return;
    }
    for (CMyListItem *item : std::as_const(m_items)) {
        auto *row = qobject_cast<CTourPlanListItem *>(item);
        if (row && row->getBtnstate() && row->data(Qt::UserRole).toInt() != plan) {
            row->setBtnState(false);
            StopTourRunner();
        }
    }
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    int i = 0;
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask(), ++i) {
        if (i != plan)
            continue;
        // A plan started elsewhere has no checked row here: the runner stops
        // before it takes the new task.
        if (CGlobalAppData::Instance()->Runtime().tourRunning.load() == 1)
            StopTourRunner();
        CProcessMonitorProject *runner = CProjectCommandHandler::Instance()->Runner();
        runner->SetTask(task, true);
        runner->startThread();
        Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
        runtime.tourRunning = 1;
        runtime.SetTourTaskName(QByteArray::fromStdString(task->name()));
        return;
    }
}
