// The playback page as the operator reaches it from the main window, against
// the device simulator and its four-channel test disk: the window, its tab
// strip and buttons, full screen, the tool box, and playback by time.

#include "AppTree.h"
#include "ChinesePadding.h"
#include "DevRecordSearchWidget.h"
#include "DownloadList.h"
#include "InitLanguage.h"
#include "LocalRecordSearchWidget.h"
#include "LiveWindow.h"
#include "MyToolBox.h"
#include "OpratingCell.h"
#include "PictureButton.h"
#include "PlayBackDlg.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "SearchResultFrame.h"
#include "SimDiskDay.h"
#include "TopMoveWiget.h"
#include "WindowBar.h"
#include "ui_PlayBackDlg.h"
#include "ui_RecordSearchPanel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTableWidget>
#include <QFileInfo>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

#include <dlfcn.h>
#include <thread>
#include <vector>

using namespace apptest;

namespace {

// The decode port of playback pane 0.
constexpr int kPlaybackPortBase = 64;

QImage Grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The main window open on its live page, the device simulator's disk behind
// "dvr1".
class PlaybackPageFromLive : public LiveWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs = {"--device", "dvr1", "--channels", "4", "--disk", wdtest::FixturePath("simdisk")};
        ArrangeAndOpen();
    }
    void TearDown() override
    {
        CPlaybackHandle::Instance()->StopMultiPlay();
        LiveWindow::TearDown();
    }

    CPlayBackDlg *Page() const { return window->PlayBackDlg(); }
    CDevRecordSearchWidget *Panel() const { return Page()->DevRecordSearch(); }
    CViewPane *Panes() const { return Page()->ViewPane(); }
    const Ui_CPlayBackDlg &Form() const { return Page()->Form(); }
    CWindowBar *WindowBar() const { return ui::Find<CWindowBar>(Page(), QStringLiteral("windowBar")); }
    // A control of the window bar, by its object name.
    template <typename T = CPictureButton>
    T *BarControl(const char *name) const
    {
        T *found = ui::Find<T>(WindowBar(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The main window's own tab button (the page has one of the same name).
    QToolButton *MainTab(const char *name) const
    {
        for (QToolButton *button : window->findChildren<QToolButton *>(QString::fromLatin1(name)))
            if (button->window() == window.get())
                return button;
        return nullptr;
    }
    void ShowPage()
    {
        QToolButton *tab = MainTab("tabpage_PlayBack");
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Page()));
    }
    void TickChannel(int channel) const
    {
        Panel()->Form().m_deviceTree->scrollToItem(Panel()->ChannelItem(devId, channel));
        QCheckBox *box = Panel()->ChannelCheckBox(devId, channel);
        ASSERT_NE(box, nullptr);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
        ASSERT_TRUE(box->isChecked()) << channel;
    }
    void SearchToEnd() const
    {
        QSignalSpy ended(Panel(), &CDevRecordSearchWidget::sig_EnableSearch);
        QTest::mouseClick(Panel()->Form().m_btnSearch, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !ended.isEmpty(); })) << "the search did not end";
    }

    // The toolbar's controls, by their object names.
    template <typename T = QWidget>
    T *Bar(const char *name) const
    {
        T *found = ui::Find<T>(Panes(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool TimelineShown() const { return !Bar("m_timerTypeWidget")->isHidden(); }
    // A timeline slider's strip and thumb.
    QWidget *Strip(const char *slider) const
    {
        for (QWidget *child : Bar(slider)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->inherits("CTimerLine"))
                return child;
        return nullptr;
    }
    QWidget *Thumb(const char *slider) const
    {
        for (QWidget *child : Bar(slider)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->inherits("CShapeWidget"))
                return child;
        return nullptr;
    }
    // Where on the hour strip a second of the shown hour lies.
    static QPoint HourStripPoint(QWidget *strip, int secondOfHour)
    {
        return QPoint(static_cast<int>((static_cast<qint64>(secondOfHour) * strip->width() + 3599) / 3600),
                      3);
    }
    // The operator's double click on the timeline at h:m:s.
    void DoubleClickTimeline(int hour, int minute, int second) const
    {
        short h = static_cast<short>(hour), m = 0, s = 0;
        Panes()->SetTimerSliderPose(h, m, s);
        QWidget *strip = Strip("m_hourWidget");
        ASSERT_NE(strip, nullptr);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, HourStripPoint(strip, minute * 60 + second));
    }
    // The operator drags the hour thumb from the hour's start and lets it go
    // at h:m:s.
    void ReleaseTimelineAt(int hour, int minute, int second) const
    {
        short h = static_cast<short>(hour), m = 0, s = 0;
        Panes()->SetTimerSliderPose(h, m, s);
        QWidget *strip = Strip("m_hourWidget");
        QWidget *thumb = Thumb("m_hourWidget");
        ASSERT_TRUE(strip && thumb);
        const QPoint start(thumb->width() / 2, thumb->height() / 2);
        const QPoint to = start + HourStripPoint(strip, minute * 60 + second) - QPoint(0, 3);
        QTest::mousePress(thumb, Qt::LeftButton, {}, start);
        QTest::mouseMove(thumb, to);
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, to);
    }
    int SelectedSeconds() const
    {
        short h = 0, m = 0, s = 0, eh = 0, em = 0, es = 0;
        Panes()->GetSelectedTime(h, m, s, eh, em, es);
        return h * 3600 + m * 60 + s;
    }
    static CPlayWndInfo *Record(int pane) { return CGlobalAppData::Instance()->GetPlaybackWndInfo(pane); }
    static int PaneState(int pane)
    {
        CPlayWndInfo *wnd = Record(pane);
        auto lock = wnd->Lock();
        return wnd->state;
    }
    QImage PanePicture(int pane) const { return Grab(Panes()->GetHWND(pane)); }
    bool WaitForPanePicture(int pane) const
    {
        return WaitFor([&] { return wdtest::ShowsTestPattern(PanePicture(pane)); }, 60000);
    }
    // Waits until the pane shows a picture other than before.
    bool WaitForNewPicture(int pane, const QImage &before) const
    {
        return WaitFor(
            [&] {
                const QImage now = PanePicture(pane);
                return wdtest::ShowsTestPattern(now) && now != before;
            },
            60000);
    }
    // Playback streams (or downloads) the device was asked for so far.
    size_t PlaybackStarts(const char *kind = "playback") const
    {
        const std::string needle = std::string("action=start kind=") + kind;
        size_t starts = 0;
        for (const std::string &line : sim.TraceLines())
            starts += line.find(needle) != std::string::npos ? 1 : 0;
        return starts;
    }
    // Searches channel 0's pictures of a type (ticked, pictures chosen) and
    // gives the play button of the one found, shown in the result table.
    void PictureFound(int type, QToolButton *&play)
    {
        Panel()->Form().m_cmbsearchtype->setCurrentIndex(type);
        SearchToEnd();
        CSearchResultFrame *frame = Page()->SearchResultFrame();
        Page()->slot_ShowSearchResult();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QTableWidget *table = frame->table();
        ASSERT_EQ(table->rowCount(), 1);
        auto *cell = qobject_cast<COpratingCell *>(table->cellWidget(0, 2));
        ASSERT_NE(cell, nullptr);
        play = cell->playButton();
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return cell->geometry() == table->visualRect(table->model()->index(0, 2)); }));
    }
    // The pictures a second the play port of a pane shows them at: the play
    // SDK this process loaded, asked directly.
    static int64_t PortPlayRate(int pane)
    {
        void *library = dlopen("libFrameDeck.so", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return -1;
        using RateCall = int64_t (*)(unsigned long);
        const auto rate = reinterpret_cast<RateCall>(dlsym(library, "PLAY_SDK_GetPlayFPS"));
        const int64_t value = rate ? rate(static_cast<unsigned long>(kPlaybackPortBase + pane)) : -1;
        dlclose(library);
        return value;
    }
    static int64_t DiskTime(int hour, int minute, int second)
    {
        return QDateTime(kDiskDay, QTime(hour, minute, second)).toSecsSinceEpoch();
    }
};

