#pragma once

// What the files of CMonitorHandle share.

#include "GlobalAppData.h"

#include <QString>

#include <cstdint>

namespace MonitorHandleShared {

// The kinds of pane the main window's pane calls take.
constexpr int kLiveKind = 0;
constexpr int kAlarmKind = 1;

// A channel as the status line names it: as the pane's title does.
QString StatusLineChannel(int64_t devId, int channel);

template <class Fn>
void ForEachPane(Fn fn)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i)
        fn(app->GetPlayWndInfo(i), kLiveKind);
    for (int i = 0; i < CGlobalAppData::kAlarmPanes; ++i)
        fn(app->GetPlayAlarmWndInfo(i), kAlarmKind);
}

} // namespace MonitorHandleShared
