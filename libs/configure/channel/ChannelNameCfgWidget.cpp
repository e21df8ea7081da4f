/*
 * Edits the name, on-screen switches and on-screen positions of one local channel at a time,
 * inside a record with an entry per channel. Building the page fills the channel list, zeroes the
 * record and binds the name and position controls to the selected entry, while the two show
 * switches are copied by hand whenever values move between record and form. Choosing a channel
 * moves the bindings to its entry and then reads it from the device. New positions come from a
 * dialog and wait in hidden spin boxes, from which the bindings carry them to the record.
 */
#include "ChannelNameCfgWidget.h"

#include "ui_ChannelNameCfgWidget.h"

#include "ConfigureWidget.h"
#include "GlobalConfData.h"
#include "ModalSeam.h"
#include "OSDPlaseSetDlg.h"
#include "PageHelpers.h"
#include "PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace wdconf {
CChannelNameCfgWidget::CChannelNameCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CChannelNameCfgWidget>())
{
    m_ui->setupUi(this);
    // A QSpinBox stops at 99 by default and cuts larger values, so the range is widened before a
    // position is set.
    for (QSpinBox *spin : {m_ui->m_spinNmLeft, m_ui->m_spinNmTop, m_ui->m_spinTmLeft, m_ui->m_spinTmTop})
        spin->setRange(0, kOsdSpace);
}

// InitUi has to run before InitCtrl, because it selects channel 0, whose entry InitCtrl binds. No
// configuration is read here: the record stays zeroed until the first slot_GetDevConfig.
CChannelNameCfgWidget::CChannelNameCfgWidget(QWidget *parent, int code) : CChannelNameCfgWidget(parent)
{
    m_nCmd = code;
    InitUi();
    InitData();
    InitCtrl();
    connect(m_ui->m_cmbChannel, qOverload<int>(&QComboBox::activated), this,
            &CChannelNameCfgWidget::slot_acitveChannel);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_ui->m_btnSet, &QToolButton::clicked, this, &CChannelNameCfgWidget::slot_btnSet);
}

// Defined where the form's type is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
CChannelNameCfgWidget::~CChannelNameCfgWidget() = default;

void CChannelNameCfgWidget::InitData()
{
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
}

void CChannelNameCfgWidget::Translate()
{
    m_ui->m_lbChannel->setText(ConfTr("Config.OSD.Channel"));
    m_ui->m_lbOSD->setText(ConfTr("Config.OSD.ChannelName"));
    m_ui->m_lbNameOsdEnable->setText(ConfTr("Config.OSD.NameEnable"));
    m_ui->m_lbtmOsdEnable->setText(ConfTr("Config.OSD.TimeEnable"));
    m_ui->m_btnSet->setText(ConfTr("Config.Set"));
    m_ui->m_btnSave->setText(ConfTr("Config.Save"));
    m_ui->m_btnRefresh->setText(ConfTr("Config.Refresh"));
    const QString left = ConfTr("Config.OSD.Left(0-8192)");
    const QString top = ConfTr("Config.OSD.Top(0-8192)");
    m_ui->m_lbleft->setText(left);
    m_ui->m_lbTmLeft->setText(left);
    m_ui->m_lbtop->setText(top);
    m_ui->m_lbTmTop->setText(top);
    // The positions are placed in the dialog, never typed.
    for (QWidget *hidden :
         {static_cast<QWidget *>(m_ui->m_lbleft), static_cast<QWidget *>(m_ui->m_spinNmLeft),
          static_cast<QWidget *>(m_ui->m_lbtop), static_cast<QWidget *>(m_ui->m_spinNmTop),
          static_cast<QWidget *>(m_ui->m_lbTmLeft), static_cast<QWidget *>(m_ui->m_spinTmLeft),
          static_cast<QWidget *>(m_ui->m_lbTmTop), static_cast<QWidget *>(m_ui->m_spinTmTop)})
        hidden->hide();
}

void CChannelNameCfgWidget::InitUi()
{
    InitFormPage(QT_TR_NOOP("Config.OSDInfoCfg"), m_ui->widget);
    m_ui->m_btnSet->setStyleSheet(
        CGlobalConfData::ButtonPicturesSheet({QStringLiteral("QToolButton")}, false));

    m_ui->m_cmbChannel->clear();
    // The record holds 32 entries: local channels beyond them are not offered.
    AddChannelItems(m_ui->m_cmbChannel, std::clamp(LocalChannels(), 0, kOsdChannels), false);
    m_nSelChannel = 0;
}

// The clamp keeps the address inside the record whatever the selection: -1 gives entry 0, 40 gives
// entry 31.
unsigned char *CChannelNameCfgWidget::Entry()
{
    const int channel = std::clamp(m_nSelChannel, 0, kOsdChannels - 1);
    return m_record + kOsdHeaderBytes + channel * kOsdEntryBytes;
}

