// The live and playback toolbars: layout marks, commands, sound and
// volume, enabled states, the held progress slider, views and tool tips.

#include "LinSliderWidget.h"
#include "MonitorToolBar.h"
#include "ui_PlaybackToolBar.h"
#include "viewpane/MultiLanguage.h"
#include "PaneTestUtil.h"
#include "PictureIcon.h"
#include "PlaybackSliderWidget.h"
#include "PlaybackToolBar.h"
#include "TimerSlider.h"
#include "VideoPicButton.h"
#include "ViewPane.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The colour an icon button shows: the sound icons are one colour each.
QColor IconColour(const QToolButton *button)
{
    // Asks for the icon's default picture (normal, off), so a change of colour means the button
    // was given another icon, not merely checked. Without an icon the result is an invalid colour,
    // which equals neither the red nor the green the tests compare with.
    const QImage image = button->icon().pixmap(QSize(4, 4)).toImage();
    return image.isNull() ? QColor() : image.pixelColor(1, 1);
}

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_tree.WritePicture(QStringLiteral("Resources/icons/audio.png"), Qt::green, QSize(8, 8)));
        ASSERT_TRUE(m_tree.WritePicture(QStringLiteral("Resources/icons/unaudio.png"), Qt::red, QSize(8, 8)));
        // The sound icons are looked up by key, so the settings file has to name the two pictures
        // written above: green for sound on, red for sound off.
        ASSERT_TRUE(m_tree.WriteIni(QStringLiteral("Resources/icons/IconSetting.Conf"),
                                    {{"ViewPane/audio", "audio.png"}, {"ViewPane/unaudio", "unaudio.png"}}));
        ASSERT_TRUE(m_tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                                    {{"ViewPane_MonitoBar/BarHeight", "28"}}));
        // The language file is set through a static call and outlives a single toolbar. It is
        // reset before and after each test, because some tests expect bare keys and others
        // translated text.
        ResetLanguageFileForTest();
    }
    void TearDown() override { ResetLanguageFileForTest(); }

    PaneSkinTree m_tree;
};

} // namespace

TEST_F(ToolBarTest, LiveLayoutButtonsMarkOneLayout)
{
    CMonitorToolBar bar(nullptr);
    // SetShowWndNo() only moves the mark, while a click or a triggered action also emits the page
    // change. The spy tells the two apart throughout this test.
    QSignalSpy pages(&bar, &CMonitorToolBar::changePageNum);
    bar.SetShowWndNo(4);
    EXPECT_TRUE(bar.LayoutButton(4)->isChecked());
    EXPECT_EQ(pages.size(), 0) << "marking emits nothing";

    bar.LayoutButton(9)->click();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.value(0).value(0).toInt(), 9);
    EXPECT_TRUE(bar.LayoutButton(9)->isChecked());
    EXPECT_FALSE(bar.LayoutButton(4)->isChecked());

    // 36 has a menu action but is not among the six buttons checked below, so choosing it must
    // clear the mark from all of them.
    bar.LayoutAction(36)->trigger();
    EXPECT_EQ(pages.value(1).value(0).toInt(), 36);
    for (int n : {1, 4, 6, 8, 9, 16})
        EXPECT_FALSE(bar.LayoutButton(n)->isChecked()) << n;
    EXPECT_TRUE(bar.LayoutAction(36)->isChecked());

    bar.SetShowWndNo(64);
    EXPECT_TRUE(bar.LayoutAction(64)->isChecked());
    EXPECT_FALSE(bar.LayoutAction(36)->isChecked());
    EXPECT_FALSE(bar.MoreLayoutsButton()->isChecked()) << "only the menu shows the mark";

    // 12 is not one of the offered layouts. Marking 16 first puts a mark on a button, so the
    // checks below can see that an unknown count clears it.
    bar.SetShowWndNo(16);
    bar.SetShowWndNo(12);
    for (int n : {1, 4, 6, 8, 9, 16, 25, 36, 49, 64})
        EXPECT_FALSE(bar.LayoutAction(n)->isChecked()) << n;
    EXPECT_FALSE(bar.LayoutButton(16)->isChecked());
    // Still the one click and the one trigger: none of the four SetShowWndNo() calls added a
    // signal.
    EXPECT_EQ(pages.size(), 2);
}

