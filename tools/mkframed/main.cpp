// mkframed: wraps an H.264 elementary stream and raw audio into framing A or B.
#include "mkframed/FrameWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const char kUsage[] =
    "usage: mkframed -f A|B -v VIDEO.h264 -o OUT [options]\n"
    "  -r FPS            video frames per second (25)\n"
    "  -a AUDIO -t TYPE  raw audio payload; TYPE alaw, mulaw, pcm16, ima or a number\n"
    "  -p BYTES          audio bytes per frame (default: 40 ms; ima: its block size, 256)\n"
    "  -s 'YYYY-MM-DD hh:mm:ss'  time of the first frame (2024-01-01 00:00:00)\n"
    "  --stream          framing A without the \"JFAV\" file head\n"
    "  --crc             framing A: add a CRC-32 integrity tag to every video frame\n";

// Replaces what out held. An empty file counts as read; false means that the file could not be
// opened.
bool ReadFile(const std::string &path, std::vector<uint8_t> *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Other text goes through atoi, so a misspelt name such as "pcm" becomes 0, which Make refuses
// once there is audio.
int AudioType(const std::string &s) {
    if (s == "alaw") return framing::kAudioAlaw;
    if (s == "mulaw") return framing::kAudioMulaw;
    if (s == "pcm16") return framing::kAudioPcm16;
    if (s == "ima") return framing::kAudioImaAdpcm;
    return std::atoi(s.c_str());
}

int Fail(const std::string &message) {
    std::fprintf(stderr, "mkframed: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    FramedOptions options;
    options.start = framing::DateTime{2024, 1, 1, 0, 0, 0};
    std::string video, audio, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value so that the loop does not take it for an option. A flag at the
        // end of the command line yields an empty string.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "-f") {
            const std::string f = value();
            // A value that is not exactly one character becomes '?', which Make then refuses like
            // any letter other than A or B.
            options.framing = f.size() == 1 ? f[0] : '?';
        } else if (arg == "-v") {
            video = value();
        } else if (arg == "-o") {
            output = value();
        } else if (arg == "-r") {
            // Text that is no number gives 0, which lies outside the range Make accepts.
            options.rate = std::atoi(value().c_str());
        } else if (arg == "-a") {
            audio = value();
        } else if (arg == "-t") {
            options.audioType = AudioType(value());
        } else if (arg == "-p") {
            // 0 selects the type's default. A negative number turns into a huge size_t, which Make
            // refuses as too large when there is audio.
            options.audioPiece = size_t(std::atol(value().c_str()));
        } else if (arg == "-s") {
            // sscanf writes straight into options.start, so a partial match leaves it half
            // changed; the run ends in that case and the mix is never used.
            framing::DateTime &t = options.start;
            if (std::sscanf(value().c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                            &t.second) != 6 || t.year < 2000 || t.year > 2063)
                return Fail("bad start time");
        } else if (arg == "--stream") {
            options.fileHead = false;
        } else if (arg == "--crc") {
            options.crcTag = true;
        } else {
            return Fail("unknown argument " + arg);
        }
    }
    if (video.empty() || output.empty()) return Fail("-v and -o are required");

    std::vector<uint8_t> h264, pcm, framed;
    if (!ReadFile(video, &h264)) return Fail("cannot read " + video);
    // Without -a, pcm stays empty and Make skips its audio checks, so -t and -p then have no
    // effect.
    if (!audio.empty() && !ReadFile(audio, &pcm)) return Fail("cannot read " + audio);
    std::string error;
    if (!CFrameWriter::Make(options, h264, pcm, &framed, &error)) return Fail(error);

    // Opened only after Make has succeeded, because trunc would otherwise wipe an earlier output
    // when the input is refused.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(framed.data()), std::streamsize(framed.size()));
    // Also catches a failed open, since writing to a stream without a file leaves it in an error
    // state.
    if (!out) return Fail("cannot write " + output);
    return 0;
}
