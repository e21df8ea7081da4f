// The live pane grid: the pane registry, layouts, the toolbar and menu, drag
// swap rules, mouse PTZ, region zoom, snapshot names and the reconnect pass,
// with the requests it hands the main window checked.

#include "AdminSetup.h"
#include "AppPaths.h"
#include "DataCenter.h"
#include "DisplayWidget.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "MonitorHandle.h"
#include "RTMonitorOption.h"
#include "RecordingHost.h"
#include "StoredDevice.h"
#include "UserPassword.h"
#include "UiHarness.h"
#include "WindowTokens.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// SetUp installs the administrator with this password and then logs in with it, so both steps must
// use the same text.
const QString kPassword = QStringLiteral("Corr3ct-horse");

// Runs each test logged in as admin, with m_host standing where the main window would, so a
// request made by the pane grid ends up in a list the test can read. Widgets are locals of the
// test bodies and are gone before the fixture's host is.
class Display : public ::testing::Test
{
protected:
    // The host is set first, then the administrator is installed, and only then can the login
    // succeed. A failed ASSERT here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override
    {
        CMonitorHandle::Instance()->SetMainWindow(&m_host);
        ASSERT_EQ(AdminSetup::InstallAdministrator(kPassword), AdminSetup::SETUP_OK);
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kPassword), USER_PASSWORD_OK);
    }
    // The monitor handle is a singleton that outlives the fixture, so its pointer to m_host is
    // cleared before the host is destroyed.
    void TearDown() override { CMonitorHandle::Instance()->SetMainWindow(nullptr); }

    // Stores a device with a login handle and marks it online. If Store fails, the ASSERT leaves
    // only this helper: the status is not set, but the calling test goes on with the failure
    // recorded.
    static void AddDevice(int64_t id, int vendor, const char *name = "gate")
    {
        wdtest::StoredDevice device(id);
        device.Address("10.0.0.9").Name(name).Vendor(vendor).Channels(4).Info().loginHandle = 77;
        ASSERT_TRUE(device.Store());
        CDataCenter::Instance()->SetDevStatus(id, DEV_STATUS_ONLINE);
    }
    // Writes the pane's state directly, as if a stream were already playing, without any request
    // passing through the host. It takes the pane's lock itself and releases it on return, so
    // callers take that lock only afterwards.
    static void ShowLive(int pane, int64_t devId, int channel, int openKind = CPlayWndInfo::OPEN_BY_OPERATOR)
    {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
        auto lock = info->Lock();
        info->state = CPlayWndInfo::STATE_LIVE;
        info->streamOpen = CPlayWndInfo::STREAM_PLAYING;
        info->devId = devId;
        info->channel = channel;
        info->streamType = 1;
        info->openKind = openKind;
    }
    // Takes the messages of one type out of the host, so a second call returns only what was sent
    // since the first.
    std::vector<Inner_Msg> Sent(int type) { return m_host.Take(type); }

    RecordingHost m_host;
};

TEST_F(Display, StartsWithFourPanesRegisteredAndTakesEveryLayout)
{
    CDisplayWidget display;
    CGlobalAppData *app = CGlobalAppData::Instance();
    EXPECT_EQ(display.Container()->ShownCount(), 4);
    EXPECT_EQ(app->wndCount, 4);
    // All 64 panes are registered from the start, although only four are shown.
    for (int i = 0; i < 64; ++i) {
        CPlayWndInfo *info = app->GetPlayWndInfo(i);
        auto lock = info->Lock();
        ASSERT_NE(display.GetHWND(i), nullptr) << i;
        // The pane info keeps its window as a token's handle, not as a widget pointer, so it has
        // to go through WindowTokens::Find before it can be compared with the widget.
        ASSERT_EQ(WindowTokens::Find(WindowToken::FromHandle(info->window)), display.GetHWND(i)) << i;
    }
    for (int count : {1, 4, 6, 8, 9, 16, 25, 36, 49, 64}) {
        display.setPageNum(count);
        EXPECT_EQ(display.Container()->ShownCount(), count);
        EXPECT_EQ(app->wndCount, count);
    }
}