// The layout buttons show pictures only: each says in its tool tip, in the
// operator's language, what it lays out.
TEST_F(ToolBarTest, LayoutButtonsHaveTranslatedToolTips)
{
    // Set before the toolbar is constructed, as nothing in this test asks it to translate again.
    // This is the language file from the build directory, so a change to its wording has to be
    // repeated in the table below.
    CMultiLanguage::SetIniFileName(QStringLiteral(WD_BUILD_DIR "/Language/English.ini"));
    CMonitorToolBar bar(nullptr);
    const struct {
        int count;
        const char *tip;
    } cases[] = {{1, "1 pane"}, {4, "4 panes"}, {6, "6 panes"}, {8, "8 panes"}, {9, "9 panes"}, {16, "16 panes"}};
    for (const auto &c : cases)
        EXPECT_EQ(bar.LayoutButton(c.count)->toolTip(), QLatin1String(c.tip)) << c.count;
    EXPECT_EQ(bar.MoreLayoutsButton()->toolTip(), QStringLiteral("More layouts"));
}

TEST_F(ToolBarTest, LiveCommandsAndSound)
{
    CMonitorToolBar bar(nullptr);
    // The height comes from BarHeight in the style file that SetUp() wrote.
    EXPECT_EQ(bar.height(), 28);
    EXPECT_EQ(bar.CommandButton(BTN_CLOSE)->text(), QStringLiteral("ViewPane.Stop")) << "no language file";
    EXPECT_FALSE(bar.VolumeButton()->isEnabled());
    // Sound starts off: the icon is the red one and the volume button is disabled. The two clicks
    // below turn the sound on and off again, and both must follow.
    EXPECT_EQ(IconColour(bar.CommandButton(BTN_AUDIO)), QColor(Qt::red));
    std::vector<int> clicks;
    QObject::connect(&bar, &CMonitorToolBar::wndBtnClicked,
                     [&](Btn_type_EX type) { clicks.push_back(type); });

    bar.CommandButton(BTN_AUDIO)->click();
    EXPECT_EQ(IconColour(bar.CommandButton(BTN_AUDIO)), QColor(Qt::green));
    EXPECT_TRUE(bar.VolumeButton()->isEnabled());
    bar.CommandButton(BTN_AUDIO)->click();
    EXPECT_EQ(IconColour(bar.CommandButton(BTN_AUDIO)), QColor(Qt::red));
    EXPECT_FALSE(bar.VolumeButton()->isEnabled());

    for (Btn_type_EX type : {BTN_CLOSE, BTN_CAPTURE, BTN_RECORD, BTN_STOP_ALL_RECORD})
        bar.CommandButton(type)->click();
    // The two sound clicks come first, each as 4. Then come close 0, capture 3, record 1 and
    // stop-all 2, in the order of the loop above.
    EXPECT_EQ(clicks, (std::vector<int>{4, 4, 0, 3, 1, 2}));
    EXPECT_FALSE(bar.CommandButton(BTN_RECORD)->isChecked()) << "record does not stay pressed";

    // The first argument disables close and capture, while the rest end up enabled. That includes
    // the volume button, which the second sound click had disabled, even though the sound is still
    // off.
    bar.setWndToolBtnEnable(false, true);
    EXPECT_FALSE(bar.CommandButton(BTN_CLOSE)->isEnabled());
    EXPECT_FALSE(bar.CommandButton(BTN_CAPTURE)->isEnabled());
    EXPECT_TRUE(bar.CommandButton(BTN_RECORD)->isEnabled());
    EXPECT_TRUE(bar.CommandButton(BTN_STOP_ALL_RECORD)->isEnabled());
    EXPECT_TRUE(bar.CommandButton(BTN_AUDIO)->isEnabled());
    EXPECT_TRUE(bar.VolumeButton()->isEnabled());
}

