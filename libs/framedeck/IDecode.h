#pragma once

namespace framedeck {

// A decoder of the decode graph: video (H.264) or sound.
class IDecode
{
public:
    // Decodes length bytes of input into output, which holds outputSize bytes.
    // mode and flag are the decoder's own (encode type and bits for sound,
    // decoder mode and key flag for video). Result: bytes (sound) or 1 for a
    // picture (video); 0 for nothing; negative on failure. Never writes more
    // than outputSize bytes.
    virtual int decode(const unsigned char *input, int length, unsigned char *output,
                       int outputSize, int mode, int flag) = 0;
    virtual int reset() = 0;
    virtual int resize(int width, int height) = 0;
    virtual ~IDecode() = default;
};

} // namespace framedeck
