#include "FifoBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace framedeck;

namespace {

constexpr int kW = 32, kH = 16, kPicture = kW * kH * 3 / 2;

// Decodes a "picture" filled with one byte into the chunk the queue offers.
bool WritePicture(FifoBuffer &q, unsigned char fill)
{
    unsigned char *slot = q.GetNextWritePos();
    if (!slot)
        return false;
    std::memset(slot, fill, kPicture);
    return q.write(H264AVFrame{slot, kW, kH, kPicture}) == 1;
}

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
}

TEST(FifoBuffer, LastShownPictureSurvivesTheWriter)
{
    FifoBuffer q(FifoBuffer::kPictures);
    ASSERT_EQ(q.init(3, kPicture), 0);
    std::vector<unsigned char> buf;
    H264AVFrame node;
    EXPECT_EQ(q.GetLastFrame().data, nullptr);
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
        const H264AVFrame last = q.GetLastFrame();
        ASSERT_NE(last.data, nullptr);
        EXPECT_EQ(last.width, kW);
        for (int i = 0; i < kPicture; ++i)
            ASSERT_EQ(last.data[i], shown) << "round " << round;
    }
    q.reset();
    EXPECT_EQ(q.GetLastFrame().data, nullptr);
    EXPECT_EQ(q.chunkCount(), 0);
    EXPECT_EQ(q.read(node, buf), 0);
    EXPECT_TRUE(q.emptyMark());
    ASSERT_TRUE(WritePicture(q, 9));
    ASSERT_EQ(q.read(node, buf), 1);
    EXPECT_FALSE(q.emptyMark());
}

TEST(FifoBuffer, UnitsThatDoNotFitTheChunkAreRefused)
{
    FifoBuffer pictures(FifoBuffer::kPictures);
    ASSERT_EQ(pictures.init(4, kPicture), 0);
    std::vector<unsigned char> big(64 * 32 * 3 / 2, 7), same(kPicture, 3);
    EXPECT_EQ(pictures.write(H264AVFrame{big.data(), 64, 32, int(big.size())}), 0);
    EXPECT_EQ(pictures.write(H264AVFrame{same.data(), 0, kH, kPicture}), 0);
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
    EXPECT_EQ(pictures.GetNextWritePos(), nullptr);
    EXPECT_EQ(pictures.write(H264AVFrame{same.data(), kW, kH, kPicture}), 0);
    EXPECT_EQ(pictures.init(0, kPicture), -1);
    ASSERT_EQ(pictures.init(2, 100), 0);
    ASSERT_EQ(pictures.resize(kPicture), 0);
    EXPECT_EQ(pictures.count(), 2);
    EXPECT_EQ(pictures.size(), kPicture);
}