TEST_F(Display, MousePtzGesturesSendTheirCommandsForTheActivePane)
{
    AddDevice(5, 0);
    ShowLive(2, 5, 1);
    CGlobalAppData::Instance()->activeWnd = 2;
    CDisplayWidget display;
    // A code of -1 marks a gesture that must send nothing, as 11 and 0 do here. The other rows
    // give the message type and the command expected in param.
    const struct
    {
        int gesture;
        int type;
        int code;
    } rows[] = {
        {1, MSG_PTZ_DIRECTION, 0},  {2, MSG_PTZ_DIRECTION, 1},  {3, MSG_PTZ_DIRECTION, 2},
        {4, MSG_PTZ_DIRECTION, 3},  {5, MSG_PTZ_DIRECTION, 32}, {6, MSG_PTZ_DIRECTION, 34},
        {7, MSG_PTZ_DIRECTION, 33}, {8, MSG_PTZ_DIRECTION, 35}, {9, MSG_PTZ_CAMERA, 4},
        {10, MSG_PTZ_CAMERA, 5},    {11, 0, -1},                {0, 0, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.gesture);
        for (int action : {0, 1}) {
            // The signal names pane 7, yet the command must carry device 5, channel 1, which are
            // those of pane 2: the active pane decides, not the pane in the signal.
            emit display.Container()->sig_SendPtzCommand(7, row.gesture, action);
            // Taken without a type, so that an extra message of another type would also break the
            // count of one.
            const std::vector<Inner_Msg> sent = m_host.Take();
            if (row.code < 0) {
                EXPECT_TRUE(sent.empty());
                continue;
            }
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].type, row.type);
            EXPECT_EQ(sent[0].param, row.code);
            EXPECT_EQ(sent[0].value2, action);
            EXPECT_EQ(sent[0].devId, 5);
            EXPECT_EQ(sent[0].channel, 1);
        }
    }
}

