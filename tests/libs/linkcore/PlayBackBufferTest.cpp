// The flow-control buffer of a playback: pause at the high mark, resume at
// the low mark, callers' pauses, seeks, and no byte lost when the device
// does not stop.

#include "session/NetPlayBackBuffer.h"

#include "TestThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <numeric>
#include <vector>

namespace {

// The pause requests the buffer sent, in order.
struct Device {
    std::mutex mutex;
    std::vector<bool> sent;
    bool accept = true;
    bool Send(bool pause)
    {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back(pause);
        return accept;
    }
    std::vector<bool> Sent()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }
};

std::vector<uint8_t> Block(size_t size, uint8_t first = 0)
{
    std::vector<uint8_t> block(size);
    std::iota(block.begin(), block.end(), first);
    return block;
}

// Takes n bytes out.
void Consume(CNetPlayBackBuffer &buffer, int n)
{
    std::vector<uint8_t> out(static_cast<size_t>(n));
    uint64_t generation = 0;
    ASSERT_EQ(buffer.GetData(out.data(), n, &generation), n);
    buffer.DecDataLength(n, generation);
}

} // namespace

TEST(PlayBackBuffer, PausesAtTheHighMarkAndResumesAtTheLowMark)
{
    Device device;
    CNetPlayBackBuffer buffer([&device](bool pause) { return device.Send(pause); });
    const auto block = Block(65536);
    // 2,097,152 bytes exactly: the pause goes out with the 32nd block.
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(buffer.AddData(block.data(), 65536));
    EXPECT_TRUE(device.Sent().empty());
    ASSERT_TRUE(buffer.AddData(block.data(), 65536));
    EXPECT_EQ(device.Sent(), std::vector<bool>{true});
    EXPECT_TRUE(buffer.IsPaused(CNetPlayBackBuffer::kFull));

    // Resumed only once no more than 524,288 bytes are unread.
    Consume(buffer, 2097152 - 524288 - 1);
    EXPECT_EQ(device.Sent().size(), 1u);
    Consume(buffer, 1);
    EXPECT_EQ(device.Sent(), (std::vector<bool>{true, false}));
    EXPECT_EQ(buffer.GetSize(), 524288u);
    EXPECT_FALSE(buffer.IsPaused(CNetPlayBackBuffer::kFull));
}

TEST(PlayBackBuffer, ACallersPauseHoldsTheDeviceUntilReleased)
{
    Device device;
    CNetPlayBackBuffer buffer([&device](bool pause) { return device.Send(pause); }, 4096, 2048, 512);
    const auto block = Block(1024);
    EXPECT_TRUE(buffer.Pause(CNetPlayBackBuffer::kCaller));
    EXPECT_EQ(device.Sent(), std::vector<bool>{true});
    // Full and drained again while held: nothing more is sent.
    buffer.AddData(block.data(), 1024);
    buffer.AddData(block.data(), 1024);
    Consume(buffer, 2048);
    EXPECT_EQ(device.Sent().size(), 1u);
    EXPECT_TRUE(buffer.Resume(CNetPlayBackBuffer::kCaller));
    EXPECT_EQ(device.Sent(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(buffer.Resume(CNetPlayBackBuffer::kCaller)) << "nothing to resume";
    EXPECT_EQ(device.Sent().size(), 2u);

    // A seek holds the device across a reset that empties a full buffer.
    buffer.AddData(block.data(), 1024);
    buffer.AddData(block.data(), 1024);
    EXPECT_EQ(device.Sent().size(), 3u);
    buffer.Pause(CNetPlayBackBuffer::kSeek);
    uint64_t before = 0;
    std::vector<uint8_t> out(1024);
    ASSERT_EQ(buffer.GetData(out.data(), 1024, &before), 1024);
    buffer.Reset();
    buffer.DecDataLength(1024, before); // from before the reset: ignored
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(device.Sent().size(), 3u);
    buffer.Resume(CNetPlayBackBuffer::kSeek);
    EXPECT_EQ(device.Sent(), (std::vector<bool>{true, false, true, false}));

    // A pause that could not be sent is reported.
    device.accept = false;
    EXPECT_FALSE(buffer.Pause(CNetPlayBackBuffer::kCaller));
}

TEST(PlayBackBuffer, ADeviceThatDoesNotStopWaitsForRoomInsteadOfLosingData)
{
    Device device;
    CNetPlayBackBuffer buffer([&device](bool pause) { return device.Send(pause); }, 8192, 4096, 1024);
    std::vector<uint8_t> sent, received;
    std::atomic<bool> writerDone{false};
    {
        ScopedThread writer([&] {
            for (int i = 0; i < 64; ++i) {
                const auto block = Block(1000, static_cast<uint8_t>(i));
                sent.insert(sent.end(), block.begin(), block.end());
                ASSERT_TRUE(buffer.AddData(block.data(), 1000));
            }
            writerDone = true;
        });
        // Full: the writer waits.
        ASSERT_TRUE(WaitUntil([&] { return buffer.GetSize() > 7000; }));
        EXPECT_FALSE(writerDone.load());
        std::vector<uint8_t> out(700);
        while (!writerDone.load() || buffer.GetSize() > 0) {
            uint64_t generation = 0;
            const int n = buffer.GetData(out.data(), 700, &generation);
            received.insert(received.end(), out.begin(), out.begin() + n);
            buffer.DecDataLength(n, generation);
        }
    }
    EXPECT_TRUE(received == sent);

    // Abort ends a wait for room.
    CNetPlayBackBuffer stuck(nullptr, 1024, 512, 128);
    const auto block = Block(1024);
    ASSERT_TRUE(stuck.AddData(block.data(), 1024));
    std::atomic<int> result{-1};
    ScopedThread waiting([&] { result = stuck.AddData(block.data(), 1) ? 1 : 0; });
    stuck.Abort();
    waiting.Join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(stuck.AddData(block.data(), 1));
}
