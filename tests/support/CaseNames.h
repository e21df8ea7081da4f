#pragma once

// The name GoogleTest gives a row of a table of cases: the letters and
// digits of the row's description (its member name), so that the table reads
// in words and a run is picked out by them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <typename Row>
std::string CaseNameOf(const ::testing::TestParamInfo<Row> &info)
{
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}
