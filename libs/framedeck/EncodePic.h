#pragma once

namespace framedeck {

// Encodes a planar 4:2:0 picture (positive even sides) as a baseline JPEG of
// quality 100 into output. Width and height are rounded down to multiples of
// 16; pictures below 16 x 16 are refused. Result: bytes written, 0 on failure,
// including an output buffer too small for the image.
int PicJpeg_Enc(unsigned char *output, int outputSize, const unsigned char *picture, int width,
                int height);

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
