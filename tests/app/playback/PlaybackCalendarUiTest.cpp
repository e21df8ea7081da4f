// The record searches' day picker: the chosen day is the one filled cell;
// today is marked in bold and underlined without a fill, and the mark
// follows the date when the calendar is shown on a later day.

#include "PlaybackCalendar.h"
#include "UiHarness.h"

#include <QCalendarWidget>
#include <QTest>
#include <QTextCharFormat>
#include <gtest/gtest.h>

TEST(PlaybackCalendar, TodayIsMarkedWithoutAFillAndTheMarkFollowsTheDate)
{
    const QDate today = ui::Seams().now.date();
    QCalendarWidget calendar;
    PlaybackCalendar::Prepare(&calendar);
    EXPECT_EQ(calendar.selectedDate(), today);
    const QTextCharFormat mark = calendar.dateTextFormat(today);
    EXPECT_EQ(mark.fontWeight(), QFont::Bold);
    EXPECT_TRUE(mark.fontUnderline());
    EXPECT_EQ(mark.background().style(), Qt::NoBrush) << "only the chosen day is filled";

    // The operator picks the day before; the calendar is shown a day later.
    calendar.setSelectedDate(today.addDays(-1));
    ui::Seams().now = ui::Seams().now.addDays(1);
    ASSERT_TRUE(ui::ShowAt(calendar));
    EXPECT_FALSE(calendar.dateTextFormat(today).fontUnderline()) << "yesterday keeps no mark";
    EXPECT_TRUE(calendar.dateTextFormat(today.addDays(1)).fontUnderline());
    EXPECT_EQ(calendar.selectedDate(), today.addDays(-1)) << "the operator's day stays chosen";
}
