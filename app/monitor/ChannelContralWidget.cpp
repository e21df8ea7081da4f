#include "ChannelContralWidget.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LivePageHost.h"
#include "PageHost.h"
#include "PictureButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

CChannelContralWidget::CChannelContralWidget(QWidget *parent, QWidget *mainWindow) : QWidget(parent)
{
    setObjectName(QStringLiteral("CChannelContralWidget"));
    setWindowTitle(QStringLiteral("Form"));
    setMinimumHeight(110);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    const auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_lbRecord = label("m_lbRecord");
    m_btnRecord = new CPictureButton(this);
    m_btnRecord->setObjectName(QStringLiteral("m_btnRecord"));
    m_btnRecord->setCheckable(true);
    m_lbScreenshot = label("m_lbScreenshot");
    m_btnScreenshot = new QToolButton(this);
    m_btnScreenshot->setObjectName(QStringLiteral("m_btnScreenshot"));
    m_lbStop = label("m_lbStop");
    m_btnStop = new QToolButton(this);
    m_btnStop->setObjectName(QStringLiteral("m_btnStop"));
    m_btnStop->setCheckable(true);
    m_lbListenning = label("m_lbListenning");
    m_btnListenning = new CPictureButton(this);
    m_btnListenning->setObjectName(QStringLiteral("m_btnListenning"));
    m_btnListenning->setCheckable(true);
    for (QWidget *b : {static_cast<QWidget *>(m_btnRecord), static_cast<QWidget *>(m_btnScreenshot),
                       static_cast<QWidget *>(m_btnStop), static_cast<QWidget *>(m_btnListenning)})
        b->setFixedSize(31, 17);
    gridLayout->addWidget(m_lbRecord, 0, 0);
    gridLayout->addWidget(m_btnRecord, 0, 1);
    gridLayout->addWidget(m_lbScreenshot, 0, 2);
    gridLayout->addWidget(m_btnScreenshot, 0, 3);
    gridLayout->addWidget(m_lbStop, 1, 0);
    gridLayout->addWidget(m_btnStop, 1, 1);
    gridLayout->addWidget(m_lbListenning, 1, 2);
    gridLayout->addWidget(m_btnListenning, 1, 3);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_lbVolume = label("m_lbVolume");
    m_SlidermVolume = new QSlider(Qt::Horizontal, this);
    m_SlidermVolume->setObjectName(QStringLiteral("m_SlidermVolume"));
    m_SlidermVolume->setRange(1, 10);
    m_SlidermVolume->setPageStep(2);
    m_lbVolumeValue = label("m_lbVolumeValue");
    horizontalLayout->addWidget(m_lbVolume);
    horizontalLayout->addWidget(m_SlidermVolume);
    horizontalLayout->addWidget(m_lbVolumeValue);
    gridLayout->addLayout(horizontalLayout, 2, 0, 1, 4);
    connect(m_SlidermVolume, &QSlider::valueChanged, m_lbVolumeValue, qOverload<int>(&QLabel::setNum));

    m_pane = -1;
    EnableWindow(false);
    translation();

    CGlobalAppData *app = CGlobalAppData::Instance();
    m_btnStop->setIcon(QIcon(app->GetIconPath(QStringLiteral("stop"), QStringLiteral("MainWnd"))));
    m_btnScreenshot->setIcon(QIcon(app->GetIconPath(QStringLiteral("snapshot"), QStringLiteral("MainWnd"))));
    app->SetBtnPicState(m_btnRecord, QStringLiteral("MainWig_onOFF_Chk"), CAppSkin::kPictureFile);
    app->SetBtnPicState(m_btnListenning, QStringLiteral("MainWig_onOFF_Chk"), CAppSkin::kPictureFile);
    m_SlidermVolume->setStyleSheet(
        QStringLiteral("QSlider::groove{border: 1px solid #999999;border-radius:3px;height: 5px;\t\t\t"
                       "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(175, 175, 175), stop:1 "
                       "rgb(255, 255, 255));margin: 2px 0;}\tQSlider::handle{border-image: url(%1);width: "
                       "23px;margin: -3px -1;}")
            .arg(app->GetIconPath(QStringLiteral("slideBlock"), QStringLiteral("MainWnd"))));

    connect(m_btnRecord, &QToolButton::clicked, this, &CChannelContralWidget::slot_onRecordClick);
    connect(m_btnScreenshot, &QToolButton::clicked, this, &CChannelContralWidget::slot_onCaptureClick);
    connect(m_btnListenning, &QToolButton::clicked, this, &CChannelContralWidget::slot_onAudioClick);
    connect(m_btnStop, &QToolButton::clicked, this, &CChannelContralWidget::slot_onStopClick);
    connect(m_SlidermVolume, &QSlider::valueChanged, this, &CChannelContralWidget::slot_OnSliderMove);
    ConnectToHost<ILivePageHost>(this, &CChannelContralWidget::sig_viewpanemessage, mainWindow,
                                 &ILivePageHost::slot_ViewPaneMessage);
    ConnectToHost<ILivePageHost>(this, &CChannelContralWidget::sig_setVoice, mainWindow,
                                 &ILivePageHost::slot_setDecVoice);
    RefreshChannelPage(app->activeWnd.load());
}

void CChannelContralWidget::translation()
{
    m_lbRecord->setText(Tr("Tools.Record"));
    m_lbStop->setText(Tr("Tools.Stop"));
    m_lbScreenshot->setText(Tr("Tools.Screenshot"));
    m_lbListenning->setText(Tr("Tools.Listenning"));
    m_lbVolume->setText(Tr("Tools.Volume:"));
}

void CChannelContralWidget::EnableWindow(bool enable)
{
    m_btnRecord->setEnabled(enable);
    m_btnListenning->setEnabled(enable);
    m_btnScreenshot->setEnabled(enable);
    m_btnStop->setEnabled(enable);
    m_SlidermVolume->setEnabled(enable);
}

void CChannelContralWidget::RefreshChannelPage(int pane)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return;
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
        m_btnRecord->setChecked(recording);
        m_btnListenning->setChecked(audio);
        m_SlidermVolume->setEnabled(audio);
    } else {
        m_btnRecord->setChecked(false);
        m_btnListenning->setChecked(false);
        EnableWindow(false);
    }
}

void CChannelContralWidget::slot_onAudioClick()
{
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
    m_SlidermVolume->setValue(value);
}
