/*
 * Edits the alarm-input entries of one configuration record through a linkage form. The page owns
 * the record as a byte buffer; Entry() locates one entry in it, and the type box is bound to a
 * byte there. SetParamToWnd notes in m_heldType a type the box cannot show, and AfterControlsRead
 * writes it back, so unknown values survive editing.
 */
#include "AlarmInCfgWidget.h"

#include "ui_AlarmLinkageForm.h"

#include "PageHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace wdconf {

CAlarmInCfgWidget::CAlarmInCfgWidget(QWidget *parent) : CAlarmLinkagePage(parent)
{
    SetUpForm("CAlarmInCfgWidget", "m_lbAmarmin", "m_cmbAlarmIn", true);
}

CAlarmInCfgWidget::CAlarmInCfgWidget(QWidget *parent, int code) : CAlarmLinkagePage(parent)
{
    m_nCmd = code;
    SetUpForm("CAlarmInCfgWidget", "m_lbAmarmin", "m_cmbAlarmIn", true);
    InitUi();
    m_record.assign(kAlarmInRecordBytes, 0);
    // Taken after the buffer has its size; resizing m_record later could move the bytes and leave
    // this pointer dangling.
    m_pParam = m_record.data();
    InitCtrl();
    ConnectForm();
    // activated fires only on a user's choice, not on programmatic changes, so filling the box
    // keeps the held type.
    connect(m_form->m_cmbType, qOverload<int>(&QComboBox::activated), this, [this] { m_heldType = -1; });
}

void CAlarmInCfgWidget::Translate()
{
    m_form->m_lbSelector->setText(ConfTr("Config.Alarm.AlarmChannelIn"));
    m_form->m_lbType->setText(ConfTr("Config.Type"));
    TranslateLinkage();
}

void CAlarmInCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.AlarmInConfig"));
    verticalLayout->addWidget(m_form->m_top);
    Translate();
    BuildSelectorAndRows(0);
    const unsigned long types[2] = {0, 1};
    RemoveAll(ConfControlId(m_form->m_cmbType));
    InitComBox(ConfControlId(m_form->m_cmbType),
               {ConfTr("Config.Alarm.Always close"), ConfTr("Config.Alarm.Always open")}, 0, 0, types);
}

QString CAlarmInCfgWidget::EntryName(long code, int channel) const
{
    return channel < 0 ? CAlarmLinkagePage::EntryName(code, channel) : SelectorText(channel);
}

QString CAlarmInCfgWidget::SelectorText(int index) const
{
    return tr("%1%2").arg(ConfTr("AlarmChannel")).arg(index + 1);
}

unsigned char *CAlarmInCfgWidget::Entry(int index)
{
    // The one-argument constructor never sizes m_record, so callers must expect null.
    if (m_record.empty() || index < 0 || index >= kAlarmInEntries)
        return nullptr;
    return m_record.data() + kAlarmInHeaderBytes + index * kAlarmInEntryBytes;
}

void CAlarmInCfgWidget::BindOwnControls(unsigned char *entry)
{
    AddCtrXType(ConfControlId(m_form->m_cmbType), XC_COMBO_DATA, entry + kAlarmInType, XT_UINT8, nullptr, 0);
}

void CAlarmInCfgWidget::EnableOwnControls(bool enable)
{
    m_form->m_cmbType->setEnabled(enable);
}

bool CAlarmInCfgWidget::SetParamToWnd()
{
    const unsigned char *entry = Entry(SelectedEntry());
    if (!entry)
        return false;
    const int type = entry[kAlarmInType];
    // The box offers 0 and 1: a stored 5 is held as 5, a stored 1 gives -1, nothing held.
    m_heldType = m_form->m_cmbType->findData(QVariant::fromValue<qlonglong>(type)) < 0 ? type : -1;
    return CAlarmLinkagePage::SetParamToWnd();
}

void CAlarmInCfgWidget::AfterControlsRead(unsigned char *entry)
{
    if (m_heldType >= 0)
        entry[kAlarmInType] = static_cast<unsigned char>(m_heldType);
}

} // namespace wdconf
