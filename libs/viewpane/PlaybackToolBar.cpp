/*
 * Connects the playback buttons, the volume slider and two position strips, of which one is shown
 * at a time, to the container. Clicks arrive in OnWndBtnClicked, which turns the sending button
 * into a Btn_type_EX value and emits it. State comes back through setWndBtnState and setBtnStatus,
 * which set check marks, icons and enabled states. Colours and times go straight through to the
 * timeline widget, while the progress strip is guarded by m_progressHeld so that playback does not
 * pull the thumb from the user's hand.
 */
#include "PlaybackToolBar.h"

#include "ui_PlaybackToolBar.h"

#include "DayColours.h"

#include "GlobalIconData.h"
#include "LinSliderWidget.h"
#include "viewpane/MultiLanguage.h"
#include "PictureIcon.h"
#include "PlaybackSliderWidget.h"
#include "VideoPicButton.h"

#include <QCursor>
#include <QEvent>
#include <QSlider>
#include <QToolTip>
#include <vector>

namespace {

const QString kIconFile = QStringLiteral("IconSetting.Conf");
const QString kPictureFile = QStringLiteral("PicSetting.Conf");

} // namespace

CPlaybackToolBar::CPlaybackToolBar(QWidget *container) :
    QFrame(container), m_ui(std::make_unique<Ui_CPlaybackToolBar>())
{
    m_ui->setupUi(this);
    const CGlobalIconData *skin = CGlobalIconData::Instance();
    // The #CPlaybackToolBar selector limits the skin's declarations to the widget of that object
    // name, so the buttons and sliders inside do not take them on.
    setStyleSheet(QStringLiteral("QWidget#CPlaybackToolBar{%1}")
                      .arg(skin->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"),
                                                 QStringLiteral("OEMStyle.conf"))));

    const Ui_CPlaybackToolBar &ui = *m_ui;
    CVideoPicButton *const pictureButtons[] = {ui.m_playBtn, ui.m_slowBtn,       ui.m_stopBtn, ui.m_quickBtn,
                                               ui.m_openBtn, ui.m_screenshotBtn, ui.m_saveBtn, ui.m_typeBtn};
    for (CVideoPicButton *button : pictureButtons)
        button->setFocusPolicy(Qt::NoFocus);
    ui.m_audioBtn->setFocusPolicy(Qt::NoFocus);
    ui.m_audioSlider->setFocusPolicy(Qt::NoFocus);
    // Checkable buttons flip before clicked is emitted, so a handler already sees the new state.
    ui.m_playBtn->setCheckable(true);
    ui.m_saveBtn->setCheckable(true);
    ui.m_audioBtn->setCheckable(true);

    const std::pair<CVideoPicButton *, const char *> groups[] = {
        {ui.m_playBtn, "ViewPane_playpause_Chk"}, {ui.m_slowBtn, "ViewPane_slow_Btn"},
        {ui.m_stopBtn, "ViewPane_stop2_Btn"},     {ui.m_quickBtn, "ViewPane_fast_Btn"},
        {ui.m_openBtn, "ViewPane_open_Btn"},      {ui.m_screenshotBtn, "ViewPane_playshot_Btn"},
        {ui.m_saveBtn, "ViewPane_save_Chk"},      {ui.m_typeBtn, "ViewPane_Switch_bar"}};
    for (const auto &group : groups)
        group.first->SetBtnPicState(QLatin1String(group.second), true, false, kPictureFile);
    ui.m_audioBtn->setPicIcon(QStringLiteral("unaudio"), false, kIconFile);

    ui.m_audioSlider->setRange(1, 10);
    // Without tracking, valueChanged waits for the end of a drag, so one drag reports one volume
    // instead of every step on the way.
    ui.m_audioSlider->setTracking(false);
    ui.m_fileTypeWidget->setRange(0, 1000);
    // eventFilter shows these buttons' tool tips. The sound button is not in the array and gets
    // none from it.
    for (CVideoPicButton *button : pictureButtons)
        button->installEventFilter(this);

    // The casts give the list a single element type, since it mixes two button classes.
    for (QToolButton *button :
         {static_cast<QToolButton *>(ui.m_playBtn), static_cast<QToolButton *>(ui.m_stopBtn),
          static_cast<QToolButton *>(ui.m_quickBtn), static_cast<QToolButton *>(ui.m_slowBtn),
          static_cast<QToolButton *>(ui.m_saveBtn), static_cast<QToolButton *>(ui.m_openBtn),
          static_cast<QToolButton *>(ui.m_audioBtn), static_cast<QToolButton *>(ui.m_typeBtn),
          static_cast<QToolButton *>(ui.m_screenshotBtn)})
        connect(button, &QToolButton::clicked, this, &CPlaybackToolBar::OnWndBtnClicked);
    // valueChanged also fires for changes made in code, so setVoiceValue with a new value emits
    // voiceChanged as well. An equal value emits nothing.
    connect(ui.m_audioSlider, &QSlider::valueChanged, this, &CPlaybackToolBar::voiceChanged);
    connect(ui.m_fileTypeWidget, &CLinSliderWidget::sliderReleased, this,
            &CPlaybackToolBar::slot_onBtnRelease);
    connect(ui.m_fileTypeWidget, &CLinSliderWidget::sliderPressed, this,
            &CPlaybackToolBar::slot_sliderPresed);
    connect(ui.m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderMoved, this,
            &CPlaybackToolBar::sig_TimerSliderMoved);
    connect(ui.m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderDbClicked, this,
            &CPlaybackToolBar::sig_TimerSliderDbClicked);
    // Sets m_viewType and the visibility of both strips together, so they agree from the start.
    ChangeViewType(PLAYBACK_VIEW_TIMELINE);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
