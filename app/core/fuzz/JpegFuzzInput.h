#pragma once
// How the JPEG decoder's fuzz target takes its input (PictureJpegFuzz.cpp)
// and its seeds are written (JpegSeeds.cpp): four bytes of choices, then the
// file.
//   0    the size asked: 0, the picture's own; else eighths of its width
//        (1 + bits 0-2) and of its height (1 + bits 3-5), twice that with
//        bit 6 (a frame larger than the picture);
//   1    the most bytes one read of the file gives (0: all it is asked for);
//   2-3  the read of the file (from 1, big-endian) during which the read is
//        given up; 0: never, and no give-up to look at (a read made outside
//        the loaders).

#include <QByteArray>

#include <cstddef>
#include <cstdint>

struct JpegFuzzChoices
{
    std::uint8_t scale = 0;
    std::uint8_t piece = 0;
    std::uint16_t giveUpAt = 0;
};

constexpr std::size_t kJpegFuzzChoiceBytes = 4;

inline JpegFuzzChoices JpegFuzzChoicesOf(const std::uint8_t *data)
{
    JpegFuzzChoices choices;
    choices.scale = data[0];
    choices.piece = data[1];
    choices.giveUpAt = std::uint16_t(data[2] << 8 | data[3]);
    return choices;
}

inline QByteArray JpegFuzzInput(const JpegFuzzChoices &choices, const QByteArray &file)
{
    QByteArray input;
    input.append(char(choices.scale));
    input.append(char(choices.piece));
    input.append(char(choices.giveUpAt >> 8));
    input.append(char(choices.giveUpAt & 0xFF));
    return input + file;
}
