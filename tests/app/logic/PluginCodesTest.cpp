// The numbers behind the plug-in code types: they are stored in the device
// files and passed to the plug-ins, so a renumbered enumerator is a fault.

#include "PluginCodes.h"

#include <gtest/gtest.h>

namespace {

// The number is written out by hand beside the enumerator, so a renumbered enumerator disagrees
// with its row instead of changing it too.
template <class Code>
struct Row {
    Code code;
    int32_t number;
};

// Taking the array by reference lets the compiler work out both the code type and the row count.
// Each row is checked in both directions, to the number and back.
template <class Code, size_t N>
void ExpectNumbers(const Row<Code> (&rows)[N])
{
    for (const Row<Code> &row : rows) {
        EXPECT_EQ(ToInt(row.code), row.number);
        EXPECT_EQ(FromInt<Code>(row.number), row.code) << row.number;
    }
}

} // namespace

TEST(PluginCodes, EachCodeKeepsTheNumberThePluginsAndFilesUse)
{
    using F = PluginFamily;
    // The numbers are not continuous: 8 has no row here, so a family's position in the list is not
    // its number.
    const Row<F> families[] = {
        {F::Own, 0},
        {F::Onvif, 1},
        {F::OwnOlderBrand, 2},
        {F::OtherMaker3, 3},
        {F::OtherMaker4, 4},
        {F::OtherMaker5, 5},
        {F::OtherMaker6, 6},
        {F::OtherMaker7, 7},
        {F::OtherMaker9, 9},
    };
    ExpectNumbers(families);

    using C = PtzCommand;
    // The commands jump from 16 to 32 and from 49 to 53. An enumerator added without its own value
    // would move those after it that have none.
    const Row<C> commands[] = {
        {C::Up, 0},
        {C::Down, 1},
        {C::Left, 2},
        {C::Right, 3},
        {C::ZoomIn, 4},
        {C::ZoomOut, 5},
        {C::FocusNear, 6},
        {C::FocusFar, 7},
        {C::IrisOpen, 8},
        {C::IrisClose, 9},
        {C::ListPresets, 10},
        {C::GotoPreset, 11},
        {C::AddPreset, 12},
        {C::DeletePreset, 13},
        {C::Cruise, 14},
        {C::Wiper, 15},
        {C::Light, 16},
        {C::UpLeft, 32},
        {C::UpRight, 33},
        {C::DownLeft, 34},
        {C::DownRight, 35},
        {C::ListCruises, 36},
        {C::AddCruisePoint, 37},
        {C::DeleteCruisePoint, 38},
        {C::ClearCruise, 39},
        {C::StartAutoScan, 40},
        {C::StopAutoScan, 41},
        {C::SetScanLeft, 42},
        {C::SetScanRight, 43},
        {C::StartLineScan, 44},
        {C::StopLineScan, 45},
        {C::StartPatternRecording, 46},
        {C::StopPatternRecording, 47},
        {C::StartPattern, 48},
        {C::StopPattern, 49},
        {C::AuxiliaryOn, 53},
        {C::AuxiliaryOff, 54},
    };
    ExpectNumbers(commands);

    using E = StreamException;
    // Between BrokenFirst and BrokenLast only the ends, 1 and 6, are pinned.
    const Row<E> exceptions[] = {
        {E::Unexplained, 0}, {E::BrokenFirst, 1}, {E::BrokenLast, 6}, {E::Notice, 7}, {E::UnexplainedLast, 8},
    };
    ExpectNumbers(exceptions);

    // A number no enumerator names still comes back unchanged.
    EXPECT_EQ(ToInt(FromInt<PluginFamily>(12)), 12);
    // Negative numbers have to survive as well, so the conversion must neither clamp nor reject.
    EXPECT_EQ(ToInt(FromInt<PtzCommand>(-1)), -1);
}

TEST(PluginCodes, OnlyCodesZeroToEightButSevenCloseAStream)
{
    // The loop starts below 0 and ends above 8, so both edges are crossed. Within the range 7, the
    // notice, is the one code that leaves the stream open.
    for (int32_t code = -2; code <= 10; ++code) {
        const bool closes = code >= 0 && code <= 8 && code != 7;
        EXPECT_EQ(ClosesStream(FromInt<StreamException>(code)), closes) << code;
    }
}
