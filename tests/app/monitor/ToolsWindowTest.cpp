// The tools section of the live panel against the main window and the
// device simulator: the two tabs, the tour plan list and its toggles checked
// at the tour runner stand-in, the more page's buttons and hidden rows, and
// the channel and colour pages no tab shows yet.
#include "AlarmVideoDlg.h"
#include "BackupProgram.h"
#include "ChannelContralWidget.h"
#include "ColorControlWidget.h"
#include "EMapDlg.h"
#include "ElasticWnd.h"
#include "InitLanguage.h"
#include "LiveWindow.h"
#include "MySlider.h"
#include "MyToolButton.h"
#include "PictureButton.h"
#include "PlanTaskContralWidget.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "SvacDecodeSet.h"
#include "ToolsMoreWidget.h"
#include "ToolsWidget.h"
#include "TourPlanList.h"
#include "TourPlanListItem.h"
#include "UiHarness.h"
#include "ui_ChannelContralWidget.h"
#include "ui_ToolsMoreWidget.h"

#include <QSignalSpy>
#include <QSlider>

#include <thread>

using namespace apptest;

namespace {

// Four plans, two of them named alike.
const char kToolsScheme[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<MonitorScheme>
    <Tasks idCreator="4">
        <Task id="1" name="Alpha" windows="4"/>
        <Task id="2" name="Beta" windows="4"/>
        <Task id="3" name="Gamma" windows="9"/>
        <Task id="4" name="Beta" windows="1"/>
    </Tasks>
    <Projects/>
</MonitorScheme>
)";

bool WriteToolsScheme(const QString &user)
{
    QFile file(CAppPaths::UserFolder(user) + QStringLiteral("/MonitorScheme.xml"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kToolsScheme) > 0;
}

class ToolsWindow : public LivePage
{
protected:
    void TearDown() override
    {
        LiveWindow::TearDown();
        CProjectCommandHandler::UnInstance();
        CGlobalAppData::Instance()->Runtime().tourRunning = 0;
        CGlobalAppData::Instance()->Runtime().SetTourTaskName(QByteArray());
    }

    CToolsWidget *Tools() const { return window->RtMonitorOption()->Tools(); }
    CProcessMonitorProject *Runner() const { return CProjectCommandHandler::Instance()->Runner(); }
    CTourPlanList *PlanList() const { return Tools()->PlanTaskPage()->TourPlanList(); }
    CTourPlanListItem *Row(int i) const { return qobject_cast<CTourPlanListItem *>(PlanList()->item(i)); }

    void OpenTab(QToolButton *tab)
    {
        window->RtMonitorOption()->ToolsSection()->setExpanding(true);
        QTest::mouseClick(tab, Qt::LeftButton);
        QApplication::processEvents();
    }

    std::vector<int> CheckedRows() const
    {
        std::vector<int> rows;
        for (int i = 0; i < PlanList()->count(); ++i)
            if (Row(i)->getBtnstate())
                rows.push_back(i);
        return rows;
    }

    // Opens the channel in pane 0 and waits for its picture.
    void OpenLivePane()
    {
        Display()->slot_setActiveWnd(0);
        QTreeWidgetItem *channel = ChannelItem(1);
        ASSERT_NE(channel, nullptr);
        DoubleClick(channel);
        ASSERT_TRUE(WaitForPicture(0)) << "no picture in pane 0";
        // The operator selects the pane, which the application data follows.
        QTest::mouseClick(Display()->GetHWND(0), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return CGlobalAppData::Instance()->activeWnd.load() == 0; }));
    }
};

// The administrator with four plans.
class ToolsWithPlans : public ToolsWindow
{
protected:
    void Arrange() override
    {
        beforeLogin = [] { ASSERT_TRUE(WriteToolsScheme(QStringLiteral("admin"))); };
    }
};

// An operator with plans but without the rights of the tools.
class ToolsWithoutRights : public ToolsWindow
{
protected:
    void Arrange() override
    {
        OperatorLogsIn(QStringLiteral("watch"), 1 << RIGHT_PLAYBACK, QStringLiteral("pw-watch"),
                       [] { ASSERT_TRUE(WriteToolsScheme(QStringLiteral("watch"))); });
    }
};

} // namespace

