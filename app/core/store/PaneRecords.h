#pragma once

#include "PlayWndInfo.h"

#include <array>
#include <cstdint>
#include <memory>

// The play records of the video panes: 64 live, 9 alarm and 4 playback
// panes, made at construction and kept for the object's life, so the tables
// themselves never change and need no lock. Each record carries its own lock
// (CPlayWndInfo::Lock), which the searches below take pane by pane.
class CPaneRecords {
public:
    static constexpr int kLivePanes = 64;
    static constexpr int kAlarmPanes = 9;
    static constexpr int kPlaybackPanes = 4;

    CPaneRecords();
    ~CPaneRecords();
    CPaneRecords(const CPaneRecords &) = delete;
    CPaneRecords &operator=(const CPaneRecords &) = delete;

    // The record of a live pane 0-63, alarm pane 0-8, playback pane 0-3; null
    // outside the range.
    CPlayWndInfo *Live(int index) const;
    CPlayWndInfo *Alarm(int index) const;
    CPlayWndInfo *Playback(int index) const;
    // The first live pane in live view of that device and channel, or null.
    CPlayWndInfo *FindLive(int64_t devId, int channel) const;
    // The first playback pane in playback (state above live) of that device
    // and channel, or null.
    CPlayWndInfo *FindPlayback(int64_t devId, int channel) const;

private:
    template <size_t N>
    using Table = std::array<std::unique_ptr<CPlayWndInfo>, N>;

    Table<kLivePanes> m_live;
    Table<kAlarmPanes> m_alarm;
    Table<kPlaybackPanes> m_playback;
};
