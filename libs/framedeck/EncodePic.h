#pragma once

// PicJpeg_Enc, the JPEG encoder, is exported: FrameDeck.h.
#include "FrameDeck.h"

namespace framedeck {

// Snapshot writers for pictures the library decoded.
class EncodePic
{
public:
    // Encodes the picture (width x height x 3 / 2 bytes) and writes it to
    // path. 1 written, 0 failed (no file is left behind).
    static int PictureJpeg_Enc(const unsigned char *picture, int width, int height,
                               const char *path);
};

} // namespace framedeck
