#include "PlaybackCalendar.h"

#include "AppClock.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"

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
    const QDate today = CAppClock::Now().date();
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

// Keeps the calendar true to the date: moves the mark when the calendar is
// shown on a later day than it was made, and keeps the fill on the selected
// day when the locale changes. Qt's calendar lays its grid out again from
// the new locale's first day of the week but leaves the selection on the old
// cell, which then holds another day (Monday-first C locale, Sunday-first
// language: the day before). Setting the first day itself, before the
// calendar takes the change, moves the selection with the grid.
class CCalendarKeeper : public QObject {
public:
    explicit CCalendarKeeper(QCalendarWidget *calendar) : QObject(calendar), m_calendar(calendar)
    {
        calendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_calendar)
            return false;
        if (event->type() == QEvent::Show)
            MarkToday(m_calendar);
        else if (event->type() == QEvent::LocaleChange)
            m_calendar->setFirstDayOfWeek(m_calendar->locale().firstDayOfWeek());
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
    new CCalendarKeeper(calendar);
    calendar->setSelectedDate(CAppClock::Now().date());
    MarkToday(calendar);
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
