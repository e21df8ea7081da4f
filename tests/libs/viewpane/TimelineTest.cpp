// The 24-hour timeline: set and read times, the coupled day and hour
// sliders, thumbs dragged and double clicks on the strips, the recorded
// periods as coloured blocks, and the progress slider's scale.

#include "LinSliderWidget.h"
#include "PageAudit.h"
#include "PaneTestUtil.h"
#include "PlaybackSliderWidget.h"
#include "ShapeWidget.h"
#include "TimerLine.h"
#include "TimerSlider.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A day reaches the timeline as 86400 of these words, one per second, with red, green and blue in
// the low three bytes. kGrey marks seconds without a recording: where the array holds it, the
// tests expect the strip's plain field colour.
constexpr unsigned int kGrey = 0x80808080u;
constexpr unsigned int kRed = 0xffff0000u;
constexpr unsigned int kGreen = 0x0000ff00u; // the top byte is ignored
constexpr unsigned int kBlue = 0x800000ffu;
// Half of this is 5 in integer arithmetic, so a thumb centred on x 16 has its left edge at 16 - 5
// = 11.
constexpr int kThumbWidth = 11;

struct Time {
    int h;
    int m;
    int s;
    bool operator==(const Time &o) const { return h == o.h && m == o.m && s == o.s; }
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Time. A
// failed comparison then prints 7:5:9 instead of the struct's raw bytes.
void PrintTo(const Time &t, std::ostream *out)
{
    *out << t.h << ':' << t.m << ':' << t.s;
}

class TimelineTest : public ::testing::Test {
protected:
    // The thumb picture is saved into the skin before the timeline is constructed, and the window
    // is shown before Relayout(), because repaint() does nothing on a hidden widget.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        // A thumb with transparent corners.
        QImage thumb(kThumbWidth, 12, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it is cleared before the opaque part is drawn at x
        // 1 to 9, y 2 to 11. The point (5, 6) that the tests press lies inside that part.
        thumb.fill(Qt::transparent);
        for (int y = 2; y < 12; ++y)
            for (int x = 1; x < kThumbWidth - 1; ++x)
                thumb.setPixelColor(x, y, Qt::darkBlue);
        ASSERT_TRUE(thumb.save(m_tree.path(QStringLiteral("Resources/buttons/PlaybackThumb.png"))));
        m_timeline = std::make_unique<CPlaybackSliderWidget>();
        m_timeline->resize(818, 85);
        m_timeline->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_timeline.get()));
        Relayout();
    }

    // The sliders lay out at their first paint after a resize.
    void Relayout()
    {
        // repaint() paints before it returns, unlike update(), which queues the paint. Thumb
        // positions read right after this belong to the new size.
        m_timeline->DaySlider()->repaint();
        m_timeline->HourSlider()->repaint();
    }

    Time Selected() const
    {
        // The start begins at -1 and the end at 0, so an output left unwritten cannot pass for
        // midnight or for 23:59:59.
        short h = -1, m = -1, s = -1, eh = 0, em = 0, es = 0;
        m_timeline->GetSelectedTime(h, m, s, eh, em, es);
        EXPECT_EQ((Time{eh, em, es}), (Time{23, 59, 59})) << "the end is always the day's last second";
        return {h, m, s};
    }

    // Where the thumb really stands in its parent. The slider's own ThumbX(value) computes where
    // it belongs for a value, and the tests compare the two.
    static int ThumbX(const CTimerSlider *slider) { return slider->Thumb()->x(); }

    // Drags a thumb by dx pixels with the left button.
    static void DragThumb(CTimerSlider *slider, int dx)
    {
        // Positions are in the thumb's own coordinates, and the thumb itself moves during the
        // drag. Callers therefore pass 0 or a distance far beyond the strip's end, not an exact
        // target.
        CShapeWidget *thumb = slider->Thumb();
        const QPoint start(kThumbWidth / 2, 6);
        QTest::mousePress(thumb, Qt::LeftButton, {}, start);
        QTest::mouseMove(thumb, start + QPoint(dx, 0));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    // The x range of pixels of colour on the strip's middle row.
    static std::pair<int, int> Span(const QImage &strip, const QColor &colour)
    {
        // Both stay -1 if the colour is missing. Gaps between the first and last match go
        // unnoticed: matches at 3, 4 and 9 give {3, 9}.
        int first = -1, last = -1;
        for (int x = 0; x < strip.width(); ++x) {
            if (strip.pixelColor(x, strip.height() / 2) == colour) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }

    // Declared before the timeline so that it is destroyed after it, and the skin's files outlast
    // the widgets.
    PaneSkinTree m_tree;
    std::unique_ptr<CPlaybackSliderWidget> m_timeline;
};

} // namespace

