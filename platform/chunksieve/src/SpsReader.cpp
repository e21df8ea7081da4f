/*
 * Works out the picture size of an H.264 stream from its sequence parameter set. FindPictureSize
 * walks the start codes to the first such unit and hands it to ParseSps, which strips the escape
 * bytes and reads the fields in order through a BitReader. The fields have variable length, so
 * even those of no interest must be read to reach the size. The outputs are written only on
 * success.
 */
#include "SpsReader.h"

#include <vector>

namespace {

constexpr int kMaxDimension = 16384;
// Bounds the copy made of a unit; anything past it is ignored, and a parse that needs more bits
// fails.
constexpr size_t kMaxSpsBytes = 1024;  // a real SPS is tens of bytes

// Reads bits from the highest of each byte down. Failure is sticky and later reads give zeros, so
// a caller can read many fields and check Failed once. The vector is held by reference and must
// outlive the reader.
class BitReader {
public:
    BitReader(const std::vector<uint8_t> &bytes) : m_bytes(bytes) {}

    bool Failed() const { return m_failed; }

    uint32_t Bit() {
        if (m_pos >= m_bytes.size() * 8) {
            m_failed = true;
            return 0;
        }
        const uint32_t b = m_bytes[m_pos / 8] >> (7 - m_pos % 8) & 1;
        ++m_pos;
        return b;
    }

    uint32_t Bits(int n) {
        uint32_t v = 0;
        while (n-- > 0) v = v << 1 | Bit();
        return v;
    }

    // Exp-Golomb; values beyond 32 bits mark the reader failed.
    uint32_t Ue() {
        int zeros = 0;
        while (!m_failed && Bit() == 0) {
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        if (m_failed) return 0;
        // For 00101 there are two leading zeros, so the value is 4 - 1 + 1 = 4. At most 31 zeros
        // get here, which keeps the result within 32 bits.
        return uint32_t((uint64_t(1) << zeros) - 1 + Bits(zeros));
    }

    int32_t Se() {
        const uint32_t k = Ue();
        // Maps 1, 2, 3, 4 to 1, -1, 2, -2.
        return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
    }

private:
    const std::vector<uint8_t> &m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
};

bool HasChromaInfo(uint32_t profile) {
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83:
    case 86: case 118: case 128: case 138: case 139: case 134: case 135:
        return true;
    default:
        return false;
    }
}

// The values are thrown away, but the exact number of deltas must be read. Once next becomes 0,
// the rest of the list has no deltas in the stream.
void SkipScalingList(BitReader &br, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size && !br.Failed(); ++j) {
        // A hostile delta may be any 32-bit value: wrap it before adding.
        if (next != 0) next = (last + br.Se() % 256 + 256) % 256;
        last = next == 0 ? last : next;
    }
}

}  // namespace

bool CSpsReader::ParseSps(const uint8_t *nal, size_t length, int *width, int *height) {
    if (length < 2 || (nal[0] & 0x1F) != 7) return false;
    // RBSP: drop the emulation prevention byte of every 00 00 03.
    std::vector<uint8_t> rbsp;
    rbsp.reserve(length < kMaxSpsBytes ? length : kMaxSpsBytes);
    int zeros = 0;
    for (size_t i = 1; i < length && rbsp.size() < kMaxSpsBytes; ++i) {
        // The bytes 00 00 03 01 become 00 00 01. The zero count restarts after the dropped byte,
        // so a following 00 counts as the first.
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }

    BitReader br(rbsp);
    const uint32_t profile = br.Bits(8);
    br.Bits(16);  // constraint flags, level
    br.Ue();      // seq_parameter_set_id
    uint32_t chromaFormat = 1;
    bool separatePlanes = false;
    if (HasChromaInfo(profile)) {
        chromaFormat = br.Ue();
        if (chromaFormat > 3) return false;
        if (chromaFormat == 3) separatePlanes = br.Bit();
        br.Ue();  // bit depth luma
        br.Ue();  // bit depth chroma
        br.Bit(); // qpprime_y_zero_transform_bypass
        if (br.Bit()) {
            const int lists = chromaFormat != 3 ? 8 : 12;
            // The first six lists have 16 entries and the rest 64. Each has a presence bit of its
            // own.
            for (int i = 0; i < lists && !br.Failed(); ++i)
                if (br.Bit()) SkipScalingList(br, i < 6 ? 16 : 64);
        }
    }
    br.Ue();  // log2_max_frame_num_minus4
    const uint32_t pocType = br.Ue();
    if (pocType == 0) {
        br.Ue();
    } else if (pocType == 1) {
        br.Bit();
        br.Se();
        br.Se();
        const uint32_t cycle = br.Ue();
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && !br.Failed(); ++i) br.Se();
    } else if (pocType != 2) {
        return false;
    }
    br.Ue();  // max_num_ref_frames
    br.Bit(); // gaps_in_frame_num_value_allowed
    const uint32_t widthMbs = br.Ue() + 1;
    const uint32_t heightUnits = br.Ue() + 1;
    const uint32_t frameMbsOnly = br.Bit();
    if (!frameMbsOnly) br.Bit();
    br.Bit(); // direct_8x8_inference
    uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (br.Bit()) {
        cropLeft = br.Ue();
        cropRight = br.Ue();
        cropTop = br.Ue();
        cropBottom = br.Ue();
    }
    // Checked before the size is computed, so data that ran out or absurd counts never reach the
    // arithmetic.
    if (br.Failed() || widthMbs > kMaxDimension / 16 || heightUnits > kMaxDimension / 16) return false;

    const uint32_t chromaArray = separatePlanes ? 0 : chromaFormat;
    const uint32_t cropX = chromaArray == 0 ? 1 : (chromaArray == 3 ? 1 : 2);
    // Crop values count chroma samples, and double rows when frame_mbs_only is 0. For 1080 rows in
    // 4:2:0 with frame_mbs_only set, 68 units give 1088, and a bottom crop of 4 takes off 2 * 4 =
    // 8.
    const uint32_t cropY = (chromaArray == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const int64_t w = int64_t(widthMbs) * 16 - int64_t(cropX) * (int64_t(cropLeft) + cropRight);
    const int64_t h = int64_t(2 - frameMbsOnly) * heightUnits * 16 - int64_t(cropY) * (int64_t(cropTop) + cropBottom);
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

bool CSpsReader::FindPictureSize(const uint8_t *data, size_t length, int *width, int *height) {
    size_t i = 0;
    while (i + 3 < length) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            const size_t start = i + 3;
            size_t end = start;
            while (end + 2 < length && !(data[end] == 0 && data[end + 1] == 0 && data[end + 2] <= 1)) ++end;
            // No further start code was found, so the unit runs to the end of the data, including
            // the last two bytes the scan did not test.
            if (end + 2 >= length) end = length;
            // The first parameter set decides: if it is malformed the search does not go on to
            // another.
            if ((data[start] & 0x1F) == 7) return ParseSps(data + start, end - start, width, height);
            i = end;
        } else {
            ++i;
        }
    }
    return false;
}
