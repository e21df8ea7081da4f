#include "AVDecoder.h"

#include <codecbridge/CodecLibraryPin.h>

#include <new>

namespace {

// Pins the codec library as this library loads.
struct CodecLibraryPinned
{
    CodecLibraryPinned() { PinCodecLibrary(); }
} g_codecLibraryPinned;

} // namespace

extern "C" __attribute__((visibility("default"))) int CreateAVDecoder(void **out) {
    if (!out) return -1;
    // The caller holds the object as an IAVDecoder and calls it through the table.
    IAVDecoder *decoder = new (std::nothrow) CAVDecoder();
    *out = decoder;
    return decoder ? 0 : -1;
}
