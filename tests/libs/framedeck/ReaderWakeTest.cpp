// A stream port's read thread sleeps while nothing waits. With its sleep made
// 30 s long, what it must act on still wakes it at once: the host's input,
// and the source-buffer callback armed again.
#include "Player.h"

#include "PortTestUtil.h"

#include <gtest/gtest.h>

using namespace fdport;
using fdtest::WaitFor;

namespace {

std::atomic<int> g_notices{0};

void OnSourceBuffer(long, unsigned long, long)
{
    ++g_notices;
}

// Far inside the 30 s sleep, far above any wake-up on a loaded machine.
constexpr auto kWoken = std::chrono::seconds(5);

} // namespace

TEST(ReaderWake, AnIdleStreamsReaderIsWokenByInputAndByTheSourceBufferCallbackArmedAgain)
{
    framedeck::CPlayer::SetStreamIdleWait(std::chrono::seconds(30));
    struct Restore {
        ~Restore() { framedeck::CPlayer::SetStreamIdleWait(std::chrono::milliseconds(0)); }
    } restore;
    const std::vector<uint8_t> stream = wdtest::ReadFixture("v704_alaw_A.frm");
    ASSERT_GT(stream.size(), 1000u);
    const unsigned long port = 46;
    PortLog log;
    PortGuard guard(port);
    Watch(port, log);
    g_notices = 0;
    ASSERT_EQ(PLAY_SDK_SetStreamOpenMode(port, PLAY_SDK_STREAM_LIVE), 1);
    ASSERT_EQ(PLAY_SDK_OpenStream(port, nullptr, 0, 1 << 20), 1);
    ASSERT_EQ(PLAY_SDK_SetSourceBufCallBack(port, 1000, OnSourceBuffer, 0), 1);
    ASSERT_EQ(PLAY_SDK_Play(port, nullptr), 1);
    // The buffer is empty from the start: one notice, then the reader sleeps.
    ASSERT_TRUE(WaitFor([] { return g_notices == 1; }));

    ASSERT_EQ(PLAY_SDK_ResetSourceBufFlag(port), 1);
    EXPECT_TRUE(WaitFor([] { return g_notices == 2; }, kWoken)) << "the reader waited out its sleep";

    // Guard: input wakes it too.
    ASSERT_EQ(PLAY_SDK_InputData(port, const_cast<uint8_t *>(stream.data()), 1000), 1);
    EXPECT_TRUE(WaitFor([&] { return PLAY_SDK_GetSourceBufferRemain(port) == 0; }, kWoken))
        << "the input waited for the reader's sleep to end";
}
