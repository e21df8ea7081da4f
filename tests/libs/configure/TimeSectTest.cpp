// Weekly time sections: the day bars (checked in pixels of a grab), the
// exported day dialog and the weekly dialog that opens it.
#include "Configure.h"
#include "ConfTestWindow.h"
#include "ModalSeam.h"
#include "PictureButton.h"
#include "RecordDaySet.h"
#include "RecordTimeSet.h"
#include "TimeLine.h"
#include "TimeSections.h"

#include "../../../libs/configure/frame/TipsDlg.h"
#include "ui_RecordDaySet.h"
#include "ui_RecordTimeSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Week = RQ_TSECT[wdconf::kWeekDays][wdconf::kSectionsPerDay];

// Arguments run: enabled flag, begin hour, minute, second, then end hour, minute, second.
const auto Sect = wdtest::Section;

// Green columns of the bar's middle row, as [first, last] runs.
std::vector<std::pair<int, int>> GreenRuns(const QImage &image, int y)
{
    // The match is exact, so a blended or antialiased pixel would split a run. Both ends of a run
    // are inclusive: {121, 179} is 59 green columns.
    return wdtest::ColumnRuns(image.width(), [&](int x) { return image.pixelColor(x, y) == QColor(0, 255, 0); });
}

QImage GrabBar(wdconf::TimeLine *bar)
{
    // RGB32 has no alpha channel, so the colours read back are opaque and compare equal to plain
    // QColor values.
    return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs exec() with step queued to act on the shown dialog.
int ExecWith(QDialog &dialog, const std::function<void()> &step)
{
    // Has to be queued before exec(), which blocks. The zero timer fires once the dialog's own
    // event loop runs, so step sees a shown dialog. The step must end the dialog, or exec() does
    // not return.
    QTimer::singleShot(0, &dialog, step);
    return dialog.exec();
}

template <typename T>
T *Child(QWidget &dialog, const char *name)
{
    // The search covers all descendants and needs both the object name and the type to match.
    // EXPECT_NE records a miss but does not stop the caller, which gets the null pointer back.
    T *child = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void ClickOk(CTimeSect &dialog)
{
    Child<QAbstractButton>(dialog, "m_btnOK")->click();
}

// Gives every byte of the week, padding included, a known value, so a later memcmp notices a stray
// write. Byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps to 6. Neighbouring bytes
// always differ, which also exposes data written at a shifted position.
void FillPattern(Week &week)
{
    unsigned char *bytes = reinterpret_cast<unsigned char *>(&week[0][0]);
    for (size_t i = 0; i < sizeof(Week); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
}

// Indexed by day number, Sunday being 0. The strings must match the form's object names letter for
// letter, uneven spelling included, because Child looks the boxes up by them.
const char *const kTimeSectDayBoxes[wdconf::kWeekDays] = {"m_ckSun", "m_skMon", "m_cktue", "m_ckwed",
                                                           "m_cksurs", "m_ckfr", "m_cksat"};

} // namespace

// One slot stands for two minutes, so 08:00 is slot 8 * 30 = 240, and the end slot itself stays
// unmarked: 12:00 is slot 360 and the last marked one is 359. Two slots share a pixel column. In
// the table a run begins at firstSlot / 2 + 1 and ends at lastSlot / 2, so slots 240 to 359 give
// columns 121 to 179. An end of 24:00 marks the same last slot, 718, as 23:59:59.
TEST(ConfTimeSections, DayBarSlotsAndPixels)
{
    // The edge cases: 10:00 to 10:01 begins and ends in slot 300 and so marks nothing, overlapping
    // sections merge into one run, a reversed section is ignored, and a begin hour of -1 is cut to
    // slot 0.
    const struct {
        const char *name;
        std::vector<RQ_TSECT> sections;
        int firstSlot; // -1: nothing marked
        // Inclusive, like the column ends in bars.
        int lastSlot;
        std::vector<std::pair<int, int>> bars;
    } cases[] = {
        {"whole day", {Sect(true, 0, 0, 0, 24, 0, 0)}, 0, 718, {{1, 359}}},
        {"morning", {Sect(true, 8, 0, 0, 12, 0, 0)}, 240, 359, {{121, 179}}},
        {"one slot", {Sect(true, 10, 0, 0, 10, 1, 0)}, -1, -1, {}},
        {"overlap", {Sect(true, 8, 0, 0, 12, 0, 0), Sect(true, 10, 0, 0, 14, 0, 0)}, 240, 419, {{121, 209}}},
        {"disabled", {Sect(false, 8, 0, 0, 12, 0, 0)}, -1, -1, {}},
        {"reversed", {Sect(true, 12, 0, 0, 8, 0, 0)}, -1, -1, {}},
        {"to midnight", {Sect(true, 22, 0, 0, 23, 59, 59)}, 660, 718, {{331, 359}}},
        {"negative begin", {Sect(true, -1, 0, 0, 0, 10, 0)}, 0, 4, {{1, 2}}},
    };
    for (const auto &c : cases) {
        // Sections the case does not supply stay zeroed and therefore switched off.
        RQ_TSECT day[wdconf::kSectionsPerDay] = {};
        std::copy(c.sections.begin(), c.sections.end(), day);
        wdconf::CRecordDaySet row(nullptr, 1);
        row.SetTimeSect(day);
        row.show();
        // The bar gets its final size from the layout, so the grab has to wait until the window is
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        wdconf::TimeLine *bar = row.Form().m_timeLine;
        for (int k = 0; k < wdconf::kDaySlotCount; ++k) {
            const bool marked = c.firstSlot >= 0 && k >= c.firstSlot && k <= c.lastSlot;
            // ASSERT rather than EXPECT: the first wrong slot ends the test instead of printing a
            // failure for every slot after it.
            ASSERT_EQ(bar->Slot(k) != 0, marked) << c.name << " slot " << k;
        }
        const QImage image = GrabBar(bar);
        // The fixed pixel coordinates below hold for this size alone, so a different size stops
        // the test here.
        ASSERT_EQ(image.size(), QSize(362, 30)) << c.name;
        EXPECT_EQ(GreenRuns(image, 15), c.bars) << c.name;
        // Row 4 must show the same unbroken runs as the middle row, which means the hour ticks end
        // above it. Row 27 is the last green row and row 28 has none.
        EXPECT_EQ(GreenRuns(image, 4), c.bars) << c.name;
        EXPECT_EQ(GreenRuns(image, 27), c.bars) << c.name;
        EXPECT_TRUE(GreenRuns(image, 28).empty()) << c.name;
        // The bar's top row is y = 1, under the ticks; between them the
        // background is white and the border black.
        const auto covers = [&c](int x) {
            for (const auto &run : c.bars)
                if (x >= run.first && x <= run.second)
                    return true;
            return false;
        };
        // Sample columns for the cases: 1 and 359 are the ends of the whole-day run, 135 lies in
        // the morning run 121 to 179, and 200 is reached by the overlap run 121 to 209 but not by
        // the morning one.
        for (int x : {1, 45, 135, 200, 359}) {
            EXPECT_EQ(image.pixelColor(x, 1), covers(x) ? QColor(0, 255, 0) : QColor(Qt::white)) << c.name << " x " << x;
            EXPECT_EQ(image.pixelColor(x, 15), covers(x) ? QColor(0, 255, 0) : QColor(Qt::white)) << c.name << " x " << x;
        }
        // Column 361 is the right border and stays black even for the whole day, whose run stops
        // at 359.
        EXPECT_EQ(image.pixelColor(361, 15), QColor(Qt::black)) << c.name;
        // Ticks at 02:00, 10:00 and 22:00, at 15 columns an hour. They stay black in the whole-day
        // case too, so they are drawn over the green.
        for (int x : {30, 150, 330}) {
            EXPECT_EQ(image.pixelColor(x, 2), QColor(Qt::black)) << c.name << " tick " << x;
            EXPECT_EQ(image.pixelColor(x, 3), QColor(Qt::black)) << c.name << " tick " << x;
        }
        // Two rows below the checked tick pixels the same column follows the bar again.
        EXPECT_EQ(image.pixelColor(30, 5), covers(30) ? QColor(0, 255, 0) : QColor(Qt::white))
            << c.name;
    }
}

TEST(ConfTimeSections, RowShowsTheHourScaleOnlyOnTheFirstDayAndAsksForItsDay)
{
    for (int day : {0, 3}) {
        wdconf::CRecordDaySet row(nullptr, day);
        row.show();
        // isVisible() is also false for a child of a window that is not shown, so the check means
        // something only after show().
        EXPECT_EQ(row.Form().m_widget->isVisible(), day == 0);
        // -1 is no day used here, so a signal that never comes cannot pass for day 0.
        int asked = -1;
        QObject::connect(&row, &wdconf::CRecordDaySet::sig_btnSet, [&asked](int d) { asked = d; });
        row.Form().m_btnSet->click();
        EXPECT_EQ(asked, day);
    }
}

// An enabled section needs a begin strictly before its end, so 09:00 to 09:00 is refused. The rule
// also covers the hidden sections 4 and 5, whereas a section that is off is accepted with any
// times. The week must come through a refusal unchanged.
TEST(ConfTimeSections, OkValidatesEnabledSectionsOnly)
{
    ConfModalScript tips;
    const struct {
        const char *name;
        int section; // 0-based, 4 and 5 hidden
        RQ_TSECT sect;
        bool accepted;
    } cases[] = {
        {"begin equals end", 0, Sect(true, 9, 0, 0, 9, 0, 0), false},
        {"same section off", 0, Sect(false, 9, 0, 0, 9, 0, 0), true},
        {"begin after end", 2, Sect(true, 10, 0, 0, 9, 0, 0), false},
        {"hidden section on", 4, Sect(true, 9, 0, 0, 8, 0, 0), false},
        {"hidden section off", 5, Sect(false, 9, 0, 0, 8, 0, 0), true},
        {"end of day", 1, Sect(true, 0, 0, 0, 24, 0, 0), true},
    };
    for (const auto &c : cases) {
        Week week = {};
        week[2][c.section] = c.sect;
        const Week before = {};
        std::memcpy(const_cast<RQ_TSECT *>(&before[0][0]), &week, sizeof(Week));
        tips.messages.clear();
        CTimeSect dialog;
        // The dialog gets the edited day for its editors and, in the next call, the whole week
        // that OK writes into.
        dialog.SetTimeSect(week[2]);
        dialog.SetWeekDay(&week[0][0], 2);
        // A refused OK leaves the dialog open, so the step cancels it to let exec() return 0.
        // After an accepted OK the dialog is already hidden and the result is 1.
        const int result = ExecWith(dialog, [&dialog] {
            ClickOk(dialog);
            if (dialog.isVisible())
                Child<QAbstractButton>(dialog, "m_btnCancel")->click();
        });
        EXPECT_EQ(result, c.accepted ? 1 : 0) << c.name;
        EXPECT_EQ(tips.messages.size(), c.accepted ? 0 : 1) << c.name;
        if (!c.accepted) {
            // value() with an index out of range returns an empty string, so a missing message
            // fails the comparison instead of crashing.
            EXPECT_EQ(tips.messages.value(tips.messages.size() - 1),
                      QStringLiteral("Config.tip.The begin time should smaller than the end time"))
                << c.name;
            EXPECT_EQ(std::memcmp(&week, &before, sizeof(Week)), 0) << c.name;
            continue;
        }
        // Times of a section are written as loaded; an hour of 24 as 23:59:59.
        RQ_TSECT expected = c.sect;
        // A QTime cannot hold hour 24, so the end of day comes back from the editor as 23:59:59.
        // The begin in that case is 00:00:00, hence the fixed replacement.
        if (expected.endHour == 24)
            expected = Sect(true, 0, 0, 0, 23, 59, 59);
        EXPECT_EQ(std::memcmp(&week[2][c.section], &expected, sizeof(RQ_TSECT)), 0) << c.name;
    }
    wdconf::SetConfModalRunner(nullptr);
}

TEST(ConfTimeSections, LoadShowsTheEditorsAndOkTakesThem)
{
    Week week = {};
    week[4][0] = Sect(true, 0, 0, 0, 24, 0, 0);
    week[4][1] = Sect(false, 8, 0, 0, 12, 0, 0);
    CTimeSect dialog;
    dialog.SetTimeSect(week[4]);
    dialog.SetWeekDay(&week[0][0], 4);
    EXPECT_EQ(Child<QTimeEdit>(dialog, "m_edbeg1")->time(), QTime(0, 0, 0));
    EXPECT_EQ(Child<QTimeEdit>(dialog, "m_edend1")->time(), QTime(23, 59, 59));
    EXPECT_TRUE(Child<QCheckBox>(dialog, "m_ck1")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "m_ck2")->isChecked());
    // isHidden() reports the widget's own hidden state. The dialog is not shown yet, so a check
    // with isVisible() would be false for every child and prove nothing.
    for (const char *hidden : {"m_edbeg5", "m_edend6", "m_ck5", "m_lbSect_6"})
        EXPECT_TRUE(Child<QWidget>(dialog, hidden)->isHidden()) << hidden;

    // The operator enables section 2 and moves its end.
    const int result = ExecWith(dialog, [&dialog] {
        Child<QCheckBox>(dialog, "m_ck2")->setChecked(true);
        Child<QTimeEdit>(dialog, "m_edend2")->setTime(QTime(13, 30, 0));
        ClickOk(dialog);
    });
    ASSERT_EQ(result, 1);
    const RQ_TSECT second = Sect(true, 8, 0, 0, 13, 30, 0);
    EXPECT_EQ(std::memcmp(&week[4][1], &second, sizeof(RQ_TSECT)), 0);
    // Section 1 was not touched by the operator, yet its stored end changes from 24:00:00 to
    // 23:59:59, because OK takes the times from the editors.
    EXPECT_EQ(week[4][0].endHour, 23);
    EXPECT_EQ(week[4][0].endSecond, 59);
}

// The edited day's box is checked and locked, since that day is written anyway. The copy-all box
// follows the others: it turns on when the last free day is checked and off when one is cleared.
// Clicking it sets or clears the free days and leaves the edited day checked.
TEST(ConfTimeSections, DayBoxesFollowTheCopyAllBox)
{
    Week week = {};
    CTimeSect dialog;
    dialog.SetTimeSect(week[3]);
    dialog.SetWeekDay(&week[0][0], 3);
    QCheckBox *all = Child<QCheckBox>(dialog, "m_copyall_checkbox");
    QCheckBox *boxes[wdconf::kWeekDays];
    for (int d = 0; d < wdconf::kWeekDays; ++d) {
        boxes[d] = Child<QCheckBox>(dialog, kTimeSectDayBoxes[d]);
        EXPECT_EQ(boxes[d]->isChecked(), d == 3) << d;
        EXPECT_EQ(boxes[d]->isEnabled(), d != 3) << d;
    }
    int clicked = 0;
    // Day 3 is left out because click() does nothing on a disabled box. The copy-all box must stay
    // off for five clicks and turn on with the sixth.
    for (int d : {0, 1, 2, 4, 5, 6}) {
        boxes[d]->click();
        EXPECT_EQ(all->isChecked(), ++clicked == 6) << d;
    }
    boxes[5]->click();
    EXPECT_FALSE(all->isChecked());
    boxes[5]->click();
    EXPECT_TRUE(all->isChecked());
    all->click();
    for (int d = 0; d < wdconf::kWeekDays; ++d)
        EXPECT_EQ(boxes[d]->isChecked(), d == 3) << d;
    all->click();
    for (int d = 0; d < wdconf::kWeekDays; ++d)
        EXPECT_TRUE(boxes[d]->isChecked()) << d;
}

// OK copies the edited sections into each day whose box is checked and leaves the other days alone
// byte for byte. An edited day outside 0 to 6 has no box, so no day is checked or locked in
// advance; with none checked, OK still returns 1 and the week stays as it was.
TEST(ConfTimeSections, OkWritesTheFlaggedDaysOnly)
{
    const struct {
        const char *name;
        int editedDay;
        std::vector<int> alsoChecked;
        std::vector<int> written;
    } cases[] = {
        {"Wednesday with Monday and Friday", 3, {1, 5}, {1, 3, 5}},
        {"day outside the week", 9, {0, 6}, {0, 6}},
        {"day outside the week, none checked", -1, {}, {}},
    };
    for (const auto &c : cases) {
        Week week;
        FillPattern(week);
        Week before;
        std::memcpy(&before, &week, sizeof(Week));
        RQ_TSECT day[wdconf::kSectionsPerDay] = {};
        // Six different values, so that two swapped time fields would show up.
        day[0] = Sect(true, 1, 2, 3, 4, 5, 6);
        // No time editor can hold hour 30. It must still arrive unchanged, so a time that was not
        // edited has to be written as it was loaded.
        day[5] = Sect(false, 30, 0, 0, 0, 0, 0);
        CTimeSect dialog;
        dialog.SetTimeSect(day);
        dialog.SetWeekDay(&week[0][0], c.editedDay);
        for (int d = 0; d < wdconf::kWeekDays; ++d) {
            QCheckBox *box = Child<QCheckBox>(dialog, kTimeSectDayBoxes[d]);
            EXPECT_EQ(box->isEnabled(), d != c.editedDay) << c.name;
        }
        // The edited day is missing from this list because its box is checked already; a click on
        // it would do nothing.
        for (int d : c.alsoChecked)
            Child<QCheckBox>(dialog, kTimeSectDayBoxes[d])->click();
        ASSERT_EQ(ExecWith(dialog, [&dialog] { ClickOk(dialog); }), 1) << c.name;
        for (int d = 0; d < wdconf::kWeekDays; ++d) {
            const bool written = std::find(c.written.begin(), c.written.end(), d) != c.written.end();
            for (int s = 0; s < wdconf::kSectionsPerDay; ++s) {
                const RQ_TSECT &got = week[d][s];
                const RQ_TSECT &old = before[d][s];
                if (!written) {
                    EXPECT_EQ(std::memcmp(&got, &old, sizeof(RQ_TSECT)), 0) << c.name << " day " << d;
                    continue;
                }
                // Every field of the section, the padding as it was.
                RQ_TSECT expected = day[s];
                // The loaded day and the week differ in these bytes, as the week's hold the
                // pattern. Copying them into expected lets one memcmp check both the written
                // fields and the untouched padding.
                std::memcpy(expected.reserved, old.reserved, sizeof(expected.reserved));
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof(RQ_TSECT)), 0) << c.name << " day " << d << " s " << s;
            }
        }
    }
}

