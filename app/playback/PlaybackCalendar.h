#pragma once

class QCalendarWidget;

// The day picker of the record searches, alike on both: a grid of short day
// names, the weekend in its colour, the selected day in the skin's selection
// colour and today marked in bold and underlined, not filled, so that only
// the chosen day reads as chosen. The mark follows the date each time the
// calendar is shown; the fill stays on the selected day when the locale
// changes the first day of the week. GUI thread.
namespace PlaybackCalendar {

// Sets the calendar up and selects today.
void Prepare(QCalendarWidget *calendar);

} // namespace PlaybackCalendar
