/*
 * Turns button clicks and slider moves on the tool page into signals for the live page host, and
 * mirrors the state of one pane back into the controls. RefreshChannelPage copies a pane's flags
 * under its lock and, if the pane is live, remembers its number in m_pane. The click and slider
 * slots send that number with an action code or a volume. The page does not change the pane record
 * itself, so it has to be refreshed again to show a new state.
 */
#include "ChannelContralWidget.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LivePageHost.h"
#include "PageHost.h"
#include "PictureButton.h"
#include "ui_ChannelContralWidget.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

CChannelContralWidget::CChannelContralWidget(QWidget *parent, QWidget *mainWindow) :
    QWidget(parent), m_ui(std::make_unique<Ui_CChannelContralWidget>())
{
    m_ui->setupUi(this);
    // In code: uic cannot pick one of QLabel::setNum's overloads.
    connect(m_ui->m_SlidermVolume, &QSlider::valueChanged, m_ui->m_lbVolumeValue,
            qOverload<int>(&QLabel::setNum));

    // The controls start disabled; the refresh at the end of the constructor enables them if the
    // active pane is live.
    EnableWindow(false);
    translation();

    CGlobalAppData *app = CGlobalAppData::Instance();
    m_ui->m_btnStop->setIcon(QIcon(app->GetIconPath(QStringLiteral("stop"), QStringLiteral("MainWnd"))));
    m_ui->m_btnScreenshot->setIcon(
        QIcon(app->GetIconPath(QStringLiteral("snapshot"), QStringLiteral("MainWnd"))));
    app->SetBtnPicState(m_ui->m_btnRecord, QStringLiteral("MainWig_onOFF_Chk"), CAppSkin::kPictureFile);
    app->SetBtnPicState(m_ui->m_btnListenning, QStringLiteral("MainWig_onOFF_Chk"), CAppSkin::kPictureFile);
    m_ui->m_SlidermVolume->setStyleSheet(
        QStringLiteral(
            "QSlider::groove{border: 1px solid #999999;border-radius:3px;height: 5px;\t\t\t"
            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(175, 175, 175), stop:1 "
            "rgb(255, 255, 255));margin: 2px 0;}\tQSlider::handle{border-image: url(%1);width: "
            "23px;margin: -3px -1;}")
            .arg(app->GetIconPath(QStringLiteral("slideBlock"), QStringLiteral("MainWnd"))));

    connect(m_ui->m_btnRecord, &QToolButton::clicked, this, &CChannelContralWidget::slot_onRecordClick);
    connect(m_ui->m_btnScreenshot, &QToolButton::clicked, this, &CChannelContralWidget::slot_onCaptureClick);
    connect(m_ui->m_btnListenning, &QToolButton::clicked, this, &CChannelContralWidget::slot_onAudioClick);
    connect(m_ui->m_btnStop, &QToolButton::clicked, this, &CChannelContralWidget::slot_onStopClick);
    connect(m_ui->m_SlidermVolume, &QSlider::valueChanged, this, &CChannelContralWidget::slot_OnSliderMove);
    ConnectToHost<ILivePageHost>(this, &CChannelContralWidget::sig_viewpanemessage, mainWindow,
                                 &ILivePageHost::slot_ViewPaneMessage);
    ConnectToHost<ILivePageHost>(this, &CChannelContralWidget::sig_setVoice, mainWindow,
                                 &ILivePageHost::slot_setDecVoice);
    RefreshChannelPage(app->activeWnd.load());
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
CChannelContralWidget::~CChannelContralWidget() = default;

void CChannelContralWidget::translation()
{
    m_ui->m_lbRecord->setText(Tr("Tools.Record"));
    m_ui->m_lbStop->setText(Tr("Tools.Stop"));
    m_ui->m_lbScreenshot->setText(Tr("Tools.Screenshot"));
    m_ui->m_lbListenning->setText(Tr("Tools.Listenning"));
    m_ui->m_lbVolume->setText(Tr("Tools.Volume:"));
}

// Switches the five controls one by one and leaves the captions and the page itself alone.
void CChannelContralWidget::EnableWindow(bool enable)
{
    m_ui->m_btnRecord->setEnabled(enable);
    m_ui->m_btnListenning->setEnabled(enable);
    m_ui->m_btnScreenshot->setEnabled(enable);
    m_ui->m_btnStop->setEnabled(enable);
    m_ui->m_SlidermVolume->setEnabled(enable);
}

// A pane number without a record leaves the page as it was. For a pane that is not live the
// controls are cleared and disabled, while m_pane keeps the last live pane.
void CChannelContralWidget::RefreshChannelPage(int pane)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return;
    // The flags are copied out so that the lock is released before any widget is touched.
    bool live = false;
    bool recording = false;
    bool audio = false;
    {
        auto lock = info->Lock();
        live = info->state == CPlayWndInfo::STATE_LIVE;
        recording = info->recording != 0;
        audio = info->audioOn != 0;
    }
    if (live) {
        m_pane = pane;
        EnableWindow(true);
        // setChecked does not emit clicked, so showing the state here sends no action back to the
        // host.
        m_ui->m_btnRecord->setChecked(recording);
        m_ui->m_btnListenning->setChecked(audio);
        // Has to follow EnableWindow(true), which also enables the slider: the volume can be moved
        // only while the pane's audio is on.
        m_ui->m_SlidermVolume->setEnabled(audio);
    } else {
        m_ui->m_btnRecord->setChecked(false);
        m_ui->m_btnListenning->setChecked(false);
        EnableWindow(false);
    }
}

void CChannelContralWidget::slot_onAudioClick()
{
    // m_pane is -1 until a refresh has found a live pane, and until then the buttons stay disabled
    // unless EnableWindow is called from outside.
    emit sig_viewpanemessage(m_pane, BTN_AUDIO);
}

void CChannelContralWidget::slot_onRecordClick()
{
    emit sig_viewpanemessage(m_pane, BTN_RECORD);
}

void CChannelContralWidget::slot_onStopClick()
{
    emit sig_viewpanemessage(m_pane, BTN_CLOSE);
}

void CChannelContralWidget::slot_onCaptureClick()
{
    emit sig_viewpanemessage(m_pane, BTN_CAPTURE);
}

void CChannelContralWidget::slot_OnSliderMove(int value)
{
    emit sig_setVoice(m_pane, value);
}

void CChannelContralWidget::slot_SetPose(int value)
{
    m_ui->m_SlidermVolume->setValue(value);
}
