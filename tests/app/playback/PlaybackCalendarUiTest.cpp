// The record searches' day picker: the chosen day is the one filled cell,
// read from the picture of the playback page as shown, at the real clock in
// several zones and at a fixed one, whichever day the system's locale starts
// its weeks on; today is marked in bold and underlined without a fill, and
// the mark follows the date when the calendar is shown on a later day.

#include "DevRecordSearchWidget.h"
#include "LocalRecordSearchWidget.h"
#include "MyToolBox.h"
#include "PlayBackDlg.h"
#include "PlaybackCalendar.h"
#include "ScopedZone.h"
#include "ToolBoxItem.h"
#include "ui_RecordSearchPanel.h"
#include "UiHarness.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <vector>

namespace {

int ColourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The day whose cell is drawn in the selection colour, read from a picture of
// the calendar as shown: each cell's background is its most common colour
// inside its borders (the digits cover far less of it); a cell whose
// background stands apart from the grid's and lies nearer the view's
// selection colour is filled, and its day number and row give its date.
// Fails the test, answering an invalid date, unless exactly one cell is
// filled.
QDate FilledDay(QCalendarWidget &calendar)
{
    auto *view = calendar.findChild<QTableView *>();
    if (!view) {
        ADD_FAILURE() << "the calendar has no grid";
        return {};
    }
    const QImage picture = calendar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = picture.devicePixelRatio();
    const QRgb selection = view->palette().color(QPalette::Highlight).rgb();
    const QAbstractItemModel *model = view->model();
    const int firstRow = calendar.horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar.verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    struct Cell {
        int row;
        QModelIndex index;
        QRgb background;
    };
    std::vector<Cell> cells;
    std::map<QRgb, int> backgrounds;
    for (int row = firstRow; row < model->rowCount(); ++row) {
        for (int column = firstColumn; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QRect cell = view->visualRect(index).adjusted(2, 2, -2, -2);
            const QPoint origin = view->viewport()->mapTo(&calendar, cell.topLeft());
            std::map<QRgb, int> counts;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x) {
                    const QPoint at((origin + QPoint(x, y)) * ratio);
                    if (picture.rect().contains(at))
                        ++counts[picture.pixel(at)];
                }
            if (counts.empty())
                continue;
            auto most = counts.begin();
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it->second > most->second)
                    most = it;
            cells.push_back({row, index, most->first});
            ++backgrounds[most->first];
        }
    }
    if (backgrounds.empty()) {
        ADD_FAILURE() << "the calendar's grid is not drawn";
        return {};
    }
    QRgb grid = backgrounds.begin()->first;
    for (const auto &background : backgrounds)
        if (background.second > backgrounds[grid])
            grid = background.first;
    std::vector<QDate> filled;
    for (const Cell &cell : cells) {
        if (ColourDistance(cell.background, grid) < 30 ||
            ColourDistance(cell.background, selection) >= ColourDistance(cell.background, grid))
            continue;
        const int day = cell.index.data(Qt::DisplayRole).toInt();
        QDate month(calendar.yearShown(), calendar.monthShown(), 1);
        if (cell.row == firstRow && day > 14)
            month = month.addMonths(-1);
        else if (cell.row >= firstRow + 4 && day < 15)
            month = month.addMonths(1);
        filled.push_back(QDate(month.year(), month.month(), day));
    }
    if (filled.size() != 1) {
        ADD_FAILURE() << filled.size() << " cells are filled in the selection colour";
        return {};
    }
    return filled.front();
}

// Today on the machine's clock in its zone, as the operator's wall clock
// reads it.
QDate WallDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The process's locale, as the operator's system sets it, for a scope.
class ScopedSystemLocale {
public:
    explicit ScopedSystemLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedSystemLocale() { QLocale::setDefault(QLocale::system()); }
    ScopedSystemLocale(const ScopedSystemLocale &) = delete;
    ScopedSystemLocale &operator=(const ScopedSystemLocale &) = delete;
};

struct CalendarCase {
    const char *name;
    const char *systemLocale; // its weeks start on another day than the language's, or not
    const char *zone;         // TZ
    QDate fixedDay;           // invalid: the real clock
    QTime fixedTime;
};

