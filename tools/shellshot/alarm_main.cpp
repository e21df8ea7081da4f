// alarmshot: writes these pictures to <folder>: live_tools.png, the main
// window on its live page with the tools section open on the tour list;
// live_tools_more.png, the same on the tools' other tab (e-map, alarm video);
// alarm_panel.png, the alarm panel with the rows of alarms raised at the
// device simulator through its control input; alarm_popup.png, the alarm
// pop-up with one pane playing the channel an alarm's linkage opened; and
// alarm_ticker.png, the main window with the ticker rolling a line. Each
// is checked for its size and that it is not blank, the playing panes for
// video. Exit code 0 when the pictures are good. Run it on a real screen
// server (the alarm_shot target uses a 1920x1080 virtual one).
#include "AlarmNoticeWidget.h"
#include "AlarmVideoDlg.h"
#include "AppPaths.h"
#include "DataCenter.h"
#include "DisplayWidget.h"
#include "ElasticWnd.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "PageAudit.h"
#include "PlanTaskContralWidget.h"
#include "RollingSubtitles.h"
#include "RTMonitorOption.h"
#include "ShellShot.h"
#include "TestPattern.h"
#include "ToolsMoreWidget.h"
#include "ToolsWidget.h"
#include "TourPlanList.h"
#include "TourPlanListItem.h"
#include "XMLAlarmPolicy.h"
#include "XMLAlarmSource.h"
#include "XMLAlarmType.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>

#include <iostream>
#include <set>

namespace {

constexpr int kShotPanes = 4;
constexpr QSize kShotWindow(1280, 800);
// The device's name as the operator registered it: the panel's rows and the
// pop-up's title show it.
const char16_t kShotDeviceName[] = u"\u5927\u95e8\u5f55\u50cf\u673a";

const char kShotScheme[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<MonitorScheme>
    <Tasks idCreator="3">
        <Task id="1" name="Entrance and lobby" windows="4"/>
        <Task id="2" name="Car park, night round" windows="9"/>
        <Task id="3" name="Warehouse" windows="1"/>
    </Tasks>
    <Projects/>
</MonitorScheme>
)";

bool Fail(const std::string &what)
{
    std::cerr << "alarmshot: " << what << '\n';
    return false;
}

// A picture of one colour, or nearly so, is blank.
bool ShotLooksDrawn(const QImage &shot, const QSize &expected, const char *name)
{
    if (shot.isNull() || shot.size() != expected * shot.devicePixelRatio())
        return Fail(std::string(name) + ": the picture is " + std::to_string(shot.width()) + "x"
                    + std::to_string(shot.height()) + ", expected " + std::to_string(expected.width()) + "x"
                    + std::to_string(expected.height()));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 64; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < 64; x += 7)
            colours.insert(shot.pixel(x, y));
    if (colours.size() < 16)
        return Fail(std::string(name) + ": the picture is blank (" + std::to_string(colours.size()) + " colours)");
    return true;
}

// Whether the widget's font draws every character of the device's Chinese
// name; a missing glyph shows as a box.
bool DrawsDeviceName(const QWidget &widget, const char *where)
{
    const QFontMetrics metrics(widget.font());
    for (const uint c : QString::fromUtf16(kShotDeviceName).toUcs4())
        if (!metrics.inFontUcs4(c))
            return Fail(std::string(where) + ": the font (" + QFontInfo(widget.font()).family().toStdString()
                        + ") has no glyph for U+" + QString::number(c, 16).toUpper().toStdString()
                        + " of the device's name; no installed font draws it");
    return true;
}

// A widget's rectangle as pixels of a picture taken at the screen's scale.
QRect PixelRect(const QImage &shot, const QPoint &at, const QSize &size)
{
    const qreal scale = shot.devicePixelRatio();
    return QRect((QPointF(at) * scale).toPoint(), size * scale);
}

bool SaveShot(const QImage &shot, const QString &path)
{
    if (!shot.save(path))
        return Fail("cannot write " + path.toStdString());
    std::cout << "alarmshot: wrote " << path.toStdString() << '\n';
    return true;
}

bool WriteUserFiles()
{
    const QString folder = CAppPaths::UserFolder(QStringLiteral("admin"), true);
    QFile scheme(folder + QStringLiteral("/MonitorScheme.xml"));
    if (!scheme.open(QIODevice::WriteOnly | QIODevice::Truncate) || scheme.write(kShotScheme) <= 0)
        return Fail("cannot write the tour plans");
    // Alarms without a linkage are listed only with this setting.
    QSettings user(folder + QStringLiteral("/Config.ini"), QSettings::IniFormat);
    user.setValue(QStringLiteral("Alarm/AcceptAll"), true);
    // A linkage shows the pop-up.
    user.setValue(QStringLiteral("Alarm/PopDialog"), true);
    user.sync();
    return user.status() == QSettings::NoError || Fail("cannot write the operator's settings");
}

