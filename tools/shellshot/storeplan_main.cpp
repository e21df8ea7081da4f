// storeplanshot: writes <folder>/storage_plan.png, the main window on its
// Business tab showing the storage plan page with three channels of the
// device simulator's "dvr1" chosen and a week of recording times, the device
// tree open. No entry of the tab leads to the page; the picture opens it as
// the tab's builder does. The picture is checked for its size and that it is
// not blank. Exit code 0 when it is good. Run it on a real screen server (the
// storage_plan_shot target uses a 1920x1080 virtual one).
#include "AppPaths.h"
#include "AppStyle.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "PageAudit.h"
#include "StorePlanPage.h"
#include "StorePlanTable.h"

#include <QApplication>
#include <QDir>
#include <QTreeView>

#include <iostream>
#include <set>

namespace {

constexpr QSize kStorePlanShotWindow(1280, 800);

bool StorePlanShotFail(const std::string &what)
{
    std::cerr << "storeplanshot: " << what << '\n';
    return false;
}

bool StorePlanShotLooksDrawn(const QImage &shot, const QSize &expected)
{
    if (shot.isNull() || shot.size() != expected * shot.devicePixelRatio())
        return StorePlanShotFail("the picture is " + std::to_string(shot.width()) + "x" +
                                 std::to_string(shot.height()));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 64; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < 64; x += 7)
            colours.insert(shot.pixel(x, y));
    return colours.size() >= 16 ||
           StorePlanShotFail("the picture is blank (" + std::to_string(colours.size()) + " colours)");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppStyle::Apply(app);
    const QString staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : staged + QStringLiteral("/business");
    if (!QDir().mkpath(out)) {
        StorePlanShotFail("cannot make " + out.toStdString());
        return 1;
    }
    CLiveStage stage(staged, {"--device", "dvr1", "--channels", "4"});
    if (!stage.Start(kStorePlanShotWindow.width(), kStorePlanShotWindow.height())) {
        StorePlanShotFail(stage.Error().toStdString());
        return 1;
    }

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
    if (!page) {
        StorePlanShotFail("the Business tab is not open");
        return 1;
    }
    page->initStoragePage();
    CStorePlanPage *plan = page->storePlanPage();
    if (!plan || !plan->isVisible() || plan->selection().size() != 3) {
        StorePlanShotFail("the storage plan page is not shown with its cameras");
        return 1;
    }
    if (auto *tree = plan->findChild<QTreeView *>(QStringLiteral("m_TreeDevice")))
        tree->expandAll();
    // The expanded rows' layout requests are posted events.
    QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    bool good = StorePlanShotLooksDrawn(shot, kStorePlanShotWindow);
    const QString path = out + QStringLiteral("/storage_plan.png");
    if (!shot.save(path))
        good = StorePlanShotFail("cannot write " + path.toStdString());
    else
        std::cout << "storeplanshot: wrote " << path.toStdString() << '\n';
    good = pageaudit::Report(window, QStringLiteral("storage plan")) && good;
    return good ? 0 : 1;
}