TEST_F(Display, SwapIsAskedOnlyWhenTheRulesAllowIt)
{
    AddDevice(5, 0);
    // Vendor 4 is the family that the last row expects to refuse a swap; device 5 has vendor 0,
    // which allows it.
    AddDevice(6, 4);
    CDisplayWidget display;
    const struct
    {
        const char *name;
        std::function<void()> setUp;
        bool sent;
    } rows[] = {
        {"playing onto idle", [] { ShowLive(0, 5, 0); }, true},
        {"both idle", [] {}, false},
        {"a tour pane", [] { ShowLive(0, 5, 0, CPlayWndInfo::OPEN_BY_TOUR); }, false},
        {"a family that cannot swap", [] { ShowLive(0, 6, 0); }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Pane state is global and would carry over from the row before: without the reset, "both
        // idle" would still find device 5 in pane 0.
        for (int pane : {0, 1})
            CGlobalAppData::Instance()->GetPlayWndInfo(pane)->Reset();
        row.setUp();
        emit display.Container()->sig_ChangeWnd(0, 1);
        const std::vector<Inner_Msg> sent = Sent(MSG_EXCHANGE_VIDEO);
        ASSERT_EQ(sent.size(), row.sent ? 1u : 0u);
        if (row.sent) {
            // In this message devId holds the source pane and value the target pane, not a device.
            // handle and handle2 are the window tokens of the same two panes in the same order.
            EXPECT_EQ(sent[0].devId, 0);
            EXPECT_EQ(sent[0].value, 1);
            EXPECT_EQ(WindowTokens::Find(WindowToken::FromHandle(sent[0].handle)), display.GetHWND(0));
            EXPECT_EQ(WindowTokens::Find(WindowToken::FromHandle(sent[0].handle2)), display.GetHWND(1));
        }
    }
}

TEST_F(Display, RegionZoomFlagsAndTheMenuFunctions)
{
    AddDevice(5, 0);
    ShowLive(3, 5, 2);
    CGlobalAppData::Instance()->activeWnd = 3;
    CDisplayWidget display;
    // The flag is 1 only for the drag whose x grows, from 10 to 50. In the last row the end at -5
    // is taken as 0, which is still left of 10, so the flag is 0.
    const struct
    {
        QPoint from;
        QPoint to;
        int flag;
    } rows[] = {
        {{10, 10}, {50, 40}, 1},
        {{50, 10}, {10, 40}, 0},  // right to left
        {{0, 0}, {0, 0}, 0},      // the reset
        {{10, 10}, {-5, 40}, 0},  // an end left of the pane counts as 0
    };
    for (const auto &row : rows) {
        emit display.Container()->sig_SelectRegion(3, row.from, row.to);
        const std::vector<Inner_Msg> sent = Sent(MSG_REGION_ENLARGE);
        // Each drag sends exactly one message, the reset included; only the flag tells them apart.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param2, row.flag);
        EXPECT_EQ(sent[0].devId, 5);
    }

    // The menu of a playing pane; close all leaves no mouse function.
    ui::Seams().menuChoices = {ui::TestText("Dis.Ptz simulate")};
    // The menu is answered from menuChoices while this signal is handled, so the choice has to be
    // queued before the click.
    emit display.Container()->sig_OnRightMouseClick(3);
    ASSERT_EQ(ui::Seams().menus.size(), 1u);
    EXPECT_EQ(ui::Seams().menus[0].size(), 4 + 1); // four entries and a separator
    EXPECT_EQ(CGlobalAppData::Instance()->GetPlayWndInfo(3)->funcMode, 1);
    ui::Seams().menuChoices = {ui::TestText("Dis.Close All Video")};
    emit display.Container()->sig_OnRightMouseClick(3);
    // The check covers all 64 panes, not just the four shown, and pane 3 has to lose the function
    // it was given above.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(CGlobalAppData::Instance()->GetPlayWndInfo(i)->funcMode, -1) << i;
    EXPECT_FALSE(Sent(MSG_CLOSE_VIDEO_BY_WND).empty());

    // An idle pane shows no menu.
    emit display.Container()->sig_OnRightMouseClick(3);
    // The two menus are those of the earlier clicks; this third click adds none.
    EXPECT_EQ(ui::Seams().menus.size(), 2u);
}

TEST_F(Display, SnapshotNamesStayInsideTheirFolder)
{
    const QString folder = ui::TreeFile(QStringLiteral("pics"));
    QSettings user(CAppPaths::UserFolder(QStringLiteral("admin"), true) + QStringLiteral("/Config.ini"),
                   QSettings::IniFormat);
    user.setValue(QStringLiteral("Storage/PicturePath"), folder);
    user.setValue(QStringLiteral("Storage/PicBMP"), 1);
    // QSettings may hold written values back, so they are forced to the file before initSettings
    // loads the configuration.
    user.sync();
    CDataCenter::Instance()->initSettings();
    // The fixed clock makes the time part of the name exact: 20240131_235959.
    ui::Seams().now = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59));
    CDisplayWidget display;
    // The channel is shown counting from 1, so channel 1 appears as _2. An empty device name falls
    // back to the address. In "../../etc/x" each dot and slash becomes an underscore: the first
    // six characters give ______, and the whole gives ______etc_x.
    const struct
    {
        const char *name;
        QString expected;
    } rows[] = {
        {"Gate", folder + QStringLiteral("/Gate_") + ui::TestText("Dev.Channel") + QStringLiteral("_2-20240131_235959.bmp")},
        {"", folder + QStringLiteral("/10.0.0.9_") + ui::TestText("Dev.Channel") + QStringLiteral("_2-20240131_235959.bmp")},
        {"../../etc/x", folder + QStringLiteral("/______etc_x_") + ui::TestText("Dev.Channel")
                            + QStringLiteral("_2-20240131_235959.bmp")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The device is stored anew under the same id, so the old one goes first and its name
        // cannot leak into this row.
        CDataCenter::Instance()->DelDevInfo(5);
        AddDevice(5, 0, row.name);
        ShowLive(0, 5, 1);
        int format = -1;
        const QString name = display.GetFileName(0, 0, format);
        EXPECT_EQ(format, 1);
        EXPECT_EQ(name, row.expected);
        // Checked apart from the exact name: once the path is resolved, the file must still lie
        // directly in the folder.
        EXPECT_EQ(QFileInfo(name).absolutePath(), QDir(folder).absolutePath());
    }
    // Without a snapshot folder there is no name.
    CDataCenter::Instance()->m_sysConfig.storage.PicturePath.clear();
    int noFolderFormat = -1;
    EXPECT_TRUE(display.GetFileName(0, 0, noFolderFormat).isEmpty());
    CGlobalAppData::Instance()->GetPlayWndInfo(0)->Reset();
    int format = -1;
    EXPECT_TRUE(display.GetFileName(0, 0, format).isEmpty());
}