// The page shown with the device listed in its panel, set to the disk's day.
class PlaybackPageWindow : public PlaybackPageFromLive {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PlaybackPageFromLive::SetUp());
        ASSERT_NO_FATAL_FAILURE(ShowPage());
        ASSERT_TRUE(WaitFor([&] { return Panel()->ChannelItem(devId, 3) != nullptr; }))
            << "the logged-in device is not in the panel";
        Panel()->Form().m_calendar->setSelectedDate(kDiskDay);
    }
};

// The device sends its recordings at twice their rate, as a device on a
// network does, so a clip of its stream gets data after it began.
class PlaybackPageRecordPaced : public PlaybackPageWindow {
protected:
    void Arrange() override { simArgs.insert(simArgs.end(), {"--record-pace", "50000"}); }
};

} // namespace

// Every operator sees the page's strip as the main window's: the one rule.
TEST(PlaybackPageTabs, TheStripShowsWhatTheMainWindowShows)
{
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    struct Case {
        const char *name;
        int rights;
        QStringList tabs;
    };
    const Case cases[] = {
        {"admin",
         0,
         {"tabpage_Monitor", "tabpage_PlayBack", "tabpage_PersonnelManage", "tabpage_DevManage",
          "tabpage_BusinessManage", "tabpage_SystemManage"}},
        {"nobusiness",
         1 << RIGHT_PLAYBACK | 1 << RIGHT_DEVICE_MANAGE,
         {"tabpage_Monitor", "tabpage_PlayBack", "tabpage_DevManage", "tabpage_SystemManage"}},
        {"noplayback",
         1 << RIGHT_ALARM_LINK,
         {"tabpage_Monitor", "tabpage_BusinessManage", "tabpage_SystemManage"}},
    };
    const char *const names[] = {"tabpage_Monitor",   "tabpage_PlayBack",       "tabpage_PersonnelManage",
                                 "tabpage_DevManage", "tabpage_BusinessManage", "tabpage_SystemManage"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString password = OperatorNamed(name, c.rights);
        ASSERT_FALSE(password.isEmpty());
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(name, password), USER_PASSWORD_OK);
        CMainWidget window(TestLanguage());
        CPlayBackDlg *page = window.PlayBackDlg();
        ASSERT_NE(page, nullptr);
        QStringList onPage, onWindow;
        for (const char *tab : names) {
            for (QToolButton *button : window.findChildren<QToolButton *>(QString::fromLatin1(tab)))
                if (!button->isHidden())
                    (button->window() == page ? onPage : onWindow) << QString::fromLatin1(tab);
        }
        EXPECT_EQ(onPage, c.tabs);
        EXPECT_EQ(onWindow, c.tabs);
    }
}

TEST_F(PlaybackPageFromLive, TheWindowFollowsTheMainWindowAndItsOwnButtons)
{
    const QRect atConstruction = WindowBar()->NormalGeometry();
    EXPECT_FALSE(atConstruction.isNull());
    window->setGeometry(60, 40, 1100, 760);
    ASSERT_NO_FATAL_FAILURE(ShowPage());
    EXPECT_TRUE(Page()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Page()->geometry(), window->geometry());
    EXPECT_FALSE(Page()->isFullScreen());
    EXPECT_EQ(Page()->DisplayedWidget(), Panes());
    EXPECT_EQ(Panes()->ShownCount(), 4);

    // The main window came maximised: restoring without a maximise of the
    // page's own gives the geometry of construction.
    Page()->SetmaxBtnchecked(true);
    QTest::mouseClick(BarControl("maxBtn"), Qt::LeftButton);
    EXPECT_FALSE(BarControl("maxBtn")->isChecked());
    EXPECT_TRUE(WaitFor([&] { return Page()->geometry() == atConstruction; }));
    ShowPage();

    // Another tab: the page and the result table hide, Playback stays checked.
    Page()->slot_ShowSearchResult();
    ASSERT_TRUE(Page()->SearchResultFrame()->isVisible());
    QTest::mouseClick(Form().tabpage_DevManage, Qt::LeftButton);
    EXPECT_FALSE(Page()->isVisible());
    EXPECT_FALSE(Page()->SearchResultFrame()->isVisible());
    EXPECT_TRUE(Form().tabpage_PlayBack->isChecked());
    EXPECT_TRUE(MainTab("tabpage_DevManage")->isChecked()) << "the main window shows the chosen page";
    QTest::mouseClick(Form().tabpage_PlayBack, Qt::LeftButton); // hidden: nothing to click
    ShowPage();
    QTest::mouseClick(Form().tabpage_PlayBack, Qt::LeftButton);
    EXPECT_TRUE(Page()->isVisible()) << "Playback on the page changes nothing";

    // Dragging the top bar moves the window.
    const QPoint before = Page()->pos();
    auto *bar = BarControl<CTopMoveWiget>("TextLogoWidget");
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->height(), 0) << "the logo row has the logo's height";
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseMove(bar, QPoint(40, 25));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40, 25));
    EXPECT_TRUE(WaitFor([&] { return Page()->pos() == before + QPoint(30, 20); }))
        << "at " << Page()->pos().x();

    // Minimise and maximise: MainWindow.TheWindowBarMinimisesMaximisesAndRestoresEachWindow.

    // Full screen with the main window; leaving takes the main window's
    // geometry of that moment.
    QTest::mouseClick(Form().tabpage_fullScreen, Qt::LeftButton);
    EXPECT_TRUE(Page()->isFullScreen());
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_TRUE(Form().left->isHidden());
    EXPECT_TRUE(Form().tabpage_fullScreen->isChecked());
    QTest::mouseClick(Form().tabpage_fullScreen, Qt::LeftButton);
    EXPECT_FALSE(Page()->isFullScreen());
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(Page()->geometry(), window->geometry());
    EXPECT_FALSE(Form().left->isHidden());

    // Closing hides the page.
    QTest::mouseClick(BarControl("closeBtn"), Qt::LeftButton);
    EXPECT_FALSE(Page()->isVisible());
}

TEST_F(PlaybackPageFromLive, TheToolBoxSwapsThePanesForTheDownloadQueue)
{
    ShowPage();
    CMyToolBox *box = Page()->ToolBox();
    EXPECT_EQ(box->currentIndex(), 0);
    box->setCurrentItem(2);
    EXPECT_EQ(Page()->DisplayedWidget(), Page()->DownloadList());
    EXPECT_TRUE(Page()->DownloadList()->isVisible());
    EXPECT_FALSE(Panes()->isVisible());
    box->setCurrentItem(1);
    EXPECT_EQ(Page()->DisplayedWidget(), Panes());
    EXPECT_TRUE(Panes()->isVisible());
    EXPECT_FALSE(Page()->DownloadList()->isVisible());
    EXPECT_FALSE(TimelineShown()) << "idle pane, local entry";
    box->setCurrentItem(0);
    EXPECT_TRUE(TimelineShown());
}

