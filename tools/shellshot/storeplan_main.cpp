// storeplanshot: writes <folder>/storage_plan.png, the main window on its
// Business tab showing the storage plan page with three channels of the
// device simulator's "dvr1" chosen and a week of recording times, the device
// tree open. No entry of the tab leads to the page; the picture opens it as
// the tab's builder does. The picture is checked for its size and that it is
// not blank. Exit code 0 when it is good. Run it on a real screen server (the
// storage_plan_shot target uses a 1920x1080 virtual one).
#include "BusManagePage.h"
#include "DataCenter.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "PageAudit.h"
#include "ShellShot.h"
#include "StorePlanPage.h"
#include "StorePlanTable.h"

#include <QApplication>
#include <QTreeView>


namespace {

constexpr QSize kStorePlanShotWindow(1280, 800);

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "storeplanshot", "business");
    if (!tool.Started())
        return 1;
    CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4"});
    if (!stage.Start(kStorePlanShotWindow.width(), kStorePlanShotWindow.height()))
        return tool.Fail(stage.Error().toStdString());

    // The plan as the login read it: three cameras, weekday mornings and
    // evenings, the whole Saturday.
    CDataCenter *store = CDataCenter::Instance();
    for (int channel : {0, 1, 3})
        store->m_backUpManager.addChannel(stage.DeviceId(), channel, "Channel", 2);
    store->m_backupPeriod.ClearWeeks();
    for (int day = 1; day <= 5; ++day) {
        CXmlBackupWeek *week = store->m_backupPeriod.addWeek(day);
        week->addPeriod(0, 2, 7 * 3600, 12 * 3600);
        week->addPeriod(1, 2, 18 * 3600 + 30 * 60, 23 * 3600);
    }
    store->m_backupPeriod.addWeek(6)->addPeriod(0, 2, 0, 86399);

    CMainWidget &window = *stage.Window();
    window.intPageBusManage();
    auto *page = window.findChild<CBusManagePage *>();
    if (!page)
        return tool.Fail("the Business tab is not open");
    page->initStoragePage();
    CStorePlanPage *plan = page->storePlanPage();
    if (!plan || !plan->isVisible() || plan->selection().size() != 3)
        return tool.Fail("the storage plan page is not shown with its cameras");
    if (auto *tree = plan->findChild<QTreeView *>(QStringLiteral("m_TreeDevice")))
        tree->expandAll();
    // The expanded rows' layout requests are posted events.
    QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    bool good = tool.Drawn(shot, kStorePlanShotWindow);
    const QString path = tool.Out() + QStringLiteral("/storage_plan.png");
    if (!shot.save(path))
        good = tool.Bad("cannot write " + path.toStdString());
    good = pageaudit::Report(window, QStringLiteral("storage plan")) && good;
    return tool.Finish(good);
}