TEST_F(ToolsWithPlans, TourPlanTogglesDriveTheRunnerAndTheRunningState)
{
    CToolsWidget *tools = Tools();
    EXPECT_EQ(tools->PlanTaskButton()->text(), Tr("Tools.PlanTask"));
    EXPECT_EQ(tools->MoreButton()->text(), Tr("Tools.More"));
    EXPECT_EQ(tools->ShownPage(), nullptr);
    EXPECT_FALSE(tools->PlanTaskButton()->isChecked() || tools->MoreButton()->isChecked());
    EXPECT_EQ(tools->PlanTaskPage(), nullptr) << "pages are made on the first click";

    OpenTab(tools->PlanTaskButton());
    ASSERT_NE(tools->PlanTaskPage(), nullptr);
    EXPECT_EQ(tools->ShownPage(), tools->PlanTaskPage());
    EXPECT_TRUE(tools->PlanTaskPage()->isVisible());
    ASSERT_EQ(PlanList()->count(), 4);
    EXPECT_EQ(Row(0)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(Row(3)->text(), QStringLiteral("Beta"));
    EXPECT_TRUE(CheckedRows().empty());

    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    enum Action { TOGGLE, NAME_CLICK, REBUILD, ELSEWHERE };
    const struct Step
    {
        const char *what;
        Action action;
        int row;             // the row toggled or clicked
        const char *runName; // ELSEWHERE: the plan a restore started
        bool runnerRuns;
        int flag;
        const char *name;
        std::vector<int> checked;
        std::string runnerTask;
    } steps[] = {
        {"start Alpha", TOGGLE, 0, nullptr, true, 1, "Alpha", {0}, "Alpha"},
        {"switch to Beta", TOGGLE, 1, nullptr, true, 1, "Beta", {1}, "Beta"},
        {"a rebuild shows both plans named Beta", REBUILD, 0, nullptr, true, 1, "Beta", {1, 3}, "Beta"},
        {"stop Beta", TOGGLE, 1, nullptr, false, 0, "", {3}, ""},
        {"Gamma started elsewhere shows after a rebuild", ELSEWHERE, 0, "Gamma", false, 1, "Gamma", {2}, ""},
        {"a click on a name starts nothing", NAME_CLICK, 0, nullptr, false, 1, "Gamma", {2}, ""},
        {"a plan running elsewhere is stopped first", TOGGLE, 0, nullptr, true, 1, "Alpha", {0}, "Alpha"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.action) {
        case TOGGLE:
            QTest::mouseClick(Row(s.row)->ExecuteButton(), Qt::LeftButton);
            break;
        case NAME_CLICK:
            QTest::mouseClick(Row(s.row), Qt::LeftButton, {}, QPoint(20, Row(s.row)->height() / 2));
            break;
        case ELSEWHERE:
            runtime.tourRunning = 1;
            runtime.SetTourTaskName(s.runName);
            [[fallthrough]];
        case REBUILD:
            OpenTab(tools->PlanTaskButton());
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(Runner()->isRunning(), s.runnerRuns);
        EXPECT_EQ(runtime.tourRunning.load(), s.flag);
        EXPECT_EQ(runtime.TourTaskName(), QByteArray(s.name));
        EXPECT_EQ(CheckedRows(), s.checked);
        EXPECT_EQ(Runner()->TaskName(), s.runnerTask);
    }

    // The close stops the running plan, then the runner goes.
    window->close();
    window.reset();
    EXPECT_FALSE(CProjectCommandHandler::Exists());
}

TEST_F(ToolsWithoutRights, AnOperatorWithoutTheRightsGetsNoPlansAndDisabledTools)
{
    OpenTab(Tools()->PlanTaskButton());
    EXPECT_EQ(PlanList()->count(), 0);
    OpenTab(Tools()->MoreButton());
    CToolsMoreWidget *more = Tools()->MorePage();
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->Form().m_btnEmap->isEnabled());
    EXPECT_FALSE(more->Form().m_btnAlarm->isEnabled());
    // Called anyway, the actions check the rights themselves.
    more->slot_ShowEmap();
    more->slot_ShowAlarmViewPane();
    QApplication::processEvents();
    EXPECT_FALSE(window->EMapDlg()->isVisible());
    EXPECT_FALSE(window->AlarmVideoDlg()->isVisible());
    // A start asked for by a caller without the right starts nothing.
    PlanList()->slot_changeTourPlan(0, true);
    CMyToolButton tourButton(window.get());
    ui::Seams().menus.clear();
    window->slot_TourTaskChanged(&tourButton);
    EXPECT_TRUE(ui::Seams().menus.empty()) << "no tour menu without the right";
    EXPECT_FALSE(Runner()->isRunning());
    EXPECT_EQ(Runner()->TaskName(), "");
}

TEST_F(ToolsWindow, MorePageShowsTheWindowsAndFollowsBackupAndSvac)
{
    CToolsWidget *tools = Tools();
    OpenTab(tools->MoreButton());
    CToolsMoreWidget *more = tools->MorePage();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(tools->ShownPage(), more);
    EXPECT_TRUE(more->Form().m_btnEmap->isVisible());
    EXPECT_FALSE(more->Form().m_btnStoragePlan->isVisible());
    EXPECT_FALSE(more->Form().m_btnShowType->isVisible());

    window->resize(1100, 700);
    QTest::mouseClick(more->Form().m_btnEmap, Qt::LeftButton);
    EXPECT_TRUE(window->EMapDlg()->isVisible());
    EXPECT_EQ(window->EMapDlg()->size(), window->size());
    window->EMapDlg()->hide();
    QTest::mouseClick(more->Form().m_btnAlarm, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return window->AlarmVideoDlg()->isVisible(); }));
    window->AlarmVideoDlg()->hide();

    // The hidden storage toggle is checked exactly while the backup runs.
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    const struct
    {
        int state;
        bool checked;
    } backups[] = {{Sys_Runtime_Info::BACKUP_STOPPED, false},
                   {Sys_Runtime_Info::BACKUP_STARTING, false},
                   {Sys_Runtime_Info::BACKUP_RUNNING, true},
                   {Sys_Runtime_Info::BACKUP_PAUSED, false}};
    for (const auto &b : backups) {
        SCOPED_TRACE(b.state);
        runtime.backupState = b.state;
        more->Form().m_btnStoragePlan->setChecked(!b.checked);
        more->slot_ChangeBackUpBtn();
        EXPECT_EQ(more->Form().m_btnStoragePlan->isChecked(), b.checked);
        more->Form().m_btnStoragePlan->setChecked(!b.checked);
        more->RefreshChannelPage(0);
        EXPECT_EQ(more->Form().m_btnStoragePlan->isChecked(), b.checked);
    }
    runtime.backupState = Sys_Runtime_Info::BACKUP_STOPPED;

    // The SVAC button: a live pane whose channel's settings have the display
    // switch on.
    ASSERT_NO_FATAL_FAILURE(OpenLivePane());
    const struct
    {
        const char *what;
        int pane;
        int settings; // -1 none, else the display switch
        bool enabled;
    } svac[] = {
        {"live, no settings", 0, -1, false},
        {"live, switch off", 0, 0, false},
        {"live, switch on", 0, 1, true},
        {"idle pane, switch on", 1, 1, false},
    };
    CDataCenter *store = CDataCenter::Instance();
    for (const auto &c : svac) {
        SCOPED_TRACE(c.what);
        store->SvacSettings().Clear();
        if (c.settings >= 0) {
            __SVACREAL_DECODESET set;
            set.data[276] = static_cast<unsigned char>(c.settings);
            store->AddChannelSVACDecodeTye(devId, 1, set);
            store->AddChannelSVACDecodeTye(devId, 0, set);
        }
        more->RefreshChannelPage(c.pane);
        EXPECT_EQ(more->Form().m_btnShowType->isEnabled(), c.enabled);
    }
}

