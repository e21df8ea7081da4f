#pragma once

// What the files of CPlayBackDlg share.

#include "PlayWndInfo.h"

namespace PlayBackDlgShared {

constexpr int kPlaybackPageDaySeconds = CPlayWndInfo::kSecondsPerDay;

} // namespace PlayBackDlgShared
