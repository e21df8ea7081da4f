#pragma once

// Whether a picture shows the device simulator's test pattern: its saturated
// colours, which neither an idle pane nor a pane's frame has. The live page's
// screenshot tool and benchmark use it; it is the live window fixture's check.

#include <QColor>
#include <QImage>

namespace wdtest {

inline bool ShowsTestPattern(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int samples = 0;
    int coloured = 0;
    for (int y = image.height() / 8; y < image.height() * 7 / 8; y += 4)
        for (int x = image.width() / 8; x < image.width() * 7 / 8; x += 4) {
            const QColor colour(image.pixel(x, y));
            ++samples;
            if (colour.hsvSaturation() > 128 && colour.value() > 96)
                ++coloured;
        }
    return samples > 0 && coloured * 10 > samples;
}

} // namespace wdtest
