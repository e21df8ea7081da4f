/*
 * Moves one entry of an alarm record between its raw bytes and the linkage form, for pages that
 * supply the entry's address and field offsets. InitCtrl ties each control to an address inside
 * the selected entry, SetParamToWnd shows the bytes, and SetWndToParam reads the controls back and
 * fills in the derived bytes. The bindings point into a single entry, so a new selection has to
 * rebind before values move. While "all" is selected the form works on entry 0, and saving copies
 * that entry over the others.
 */
#include "alarm-system/AlarmLinkagePage.h"

#include "ui_AlarmLinkageForm.h"

#include "ButtonArrange.h"
#include "ConfigureWidget.h"
#include "GlobalConfData.h"
#include "IntValidator.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "RecordTimeSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace wdconf {
namespace {

// The counts come from the device, while each target list has room for 32 bytes. Clamping here
// keeps every loop over a count inside its list: 40 becomes 32 and -1 becomes 0.
int LinkageClampCount(int count)
{
    return std::clamp(count, 0, kLinkTargets);
}

} // namespace

void CAlarmLinkagePage::SetUpForm(const char *formName, const char *selectorLabel, const char *selectorCombo,
                                  bool withType)
{
    ConfSetUpForm(*m_form, this);
    m_form->m_top->setObjectName(QLatin1String(formName));
    m_form->m_lbSelector->setObjectName(QLatin1String(selectorLabel));
    m_form->m_cmbSelector->setObjectName(QLatin1String(selectorCombo));
    if (withType)
        return;
    // The form object outlives these two widgets, so its pointers are nulled rather than left
    // dangling. Code that uses the type row must expect null on a page made without it.
    delete m_form->m_lbType;
    m_form->m_lbType = nullptr;
    delete m_form->m_cmbType;
    m_form->m_cmbType = nullptr;
    // Both boxes leave the grid before either is put back, because they trade cells. removeWidget
    // only drops the layout item; the widgets themselves and their parent stay.
    m_form->linkageGrid->removeWidget(m_form->m_ckMailsend);
    m_form->linkageGrid->removeWidget(m_form->m_ckScreenPrompt);
    m_form->linkageGrid->addWidget(m_form->m_ckScreenPrompt, 0, 0);
    m_form->linkageGrid->addWidget(m_form->m_ckMailsend, 0, 1);
}

CAlarmLinkagePage::CAlarmLinkagePage(QWidget *parent) :
    CConfigureBase(parent), m_form(std::make_unique<Ui_AlarmLinkageForm>())
{
}

// Defined here because the header only forward-declares Ui_AlarmLinkageForm, and unique_ptr needs
// the complete type to delete it.
CAlarmLinkagePage::~CAlarmLinkagePage() = default;

int CAlarmLinkagePage::EntryCount() const
{
    return LinkageClampCount(ChannelCount());
}

// Gives 0 while there is no configuration window, so the row simply gets no buttons and InitCtrl
// binds none.
int CAlarmLinkagePage::AlarmOutCount() const
{
    return LinkageClampCount(g_configWidget ? g_configWidget->SummaryValue(2) : 0);
}

int CAlarmLinkagePage::LinkChannelCount() const
{
    return LinkageClampCount(g_configWidget ? g_configWidget->SummaryValue(0) : 0);
}

// The "all" item stores the device's input count, not an index. With 16 inputs m_nSelChannel is
// then 16, one past the last input, so it must not be used to address the record directly.
int CAlarmLinkagePage::SelectedEntry() const
{
    if (IsChannelAll() || m_nSelChannel < 0 || m_nSelChannel >= kLinkTargets)
        return 0;
    return m_nSelChannel;
}

// The caller picks the lower bound of the alarm output delay's validator; the upper bound is 300
// for both delays. Run this before InitCtrl, which asks the button rows for the buttons created
// here.
void CAlarmLinkagePage::BuildSelectorAndRows(int alarmOutValidatorBottom)
{
    m_form->m_edAlarmoutDelay->setValidator(
        new CIntValidator(alarmOutValidatorBottom, 300, m_form->m_edAlarmoutDelay));
    m_form->m_edRecodDelay->setValidator(new CIntValidator(0, 300, m_form->m_edRecodDelay));
    m_form->m_cmbSelector->clear();
    const int entries = EntryCount();
    for (int i = 0; i < entries; ++i)
        m_form->m_cmbSelector->addItem(SelectorText(i), i);
    // The "all" item carries the device's count, which is what the base's
    // all-channel test compares with.
    m_form->m_cmbSelector->addItem(ConfTr("Config.All"), ChannelCount());
    // setCurrentIndex does not emit activated, so slot_currentIndex will not run and the selected
    // channel is set by hand. When there are no inputs to list, item 0 is the "all" item.
    m_form->m_cmbSelector->setCurrentIndex(0);
    m_nSelChannel = m_form->m_cmbSelector->itemData(0).toInt();

    m_form->m_btnAlarmoutWidget->SetButtonNumbers(AlarmOutCount());
    m_form->m_btnCaptureWidget->SetButtonNumbers(LinkChannelCount());
    m_form->m_btnRecordWidget->SetButtonNumbers(LinkChannelCount());
    m_form->m_btnTurnWidget->SetButtonNumbers(LinkChannelCount());
}

