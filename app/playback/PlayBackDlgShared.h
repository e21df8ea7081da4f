#pragma once

// What the files of CPlayBackDlg share.

#include "PlayWndInfo.h"

namespace detail {

constexpr int kPlaybackPageDaySeconds = CPlayWndInfo::kSecondsPerDay;

} // namespace detail
