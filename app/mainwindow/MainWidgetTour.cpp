// The main window's tour-plan menu.
#include "MainWidget.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "MyToolButton.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "Seams.h"
#include "XMLTask.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

// The button's checked state decides: checked stops the tour and clears the button, unchecked
// offers the plans. An empty scheme shows no menu.
void CMainWidget::slot_TourTaskChanged(CMyToolButton *button)
{
    if (!button || !CDataCenter::Instance()->GetPower(RIGHT_MONITOR_PLAN))
        return;
    if (button->isChecked()) {
        StopTour();
        button->setChecked(false);
        return;
    }
    // The button is made the menu's parent because slot_MenuTrigger climbs from the action to the
    // menu and on to the button to check it.
    QMenu menu(button);
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    // The position in the scheme is the action's data, and StartTour counts in the same order to
    // find the task again.
    int index = 0;
    for (XMLTask *task = scheme.firstTask(); task; task = scheme.nextTask(), ++index)
        menu.addAction(QString::fromStdString(task->name()))->setData(index);
    if (menu.actions().isEmpty())
        return;
    if (QAction *chosen = CSeams::Menu().Exec(menu, QCursor::pos()))
        slot_MenuTrigger(chosen);
}

void CMainWidget::slot_MenuTrigger(QAction *action)
{
    if (!action || !CDataCenter::Instance()->GetPower(RIGHT_MONITOR_PLAN))
        return;
    if (!StartTour(action->data().toInt()))
        return;
    auto *menu = qobject_cast<QMenu *>(action->parent());
    if (auto *button = menu ? qobject_cast<CMyToolButton *>(menu->parent()) : nullptr)
        button->setChecked(true);
}

// With three tasks, index 2 stops on the third. Index 3 or a negative one runs off the end and
// gives false.
bool CMainWidget::StartTour(int index)
{
    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    int at = 0;
    XMLTask *task = scheme.firstTask();
    for (; task && at != index; task = scheme.nextTask())
        ++at;
    // Tested before the running tour is stopped, so a wrong index leaves that tour going.
    if (!task)
        return false;
    // Another tour goes first: one runner, one task.
    if (CGlobalAppData::Instance()->Runtime().tourRunning.load() == 1)
        StopTour();
    CProcessMonitorProject *runner = CProjectCommandHandler::Instance()->Runner();
    runner->SetTask(task, true);
    runner->startThread();
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    // CloseAllWork reads this flag to decide whether the runner has to be stopped.
    runtime.tourRunning = 1;
    runtime.SetTourTaskName(QByteArray::fromStdString(task->name()));
    return true;
}

void CMainWidget::StopTour()
{
    CProjectCommandHandler::Instance()->Runner()->stopThread();
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    runtime.tourRunning = 0;
    runtime.SetTourTaskName(QByteArray());
}
