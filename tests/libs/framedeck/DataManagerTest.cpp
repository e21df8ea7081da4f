// A port's data source: recognising a file's framing, the key-frame index of
// both framings, seeking, the index blob and the stream ring. Small files are
// written here from the framing definitions, so each shows one case.
#include "DataManager.h"

#include "FrameDeckTestUtil.h"
#include "MediaFixtures.h"

#include <chunksieve/Framing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace framedeck;

namespace {

const framing::DateTime kStart{2024, 1, 1, 0, 0, 0};

uint32_t PackedAt(int seconds)
{
    // Going through a time stamp carries seconds over into minutes and hours, which adding to the
    // seconds field would not.
    return framing::PackDateTime(framing::FromTimeStamp(framing::ToTimeStamp(kStart) + seconds));
}

// Builds a file frame by frame.
struct Bytes
{
    std::vector<uint8_t> data;

    Bytes &Raw(std::initializer_list<uint8_t> bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The default value is neither 0 nor 1, so a payload made of it cannot hold a 00 00 01 start
    // code by chance.
    Bytes &Fill(size_t n, uint8_t value = 0x55)
    {
        data.insert(data.end(), n, value);
        return *this;
    }
    Bytes &B(uint8_t code, uint32_t payload, int seconds = 0, uint8_t rate = 25)
    {
        framing::HeaderB h;
        h.code = code;
        h.rate = rate;
        h.widthDiv8 = 44;
        h.packedTime = PackedAt(seconds);
        h.payloadLength = payload;
        uint8_t header[16];
        // WriteHeaderB returns how long the header is, and only that much is appended: 16 bytes
        // for a key frame, 8 for a predicted one. The offsets the tests expect rest on these
        // sizes.
        data.insert(data.end(), header, header + framing::WriteHeaderB(h, header));
        return Fill(payload);
    }
    Bytes &A(uint8_t type, uint32_t sequence, uint32_t payload, int seconds = 0)
    {
        framing::HeaderA h;
        h.type = type;
        h.sequence = sequence;
        // Framing A's length counts the header as well as the payload, unlike payloadLength in
        // framing B.
        h.length = uint32_t(framing::kHeaderASize) + payload;
        h.packedTime = PackedAt(seconds);
        uint8_t header[framing::kHeaderASize];
        framing::WriteHeaderA(h, header);
        data.insert(data.end(), header, header + sizeof header);
        return Fill(payload);
    }
    // Framing B: a key frame and predicted frames up to `frames` in all.
    Bytes &Gop(int frames, int seconds)
    {
        B(framing::kCodeKey, 40, seconds);
        for (int i = 1; i < frames; ++i)
            B(framing::kCodePredicted, 20);
        return *this;
    }
    std::string Write(const fdtest::TempDir &dir, const std::string &name) const
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
        return path;
    }
};

// A data source whose index-ready callback is registered (or not).
struct Source
{
    explicit Source(bool indexCallback = true) : dm(3)
    {
        // The first function tells whether a callback is registered, the second counts the calls.
        // The second holds this object's address, so a Source must stay where it was made.
        dm.SetIndexReadyHook({[indexCallback] { return indexCallback; }, [this] { ++ready; }});
    }
    CDataManager dm;
    int ready = 0;
};

// The closing entry is included where the index has one, so a framing B file yields one number
// more than it has key frames.
std::vector<int64_t> Frames(CDataManager &dm)
{
    std::vector<int64_t> frames;
    for (const IndexEntry &e : dm.Entries())
        frames.push_back(e.frame);
    return frames;
}

} // namespace