// In full screen the bars come back when the mouse reaches the top and the
// side of the panel, on either side.
TEST(PlaybackPageFullScreen, TheBarsComeBackAtTheEdges)
{
    ASSERT_TRUE(ui::OwnCopyOfTree());
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    for (int leftright : {0, 1}) {
        SCOPED_TRACE(leftright);
        {
            QSettings style(ui::TreeFile(QStringLiteral("Resources/OEMStyle.conf")), QSettings::IniFormat);
            style.setValue("MAININTERFACR_SEG/leftright", leftright);
        }
        ui::ReloadSkin();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword),
                  USER_PASSWORD_OK);
        CMainWidget window(TestLanguage());
        // Only the page is shown, so the pointer is over it wherever it goes.
        window.resize(1000, 700);
        CPlayBackDlg &page = *window.PlayBackDlg();
        page.ShowNormalPlayback(window.geometry(), false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const auto &form = page.Form();
        EXPECT_EQ(form.left->x() > form.m_disPlayWidget->x(), leftright != 0);
        page.SetFullScreen(true);
        EXPECT_TRUE(form.left->isHidden());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(form.topWiget, &leave);
        EXPECT_TRUE(form.topWiget->isHidden()) << "the top bar hides once the mouse leaves it";
        const int middle = page.height() / 2;
        ui::MoveTo(&page, QPoint(page.width() / 2, middle));
        EXPECT_TRUE(form.topWiget->isHidden());
        ui::MoveTo(&page, QPoint(page.width() / 2, 1));
        EXPECT_TRUE(WaitFor([&] { return !form.topWiget->isHidden(); }));
        // The other side's edge brings nothing.
        ui::MoveTo(&page, QPoint(leftright ? 1 : page.width() - 1, middle));
        EXPECT_TRUE(form.left->isHidden());
        ui::MoveTo(&page, QPoint(leftright ? page.width() - 1 : 1, middle));
        EXPECT_TRUE(WaitFor([&] { return !form.left->isHidden(); }));
        page.SetFullScreen(false);
    }
}

// Playback by time of one channel in the active pane.
TEST_F(PlaybackPageWindow, ByTimeTheActivePanePlaysTheChannelAndFollowsTheOperator)
{
    TickChannel(0);
    SearchToEnd();
    Panes()->SetActiveWnd(1);
    DoubleClickTimeline(9, 0, 10);
    ASSERT_EQ(PaneState(1), CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    ASSERT_TRUE(WaitForPanePicture(1)) << "no picture in the active pane";
    EXPECT_TRUE(WaitForNewPicture(1, PanePicture(1))) << "the pictures do not change";
    EXPECT_FALSE(wdtest::ShowsTestPattern(PanePicture(0)));

    // The thumb follows the playback once the start was answered.
    {
        CPlayWndInfo *wnd = Record(1);
        ASSERT_TRUE(WaitFor([&] {
            auto lock = wnd->Lock();
            return wnd->awaitStart == 0;
        }));
    }
    EXPECT_TRUE(WaitFor([&] { return SelectedSeconds() > 9 * 3600 + 10; })) << "the thumb did not move on";

    // The volume slider sets the pane's volume.
    QSlider *volume = Bar<QSlider>("m_audioSlider");
    volume->setValue(3);
    EXPECT_EQ(CPlaybackHandle::Instance()->GetWndVoice(1), 3);

    // Pause: the button shows it and the position stops.
    QTest::mouseClick(Bar<QToolButton>("m_playBtn"), Qt::LeftButton);
    EXPECT_TRUE(Bar<QToolButton>("m_playBtn")->isChecked());
    {
        CPlayWndInfo *wnd = Record(1);
        auto lock = wnd->Lock();
        EXPECT_NE(wnd->streamOpen, CPlayWndInfo::STREAM_PLAYING);
    }
    QTest::mouseClick(Bar<QToolButton>("m_playBtn"), Qt::LeftButton);
    EXPECT_FALSE(Bar<QToolButton>("m_playBtn")->isChecked());

    // Another pane and back: the day comes back without a query.
    const QImage day = Grab(Strip("m_dayWidget"));
    Panes()->SetActiveWnd(2);
    EXPECT_NE(Grab(Strip("m_dayWidget")), day) << "an idle pane shows no day";
    Panes()->SetActiveWnd(1);
    EXPECT_EQ(Grab(Strip("m_dayWidget")), day);

    // A release elsewhere seeks there at normal speed.
    ReleaseTimelineAt(9, 0, 40);
    EXPECT_TRUE(WaitFor([&] { return Panes()->GetSpeedInfo() == QStringLiteral("1X"); }));
    EXPECT_TRUE(WaitFor([&] {
        Time_Play_Info info;
        CPlayWndInfo *wnd = Record(1);
        int64_t playId = 0;
        {
            auto lock = wnd->Lock();
            playId = wnd->playId;
        }
        return CPlaybackDataCenter::Instance()->GetTimePlayInfo(static_cast<uint32_t>(playId), info) == 0 &&
            info.position >= DiskTime(9, 0, 35) && info.position <= DiskTime(9, 0, 45);
    }));
    EXPECT_TRUE(WaitForNewPicture(1, PanePicture(1)));

    // Stop closes the pane.
    QTest::mouseClick(Bar<QToolButton>("m_stopBtn"), Qt::LeftButton);
    EXPECT_EQ(PaneState(1), CPlayWndInfo::STATE_IDLE);
}

// Four ticked channels play in step in panes 0 to 3, whatever pane is
// active, and the controls act on all four.
TEST_F(PlaybackPageWindow, InStepFourChannelsPlayInTickOrderAndActTogether)
{
    QTest::mouseClick(Panel()->Form().m_checkMulti, Qt::LeftButton);
    const int order[] = {2, 0, 3, 1};
    for (int channel : order)
        TickChannel(channel);
    SearchToEnd();
    Panes()->SetActiveWnd(3);
    DoubleClickTimeline(9, 0, 50);
    ASSERT_TRUE(CPlaybackHandle::Instance()->IsMultiPlay());
    for (int pane = 0; pane < 4; ++pane) {
        CPlayWndInfo *wnd = Record(pane);
        auto lock = wnd->Lock();
        EXPECT_EQ(wnd->state, CPlayWndInfo::STATE_DEVICE_PLAYBACK) << pane;
        EXPECT_EQ(wnd->channel, order[pane]) << pane;
    }
    std::vector<QImage> pictures;
    for (int pane = 0; pane < 4; ++pane) {
        ASSERT_TRUE(WaitForPanePicture(pane)) << "no picture in pane " << pane;
        pictures.push_back(PanePicture(pane));
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " and " << b << " show the same picture";

    // Pause and resume all four.
    auto statuses = [] {
        std::vector<CPlayWndInfo::StreamOpen> out;
        for (int pane = 0; pane < 4; ++pane) {
            CPlayWndInfo *wnd = Record(pane);
            auto lock = wnd->Lock();
            out.push_back(wnd->streamOpen);
        }
        return out;
    };
    QTest::mouseClick(Bar<QToolButton>("m_playBtn"), Qt::LeftButton);
    EXPECT_EQ(statuses(), std::vector<CPlayWndInfo::StreamOpen>(4, CPlayWndInfo::STREAM_PAUSED));
    QTest::mouseClick(Bar<QToolButton>("m_playBtn"), Qt::LeftButton);
    EXPECT_EQ(statuses(), std::vector<CPlayWndInfo::StreamOpen>(4, CPlayWndInfo::STREAM_PLAYING));

    // Speeds: each pane steps and shows its own code.
    auto speeds = [] {
        std::vector<int> out;
        for (int pane = 0; pane < 4; ++pane) {
            CPlayWndInfo *wnd = Record(pane);
            auto lock = wnd->Lock();
            out.push_back(wnd->speed);
        }
        return out;
    };
    QTest::mouseClick(Bar<QToolButton>("m_quickBtn"), Qt::LeftButton);
    EXPECT_EQ(speeds(), std::vector<int>(4, 2048));
    EXPECT_EQ(Panes()->GetSpeedInfo(), QStringLiteral("2X"));
    QTest::mouseClick(Bar<QToolButton>("m_slowBtn"), Qt::LeftButton);
    QTest::mouseClick(Bar<QToolButton>("m_slowBtn"), Qt::LeftButton);
    EXPECT_EQ(speeds(), std::vector<int>(4, 512));
    EXPECT_EQ(Panes()->GetSpeedInfo(), QStringLiteral("1/2X"));

    // A timeline release seeks every pane to that time of day, at 1X.
    ReleaseTimelineAt(9, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return speeds() == std::vector<int>(4, 1024); }));
    for (int pane = 0; pane < 4; ++pane) {
        CPlayWndInfo *wnd = Record(pane);
        int64_t playId = 0;
        {
            auto lock = wnd->Lock();
            playId = wnd->playId;
        }
        Time_Play_Info info;
        ASSERT_EQ(CPlaybackDataCenter::Instance()->GetTimePlayInfo(static_cast<uint32_t>(playId), info), 0);
        EXPECT_NEAR(static_cast<double>(info.position), static_cast<double>(DiskTime(9, 1, 0)), 5.0) << pane;
    }

    // Opening a file is refused while they play in step.
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers.push_back(1);
    QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return ui::Seams().boxes.size() == 1; }));
    EXPECT_EQ(ui::Seams().boxes[0].text,
              CInitLanguage::Instance()->ConvertString(
                  QStringLiteral("Tip.Multiplaying now,please first close multiplay!")));
    EXPECT_TRUE(ui::Seams().pickers.empty());

    // The device going away stops all four.
    sim.Kill();
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int pane = 0; pane < 4; ++pane)
                if (PaneState(pane) != CPlayWndInfo::STATE_IDLE)
                    return false;
            return true;
        },
        60000))
        << "the panes still play";
    EXPECT_FALSE(CPlaybackHandle::Instance()->IsMultiPlay());
}