TEST_F(TimelineTest, SetAndReadTimes)
{
    CTimerSlider *day = m_timeline->DaySlider();
    CTimerSlider *hour = m_timeline->HourSlider();
    EXPECT_EQ(Selected(), (Time{0, 0, 0}));
    EXPECT_EQ(ThumbX(day), 16 - kThumbWidth / 2) << "value 0 at the first layout";
    // The rows build on each other: 24:00:01 and -1:00:00 are refused as a whole, so both still
    // read the 2:00:00 set just before them.
    const struct {
        int h, m, s;
        Time selected;
    } cases[] = {
        {12, 30, 15, {12, 30, 15}}, {23, 59, 59, {23, 59, 59}}, {2, 0, 0, {2, 0, 0}}, {24, 0, 1, {2, 0, 0}},
        {-1, 0, 0, {2, 0, 0}},      {0, 0, 0, {0, 0, 0}},       {7, 5, 9, {7, 5, 9}},
    };
    for (const auto &c : cases) {
        m_timeline->SetCurrentTime(c.h, c.m, c.s);
        EXPECT_EQ(Selected(), c.selected) << c.h << ':' << c.m << ':' << c.s;
        const Time t = c.selected;
        // The day slider counts seconds from midnight and the hour slider seconds within the hour:
        // 12:30:15 is 45015 on the first and 1815 on the second.
        EXPECT_EQ(ThumbX(day), day->ThumbX(t.h * 3600 + t.m * 60 + t.s)) << c.h;
        EXPECT_EQ(ThumbX(hour), hour->ThumbX(t.m * 60 + t.s)) << c.h;
    }

    m_timeline->SetCurrentTime(23, 59, 59);
    const int travel = day->ThumbX(86400) - day->ThumbX(0);
    // 23:59:59 is 86399, one second short of the slider's end at 86400, which may round to the
    // neighbouring pixel.
    EXPECT_LE(std::abs(ThumbX(day) - day->ThumbX(86400)), 1) << "the right end, travel " << travel;
    EXPECT_LE(std::abs(ThumbX(hour) - hour->ThumbX(3600)), 1);

    // A held thumb keeps the timeline where the operator has it.
    QTest::mousePress(day->Thumb(), Qt::LeftButton, {}, QPoint(5, 6));
    m_timeline->SetCurrentTime(1, 2, 3);
    EXPECT_EQ(Selected(), (Time{23, 59, 59}));
    QTest::mouseRelease(day->Thumb(), Qt::LeftButton, {}, QPoint(5, 6));
}

TEST_F(TimelineTest, HourStripShowsTheSelectedHour)
{
    std::vector<unsigned int> colours(86400, kGrey);
    // The end iterator is exclusive, so this colours 2:00:00 up to and including 2:59:59.
    std::fill(colours.begin() + 2 * 3600, colours.begin() + 3 * 3600, kBlue);
    m_timeline->SetTimePeriod(colours.data());
    m_timeline->SetCurrentTime(2, 0, 0);
    CTimerSlider *hour = m_timeline->HourSlider();
    const QImage strip = hour->Line()->grab().toImage();
    const auto blue = Span(strip, QColor(0, 0, 255));
    EXPECT_LE(blue.first, 2);
    EXPECT_GE(blue.second, strip.width() - 3) << "the whole hour is blue";
    EXPECT_EQ(ThumbX(hour), 16 - kThumbWidth / 2) << "at the left end";

    // Hour 3 is grey in the same array. No blue may remain, which shows that the strip follows the
    // selected hour without the periods being set again.
    m_timeline->SetCurrentTime(3, 0, 0);
    EXPECT_EQ(Span(hour->Line()->grab().toImage(), QColor(0, 0, 255)).first, -1);
}

