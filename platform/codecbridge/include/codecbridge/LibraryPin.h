#pragma once

#include <dlfcn.h>

// Keeps the shared object that holds address mapped for the rest of the
// process, whatever dlclose is called on it later: a thread left running in
// it, or allocations it keeps for good, find it there. False when the object
// is not known to the loader.
inline bool PinLibraryHolding(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return false;
    // A handle of the object itself, taken and never closed.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}
