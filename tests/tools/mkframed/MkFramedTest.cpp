// The framing tool: access-unit cutting, interleaving and the command line.
#include "AccessUnitSplitter.h"
#include "mkframed/FrameWriter.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks the framing tool from three sides: cutting H.264 into access units, framing those units
// with audio, and running the built program. The Splitter cases compare the units with a reference
// list holding one checksum per decoded frame. The FrameWriter tests call Make in process and walk
// its output from header to header. The Cli tests start the tool as a child process in a temporary
// folder, then hold its files against Make's bytes and against header bytes written out by hand.
struct SplitCase {
    const char *video;
    const char *md5;
    bool bFrames;
};

class Splitter : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitter, OneUnitPerDecodedFrameCoveringTheStream) {
    const std::vector<uint8_t> h264 = wdtest::ReadFixture(GetParam().video);
    const std::vector<AccessUnit> units = CAccessUnitSplitter::Split(h264.data(), h264.size());
    ASSERT_EQ(units.size(), wdtest::ReadFrameMd5(GetParam().md5).size());
    size_t next = 0, bidirectional = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        // Each unit must start where the one before it ended, which rules out gaps and overlaps;
        // with the sum checked against the stream size after the loop, every byte belongs to
        // exactly one unit.
        EXPECT_EQ(units[i].offset, next) << i;
        next += units[i].length;
        // Holds both ways: units 0, 50, 100 and so on must be key pictures, and no unit between
        // them may be one.
        EXPECT_EQ(units[i].kind == PictureKind::Key, i % 50 == 0) << i;
        bidirectional += units[i].kind == PictureKind::Bidirectional;
    }
    EXPECT_EQ(next, h264.size());
    EXPECT_EQ(bidirectional > 0, GetParam().bFrames);
}

// The case name drops the five characters of ".h264", so "v704.h264" becomes "v704"; GoogleTest
// does not accept a dot in a test name.
INSTANTIATE_TEST_SUITE_P(Fixtures, Splitter,
    ::testing::Values(SplitCase{"v704.h264", "v704.framemd5", false}, SplitCase{"vbf.h264", "vbf.framemd5", true}),
    [](const ::testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.video).substr(0, std::strlen(i.param.video) - 5); });

TEST(FrameWriter, Crc32IsTheStandardOne) {
    // The length 9 leaves the literal's terminating null out of the sum.
    EXPECT_EQ(CFrameWriter::Crc32(reinterpret_cast<const uint8_t *>("123456789"), 9), 0xCBF43926u);
}

// Audio piece i (40 ms of A-law) starts with video frame i, so exactly i pieces precede video frame i.
TEST(FrameWriter, AudioFollowsTheVideoFrameOfItsTime) {
    for (char f : {'A', 'B'}) {
        FramedOptions o;
        o.framing = f;
        o.audioType = framing::kAudioAlaw;
        std::vector<uint8_t> out;
        std::string error;
        const std::vector<uint8_t> h264 = wdtest::ReadFixture("vcif.h264");
        // 12800 bytes in pieces of 320 make the 40 pieces counted at the end.
        const std::vector<uint8_t> audio(320 * 40, 0xD5);
        ASSERT_TRUE(CFrameWriter::Make(o, h264, audio, &out, &error)) << error;

        // Framing A opens with a file head that must be skipped; in framing B the first frame
        // header stands at byte 0.
        size_t pos = f == 'A' ? framing::kFileHeadASize : 0, video = 0, sound = 0;
        while (pos < out.size()) {
            const uint8_t *p = out.data() + pos;
            bool isVideo;
            size_t size;
            if (f == 'A') {
                framing::HeaderA h;
                ASSERT_TRUE(framing::ReadHeaderA(p, &h)) << "at " << pos;
                isVideo = framing::IsVideoTypeA(h.type);
                // The length in framing A already covers the header, while framing B gives the
                // payload alone, so there the header size, which depends on the code, is added.
                size = h.length;
            } else {
                framing::HeaderB h;
                ASSERT_TRUE(framing::ReadHeaderB(p, &h)) << "at " << pos;
                isVideo = h.code != framing::kCodeAudio;
                size = framing::HeaderBSize(h.code) + h.payloadLength;
            }
            if (isVideo) {
                // Video frame 7 must come after 7 pieces, but frame 45 after 40, because the audio
                // has run out by then.
                EXPECT_EQ(sound, std::min<size_t>(video, 40)) << f << " video frame " << video;
                ++video;
            } else {
                ++sound;
            }
            pos += size;
        }
        // The loop also ends when a last length runs past the buffer; only equality shows that the
        // final frame ends exactly at the end.
        EXPECT_EQ(pos, out.size());
        EXPECT_EQ(sound, 40u);
    }
}