// Recordings show as blocks of their colour on the empty strip, each
// standing out from it by 3:1 on a dark and on a light field, a recording of
// seconds as a block of two pixels, and nothing is drawn in black.
TEST_F(TimelineTest, RecordedPeriodsAreColouredBlocksThatStandOut)
{
    CTimerLine *strip = m_timeline->DaySlider()->Line();
    const int w = strip->width();
    ASSERT_GT(w, 700);
    const struct {
        int from;
        int to; // last second, inclusive
        unsigned int colour;
    } blocks[] = {
        {6 * 3600, 9 * 3600 - 1, kRed},
        {12 * 3600, 13 * 3600 - 1, kBlue},
        {18 * 3600, 18 * 3600 + 1799, kGreen},
        {21 * 3600, 21 * 3600 + 9, kRed}, // ten seconds: under a pixel
    };
    std::vector<unsigned int> colours(86400, kGrey);
    for (const auto &b : blocks)
        std::fill(colours.begin() + b.from, colours.begin() + b.to + 1, b.colour);
    m_timeline->SetTimePeriod(colours.data());

    for (const QColor field : {QColor(22, 24, 28), QColor(250, 250, 250)}) {
        // Only the strip's own palette changes, so the same recordings are painted again on the
        // other field and must stand out from that one too.
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Base, field);
        strip->setPalette(palette);
        const QImage shot = strip->grab().toImage();
        const int y = shot.height() / 2;
        for (const auto &b : blocks) {
            SCOPED_TRACE(std::to_string(b.from) + " on " + field.name().toStdString());
            const int xs = static_cast<int>(static_cast<qint64>(b.from) * w / 86400);
            // Adding 1 turns the inclusive last second into an exclusive end. On a strip of 720
            // pixels the ten seconds from 21:00:00 run from 630 to 630, and the minimum width
            // stretches that to 632, so columns 630 and 631 are checked.
            const int xe = std::max(static_cast<int>(static_cast<qint64>(b.to + 1) * w / 86400), xs + 2);
            for (int x = xs; x < xe; ++x) {
                EXPECT_GE(pageaudit::Contrast(shot.pixelColor(x, y), field), 3.0) << x;
                EXPECT_NE(shot.pixelColor(x, y), QColor(Qt::black)) << x;
            }
            EXPECT_EQ(shot.pixelColor(xs - 2, y), field) << "the empty strip before it";
        }
    }
}

TEST_F(TimelineTest, DoubleClickInTheMiddleSelectsNoon)
{
    QSignalSpy moved(m_timeline.get(), &CPlaybackSliderWidget::sig_SliderMoved);
    // If the signal never came, this would count as -3661 seconds, far from noon, and the check
    // below would fail.
    Time atSignal{-1, -1, -1};
    QObject::connect(m_timeline.get(), &CPlaybackSliderWidget::sig_SliderDbClicked,
                     [&] { atSignal = Selected(); });
    CTimerLine *strip = m_timeline->DaySlider()->Line();
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, 3));
    EXPECT_EQ(moved.size(), 0);
    const int seconds = atSignal.h * 3600 + atSignal.m * 60 + atSignal.s;
    // The seconds one pixel covers, rounded up: 86400 / 800 + 1 = 109 on a strip of 800 pixels. A
    // click cannot select more finely than that.
    const int secondsPerPixel = 86400 / strip->width() + 1;
    EXPECT_LE(std::abs(seconds - 12 * 3600), secondsPerPixel) << "read in the handler";
    EXPECT_EQ(Selected(), atSignal);
    // The strip starts 16 pixels into the slider, so that offset converts the click from strip to
    // slider coordinates before it is compared with the thumb's centre.
    EXPECT_LE(std::abs(ThumbX(m_timeline->DaySlider()) + kThumbWidth / 2 - (16 + strip->width() / 2)), 1)
        << "the thumb's centre on the click";
}

