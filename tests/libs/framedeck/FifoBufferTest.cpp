#include "FifoBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace framedeck;

namespace {

constexpr int kW = 32, kH = 16, kPicture = kW * kH * 3 / 2;

// Decodes a "picture" filled with one byte into the chunk the queue offers.
bool WritePicture(FifoBuffer &q, unsigned char fill)
{
    FifoBuffer::WriteChunk chunk = q.GetNextWritePos();
    if (!chunk)
        return false;
    std::memset(chunk.data(), fill, kPicture);
    return q.write(chunk, kW, kH, kPicture) == 1;
}

// Joins the threads it holds when it goes out of scope, so no assertion can
// leave a test with a thread still running.
class Threads
{
public:
    template <class Fn>
    void Run(Fn fn)
    {
        m_threads.emplace_back(fn);
    }
    ~Threads()
    {
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::vector<std::thread> m_threads;
};

} // namespace

TEST(FifoBuffer, WriterKeepsOneChunkInReserve)
{
    FifoBuffer q(FifoBuffer::kPictures);
    ASSERT_EQ(q.init(6, kPicture), 0);
    int written = 0;
    while (WritePicture(q, static_cast<unsigned char>(written)))
        ++written;
    EXPECT_EQ(written, 5);
    EXPECT_EQ(q.chunkCount(), 5);

    std::vector<unsigned char> buf;
    H264AVFrame node;
    ASSERT_EQ(q.read(node, buf), 1);
    EXPECT_EQ(node.width, kW);
    EXPECT_EQ(node.height, kH);
    EXPECT_EQ(node.data[0], 0);
    EXPECT_TRUE(WritePicture(q, 5)) << "a read frees a chunk";
    EXPECT_FALSE(WritePicture(q, 6)) << "the one just read is kept";
}

TEST(FifoBuffer, LastShownPictureSurvivesTheWriter)
{
    FifoBuffer q(FifoBuffer::kPictures);
    ASSERT_EQ(q.init(3, kPicture), 0);
    std::vector<unsigned char> buf, last;
    H264AVFrame node;
    int w = 0, h = 0;
    EXPECT_FALSE(q.GetLastFrame(last, w, h));
    unsigned char fill = 1;
    for (int round = 0; round < 6; ++round) {
        while (WritePicture(q, fill))
            ++fill;
        ASSERT_EQ(q.read(node, buf), 1);
        const unsigned char shown = node.data[0];
        // The writer fills every chunk it may have; the one just read is not
        // among them.
        while (WritePicture(q, fill))
            ++fill;
        ASSERT_TRUE(q.GetLastFrame(last, w, h));
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        EXPECT_EQ(last, std::vector<unsigned char>(kPicture, shown)) << "round " << round;
    }
    // The copy is the caller's: it outlives the queue's memory.
    q.clear();
    EXPECT_EQ(last.size(), size_t(kPicture));
    ASSERT_EQ(q.init(3, kPicture), 0);
    EXPECT_FALSE(q.GetLastFrame(last, w, h));

    // A located picture becomes the last frame as a copy; a reset forgets it.
    const std::vector<unsigned char> located(kPicture, 0x42);
    ASSERT_TRUE(q.SetLastFrame(located.data(), kW, kH));
    ASSERT_TRUE(q.GetLastFrame(last, w, h));
    EXPECT_EQ(last, located);
    EXPECT_FALSE(q.SetLastFrame(located.data(), 64, 64)) << "larger than a chunk";
    q.reset();
    EXPECT_FALSE(q.GetLastFrame(last, w, h));
    EXPECT_EQ(q.chunkCount(), 0);
    EXPECT_EQ(q.read(node, buf), 0);
}

TEST(FifoBuffer, UnitsThatDoNotFitTheChunkAreRefused)
{
    FifoBuffer pictures(FifoBuffer::kPictures);
    ASSERT_EQ(pictures.init(4, kPicture), 0);
    std::vector<unsigned char> big(64 * 32 * 3 / 2, 7), same(kPicture, 3);
    EXPECT_EQ(pictures.write(H264AVFrame{big.data(), 64, 32, int(big.size())}), 0);
    EXPECT_EQ(pictures.write(H264AVFrame{same.data(), 0, kH, kPicture}), 0);
    FifoBuffer::WriteChunk chunk = pictures.GetNextWritePos();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(pictures.write(chunk, 64, 32, int(big.size())), 0);
    EXPECT_FALSE(chunk) << "a refused chunk goes back";
    // A picture of the right size from a buffer of the caller's is copied in.
    ASSERT_EQ(pictures.write(H264AVFrame{same.data(), kW, kH, kPicture}), 1);
    std::vector<unsigned char> buf;
    H264AVFrame node;
    ASSERT_EQ(pictures.read(node, buf), 1);
    EXPECT_EQ(std::vector<unsigned char>(node.data, node.data + kPicture), same);

    FifoBuffer sound(FifoBuffer::kSound);
    ASSERT_EQ(sound.init(20, 16384), 0);
    std::vector<unsigned char> pcm(16385, 1);
    EXPECT_EQ(sound.write(H264AVFrame{pcm.data(), 16, 8000, 16385}), 0);
    ASSERT_EQ(sound.write(H264AVFrame{pcm.data(), 16, 8000, 320}), 1);
    ASSERT_EQ(sound.read(node, buf), 1);
    EXPECT_EQ(node.length, 320);
    EXPECT_EQ(node.width, 16);
    EXPECT_EQ(node.height, 8000);

    pictures.clear();
    EXPECT_FALSE(pictures.GetNextWritePos());
    EXPECT_EQ(pictures.write(H264AVFrame{same.data(), kW, kH, kPicture}), 0);
    EXPECT_EQ(pictures.init(0, kPicture), -1);
    ASSERT_EQ(pictures.init(2, 100), 0);
    ASSERT_EQ(pictures.resize(kPicture), 0);
    EXPECT_EQ(pictures.count(), 2);
    EXPECT_EQ(pictures.size(), kPicture);
}

// A writer holds its chunk until it queues or drops it: a reset, clear or
// re-size meanwhile neither frees the memory under it nor lets its stale
// picture into the queue.
TEST(FifoBuffer, ChunkHeldByAWriterOutlivesResetClearAndResize)
{
    for (const char *what : {"reset", "clear", "resize"}) {
        SCOPED_TRACE(what);
        FifoBuffer q(FifoBuffer::kPictures);
        ASSERT_EQ(q.init(4, kPicture), 0);
        FifoBuffer::WriteChunk held = q.GetNextWritePos();
        ASSERT_TRUE(held);
        if (std::strcmp(what, "reset") == 0) {
            q.reset();
        } else if (std::strcmp(what, "clear") == 0) {
            q.clear();
        } else {
            ASSERT_EQ(q.resize(kPicture * 2), 0);
        }
        std::memset(held.data(), 0x11, kPicture); // still this writer's memory
        EXPECT_EQ(q.write(held, kW, kH, kPicture), 0);
        EXPECT_EQ(q.chunkCount(), 0);
    }
    // After a reset the dropped chunk is free again: all but one can be written.
    FifoBuffer q(FifoBuffer::kPictures);
    ASSERT_EQ(q.init(4, kPicture), 0);
    {
        FifoBuffer::WriteChunk held = q.GetNextWritePos();
        q.reset();
    }
    int written = 0;
    while (WritePicture(q, 1))
        ++written;
    EXPECT_EQ(written, 3);
}

// A decoder, a renderer and a controller that seeks, re-sizes and stops, all
// at once; the sanitizer builds check that no chunk is used after it is freed
// and every copy is whole.
TEST(FifoBuffer, WritersReadersAndResetsAtOnce)
{
    FifoBuffer q(FifoBuffer::kPictures);
    ASSERT_EQ(q.init(6, kPicture), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> read{0}, torn{0};
    {
        Threads threads;
        threads.Run([&] {
            unsigned char fill = 0;
            while (!stop) {
                FifoBuffer::WriteChunk chunk = q.GetNextWritePos();
                if (!chunk) {
                    std::this_thread::yield();
                    continue;
                }
                std::memset(chunk.data(), ++fill, kPicture);
                q.write(chunk, kW, kH, kPicture);
            }
        });
        threads.Run([&] {
            std::vector<unsigned char> buf, last;
            H264AVFrame node;
            int w, h;
            while (!stop) {
                if (q.read(node, buf)) {
                    ++read;
                    for (int i = 1; i < kPicture; ++i)
                        if (node.data[i] != node.data[0]) {
                            ++torn;
                            break;
                        }
                }
                if (q.GetLastFrame(last, w, h) && last.size() != size_t(w) * h * 3 / 2)
                    ++torn;
            }
        });
        threads.Run([&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (int i = 0; (i < 300 || read < 20) && std::chrono::steady_clock::now() < giveUp; ++i) {
                switch (i % 3) {
                case 0: q.reset(); break;
                case 1: q.resize(kPicture); break;
                default: q.clear(); q.init(6, kPicture); break;
                }
                std::this_thread::yield();
            }
            stop = true;
        });
    }
    EXPECT_EQ(torn, 0);
    EXPECT_GT(read, 0);
}