void PrintTo(const CalendarCase &row, std::ostream *os)
{
    *os << row.name;
}

class PlaybackCalendarShown : public ::testing::TestWithParam<CalendarCase> { };

// Both record searches of the playback page, as the page shows them: the
// filled day is the day a search with it searches, and today.
TEST_P(PlaybackCalendarShown, TheFilledDayIsTodayOnBothSearches)
{
    const CalendarCase &row = GetParam();
    ScopedZone zone(row.zone);
    ScopedSystemLocale system{QLocale(QString::fromLatin1(row.systemLocale))};
    const bool realClock = !row.fixedDay.isValid();
    if (realClock)
        CSeams::SetClock(nullptr);
    else
        ui::Seams().now = QDateTime(row.fixedDay, row.fixedTime);
    struct ClockBack {
        bool real;
        ~ClockBack()
        {
            if (real)
                CSeams::SetClock(&ui::Seams());
        }
    } clockBack{realClock};

    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDate today = realClock ? WallDate() : row.fixedDay;
        CPlayBackDlg page;
        page.ShowNormalPlayback(QRect(0, 0, 800, 760), false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QCalendarWidget *device = page.DevRecordSearch()->Form().m_calendar;
        ASSERT_TRUE(device->isVisible());
        const QDate deviceFilled = FilledDay(*device);
        const QDate deviceSelected = device->selectedDate();

        // The operator opens the local records.
        CToolBoxItem *localHeader = nullptr;
        for (CToolBoxItem *header : page.ToolBox()->findChildren<CToolBoxItem *>())
            if (header->widget() == page.LocalRecordPage())
                localHeader = header;
        ASSERT_NE(localHeader, nullptr);
        ui::Click(localHeader, localHeader->rect().center());
        QCalendarWidget *local = page.LocalRecordPage()->Form().m_calendar;
        ASSERT_TRUE(QTest::qWaitFor([&] { return local->isVisible(); }));
        const QDate localFilled = FilledDay(*local);
        const QDate localSelected = local->selectedDate();

        if (realClock && WallDate() != today)
            continue; // midnight passed meanwhile: once more
        EXPECT_EQ(deviceFilled, today) << "device records";
        EXPECT_EQ(deviceSelected, today) << "device records";
        EXPECT_EQ(localFilled, today) << "local records";
        EXPECT_EQ(localSelected, today) << "local records";
        EXPECT_TRUE(device->dateTextFormat(today).fontUnderline());
        return;
    }
    ADD_FAILURE() << "the date changed twice during the test";
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, PlaybackCalendarShown,
    ::testing::Values(
        // The harness's language starts its weeks on Sunday; the calendar
        // starts with the system's locale until it takes the language's.
        CalendarCase{"RealClockShanghaiWeeksFromMonday", "C", "CST-8", {}, {}},
        CalendarCase{"RealClockLosAngelesWeeksFromSaturday", "ar_EG", "PST8PDT,M3.2.0,M11.1.0", {}, {}},
        CalendarCase{"RealClockFarEastWeeksFromSunday", "en_US", "<+14>-14", {}, {}},
        CalendarCase{"RealClockFarWestWeeksFromMonday", "de_DE", "<-12>12", {}, {}},
        CalendarCase{"FixedTuesdayWeeksFromMonday", "C", "UTC0", QDate(2026, 12, 15), QTime(9, 0)},
        CalendarCase{"FixedSundayTheFirstWeeksFromSaturday", "ar_EG", "UTC0", QDate(2024, 9, 1),
                     QTime(23, 59, 59)},
        CalendarCase{"FixedMondayWeeksFromSunday", "en_US", "UTC0", QDate(2024, 1, 1), QTime(0, 0)}),
    [](const ::testing::TestParamInfo<CalendarCase> &info) { return std::string(info.param.name); });

} // namespace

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
    EXPECT_EQ(FilledDay(calendar), today.addDays(-1)) << "the operator's day stays filled";

    // Another first day of the week moves the grid, and the fill with it.
    for (const char *name : {"ar_EG", "de_DE", "en_US"}) {
        calendar.setLocale(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(FilledDay(calendar), today.addDays(-1)) << name;
    }
}
