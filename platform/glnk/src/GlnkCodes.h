#pragma once

namespace glnk {

// What the kit reports for an ID: reachable, not known to the directory, or
// known but not answering.
constexpr int kReachable = 0;
constexpr int kUnknownId = -1;
constexpr int kNoAnswer = -2;

} // namespace glnk