// By file: two selected files play one after the other in the active pane,
// each to the end the device sends; the progress slider seeks within the
// file; a double click on the timeline does nothing; the pane is idle after
// the last.
TEST_F(PlaybackPageWindow, ByFileSelectedFilesPlayInTurnAndTheSliderSeeks)
{
    // Several rows are checked only in multi-channel mode.
    QTest::mouseClick(Panel()->Form().m_checkMulti, Qt::LeftButton);
    TickChannel(0);
    SearchToEnd();
    CSearchResultFrame *frame = Page()->SearchResultFrame();
    Page()->slot_ShowSearchResult();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_EQ(frame->table()->rowCount(), 2);
    QTest::mouseClick(ui::Find<QToolButton>(frame, QStringLiteral("m_btnSelAll")), Qt::LeftButton);
    Panes()->SetActiveWnd(2);
    QTest::mouseClick(ui::Find<QToolButton>(frame, QStringLiteral("m_btnPlayAll")), Qt::LeftButton);
    ASSERT_EQ(PaneState(2), CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    EXPECT_FALSE(TimelineShown()) << "a file shows its progress slider";
    auto series = [] {
        CPlayWndInfo *wnd = Record(2);
        int64_t playId = 0;
        {
            auto lock = wnd->Lock();
            playId = wnd->playId;
        }
        Series_Play_Info info;
        if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(playId), info) != 0)
            info.currentFile = -1;
        return info;
    };
    const Series_Play_Info first = series();
    ASSERT_EQ(first.files.size(), 2u);
    EXPECT_LT(first.files[0].startTime, first.files[1].startTime) << "in table order";
    ASSERT_TRUE(WaitFor([&] { return PlaybackStarts() == 1; }, 60000)) << "the first file was not asked for";

    // A double click on the timeline does nothing to a file playback.
    DoubleClickTimeline(9, 0, 30);
    EXPECT_EQ(series().playId, first.playId);
    EXPECT_EQ(PlaybackStarts(), 1u);

    // The slider near each file's end: the device is asked for the rest of
    // that file, which plays to its end; then the next file, then none.
    QSlider *progress = ui::Find<QWidget>(Panes(), QStringLiteral("m_fileTypeWidget"))->findChild<QSlider *>();
    ASSERT_NE(progress, nullptr);
    auto seek = [&](int value) {
        progress->setSliderDown(true);
        progress->setValue(value);
        progress->setSliderDown(false);
    };
    auto startsWithin = [&] {
        size_t within = 0;
        for (const std::string &line : sim.TraceLines())
            within += line.find("action=start kind=playback") != std::string::npos &&
                    line.find(" offset=") != std::string::npos
                ? 1
                : 0;
        return within;
    };
    seek(950);
    EXPECT_TRUE(WaitFor([&] { return startsWithin() == 1; }, 60000)) << "the first file was not asked for within";
    ASSERT_TRUE(WaitFor([&] { return series().currentFile == 1; }, 60000)) << "the second file did not start";
    EXPECT_EQ(PaneState(2), CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    seek(950);
    EXPECT_TRUE(WaitFor([&] { return startsWithin() == 2; }, 60000)) << "the second file was not asked for within";
    EXPECT_TRUE(WaitFor([&] { return PaneState(2) == CPlayWndInfo::STATE_IDLE; }, 60000))
        << "the pane still plays after the last file";
}

// A device picture, found with the search for all types and for one type,
// is downloaded into the run's private folder and opened there; it takes no
// row of the download queue. With WD_VIEW_FOLDER_REPORT set the folder is
// written to that file, for a parent process to look for after this one
// ended.
TEST_F(PlaybackPageWindow, ADevicePictureIsDownloadedPrivatelyAndOpened)
{
    TickChannel(0);
    QTest::mouseClick(Panel()->Form().m_radioPicture, Qt::LeftButton);
    QString viewFolder;
    // All pictures, and alarm pictures.
    for (int type : {0, 3}) {
        SCOPED_TRACE(type);
        QToolButton *play = nullptr;
        ASSERT_NO_FATAL_FAILURE(PictureFound(type, play));
        ui::Seams().opened.clear();
        const size_t starts = PlaybackStarts();
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !ui::Seams().opened.isEmpty(); }, 60000))
            << "the picture was not opened";
        EXPECT_EQ(PlaybackStarts(), starts) << "the picture was played as a recording";
        const QString path = ui::Seams().opened.front();
        EXPECT_TRUE(QFileInfo(path).isAbsolute());
        const QFileInfo folder(QFileInfo(path).absolutePath());
        EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("watchdesk-view-"))) << path.toStdString();
        EXPECT_EQ(folder.permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        const QString disk = QString::fromStdString(wdtest::FixturePath("simdisk")) +
            QStringLiteral("/2024-03-05/001/09.05.00[A][@19][0].jpg");
        QFile shown(path), original(disk);
        ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(shown.readAll(), original.readAll());
        EXPECT_EQ(Page()->DownloadList()->count(), 0) << "a viewed picture takes no queue row";
        viewFolder = folder.absoluteFilePath();
    }
    const QString report = qEnvironmentVariable("WD_VIEW_FOLDER_REPORT");
    if (!report.isEmpty() && !HasFailure()) {
        QFile out(report);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(viewFolder.toUtf8());
    }
}