bool ShootLiveTools(CLiveStage &stage, const QString &out)
{
    CMainWidget &window = *stage.Window();
    stage.OpenPanes(kShotPanes);
    bool good = true;
    if (!CLiveStage::WaitUntil(
            [&] {
                for (int n = 0; n < kShotPanes; ++n)
                    if (!wdtest::ShowsTestPattern(stage.PaneImage(n)))
                        return false;
                return true;
            },
            60000))
        good = Fail("the live panes show no video");
    CRTMonitorOption *panel = window.RtMonitorOption();
    panel->ToolsSection()->setExpanding(true);
    panel->Tools()->PlanTaskButton()->click();
    QApplication::processEvents();
    CPlanTaskContralWidget *plans = panel->Tools()->PlanTaskPage();
    if (!plans || !plans->isVisible())
        return Fail("the tour list is not shown");
    if (plans->TourPlanList()->count() != 3)
        good = Fail("the tour list has " + std::to_string(plans->TourPlanList()->count()) + " plans, expected 3");
    const QImage shot = window.grab().toImage();
    good = ShotLooksDrawn(shot, kShotWindow, "live_tools") && good;
    for (int n = 0; n < kShotPanes; ++n) {
        QWidget *pane = window.DisplayWidget()->GetHWND(n);
        if (!wdtest::ShowsTestPattern(
                shot.copy(PixelRect(shot, pane->mapTo(&window, QPoint(0, 0)), pane->size()))))
            good = Fail("live pane " + std::to_string(n) + " is blank in the picture");
    }
    good = SaveShot(shot, out + QStringLiteral("/live_tools.png")) && good;
    good = pageaudit::Report(window, QStringLiteral("live tools")) && good;
    // The other tab: the e-map and alarm-video buttons; then back.
    panel->Tools()->MoreButton()->click();
    QApplication::processEvents();
    if (!panel->Tools()->MorePage() || !panel->Tools()->MorePage()->isVisible())
        good = Fail("the more page is not shown");
    good = pageaudit::SaveChecked(window, out + QStringLiteral("/live_tools_more.png"), kShotWindow, "alarmshot",
                                  QStringLiteral("live tools, more")) &&
        good;
    panel->Tools()->PlanTaskButton()->click();
    QApplication::processEvents();
    // A tour running: its row's switch is on.
    const QList<CTourPlanListItem *> rows = plans->findChildren<CTourPlanListItem *>();
    if (QToolButton *run = rows.isEmpty()
            ? nullptr
            : rows.first()->findChild<QToolButton *>(QStringLiteral("m_BtnExecute"))) {
        run->click();
        QApplication::processEvents();
        good = pageaudit::Report(*plans, QStringLiteral("tour list, a tour running")) && good;
        run->click();
    } else {
        good = Fail("the tour list has no switch to run a tour");
    }
    stage.CloseAll();
    // Without a live pane the PTZ controls are disabled, and show it.
    const QWidget *zoom = panel->findChild<QWidget *>(QStringLiteral("m_btnZoomAdd"));
    if (!zoom || !CLiveStage::WaitUntil([&] { return !zoom->isEnabled(); }, 30000))
        good = Fail("the PTZ controls stay enabled without a live pane");
    good = pageaudit::Report(*panel, QStringLiteral("live panel, no live pane")) && good;
    return good;
}

