#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <codecbridge/LibraryPin.h>

// libavcodec and the libraries it brings (GLib's type system among them)
// keep allocations for the life of the process, which no unload frees. A
// library that links libavcodec keeps it loaded for good with this, however
// often the plug-in that brought both is unloaded.
inline void PinCodecLibrary()
{
    PinLibraryHolding(reinterpret_cast<const void *>(&avcodec_version));
}
