#pragma once

#include "IDecode.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class IAVDecoder;
struct AVDEC_PICTURE;

namespace framedeck {

// The ring between the decoder's output callback and KQDecoder::decode: ten
// pictures, each packed as planar 4:2:0 of its own size.
struct ListBuf_st
{
    static constexpr int kSlots = 10;

    struct Slot
    {
        std::vector<unsigned char> data;
        int width = 0;
        int height = 0;
    };

    Slot slots[kSlots];
    int writePos = 0;
    int readPos = 0;
    int count = 0;

    // Copies the picture into the next slot, dropping the oldest picture when
    // the ring is full; false when the picture's sides are not positive and
    // even or its planes are missing.
    bool PushData(const AVDEC_PICTURE &picture);
    void Clear();
    // Positive even sides, every plane present and its stride wide enough.
    static bool Usable(const AVDEC_PICTURE &picture);
    // Packs a usable picture into out (width x height x 3 / 2 bytes).
    static void Copy(const AVDEC_PICTURE &picture, unsigned char *out);
};

// The H.264 decoder: a wrapper of the run-time decoder libCodecBridge, loaded
// with dlopen from the folder of this library.
class KQDecoder : public IDecode
{
public:
    static constexpr const char *kLibraryName = "libCodecBridge.so.1.0.0";

    KQDecoder() = default;
    ~KQDecoder() override;
    KQDecoder(const KQDecoder &) = delete;
    KQDecoder &operator=(const KQDecoder &) = delete;

    // Loads the library from the folder of libFrameDeck, creates and opens
    // the decoder. 0 on success; -1 when the library or its entry point is
    // missing or no decoder object can be created; the decoder's own negative
    // result when it does not open (no decoder is kept then).
    int init();
    int init(const std::string &libraryPath);
    bool loaded() const { return m_decoder != nullptr; }

    // Decodes one access unit into output (outputSize bytes). 1 when a
    // picture of exactly outputSize bytes (width x height x 3 / 2) was copied,
    // 0 when none is ready yet, -1 when the data cannot be decoded or the
    // picture does not match the output (the caller resets and waits for the
    // next key frame).
    int decode(const unsigned char *input, int length, unsigned char *output, int outputSize,
               int mode, int key) override;
    int reset() override;
    // Resets when the size differs from the last one given.
    int resize(int width, int height) override;

    // Size of the picture copied by the last successful decode.
    int pictureWidth() const { return m_lastWidth; }
    int pictureHeight() const { return m_lastHeight; }

    // Where init() looks for the decoder library: beside the module that
    // holds this code, unless a path was set (programs that link the
    // library's objects, such as its tests).
    static std::string DefaultLibraryPath();
    // Empty: none set.
    static void SetDefaultLibraryPath(const std::string &path);
    // The path set with SetDefaultLibraryPath, empty when none is.
    static std::string ChosenLibraryPath();

private:
    static int CpuDelivery(AVDEC_PICTURE *picture);
    void Unload();

    void *m_library = nullptr;
    IAVDecoder *m_decoder = nullptr;
    std::mutex m_mutex;
    ListBuf_st m_ring;
    // The output of the decode call in progress, filled directly when the
    // picture next in line fits it.
    unsigned char *m_target = nullptr;
    long long m_targetSize = 0;
    bool m_targetFilled = false;
    int m_resizeWidth = 0;
    int m_resizeHeight = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
};

} // namespace framedeck