TEST_F(Display, ReconnectPassReopensWaitingPanesAndStopsWhenNoneWaits)
{
    AddDevice(5, 0);
    ShowLive(4, 5, 3);
    {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(4);
        auto lock = info->Lock();
        // This flag marks the pane as waiting for a reconnect; the pass looks for it. Pane 4 lies
        // outside the four panes shown at the start and must be served all the same.
        info->reconnect = 1;
    }
    CDisplayWidget display;
    display.slot_startReconnectTimer();
    ASSERT_TRUE(display.ReconnectRunning());
    // The timer's slot is called by hand, so each pass runs at a known point and the test does not
    // wait for the interval.
    display.slot_TimerOut();
    std::vector<Inner_Msg> opens = Sent(MSG_OPEN_VIDEO);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].devId, 5);
    EXPECT_EQ(opens[0].channel, 3);
    EXPECT_EQ(opens[0].value2, 4);
    EXPECT_EQ(WindowTokens::Find(WindowToken::FromHandle(opens[0].handle)), display.GetHWND(4));
    // The open is on its way: the next pass sends nothing more.
    display.slot_TimerOut();
    EXPECT_TRUE(Sent(MSG_OPEN_VIDEO).empty());
    // An open that was sent does not end the wait: the timer runs on until the pane's reconnect
    // flag is cleared.
    EXPECT_TRUE(display.ReconnectRunning());
    {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(4);
        auto lock = info->Lock();
        info->reconnect = 0;
    }
    display.slot_TimerOut();
    EXPECT_FALSE(display.ReconnectRunning());
}


// A pane whose channel records locally says so in its title bar; the mark
// follows the record state the logic reports, the stream a title comes with,
// and goes when the pane is reset.
TEST_F(Display, ARecordingPaneShowsItsMark)
{
    AddDevice(5, 0);
    CDisplayWidget display;
    display.resize(700, 500);
    // QWidget::isVisible is true only when every ancestor is shown too, so without a shown window
    // the mark would read as hidden in each check.
    ASSERT_TRUE(ui::ShowAt(display));
    const auto mark = [&](int pane) {
        // The pane is the drawing surface's ancestor that carries the title bar.
        QWidget *paneWidget = display.Container()->GetHWND(pane);
        while (paneWidget && !paneWidget->inherits("CMonitorWidget"))
            paneWidget = paneWidget->parentWidget();
        QLabel *label = ui::Find<QLabel>(paneWidget, QStringLiteral("RecordMark"));
        EXPECT_NE(label, nullptr);
        // EXPECT_NE records a missing label but does not return, so the pointer is tested again
        // before it is used.
        return label && label->isVisible();
    };
    ShowLive(2, 5, 1);
    EXPECT_FALSE(mark(2));
    display.slot_SetWndBtnState(2, BTN_RECORD, 1);
    EXPECT_TRUE(mark(2));
    // The state belongs to one pane: its neighbour must not show the mark.
    EXPECT_FALSE(mark(1));
    ui::Screenshot(display, QStringLiteral("monitor"), QStringLiteral("recording_pane"));
    display.slot_SetWndBtnState(2, BTN_RECORD, 0);
    EXPECT_FALSE(mark(2));

    // A swap brings the recording stream into pane 3 with its title.
    {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(3);
        ShowLive(3, 5, 2);
        auto lock = info->Lock();
        // Set straight in the pane's info and not through slot_SetWndBtnState, so only the title
        // call below can bring up the mark.
        info->recording = 1;
    }
    display.slot_SetWindTitle(3, 0, QStringLiteral("gate:2"));
    EXPECT_TRUE(mark(3));
    display.slot_resetWnd(3);
    EXPECT_FALSE(mark(3));
}