namespace {

// Set in the child process a picture view row runs in.
const char kViewChild[] = "WD_VIEW_ROW_CHILD";

// A folder below base, made, in which a viewed picture's path
// ("watchdesk-view-XXXXXX/picture_<n>.jpg", n of one to four digits) takes
// about pathBytes bytes; empty when base is too long for it.
QString ViewTemporaryFolder(const QString &base, int pathBytes)
{
    const int viewed = static_cast<int>(sizeof "/watchdesk-view-XXXXXX/picture_12.jpg") - 1;
    const QString folder = pbtest::ChinesePadding(base, pathBytes - viewed - static_cast<int>(base.toUtf8().size()));
    return !folder.isEmpty() && QDir().mkpath(folder) ? folder : QString();
}

} // namespace

// A picture whose viewed path the plug-in cannot take is not asked for, and
// the operator is told. The program runs again for it, with the C library in
// C and its temporary folder long and Chinese: the view's folder is made once
// a run.
TEST_F(PlaybackPageWindow, APictureTheViewCannotNameIsNotAskedForAndTheOperatorIsTold)
{
    if (!qEnvironmentVariableIsSet(kViewChild)) {
        QTemporaryDir chinese(QDir::tempPath() + QStringLiteral("/临时 文件-XXXXXX"));
        ASSERT_TRUE(chinese.isValid());
        // A tenth over what the plug-in takes.
        const QString temporary = ViewTemporaryFolder(chinese.path(), 282);
        if (temporary.isEmpty())
            GTEST_SKIP() << "the temporary folder's path is too long to name one of 282 bytes below it";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.insert(QStringLiteral("TMPDIR"), temporary);
        env.insert(QString::fromLatin1(kViewChild), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PlaybackPageWindow."
                                    "APictureTheViewCannotNameIsNotAskedForAndTheOperatorIsTold")});
        ASSERT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "the row failed in its child process (its output is above)";
        return;
    }
    TickChannel(0);
    QTest::mouseClick(Panel()->Form().m_radioPicture, Qt::LeftButton);
    QToolButton *play = nullptr;
    ASSERT_NO_FATAL_FAILURE(PictureFound(0, play));
    ui::Seams().opened.clear();
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers.push_back(1);
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return ui::Seams().boxes.size() == 1; })) << "the operator was not told";
    EXPECT_EQ(ui::Seams().boxes[0].text,
              CInitLanguage::Instance()->ConvertString(QStringLiteral("Playback.The download path is too long")));
    EXPECT_EQ(PlaybackStarts("download"), 0u) << "nothing is asked of the device";
    EXPECT_TRUE(ui::Seams().opened.isEmpty());
}

