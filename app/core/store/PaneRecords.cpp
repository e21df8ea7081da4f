/*
 * Builds the three tables of pane records and looks records up in them, either by index or by what
 * a pane shows. The index lookups read only the tables, while both searches go through FindPane
 * with a test that runs under each pane's lock.
 */
#include "PaneRecords.h"

namespace {

template <size_t N>
void Fill(std::array<std::unique_ptr<CPlayWndInfo>, N> &panes)
{
    for (size_t i = 0; i < N; ++i)
        panes[i] = std::make_unique<CPlayWndInfo>(static_cast<int32_t>(i));
}

template <size_t N>
CPlayWndInfo *Pane(const std::array<std::unique_ptr<CPlayWndInfo>, N> &panes, int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? panes[static_cast<size_t>(index)].get() : nullptr;
}

template <size_t N, class Shows>
CPlayWndInfo *FindPane(const std::array<std::unique_ptr<CPlayWndInfo>, N> &panes, Shows shows)
{
    for (const std::unique_ptr<CPlayWndInfo> &pane : panes) {
        // The lock ends with each turn of the loop, so the returned record is no longer locked. A
        // caller that depends on the match must lock it and check again.
        auto lock = pane->Lock();
        if (shows(*pane))
            return pane.get();
    }
    return nullptr;
}

} // namespace

CPaneRecords::CPaneRecords()
{
    Fill(m_live);
    Fill(m_playback);
    Fill(m_alarm);
}

CPaneRecords::~CPaneRecords() = default;

CPlayWndInfo *CPaneRecords::Live(int index) const
{
    return Pane(m_live, index);
}

CPlayWndInfo *CPaneRecords::Alarm(int index) const
{
    return Pane(m_alarm, index);
}

CPlayWndInfo *CPaneRecords::Playback(int index) const
{
    return Pane(m_playback, index);
}

CPlayWndInfo *CPaneRecords::FindLive(int64_t devId, int channel) const
{
    return FindPane(m_live, [&](const CPlayWndInfo &pane) {
        return pane.state == CPlayWndInfo::STATE_LIVE && pane.devId == devId && pane.channel == channel;
    });
}

CPlayWndInfo *CPaneRecords::FindPlayback(int64_t devId, int channel) const
{
    return FindPane(m_playback, [&](const CPlayWndInfo &pane) {
        // Device playback (2) and file playback (3) both lie above STATE_LIVE (1), so either
        // matches.
        return pane.state > CPlayWndInfo::STATE_LIVE && pane.devId == devId && pane.channel == channel;
    });
}
