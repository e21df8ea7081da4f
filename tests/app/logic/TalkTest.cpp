// Voice talk: the framing of captured sound, the G.711 encoders against
// ffmpeg's decoder, and a talk through the hub over the system's network
// plug-in against the simulator, fed from a test input device.
#include "AudioCollection.h"
#include "DevSimProcess.h"
#include "DevTalkMdl.h"
#include "talk/G711.h"
#include "SystemPluginTree.h"
#include "TalkFramer.h"

#include <playdeck/PlayApi.h>

#include <QMediaDevices>
#include <QAudioDevice>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

using namespace logictest;

namespace {

// A sine tone of 16-bit samples, low byte first. The seed sets the pitch and is added to each
// sample, so sample 0 equals the seed: Pcm(n, 3) starts with the bytes 3, 0. The peak of 12000
// leaves room for the seed inside int16_t.
std::vector<char> Pcm(size_t samples, int seed = 1)
{
    std::vector<char> pcm(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
        const auto v = static_cast<int16_t>(12000 * std::sin(0.01 * seed * static_cast<double>(i)) + seed);
        pcm[2 * i] = static_cast<char>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    return pcm;
}

using Frame = std::vector<unsigned char>;

// Cuts pcm into the given pieces and collects what one framer makes of them. The pieces must not
// add up to more than pcm.size(), as nothing checks it. Bytes short of a last full block are
// dropped with the framer.
std::vector<Frame> FrameAll(int codingType, int bits, const std::vector<char> &pcm, const std::vector<size_t> &pieces)
{
    CTalkFramer framer(codingType, bits);
    std::vector<Frame> frames;
    size_t at = 0;
    for (size_t piece : pieces) {
        framer.Push(pcm.data() + at, piece, [&](const char *frame, size_t length) {
            frames.emplace_back(frame, frame + length);
        });
        at += piece;
    }
    return frames;
}

TEST(TalkFramer, BlocksOfAnySizeBecomeFramesOfTheCodingTypesBlockLength)
{
    const std::vector<char> pcm = Pcm(8000);
    struct Row
    {
        int codingType;
        int bits;
        std::vector<size_t> pieces; // bytes per captured block
        size_t frames;
        size_t payload;             // bytes per frame
        unsigned char codec;
    };
    // Block sizes in captured bytes are 1920 for type 2, 640 for type 4 and 2048 for types 0 and
    // 1. In the second row 1000 + 919 + 1 completes the block and the last byte is left over; 8000
    // bytes hold 12 blocks of 640 with 320 left over; 3000 + 3000 hold two of 2048 with 1904 left
    // over.
    const Row rows[] = {
        {2, 16, {1920}, 1, 960, 14},             // one block exactly
        {2, 16, {1000, 919, 1, 1}, 1, 960, 14},  // carried over, an odd byte too
        {4, 16, {8000}, 12, 320, 10},            // one capture, many blocks
        {0, 16, {4095, 4097}, 4, 2048, 12},      // PCM 16-bit goes out as it came
        {1, 8, {3000, 3000}, 2, 1024, 7},        // PCM 8-bit
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.codingType);
        const std::vector<Frame> frames = FrameAll(row.codingType, row.bits, pcm, row.pieces);
        ASSERT_EQ(frames.size(), row.frames);
        // Samples behind one frame: 16-bit PCM spends two payload bytes on a sample, so 2048 bytes
        // are 1024 samples; the other codecs spend one.
        const size_t samples = row.payload == 2048 ? 1024 : (row.codec == 7 ? 1024 : row.payload);
        for (size_t f = 0; f < frames.size(); ++f) {
            const Frame &frame = frames[f];
            ASSERT_EQ(frame.size(), row.payload + 8);
            // The header ends with the payload length, low byte first and without the header's own
            // 8 bytes: 960 goes out as 0xC0, 0x03.
            EXPECT_EQ(Frame(frame.begin(), frame.begin() + 8),
                      (Frame{0, 0, 1, 0xF0, row.codec, 2, static_cast<unsigned char>(row.payload & 0xFF),
                             static_cast<unsigned char>(row.payload >> 8)}));
            // Frame f starts exactly f blocks into the sound however it was cut, which holds only
            // if the framer neither loses nor repeats a carried-over byte.
            const char *in = pcm.data() + f * samples * 2;
            for (size_t i = 0; i < samples; ++i) {
                const auto sample = static_cast<int16_t>(static_cast<uint16_t>(
                    static_cast<unsigned char>(in[2 * i]) | (static_cast<unsigned char>(in[2 * i + 1]) << 8)));
                switch (row.codec) {
                case 14: ASSERT_EQ(frame[8 + i], linear2alaw(sample)); break;
                case 10: ASSERT_EQ(frame[8 + i], linear2ulaw(sample)); break;
                case 12:
                    ASSERT_EQ(frame[8 + 2 * i], static_cast<unsigned char>(in[2 * i]));
                    ASSERT_EQ(frame[8 + 2 * i + 1], static_cast<unsigned char>(in[2 * i + 1]));
                    break;
                // Unsigned 8-bit sound is centred on 128: sample 1 gives 128, sample -1 gives 127.
                default: ASSERT_EQ(frame[8 + i], static_cast<unsigned char>((sample >> 8) + 128)); break;
                }
            }
        }
    }
    // A coding type without an encoder sends an empty frame per block.
    const std::vector<Frame> none = FrameAll(3, 16, pcm, {640});
    // The callback still runs once for the 640 bytes, with length 0, and FrameAll keeps that as an
    // empty vector.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
}

// ffmpeg's decoding of our G.711 bytes lands within half a quantisation
// step of every sample.
TEST(G711, FfmpegDecodesTheEncodedSamplesWithinTheirStep)
{
    std::vector<int16_t> samples;
    for (int v = -32768; v <= 32767; v += 7)
        samples.push_back(static_cast<int16_t>(v));
    // Steps of 7 from -32768 end at 32766, so the top value is added by hand.
    samples.push_back(32767);
    const std::vector<unsigned char> pcm(reinterpret_cast<const unsigned char *>(samples.data()),
                                         reinterpret_cast<const unsigned char *>(samples.data() + samples.size()));
    for (const char *law : {"alaw", "mulaw"}) {
        SCOPED_TRACE(law);
        std::vector<unsigned char> coded(samples.size());
        unsigned long count = 0;
        if (std::strcmp(law, "alaw") == 0)
            g711a_Encode(pcm.data(), coded.data(), pcm.size(), &count);
        else
            g711u_Encode(pcm.data(), coded.data(), pcm.size(), &count);
        ASSERT_EQ(count, samples.size());
        // mkstemp writes the real name into this array, so it must be writable and is what ffmpeg
        // and unlink get.
        char in[] = "/tmp/wd_g711_XXXXXX";
        const int fd = mkstemp(in);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, coded.data(), coded.size()), static_cast<ssize_t>(coded.size()));
        close(fd);
        // Raw G.711 has no header, so format, rate and channel count are given here; ffmpeg's
        // names for the raw formats are the loop's alaw and mulaw.
        const std::string cmd = std::string("ffmpeg -nostdin -v error -f ") + law + " -ar 8000 -ac 1 -i " + in
            + " -f s16le -";
        FILE *pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        // Room for one sample too many, so that surplus output makes got differ instead of being
        // cut off unseen.
        std::vector<int16_t> decoded(samples.size() + 1);
        const size_t got = std::fread(decoded.data(), 2, decoded.size(), pipe);
        pclose(pipe);
        unlink(in);
        ASSERT_EQ(got, samples.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            const int x = samples[i];
            const int error = std::abs(decoded[i] - x);
            // G.711 steps widen with the amplitude, and so does the allowance: 40 at silence, 102
            // at 1000, 2087 at 32767.
            ASSERT_LE(error, std::abs(x) / 16 + 40) << "sample " << x << " decoded " << decoded[i];
        }
    }
}