TEST(DataManager, RecognisesTheFramingFromTheFirstBytes)
{
    fdtest::TempDir dir;
    Bytes motionAt176;
    motionAt176.Fill(176, 0).Raw({0, 0, 1, 0xFC}).Fill(2000, 0);
    // The audio code stands at 300 and the key frame at 300 + 4 + 196 = 500. The data is expected
    // to start at the audio, the first start code, and not at the key frame that confirms the
    // framing.
    Bytes audioThenKey;
    audioThenKey.Fill(300, 7).Raw({0, 0, 1, 0xF0}).Fill(196, 7).Raw({0, 0, 1, 0xFD}).Fill(2000, 7);
    const struct
    {
        const char *what;
        Bytes bytes;
        int opened;
        // Type 0 with start 0 is a file that opens although nothing in it was recognised. ASF and
        // the MPEG-4 object plane share one type but not the start: ASF data begins at its
        // signature, at 100, while the object plane at 100 leaves the start at 0.
        int64_t type, dataStart;
    } rows[] = {
        {"1,024 bytes are too few", Bytes().Fill(1024), 0, 0, 0},
        {"1,025 bytes open", Bytes().Fill(1025), CDataManager::kFileOpened, 0, 0},
        {"a start code at 176: no scan", motionAt176, CDataManager::kFileOpened, kFileStartCodes, 176},
        {"audio first, a key frame later", audioThenKey, CDataManager::kFileOpened, kFileStartCodes, 300},
        {"\"JFAV\"", Bytes().Fill(10).Raw({'J', 'F', 'A', 'V'}).Fill(2000), CDataManager::kFileOpened,
         kFileJfav, 10},
        {"an ASF header", Bytes().Fill(100).Raw({0x30, 0x26, 0xB2, 0x75}).Fill(2000),
         CDataManager::kFileOpened, kFileAsfMpeg4, 100},
        {"an MPEG-4 object plane", Bytes().Fill(100).Raw({0, 0, 1, 0xB6}).Fill(2000),
         CDataManager::kFileOpened, kFileAsfMpeg4, 0},
        {"00 00 01 F2", Bytes().Fill(50).Raw({0, 0, 1, 0xF2}).Fill(2000), CDataManager::kFileOpened, kFileF2,
         50},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Source s;
        ASSERT_EQ(s.dm.Open(row.bytes.Write(dir, "f").c_str()), row.opened);
        if (!row.opened)
            continue;
        EXPECT_EQ(s.dm.Header().fileType, row.type);
        EXPECT_EQ(s.dm.Header().dataStart, row.dataStart);
    }
    Source s;
    EXPECT_EQ(s.dm.Open(dir.file("missing").c_str()), 0);
    EXPECT_EQ(s.dm.Open(nullptr), 0);
    const std::string tooLong = "/" + std::string(515, 'p');
    EXPECT_EQ(s.dm.Open(tooLong.c_str()), 0);
}

TEST(DataManager, IndexOfFramingBCountsEveryFrame)
{
    fdtest::TempDir dir;
    Bytes f;
    f.Gop(50, 0);
    // Key frames fall at 0, 2 and 4 seconds. This second group is written by hand to put motion
    // data between its key frame and its 49 predicted frames; it still counts 50 frames, 50 to 99.
    // The motion payload is passed over by its length of 16, otherwise the start code inside it
    // would add a frame and move every later number.
    f.B(framing::kCodeKey, 40, 2);
    // Motion data whose values look like a predicted frame's start code.
    f.Raw({0, 0, 1, framing::kCodeMotion}).Fill(8, 0).Raw({16, 0, 0, 0})
        .Raw({0, 0, 1, 0xFC, 4, 0, 0, 0}).Fill(8, 0);
    for (int i = 1; i < 50; ++i)
        f.B(framing::kCodePredicted, 20);
    // A key frame header whose length is out of range, and audio.
    f.Raw({0, 0, 1, 0xFD}).Fill(8, 0).Raw({0xFF, 0xFF, 0xFF, 0xFF});
    f.B(framing::kCodeAudio, 320);
    f.Gop(20, 4);
    const int64_t lastFrameEnd = static_cast<int64_t>(f.data.size());
    // The last group is only 588 bytes long. This tail keeps it clear of the file's final 1,023
    // bytes, where the search for frames gives up.
    f.Fill(1100, 0x66);
    Source s;
    ASSERT_EQ(s.dm.Open(f.Write(dir, "b.frm").c_str()), CDataManager::kFileOpened);
    EXPECT_EQ(s.ready, 1);
    EXPECT_EQ(Frames(s.dm), (std::vector<int64_t>{0, 50, 100, 120})) << "closing entry last";
    EXPECT_EQ(s.dm.GetTotalFrames(), 120);
    EXPECT_EQ(s.dm.GetFileTotalTime(), 4);
    EXPECT_EQ(s.dm.Entries().back().offset, s.dm.DataEnd());
    // Bytes that are no frame are passed one at a time until fewer than
    // 1,024 remain, where the data ends.
    EXPECT_EQ(s.dm.DataEnd(), lastFrameEnd + 1100 - 1023);

    const std::vector<IndexEntry> e = s.dm.Entries();
    // A seek lands on the last key frame at or before the wanted frame and returns that frame's
    // number. 120 is the closing entry, one past the last real frame, so it cannot be sought.
    EXPECT_EQ(s.dm.SetCurrentFrameNum(75), 50);
    EXPECT_EQ(s.dm.SetCurrentFrameNum(120), -1);
    EXPECT_EQ(s.dm.SetCurrentFrameNum(119), 100);
    // Frame 51 ends after key frame 50, its motion data and one predicted frame.
    EXPECT_EQ(s.dm.GetFrameEndPos(51), e[1].offset + 16 + 40 + 16 + 16 + 8 + 20);
    EXPECT_EQ(s.dm.GetFrameEndPos(119), lastFrameEnd);

    PLAY_SDK_FRAME_POS pos{};
    int rate = 0;
    // Kind 2 takes milliseconds and kind 1 a frame number. The entry chosen is the last one not
    // after the value: 2,000 ms reaches the key frame at 2 s, 1,999 ms still belongs to frame 0.
    ASSERT_EQ(s.dm.GetKeyFramePos(2000, 2, &pos, &rate), 1);
    EXPECT_EQ(pos.frame_num, 50) << "exactly the time of the next key frame";
    EXPECT_EQ(pos.time_ms, 2000);
    EXPECT_EQ(rate, 25);
    ASSERT_EQ(s.dm.GetKeyFramePos(1999, 2, &pos, nullptr), 1);
    EXPECT_EQ(pos.frame_num, 0);
    EXPECT_EQ(s.dm.GetKeyFramePos(121, 1, &pos, nullptr), 0) << "beyond the frame count";
    EXPECT_EQ(s.dm.GetKeyFramePos(5, 7, nullptr, nullptr), 1) << "another kind writes nothing";
    // The next position is strictly later than the key frame holding the value, and the closing
    // entry counts as one. From 100 it is therefore 120, and from 120 there is none.
    ASSERT_EQ(s.dm.GetNextKeyFramePos(100, 1, &pos), 1);
    EXPECT_EQ(pos.frame_num, 120);
    EXPECT_EQ(s.dm.GetNextKeyFramePos(120, 1, &pos), 0);
    EXPECT_EQ(s.dm.GetPlayedTime(75, true), 3) << "2 s + 25 of 50 frames over 2 s";
}