TEST(ConfTimeSections, CancelAndCloseLeaveTheScheduleAndTitleBarDrags)
{
    for (const char *button : {"m_btnCancel", "close"}) {
        Week week;
        FillPattern(week);
        Week before;
        std::memcpy(&before, &week, sizeof(Week));
        RQ_TSECT day[wdconf::kSectionsPerDay] = {};
        day[0] = Sect(true, 1, 0, 0, 2, 0, 0);
        CTimeSect dialog;
        dialog.SetTimeSect(day);
        dialog.SetWeekDay(&week[0][0], 0);
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        const int result = ExecWith(dialog, [&dialog, button] {
            QAbstractButton *target = nullptr;
            // QByteArray compares the text; comparing two const char pointers would compare
            // addresses.
            if (QByteArray(button) == "close") {
                // The title bar's only tool button that is not a picture button.
                for (QToolButton *b : dialog.findChildren<QToolButton *>())
                    if (!qobject_cast<CPictureButton *>(b))
                        target = b;
            } else {
                target = Child<QAbstractButton>(dialog, button);
            }
            ASSERT_NE(target, nullptr);
            target->click();
        });
        EXPECT_EQ(result, 0) << button;
        EXPECT_EQ(std::memcmp(&week, &before, sizeof(Week)), 0) << button;
    }

    // Each pair is the height of the press and whether the dialog should move. The strip that
    // drags covers rows 0 to 22.
    for (const auto &c : {std::pair<int, bool>{0, true}, {22, true}, {23, false}, {60, false}}) {
        CTimeSect dialog;
        dialog.move(100, 100);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Read after exposure, since the window system may place the window elsewhere than asked;
        // only the difference from here is compared.
        const QPoint start = dialog.pos();
        QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(60, c.first));
        QTest::mouseMove(&dialog, QPoint(90, c.first + 20));
        // The point is relative to the dialog, which may have moved by (30, 20) by now, so on
        // screen the release lies further on. The offset must still be (30, 20): releasing adds no
        // second step.
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(90, c.first + 20));
        EXPECT_EQ(dialog.pos() - start, c.second ? QPoint(30, 20) : QPoint()) << c.first;
    }
}

