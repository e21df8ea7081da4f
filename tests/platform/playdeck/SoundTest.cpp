// The plug-in's sound, heard through a sink linked into this test in place of
// the audio output: what reaches it at normal speed is ffmpeg's decoding of
// the stream's sound, scaled by the volume; the talk port's device audio
// reaches it; one port sounds at a time.
#include <playdeck/PlayApi.h>

#include "PlayDeckTestUtil.h"
#include "SoundOut.h"

#include <chunksieve/Framing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace pdtest;
using playdeck::CSoundOut;

namespace {

// Everything the sinks were given, by play SDK port, and which sinks run.
struct SinkRecord {
    std::mutex mutex;
    std::map<unsigned long, std::vector<std::int16_t>> pcm;
    std::set<unsigned long> running;
    int starts = 0;

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        pcm.clear();
        starts = 0;
    }
    size_t Samples(unsigned long port)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pcm[port].size();
    }
    std::vector<std::int16_t> Pcm(unsigned long port)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pcm[port];
    }
    std::set<unsigned long> Running()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return running;
    }
};

SinkRecord g_sinks;

class TestSink : public playdeck::ISoundSink {
public:
    explicit TestSink(unsigned long port) : m_port(port) { }
    bool Start() override
    {
        std::lock_guard<std::mutex> lock(g_sinks.mutex);
        g_sinks.running.insert(m_port);
        ++g_sinks.starts;
        return true;
    }
    std::size_t Write(const char *pcm, std::size_t bytes) override
    {
        std::lock_guard<std::mutex> lock(g_sinks.mutex);
        std::vector<std::int16_t> &out = g_sinks.pcm[m_port];
        const size_t at = out.size();
        out.resize(at + bytes / 2);
        std::memcpy(out.data() + at, pcm, bytes / 2 * 2);
        return bytes / 2 * 2;
    }
    void Stop() override
    {
        std::lock_guard<std::mutex> lock(g_sinks.mutex);
        g_sinks.running.erase(m_port);
    }

private:
    unsigned long m_port;
};

class Sound : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSoundOut::Instance().SetSinkFactory(
            [](unsigned long port) { return std::unique_ptr<playdeck::ISoundSink>(new TestSink(port)); });
        g_sinks.Clear();
    }
    void TearDown() override { PlayApi_StopSound(); }
};

class PortGuard {
public:
    explicit PortGuard(long port) : m_port(port) { }
    ~PortGuard()
    {
        PlayApi_StopPlay(m_port);
        PlayApi_CloseStream(m_port);
        PlayApi_CloseFile(m_port);
    }

private:
    long m_port;
};

std::vector<std::int16_t> Samples(const std::vector<std::uint8_t> &s16le)
{
    std::vector<std::int16_t> out(s16le.size() / 2);
    std::memcpy(out.data(), s16le.data(), out.size() * 2);
    return out;
}

std::vector<std::int16_t> Scaled(std::vector<std::int16_t> pcm, long volume)
{
    for (std::int16_t &s : pcm)
        s = static_cast<std::int16_t>(std::lround(s * double(volume) / 65535.0));
    return pcm;
}

} // namespace

TEST_F(Sound, AtNormalSpeedTheSinkGetsFfmpegsDecodingScaledByTheVolume)
{
    const struct {
        const char *what;
        const char *fixture;
        bool live; // fed as a live stream, else played as a file
        const char *reference;
        long volume;
    } rows[] = {
        {"A-law, live, full volume", "v704_alaw_A.frm", true, "a.alaw.ref", 65535},
        {"mu-law file, half volume", "vcif_mulaw_B.frm", false, "a.mulaw.ref", 32765},
        {"IMA ADPCM file, a fifth", "vcif_ima_A.frm", false, "a.ima.ref", 13106},
    };
    long port = 40;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        g_sinks.Clear();
        const std::vector<std::int16_t> expected =
            Scaled(Samples(wdtest::ReadFixture(row.reference)), row.volume);
        ASSERT_GT(expected.size(), 30000u);
        PortLog log;
        PortGuard guard(port);
        ASSERT_EQ(PlayApi_SetVolume(port, row.volume), 1);
        if (row.live) {
            ASSERT_EQ(PlayApi_OpenStreamEx(port, 7680000, PLAYAPI_STREAM_LIVE, OnDisplay, 1, log.user()), 1);
        } else {
            const std::string path = wdtest::FixturePath(row.fixture);
            ASSERT_EQ(
                PlayApi_OpenFileEx(port, const_cast<char *>(path.c_str()), nullptr, OnDisplay, log.pointer()),
                1);
        }
        // Sound from the first frame on: the port sounds before it plays.
        ASSERT_EQ(PlayApi_PlaySound(port), 1);
        ASSERT_EQ(PlayApi_StartPlay(port, nullptr), 1);
        if (row.live) {
            ASSERT_TRUE(
                Feed(PlayApi_InputData, PlayApi_GetSourceBufferRemain, port, LiveStreamA(row.fixture), 9u));
        }
        ASSERT_TRUE(WaitWhilePlaying([&] { return g_sinks.Samples(port) >= expected.size(); },
                                     [&] { return g_sinks.Samples(port); }))
            << g_sinks.Samples(port) << " samples of " << expected.size();
        ASSERT_EQ(PlayApi_StopPlay(port), 1);
        EXPECT_TRUE(g_sinks.Pcm(port) == expected) << g_sinks.Samples(port) << " samples";
        EXPECT_TRUE(WaitFor([&] { return g_sinks.Running().empty(); })) << "a port that stops falls silent";
        ++port;
    }
}