// What the page writes for its developers (panes dragged, toolbars made) is
// a debug record of a category that is off by default: nothing reaches the
// terminal unless QT_LOGGING_RULES turns it on.
QStringList g_displayDebugLines;

// Qt takes a plain function pointer as its message handler, so the lines are gathered in a global
// list. Each is kept as "category: message", which lets the test search for both at once. Other
// message types are dropped while this handler is installed.
void CollectDisplayDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        g_displayDebugLines << QStringLiteral("%1: %2").arg(QLatin1String(context.category), message);
}

TEST_F(Display, DeveloperTracesStayOffTheTerminal)
{
    AddDevice(5, 0);
    g_displayDebugLines.clear();
    // Installed before the widget is made, because the toolbar writes its trace during
    // construction.
    const QtMessageHandler previous = qInstallMessageHandler(&CollectDisplayDebugLines);
    {
        CDisplayWidget display;
        ShowLive(0, 5, 0);
        emit display.Container()->sig_ChangeWnd(0, 1);
    }
    EXPECT_TRUE(g_displayDebugLines.isEmpty()) << g_displayDebugLines.join(QLatin1Char('\n')).toStdString();

    QLoggingCategory::setFilterRules(QStringLiteral("wd.trace.debug=true\nwd.viewpane.debug=true"));
    {
        CDisplayWidget display;
        emit display.Container()->sig_ChangeWnd(0, 1);
    }
    QLoggingCategory::setFilterRules(QString());
    // The handler is process-wide, so the previous one is put back before later tests run.
    qInstallMessageHandler(previous);
    // filter keeps the lines that contain the text, and a size of 1 means that one drag is traced
    // exactly once.
    EXPECT_EQ(g_displayDebugLines.filter(QStringLiteral("wd.trace: 111 slot_ExchangeDisplay Src is 0 Dst is 1")).size(), 1)
        << g_displayDebugLines.join(QLatin1Char('\n')).toStdString();
    // One display makes one toolbar, not one for each of its panes.
    EXPECT_EQ(g_displayDebugLines.filter(QStringLiteral("wd.viewpane: CMonitorToolBar()")).size(), 1);
}

// libViewPane's panes and toolbar take their pictures from the test's own
// tree, as the program's widgets do, not from a tree beside the test program.
TEST_F(Display, PanesTakeTheirSkinFromTheTestsTree)
{
    CDisplayWidget display;
    // The closing slash keeps a sibling folder from passing as the tree: /a/tree2/x.png starts
    // with /a/tree but not with /a/tree/.
    const QString tree = QDir(ui::TreePath()).canonicalPath() + QLatin1Char('/');
    // Captures what stands between the brackets, so url(skin/a.png) yields skin/a.png.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    QStringList pictures;
    for (const QWidget *widget : display.Container()->findChildren<QWidget *>()) {
        for (auto match = url.globalMatch(widget->styleSheet()); match.hasNext();)
            pictures << QFileInfo(match.next().captured(1)).absoluteFilePath();
    }
    // With no pictures found, the loop below would check nothing and the test would pass.
    ASSERT_FALSE(pictures.isEmpty()) << "the toolbar's buttons have picture style sheets";
    for (const QString &picture : pictures) {
        EXPECT_TRUE(picture.startsWith(tree)) << picture.toStdString();
        EXPECT_TRUE(QFileInfo(picture).isFile()) << picture.toStdString();
    }
}

// The live page's centre and column as a picture: build/monitor/live_page.png.
TEST_F(Display, PageScreenshot)
{
    QWidget page;
    auto *row = new QHBoxLayout(&page);
    auto *display = new CDisplayWidget(&page);
    // Made without a parent: addWidget hands it to the page, which then deletes it along with the
    // display.
    auto *column = new CRTMonitorOption;
    row->addWidget(display, 1);
    row->addWidget(column);
    page.resize(1000, 700);
    ASSERT_TRUE(ui::ShowAt(page));
    const QImage shot = ui::Screenshot(page, QStringLiteral("monitor"), QStringLiteral("live_page"));
    // A layout that needs more room than this would enlarge the page, and the size check would
    // fail.
    EXPECT_EQ(shot.size(), QSize(1000, 700));
    EXPECT_FALSE(ui::IsBlank(shot));
}

} // namespace