// The private folder of viewed pictures is gone once the program has ended:
// the test above runs in a process of its own and names the folder. Again
// with the C library in "C" (Qt's start sets it from LC_ALL) and the
// temporary folder below a Chinese name: the picture still comes whole.
TEST(PlaybackPageViewFolder, IsGoneAfterTheProgramEnds)
{
    QTemporaryDir chinese(QDir::tempPath() + QStringLiteral("/临时 文件-XXXXXX"));
    ASSERT_TRUE(chinese.isValid());
    // The viewed picture's path a tenth inside what the plug-in takes.
    const QString temporary = ViewTemporaryFolder(chinese.path(), 230);
    if (temporary.isEmpty())
        GTEST_SKIP() << "the temporary folder's path is too long to name one of 230 bytes below it";
    struct Run
    {
        const char *label;
        QString locale; // LC_ALL, or empty to keep the environment's
        QString temporary; // TMPDIR, or empty to keep the environment's
    };
    for (const Run &run : {Run{"as the environment is", QString(), QString()},
                           Run{"C library in C, Chinese temporary folder", QStringLiteral("C"), temporary}}) {
        SCOPED_TRACE(run.label);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString report = dir.filePath(QStringLiteral("folder"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WD_VIEW_FOLDER_REPORT"), report);
        if (!run.locale.isEmpty())
            env.insert(QStringLiteral("LC_ALL"), run.locale);
        if (!run.temporary.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), run.temporary);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PlaybackPageWindow.ADevicePictureIsDownloadedPrivatelyAndOpened")});
        ASSERT_TRUE(child.waitForStarted(60000));
        ASSERT_TRUE(child.waitForFinished(240000)) << "the program did not end";
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(child.exitCode(), 0);
        QFile in(report);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the program named no folder";
        const QString folder = QString::fromUtf8(in.readAll());
        ASSERT_TRUE(folder.contains(QStringLiteral("watchdesk-view-"))) << folder.toStdString();
        if (!run.temporary.isEmpty())
            EXPECT_TRUE(folder.startsWith(run.temporary)) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString() << " is left behind";
    }
}

// Snapshots and clips of a device pane playing by time and of a pane playing
// a local file land under their names in the folders of the settings, in
// each format, and the clips play; a second snapshot in the same second
// takes the next free name.
TEST_F(PlaybackPageRecordPaced, SnapshotsAndClipsLandUnderTheirNames)
{
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    ui::Seams().now = QDateTime(QDate(2014, 3, 5), QTime(14, 7, 9));
    TickChannel(0);
    SearchToEnd();
    Panes()->SetActiveWnd(2);
    DoubleClickTimeline(9, 0, 0);
    ASSERT_TRUE(WaitForPanePicture(2));
    // A minute's recording of the disk, opened as a local file in pane 1.
    Panes()->SetActiveWnd(1);
    ui::Seams().fileAnswers.push_back(QString::fromStdString(wdtest::FixturePath("simdisk")) +
                                      QStringLiteral("/2024-03-05/001/09.00.00-09.01.04[R][@11][0].h264"));
    QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
    ASSERT_EQ(PaneState(1), CPlayWndInfo::STATE_FILE_PLAYBACK);
    ASSERT_TRUE(WaitForPanePicture(1));

    struct Case {
        int pane;
        int picBmp;
        int recordType;
        const char *snapshot;
        const char *clip;
        bool stream; // the clip records the stream as it comes
        bool deep;   // folders whose files' paths take more than 256 bytes
    };
    const Case cases[] = {
        {2, 1, 0, "dvr1_1_2CapTime_20140305_140709.bmp", "Net_dvr1_1_2_StartTime_20140305_140709.h264", true, false},
        {2, 0, 1, "dvr1_1_2CapTime_20140305_140709.jpg", "Net_dvr1_1_2_StartTime_20140305_140709.avi", true, false},
        {1, 1, 0, "WndNo_1CapTime_20140305_140709.bmp", "0_Local_WndNo_1_StartTime_20140305_140709.h264", false,
         false},
        {1, 0, 1, "WndNo_1CapTime_20140305_140709.jpg", "0_Local_WndNo_1_StartTime_20140305_140709.avi", false,
         false},
        {2, 0, 0, "dvr1_1_2CapTime_20140305_140709.jpg", "Net_dvr1_1_2_StartTime_20140305_140709.h264", true, true},
    };
    const QString deep = QLatin1Char('/') + QString(150, QLatin1Char('d')) + QLatin1Char('/') + QString(150, QLatin1Char('e'));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        const QString pictures = folders.filePath(QStringLiteral("pictures")) + (c.deep ? deep : QString());
        const QString clips = folders.filePath(QStringLiteral("clips")) + (c.deep ? deep : QString());
        SYSTEM_CONFIG settings = CDataCenter::Instance()->GetSettings();
        settings.storage.PicturePath = pictures;
        settings.storage.HandleRecordPath = clips;
        settings.storage.PicBMP = c.picBmp;
        settings.storage.RecordType = c.recordType;
        CDataCenter::Instance()->ApplySettings(settings, true);
        Panes()->SetActiveWnd(c.pane);

        const QString shot = pictures + QLatin1Char('/') + QLatin1String(c.snapshot);
        QTest::mouseClick(Bar<QToolButton>("m_screenshotBtn"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return QImage(shot).width() > 0; }))
            << "no picture at " << shot.toStdString();
        // The same second again: the next free name, the first file kept.
        const QByteArray before = [&] {
            QFile f(shot);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QTest::mouseClick(Bar<QToolButton>("m_screenshotBtn"), Qt::LeftButton);
        const QString second = QString(shot).insert(shot.lastIndexOf(QLatin1Char('.')), QStringLiteral("_2"));
        EXPECT_TRUE(WaitFor([&] { return QImage(second).width() > 0; })) << second.toStdString();
        QFile kept(shot);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);

        const QString clip = clips + QLatin1Char('/') + QLatin1String(c.clip);
        QTest::mouseClick(Bar<QToolButton>("m_saveBtn"), Qt::LeftButton);
        EXPECT_TRUE(Bar<QToolButton>("m_saveBtn")->isChecked()) << "the clip button shows the clip";
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(clip); })) << "no clip at " << clip.toStdString();
        // A stream's clip holds data once its writes reach the file.
        // A couple of seconds of the stream (the disk's recordings take about
        // 25 KB a second), so that a slow machine's clip holds pictures too.
        if (c.stream) {
            EXPECT_TRUE(WaitFor([&] { return QFileInfo(clip).size() > 64 * 1024; }, 60000)) << "the clip stays empty";
        }
        QTest::mouseClick(Bar<QToolButton>("m_saveBtn"), Qt::LeftButton);
        EXPECT_FALSE(Bar<QToolButton>("m_saveBtn")->isChecked());
        Panes()->SetActiveWnd(3);
        ui::Seams().fileAnswers.push_back(clip);
        if (c.deep) {
            // Made, but beyond what a local record holds: not played, and said so.
            ui::Seams().boxes.clear();
            ui::Seams().boxAnswers.push_back(1);
            QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText(QStringLiteral("Tip.The record path is too long!")));
            continue;
        }
        QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
        EXPECT_EQ(PaneState(3), CPlayWndInfo::STATE_FILE_PLAYBACK) << "the clip does not open";
        EXPECT_TRUE(WaitForPanePicture(3)) << "the clip does not play";
        QTest::mouseClick(Bar<QToolButton>("m_stopBtn"), Qt::LeftButton);
        EXPECT_EQ(PaneState(3), CPlayWndInfo::STATE_IDLE);
    }

    // Folders that cannot be made (a file stands where they would be): the
    // operator is told, in the page's box, what was not made and where.
    const QString blocker = folders.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SYSTEM_CONFIG settings = CDataCenter::Instance()->GetSettings();
    settings.storage.PicturePath = blocker + QStringLiteral("/pictures");
    settings.storage.HandleRecordPath = blocker + QStringLiteral("/clips");
    CDataCenter::Instance()->ApplySettings(settings, true);
    Panes()->SetActiveWnd(2);
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1, 1};
    QTest::mouseClick(Bar<QToolButton>("m_screenshotBtn"), Qt::LeftButton);
    QTest::mouseClick(Bar<QToolButton>("m_saveBtn"), Qt::LeftButton);
    EXPECT_FALSE(Bar<QToolButton>("m_saveBtn")->isChecked());
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              ui::TestText(QStringLiteral("Playback.No snapshot was saved: %1 cannot be written."))
                  .arg(settings.storage.PicturePath));
    EXPECT_EQ(ui::Seams().boxes[1].text,
              ui::TestText(QStringLiteral("Playback.No clip was recorded: %1 cannot be written."))
                  .arg(settings.storage.HandleRecordPath));
}

// Device changes from the main window reach the panels their kinds name:
// kind 0 and bit 0 the device records, any other kind and bit 1 the local
// records; an edited device is renamed in the local panel.
TEST_F(PlaybackPageWindow, DeviceChangesReachThePanelsTheyName)
{
    CLocalRecordSearchWidget *local = Page()->LocalRecordPage();
    ASSERT_NE(local->ChannelItem(devId, 3), nullptr) << "the stored device is not in the local panel";
    int64_t groupId = 0;
    {
        const CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(devId));
        ASSERT_TRUE(stored);
        groupId = stored->groupId;
    }
    auto shown = [&] {
        return std::make_pair(Panel()->ChannelItem(devId, 0) != nullptr, local->DeviceItem(devId) != nullptr);
    };

    Page()->slot_DelGroupDev(devId, static_cast<long>(groupId), 2);
    EXPECT_EQ(shown(), std::make_pair(true, false)) << "removed from the local records only";
    Page()->slot_InsertDev(devId, 1);
    EXPECT_EQ(shown(), std::make_pair(true, true)) << "added to the local records";
    ASSERT_NE(local->ChannelItem(devId, 3), nullptr);

    _DEVICE_INFO renamed;
    {
        const CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(devId));
        renamed = *stored.get();
    }
    std::snprintf(renamed.name, sizeof renamed.name, "%s", "yard");
    ASSERT_EQ(CDataCenter::Instance()->EditDevInfo(renamed.id, &renamed), 0);
    Page()->slot_UpDateDevice(devId);
    EXPECT_EQ(local->DeviceItem(devId)->text(0), QStringLiteral("yard"));

    Page()->slot_DelGroupDev(devId, static_cast<long>(groupId), 1);
    EXPECT_EQ(shown(), std::make_pair(false, true)) << "removed from the device records only";
    Page()->slot_DelGroupDev(devId, static_cast<long>(groupId), 3);
    EXPECT_EQ(shown(), std::make_pair(false, false)) << "a deleted device leaves both";
}

