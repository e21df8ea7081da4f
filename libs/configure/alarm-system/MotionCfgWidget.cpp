/*
 * Fits the shared linkage page to the motion detection record by supplying the title, the selector
 * texts and the address of each channel's entry. The constructor that takes a code first builds
 * the form and its rows, then zeroes the record and hands it to the base, and only then binds the
 * controls with InitCtrl.
 */
#include "MotionCfgWidget.h"

#include "ui_AlarmLinkageForm.h"

#include "PageHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

namespace wdconf {

CMotionCfgWidget::CMotionCfgWidget(QWidget *parent) : CAlarmLinkagePage(parent)
{
    SetUpForm("CMotionCfgWidget", "m_lbChannel", "m_cmbChannel", false);
}

CMotionCfgWidget::CMotionCfgWidget(QWidget *parent, int code) : CAlarmLinkagePage(parent)
{
    m_nCmd = code;
    SetUpForm("CMotionCfgWidget", "m_lbChannel", "m_cmbChannel", false);
    InitUi();
    // Sized before m_pParam is taken: that pointer goes straight into the vector, so resizing it
    // later would leave m_pParam dangling.
    m_record.assign(kMotionRecordBytes, 0);
    m_pParam = m_record.data();
    InitCtrl();
    ConnectForm();
}

void CMotionCfgWidget::Translate()
{
    m_form->m_lbSelector->setText(ConfTr("Config.Channel"));
    TranslateLinkage();
}

void CMotionCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.MotionDetectConfig"));
    verticalLayout->addWidget(m_form->m_top);
    Translate();
    BuildSelectorAndRows(kLinkMinHoldSeconds);
}

QString CMotionCfgWidget::SelectorText(int index) const
{
    return tr("%1%2").arg(ConfTr("Channel")).arg(index + 1);
}

unsigned char *CMotionCfgWidget::Entry(int index)
{
    // Set 0 only, whatever set the header names.
    if (m_record.empty() || index < 0 || index >= kMotionEntries)
        return nullptr;
    // Entries lie back to back after the 16-byte header: index 0 starts at byte 16, index 1 one
    // entry size later.
    return m_record.data() + kMotionHeaderBytes + index * kMotionEntryBytes;
}

} // namespace wdconf
