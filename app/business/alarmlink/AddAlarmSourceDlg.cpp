/*
 * Runs a small modal form that turns a device choice and a channel choice into a device id, a kind
 * and a channel number counted from 0 within that kind. Choosing a device refills the second combo
 * with its video channels first and its alarm inputs after them, and OK works the number back out
 * of the chosen position. Filling and reading must therefore keep the same order and the same
 * bounded counts.
 */
#include "AddAlarmSourceDlg.h"

#include "AlarmLinkHelpers.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PictureButton.h"
#include "ui_AddAlarmSourceDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

CAddAlarmSourceDlg::CAddAlarmSourceDlg(QWidget *parent)
    : CTitleDialog(parent), m_ui(std::make_unique<Ui_CAddAlarmSourceDlg>())
{
    auto *frame = new QFrame(this);
    m_ui->setupUi(frame);
    const CGlobalAppData *app = CGlobalAppData::Instance();
    for (CPictureButton *button : {m_ui->m_btnOk, m_ui->m_btnCancel})
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
    bodyLayout()->addWidget(frame);
    resize(279, 120);
    setMinimumHeight(90);
    setMaximumHeight(200);

    frame->setStyleSheet(QStringLiteral("QFrame#CAddAlarmSourceDlg{%1}")
                             .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/POP_BKGround"),
                                                       CAppSkin::kOemStyleFile)));
    Translate();
    // The device list is filled before the signals are connected, so filling it does not run
    // slot_DeviceChanged.
    init();
    initSignals();
}

// Defined here because the unique_ptr needs the complete Ui type, which the header only
// forward-declares.
CAddAlarmSourceDlg::~CAddAlarmSourceDlg() = default;

void CAddAlarmSourceDlg::Translate()
{
    setTitle(Tr("Alarm.Add Alarmlink Source"));
    m_ui->m_lbDevice->setText(Tr("Alarm.Device name"));
    m_ui->m_lbChannel->setText(Tr("Alarm.ChannelNo"));
    m_ui->m_btnOk->setText(Tr("Alarm.OK"));
    m_ui->m_btnCancel->setText(Tr("Alarm.Cancel"));
}

void CAddAlarmSourceDlg::init()
{
    CDataCenter *store = CDataCenter::Instance();
    m_ui->m_cmbDevice->clear();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo()))
        m_ui->m_cmbDevice->addItem(alarmlink::DeviceTitle(*device.get()), QVariant::fromValue<qlonglong>(device->id));
    // Adding the first entry to an empty combo makes it current, so the choice is taken back to
    // make the operator pick a device.
    m_ui->m_cmbDevice->setCurrentIndex(-1);
}

// Qt::UniqueConnection keeps a second call from connecting the same slots twice.
void CAddAlarmSourceDlg::initSignals()
{
    connect(m_ui->m_cmbDevice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAddAlarmSourceDlg::slot_DeviceChanged, Qt::UniqueConnection);
    connect(m_ui->m_btnOk, &CPictureButton::clicked, this, &CAddAlarmSourceDlg::slot_onOk, Qt::UniqueConnection);
    connect(m_ui->m_btnCancel, &CPictureButton::clicked, this, &CAddAlarmSourceDlg::reject, Qt::UniqueConnection);
}

void CAddAlarmSourceDlg::slot_DeviceChanged(int index)
{
    m_ui->m_cmbChannel->clear();
    // The old channels are already gone here, so with no device chosen the channel list stays
    // empty and OK is refused.
    if (index < 0)
        return;
    const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_ui->m_cmbDevice->itemData(index).toLongLong()));
    if (!device)
        return;
    const QString channel = Tr("Alarm.Channel");
    const QString input = Tr("Alarm.Alarm Channel");
    const int channels = alarmlink::BoundedCount(device->channelCount);
    const int inputs = alarmlink::BoundedCount(device->alarmInputs);
    // Each entry's data holds its kind, 0 for video and 1 for alarm input; its number follows from
    // its position.
    for (int n = 1; n <= channels; ++n)
        m_ui->m_cmbChannel->addItem(QStringLiteral("%1%2").arg(channel).arg(n), 0);
    for (int n = 1; n <= inputs; ++n)
        m_ui->m_cmbChannel->addItem(QStringLiteral("%1%2").arg(input).arg(n), 1);
    m_ui->m_cmbChannel->setCurrentIndex(-1);
}

void CAddAlarmSourceDlg::ShowMessage(const char *key)
{
    m_ui->m_lbMessages->setText(Tr("System.Prompt") + QLatin1Char(':') + Tr(key));
    m_ui->m_lbMessages->show();
}

// A refusal shows its reason in the message label and leaves the dialog open, so the fields count
// as a result only once accept() has run.
void CAddAlarmSourceDlg::slot_onOk()
{
    m_channel = 0;
    const int deviceIndex = m_ui->m_cmbDevice->currentIndex();
    const int channelIndex = m_ui->m_cmbChannel->currentIndex();
    if (deviceIndex < 0 || channelIndex < 0) {
        ShowMessage(QT_TR_NOOP("Tip.Please select the device and channel!"));
        return;
    }
    m_deviceId = m_ui->m_cmbDevice->itemData(deviceIndex).toLongLong();
    m_kind = m_ui->m_cmbChannel->itemData(channelIndex).toInt();
    if (m_kind == 0) {
        m_channel = channelIndex;
    } else {
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_deviceId));
        // Alarm inputs follow the video channels in the combo, so their count is subtracted: with
        // 16 channels, position 18 is input 2, listed as number 3. The count must be bounded just
        // as slot_DeviceChanged bounded it.
        if (device)
            m_channel = channelIndex - alarmlink::BoundedCount(device->channelCount);
    }
    if (CDataCenter::Instance()->ISAlarmSourceExist(m_deviceId, m_channel, m_kind)) {
        ShowMessage(QT_TR_NOOP("Tip.The alarm source is exist,please choose another source!"));
        return;
    }
    accept();
}