// What the active pane does and the open tool-box entry decide the toolbar's
// view and the result table's source: local only for an idle pane with the
// local records open.
TEST_F(PlaybackPageFromLive, TheViewAndTheResultSourceFollowTheActivePaneAndTheEntry)
{
    ShowPage();
    struct Row {
        const char *name;
        int entry;
        int state;
        bool byTime;
        bool timeline;
        SEARCH_SOURCE source;
    };
    const Row rows[] = {
        {"idle, device records", 0, CPlayWndInfo::STATE_IDLE, false, true, SEARCH_SOURCE_DEVICE},
        {"idle, local records", 1, CPlayWndInfo::STATE_IDLE, false, false, SEARCH_SOURCE_LOCAL},
        {"local file, local records", 1, CPlayWndInfo::STATE_FILE_PLAYBACK, false, false, SEARCH_SOURCE_DEVICE},
        {"local file, device records", 0, CPlayWndInfo::STATE_FILE_PLAYBACK, false, false, SEARCH_SOURCE_DEVICE},
        {"device by time, local records", 1, CPlayWndInfo::STATE_DEVICE_PLAYBACK, true, true, SEARCH_SOURCE_DEVICE},
        {"device by file, local records", 1, CPlayWndInfo::STATE_DEVICE_PLAYBACK, false, false,
         SEARCH_SOURCE_DEVICE},
    };
    constexpr int kPane = 2;
    auto setPane = [](int state, bool byTime) {
        CPlayWndInfo *wnd = Record(kPane);
        auto lock = wnd->Lock();
        wnd->state = state;
        wnd->timePlayback = byTime ? 1 : 0;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setPane(row.state, row.byTime);
        Page()->ToolBox()->setCurrentItem(row.entry);
        Panes()->SetActiveWnd(kPane);
        Page()->slot_onActiveWnd(kPane);
        EXPECT_EQ(TimelineShown(), row.timeline);
        EXPECT_EQ(Page()->SearchResultFrame()->CurrentSource(), row.source);
    }
    setPane(CPlayWndInfo::STATE_IDLE, false);
}

// The open button plays a chosen file in the pane; a path longer than the
// record holds is refused with its message.
TEST_F(PlaybackPageFromLive, TheOpenButtonPlaysAChosenFileAndRefusesAPathTooLong)
{
    ShowPage();
    Panes()->SetActiveWnd(1);
    QTemporaryDir deep;
    ASSERT_TRUE(deep.isValid());
    QString longPath = deep.path();
    while (longPath.toUtf8().size() < 256)
        longPath += QStringLiteral("/") + QString(40, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(longPath).absolutePath()));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(wdtest::FixturePath("v704_alaw_A.frm")), longPath));
    ui::Seams().fileAnswers.push_back(longPath);
    ui::Seams().boxAnswers.push_back(1);
    QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return ui::Seams().boxes.size() == 1; }));
    EXPECT_EQ(ui::Seams().boxes[0].text,
              CInitLanguage::Instance()->ConvertString(QStringLiteral("Tip.The record path is too long!")));
    EXPECT_EQ(PaneState(1), CPlayWndInfo::STATE_IDLE);

    ui::Seams().fileAnswers.push_back(QString::fromStdString(wdtest::FixturePath("v704_alaw_A.frm")));
    QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
    ASSERT_EQ(PaneState(1), CPlayWndInfo::STATE_FILE_PLAYBACK);
    EXPECT_TRUE(WaitForPanePicture(1)) << "no picture of the file";
    EXPECT_FALSE(TimelineShown()) << "a file shows its progress slider";
    QTest::mouseClick(Bar<QToolButton>("m_stopBtn"), Qt::LeftButton);
    EXPECT_EQ(PaneState(1), CPlayWndInfo::STATE_IDLE);
}

// What the message thread reports about a playback: a stall ends it, and the
// decode-password text shows on a pane in use only.
TEST_F(PlaybackPageWindow, AStallEndsAPlaybackAndThePasswordTextShowsOnPanesInUse)
{
    TickChannel(0);
    SearchToEnd();
    Panes()->SetActiveWnd(0);
    DoubleClickTimeline(9, 0, 0);
    ASSERT_EQ(PaneState(0), CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    QSignalSpy shown(Page(), &CPlayBackDlg::sig_SetWndMessage);
    const QString password =
        CInitLanguage::Instance()->ConvertString(QStringLiteral("Tip.Please input right decode password!"));
    for (int pane : {0, 3}) {
        std::thread messages([&] { Page()->SetWndMessage(pane, password); });
        messages.join();
    }
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.at(0).at(0).toInt(), 0);
    EXPECT_EQ(shown.at(0).at(1).toString(), password) << "the pane in use shows the text";
    EXPECT_EQ(shown.at(1).at(0).toInt(), 3);
    EXPECT_EQ(shown.at(1).at(1).toString(), QString()) << "an idle pane shows none";

    int64_t playId = 0;
    {
        CPlayWndInfo *wnd = Record(0);
        auto lock = wnd->Lock();
        playId = wnd->playId;
    }
    Inner_Msg stall;
    stall.type = MSG_PLAYBACK_RUNTIME;
    stall.kind = LOGIC_MSG_NOTIFY;
    stall.channel = 7;
    stall.param = 1;
    stall.devId = playId;
    std::thread messages([&] { Page()->OnLogicMsgNotify(stall); });
    messages.join();
    EXPECT_TRUE(WaitFor([&] { return PaneState(0) == CPlayWndInfo::STATE_IDLE; }))
        << "the stalled playback goes on";
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string &line : sim.TraceLines())
            if (line.find("action=stop kind=playback") != std::string::npos)
                return true;
        return false;
    })) << "the device was not asked to stop";
}

// Answers and reports keep arriving from other threads while the operator
// clicks through the toolbar, the panes and the tool box; each reaches the
// GUI thread once, in the order it came.
TEST_F(PlaybackPageWindow, ReportsFromOtherThreadsKeepTheirOrderWhileTheOperatorClicks)
{
    TickChannel(0);
    SearchToEnd();
    Panes()->SetActiveWnd(0);
    DoubleClickTimeline(9, 0, 0);
    ASSERT_EQ(PaneState(0), CPlayWndInfo::STATE_DEVICE_PLAYBACK);

    constexpr int kReports = 400;
    constexpr int64_t kDownloadId = 9001;
    QSignalSpy positions(Page()->DownloadList(), &CDownloadList::sig_downLoadPose);
    QSignalSpy messages(Page(), &CPlayBackDlg::sig_SetWndMessage);
    std::thread feeder([&] {
        for (int i = 0; i < kReports; ++i) {
            Inner_Msg position;
            position.type = MSG_PLAYBACK_RUNTIME;
            position.kind = LOGIC_MSG_NOTIFY;
            position.channel = 3;
            position.param = 3; // a download by time
            position.devId = kDownloadId;
            position.value = i;
            Page()->OnLogicMsgNotify(position);
            if (i % 50 == 0)
                Page()->SetWndMessage(0, QStringLiteral("report %1").arg(i));
            Page()->FlushDownLoadStatus(kDownloadId, 1, QString());
        }
    });
    const char *buttons[] = {"m_playBtn", "m_quickBtn", "m_slowBtn", "m_playBtn"};
    for (int round = 0; round < 12; ++round) {
        QTest::mouseClick(Bar<QToolButton>(buttons[round % 4]), Qt::LeftButton);
        Panes()->SetActiveWnd(round % CPlayBackDlg::kPanes);
        Page()->ToolBox()->setCurrentItem(round % 3);
        QCoreApplication::processEvents();
    }
    feeder.join();
    ASSERT_TRUE(WaitFor([&] { return positions.count() == kReports; })) << positions.count();
    for (int i = 0; i < kReports; ++i) {
        ASSERT_EQ(positions.at(i).at(0).value<ulong>(), static_cast<ulong>(kDownloadId));
        ASSERT_EQ(positions.at(i).at(1).toInt(), i) << "out of order";
    }
    ASSERT_TRUE(WaitFor([&] { return messages.count() == kReports / 50; }));
    for (int i = 0; i < messages.count(); ++i)
        EXPECT_EQ(messages.at(i).at(1).toString(), QStringLiteral("report %1").arg(i * 50));
    EXPECT_EQ(PaneState(0), CPlayWndInfo::STATE_DEVICE_PLAYBACK) << "the playback survived the clicks";
}

