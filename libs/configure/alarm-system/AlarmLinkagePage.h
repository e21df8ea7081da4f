#pragma once

#include "ConfigureBase.h"

#include <memory>

class QLineEdit;

namespace wdconf {

class CButtonArrange;
class Ui_AlarmLinkageForm;

// What an alarm sets off on the device: the block that ends both an alarm
// input entry and a motion detection entry. Offsets within the block.
constexpr int kLinkageBytes = 184;
constexpr int kLinkScreenPrompt = 0;
constexpr int kLinkMailSend = 1;
constexpr int kLinkAlarmOutAny = 2;
constexpr int kLinkAlarmOut = 3;
constexpr int kLinkAlarmOutDelay = 40;
constexpr int kLinkRecordAny = 48;
constexpr int kLinkRecord = 49;
constexpr int kLinkRecordDelay = 88;
constexpr int kLinkSnapAny = 96;
constexpr int kLinkSnap = 97;
constexpr int kLinkTourAny = 129;
constexpr int kLinkTour = 130;
// Targets of each list: alarm outputs or channels.
constexpr int kLinkTargets = 32;
// A weekly schedule: 7 days of 6 sections of 28 bytes.
constexpr int kWeekScheduleBytes = 7 * 6 * 28;
// Hold times below this are raised to it when the operator finishes an edit.
constexpr int kLinkMinHoldSeconds = 10;

// The common insides of the alarm input and motion detection pages: one
// entry of a per-input record selected at a time, the linkage controls bound
// to it, the "all" boxes, hold times, the weekly schedule and the copy of
// entry 0 over every entry when "all" is saved. GUI thread.
class CAlarmLinkagePage : public CConfigureBase {
    Q_OBJECT
public:
    explicit CAlarmLinkagePage(QWidget *parent = nullptr);
    ~CAlarmLinkagePage() override;

    void InitCtrl() override;
    bool SetParamToWnd() override;
    bool SetWndToParam() override;
    // Enables or greys the linkage controls; the selector, enable box, save
    // and refresh stay usable.
    void SetEnable(bool enable);

    // The entry the controls are bound to: entry 0 while "all" is selected.
    int SelectedEntry() const;
    // Inputs the selector lists (at most 32), alarm outputs, channels.
    int EntryCount() const;
    int AlarmOutCount() const;
    int LinkChannelCount() const;

public slots:
    void slot_currentIndex(int index);
    void slot_TimeSet();
    void slot_editFinish();
    void slot_CkAlarmout(bool checked);
    void slot_CkRecord(bool checked);
    void slot_CkSnap(bool checked);
    void slot_CkTurn(bool checked);
    void slot_click_enable_checkbox(bool checked);

protected:
    // The record's entries: where entry i starts, its width, and the fields
    // the page uses within it.
    virtual unsigned char *Entry(int index) = 0;
    virtual int EntryBytes() const = 0;
    virtual int EnableOffset() const = 0;
    virtual int WeekOffset() const = 0;
    virtual int LinkageOffset() const = 0;
    // Binds the page's own controls to the selected entry.
    virtual void BindOwnControls(unsigned char *) {}
    // Runs on save after the controls were read into the entry, before the
    // "any" bytes and the copy to all.
    virtual void AfterControlsRead(unsigned char *) {}
    // Adds the page's own controls to those SetEnable switches.
    virtual void EnableOwnControls(bool) {}
    // The selector's text for input i.
    virtual QString SelectorText(int index) const = 0;

    // Sets up the form the alarm input and motion detection pages share,
    // under the page's names of its top widget and of its selector.
    // withType: the alarm input form (type row; mail before prompt);
    // otherwise the motion form (no type row; prompt before mail).
    void SetUpForm(const char *formName, const char *selectorLabel, const char *selectorCombo, bool withType);
    // Shared steps of the pages' InitUi and Translate.
    void BuildSelectorAndRows(int alarmOutValidatorBottom);
    void TranslateLinkage();
    void ConnectForm();

    std::unique_ptr<Ui_AlarmLinkageForm> m_form;

private:
    void SetRowChecked(CButtonArrange *row, int count, bool checked);
    void CorrectHoldTime(QLineEdit *edit);
};

} // namespace wdconf
