#include "MonitorTaskList.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "MyListItem.h"
#include "OperationLog.h"
#include "controls/TipsDlg.h"
#include "XMLMonitorScheme.h"
#include "XMLTask.h"

CMonitorTaskList::CMonitorTaskList(QWidget *parent) : CListManageBase(parent)
{
    initTasks();
}

void CMonitorTaskList::initTasks()
{
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask())
        AddTaskRow(task->clone());
}

CMonitorTaskList::~CMonitorTaskList() = default;

XMLTask *CMonitorTaskList::EditCopy(const CMyListItem *row)
{
    return row ? static_cast<XMLTask *>(row->m_pUserData) : nullptr;
}

CMyListItem *CMonitorTaskList::AddTaskRow(std::unique_ptr<XMLTask> copy)
{
    CMyListItem *row = CListManageBase::addItem(QString::fromStdString(copy->name()));
    row->m_pUserData = copy.get();
    m_copies.push_back(std::move(copy));
    // The close cross removes through this list, which looks after the task.
    disconnect(row, &CMyListItem::close, this, nullptr);
    connect(row, &CMyListItem::close, this, [this](CMyListItem *closed) { removeItem(closed); });
    return row;
}

void CMonitorTaskList::removeItem(CMyListItem *row)
{
    XMLTask *task = EditCopy(row);
    if (task && task->m_id != -1) {
        Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
        if (runtime.tourRunning.load() == 1 && runtime.TourTaskName() == QByteArray::fromStdString(task->name())) {
            TipsDlg::Warn(this, Tr("Tip.Please first stop the task!"));
            return;
        }
        XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
        scheme.delTask(task->m_id);
        scheme.saveFile();
        PushOperationLog(Tr("Tip.Del monitor task") +
                             QStringLiteral("[%1]").arg(QString::fromStdString(task->name())),
                         CAppClock::Seconds());
    }
    // The task stays with the list until the list goes: the plan editor may
    // still hold it while the current row changes.
    CMyCtrlList::removeItem(row);
}

CMyListItem *CMonitorTaskList::addItem(const QString &text)
{
    auto copy = std::make_unique<XMLTask>(-1, Tr("Monitor.New Task").toUtf8().constData(), 1);
    copy->createWindows(1);
    CMyListItem *row = AddTaskRow(std::move(copy));
    // The page renames the row once the task has a name of the operator's.
    row->setText(text);
    return row;
}

void CMonitorTaskList::setCurrentItemText(const QString &text)
{
    if (CMyListItem *row = currentItem())
        row->setText(text);
}

int CMonitorTaskList::saveTasks()
{
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    const QByteArray running = runtime.tourRunning.load() == 1 ? runtime.TourTaskName() : QByteArray();
    // New rows may have been saved one by one in any order, so the scheme's
    // order says nothing of the rows': each row finds its task by its id.
    for (int i = 0; i < count(); ++i) {
        XMLTask *copy = EditCopy(item(i));
        if (!copy)
            continue;
        XMLTask *stored = copy->m_id == -1 ? nullptr : scheme.getTask(copy->m_id);
        if (!stored) {
            auto fresh = std::make_unique<XMLTask>(0, "", 0);
            fresh->copy(copy);
            XMLTask *added = fresh.get();
            if (scheme.addTask(std::move(fresh)) == 0)
                copy->m_id = added->m_id;
            continue;
        }
        // The runner's task stays as it runs.
        if (running.isEmpty() || running != QByteArray::fromStdString(stored->name()))
            stored->copy(copy);
    }
    return scheme.saveFile();
}

void CMonitorTaskList::onSaveTasks()
{
    if (saveTasks() != 0) {
        TipsDlg::Warn(this, Tr("Tip.Save monitor plan failed!"));
    }
}
