#pragma once

#include <QFrame>

#include <memory>

struct RQ_TSECT;

namespace wdconf {

class Ui_CRecordDaySet;

// One weekday row of the weekly schedule: the day's name, its day bar and a
// set button that asks to edit the day. Every row's day label is 80 wide and
// 6 before the bar, so that the bars line up under the hour scale, which
// starts 76 in: kDayScaleOverhang before the bar. GUI thread.
class CRecordDaySet : public QFrame {
    Q_OBJECT
public:
    // dayIndex 0 Sunday to 6 Saturday; only row 0 shows the hour scale.
    CRecordDaySet(QWidget *parent, int dayIndex);
    ~CRecordDaySet() override;

    // Paints the six sections at day on the bar.
    void SetTimeSect(RQ_TSECT *day);
    void SetWeekInfo(QString text);
    void SetTimeShow(bool show);
    void Translate();

    const Ui_CRecordDaySet &Form() const { return *m_ui; }

signals:
    void sig_btnSet(int dayIndex);

public slots:
    void slot_onBtnSetClick();

private:
    std::unique_ptr<Ui_CRecordDaySet> m_ui;
    int m_dayIndex;
};

} // namespace wdconf
