/*
 * Cuts a byte stream into coded pictures in one pass over its start codes. FindNals locates the
 * units, and Split reads each slice's first macroblock number and slice type with ReadUe to tell
 * where a picture begins and what kind it is. Each cut is also the start of the next access unit,
 * so parameter sets and other headers go with the picture after them.
 */
#include "AccessUnitSplitter.h"

namespace {

struct Nal {
    size_t begin;    // first byte of its start code
    size_t payload;  // its header byte
};

std::vector<Nal> FindNals(const uint8_t *d, size_t n) {
    std::vector<Nal> nals;
    for (size_t i = 0; i + 3 <= n; ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            // A zero before 00 00 01 belongs to the four-byte form; without this step that byte
            // would end up in the previous access unit.
            const size_t begin = (i > 0 && d[i - 1] == 0) ? i - 1 : i;
            if (i + 3 < n) nals.push_back({begin, i + 3});
            i += 2;
        }
    }
    return nals;
}

// Reads the unsigned Exp-Golomb value at *bit of a slice header.
uint32_t ReadUe(const uint8_t *d, size_t n, size_t *bit) {
    auto next = [&]() -> uint32_t {
        if (*bit >= n * 8) return 1;  // past the end: stop the prefix
        const uint32_t b = d[*bit / 8] >> (7 - *bit % 8) & 1;
        ++*bit;
        return b;
    };
    int zeros = 0;
    while (next() == 0 && zeros < 31) ++zeros;
    uint32_t v = 0;
    for (int i = 0; i < zeros; ++i) v = v << 1 | next();
    // Bits 00101 give two zeros and then the value bits 01, so the result is 3 + 1 = 4.
    return (1u << zeros) - 1 + v;
}

}  // namespace

std::vector<AccessUnit> CAccessUnitSplitter::Split(const uint8_t *d, size_t n) {
    std::vector<AccessUnit> units;
    const std::vector<Nal> nals = FindNals(d, n);
    bool haveVcl = false;
    AccessUnit cur;
    bool curB = false, curKey = false;

    auto close = [&](size_t end) {
        cur.length = end - cur.offset;
        cur.kind = curKey ? PictureKind::Key : curB ? PictureKind::Bidirectional : PictureKind::Predicted;
        units.push_back(cur);
        cur = AccessUnit{};
        cur.offset = end;
        haveVcl = curB = curKey = false;
    };

    for (const Nal &nal : nals) {
        const int type = d[nal.payload] & 0x1F;
        const bool vcl = type == 1 || type == 5;
        size_t bit = 8;
        const uint8_t *slice = d + nal.payload;
        const size_t sliceBytes = n - nal.payload < 16 ? n - nal.payload : 16;
        const uint32_t firstMb = vcl ? ReadUe(slice, sliceBytes, &bit) : 0;
        const bool startsUnit = vcl ? firstMb == 0 : (type == 9 || type == 7 || type == 8 || type == 6 || (type >= 14 && type <= 18));
        if (haveVcl && startsUnit) close(nal.begin);
        if (vcl) {
            haveVcl = true;
            if (type == 5) curKey = true;
            // Must come after the read of firstMb, because both reads advance the same bit
            // position; slice types 1 and 6 both mean B.
            if (ReadUe(slice, sliceBytes, &bit) % 5 == 1) curB = true;
        }
    }
    // Headers after the last picture have already been cut off from it, so they form a final
    // access unit that is marked Predicted.
    if (haveVcl || n > cur.offset) close(n);
    return units;
}