void CAlarmLinkagePage::TranslateLinkage()
{
    m_form->m_ckEnable->setText(ConfTr("Config.Enable"));
    m_form->m_ckMailsend->setText(ConfTr("Config.Alarm.Mail send"));
    m_form->m_ckScreenPrompt->setText(ConfTr("Config.Alarm.Screen Prompt"));
    m_form->m_lbTimeSet->setText(ConfTr("Config.Alarm.TimeSet"));
    m_form->m_btnTimeset->setText(ConfTr("Config.Set"));
    m_form->m_ckAlarmOut->setText(ConfTr("Config.Alarm out"));
    m_form->m_lbAlarmoutDelay->setText(ConfTr("Config.Alarm.AlarmOutDelay(10-300)"));
    m_form->m_recordDelay->setText(ConfTr("Config.Alarm.Record Delay"));
    m_form->m_ckRecord->setText(ConfTr("Config.Alarm.Record"));
    m_form->m_ckTurn->setText(ConfTr("Config.Alarm.Tour"));
    m_form->m_ckSnap->setText(ConfTr("Config.Alarm.Snap"));
    m_form->m_btnSave->setText(ConfTr("Config.Save"));
    m_form->m_btnRefresh->setText(ConfTr("Config.Refresh"));
}

// The boxes are connected through clicked and the selector through activated, which fire for the
// operator only. SetParamToWnd can therefore call setChecked without the "all" slots overwriting
// the target buttons.
void CAlarmLinkagePage::ConnectForm()
{
    m_form->groupBox_2->setStyleSheet(
        CGlobalConfData::ButtonPicturesSheet({QStringLiteral("QToolButton#m_btnTimeset")}, false));
    connect(m_form->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_form->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_form->m_cmbSelector, qOverload<int>(&QComboBox::activated), this,
            &CAlarmLinkagePage::slot_currentIndex);
    connect(m_form->m_btnTimeset, &QToolButton::clicked, this, &CAlarmLinkagePage::slot_TimeSet);
    connect(m_form->m_edAlarmoutDelay, &QLineEdit::editingFinished, this,
            &CAlarmLinkagePage::slot_editFinish);
    connect(m_form->m_edRecodDelay, &QLineEdit::editingFinished, this, &CAlarmLinkagePage::slot_editFinish);
    connect(m_form->m_ckAlarmOut, &QCheckBox::clicked, this, &CAlarmLinkagePage::slot_CkAlarmout);
    connect(m_form->m_ckRecord, &QCheckBox::clicked, this, &CAlarmLinkagePage::slot_CkRecord);
    connect(m_form->m_ckSnap, &QCheckBox::clicked, this, &CAlarmLinkagePage::slot_CkSnap);
    connect(m_form->m_ckTurn, &QCheckBox::clicked, this, &CAlarmLinkagePage::slot_CkTurn);
    connect(m_form->m_ckEnable, &QCheckBox::clicked, this, &CAlarmLinkagePage::slot_click_enable_checkbox);
}

