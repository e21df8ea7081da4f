// Opens parked for a login or waiting for their device to come online, and
// what each live pane keeps for the kept live view.
#include "MonitorHandle.h"

#include "PlayWndInfo.h"

#include <iterator>
#include <utility>
#include <vector>

uint32_t CMonitorHandle::PushOriginalMsg(const Inner_Msg &msg)
{
    uint32_t key;
    // Key 0 is skipped when the counter wraps, because OnLoginResult reads parkKey 0 as "nothing
    // parked".
    do
        key = ++m_parkKey;
    while (key == 0);
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_parked[key] = msg;
    return key;
}

int CMonitorHandle::PopOriginalMsg(uint32_t key, Inner_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    auto it = m_parked.find(key);
    if (it == m_parked.end())
        return -1;
    // Taking the open out means that a second answer with the same key gets -1 and cannot open the
    // video twice.
    msg = it->second;
    m_parked.erase(it);
    return 0;
}

size_t CMonitorHandle::ParkedCount()
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    return m_parked.size();
}

size_t CMonitorHandle::WaitingOnlineCount()
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    return m_waitOnline.size();
}

bool CMonitorHandle::Kept(int wndNo, KeptPane &pane)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    auto it = m_kept.find(wndNo);
    if (it == m_kept.end())
        return false;
    // Written only when the pane has an entry; on false the caller's value is unchanged.
    pane = it->second;
    return true;
}

namespace {

// An open of live pane wndNo, parked for a login or waiting for its device.
bool OpensLivePane(const Inner_Msg &open, int wndNo)
{
    return open.type == MSG_OPEN_VIDEO && open.param2 != CPlayWndInfo::OPEN_BY_ALARM && open.value2 == wndNo;
}

} // namespace

void CMonitorHandle::DropWaitingOpen(int wndNo, int videoType)
{
    // Waiting and kept entries exist for live panes alone. An alarm pane with the same number must
    // not remove them.
    if (videoType == CPlayWndInfo::OPEN_BY_ALARM)
        return;
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_waitOnline.erase(wndNo);
    m_kept.erase(wndNo);
    // Its login's answer finds nothing to resume: the pane stays as the
    // operator left it.
    for (auto it = m_parked.begin(); it != m_parked.end();)
        it = OpensLivePane(it->second, wndNo) ? m_parked.erase(it) : std::next(it);
}

void CMonitorHandle::Keep(int wndNo, int64_t devId, int channel, int streamType)
{
    std::lock_guard<std::mutex> lock(m_parkMutex);
    m_kept[wndNo] = KeptPane{devId, channel, streamType};
}

void CMonitorHandle::SwapWaitingOpens(int a, int b)
{
    // Meant for a or b only. With a = 2 and b = 5 it turns 2 into 5 and 5 into 2, but any other
    // number would become 2.
    const auto other = [a, b](int wndNo) { return wndNo == a ? b : a; };
    std::lock_guard<std::mutex> lock(m_parkMutex);
    const auto swapKeys = [&](auto &byPane) {
        // Both entries are taken out before either goes back. Otherwise the first insert could
        // meet an occupied key and be refused, and its entry would be lost.
        auto first = byPane.extract(a);
        auto second = byPane.extract(b);
        for (auto *node : {&first, &second}) {
            if (node->empty())
                continue;
            node->key() = other(node->key());
            byPane.insert(std::move(*node));
        }
    };
    swapKeys(m_kept);
    swapKeys(m_waitOnline);
    // The keys are exchanged already, so the pane number inside each open is brought into line
    // with its key.
    for (auto &[wndNo, open] : m_waitOnline)
        if (wndNo == a || wndNo == b)
            open.value2 = wndNo;
    // Parked opens are keyed by login and not by pane, so only the pane number inside them
    // changes.
    for (auto &entry : m_parked)
        if (OpensLivePane(entry.second, a) || OpensLivePane(entry.second, b))
            entry.second.value2 = other(static_cast<int>(entry.second.value2));
}

void CMonitorHandle::ResumeWaitingOpens(int64_t devId)
{
    std::vector<Inner_Msg> opens;
    {
        // The opens are collected and removed under the lock, then started with it released, so
        // m_parkMutex is not held while panes are locked or OpenVideo runs.
        std::lock_guard<std::mutex> lock(m_parkMutex);
        for (auto it = m_waitOnline.begin(); it != m_waitOnline.end();) {
            if (it->second.devId == devId) {
                opens.push_back(it->second);
                it = m_waitOnline.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Inner_Msg &open : opens) {
        // A pane the operator filled meanwhile keeps what it shows.
        CPlayWndInfo *pane = Pane(static_cast<int>(open.value2), open.param2);
        if (!pane)
            continue;
        {
            auto lock = pane->Lock();
            if (pane->state == CPlayWndInfo::STATE_LIVE)
                continue;
        }
        OpenVideo(static_cast<long>(open.devId), open.channel, open.param, static_cast<int>(open.value2),
                  open.param2);
    }
}
