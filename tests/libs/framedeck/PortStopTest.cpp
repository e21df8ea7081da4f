// Stopping and closing a port while its callbacks run, and from inside them:
// a stop from another thread waits for the callback in progress, a stop from
// the callback itself returns, and once either has returned no callback of
// the port runs again. The sanitizer builds see any thread that touches a
// port's state after it was freed.
#include "DecoderLibraryPath.h"
#include "OSLayer.h"

#include "PortTestUtil.h"

#include <gtest/gtest.h>

using namespace fdport;
using fdtest::WaitFor;

namespace {

enum class Kind { Display, FileSound, StreamSound, Demux, FileEnd, Decode };

const char *Name(Kind k)
{
    switch (k) {
    case Kind::Display: return "display callback (render thread)";
    case Kind::FileSound: return "audio callback of a file (read thread)";
    case Kind::StreamSound: return "audio callback of a stream (sound thread)";
    case Kind::Demux: return "demux callback (read thread)";
    case Kind::FileEnd: return "file-end callback (its own thread)";
    case Kind::Decode: return "decode callback, direct decoding (read thread)";
    }
    return "";
}

// Shared by the test's thread and the callback's thread. The plain fields are filled in before the
// port starts and left alone afterwards; whatever changes while callbacks run is atomic.
struct Scenario
{
    unsigned long port = 0;
    Kind kind = Kind::Display;
    int (*stop)(unsigned long) = nullptr;
    bool stopInside = false;
    bool restart = false;
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> done{false};
    // -1 means that the stop has not returned yet, as distinct from its results 0 and 1.
    std::atomic<int> stopResult{-1};
};

// The decode callback is registered without a user value, so it finds its scenario here. Start
// sets this before registering the callback.
Scenario *g_decodeScenario = nullptr;

// The first call either stops its port from inside, or sleeps while the test
// stops the port from its own thread.
void Enter(Scenario &s)
{
    // Every call is counted, but just the first one acts; the atomic increment lets exactly one
    // caller see 1.
    if (++s.calls != 1)
        return;
    if (s.stopInside) {
        s.stopResult = s.stop(s.port);
        if (s.restart)
            PLAY_SDK_Play(s.port, nullptr);
        // Set last, so that a test that sees done also finds stopResult stored and any restart
        // already made.
        s.done = true;
        return;
    }
    s.inside = true;
    // Holds the callback open long enough for the test to call the stop meanwhile; a stop that
    // does not wait would return while inside is still true.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.inside = false;
}

Scenario &Of(long user)
{
    // Undoes the cast made in Start; it relies on a long being as wide as a pointer, as on 64-bit
    // Linux.
    return *reinterpret_cast<Scenario *>(user);
}

void Display(long, char *, long, long, long, long, long, long user) { Enter(Of(user)); }
void Audio(long, char *, long, long, long, long user) { Enter(Of(user)); }
void Demux(long, const PLAY_SDK_VIDEO_FRAME_INFO *, long user) { Enter(Of(user)); }
void FileEnd(long, long user) { Enter(Of(user)); }
void Decode(long, char *, long, PLAY_SDK_FRAME_INFO *info, long)
{
    if (info->type == 3)
        Enter(*g_decodeScenario);
}

// Feeds a framing A stream until told to stop or the port refuses data for
// good; joined before the test looks at anything.
class Feeder
{
public:
    Feeder(unsigned long port, const std::vector<uint8_t> &data)
        : m_thread([this, port, &data] {
              size_t pos = 0;
              while (!m_stop && pos < data.size()) {
                  const size_t n = std::min<size_t>(4096, data.size() - pos);
                  // The position moves on only when the port accepts the data; a refused piece is
                  // offered again after a millisecond, so nothing is skipped.
                  if (PLAY_SDK_InputData(port, const_cast<uint8_t *>(data.data() + pos), n))
                      pos += n;
                  else
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~Feeder()
    {
        // The flag must be set before the join, or a port that keeps refusing data would leave the
        // loop, and the join, waiting forever.
        m_stop = true;
        m_thread.join();
    }

private:
    // Declared before the thread, so it is initialised before the loop first reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class PortStop : public ::testing::Test
{
protected:
    const fdtest::ScopedDecoderLibraryPath m_decoder{WD_SDK_DIR "/libCodecBridge.so.1.0.0"};

    // Opens the port for the scenario's callback and starts playing.
    void Start(Scenario &s)
    {
        const unsigned long port = s.port;
        const long user = reinterpret_cast<long>(&s);
        // Callbacks are registered before the port is opened and played, so the first one cannot
        // be missed.
        switch (s.kind) {
        case Kind::Display:
            PLAY_SDK_SetDisplayCallBack(port, Display, user);
            break;
        case Kind::FileSound:
        case Kind::StreamSound:
            PLAY_SDK_SetAudioCallBack(port, Audio, user);
            break;
        case Kind::Demux:
            PLAY_SDK_SetDemuxCallBack(port, Demux, user);
            break;
        case Kind::FileEnd:
            PLAY_SDK_SetFileEndCallBack(port, FileEnd, user);
            break;
        case Kind::Decode:
            g_decodeScenario = &s;
            PLAY_SDK_SetDecCallBack(port, Decode);
            break;
        }
        if (s.kind == Kind::StreamSound) {
            // A fatal assertion leaves just this helper, which is why the tests wrap Start in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_EQ(PLAY_SDK_OpenStream(port, nullptr, 0, 1 << 20), 1);
        } else {
            const char *file = s.kind == Kind::FileEnd ? "v176_B.frm" : "v704_10s_alaw_B.frm";
            ASSERT_EQ(PLAY_SDK_OpenFile(port, wdtest::FixturePath(file).c_str()), 1);
        }
        ASSERT_EQ(PLAY_SDK_PlaySound(port), 1);
        ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    }
};

int Stop(unsigned long port) { return PLAY_SDK_Stop(port); }
int CloseFile(unsigned long port) { return PLAY_SDK_CloseFile(port); }
int CloseStream(unsigned long port) { return PLAY_SDK_CloseStream(port); }

struct StopRow
{
    Kind kind;
    int (*stop)(unsigned long);
    const char *how;
};

// Pairs each callback with a stop that suits its source: the stream row closes a stream, the
// others stop playback or close a file.
const StopRow kRows[] = {
    {Kind::Display, Stop, "Stop"},
    {Kind::Display, CloseFile, "CloseFile"},
    {Kind::FileSound, Stop, "Stop"},
    {Kind::StreamSound, CloseStream, "CloseStream"},
    {Kind::Demux, CloseFile, "CloseFile"},
    {Kind::FileEnd, Stop, "Stop"},
    {Kind::Decode, Stop, "Stop"},
};

} // namespace

TEST_F(PortStop, FromAnotherThreadWaitsForTheCallbackInProgress)
{
    const std::vector<uint8_t> stream = wdtest::ReadFixture("v704_alaw_A.frm");
    unsigned long port = 50;
    for (const StopRow &row : kRows) {
        SCOPED_TRACE(std::string(Name(row.kind)) + ", " + row.how);
        Scenario s;
        // Every row gets a port of its own, 50 to 56 here, so that nothing left over from one row
        // can disturb the next.
        s.port = port++;
        s.kind = row.kind;
        PortGuard guard(s.port);
        ASSERT_NO_FATAL_FAILURE(Start(s));
        int callsAtStop = 0;
        {
            std::unique_ptr<Feeder> feeder;
            if (row.kind == Kind::StreamSound)
                feeder.reset(new Feeder(s.port, stream));
            ASSERT_TRUE(WaitFor([&] { return s.inside.load(); }));
            EXPECT_EQ(row.stop(s.port), 1);
            EXPECT_FALSE(s.inside) << "the stop returned while the callback ran";
            // Read while the feeder is still alive: data arriving after the close must not cause
            // another callback either. The feeder is joined at the end of this block.
            callsAtStop = s.calls;
        }
        // The counts are compared once the reaper is idle, which gives a late callback the time to
        // show up.
        ASSERT_TRUE(framedeck::CThreadReaper::Instance().WaitIdle(10000));
        EXPECT_EQ(s.calls, callsAtStop) << "a callback ran after the stop returned";
    }
}

TEST_F(PortStop, FromInsideItsOwnCallbackReturns)
{
    const std::vector<uint8_t> stream = wdtest::ReadFixture("v704_alaw_A.frm");
    unsigned long port = 60;
    for (const StopRow &row : kRows) {
        SCOPED_TRACE(std::string(Name(row.kind)) + ", " + row.how);
        Scenario s;
        s.port = port++;
        s.kind = row.kind;
        s.stop = row.stop;
        s.stopInside = true;
        PortGuard guard(s.port);
        ASSERT_NO_FATAL_FAILURE(Start(s));
        {
            std::unique_ptr<Feeder> feeder;
            if (row.kind == Kind::StreamSound)
                feeder.reset(new Feeder(s.port, stream));
            // If a stop from inside its own callback waited for that callback, done would not be
            // set and this wait would fail.
            ASSERT_TRUE(WaitFor([&] { return s.done.load(); }));
        }
        ASSERT_TRUE(framedeck::CThreadReaper::Instance().WaitIdle(10000));
        EXPECT_EQ(s.stopResult, 1);
        EXPECT_EQ(s.calls, 1) << "no callback after the one that stopped the port";
        EXPECT_EQ(PLAY_SDK_GetPlayedFrames(s.port), 0) << "the port has no player left";
    }
}

// A host that restarts its port from the display callback: the old player
// ends, the new one plays on.
TEST_F(PortStop, StopAndPlayAgainFromTheDisplayCallback)
{
    Scenario s;
    s.port = 70;
    s.kind = Kind::Display;
    s.stop = Stop;
    s.stopInside = true;
    s.restart = true;
    PortGuard guard(s.port);
    ASSERT_NO_FATAL_FAILURE(Start(s));
    // The first call stops and restarts the port, so reaching five takes four more calls from the
    // new player.
    ASSERT_TRUE(WaitFor([&] { return s.done && s.calls >= 5; }));
    EXPECT_EQ(s.stopResult, 1);
    ASSERT_EQ(PLAY_SDK_Stop(s.port), 1);
    // Read after the second stop, made from the test's own thread; the count has to stay there.
    const int calls = s.calls;
    ASSERT_TRUE(framedeck::CThreadReaper::Instance().WaitIdle(10000));
    EXPECT_EQ(s.calls, calls);
}
