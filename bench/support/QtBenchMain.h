#pragma once

// For a benchmark built with the shared main of widgets (QtBenchMain.cpp):
// what it must end while the application object still lives (a store with
// its database, a page), run after the benchmarks, as
//   const benchmain::AtEnd closing([] { CDataCenter::UnInstance(); });
namespace benchmain {

struct AtEnd {
    explicit AtEnd(void (*end)());
};

} // namespace benchmain