TEST(FrameWriter, RefusesWhatCannotBeFramed) {
    const std::vector<uint8_t> h264 = wdtest::ReadFixture("vcif.h264"), audio(100, 0);
    struct Bad { const char *what; FramedOptions o; std::vector<uint8_t> a; };
    FramedOptions framingC, rate0, noType, hugePiece;
    framingC.framing = 'C';
    rate0.rate = 0;
    hugePiece.audioType = framing::kAudioPcm16;
    hugePiece.audioPiece = 70000;
    // The first two cases carry no audio, so the refusal can only come from the options; the last
    // two need the 100 bytes for their audio settings to matter.
    const Bad bad[] = {{"framing", framingC, {}}, {"rate", rate0, {}}, {"audio type", noType, audio}, {"piece", hugePiece, audio}};
    for (const Bad &b : bad) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(CFrameWriter::Make(b.o, h264, b.a, &out, &error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
    }
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/mkframed_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The tool's exit code, its error output left out; started without a
    // shell, so that no character of the clone's path means anything.
    int Run(const std::vector<std::string> &args) {
        std::vector<std::string> words{WD_MKFRAMED};
        words.insert(words.end(), args.begin(), args.end());
        // The pointers are taken only once words is complete, since a later insertion could move
        // the strings; execv needs the closing null pointer.
        std::vector<char *> argv;
        for (std::string &word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        // The child leaves with _exit, so it neither flushes stdio buffers copied from the parent
        // nor runs its exit handlers. 126 and 127 differ from the 0 and 2 the tests expect of the
        // tool.
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDERR_FILENO) < 0) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        // A tool killed by a signal gives -1, so a crash cannot pass for a refusal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<uint8_t> Read(const std::string &name) {
        FILE *f = std::fopen((m_dir + "/" + name).c_str(), "rb");
        std::vector<uint8_t> bytes;
        // A missing file reads the same as an empty one, which BadArgumentsFailWithoutOutput
        // relies on.
        if (!f) return bytes;
        // An int, so that a 0xFF byte stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
        return bytes;
    }
    std::string m_dir;
};

TEST_F(Cli, WritesWhatTheWriterMakesWithTheFileHeadAndHeaderBytes) {
    const std::string v = wdtest::FixturePath("v704.h264"), a = wdtest::FixturePath("a.alaw");
    ASSERT_EQ(Run({"-f", "A", "-v", v, "-a", a, "-t", "alaw", "-s", "2030-05-06 07:08:09", "-o", m_dir + "/a.frm"}), 0);
    ASSERT_EQ(Run({"-f", "A", "--stream", "-v", v, "-o", m_dir + "/s.frm"}), 0);
    ASSERT_EQ(Run({"-f", "B", "-v", v, "-a", a, "-t", "14", "-o", m_dir + "/b.frm"}), 0);

    FramedOptions o;
    o.audioType = framing::kAudioAlaw;
    o.start = framing::DateTime{2030, 5, 6, 7, 8, 9};
    std::vector<uint8_t> expected;
    std::string error;
    ASSERT_TRUE(CFrameWriter::Make(o, wdtest::ReadFixture("v704.h264"), wdtest::ReadFixture("a.alaw"), &expected, &error));
    const std::vector<uint8_t> fileA = Read("a.frm");
    // Compared inside EXPECT_TRUE, so a mismatch does not print both byte vectors.
    EXPECT_TRUE(fileA == expected);
    ASSERT_GT(fileA.size(), 100u);
    EXPECT_EQ(std::memcmp(fileA.data(), "JFAVZADO", 8), 0);
    framing::HeaderA h;
    // The first frame header follows the four bytes "JFAV"; the --stream output checked below
    // starts directly with "ZADO".
    ASSERT_TRUE(framing::ReadHeaderA(fileA.data() + 4, &h));
    EXPECT_EQ(h.type, framing::kTypeAKey);
    EXPECT_EQ(h.encode, 2);
    EXPECT_EQ(h.rateOrCode, 25);
    const framing::DateTime t = framing::UnpackDateTime(h.packedTime);
    // Folds the date into one number: 2030 * 10000 + 5 * 100 + 6 = 20300506.
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20300506);
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 70809);

    EXPECT_EQ(std::memcmp(Read("s.frm").data(), "ZADO", 4), 0);

    const std::vector<uint8_t> fileB = Read("b.frm");
    ASSERT_GT(fileB.size(), 100u);
    // The width is stored in units of eight, 704 / 8 = 88, which fits one byte.
    const uint8_t key[] = {0, 0, 1, 0xFD, 0, 25, 704 / 8, 0};
    EXPECT_EQ(std::memcmp(fileB.data(), key, sizeof key), 0);
    // The key frame has a 16-byte header with its little-endian payload length at byte 12; the
    // first audio piece follows that payload.
    const size_t audioAt = 16 + framing::ReadLe32(fileB.data() + 12);
    // 320 is 0x0140, so the low byte 0x40 comes before 0x01; 14 is the value given with -t.
    const uint8_t audio[] = {0, 0, 1, 0xF0, 14, 2, 320 & 0xFF, 320 >> 8};
    EXPECT_EQ(std::memcmp(fileB.data() + audioAt, audio, sizeof audio), 0);
}

TEST_F(Cli, BadArgumentsFailWithoutOutput) {
    const std::string v = wdtest::FixturePath("vcif.h264");
    // Each list has its own fault: no arguments, no output, an unknown framing, a missing video, a
    // start in 1999, an unknown option. Those that name an output all name x, so one check covers
    // them.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"-f", "A", "-v", v},
        {"-f", "X", "-v", v, "-o", m_dir + "/x"},
        {"-f", "A", "-v", m_dir + "/missing.h264", "-o", m_dir + "/x"},
        {"-f", "A", "-v", v, "-s", "1999-01-01 00:00:00", "-o", m_dir + "/x"},
        {"-f", "A", "-v", v, "--bogus", "-o", m_dir + "/x"},
    };
    for (const auto &args : bad) {
        EXPECT_EQ(Run(args), 2) << args.size();
        EXPECT_TRUE(Read("x").empty());
    }
}

}  // namespace