TEST(DataManager, WithoutAnIndexCallbackTheEntriesStayButFramesCannotBeSought)
{
    fdtest::TempDir dir;
    Bytes f;
    f.Gop(50, 0).Gop(50, 2).Fill(1100, 0);
    Source s(false);
    ASSERT_EQ(s.dm.Open(f.Write(dir, "b.frm").c_str()), CDataManager::kFileOpened);
    EXPECT_EQ(s.ready, 0);
    // The scan has run and left two key frames and the closing entry, but the index counts as
    // created only with a callback registered. Both lookups below refuse for that reason.
    EXPECT_FALSE(s.dm.IsIndexCreated());
    EXPECT_EQ(Frames(s.dm).size(), 3u);
    EXPECT_EQ(s.dm.SetCurrentFrameNum(10), -1);
    EXPECT_EQ(s.dm.GetKeyFramePos(10, 1, nullptr, nullptr), 0);
}

TEST(DataManager, IndexOfFramingASkipsACorruptHeaderAndEndsAtOneNearTheEnd)
{
    fdtest::TempDir dir;
    Bytes f;
    f.Raw({'J', 'F', 'A', 'V'});
    // Starting at 100 tells sequence numbers from frame numbers: the key frames carry 100, 150 and
    // 200 and must be indexed as 0, 50 and 100. The corrupt header uses up no number, so it shifts
    // nothing after it.
    uint32_t seq = 100;
    for (int gop = 0; gop < 3; ++gop) {
        f.A(framing::kTypeAKey, seq++, 300, gop * 2);
        for (int i = 1; i < 50; ++i)
            f.A(framing::kTypeAPredicted, seq++, 60, gop * 2);
        if (gop == 0) {
            // A header whose check byte is wrong, in the middle of the file.
            f.Raw({'Z', 'A', 'D', 'O', 0xFD}).Fill(19, 0);
        }
    }
    const size_t dataEnd = f.data.size();
    // This bad header starts the file's last 1,000 bytes. The one after the first group is skipped
    // because two whole groups follow it; here fewer than 1,024 bytes are left, so the data ends
    // where the header begins.
    f.Raw({'Z', 'A', 'D', 'O', 0xFC}).Fill(995, 0x01);
    Source s;
    ASSERT_EQ(s.dm.Open(f.Write(dir, "a.frm").c_str()), CDataManager::kFileOpened);
    EXPECT_EQ(s.dm.Header().fileType, kFileJfav);
    EXPECT_EQ(Frames(s.dm), (std::vector<int64_t>{0, 50, 100})) << "sequence numbers from the first key frame";
    EXPECT_EQ(s.dm.DataEnd(), static_cast<int64_t>(dataEnd));
    EXPECT_EQ(s.dm.GetTotalFrames(), 0) << "framing A keeps no frame count";
    EXPECT_EQ(s.dm.GetFileTotalTime(), 0);
}

