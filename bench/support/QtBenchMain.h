#pragma once

// The start of a benchmark's main that needs widgets, and, for one built
// with the shared main (QtBenchMain.cpp), its end.
#include <QtGlobal>

namespace benchmain {

// Before the application object: the offscreen platform unless the caller
// names another.
inline void OffscreenUnlessNamed()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// What a benchmark must end while the application object still lives (a
// store with its database, a page), run after the benchmarks, as
//   const benchmain::AtEnd closing([] { CDataCenter::UnInstance(); });
struct AtEnd {
    explicit AtEnd(void (*end)());
};

} // namespace benchmain