// Speed steps of one pane, each with its text and the rate the pane's play
// port then paces the pictures at (the disk's 25 a second at 1X; the port's
// own slow steps are 12/25, 6/25 and 3/25), within 1/8X to 8X; and a
// position at the play-until time ends the time playback.
TEST_F(PlaybackPageWindow, SpeedStepsShowTheirTextAndThePlayUntilTimeEndsIt)
{
    TickChannel(1);
    SearchToEnd();
    Panes()->SetActiveWnd(0);
    DoubleClickTimeline(9, 0, 40);
    ASSERT_EQ(PaneState(0), CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    // The operator steps a pane that shows pictures: its port plays.
    ASSERT_TRUE(WaitForPanePicture(0));
    struct Step {
        const char *button;
        int speed;
        const char *text;
        int64_t picturesPerSecond;
    };
    const Step steps[] = {
        {"m_quickBtn", 2048, "2X", 50},  {"m_quickBtn", 4096, "4X", 100}, {"m_quickBtn", 8192, "8X", 200},
        {"m_quickBtn", 8192, "8X", 200}, {"m_slowBtn", 4096, "4X", 100},  {"m_slowBtn", 2048, "2X", 50},
        {"m_slowBtn", 1024, "1X", 25},   {"m_slowBtn", 512, "1/2X", 12},  {"m_slowBtn", 256, "1/4X", 6},
        {"m_slowBtn", 128, "1/8X", 3},   {"m_slowBtn", 128, "1/8X", 3},
    };
    EXPECT_EQ(PortPlayRate(0), 25) << "normal speed";
    for (const Step &step : steps) {
        SCOPED_TRACE(step.text);
        QTest::mouseClick(Bar<QToolButton>(step.button), Qt::LeftButton);
        CPlayWndInfo *wnd = Record(0);
        {
            auto lock = wnd->Lock();
            EXPECT_EQ(wnd->speed, step.speed);
        }
        EXPECT_TRUE(WaitFor([&] { return Panes()->GetSpeedInfo() == QLatin1String(step.text); }));
        EXPECT_EQ(PortPlayRate(0), step.picturesPerSecond);
    }

    int64_t playId = 0;
    {
        CPlayWndInfo *wnd = Record(0);
        auto lock = wnd->Lock();
        playId = wnd->playId;
    }
    Time_Play_Info info;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetTimePlayInfo(static_cast<uint32_t>(playId), info), 0);
    Inner_Msg position;
    position.type = MSG_PLAYBACK_RUNTIME;
    position.kind = LOGIC_MSG_NOTIFY;
    position.channel = 3;
    position.param = 1;
    position.devId = playId;
    position.value = info.end;
    std::thread messages([&] { Page()->OnLogicMsgNotify(position); });
    messages.join();
    EXPECT_TRUE(WaitFor([&] { return PaneState(0) == CPlayWndInfo::STATE_IDLE; })) << "the playback goes on";
}


// A pane that plays a series of play-SDK type 4 or 9 cannot be clipped: its
// clip button is disabled when it becomes active; other types can.
TEST_F(PlaybackPageWindow, ClipIsDisabledForPlaySdkTypesFourAndNine)
{
    // A minute's recording of the disk, opened as a local file in pane 1.
    Panes()->SetActiveWnd(1);
    ui::Seams().fileAnswers.push_back(QString::fromStdString(wdtest::FixturePath("simdisk")) +
                                      QStringLiteral("/2024-03-05/001/09.00.00-09.01.04[R][@11][0].h264"));
    QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
    ASSERT_EQ(PaneState(1), CPlayWndInfo::STATE_FILE_PLAYBACK);
    int64_t playId = 0;
    {
        CPlayWndInfo *wnd = Record(1);
        auto lock = wnd->Lock();
        playId = wnd->playId;
    }
    Series_Play_Info series;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(playId), series), 0);
    const struct {
        uint32_t sdk;
        bool clip;
    } rows[] = {{0, true}, {4, false}, {5, true}, {9, false}, {2, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sdk);
        series.devType = row.sdk;
        CPlaybackDataCenter::Instance()->AddSerielPlayInfo(static_cast<uint32_t>(playId), series);
        Panes()->SetActiveWnd(0);
        Panes()->SetActiveWnd(1);
        EXPECT_EQ(Bar<QToolButton>("m_saveBtn")->isEnabled(), row.clip);
        EXPECT_TRUE(Bar<QToolButton>("m_screenshotBtn")->isEnabled());
    }
}

// Only the active pane is heard: each pane keeps its own sound choice, which
// comes back when the pane is active again; during a talk switching panes
// changes no pane's sound.
TEST_F(PlaybackPageWindow, SoundFollowsTheActivePaneExceptDuringATalk)
{
    TickChannel(0);
    SearchToEnd();
    Panes()->SetActiveWnd(0);
    DoubleClickTimeline(9, 0, 0);
    ASSERT_EQ(PaneState(0), CPlayWndInfo::STATE_DEVICE_PLAYBACK);
    Panes()->SetActiveWnd(1);
    ui::Seams().fileAnswers.push_back(QString::fromStdString(wdtest::FixturePath("simdisk")) +
                                      QStringLiteral("/2024-03-05/002/09.00.30-09.01.34[A][@13][0].h264"));
    QTest::mouseClick(Bar<QToolButton>("m_openBtn"), Qt::LeftButton);
    ASSERT_EQ(PaneState(1), CPlayWndInfo::STATE_FILE_PLAYBACK);

    auto heard = [](int pane) {
        CPlayWndInfo *wnd = Record(pane);
        auto lock = wnd->Lock();
        return wnd->audioOn != 0;
    };
    QToolButton *sound = Bar<QToolButton>("m_audioBtn");
    Panes()->SetActiveWnd(0);
    ASSERT_TRUE(sound->isEnabled());
    QTest::mouseClick(sound, Qt::LeftButton);
    ASSERT_TRUE(heard(0));
    ASSERT_TRUE(sound->isChecked());

    struct Step {
        const char *what;
        bool talk;
        int active;
        bool button; // the sound button shows the active pane's sound
        bool pane0, pane1;
    };
    const Step steps[] = {
        {"to pane 1, silent", false, 1, false, true, false},
        {"back to pane 0, heard again", false, 0, true, true, false},
        {"to pane 1 during a talk", true, 1, false, true, false},
        {"back to pane 0 during a talk", true, 0, true, true, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        CGlobalAppData::Instance()->talkDevId = step.talk ? devId : 0;
        Panes()->SetActiveWnd(step.active);
        EXPECT_EQ(sound->isChecked(), step.button);
        EXPECT_EQ(heard(0), step.pane0);
        EXPECT_EQ(heard(1), step.pane1);
    }
    CGlobalAppData::Instance()->talkDevId = 0;
    // The sound button of the active pane switches its sound off for good.
    QTest::mouseClick(sound, Qt::LeftButton);
    EXPECT_FALSE(heard(0));
    Panes()->SetActiveWnd(1);
    Panes()->SetActiveWnd(0);
    EXPECT_FALSE(sound->isChecked());
}