CPlaybackToolBar::~CPlaybackToolBar() = default;

void CPlaybackToolBar::ChangeViewType(PlaybackViewType type)
{
    m_viewType = type;
    m_ui->m_fileTypeWidget->setVisible(type != PLAYBACK_VIEW_TIMELINE);
    m_ui->m_timerTypeWidget->setVisible(type == PLAYBACK_VIEW_TIMELINE);
}

void CPlaybackToolBar::SetTimerPeriod(unsigned int *colours)
{
    m_ui->m_timerTypeWidget->SetTimePeriod(colours);
}

void CPlaybackToolBar::SetTimerSliderPose(short &hour, short &minute, short &second)
{
    m_ui->m_timerTypeWidget->SetCurrentTime(hour, minute, second);
}

void CPlaybackToolBar::GetSelectedTime(short &startHour, short &startMinute, short &startSecond,
                                       short &endHour, short &endMinute, short &endSecond)
{
    m_ui->m_timerTypeWidget->GetSelectedTime(startHour, startMinute, startSecond, endHour, endMinute,
                                             endSecond);
}

void CPlaybackToolBar::setProgressValue(int value)
{
    // Positions that arrive between press and release are dropped, not stored; the next one after
    // the release moves the thumb again.
    if (!m_progressHeld)
        m_ui->m_fileTypeWidget->setValue(value);
}

void CPlaybackToolBar::setVoiceValue(int value)
{
    // The slider limits the value to its range of 1 to 10, so 0 becomes 1.
    m_ui->m_audioSlider->setValue(value);
}

void CPlaybackToolBar::setWndBtnState(Btn_type_EX type, int state)
{
    // setChecked does not emit clicked, so showing a state here never sends a command back to the
    // container. Types without a case are ignored.
    switch (type) {
    case BTN_RECORD:
        // -1 disables the button and keeps its check mark. The other states only set the mark;
        // setBtnStatus with control true enables the button again.
        if (state == -1)
            m_ui->m_saveBtn->setEnabled(false);
        else
            m_ui->m_saveBtn->setChecked(state != 0);
        break;
    case BTN_AUDIO:
        m_ui->m_audioBtn->setPicIcon(state == 0 ? QStringLiteral("unaudio") : QStringLiteral("audio"), false,
                                     kIconFile);
        m_ui->m_audioBtn->setChecked(state != 0);
        // The volume can be changed only while sound is on.
        m_ui->m_audioSlider->setEnabled(state != 0);
        break;
    case BTN_PLAY_PAUSE:
        m_ui->m_playBtn->setChecked(state != 0);
        break;
    default:
        break;
    }
}

void CPlaybackToolBar::setBtnStatus(bool control, bool audio)
{
    const Ui_CPlaybackToolBar &ui = *m_ui;
    // Losing control puts the strips back to an empty day at its start. The progress strip is set
    // directly, so this reset works even while m_progressHeld is true.
    if (!control) {
        ui.m_saveBtn->setChecked(false);
        ui.m_playBtn->setChecked(false);
        ui.m_fileTypeWidget->setValue(0);
        ui.m_timerTypeWidget->SetCurrentTime(0, 0, 0);
        // A local vector is enough because the timeline widget copies the colours before it
        // returns.
        const std::vector<unsigned int> grey(kDaySeconds, kNoRecording);
        ui.m_timerTypeWidget->SetTimePeriod(grey.data());
    }
    // Clears the sound button's icon and check mark too, which disabling alone would leave showing
    // sound as on.
    if (!audio)
        setWndBtnState(BTN_AUDIO, 0);
    // The open and switch buttons are left out, so a file can be opened and the strip changed
    // without control.
    for (CVideoPicButton *button :
         {ui.m_playBtn, ui.m_stopBtn, ui.m_quickBtn, ui.m_slowBtn, ui.m_saveBtn, ui.m_screenshotBtn})
        button->setEnabled(control);
    ui.m_fileTypeWidget->setEnabled(control);
    ui.m_audioBtn->setEnabled(audio);
    ui.m_audioSlider->setEnabled(audio);
}

