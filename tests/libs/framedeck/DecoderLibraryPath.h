// The decoder library the wrapper loads by default, set for one test. The
// path is the process's: a test program run whole runs its tests in one
// process, so a test that sets it puts it back as it found it, set or unset
// (DecoderLibraryPath.cpp checks it after every test).
#ifndef WD_TESTS_DECODERLIBRARYPATH_H
#define WD_TESTS_DECODERLIBRARYPATH_H

#include "KQDecoder.h"

#include <string>

namespace fdtest {

class ScopedDecoderLibraryPath
{
public:
    explicit ScopedDecoderLibraryPath(const std::string &path)
    {
        framedeck::KQDecoder::SetDefaultLibraryPath(path);
    }
    ~ScopedDecoderLibraryPath() { framedeck::KQDecoder::SetDefaultLibraryPath(m_before); }
    ScopedDecoderLibraryPath(const ScopedDecoderLibraryPath &) = delete;
    ScopedDecoderLibraryPath &operator=(const ScopedDecoderLibraryPath &) = delete;

private:
    const std::string m_before = framedeck::KQDecoder::ChosenLibraryPath();
};

} // namespace fdtest

#endif