// Every address lies in the entry selected at this moment. As an example, the record button of
// channel index 5 is tied to byte 49 + 5 = 54 of the linkage block, which in an alarm input entry
// is byte 1184 + 54 = 1238.
void CAlarmLinkagePage::InitCtrl()
{
    unsigned char *entry = Entry(SelectedEntry());
    if (!entry)
        return;
    unsigned char *link = entry + LinkageOffset();
    AddCtrXType(ConfControlId(m_form->m_ckEnable), XC_CHECKBOX, entry + EnableOffset(), XT_UINT8, nullptr, 0);
    AddCtrXType(ConfControlId(m_form->m_ckScreenPrompt), XC_CHECKBOX, link + kLinkScreenPrompt, XT_UINT8,
                nullptr, 0);
    AddCtrXType(ConfControlId(m_form->m_ckMailsend), XC_CHECKBOX, link + kLinkMailSend, XT_UINT8, nullptr, 0);
    // The delays are 64-bit values: this one fills bytes 40 to 47, right up to the record "any"
    // byte at 48. A change of width would spill into that byte.
    AddCtrXType(ConfControlId(m_form->m_edAlarmoutDelay), XC_LINEEDIT, link + kLinkAlarmOutDelay, XT_INT64,
                nullptr, 0);
    AddCtrXType(ConfControlId(m_form->m_edRecodDelay), XC_LINEEDIT, link + kLinkRecordDelay, XT_INT64,
                nullptr, 0);
    for (int k = 0; k < AlarmOutCount(); ++k)
        AddCtrXType(ConfControlId(m_form->m_btnAlarmoutWidget->Button(k)), XC_BUTTON,
                    link + kLinkAlarmOut + k, XT_UINT8, nullptr, 0);
    for (int k = 0; k < LinkChannelCount(); ++k) {
        AddCtrXType(ConfControlId(m_form->m_btnCaptureWidget->Button(k)), XC_BUTTON, link + kLinkSnap + k,
                    XT_UINT8, nullptr, 0);
        AddCtrXType(ConfControlId(m_form->m_btnTurnWidget->Button(k)), XC_BUTTON, link + kLinkTour + k,
                    XT_UINT8, nullptr, 0);
        AddCtrXType(ConfControlId(m_form->m_btnRecordWidget->Button(k)), XC_BUTTON, link + kLinkRecord + k,
                    XT_UINT8, nullptr, 0);
    }
    BindOwnControls(entry);
}

// The four "all" boxes have no byte of their own. They are worked out from the target lists, and
// only over the targets the device reports, so unused slots of the 32 do not matter.
bool CAlarmLinkagePage::SetParamToWnd()
{
    unsigned char *entry = Entry(SelectedEntry());
    if (!entry)
        return false;
    const unsigned char *link = entry + LinkageOffset();
    m_form->m_ckRecord->setChecked(IsAllChannelSel(link + kLinkRecord, LinkChannelCount()));
    m_form->m_ckTurn->setChecked(IsAllChannelSel(link + kLinkTour, LinkChannelCount()));
    m_form->m_ckSnap->setChecked(IsAllChannelSel(link + kLinkSnap, LinkChannelCount()));
    m_form->m_ckAlarmOut->setChecked(IsAllChannelSel(link + kLinkAlarmOut, AlarmOutCount()));
    CConfigureBase::SetParamToWnd();
    // Taken from the entry's byte rather than from the box, and done last so the greying matches
    // the values just shown.
    SetEnable(entry[EnableOffset()] != 0);
    return true;
}

// The order matters: hold times are corrected before the controls are read, the page's own
// adjustments follow, then the "any" bytes are derived, and the finished entry is copied last.
bool CAlarmLinkagePage::SetWndToParam()
{
    unsigned char *entry = Entry(SelectedEntry());
    if (!entry)
        return false;
    // A hold time typed but never finished (Save does not take the focus)
    // gets the same correction as a finished one.
    for (QLineEdit *edit : {m_form->m_edAlarmoutDelay, m_form->m_edRecodDelay})
        if (edit->isModified())
            CorrectHoldTime(edit);
    CConfigureBase::SetWndToParam();
    AfterControlsRead(entry);
    unsigned char *link = entry + LinkageOffset();
    // Looks at all 32 bytes, not just those with a button. On a device with 4 channels, a byte set
    // at index 20 still makes the result 1.
    const auto any = [](const unsigned char *list) {
        return std::any_of(list, list + kLinkTargets, [](unsigned char b) { return b != 0; }) ? 1 : 0;
    };
    link[kLinkRecordAny] = static_cast<unsigned char>(any(link + kLinkRecord));
    link[kLinkTourAny] = static_cast<unsigned char>(any(link + kLinkTour));
    link[kLinkSnapAny] = static_cast<unsigned char>(any(link + kLinkSnap));
    link[kLinkAlarmOutAny] = static_cast<unsigned char>(any(link + kLinkAlarmOut));
    // Here entry is entry 0, already complete with its "any" bytes. The whole entry is copied,
    // weekly schedule included; with 8 inputs entries 1 to 7 are overwritten and those beyond stay
    // as they were.
    if (IsChannelAll()) {
        const unsigned char *first = Entry(0);
        for (int i = 1; i < EntryCount(); ++i)
            if (unsigned char *other = Entry(i))
                std::memcpy(other, first, static_cast<size_t>(EntryBytes()));
    }
    return true;
}