namespace {

// Device audio as the talk session receives it: frames of 00 00 01 F0, the
// codec byte, 2, the 16-bit length and the payload.
std::vector<std::vector<std::uint8_t>> TalkFrames(const std::vector<std::uint8_t> &payload,
                                                  std::uint8_t codec)
{
    std::vector<std::vector<std::uint8_t>> frames;
    for (size_t at = 0; at < payload.size(); at += 320) {
        const size_t n = std::min<size_t>(320, payload.size() - at);
        framing::HeaderB h;
        h.code = framing::kCodeAudio;
        h.audioEncode = codec;
        h.sampleRateCode = framing::kSampleRateCode8000;
        h.payloadLength = std::uint32_t(n);
        std::vector<std::uint8_t> frame(framing::kAudioHeaderBSize);
        framing::WriteHeaderB(h, frame.data());
        frame.insert(frame.end(), payload.begin() + long(at), payload.begin() + long(at + n));
        frames.push_back(frame);
    }
    return frames;
}

// 8-bit PCM as the play SDK makes it of bytes it does not know (each byte
// XOR 0x80), widened to 16 bits.
std::vector<std::int16_t> AsEightBitPcm(const std::vector<std::uint8_t> &bytes)
{
    std::vector<std::int16_t> out;
    for (std::uint8_t b : bytes)
        out.push_back(std::int16_t(static_cast<signed char>(b ^ 0x80) * 256));
    return out;
}

} // namespace

TEST_F(Sound, TheTalkPortsDeviceAudioReachesTheSink)
{
    const std::vector<std::uint8_t> alaw = wdtest::ReadFixture("a.alaw"),
                                    mulaw = wdtest::ReadFixture("a.mulaw");
    const struct {
        const char *what;
        std::uint8_t codec;
        const std::vector<std::uint8_t> &payload;
        std::vector<std::int16_t> expected;
    } rows[] = {
        {"A-law, 14 to both", 14, alaw, Samples(wdtest::ReadFixture("a.alaw.ref"))},
        // Talk frames number mu-law 10, the play SDK 22: the codec byte is
        // kept, so the play SDK takes these bytes for 8-bit PCM.
        {"mu-law, 10 in talk frames", 10, mulaw, AsEightBitPcm(mulaw)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        g_sinks.Clear();
        PortGuard guard(PLAYAPI_TALK_PORT);
        // As the talk session opens its port.
        ASSERT_EQ(PlayApi_OpenStream(PLAYAPI_TALK_PORT, nullptr, 0, 1024000), 1);
        ASSERT_EQ(PlayApi_SetStreamOpenMode(PLAYAPI_TALK_PORT, PLAYAPI_STREAM_LIVE), 1);
        ASSERT_EQ(PlayApi_SetDisplayBuf(PLAYAPI_TALK_PORT, 6), 1);
        ASSERT_EQ(PlayApi_StartPlay(PLAYAPI_TALK_PORT, nullptr), 1);
        ASSERT_EQ(PlayApi_PlaySound(PLAYAPI_TALK_PORT), 1);
        // A frame once the one before has been heard, as a device sends them
        // (the play SDK drops a live stream's sound that piles up).
        size_t fed = 0;
        for (std::vector<std::uint8_t> &frame : TalkFrames(row.payload, row.codec)) {
            ASSERT_TRUE(WaitFor([&] { return g_sinks.Samples(PLAYAPI_SDK_TALK_PORT) >= fed; }))
                << g_sinks.Samples(PLAYAPI_SDK_TALK_PORT) << " samples of " << fed;
            ASSERT_EQ(PlayApi_InputData(PLAYAPI_TALK_PORT, frame.data(), frame.size(), 0), 1);
            fed += frame.size() - framing::kAudioHeaderBSize;
        }
        ASSERT_TRUE(WaitFor([&] { return g_sinks.Samples(PLAYAPI_SDK_TALK_PORT) >= row.expected.size(); }))
            << g_sinks.Samples(PLAYAPI_SDK_TALK_PORT) << " of " << row.expected.size() << " samples";
        EXPECT_TRUE(g_sinks.Pcm(PLAYAPI_SDK_TALK_PORT) == row.expected)
            << g_sinks.Samples(PLAYAPI_SDK_TALK_PORT) << " samples";
        // As the talk session closes it.
        EXPECT_EQ(PlayApi_StopSound(), 1);
        EXPECT_EQ(PlayApi_StopPlay(PLAYAPI_TALK_PORT), 1);
        EXPECT_EQ(PlayApi_CloseStream(PLAYAPI_TALK_PORT), 1);
    }
}

TEST_F(Sound, OnePortSoundsAtATimeAndASilencedPortsSinkStops)
{
    PortGuard a(50), b(51);
    const struct {
        const char *what;
        std::function<int()> call;
        std::set<unsigned long> running;
    } steps[] = {
        {"port 50 sounds", [] { return PlayApi_PlaySound(50); }, {50}},
        {"port 51 takes the sound", [] { return PlayApi_PlaySound(51); }, {51}},
        {"51 silenced though it owns the sound", [] { return PlayApi_StopSoundShare(51); }, {}},
        {"50 again", [] { return PlayApi_PlaySound(50); }, {50}},
        {"silencing 51 leaves 50", [] { return PlayApi_StopSoundShare(51); }, {50}},
        {"every port silenced", [] { return PlayApi_StopSound(); }, {}},
        {"51 again", [] { return PlayApi_PlaySound(51); }, {51}},
        {"51 stops playing", [] { return PlayApi_StopPlay(51); }, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(step.call(), 1);
        EXPECT_TRUE(WaitFor([&] { return g_sinks.Running() == step.running; }));
        for (unsigned long port : {50ul, 51ul})
            EXPECT_EQ(CSoundOut::Instance().Sounding(port), step.running.count(port) == 1);
    }
}
