/*
 * Translates an application PTZ code by a linear search through a fixed table. The matching row
 * gives the library's command and the way the first two values are built from the caller's
 * parameters; the third value and the stop flag pass through for every command.
 */
#include "PtzTranslate.h"

namespace kq {

namespace {

// How a command's first two values are made from the parameters' first
// (p0) and second (p8) values.
enum class Values { SpeedThenP0, P8ThenP0, P0ThenP8, SpeedBoth };

struct Row
{
    int64_t code;
    long command;
    Values values;
};

// Direction speeds are halved, plus one.
constexpr Row kRows[] = {
    {0, 0, Values::SpeedThenP0},   {1, 1, Values::SpeedThenP0},   {2, 2, Values::SpeedThenP0},
    {3, 3, Values::SpeedThenP0},   {4, 9, Values::P8ThenP0},      {5, 8, Values::P8ThenP0},
    {6, 11, Values::P8ThenP0},     {7, 10, Values::P8ThenP0},     {8, 12, Values::P8ThenP0},
    {9, 13, Values::P8ThenP0},     {11, 19, Values::P8ThenP0},    {12, 17, Values::P8ThenP0},
    {13, 18, Values::P8ThenP0},    {14, 28, Values::P0ThenP8},    {32, 4, Values::SpeedBoth},
    {33, 6, Values::SpeedBoth},    {34, 5, Values::SpeedBoth},    {35, 7, Values::SpeedBoth},
    {37, 26, Values::P0ThenP8},    {38, 27, Values::P0ThenP8},    {39, 30, Values::P0ThenP8},
    {40, 20, Values::P8ThenP0},    {41, 21, Values::P8ThenP0},    {42, 22, Values::P8ThenP0},
    {43, 23, Values::P8ThenP0},    {44, 24, Values::P8ThenP0},    {45, 25, Values::P8ThenP0},
};

} // namespace

bool PTZCommandTrans(int64_t code, const Qon_PtzCfgParam &param, PtzCall *call)
{
    for (const Row &row : kRows) {
        if (row.code != code)
            continue;
        const long p0 = static_cast<long>(param.value1);
        const long p8 = static_cast<long>(param.value2);
        // Integer division, so 7 gives 4 and 0 still gives 1.
        const long speed = p8 / 2 + 1;
        call->command = row.command;
        // With value1 1 and value2 7, code 4 sends command 9 with 7 and 1, while code 32 sends
        // command 4 with 4 and 4.
        switch (row.values) {
        case Values::SpeedThenP0: call->value1 = speed; call->value2 = p0; break;
        case Values::P8ThenP0: call->value1 = p8; call->value2 = p0; break;
        case Values::P0ThenP8: call->value1 = p0; call->value2 = p8; break;
        case Values::SpeedBoth: call->value1 = speed; call->value2 = speed; break;
        }
        call->value3 = static_cast<long>(param.value3);
        call->stop = param.stop;
        // A cruise is run and stopped by two commands.
        if (code == 14 && param.stop)
            call->command = 29;
        return true;
    }
    // Codes without a row, such as 10 or 36, end here with call unchanged.
    return false;
}

} // namespace kq
