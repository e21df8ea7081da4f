// planshot: writes <folder>/plan_editor.png, the main window on its Business
// tab with the tour-plan editor showing a four-window task whose windows
// cycle through channels of the device simulator's "dvr1", every window's
// channel table open. The picture is checked for its size and that it is not
// blank. Exit code 0 when it is good. Run it on a real screen server (the
// plan_editor_shot target uses a 1920x1080 virtual one).
#include "AppPaths.h"
#include "AppStyle.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MonitorPlanWidget.h"
#include "MyCtrlTable.h"
#include "PageAudit.h"
#include "XMLMonitorScheme.h"

#include <QApplication>
#include <QDir>
#include <QTreeView>

#include <iostream>
#include <set>

namespace {

constexpr QSize kPlanShotWindow(1280, 800);

bool PlanShotFail(const std::string &what)
{
    std::cerr << "planshot: " << what << '\n';
    return false;
}

bool PlanShotLooksDrawn(const QImage &shot, const QSize &expected)
{
    if (shot.isNull() || shot.size() != expected * shot.devicePixelRatio())
        return PlanShotFail("the picture is " + std::to_string(shot.width()) + "x" + std::to_string(shot.height()));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 64; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < 64; x += 7)
            colours.insert(shot.pixel(x, y));
    return colours.size() >= 16
           || PlanShotFail("the picture is blank (" + std::to_string(colours.size()) + " colours)");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppStyle::Apply(app);
    const QString staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : staged + QStringLiteral("/business");
    if (!QDir().mkpath(out)) {
        PlanShotFail("cannot make " + out.toStdString());
        return 1;
    }
    CLiveStage stage(staged, {"--device", "dvr1", "--channels", "4"});
    if (!stage.Start(kPlanShotWindow.width(), kPlanShotWindow.height())) {
        PlanShotFail(stage.Error().toStdString());
        return 1;
    }

    XMLMonitorScheme &scheme = CDataCenter::Instance()->m_monitorScheme;
    XMLTask *task = scheme.addTask("Entrance, four windows", 4);
    if (!task || task->createWindows(4) != 0) {
        PlanShotFail("cannot make the tour task");
        return 1;
    }
    for (int window = 0; window < 4; ++window)
        for (int step = 0; step < 2; ++step)
            task->getWindow(window)->addChannel(stage.DeviceId(), (window + step) % 4, 1 + step, 15 + 45 * step, 0);

    CMainWidget &window = *stage.Window();
    window.intPageBusManage();
    auto *page = window.findChild<CBusManagePage *>();
    CMonitorPlanWidget *editor = page ? page->planWidget() : nullptr;
    if (!editor || !editor->isVisible() || !editor->currentTask()) {
        PlanShotFail("the tour-plan editor is not shown with the task");
        return 1;
    }
    editor->allWindowsTable()->setExpandedAll(true);
    editor->deviceTree()->expandAll();
    // The expanded rows' layout requests are posted events.
    QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    bool good = PlanShotLooksDrawn(shot, kPlanShotWindow);
    const QString path = out + QStringLiteral("/plan_editor.png");
    if (!shot.save(path))
        good = PlanShotFail("cannot write " + path.toStdString());
    else
        std::cout << "planshot: wrote " << path.toStdString() << '\n';
    good = pageaudit::Report(window, QStringLiteral("tour-plan editor")) && good;
    return good ? 0 : 1;
}
