#pragma once

#include "OperatorPicture.h"

#include <QRgb>
#include <QRgba64>

#include <cstddef>

// Rows of 16 bits a channel (as Qt's readers hand over a 16-bit picture) in
// the screen's 32-bit form, with the widest vector instructions the
// processor has: the very integers of QRgba64's own rounding on every path.
namespace OperatorPicture::parts {

struct DeepRows {
    // Each pixel to 8 bits a channel, alpha too, rounded as
    // QRgba64::toArgb32 rounds.
    void (*toArgb32)(const QRgba64 *from, QRgb *to, size_t count);
    // Each pixel premultiplied, then to 8 bits a channel, as
    // QRgba64::premultiplied().toArgb32() gives it; false when one of them
    // is not opaque in 8 bits.
    bool (*premultiplied)(const QRgba64 *from, QRgb *to, size_t count);
};

// The paths with the widest instructions the processor has, up to most.
const DeepRows &DeepRowsFor(detail::Vectors most);

} // namespace OperatorPicture::parts
