#pragma once

#include "alarm-system/AlarmLinkagePage.h"

#include <vector>

namespace wdconf {

// The record of the alarm input page: an 8-byte header, then 32 entries.
constexpr int kAlarmInRecordBytes = sizeof(RQ_CFG_ALARMIN);
constexpr int kAlarmInHeaderBytes = offsetof(RQ_CFG_ALARMIN, entries);
constexpr int kAlarmInEntryBytes = sizeof(RQ_CFG_ALARMIN_ENTRY);
constexpr int kAlarmInEntries = CFG_CHANNEL_ENTRIES;
// Offsets within an entry.
constexpr int kAlarmInType = 4;
constexpr int kAlarmInEnable = 5;
constexpr int kAlarmInWeek = 8;
constexpr int kAlarmInLinkage = 1184;

// The alarm inputs of the device: for each input whether it is watched, its
// contact type, its weekly schedule and what an alarm on it sets off.
// Command code 61; channel = the input, -1 for all. GUI thread.
class CAlarmInCfgWidget : public CAlarmLinkagePage {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CAlarmInCfgWidget(QWidget *parent);
    CAlarmInCfgWidget(QWidget *parent, int code);

    void Translate() override;
    void InitUi() override;
    bool SetParamToWnd() override;
    QString EntryName(long code, int channel) const override;

    const unsigned char *Record() const { return m_record.data(); }
    const Ui_AlarmLinkageForm &Form() const { return *m_form; }

protected:
    unsigned char *Entry(int index) override;
    int EntryBytes() const override { return kAlarmInEntryBytes; }
    int EnableOffset() const override { return kAlarmInEnable; }
    int WeekOffset() const override { return kAlarmInWeek; }
    int LinkageOffset() const override { return kAlarmInLinkage; }
    void BindOwnControls(unsigned char *entry) override;
    void EnableOwnControls(bool enable) override;
    void AfterControlsRead(unsigned char *entry) override;
    QString SelectorText(int index) const override;

private:
    std::vector<unsigned char> m_record;
    // A fetched contact type no item carries, kept until the operator picks
    // a type, so a save sends it back as it came; -1 when none.
    int m_heldType = -1;
};

} // namespace wdconf
