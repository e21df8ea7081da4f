// The live page when the device's stream stalls and comes back with what
// piled up, as a network stall does: the simulator is frozen and thawed. Its
// stream carries each picture's number in a band of stripes across its top,
// so the pane's surface says which picture it shows; the test judges the
// pictures the pane showed, never how long anything took.
#include "LiveWindow.h"

#include <QColor>
#include <QTest>

#include <chrono>
#include <csignal>
#include <set>

using namespace apptest;

namespace {

constexpr long kRate = 25;
// The stream's pictures, looped by the simulator.
constexpr long kStreamPictures = 1000;
constexpr int kStripes = 10;

// The number of the picture a pane shows, read from the stripes of its band
// (the top sixth of the picture): red for a bit set, blue for one clear, bit
// 0 at the left; -1 when the band cannot be read.
long ShownNumber(const QImage &pane)
{
    if (pane.isNull())
        return -1;
    const int y = pane.height() / 12;
    auto red = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    auto blue = [](QColor c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; };
    int left = -1, right = -1;
    for (int x = 0; x < pane.width(); ++x) {
        const QColor c(pane.pixel(x, y));
        if (red(c) || blue(c)) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    if (left < 0 || right - left < 4 * kStripes)
        return -1;
    long number = 0;
    for (int bit = 0; bit < kStripes; ++bit) {
        const QColor c(pane.pixel(left + (2 * bit + 1) * (right - left + 1) / (2 * kStripes), y));
        if (red(c))
            number |= 1L << bit;
        else if (!blue(c))
            return -1;
    }
    return number < kStreamPictures ? number : -1;
}

class LiveStall : public LivePage
{
protected:
    void Arrange() override { simArgs.back() = wdtest::FixturePath("vcode_40s_alaw_B.frm"); }

    // Looks at the pane once, noting a picture it has not seen before.
    void Look()
    {
        const long number = ShownNumber(PaneImage(0));
        if (number >= 0 && (seen.empty() || seen.back() != number))
            seen.push_back(number);
    }

    std::vector<long> seen; // the pictures the pane was seen to show, in order
};

} // namespace

// The device freezes for five seconds and then sends everything that fell
// due at once. The pane shows at most about a second's worth of that backlog
// and comes to what the device sends now; it does not play the backlog at
// the stream's pace, which kept it behind by the length of the stall.
TEST_F(LiveStall, AfterTheDeviceStallsThePaneSkipsWhatPiledUpAndShowsWhatComesNow)
{
    constexpr long kStallSeconds = 5;
    Display()->slot_setActiveWnd(0);
    DoubleClick(ChannelItem(0));
    ASSERT_TRUE(WaitForPicture(0)) << "no picture in the pane";
    ASSERT_TRUE(WaitFor([&] {
        Look();
        return seen.size() >= size_t(kRate);
    })) << "the pane's pictures cannot be read";

    sim.Kill(SIGSTOP);
    // The length of the stall, not a wait for anything.
    QTest::qWait(int(kStallSeconds * 1000));
    Look();
    const long last = seen.back();
    const size_t before = seen.size();
    sim.Kill(SIGCONT);
    // Pictures that fell due during the stall lie up to kStallSeconds ahead
    // of the last one shown before it (the simulator loops the stream).
    auto ahead = [last](long number) { return (number - last + kStreamPictures) % kStreamPictures; };
    const long now = kStallSeconds * kRate;
    ASSERT_TRUE(WaitFor([&] {
        Look();
        return ahead(seen.back()) > now + kRate && ahead(seen.back()) < kStreamPictures / 2;
    }, 60000)) << "the pane stopped showing the stream";

    // The backlog's pictures more than a second before its end that the pane
    // was seen to show.
    std::set<long> behind;
    for (size_t i = before; i < seen.size(); ++i)
        if (ahead(seen[i]) > 0 && ahead(seen[i]) < now - kRate)
            behind.insert(seen[i]);
    EXPECT_LE(behind.size(), size_t(kRate + 6)) << "the pane played what piled up";
    int starts = 0;
    for (const std::string &line : sim.TraceLines())
        starts += line.find(" action=start ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(starts, 1) << "the stream started again: its pictures say nothing of a skip";
}

namespace {

// The pictures one pane was seen to show, each numbered from the start of
// its stream (the band's number counts the looped file's pictures only).
// The device has sent at most one picture every 1/25 s since the pane was
// opened, so a number read is the one of that count that the device can
// have sent last: right while the pane is less than the loop (40 s) behind.
struct PaneNumbers
{
    std::chrono::steady_clock::time_point opened;
    long read = -1;
    std::vector<long> seen;

    void Look(const QImage &pane)
    {
        const long number = ShownNumber(pane);
        if (number < 0 || number == read)
            return;
        read = number;
        const auto since = std::chrono::steady_clock::now() - opened;
        const long most = long(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) * kRate / 1000 + 1;
        seen.push_back(most < number ? number : most - (most - number) % kStreamPictures);
    }
};

class LiveStallPanes : public LiveStall, public ::testing::WithParamInterface<int>
{
};

} // namespace

// A stall of 30 s on every pane of the layout, after which more of each
// stream comes at once than its live port holds. Every picture each pane
// shows is newer than the one before: none steps back, however the ports
// drop what they cannot hold.
TEST_P(LiveStallPanes, AfterALongStallNoPaneStepsBack)
{
    const int panes = GetParam();
    constexpr long kStallSeconds = 30;
    // Pictures went back up to 3.5 s after the bytes came back.
    constexpr long kWatchedAfter = 4 * kRate;
    std::vector<PaneNumbers> numbers(static_cast<size_t>(panes));
    auto lookAll = [&] {
        for (int pane = 0; pane < panes; ++pane)
            numbers[size_t(pane)].Look(PaneImage(pane));
    };
    Display()->setPageNum(panes);
    for (int pane = 0; pane < panes; ++pane) {
        Display()->slot_setActiveWnd(pane);
        numbers[size_t(pane)].opened = std::chrono::steady_clock::now();
        DoubleClick(ChannelItem(pane));
        ASSERT_TRUE(WaitForPicture(pane)) << "no picture in pane " << pane;
    }
    ASSERT_TRUE(WaitFor([&] {
        lookAll();
        for (const PaneNumbers &pane : numbers)
            if (pane.seen.size() < size_t(kRate))
                return false;
        return true;
    }, 60000)) << "the panes' pictures cannot be read";

    sim.Kill(SIGSTOP);
    // The length of the stall, not a wait for anything.
    QTest::qWait(int(kStallSeconds * 1000));
    lookAll();
    std::vector<long> last;
    for (const PaneNumbers &pane : numbers)
        last.push_back(pane.seen.back());
    sim.Kill(SIGCONT);
    ASSERT_TRUE(WaitFor([&] {
        lookAll();
        for (int pane = 0; pane < panes; ++pane)
            if (numbers[size_t(pane)].seen.back() < last[size_t(pane)] + kStallSeconds * kRate + kWatchedAfter)
                return false;
        return true;
    }, 120000)) << "a pane stopped showing its stream";

    for (int pane = 0; pane < panes; ++pane) {
        const std::vector<long> &seen = numbers[size_t(pane)].seen;
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(seen[i], seen[i - 1]) << "pane " << pane << " went back from picture " << seen[i - 1]
                                            << " to " << seen[i] << " (the stall began at " << last[size_t(pane)]
                                            << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LiveStallPanes, ::testing::Values(4, 16),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "Panes";
                         });