bool ShootAlarmPanel(CLiveStage &stage, const QString &out)
{
    CMainWidget &window = *stage.Window();
    auto *panel = window.findChild<CAlarmNoticeWidget *>();
    if (!panel)
        return Fail("the main window has no alarm panel");
    // Wire kinds: 4 motion, 5 video loss, 1 alarm input; state 0 raises.
    // Channel 3 stays quiet for the pop-up's linkage.
    const char *commands[] = {"dvr1 alarm 0 4 0", "dvr1 alarm 1 4 0", "dvr1 alarm 2 5 0", "dvr1 alarm 0 1 0",
                              "dvr1 alarm 2 4 0"};
    int listed = panel->AlarmListCount();
    for (const char *command : commands) {
        if (!stage.Simulator().Command(command))
            return Fail(std::string("the simulator refused ") + command);
        if (!CLiveStage::WaitUntil([&] { return panel->AlarmListCount() > listed; }, 30000))
            return Fail(std::string("no entry reached the panel for ") + command);
        listed = panel->AlarmListCount();
    }
    window.slot_ShowAllInfoDlg();
    panel->slot_ChangeBtnSelect(0);
    QApplication::processEvents();
    bool good = true;
    const int rows = panel->findChild<QTableWidget *>(QStringLiteral("m_tableAlarm"))->rowCount();
    if (rows != 3)
        good = Fail("the motion tab shows " + std::to_string(rows) + " rows, expected 3");
    good = DrawsDeviceName(*panel->findChild<QTableWidget *>(QStringLiteral("m_tableAlarm")), "alarm_panel") && good;
    const QImage shot = panel->grab().toImage();
    good = ShotLooksDrawn(shot, panel->size(), "alarm_panel") && good;
    good = SaveShot(shot, out + QStringLiteral("/alarm_panel.png")) && good;
    good = pageaudit::Report(*panel, QStringLiteral("alarm panel")) && good;
    // The other tabs as the operator opens them, the log search last.
    const QList<QToolButton *> tabs =
        panel->findChild<QWidget *>(QStringLiteral("topWiget"))->findChildren<QToolButton *>();
    for (QToolButton *tab : tabs) {
        if (tab->isChecked())
            continue;
        tab->click();
        QApplication::processEvents();
        good = pageaudit::Report(*panel, QStringLiteral("alarm panel, ") + tab->text()) && good;
    }
    good = SaveShot(panel->grab().toImage(), out + QStringLiteral("/alarm_search.png")) && good;
    tabs.first()->click();
    // The ticker in the main window's status bar, once a run has brought a
    // line in from the right edge to rest at the left one.
    auto *ticker = window.findChild<CRollingSubtitles *>();
    if (!ticker || !CLiveStage::WaitUntil(
                       [&] {
                           const QLabel *line = ticker->m_label;
                           return !line->text().trimmed().isEmpty() && line->x() == 0;
                       },
                       120000))
        good = Fail("the alarm ticker shows no line");
    good = SaveShot(window.grab().toImage(), out + QStringLiteral("/alarm_ticker.png")) && good;
    good = pageaudit::Report(*window.findChild<QWidget *>(QStringLiteral("statusBar")),
                             QStringLiteral("alarm ticker")) &&
        good;
    panel->hide();
    return good;
}

bool ShootAlarmPopup(CLiveStage &stage, const QString &out)
{
    CMainWidget &window = *stage.Window();
    constexpr int kAlarmChannel = 3;
    constexpr int kLinkedChannel = 1;
    constexpr int kAlarmPane = 0;
    CDataCenter *store = CDataCenter::Instance();
    {
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmPolicy policy;
        policy.m_deviceId = static_cast<uint64_t>(stage.DeviceId());
        policy.m_channel = kLinkedChannel;
        policy.m_window = kAlarmPane;
        policy.m_stayTime = 600;
        store->m_alarmLink.addSource(static_cast<uint64_t>(stage.DeviceId()), kAlarmChannel, kAlarmSourceVideo)
            ->addAlarmType(kMotionDetect)
            ->addPolicy(policy);
    }
    if (!stage.Simulator().Command("dvr1 alarm 3 4 0"))
        return Fail("the simulator refused the linked alarm");
    CAlarmVideoDlg *popup = window.AlarmVideoDlg();
    bool good = true;
    if (!CLiveStage::WaitUntil([&] { return popup->isVisible(); }, 60000))
        good = Fail("the alarm pop-up did not show");
    if (!CLiveStage::WaitUntil(
            [&] {
                return wdtest::ShowsTestPattern(popup->Container()->GetHWND(kAlarmPane)->grab().toImage());
            },
            60000))
        good = Fail("the alarm pop-up shows no video in its pane");
    const QImage shot = popup->grab().toImage();
    good = ShotLooksDrawn(shot, popup->size(), "alarm_popup") && good;
    QWidget *pane = popup->Container()->GetHWND(kAlarmPane);
    if (!wdtest::ShowsTestPattern(shot.copy(PixelRect(shot, pane->mapTo(popup, QPoint(0, 0)), pane->size()))))
        good = Fail("the alarm pane is blank in the picture");
    good = SaveShot(shot, out + QStringLiteral("/alarm_popup.png")) && good;
    good = pageaudit::Report(*popup, QStringLiteral("alarm pop-up")) && good;
    popup->hide();
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "alarmshot", "shell");
    if (!tool.Started())
        return 1;
    bool good = true;
    {
        CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4", "--stream",
                                         wdtest::FixturePath("vcif_mulaw_B.frm"), "--control", "stdin"});
        stage.SetDeviceName(QString::fromUtf16(kShotDeviceName));
        if (!WriteUserFiles())
            return 1;
        if (!stage.Start(kShotWindow.width(), kShotWindow.height()))
            return tool.Fail(stage.Error().toStdString());
        good = ShootLiveTools(stage, tool.Out()) && good;
        good = ShootAlarmPanel(stage, tool.Out()) && good;
        good = ShootAlarmPopup(stage, tool.Out()) && good;
    }
    return tool.Finish(good);
}
