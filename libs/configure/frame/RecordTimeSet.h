#pragma once

#include "Configure.h"
#include "TimeLine.h"
#include "frame/TitleDialog.h"

#include <array>
#include <memory>

namespace wdconf {

class CRecordDaySet;
class Ui_CRecordTimeSet;

// The weekly schedule dialog: seven day rows, each with a set button that
// opens CTimeSect on the dialog's own copy of the schedule. The caller reads
// m_timeSect after exec() returned 1; after 0 it drops the copy. GUI thread.
class CRecordTimeSet : public CTitleDialog {
    Q_OBJECT
public:
    explicit CRecordTimeSet(QWidget *parent = nullptr);
    ~CRecordTimeSet() override;

    // Copies the whole schedule (RQ_TSECT[7][6]) and paints every row.
    void SetTimeSect(RQ_TSECT (*week)[kSectionsPerDay]);
    void Translate();
    CRecordDaySet *DayRow(int day) const { return m_days[day]; }
    const Ui_CRecordTimeSet &Form() const { return *m_ui; }

    RQ_TSECT m_timeSect[kWeekDays][kSectionsPerDay] = {};

public slots:
    void slot_onWeekDaySet(int day);
    void slot_onBtnOk();
    void slot_onBtnCancel();

private:
    void ReloadDays();

    std::unique_ptr<Ui_CRecordTimeSet> m_ui;
    std::array<CRecordDaySet *, kWeekDays> m_days = {};
};

} // namespace wdconf
