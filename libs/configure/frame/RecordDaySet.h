#pragma once

#include <QFrame>

class CPictureButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
struct RQ_TSECT;

namespace wdconf {

class TimeLine;

class Ui_CRecordDaySet {
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *m_widget = nullptr; // the hour scale "0" ... "24"
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *m_lbWeekDay = nullptr;
    TimeLine *m_timeLine = nullptr;
    CPictureButton *m_btnSet = nullptr;

    void setupUi(QFrame *CRecordDaySet);
};

// One weekday row of the weekly schedule: the day's name, its day bar and a
// set button that asks to edit the day. GUI thread.
class CRecordDaySet : public QFrame {
    Q_OBJECT
public:
    // dayIndex 0 Sunday to 6 Saturday; only row 0 shows the hour scale.
    CRecordDaySet(QWidget *parent, int dayIndex);

    // Paints the six sections at day on the bar.
    void SetTimeSect(RQ_TSECT *day);
    void SetWeekInfo(QString text);
    void SetTimeShow(bool show);
    void Translate();

    const Ui_CRecordDaySet &Form() const { return m_ui; }

signals:
    void sig_btnSet(int dayIndex);

public slots:
    void slot_onBtnSetClick();

private:
    Ui_CRecordDaySet m_ui;
    int m_dayIndex;
};

} // namespace wdconf
