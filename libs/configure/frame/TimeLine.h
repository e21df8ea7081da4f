#pragma once

#include <QFrame>

#include <memory>

struct RQ_TSECT;

namespace wdconf {

class Ui_TimeLine;

// Two-minute slots of one day: slot k covers the seconds 120k to 120k + 119.
constexpr int kDaySlotCount = 720;
constexpr int kSectionsPerDay = 6;
constexpr int kWeekDays = 7;

// Marks the slots the enabled sections of one day (six of them) cover:
// from the begin slot up to the end slot less one. A time of 86400 seconds or
// more falls in the last slot, so the last slot is never marked.
void TimeSectToSlots(const RQ_TSECT *day, int *daySlots);

// How wide a day bar is (its form's fixed width), and how far the hour scale
// over it reaches beyond each of its ends, for the end hours' digits.
constexpr int kDayBarWidth = 362;
constexpr int kDayScaleOverhang = 10;

// A day bar: the covered slots of one day as green runs over a white bar,
// with a tick every two hours. GUI thread.
class TimeLine : public QFrame {
    Q_OBJECT
public:
    explicit TimeLine(QWidget *parent = nullptr);
    ~TimeLine() override;

    // Copies kDaySlotCount values (non-zero = covered) and repaints.
    void setTimeSet(int *daySlots);
    int Slot(int index) const { return m_slots[index]; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui_TimeLine> m_ui;
    int m_slots[kDaySlotCount] = {};
};

// The even hours over a day bar, each centred on its place. GUI thread.
class CDayHourScale : public QWidget {
public:
    explicit CDayHourScale(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace wdconf
