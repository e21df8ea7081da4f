#pragma once

// Schedule sections (RQ_TSECT of Configure.h) and the runs of columns a
// picture of a time bar shows, for the tests of the schedule editors.
#include "Configure.h"

#include <functional>
#include <utility>
#include <vector>

namespace wdtest {

// A section from bh:bm:bs to eh:em:es, switched on or off.
inline RQ_TSECT Section(bool on, int bh, int bm, int bs, int eh, int em, int es)
{
    RQ_TSECT s{};
    s.enable = on ? 1 : 0;
    s.beginHour = bh;
    s.beginMinute = bm;
    s.beginSecond = bs;
    s.endHour = eh;
    s.endMinute = em;
    s.endSecond = es;
    return s;
}

// The columns below width where marked(x) holds, as [first, last] runs.
inline std::vector<std::pair<int, int>> ColumnRuns(int width, const std::function<bool(int)> &marked)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < width; ++x) {
        if (!marked(x))
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

} // namespace wdtest