TEST(DataManager, IndexBlobAndItsChecks)
{
    fdtest::TempDir dir;
    Bytes f;
    f.Gop(50, 0).Gop(50, 2).Fill(1100, 0);
    const std::string path = f.Write(dir, "b.frm");
    Source s;
    ASSERT_EQ(s.dm.Open(path.c_str()), CDataManager::kFileOpened);
    unsigned long length = 0;
    // Asking with a null buffer fails but still reports the size needed: a 40-byte head and 40
    // bytes for each of the three entries, 160 in all.
    EXPECT_EQ(s.dm.GetIndexInfo(nullptr, &length), 0);
    EXPECT_EQ(length, 40u + 3 * 40u);
    std::vector<unsigned char> blob(length);
    ASSERT_EQ(s.dm.GetIndexInfo(blob.data(), &length), 1);

    // Two entries of the same frame number: interpolation has no frames to
    // divide by.
    std::vector<unsigned char> same = blob;
    // Entry i begins at 40 + 40 * i and keeps its frame number in the eight bytes at 16. This
    // copies the first entry's number, 0, over the second's 50 and leaves the times as they were.
    std::memcpy(same.data() + 80 + 16, same.data() + 40 + 16, 8);
    Source given;
    ASSERT_EQ(given.dm.SetIndexInfo(same.data(), same.size()), 1);
    ASSERT_EQ(given.dm.Open(path.c_str()), CDataManager::kFileOpened);
    EXPECT_EQ(given.ready, 1);
    // The later of the two entries for frame 0 wins, with its time of 2 s. An index built from the
    // file would give 0 here, so the result also shows that Open kept the index it was given.
    EXPECT_EQ(given.dm.GetPlayedTime(0, true), 2);
    EXPECT_EQ(given.dm.SetIndexInfo(blob.data(), blob.size()), 0) << "an index exists";

    Source stream;
    ASSERT_EQ(stream.dm.OpenStream(CDataManager::kMinRing), 1);
    length = 1000;
    EXPECT_EQ(stream.dm.GetIndexInfo(blob.data(), &length), 0);
}