// What the capture reads: bytes the test writes, announced as they come.
class PipeDevice : public QIODevice
{
public:
    PipeDevice() { open(QIODevice::ReadWrite); }
    void Feed(const std::vector<char> &bytes)
    {
        m_data.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        emit readyRead();
    }

protected:
    // Hands out at most max bytes from the front and removes them, so each byte is read once; with
    // nothing stored it returns 0.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size());
        std::memcpy(data, m_data.constData(), static_cast<size_t>(n));
        m_data.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }

private:
    QByteArray m_data;
};

// Must give the same number as the fnv field of the simulator's trace, so the start value, the
// multiplier and the order of xor before multiply cannot change on one side alone. The product
// wraps modulo 2^64.
uint64_t Fnv1a(const Frame &bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

constexpr int kTalkFamily = 0;
constexpr int64_t kTalkDevId = 9;

// The hub over the system's network plug-in, with the talk play plug-in as
// the family's play plug-in, and a simulated device; the capture belongs to
// the test's thread, which runs the event loop while it waits.
class TalkDeviceTest : public ::testing::Test
{
protected:
    // Order matters: the play plug-in is put in the tree before StageSystemPlugins, which loads
    // the plug-ins, and the simulator runs before AddDevice, which needs its port. If an assertion
    // or the skip ends this early, the test body does not run but TearDown does, with m_hub
    // possibly still null.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_tree.AddPlugin("wdtest_playsdk_talk", QStringLiteral("libtalkplay.so")));
        std::string why;
        if (!StageSystemPlugins(m_tree, CatalogueXml({{"libKQSDK.so", kTalkFamily, 1}}, {{"libtalkplay.so", 1}}),
                                &why)) {
            GTEST_SKIP() << why;
        }
        m_play = std::make_unique<PluginControls>(
            QFileInfo(m_tree.SdkDir() + QStringLiteral("/libtalkplay.so")).canonicalFilePath());
        ASSERT_TRUE(m_play->isValid());
        ASSERT_TRUE(m_sim.Start({"--device", "dvr1", "--channels", "4"})) << m_sim.LastError();
        AddDevice(kTalkDevId, "127.0.0.1", m_sim.Port("dvr1"), kTalkFamily);
        CAudioCollection::Instance()->SetTestInput(&m_input);
        m_hub = std::make_unique<CLogicMdl>();
        m_hub->SetLogicCallback(&Recorder::Callback, &m_app);
        ASSERT_TRUE(AnswerTo(MSG_LOGIN_DEVICE, kTalkDevId) == 0);
    }
    void TearDown() override
    {
        // The hub goes first. It ends a talk still running, which uses the capture released next,
        // and its callback points at m_app, which is declared after m_hub and so would be
        // destroyed before it.
        m_hub.reset();
        CAudioCollection::UnInstance();
    }

    // Sends a request and returns the result of its answer, running the
    // event loop meanwhile (-100 when none came).
    int AnswerTo(int32_t type, int64_t devId, int channel = 0)
    {
        // A fresh sequence number marks each request, so a late answer to an earlier one is not
        // mistaken for this one's.
        Inner_Msg msg = Message(type, LOGIC_MSG_REQUEST, devId, ++m_seq);
        msg.channel = channel;
        m_hub->PushAppMsg(msg);
        Inner_Msg answer;
        const uint32_t seq = m_seq;
        // Take is polled without waiting: blocking here would stop the event loop that the capture
        // on this thread needs.
        if (!QTest::qWaitFor([&] { return m_app.Take(Answer(seq), &answer, std::chrono::milliseconds(0)); }, 30000))
            return -100;
        return answer.result;
    }
    unsigned long PortBytes(long port) { return m_play->Get<unsigned long (*)(long)>("WdTest_PortBytes")(port); }
    int PortOpen(long port) { return m_play->Get<int (*)(long)>("WdTest_PortOpen")(port); }

    LogicTree m_tree;
    std::unique_ptr<PluginControls> m_play;
    DevSimProcess m_sim;
    PipeDevice m_input;
    std::unique_ptr<CLogicMdl> m_hub;
    Recorder m_app;
    uint32_t m_seq = 0;
};