TEST(ConfTimeSections, WeeklyDialogCopiesTuesdayToAllBarsAndCancelDropsTheCopy)
{
    Week record = {};
    record[2][0] = Sect(true, 8, 0, 0, 12, 0, 0);
    record[6][1] = Sect(true, 20, 0, 0, 22, 0, 0);
    Week before;
    std::memcpy(&before, &record, sizeof(Week));

    wdconf::CRecordTimeSet weekly;
    weekly.SetTimeSect(record);
    weekly.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&weekly));
    EXPECT_TRUE(weekly.DayRow(0)->Form().m_widget->isVisible());
    for (int d = 1; d < wdconf::kWeekDays; ++d)
        EXPECT_FALSE(weekly.DayRow(d)->Form().m_widget->isVisible()) << d;
    EXPECT_EQ(weekly.DayRow(2)->Form().m_lbWeekDay->text(), QStringLiteral("Config.week.2"));
    // 20:00 is slot 600, column 301, and the last slot before 22:00 is 659, column 329.
    EXPECT_EQ(GreenRuns(GrabBar(weekly.DayRow(6)->Form().m_timeLine), 15), (std::vector<std::pair<int, int>>{{301, 329}}));

    bool sawDialog = false;
    // Queued before the click below, because that click runs the day dialog modally and returns
    // only when it closes. The timer fires inside that nested loop.
    QTimer::singleShot(0, &weekly, [&sawDialog] {
        auto *day = qobject_cast<CTimeSect *>(QApplication::activeModalWidget());
        ASSERT_NE(day, nullptr);
        sawDialog = true;
        EXPECT_TRUE(Child<QCheckBox>(*day, "m_cktue")->isChecked());
        Child<QCheckBox>(*day, "m_copyall_checkbox")->click();
        ClickOk(*day);
    });
    weekly.DayRow(2)->Form().m_btnSet->click();
    // Guards against a pass without a dialog: the flag stays false if the step did not run or
    // found no day dialog.
    ASSERT_TRUE(sawDialog);
    for (int d = 0; d < wdconf::kWeekDays; ++d) {
        EXPECT_EQ(GreenRuns(GrabBar(weekly.DayRow(d)->Form().m_timeLine), 15),
                  (std::vector<std::pair<int, int>>{{121, 179}}))
            << d;
        // The copy replaces whole days, so Saturday's 20:00 to 22:00 in its second section is gone
        // as well.
        EXPECT_EQ(std::memcmp(weekly.m_timeSect[d], record[2], sizeof(record[2])), 0) << d;
    }

    // Cancel of the weekly dialog: the caller keeps its record.
    weekly.hide();
    EXPECT_EQ(ExecWith(weekly, [&weekly] { weekly.Form().m_btnCanel->click(); }), 0);
    // The copied days were seen in weekly.m_timeSect; record itself was not written, neither by
    // the day dialog's OK nor by this cancel.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(Week)), 0);
}
