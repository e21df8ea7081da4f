#pragma once

#include "alarm-system/AlarmLinkagePage.h"

#include <vector>

namespace wdconf {

// The record of the motion page: a 16-byte header, then 3 sets of 32
// entries; set 0 is motion detection, the page never touches sets 1 and 2.
constexpr int kMotionRecordBytes = sizeof(RQ_CFG_DETECTION);
constexpr int kMotionHeaderBytes = offsetof(RQ_CFG_DETECTION, sets);
constexpr int kMotionEntryBytes = sizeof(RQ_CFG_DETECTION_ENTRY);
constexpr int kMotionEntries = 32;
constexpr int kMotionSets = 3;
// Offsets within an entry.
constexpr int kMotionEnable = 4;
constexpr int kMotionRegion = 16;
constexpr int kMotionWeek = 1616;
constexpr int kMotionLinkage = 2792;

// Motion detection on the device's channels: on or off, the weekly schedule
// and what a detection sets off. Command code 62; channel = the channel,
// -1 for all. GUI thread.
class CMotionCfgWidget : public CAlarmLinkagePage {
    Q_OBJECT
public:
    // Builds the form only; not used by the window.
    explicit CMotionCfgWidget(QWidget *parent);
    CMotionCfgWidget(QWidget *parent, int code);

    void Translate() override;
    void InitUi() override;

    const unsigned char *Record() const { return m_record.data(); }
    const Ui_AlarmLinkageForm &Form() const { return *m_form; }

protected:
    unsigned char *Entry(int index) override;
    int EntryBytes() const override { return kMotionEntryBytes; }
    int EnableOffset() const override { return kMotionEnable; }
    int WeekOffset() const override { return kMotionWeek; }
    int LinkageOffset() const override { return kMotionLinkage; }
    QString SelectorText(int index) const override;

private:
    std::vector<unsigned char> m_record;
};

} // namespace wdconf
