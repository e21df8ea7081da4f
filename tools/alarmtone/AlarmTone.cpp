// alarmtone: writes the alarm sound, a short two-tone beep, as a 16-bit mono
// PCM WAV file.
//   alarmtone <out.wav>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void PutLe(std::vector<unsigned char> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
}

void PutTag(std::vector<unsigned char> &out, const char *tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: alarmtone <out.wav>\n");
        return 2;
    }
    constexpr uint32_t kRate = 16000;
    constexpr double kPi = 3.14159265358979323846;
    // Four beeps of 150 ms, alternating 880 Hz and 660 Hz, with 50 ms gaps.
    std::vector<int16_t> samples;
    for (int beep = 0; beep < 4; ++beep) {
        const double freq = beep % 2 == 0 ? 880.0 : 660.0;
        const int on = static_cast<int>(kRate * 0.15);
        for (int i = 0; i < on; ++i) {
            // A short ramp at both ends keeps the beep free of clicks.
            const double ramp = std::fmin(1.0, std::fmin(i, on - i) / (kRate * 0.005));
            samples.push_back(static_cast<int16_t>(12000.0 * ramp * std::sin(2.0 * kPi * freq * i / kRate)));
        }
        samples.insert(samples.end(), static_cast<size_t>(kRate * 0.05), 0);
    }

    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    PutTag(out, "RIFF");
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLe(out, static_cast<uint16_t>(s), 2);

    std::FILE *file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok ? 0 : 1;
}
