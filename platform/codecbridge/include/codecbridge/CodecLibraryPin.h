#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <dlfcn.h>

// libavcodec and the libraries it brings (GLib's type system among them)
// keep allocations for the life of the process, which no unload frees. A
// library that links libavcodec keeps it loaded for good with this, however
// often the plug-in that brought both is unloaded.
inline void PinCodecLibrary()
{
    Dl_info codec{};
    if (dladdr(reinterpret_cast<void *>(&avcodec_version), &codec) && codec.dli_fname)
        dlopen(codec.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