TEST_F(TalkDeviceTest, CapturedSoundReachesTheDeviceFrameByFrameAndItsSoundPlaysOnPort99)
{
    ASSERT_EQ(AnswerTo(MSG_START_TALK, kTalkDevId, 2), 0);
    EXPECT_TRUE(CAudioCollection::Instance()->IsCollection());
    EXPECT_EQ(PortOpen(PLAYAPI_SDK_TALK_PORT), 1);
    // One talk at a time; a stop for another device leaves it alone.
    EXPECT_EQ(AnswerTo(MSG_START_TALK, kTalkDevId, 2), -2);
    EXPECT_EQ(AnswerTo(MSG_STOP_TALK, kTalkDevId + 1), -1);

    // 3000 samples are 6000 bytes, cut at 700, 2000, 4500 and 6000. Blocks of 1920 end at 1920,
    // 3840 and 5760, so three frames come out and 240 bytes stay behind.
    const std::vector<char> pcm = Pcm(3000, 3);
    const std::vector<size_t> pieces = {700, 1300, 2500, 1500};
    size_t at = 0;
    for (size_t piece : pieces) {
        m_input.Feed(std::vector<char>(pcm.begin() + static_cast<long>(at), pcm.begin() + static_cast<long>(at + piece)));
        at += piece;
    }
    const std::vector<Frame> expected = FrameAll(2, 16, pcm, pieces);
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_TRUE(m_sim.WaitForTrace("TALKDATA", static_cast<int>(expected.size()), 30000));
    std::vector<std::string> hashes;
    for (const std::string &line : m_sim.TraceLines())
        if (line.rfind("TALKDATA", 0) == 0) {
            EXPECT_EQ(DevSimProcess::TraceField(line, "len"), "968");
            hashes.push_back(DevSimProcess::TraceField(line, "fnv"));
        }
    ASSERT_EQ(hashes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(expected[i])));
        EXPECT_EQ(hashes[i], hex) << "frame " << i;
    }
    // The device sends its sound back while the talk runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PortBytes(PLAYAPI_SDK_TALK_PORT) >= 3 * 968; }, 30000))
        << PortBytes(PLAYAPI_SDK_TALK_PORT);
    EXPECT_EQ(PortBytes(PLAYAPI_TALK_PORT), 0u);

    ASSERT_EQ(AnswerTo(MSG_STOP_TALK, kTalkDevId), 0);
    EXPECT_FALSE(CAudioCollection::Instance()->IsCollection());
    EXPECT_EQ(PortOpen(PLAYAPI_SDK_TALK_PORT), 0);
    // A new talk may start once the last one stopped.
    ASSERT_EQ(AnswerTo(MSG_START_TALK, kTalkDevId, 2), 0);
}