TEST_F(ToolsWindow, ChannelAndColourPagesFollowTheActivePane)
{
    CChannelContralWidget channel(nullptr, window.get());
    QSignalSpy voice(&channel, &CChannelContralWidget::sig_setVoice);
    QSignalSpy actions(&channel, &CChannelContralWidget::sig_viewpanemessage);
    // Idle pane: every control off.
    channel.RefreshChannelPage(0);
    for (QWidget *w : std::initializer_list<QWidget *>{
             channel.Form().m_btnRecord, channel.Form().m_btnListenning, channel.Form().m_btnScreenshot,
             channel.Form().m_btnStop, channel.Form().m_SlidermVolume})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(channel.Form().m_btnRecord->isChecked());
    EXPECT_FALSE(channel.Form().m_btnListenning->isChecked());
    // A volume before any live pane goes out for pane -1.
    channel.slot_SetPose(4);
    ASSERT_EQ(voice.count(), 1);
    EXPECT_EQ(voice.takeFirst(), (QVariantList{-1, 4}));

    ASSERT_NO_FATAL_FAILURE(OpenLivePane());
    channel.RefreshChannelPage(0);
    EXPECT_EQ(channel.RememberedPane(), 0);
    EXPECT_TRUE(channel.Form().m_btnRecord->isEnabled());
    EXPECT_FALSE(channel.Form().m_SlidermVolume->isEnabled()) << "the slider waits for the sound";
    channel.Form().m_SlidermVolume->setValue(7);
    ASSERT_EQ(voice.count(), 1);
    EXPECT_EQ(voice.takeFirst(), (QVariantList{0, 7}));
    QTest::mouseClick(channel.Form().m_btnScreenshot, Qt::LeftButton);
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.takeFirst().at(1).value<Btn_type_EX>(), BTN_CAPTURE);

    // Colour values announced on the message thread reach the colour page
    // and send nothing back; a notify for another channel changes nothing.
    CToolsWidget *tools = Tools();
    auto *colour = new CColorControlWidget(tools);
    QSignalSpy moved(colour->BrightnessSlider(), &CMySlider::valueChanged);
    const auto notify = [&](int chan, int b, int c, int s, int h) {
        Inner_Msg msg{};
        msg.type = MSG_COLOR_VALUE;
        msg.devId = devId;
        msg.channel = chan;
        msg.param = b;
        msg.param2 = c;
        msg.param3 = s;
        msg.value = h;
        std::thread([&] { window->RtMonitorOption()->OnLogicMsgNotify(msg); }).join();
        QApplication::processEvents();
    };
    int shown = 0;
    {
        CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(0);
        auto lock = pane->Lock();
        shown = pane->channel;
    }
    notify(shown, 10, 20, 30, 40);
    EXPECT_TRUE(WaitFor([&] { return colour->BrightnessSlider()->value() == 10; }));
    EXPECT_EQ(colour->ContrastSlider()->value(), 20);
    EXPECT_EQ(colour->SaturationSlider()->value(), 30);
    EXPECT_EQ(colour->HueSlider()->value(), 40);
    notify(shown + 4, 99, 99, 99, 99);
    EXPECT_EQ(colour->BrightnessSlider()->value(), 10);
    EXPECT_EQ(moved.count(), 0) << "a value set from a notify is not reported";
    // A step of the operator on a live pane reaches the pane's picture and
    // comes back in the page's next refresh.
    auto *plus = colour->BrightnessSlider()->findChild<QToolButton *>(QStringLiteral("m_btnPlus"));
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.takeFirst().at(0).toInt(), 11);
    colour->BrightnessSlider()->setValue(100);
    colour->RefreshChannelPage(0);
    EXPECT_TRUE(WaitFor([&] { return colour->BrightnessSlider()->value() == 11; }))
        << colour->BrightnessSlider()->value();
    // (The play port keeps the values in its own scale, so the hue may come
    // back one step off.)
    EXPECT_EQ(colour->ContrastSlider()->value(), 20);
    EXPECT_EQ(moved.count(), 0) << "the values coming back send nothing";
    // An idle pane shows the middle on every slider.
    colour->RefreshChannelPage(3);
    EXPECT_EQ(colour->HueSlider()->value(), 64);
    EXPECT_EQ(colour->BrightnessSlider()->value(), 64);
}

