// The record searches' day picker: the chosen day is the one filled cell;
// today is marked in bold and underlined without a fill, and the mark
// follows the date when the calendar is shown on a later day.

#include "PlaybackCalendar.h"
#include "UiHarness.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QTableView>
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

// The filled cell is the chosen day's also when the program's language lays
// the weeks out from another first day than the computer's own locale.
TEST(PlaybackCalendar, TheFilledCellIsTheChosenDay)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // weeks from Monday
    QCalendarWidget calendar;
    PlaybackCalendar::Prepare(&calendar); // the test language's weeks start on Sunday
    QLocale::setDefault(before);
    ASSERT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    ASSERT_TRUE(ui::ShowAt(calendar));
    auto *view = calendar.findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndexList filled = view->selectionModel()->selectedIndexes();
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled.front().data().toString(), QString::number(ui::Seams().now.date().day()));
    EXPECT_EQ(calendar.selectedDate(), ui::Seams().now.date());
}