TEST_F(ToolBarTest, LiveVolumeReportsEachSliderThatChanges)
{
    CMonitorToolBar bar(nullptr);
    EXPECT_EQ(bar.VolumeSlider()->value(), 1);
    // Both sliders are brought to the same value before the spy exists. Setting 7 then changes
    // each of them and gives two signals. Had one stood at 7 already, there would be only one.
    bar.VolumeSlider()->setValue(3);
    bar.PopupVolumeSlider()->setValue(3);
    QSignalSpy voice(&bar, &CMonitorToolBar::voiceChanged);
    bar.setVoiceValue(7);
    ASSERT_EQ(voice.size(), 2);
    EXPECT_EQ(voice.value(0).value(0).toInt(), 7);
    EXPECT_EQ(voice.value(1).value(0).toInt(), 7);
    // A slider emits nothing when it is set to the value it already has, so the count stays at 2.
    bar.setVoiceValue(7);
    EXPECT_EQ(voice.size(), 2);
    bar.setVoiceValue(30);
    // Index 2 is the first signal after the earlier pair. It carries the clamped 10, not the 30
    // that was passed in.
    EXPECT_EQ(voice.value(2).value(0).toInt(), 10) << "the sliders keep to 1 to 10";
}

TEST_F(ToolBarTest, PlaybackButtonsReportTheirKinds)
{
    CPlaybackToolBar bar(nullptr);
    const Ui_CPlaybackToolBar &ui = bar.Ui();
    std::vector<int> clicks;
    QObject::connect(&bar, &CPlaybackToolBar::wndBtnClicked,
                     [&](Btn_type_EX type) { clicks.push_back(type); });
    // The casts give the list a single element type, since the buttons are not all declared as
    // plain QToolButton. The expected numbers below follow this order.
    for (QToolButton *button :
         {static_cast<QToolButton *>(ui.m_playBtn), static_cast<QToolButton *>(ui.m_slowBtn),
          static_cast<QToolButton *>(ui.m_stopBtn), static_cast<QToolButton *>(ui.m_quickBtn),
          static_cast<QToolButton *>(ui.m_openBtn), static_cast<QToolButton *>(ui.m_screenshotBtn),
          static_cast<QToolButton *>(ui.m_saveBtn), static_cast<QToolButton *>(ui.m_audioBtn)})
        button->click();
    EXPECT_EQ(clicks, (std::vector<int>{6, 8, 0, 7, 5, 3, 1, 4}));
    // Play and save stay pressed after a click, unlike the live toolbar's record button. The stop
    // click that came after play did not release it.
    EXPECT_TRUE(ui.m_playBtn->isChecked());
    EXPECT_TRUE(ui.m_saveBtn->isChecked());
    EXPECT_EQ(IconColour(ui.m_audioBtn), QColor(Qt::green)) << "the click turned the sound on";

    // The view switch: timeline first, then the progress slider and back.
    EXPECT_TRUE(ui.m_timerTypeWidget->isVisibleTo(&bar));
    // The toolbar is never shown, so isVisible() would be false for both widgets. isVisibleTo()
    // tells which one would appear if the toolbar were.
    EXPECT_FALSE(ui.m_fileTypeWidget->isVisibleTo(&bar));
    ui.m_typeBtn->click();
    EXPECT_EQ(clicks.back(), 9);
    EXPECT_EQ(bar.ViewType(), PLAYBACK_VIEW_PROGRESS);
    EXPECT_TRUE(ui.m_fileTypeWidget->isVisibleTo(&bar));
    EXPECT_FALSE(ui.m_timerTypeWidget->isVisibleTo(&bar));
    ui.m_typeBtn->click();
    EXPECT_TRUE(ui.m_timerTypeWidget->isVisibleTo(&bar));
    // A value outside the two views shows the progress slider. The timeline was showing just
    // before, so the switch must come from this call.
    bar.ChangeViewType(static_cast<PlaybackViewType>(5));
    EXPECT_TRUE(ui.m_fileTypeWidget->isVisibleTo(&bar));
    EXPECT_FALSE(ui.m_timerTypeWidget->isVisibleTo(&bar));
}