// The bindings hold addresses, not a channel number, so this must run again each time
// m_nSelChannel changes. The two show bytes are not bound here; SetParamToWnd and SetWndToParam
// copy them.
void CChannelNameCfgWidget::InitCtrl()
{
    unsigned char *entry = Entry();
    AddCtrXType(ConfControlId(m_ui->m_editName), XC_LINEEDIT, entry + kOsdNameOffset, XT_UTF8, kOsdNameBytes,
                nullptr, 0, nullptr, 0);
    const struct {
        QSpinBox *spin;
        int offset;
    } positions[] = {{m_ui->m_spinNmLeft, kOsdNameLeftOffset},
                     {m_ui->m_spinNmTop, kOsdNameTopOffset},
                     {m_ui->m_spinTmLeft, kOsdTimeLeftOffset},
                     {m_ui->m_spinTmTop, kOsdTimeTopOffset}};
    for (const auto &position : positions)
        AddCtrXType(ConfControlId(position.spin), XC_SPINBOX, entry + position.offset, XT_INT32, 0, nullptr,
                    0, nullptr, 0);
}

bool CChannelNameCfgWidget::HasChannels() const
{
    return m_ui->m_cmbChannel->count() > 0;
}

void CChannelNameCfgWidget::slot_GetDevConfig(int nType)
{
    // A device without local channels has no entry to read.
    GetLocalChannelConfig(nType, HasChannels());
}

void CChannelNameCfgWidget::slot_SetDevConfig()
{
    // Entry() falls back to entry 0 even with an empty list, so the save has to stop here or it
    // would go on for a channel the device does not have.
    if (!HasChannels()) {
        ConfNotice(QT_TR_NOOP("Config.tip.No local channel"));
        return;
    }
    CConfigureBase::slot_SetDevConfig();
}

bool CChannelNameCfgWidget::SetParamToWnd()
{
    CConfigureBase::SetParamToWnd();
    const unsigned char *entry = Entry();
    // A non-zero byte of whatever value counts as shown; SetWndToParam writes back exactly 1 or 0.
    m_ui->m_ckOsdTime->setChecked(entry[kOsdTimeShowOffset] != 0);
    m_ui->m_ckosdName->setChecked(entry[kOsdNameShowOffset] != 0);
    return true;
}

bool CChannelNameCfgWidget::SetWndToParam()
{
    unsigned char *entry = Entry();
    entry[kOsdTimeShowOffset] = m_ui->m_ckOsdTime->isChecked() ? 1 : 0;
    entry[kOsdNameShowOffset] = m_ui->m_ckosdName->isChecked() ? 1 : 0;
    return CConfigureBase::SetWndToParam();
}

void CChannelNameCfgWidget::slot_acitveChannel(int index)
{
    if (index < 0 || index >= m_ui->m_cmbChannel->count())
        return;
    // The item's index serves as the channel number, so the list must stay in channel order from
    // 0. It is set before InitCtrl, which binds the entry it selects.
    m_nSelChannel = index;
    InitCtrl();
    CConfigureBase::slot_GetDevConfig(1);
    // After a failed read the controls show this channel's entry as held,
    // never the previous channel's values.
    if (m_nLastResult != 0)
        SetParamToWnd();
}

void CChannelNameCfgWidget::slot_btnSet()
{
    // The dialog starts from the positions in the record but from the switches as they stand on
    // the form, so an unsaved tick already counts.
    const unsigned char *entry = Entry();
    COSDPlaseSetDlg dialog(this);
    dialog.SetInitNameOsdPose(ConfLoad<std::int32_t>(entry + kOsdNameLeftOffset),
                              ConfLoad<std::int32_t>(entry + kOsdNameTopOffset),
                              m_ui->m_ckosdName->isChecked());
    dialog.SetInitTimeOsdPose(ConfLoad<std::int32_t>(entry + kOsdTimeLeftOffset),
                              ConfLoad<std::int32_t>(entry + kOsdTimeTopOffset),
                              m_ui->m_ckOsdTime->isChecked());
    if (ConfModalRunner().Exec(dialog) != QDialog::Accepted)
        return;
    // Only the spin boxes change here. The record keeps the old positions until the bound controls
    // are copied into it, and a cancelled dialog changes nothing.
    m_ui->m_spinNmLeft->setValue(dialog.NameLeft());
    m_ui->m_spinNmTop->setValue(dialog.NameTop());
    m_ui->m_spinTmLeft->setValue(dialog.TimeLeft());
    m_ui->m_spinTmTop->setValue(dialog.TimeTop());
}

CConfigureBase *CreateChannelNameCfgWidget(QWidget *window, int code)
{
    return new CChannelNameCfgWidget(window, code);
}

} // namespace wdconf