TEST_F(TimelineTest, DraggingAThumbToItsEnds)
{
    QSignalSpy moved(m_timeline.get(), &CPlaybackSliderWidget::sig_SliderMoved);
    CTimerSlider *day = m_timeline->DaySlider();
    CTimerSlider *hour = m_timeline->HourSlider();

    // The distance exceeds the strip's width, so the drag ends at the limit, and the day's limit
    // reads as its last second, not as 24:00:00.
    DragThumb(day, 5000);
    EXPECT_EQ(Selected(), (Time{23, 59, 59}));
    EXPECT_EQ(moved.size(), 1) << "at the release only";
    EXPECT_EQ(ThumbX(hour), hour->ThumbX(3599));
    EXPECT_LE(std::abs(ThumbX(hour) - hour->ThumbX(3600)), 1);

    DragThumb(day, -5000);
    EXPECT_EQ(Selected(), (Time{0, 0, 0}));
    EXPECT_EQ(ThumbX(day), 16 - kThumbWidth / 2);

    // The hour thumb moves only within the selected hour: its right end gives 5:59:59 and does not
    // roll over to 6:00:00. The day slider has to follow to 21599.
    m_timeline->SetCurrentTime(5, 10, 0);
    DragThumb(hour, 5000);
    EXPECT_EQ(Selected(), (Time{5, 59, 59}));
    EXPECT_EQ(day->Value(), 5 * 3600 + 3599);
    EXPECT_EQ(ThumbX(day), day->ThumbX(5 * 3600 + 3599));

    // A press and release in place reports the thumb where it stands.
    m_timeline->SetCurrentTime(14, 0, 0);
    const int before = moved.size();
    DragThumb(day, 0);
    EXPECT_EQ(moved.size(), before + 1);
    const Time t = Selected();
    const int secondsPerPixel = 86400 / day->Line()->width() + 1;
    // A release takes the time from the thumb's pixel, so even a drag of 0 may shift the time by
    // up to one pixel's worth of seconds.
    EXPECT_LE(std::abs(t.h * 3600 + t.m * 60 + t.s - 14 * 3600), secondsPerPixel);
}

TEST_F(TimelineTest, ThumbsKeepTheirPlaceOverAResize)
{
    m_timeline->SetCurrentTime(12, 0, 0);
    CTimerSlider *day = m_timeline->DaySlider();
    m_timeline->resize(1218, 85);
    Relayout();
    EXPECT_LE(std::abs(ThumbX(day) - day->ThumbX(12 * 3600)), 1);
    m_timeline->resize(418, 85);
    Relayout();
    EXPECT_LE(std::abs(ThumbX(day) - day->ThumbX(12 * 3600)), 1);
    // The time must survive both resizes to the second, although a pixel covers many seconds.
    // Reading it back from the thumb's position during layout would lose that.
    EXPECT_EQ(Selected(), (Time{12, 0, 0}));
}

TEST(LinSlider, ScaleLabelsTheRangesEndsAndPlacesTheSlider)
{
    CLinSliderWidget slider;
    slider.setRange(0, 1000);
    slider.resize(432, 85);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    slider.repaint();
    // 20 intervals of (432 - 32) / 20 = 20 pixels: the slider runs to x 415.
    EXPECT_EQ(slider.Slider()->geometry().left(), 16);
    // QRect::right() is left + width - 1, hence the -1: 16 + 400 - 1 = 415.
    EXPECT_EQ(slider.Slider()->geometry().right(), 16 + 400 - 1);
    EXPECT_EQ(slider.Slider()->geometry().top(), 85 / 2 - 10);
    slider.SetDrawLineInfo(false, 20);
    slider.repaint();
    // This is 415 again, so the call above must leave the slider's end where it was.
    EXPECT_EQ(slider.Slider()->geometry().right(), 432 - 17);
    slider.setValue(600);
    EXPECT_EQ(slider.value(), 600);
}