TEST_F(TalkDeviceTest, LeavingWithATalkRunningStopsItWithoutWaitingOnItself)
{
    ASSERT_EQ(AnswerTo(MSG_START_TALK, kTalkDevId, 2), 0);
    // The hub goes on the capture's own thread, as the main window's closing
    // work does.
    m_hub.reset();
    // The test runs no events between the reset and this check, so the capture must have stopped
    // by the time the hub's destructor returned.
    EXPECT_FALSE(CAudioCollection::Instance()->IsCollection());
    EXPECT_EQ(PortOpen(PLAYAPI_SDK_TALK_PORT), 0);
    EXPECT_TRUE(m_sim.WaitForTrace("action=stop", 1, 30000));
}

TEST_F(TalkDeviceTest, WithoutASoundInputATalkDoesNotStart)
{
    // Clearing the test input leaves the capture with the machine's own, so the case needs a
    // machine without one.
    if (!QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "this machine has a sound input";
    CAudioCollection::Instance()->SetTestInput(nullptr);
    EXPECT_EQ(AnswerTo(MSG_START_TALK, kTalkDevId, 2), -3);
    EXPECT_FALSE(CAudioCollection::Instance()->IsCollection());
    EXPECT_EQ(PortOpen(PLAYAPI_SDK_TALK_PORT), 0);
    // An unknown device answers -1 rather than the -3 of the missing sound input, so the device's
    // result takes precedence.
    EXPECT_EQ(AnswerTo(MSG_START_TALK, 4242, 2), -1);
}

} // namespace
