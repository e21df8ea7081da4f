#pragma once

#include <Configure.h>

#include <QPixmap>
#include <QRect>
#include <QWidget>

class CPictureButton;

// The week of the storage plan page: per weekday, Sunday on top, up to six
// recording sections drawn as bars on a 24-hour scale, and a "Set" button
// that edits the day in the configuration library's day dialog. The page
// fills the week when it loads the plan and reads it when it saves. A
// section exists when its begin is before its end; its enable flag is
// carried along and never looked at. GUI thread.
class CStorePlanTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kSections = 6;
    // The scale: 539 pixels for a day, from x = 36; day d's row from
    // y = 27 + 30 d, 30 high.
    static constexpr int kScaleLeft = 36;
    static constexpr int kScaleWidth = 539;
    static constexpr int kRowTop = 27;
    static constexpr int kRowHeight = 30;

    explicit CStorePlanTable(QWidget *parent = nullptr);
    ~CStorePlanTable() override;

    // Opens the day dialog on day (0 Sunday .. 6 Saturday); on OK its result
    // replaces the week and the bars follow.
    void WeekDaySet(int day);

    // The week the page reads and writes directly.
    RQ_TSECT m_week[kDays][kSections];

    // A section's bar; empty when it has none.
    QRect BarRect(int day, int section) const { return m_bars[day][section]; }
    CPictureButton *DayButton(int day) const { return m_dayButtons[day]; }

public slots:
    // Recomputes every bar from the week and repaints.
    void SetPaintRect();
    void slot_OnSunClicked() { WeekDaySet(0); }
    void slot_OnMonClicked() { WeekDaySet(1); }
    void slot_OnTusClicked() { WeekDaySet(2); }
    void slot_OnWedClicked() { WeekDaySet(3); }
    void slot_OnThusClicked() { WeekDaySet(4); }
    void slot_OnFriClicked() { WeekDaySet(5); }
    void slot_OnSatClicked() { WeekDaySet(6); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawScale(class QPainter &painter) const;

    QPixmap m_background;
    QPixmap m_barPicture;
    CPictureButton *m_dayButtons[kDays] = {};
    QRect m_bars[kDays][kSections];
};
