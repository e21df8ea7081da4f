// Every test of this program leaves the decoder library's path as it found
// it, set or unset, whatever ran before it: a path left set would have later
// tests load that library, and the default path read where it was set.
#include "DecoderLibraryPath.h"

#include <gtest/gtest.h>

namespace fdtest {

namespace {

class DecoderPathCheck final : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        m_before = framedeck::KQDecoder::ChosenLibraryPath();
    }
    // Runs before the result is printed: listeners hear of a test's end last
    // added first.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        const std::string now = framedeck::KQDecoder::ChosenLibraryPath();
        if (now != m_before)
            ADD_FAILURE() << "the test left the decoder library's path "
                          << (now.empty() ? "unset" : "set to " + now) << "; it was "
                          << (m_before.empty() ? "unset" : m_before) << " (use ScopedDecoderLibraryPath)";
    }

    std::string m_before;
};

// Before the test main runs: the listeners then have gtest's printer first.
const bool g_decoderPathChecked = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DecoderPathCheck);
    return true;
}();

} // namespace

} // namespace fdtest
