/*
 * Keeps an editable copy of each task in the monitor scheme, one per list row, so edits do not
 * touch the scheme until they are saved. The constructor clones the stored tasks, the editor works
 * on the copies through the rows' m_pUserData, and onSaveTasks writes them back and saves the
 * file. The copies are owned by m_copies, while the rows hold plain pointers.
 */
#include "MonitorTaskList.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyListItem.h"
#include "TipsDlg.h"
#include "XMLMonitorScheme.h"
#include "XMLTask.h"

CMonitorTaskList::CMonitorTaskList(QWidget *parent) : CListManageBase(parent)
{
    setObjectName(QStringLiteral("CMonitorTaskList"));
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    // firstTask and nextTask share a position kept in the scheme, so the loop body must not start
    // another walk over it.
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask())
        AddTaskRow(task->clone());
}

CMonitorTaskList::~CMonitorTaskList() = default;

XMLTask *CMonitorTaskList::EditCopy(const CMyListItem *row)
{
    return row ? static_cast<XMLTask *>(row->m_pUserData) : nullptr;
}

// The pointer is stored in the row before ownership moves to m_copies. It stays valid when the
// vector grows, since only the unique_ptrs move, not the tasks.
CMyListItem *CMonitorTaskList::AddTaskRow(std::unique_ptr<XMLTask> copy)
{
    CMyListItem *row = CListManageBase::addItem(QString::fromStdString(copy->name()));
    row->m_pUserData = copy.get();
    m_copies.push_back(std::move(copy));
    return row;
}

void CMonitorTaskList::newItem()
{
    // Sent before the new row exists, so receivers still find the former row current.
    emit itemCreated();
    auto copy = std::make_unique<XMLTask>(-1, Tr(QT_TR_NOOP("Monitor.New Task")).toUtf8().constData(), 1);
    copy->createWindows(1);
    CMyListItem *row = AddTaskRow(std::move(copy));
    setCurrentItem(row, true);
}

// Changes only the row's text; the name in the edit copy is not touched here.
void CMonitorTaskList::setCurrentItemText(const QString &text)
{
    if (CMyListItem *row = currentItem())
        row->setText(text);
}

void CMonitorTaskList::onSaveTasks()
{
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    // An empty name means no tour is running, and then no row is held back for that reason.
    const QByteArray running = runtime.tourRunning.load() == 1 ? runtime.TourTaskName() : QByteArray();
    for (int i = 0; i < count(); ++i) {
        XMLTask *copy = EditCopy(item(i));
        // Rows never saved have no task yet; the runner's task stays as it runs.
        if (!copy || copy->m_id == -1 || (!running.isEmpty() && running == QByteArray::fromStdString(copy->name())))
            continue;
        // A task the scheme still has is overwritten in place, so pointers to the stored task stay
        // valid.
        if (XMLTask *stored = scheme.getTask(copy->m_id)) {
            stored->copy(copy);
            continue;
        }
        auto fresh = std::make_unique<XMLTask>(0, "", 0);
        fresh->copy(copy);
        // Taken before the move, because the new id is read from the stored task afterwards.
        // Writing it back lets the next save find that task instead of adding a second one.
        XMLTask *added = fresh.get();
        if (scheme.addTask(std::move(fresh)) == 0)
            copy->m_id = added->m_id;
    }
    if (scheme.saveFile() != 0) {
        TipsDlg box(this);
        box.ExecWithStyle(Tr(QT_TR_NOOP("Tip.Save monitor plan failed!")), Tr(QT_TR_NOOP("System.Prompt")), true,
                          TIPS_WARNING);
    }
}