void CPlaybackToolBar::OnWndBtnClicked()
{
    // sender() is null when this is called directly and not through a signal, and then nothing
    // happens.
    QObject *button = sender();
    if (!button)
        return;
    const Ui_CPlaybackToolBar &ui = *m_ui;
    if (button == ui.m_audioBtn) {
        // The click has already flipped the button; this brings its icon and the volume slider
        // into line before the container hears of it.
        setWndBtnState(BTN_AUDIO, ui.m_audioBtn->isChecked() ? 1 : 0);
        emit wndBtnClicked(BTN_AUDIO);
        return;
    }
    if (button == ui.m_typeBtn) {
        // The view is switched before the signal, so a listener finds the new strip already shown.
        ChangeViewType(m_viewType == PLAYBACK_VIEW_PROGRESS ? PLAYBACK_VIEW_TIMELINE
                                                            : PLAYBACK_VIEW_PROGRESS);
        emit wndBtnClicked(BTN_SWITCH_VIEW);
        return;
    }
    const std::pair<QObject *, Btn_type_EX> kinds[] = {
        {ui.m_playBtn, BTN_PLAY_PAUSE}, {ui.m_slowBtn, BTN_SLOW},      {ui.m_stopBtn, BTN_CLOSE},
        {ui.m_quickBtn, BTN_FAST},      {ui.m_openBtn, BTN_OPEN_FILE}, {ui.m_screenshotBtn, BTN_CAPTURE},
        {ui.m_saveBtn, BTN_RECORD}};
    // A button outside the table emits nothing.
    for (const auto &kind : kinds)
        if (kind.first == button)
            emit wndBtnClicked(kind.second);
}

void CPlaybackToolBar::slot_sliderPresed()
{
    m_progressHeld = true;
}

void CPlaybackToolBar::slot_onBtnRelease()
{
    // The flag is cleared before the signal, so a listener that answers with setProgressValue is
    // not ignored.
    const int value = m_ui->m_fileTypeWidget->value();
    m_progressHeld = false;
    emit playposeChanged(value);
}

QString CPlaybackToolBar::ToolTip(QObject *button) const
{
    const Ui_CPlaybackToolBar &ui = *m_ui;
    // The speed of the container's active pane.
    auto speed = [this] {
        // The cast gives null when the parent is not a CViewPane, and the tip then shows its label
        // without a speed.
        const auto *container = qobject_cast<const CViewPane *>(parentWidget());
        return container ? container->GetSpeedInfo() : QString();
    };
    // Names what the next click does: a checked button means playing, so it offers Pause.
    if (button == ui.m_playBtn)
        return PaneTr(ui.m_playBtn->isChecked() ? "Wnd.Pause" : "Wnd.Play");
    if (button == ui.m_slowBtn)
        return PaneTr("Wnd.Slow:") + speed();
    if (button == ui.m_quickBtn)
        return PaneTr("Wnd.Quick:") + speed();
    const std::pair<QObject *, const char *> keys[] = {{ui.m_stopBtn, QT_TR_NOOP("Wnd.Stop")},
                                                       {ui.m_openBtn, QT_TR_NOOP("Wnd.Open")},
                                                       {ui.m_screenshotBtn, QT_TR_NOOP("Wnd.Snap")},
                                                       {ui.m_saveBtn, QT_TR_NOOP("Wnd.Record")},
                                                       {ui.m_typeBtn, QT_TR_NOOP("Wnd.Switch Bar")}};
    for (const auto &key : keys)
        if (key.first == button)
            return PaneTr(key.second);
    // An empty text tells eventFilter to show no tip.
    return QString();
}

bool CPlaybackToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        // The text is built at each entry, so it follows the current speed and play state; a
        // change while the pointer rests on the button shows at the next entry.
        const QString text = ToolTip(watched);
        if (!text.isEmpty())
            QToolTip::showText(QCursor::pos(), text);
    } else if (event->type() == QEvent::Leave) {
        QToolTip::hideText();
    }
    // The base class does not consume the event, so the button still gets its own enter and leave
    // handling.
    return QFrame::eventFilter(watched, event);
}
