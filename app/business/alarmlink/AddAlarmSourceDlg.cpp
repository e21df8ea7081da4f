#include "AddAlarmSourceDlg.h"

#include "AlarmLinkHelpers.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CAddAlarmSourceDlg::CAddAlarmSourceDlg(QWidget *parent)
    : CTitleDialog(parent)
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("CAddAlarmSourceDlg"));
    auto *body = new QVBoxLayout(m_frame);
    body->setContentsMargins(2, 2, 2, 2);
    auto *grid = new QGridLayout;
    m_lbDevice = new QLabel(m_frame);
    m_lbDevice->setObjectName(QStringLiteral("m_lbDevice"));
    m_cmbDevice = new QComboBox(m_frame);
    m_cmbDevice->setObjectName(QStringLiteral("m_cmbDevice"));
    m_cmbDevice->setMinimumWidth(100);
    m_lbChannel = new QLabel(m_frame);
    m_lbChannel->setObjectName(QStringLiteral("m_lbChannel"));
    m_cmbChannel = new QComboBox(m_frame);
    m_cmbChannel->setObjectName(QStringLiteral("m_cmbChannel"));
    grid->addWidget(m_lbDevice, 0, 0);
    grid->addWidget(m_cmbDevice, 0, 1);
    grid->addWidget(m_lbChannel, 1, 0);
    grid->addWidget(m_cmbChannel, 1, 1);
    body->addLayout(grid);
    m_lbMessages = new QLabel(m_frame);
    m_lbMessages->setObjectName(QStringLiteral("m_lbMessages"));
    m_lbMessages->setEnabled(false);
    m_lbMessages->setWordWrap(true);
    m_lbMessages->hide();
    body->addWidget(m_lbMessages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const CGlobalAppData *app = CGlobalAppData::Instance();
    m_btnOk = new CPictureButton(m_frame);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnCancel = new CPictureButton(m_frame);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    for (CPictureButton *button : {m_btnOk, m_btnCancel}) {
        button->setMaximumSize(76, 20);
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
        buttons->addWidget(button);
    }
    body->addLayout(buttons);
    bodyLayout()->addWidget(m_frame);
    resize(279, 120);
    setMinimumHeight(90);
    setMaximumHeight(200);

    m_frame->setStyleSheet(QStringLiteral("QFrame#CAddAlarmSourceDlg{%1}")
                               .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"),
                                                         CAppSkin::kOemStyleFile)));
    Translate();
    init();
    initSignals();
}

void CAddAlarmSourceDlg::Translate()
{
    setTitle(Tr("Alarm.Add Alarmlink Source"));
    m_lbDevice->setText(Tr("Alarm.Device name"));
    m_lbChannel->setText(Tr("Alarm.ChannelNo"));
    m_btnOk->setText(Tr("Alarm.OK"));
    m_btnCancel->setText(Tr("Alarm.Cancel"));
}

void CAddAlarmSourceDlg::init()
{
    CDataCenter *store = CDataCenter::Instance();
    m_cmbDevice->clear();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo()))
        m_cmbDevice->addItem(alarmlink::DeviceTitle(*device.get()), QVariant::fromValue<qlonglong>(device->id));
    m_cmbDevice->setCurrentIndex(-1);
}

void CAddAlarmSourceDlg::initSignals()
{
    connect(m_cmbDevice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAddAlarmSourceDlg::slot_DeviceChanged, Qt::UniqueConnection);
    connect(m_btnOk, &CPictureButton::clicked, this, &CAddAlarmSourceDlg::slot_onOk, Qt::UniqueConnection);
    connect(m_btnCancel, &CPictureButton::clicked, this, &CAddAlarmSourceDlg::reject, Qt::UniqueConnection);
}

void CAddAlarmSourceDlg::slot_DeviceChanged(int index)
{
    m_cmbChannel->clear();
    if (index < 0)
        return;
    const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_cmbDevice->itemData(index).toLongLong()));
    if (!device)
        return;
    const QString channel = Tr("Alarm.Channel");
    const QString input = Tr("Alarm.Alarm Channel");
    const int channels = alarmlink::BoundedCount(device->channelCount);
    const int inputs = alarmlink::BoundedCount(device->alarmInputs);
    for (int n = 1; n <= channels; ++n)
        m_cmbChannel->addItem(QStringLiteral("%1%2").arg(channel).arg(n), 0);
    for (int n = 1; n <= inputs; ++n)
        m_cmbChannel->addItem(QStringLiteral("%1%2").arg(input).arg(n), 1);
    m_cmbChannel->setCurrentIndex(-1);
}

void CAddAlarmSourceDlg::ShowMessage(const char *key)
{
    m_lbMessages->setText(Tr("System.Prompt") + QLatin1Char(':') + Tr(key));
    m_lbMessages->show();
}

void CAddAlarmSourceDlg::slot_onOk()
{
    m_channel = 0;
    const int deviceIndex = m_cmbDevice->currentIndex();
    const int channelIndex = m_cmbChannel->currentIndex();
    if (deviceIndex < 0 || channelIndex < 0) {
        ShowMessage(QT_TR_NOOP("Tip.Please select the device and channel!"));
        return;
    }
    m_deviceId = m_cmbDevice->itemData(deviceIndex).toLongLong();
    m_kind = m_cmbChannel->itemData(channelIndex).toInt();
    if (m_kind == 0) {
        m_channel = channelIndex;
    } else {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_deviceId));
        if (device)
            m_channel = channelIndex - alarmlink::BoundedCount(device->channelCount);
    }
    if (CDataCenter::Instance()->ISAlarmSourceExist(m_deviceId, m_channel, m_kind)) {
        ShowMessage(QT_TR_NOOP("Tip.The alarm source is exist,please choose another source!"));
        return;
    }
    accept();
}
