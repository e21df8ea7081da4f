// The main of a benchmark that needs widgets: an application object around
// the run, on the offscreen platform unless the caller names another.
#include "QtBenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<void (*)()> &Ends()
{
    static std::vector<void (*)()> ends;
    return ends;
}

} // namespace

benchmain::AtEnd::AtEnd(void (*end)())
{
    Ends().push_back(end);
}

int main(int argc, char **argv)
{
    benchmain::OffscreenUnlessNamed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (void (*end)() : Ends())
        end();
    return 0;
}