TEST(DataManager, StreamRingKeepsEveryByteInOrder)
{
    Source s;
    EXPECT_EQ(s.dm.OpenStream(51199), 0);
    EXPECT_EQ(s.dm.OpenStream(102400001), 0);
    ASSERT_EQ(s.dm.OpenStream(51200), 1);
    EXPECT_EQ(s.dm.GetBuffSize(), 51200);
    std::vector<unsigned char> in(51000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(s.dm.InputData(in.data(), in.size()), 1);
    EXPECT_EQ(s.dm.InputData(in.data(), 201), 0) << "no room: nothing taken";
    // 51,000 + 200 fills the ring to its last byte. It also shows that the refused 201 bytes took
    // up no room.
    ASSERT_EQ(s.dm.InputData(in.data(), 200), 1);
    EXPECT_EQ(s.dm.GetBufferRemain(), 51200);
    EXPECT_EQ(s.dm.InputData(in.data(), 51201), 0);

    // Reads and writes across the end of the ring.
    std::vector<unsigned char> out(65536);
    ASSERT_EQ(s.dm.Read(out.data(), 30000), 30000);
    EXPECT_EQ(std::memcmp(out.data(), in.data(), 30000), 0);
    // Reading 30,000 left 21,200 bytes at the ring's end, so this block goes in at its beginning.
    // The next read crosses the end and joins three inputs: 21,000 bytes of the first, the 200,
    // and these 25,000.
    ASSERT_EQ(s.dm.InputData(in.data(), 25000), 1);
    ASSERT_EQ(s.dm.Read(out.data(), 65536), 21200 + 25000);
    EXPECT_EQ(std::memcmp(out.data(), in.data() + 30000, 21000), 0);
    EXPECT_EQ(std::memcmp(out.data() + 21000, in.data(), 200), 0);
    EXPECT_EQ(std::memcmp(out.data() + 21200, in.data(), 25000), 0);
    EXPECT_EQ(s.dm.Read(out.data(), 10), 0);
    ASSERT_EQ(s.dm.InputData(in.data(), 100), 1);
    s.dm.ResetRemainData();
    EXPECT_EQ(s.dm.GetBufferRemain(), 0);
    EXPECT_EQ(s.dm.Close(), 0) << "not a file";
    EXPECT_EQ(s.dm.CloseStream(), 1);
    // A closed stream answers with an error code, where an open but empty one answers 0.
    EXPECT_EQ(s.dm.Read(out.data(), 10), -3);
}

// A live stream's ring takes every block: what does not fit pushes out the
// oldest bytes waiting, and the first read after them says so. Refusing
// rings take nothing that does not fit.
TEST(DataManager, ARingThatDropsTheOldestKeepsTheNewestBytesAndTellsTheGap)
{
    using WhenFull = CDataManager::WhenFull;
    constexpr size_t kRing = CDataManager::kMinRing;
    const struct {
        const char *what;
        size_t before; // bytes put in before the block
        size_t read;   // of them, read before the block
        size_t block;
        WhenFull whenFull;
        int taken;
        // Dropped is what was waiting plus the block, less the ring's 51,200. Across the end:
        // 21,000 + 40,000 - 51,200 = 9,800. For the block larger than the ring: 100 + 60,000 -
        // 51,200 = 8,900, which is all 100 old bytes and the first 8,800 of the block itself.
        size_t dropped; // bytes of the stream never read
    } rows[] = {
        {"a block that fits", 30000, 0, 21200, WhenFull::DropOldest, 1, 0},
        {"one byte too many", 51000, 0, 201, WhenFull::DropOldest, 1, 1},
        {"across the ring's end", 51000, 30000, 40000, WhenFull::DropOldest, 1, 9800},
        {"a block the ring's size", 100, 0, kRing, WhenFull::DropOldest, 1, 100},
        {"a block larger than the ring", 100, 0, kRing + 8800, WhenFull::DropOldest, 1, 8900},
        {"refused: no room", 51000, 0, 201, WhenFull::Refuse, 0, 0},
        {"refused: larger than the ring", 0, 0, kRing + 1, WhenFull::Refuse, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<unsigned char> stream(row.before + row.block);
        // i * 7 alone repeats every 256 bytes, and the ring's size is a multiple of 256, so data
        // out of place by a whole ring would compare equal. Adding i / 251 breaks that repetition.
        for (size_t i = 0; i < stream.size(); ++i)
            stream[i] = static_cast<unsigned char>(i * 7 + i / 251);
        Source s;
        ASSERT_EQ(s.dm.OpenStream(kRing), 1);
        std::vector<unsigned char> out(2 * kRing);
        if (row.before) {
            ASSERT_EQ(s.dm.InputData(stream.data(), row.before, row.whenFull), 1);
        }
        // Starting from true shows that Read clears the flag itself, even in the rows where it is
        // asked for 0 bytes.
        bool gap = true;
        ASSERT_EQ(s.dm.Read(out.data(), static_cast<int>(row.read), &gap), static_cast<int>(row.read));
        EXPECT_FALSE(gap);
        EXPECT_EQ(s.dm.InputData(stream.data() + row.before, row.block, row.whenFull), row.taken);

        // A refused block leaves only the bytes put in before it. A block taken moves the end to
        // the whole stream, and the dropped bytes move the start.
        const size_t end = row.taken ? stream.size() : row.before, from = row.read + row.dropped;
        EXPECT_EQ(s.dm.GetBufferRemain(), static_cast<int64_t>(end - from));
        std::vector<unsigned char> got;
        // Reads of 30,000 need two turns to empty a full ring, so the loop can see that the gap is
        // told once, with the first bytes after it, and not again.
        for (int n, reads = 0; (n = s.dm.Read(out.data(), 30000, &gap)) > 0; ++reads) {
            EXPECT_EQ(gap, reads == 0 && row.dropped > 0) << "read " << reads;
            got.insert(got.end(), out.begin(), out.begin() + n);
        }
        EXPECT_TRUE(got == std::vector<unsigned char>(stream.begin() + long(from), stream.begin() + long(end)))
            << got.size() << " bytes read";
    }
}

TEST(DataManager, MotionThresholdBelow256)
{
    Source s;
    EXPECT_EQ(s.dm.SetMDThreShold(256), 0);
    EXPECT_EQ(s.dm.SetMDThreShold(255), 1);
}