TEST_F(ToolBarTest, PlaybackStates)
{
    CPlaybackToolBar bar(nullptr);
    const Ui_CPlaybackToolBar &ui = bar.Ui();
    // The rows are applied in turn to one toolbar, so each expects what the earlier ones left plus
    // its own change. Record with -1 disables the save button but leaves it checked. A later 0
    // unchecks it without enabling it again. The fast button's state changes none of the columns.
    const struct {
        Btn_type_EX type;
        int state;
        bool play;
        bool save;
        bool saveEnabled;
        bool audio;
        bool volume;
    } steps[] = {
        // At construction the volume is enabled with the sound off.
        {BTN_PLAY_PAUSE, 1, true, false, true, false, true},
        {BTN_RECORD, 1, true, true, true, false, true},
        {BTN_AUDIO, 1, true, true, true, true, true},
        {BTN_RECORD, -1, true, true, false, true, true},
        {BTN_RECORD, 0, true, false, false, true, true},
        {BTN_AUDIO, 0, true, false, false, false, false},
        {BTN_FAST, 1, true, false, false, false, false},
        {BTN_PLAY_PAUSE, 0, false, false, false, false, false},
    };
    for (const auto &s : steps) {
        bar.setWndBtnState(s.type, s.state);
        EXPECT_EQ(ui.m_playBtn->isChecked(), s.play) << s.type << " " << s.state;
        EXPECT_EQ(ui.m_saveBtn->isChecked(), s.save) << s.type << " " << s.state;
        EXPECT_EQ(ui.m_saveBtn->isEnabled(), s.saveEnabled) << s.type << " " << s.state;
        EXPECT_EQ(ui.m_audioBtn->isChecked(), s.audio) << s.type << " " << s.state;
        EXPECT_EQ(ui.m_audioSlider->isEnabled(), s.volume) << s.type << " " << s.state;
        EXPECT_EQ(IconColour(ui.m_audioBtn), s.audio ? QColor(Qt::green) : QColor(Qt::red));
    }

    // Disabling clears play, record, progress and the timeline.
    ui.m_saveBtn->setEnabled(true);
    bar.setWndBtnState(BTN_PLAY_PAUSE, 1);
    bar.setWndBtnState(BTN_RECORD, 1);
    bar.setWndBtnState(BTN_AUDIO, 1);
    bar.setProgressValue(400);
    std::vector<unsigned int> day(86400, 0x80808080u);
    std::fill(day.begin() + 3600, day.begin() + 7200, 0x00ff0000u);
    bar.SetTimerPeriod(day.data());
    short h = 5, m = 6, s = 7;
    // 5:06:07 is a time other than midnight, so the 0:00:00 read back below can only come from the
    // reset.
    bar.SetTimerSliderPose(h, m, s);
    bar.setBtnStatus(false, false);
    EXPECT_FALSE(ui.m_playBtn->isChecked());
    EXPECT_FALSE(ui.m_saveBtn->isChecked());
    EXPECT_EQ(ui.m_fileTypeWidget->value(), 0);
    short sh = -1, sm = -1, ss = -1, eh = 0, em = 0, es = 0;
    bar.GetSelectedTime(sh, sm, ss, eh, em, es);
    EXPECT_EQ((std::vector<int>{sh, sm, ss, eh, em, es}), (std::vector<int>{0, 0, 0, 23, 59, 59}));
    EXPECT_EQ(IconColour(ui.m_audioBtn), QColor(Qt::red));
    // The element type is spelled out because the pointers have different classes and would not
    // deduce to a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.m_playBtn, ui.m_stopBtn, ui.m_quickBtn,
                                                       ui.m_slowBtn, ui.m_saveBtn, ui.m_screenshotBtn,
                                                       ui.m_fileTypeWidget, ui.m_audioBtn, ui.m_audioSlider})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    // Opening a file and switching the view remain possible while the rest of the toolbar is
    // disabled.
    EXPECT_TRUE(ui.m_openBtn->isEnabled());
    EXPECT_TRUE(ui.m_typeBtn->isEnabled());

    bar.setBtnStatus(true, true);
    EXPECT_TRUE(ui.m_playBtn->isEnabled());
    EXPECT_TRUE(ui.m_audioSlider->isEnabled());
}

