#include "PlaybackCalendar.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"

#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QTextCharFormat>

#include <algorithm>

namespace {

const char kMarkedDay[] = "wdMarkedToday";

void MarkToday(QCalendarWidget *calendar)
{
    const QDate today = CSeams::Clock().Now().date();
    const QDate marked = calendar->property(kMarkedDay).toDate();
    if (marked == today)
        return;
    if (marked.isValid())
        calendar->setDateTextFormat(marked, QTextCharFormat());
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontUnderline(true);
    calendar->setDateTextFormat(today, format);
    calendar->setProperty(kMarkedDay, today);
}

// Moves the mark when the calendar is shown on a later day than it was made.
class CTodayFollower : public QObject {
public:
    explicit CTodayFollower(QCalendarWidget *calendar) : QObject(calendar), m_calendar(calendar)
    {
        calendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_calendar && event->type() == QEvent::Show)
            MarkToday(m_calendar);
        return false;
    }

private:
    QCalendarWidget *m_calendar;
};

} // namespace

void PlaybackCalendar::Prepare(QCalendarWidget *calendar)
{
    calendar->setGridVisible(true);
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setNavigationBarVisible(true);
    calendar->setDateEditEnabled(true);
    calendar->setSelectedDate(CSeams::Clock().Now().date());
    MarkToday(calendar);
    new CTodayFollower(calendar);
    // The weekday header on the skin's field colour in a smaller size, so
    // that the short names fit the side panel's width and read, weekend names
    // included, and the selected day stands out beside it.
    const QPalette skin = QGuiApplication::palette();
    QTextCharFormat header;
    header.setBackground(skin.color(QPalette::Base));
    header.setForeground(skin.color(QPalette::Text));
    header.setFontPointSize(std::max(6.0, calendar->font().pointSizeF() - 2));
    calendar->setHeaderTextFormat(header);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        QTextCharFormat weekend = calendar->weekdayTextFormat(day);
        weekend.setForeground(QColor(255, 170, 170));
        calendar->setWeekdayTextFormat(day, weekend);
    }
    calendar->setStyleSheet(CGlobalAppData::Instance()->GetUIStyleSheet(
        QStringLiteral("/MultiView/CALENDER_BKGround"), CAppSkin::kOemStyleFile));
    QLocale locale;
    CInitLanguage::Instance()->GetCurrentLocal(locale);
    calendar->setLocale(locale);
}
