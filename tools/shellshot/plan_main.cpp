// planshot: writes <folder>/plan_editor.png, the main window on its Business
// tab with the tour-plan editor showing a four-window task whose windows
// cycle through channels of the device simulator's "dvr1", every window's
// channel table open; then the tab's other entries as the main window shows
// them: business_wall.png and business_wall_channels.png (the video wall in
// its wall-layout and decoder-channel modes), business_emap.png and
// business_linkage.png. Each picture is checked for its size and that it is
// not blank, and audited. Exit code 0 when they are good. Run it on a real
// screen server (the plan_editor_shot target uses a 1920x1080 virtual one).
#include "alarmlink/AlarmLinkagePage.h"
#include "AlarmSourceList.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "EMapEditPage.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MonitorPlanWidget.h"
#include "MyCtrlTable.h"
#include "MyToolBox.h"
#include "PageAudit.h"
#include "ShellShot.h"
#include "TVWallOption.h"
#include "TVWallPage.h"
#include "XMLAlarmPolicy.h"
#include "XMLAlarmSource.h"
#include "XMLAlarmType.h"
#include "XMLMonitorScheme.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeView>

#include <iostream>

namespace {

constexpr QSize kPlanShotWindow(1280, 800);

bool PlanShotFail(const std::string &what)
{
    std::cerr << "planshot: " << what << '\n';
    return false;
}

// The Business tab's other entries, each chosen in its tool box as the
// operator chooses it; the video wall in both of its modes.
bool ShootOtherEntries(CMainWidget &window, CBusManagePage &page, const QString &out)
{
    CMyToolBox *entries = page.toolBox();
    bool good = true;
    const auto shoot = [&](const char *name) {
        QApplication::processEvents();
        return pageaudit::SaveChecked(window, out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"),
                                      kPlanShotWindow, "planshot");
    };
    int entry = 1;
    for (entries->setCurrentItem(entry); entries->currentIndex() == entry; entries->setCurrentItem(++entry)) {
        QWidget *shown = page.shownPage();
        if (shown && shown == page.tvWallPage()) {
            auto *modes = qobject_cast<CTVWallOption *>(entries->currentItem());
            good = shoot("business_wall") && good;
            auto *channels = modes ? modes->findChild<QToolButton *>(QStringLiteral("m_MonitorPlanModeBtn")) : nullptr;
            if (!channels)
                good = PlanShotFail("the video wall entry has no decoder-channel mode") && good;
            else
                channels->click();
            good = shoot("business_wall_channels") && good;
        } else if (shown && shown == page.emapPage()) {
            good = shoot("business_emap") && good;
        } else if (auto *sources = qobject_cast<CAlarmSourceList *>(entries->currentItem())) {
            // The linkage of the first alarm source, chosen in the entry's list.
            sources->setCurrentItem(0);
            if (!page.alarmLinkagePage() || !page.alarmLinkagePage()->isVisible())
                good = PlanShotFail("the alarm linkage page is not shown");
            good = shoot("business_linkage") && good;
        } else {
            good = PlanShotFail("entry " + std::to_string(entry) + " shows no page");
        }
    }
    if (entry != 4)
        good = PlanShotFail("the tab has " + std::to_string(entry) + " entries, expected 4");
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "planshot", "business");
    if (!tool.Started())
        return 1;
    const QString &out = tool.Out();
    CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4"});
    if (!stage.Start(kPlanShotWindow.width(), kPlanShotWindow.height()))
        return tool.Fail(stage.Error().toStdString());

    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    XMLTask *task = scheme.addTask("Entrance, four windows", 4);
    if (!task || task->createWindows(4) != 0)
        return tool.Fail("cannot make the tour task");
    for (int window = 0; window < 4; ++window)
        for (int step = 0; step < 2; ++step)
            task->getWindow(window)->addChannel(stage.DeviceId(), (window + step) % 4, 1 + step, 15 + 45 * step, 0);

    {
        // A motion alarm of the first channel that opens the second in a
        // window, for the linkage entry.
        CDataCenter *store = CDataCenter::Instance();
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmPolicy policy;
        policy.m_deviceId = static_cast<uint64_t>(stage.DeviceId());
        policy.m_channel = 1;
        policy.m_stayTime = 30;
        store->m_alarmLink.addSource(static_cast<uint64_t>(stage.DeviceId()), 0, kAlarmSourceVideo)
            ->addAlarmType(kMotionDetect)
            ->addPolicy(policy);
    }

    CMainWidget &window = *stage.Window();
    window.intPageBusManage();
    auto *page = window.findChild<CBusManagePage *>();
    CMonitorPlanWidget *editor = page ? page->planWidget() : nullptr;
    if (!editor || !editor->isVisible() || !editor->currentTask())
        return tool.Fail("the tour-plan editor is not shown with the task");
    editor->allWindowsTable()->setExpandedAll(true);
    editor->deviceTree()->expandAll();
    // The expanded rows' layout requests are posted events.
    QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    bool good = tool.Drawn(shot, kPlanShotWindow);
    const QString path = out + QStringLiteral("/plan_editor.png");
    if (!shot.save(path))
        good = tool.Bad("cannot write " + path.toStdString());
    good = pageaudit::Report(window, QStringLiteral("tour-plan editor")) && good;
    return tool.Finish(ShootOtherEntries(window, *page, out) && good);
}