TEST_F(ToolBarTest, HeldProgressSliderIgnoresUpdates)
{
    CPlaybackToolBar bar(nullptr);
    CLinSliderWidget *progress = bar.Ui().m_fileTypeWidget;
    QSignalSpy pose(&bar, &CPlaybackToolBar::playposeChanged);
    bar.setProgressValue(100);
    EXPECT_EQ(progress->value(), 100);

    // setSliderDown() puts the slider into its held state and later releases it, with the same
    // signals as a mouse but without depending on where the handle is drawn.
    progress->Slider()->setSliderDown(true);
    progress->Slider()->setValue(300);
    bar.setProgressValue(500);
    EXPECT_EQ(progress->value(), 300) << "the operator holds it";
    // Moving the held slider reports nothing yet. The one signal comes at the release and carries
    // the operator's 300, not the refused 500.
    EXPECT_EQ(pose.size(), 0);
    progress->Slider()->setSliderDown(false);
    ASSERT_EQ(pose.size(), 1);
    EXPECT_EQ(pose.value(0).value(0).toInt(), 300);
    // The 500 refused during the hold was not kept for later, so it has to be set again, and is
    // accepted now.
    bar.setProgressValue(500);
    EXPECT_EQ(progress->value(), 500);
}

TEST_F(ToolBarTest, PlaybackVolumeReportsOnlyChanges)
{
    CPlaybackToolBar bar(nullptr);
    QSlider *volume = bar.Ui().m_audioSlider;
    QSignalSpy voice(&bar, &CPlaybackToolBar::voiceChanged);
    // Setting the slider's present value must stay silent. The next call relies on that value not
    // being 6 already.
    bar.setVoiceValue(volume->value());
    EXPECT_EQ(voice.size(), 0);
    bar.setVoiceValue(6);
    ASSERT_EQ(voice.size(), 1);
    EXPECT_EQ(voice.value(0).value(0).toInt(), 6);
    EXPECT_FALSE(volume->hasTracking()) << "a drag reports at the release";
}

TEST_F(ToolBarTest, SpeedToolTipsFollowTheActivePane)
{
    const QString language = m_tree.path(QStringLiteral("Language/English.ini"));
    // The keys for quick and slow are left out on purpose, so their tips show the key itself
    // followed by the speed.
    ASSERT_TRUE(m_tree.WriteIni(
        QStringLiteral("Language/English.ini"),
        {{"String/Wnd.Open", "Open a file"}, {"String/Wnd.Play", "Play"}, {"String/Wnd.Pause", "Pause"}}));
    CViewPane view(nullptr, WND_TYPE_PLAYBACK, 4);
    view.SetLanguageFile(language);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetShowWndNo(4);
    // The tips below read 2X for 2048 and 1/2X for 512, a scale on which 1024 would be 1X. Pane 0
    // is the active one until SetActiveWnd(1), so its speed shows first.
    view.SetSpeedInfo(0, 2048);
    view.SetSpeedInfo(1, 512);
    const Ui_CPlaybackToolBar &ui = view.PlaybackToolBar()->Ui();

    // Entering a button puts up its tip, so the text is read before the leave event, which starts
    // hiding it.
    auto tipOf = [](QWidget *button) {
        SendEnter(button);
        const QString text = QToolTip::text();
        SendLeave(button);
        return text;
    };
    EXPECT_EQ(tipOf(ui.m_quickBtn), QStringLiteral("Wnd.Quick:2X")) << "a key without text shows itself";
    EXPECT_EQ(tipOf(ui.m_slowBtn), QStringLiteral("Wnd.Slow:2X"));
    view.SetActiveWnd(1);
    EXPECT_EQ(tipOf(ui.m_quickBtn), QStringLiteral("Wnd.Quick:1/2X"));
    EXPECT_EQ(tipOf(ui.m_openBtn), QStringLiteral("Open a file"));
    EXPECT_EQ(tipOf(ui.m_playBtn), QStringLiteral("Play"));
    // The play button's tip names what the next click does: once it is checked, the tip changes
    // from Play to Pause.
    ui.m_playBtn->setChecked(true);
    EXPECT_EQ(tipOf(ui.m_playBtn), QStringLiteral("Pause"));
    SendEnter(ui.m_openBtn);
    SendLeave(ui.m_openBtn);
    // The tip fades out on a timer of its own.
    const QDeadlineTimer deadline(10000);
    // qWait() runs the event loop, without which the hiding timer could not fire. The deadline
    // ends the loop after ten seconds, and the check below then reports a tip that never went
    // away.
    while (!QToolTip::text().isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << "hidden on leave";
}