// The hidden storage toggle acts by the backup state, whatever its own new
// state: stopped starts the program, starting or paused starts the timed
// recording, running pauses it.
TEST(ToolsMorePage, StorageToggleActsByTheBackupState)
{
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    BackupProgram program;
    CDataCenter::Instance()->m_sysConfig.BackupPort = program.Port();
    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    runtime.backupState = Sys_Runtime_Info::BACKUP_STOPPED;
    auto window = std::make_unique<CMainWidget>(TestLanguage());
    CToolsMoreWidget more(nullptr, window.get());

    const struct
    {
        int state;
        bool checkedBefore;
        QByteArray sent; // what reaches the program after the click
    } rows[] = {
        {Sys_Runtime_Info::BACKUP_STARTING, false, "qprocess::start\n"},
        {Sys_Runtime_Info::BACKUP_RUNNING, true, "qprocess::start\nqprocess::pause\n"},
        {Sys_Runtime_Info::BACKUP_PAUSED, true, "qprocess::start\nqprocess::pause\nqprocess::start\n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.state);
        runtime.backupState = r.state;
        more.Form().m_btnStoragePlan->setChecked(r.checkedBefore);
        more.Form().m_btnStoragePlan->click();
        EXPECT_TRUE(program.WaitFor(r.sent)) << program.All().constData();
    }
    // Stopped: the program is started again.
    runtime.backupState = Sys_Runtime_Info::BACKUP_STOPPED;
    more.Form().m_btnStoragePlan->click();
    EXPECT_EQ(runtime.backupState.load(), Sys_Runtime_Info::BACKUP_STARTING);
    // The main window's state signal reaches the toggle.
    runtime.backupState = Sys_Runtime_Info::BACKUP_RUNNING;
    emit window->sig_BackStatusChange();
    EXPECT_TRUE(more.Form().m_btnStoragePlan->isChecked());
    runtime.backupState = Sys_Runtime_Info::BACKUP_STOPPED;
    window.reset();
}