// Changes only whether controls respond, not what they hold, so unticking and ticking the enable
// box again brings back the same settings.
void CAlarmLinkagePage::SetEnable(bool enable)
{
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_form->m_ckScreenPrompt, m_form->m_ckMailsend, m_form->m_edAlarmoutDelay,
             m_form->m_edRecodDelay, m_form->m_ckRecord, m_form->m_ckTurn, m_form->m_ckSnap,
             m_form->m_ckAlarmOut, m_form->m_btnAlarmoutWidget, m_form->m_btnRecordWidget,
             m_form->m_btnTurnWidget, m_form->m_btnCaptureWidget})
        control->setEnabled(enable);
    m_form->m_btnTimeset->setEnabled(enable);
    EnableOwnControls(enable);
}

void CAlarmLinkagePage::slot_currentIndex(int index)
{
    if (index < 0 || index >= m_form->m_cmbSelector->count())
        return;
    m_nSelChannel = m_form->m_cmbSelector->itemData(index).toInt();
    // Rebinding comes before anything is shown or fetched; otherwise the controls would still be
    // tied to the previous entry's bytes.
    InitCtrl();
    // "All" shows entry 0 but saves every entry: it needs them all read.
    if (EntryRead(m_nCmd, RequestChannel())) {
        SetParamToWnd();
        return;
    }
    slot_GetDevConfig(1);
    // A failed read leaves the buffer as held; show that entry rather than
    // leaving the previous one's values under the new selection.
    if (LastResult() != 0)
        SetParamToWnd();
}

void CAlarmLinkagePage::slot_TimeSet()
{
    unsigned char *entry = Entry(SelectedEntry());
    if (!entry)
        return;
    // The dialog works on a copy, so leaving it without accepting keeps the entry untouched. An
    // accepted schedule goes into the held record only and reaches the device with the next save.
    RQ_TSECT week[kWeekDays][kSectionsPerDay];
    static_assert(sizeof week == kWeekScheduleBytes, "a weekly schedule is 1,176 bytes");
    std::memcpy(week, entry + WeekOffset(), sizeof week);
    CRecordTimeSet dialog(this);
    dialog.SetTimeSect(week);
    if (dialog.exec() == 1)
        std::memcpy(entry + WeekOffset(), dialog.m_timeSect, sizeof week);
}

// Only the low end is corrected: empty text or "7" becomes "10", while "45" stays. setText raises
// no editingFinished, so this does not call itself again.
void CAlarmLinkagePage::CorrectHoldTime(QLineEdit *edit)
{
    const QString text = edit->text();
    if (text.isEmpty() || ConfAtoi(text.toLatin1()) < kLinkMinHoldSeconds)
        edit->setText(QString::number(kLinkMinHoldSeconds));
}

// Both delay fields share this slot, and sender() tells which one was finished.
void CAlarmLinkagePage::slot_editFinish()
{
    if (auto *edit = qobject_cast<QLineEdit *>(sender()))
        CorrectHoldTime(edit);
}

// Changes the buttons alone; the bytes behind them follow when SetWndToParam reads the controls.
void CAlarmLinkagePage::SetRowChecked(CButtonArrange *row, int count, bool checked)
{
    for (int k = 0; k < count; ++k)
        if (QToolButton *button = row->Button(k))
            button->setChecked(checked);
}

void CAlarmLinkagePage::slot_CkAlarmout(bool checked)
{
    SetRowChecked(m_form->m_btnAlarmoutWidget, AlarmOutCount(), checked);
}

void CAlarmLinkagePage::slot_CkRecord(bool checked)
{
    SetRowChecked(m_form->m_btnRecordWidget, LinkChannelCount(), checked);
}

void CAlarmLinkagePage::slot_CkSnap(bool checked)
{
    SetRowChecked(m_form->m_btnCaptureWidget, LinkChannelCount(), checked);
}

void CAlarmLinkagePage::slot_CkTurn(bool checked)
{
    SetRowChecked(m_form->m_btnTurnWidget, LinkChannelCount(), checked);
}

// Greys or frees the controls at once, before the enable byte in the entry is updated by a save.
void CAlarmLinkagePage::slot_click_enable_checkbox(bool checked)
{
    SetEnable(checked);
}

} // namespace wdconf
