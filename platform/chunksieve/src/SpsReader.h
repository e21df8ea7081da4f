// Picture size from an H.264 sequence parameter set.
#ifndef WD_CHUNKSIEVE_SPSREADER_H
#define WD_CHUNKSIEVE_SPSREADER_H

#include <cstddef>
#include <cstdint>

class CSpsReader {
public:
    // Finds the first sequence parameter set in an Annex B access unit and
    // gives its cropped picture size. False when there is none or it is malformed.
    static bool FindPictureSize(const uint8_t *data, size_t length, int *width, int *height);

    // Picture size of one SPS NAL unit (header byte included, emulation
    // prevention bytes still in place).
    static bool ParseSps(const uint8_t *nal, size_t length, int *width, int *height);
};

#endif
