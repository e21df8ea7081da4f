// Cuts an H.264 Annex B elementary stream into access units.
#ifndef WD_MKFRAMED_ACCESSUNITSPLITTER_H
#define WD_MKFRAMED_ACCESSUNITSPLITTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

enum class PictureKind { Key, Predicted, Bidirectional };

struct AccessUnit {
    size_t offset = 0;  // into the stream, start code included
    size_t length = 0;
    PictureKind kind = PictureKind::Predicted;
};

class CAccessUnitSplitter {
public:
    // Access units in stream order; together they cover the whole stream.
    static std::vector<AccessUnit> Split(const uint8_t *data, size_t length);
};

#endif
