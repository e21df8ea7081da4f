#include "GlobalAppData.h"

#include "LazyInstance.h"

// The queues, the prompt registry and the pane records; the skin values and
// their lookups are in GlobalAppDataSkin.cpp.

namespace {

CLazyInstance<CGlobalAppData> g_instance;

constexpr uint64_t kIdSpan = uint64_t(1) << 32;

template <size_t N>
CPlayWndInfo *Pane(const std::array<std::unique_ptr<CPlayWndInfo>, N> &panes, int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? panes[static_cast<size_t>(index)].get() : nullptr;
}

template <size_t N>
void SetPaneHwnd(const std::array<std::unique_ptr<CPlayWndInfo>, N> &panes, QWidget *widget, void *handle,
                 int index)
{
    if (CPlayWndInfo *pane = Pane(panes, index))
        pane->SetHWnd(widget, handle);
}

template <size_t N, class Shows>
CPlayWndInfo *FindPane(const std::array<std::unique_ptr<CPlayWndInfo>, N> &panes, Shows shows)
{
    for (const std::unique_ptr<CPlayWndInfo> &pane : panes) {
        auto lock = pane->Lock();
        if (shows(*pane))
            return pane.get();
    }
    return nullptr;
}

} // namespace

QByteArray Sys_Runtime_Info::TourTaskName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tourTaskName;
}

void Sys_Runtime_Info::SetTourTaskName(const QByteArray &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tourTaskName = name;
}

CGlobalAppData *CGlobalAppData::Instance()
{
    return g_instance.Get([] { return new CGlobalAppData; });
}

void CGlobalAppData::UnInstance()
{
    delete g_instance.Take();
}

CGlobalAppData::CGlobalAppData()
{
    for (int i = 0; i < kLivePanes; ++i)
        m_playWnds[static_cast<size_t>(i)] = std::make_unique<CPlayWndInfo>(i);
    for (int i = 0; i < kPlaybackPanes; ++i)
        m_playbackWnds[static_cast<size_t>(i)] = std::make_unique<CPlayWndInfo>(i);
    for (int i = 0; i < kAlarmPanes; ++i)
        m_alarmWnds[static_cast<size_t>(i)] = std::make_unique<CPlayWndInfo>(i);

    ReadDirectories();
    ReadOemType();
    CreateDevTreeImage();
    ReadAllFontColorSet();
    ReadAllBorderSet();
    ReadMainInterfaceSeg();
    ReadPTZDirection();
    ReadSysCloseBtnInfo();
}

CGlobalAppData::~CGlobalAppData() = default;

uint32_t CGlobalAppData::PushInnerMsg(const Inner_Msg &msg)
{
    // The entry is made and filled before the lock; the id is taken under
    // it, so ids follow the order of pushing and the queue hands records out
    // in that order.
    std::map<uint64_t, Inner_Msg> staging;
    auto node = staging.extract(staging.emplace(0, msg).first);
    uint64_t order;
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        order = ++m_innerOrder;
        node.key() = order;
        wasEmpty = m_innerMsgs.empty();
        m_innerMsgs.insert(m_innerMsgs.end(), std::move(node));
    }
    // A waiter waits only on an empty queue.
    if (wasEmpty)
        m_innerPushed.notify_one();
    return static_cast<uint32_t>(order);
}

int CGlobalAppData::PopFronInnerMsg(Inner_Msg &msg)
{
    std::map<uint64_t, Inner_Msg>::node_type node;
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        if (m_innerMsgs.empty())
            return -1;
        node = m_innerMsgs.extract(m_innerMsgs.begin());
    }
    msg = node.mapped();
    return 0;
}

int CGlobalAppData::WaitFronInnerMsg(Inner_Msg &msg, int timeout_ms)
{
    std::map<uint64_t, Inner_Msg>::node_type node;
    {
        std::unique_lock<std::mutex> lock(m_innerMutex);
        const uint64_t wakes = m_innerWakes;
        m_innerPushed.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                               [&] { return !m_innerMsgs.empty() || m_innerWakes != wakes; });
        if (m_innerMsgs.empty())
            return -1;
        node = m_innerMsgs.extract(m_innerMsgs.begin());
    }
    msg = node.mapped();
    return 0;
}

void CGlobalAppData::WakeInnerMsgWaiters()
{
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        ++m_innerWakes;
    }
    m_innerPushed.notify_all();
}

int CGlobalAppData::PopInnerMsg(uint32_t id, Inner_Msg &msg)
{
    std::map<uint64_t, Inner_Msg>::node_type node;
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        // The latest order number whose low 32 bits are id.
        uint64_t order = (m_innerOrder & ~(kIdSpan - 1)) | id;
        if (order > m_innerOrder) {
            if (order < kIdSpan)
                return -1;
            order -= kIdSpan;
        }
        node = m_innerMsgs.extract(order);
    }
    if (node.empty())
        return -1;
    msg = node.mapped();
    return 0;
}

void CGlobalAppData::PushRequestMsg(Inner_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    msg.seq = NewRequestSeq();
    m_requestMsgs.insert_or_assign(msg.seq, msg);
}

int CGlobalAppData::PopRequestMsg(uint32_t seq, Inner_Msg &msg)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    auto found = m_requestMsgs.find(seq);
    if (found == m_requestMsgs.end())
        return -1;
    msg = found->second;
    m_requestMsgs.erase(found);
    return 0;
}

uint32_t CGlobalAppData::NewRequestSeq()
{
    return m_requestSeq.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CGlobalAppData::PushAlarmLinkInfo(Alarm_Link_Info &info)
{
    info.id = m_alarmLinkId.fetch_add(1, std::memory_order_relaxed) + 1;
    Alarm_Link_Info entry;
    entry.id = info.id;
    entry.devId = info.devId;
    entry.channel = info.channel;
    entry.alarmType = info.alarmType;
    entry.linkage = std::move(info.linkage);
    std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
    m_alarmLinks.insert_or_assign(entry.id, std::move(entry));
    return info.id;
}

int CGlobalAppData::PopAlarmLinkInfo(uint32_t id, Alarm_Link_Info &info)
{
    std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
    auto found = m_alarmLinks.find(id);
    if (found == m_alarmLinks.end())
        return -1;
    info = std::move(found->second);
    m_alarmLinks.erase(found);
    return 0;
}

void CGlobalAppData::ClearAlarmLinkInfos()
{
    std::map<uint32_t, Alarm_Link_Info> dropped;
    {
        std::lock_guard<std::mutex> lock(m_alarmLinkMutex);
        dropped.swap(m_alarmLinks);
    }
}

Prompt_Info *CGlobalAppData::CreatePromptInfo()
{
    std::lock_guard<std::mutex> lock(m_promptMutex);
    Prompt_Info *record = nullptr;
    if (!m_freePrompts.empty()) {
        record = m_freePrompts.front();
        m_freePrompts.pop_front();
    } else {
        m_promptRecords.push_back(std::make_unique<Prompt_Info>());
        record = m_promptRecords.back().get();
        record->nInfoID = ++m_promptId;
    }
    m_prompts[record->nInfoID] = record;
    return record;
}

uint32_t CGlobalAppData::CreatePromptInfo(const Prompt_Info &values)
{
    Prompt_Info *record = CreatePromptInfo();
    std::lock_guard<std::mutex> lock(m_promptMutex);
    const uint32_t id = record->nInfoID;
    *record = values;
    record->nInfoID = id;
    return id;
}

Prompt_Info *CGlobalAppData::GetPromptInfo(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_promptMutex);
    auto found = m_prompts.find(id);
    return found == m_prompts.end() ? nullptr : found->second;
}

void CGlobalAppData::ErasePromptInfo(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_promptMutex);
    auto found = m_prompts.find(id);
    if (found == m_prompts.end())
        return;
    found->second->bDealed = 1;
    m_freePrompts.push_back(found->second);
    m_prompts.erase(found);
}

CPlayWndInfo *CGlobalAppData::GetPlayWndInfo(int index)
{
    return Pane(m_playWnds, index);
}

CPlayWndInfo *CGlobalAppData::GetPlayAlarmWndInfo(int index)
{
    return Pane(m_alarmWnds, index);
}

CPlayWndInfo *CGlobalAppData::GetPlaybackWndInfo(int index)
{
    return Pane(m_playbackWnds, index);
}

CPlayWndInfo *CGlobalAppData::GetPlayWndInfo(int64_t devId, int channel)
{
    return FindPane(m_playWnds, [&](const CPlayWndInfo &pane) {
        return pane.state == CPlayWndInfo::STATE_LIVE && pane.devId == devId && pane.channel == channel;
    });
}

CPlayWndInfo *CGlobalAppData::GetPlaybackWndInfo(int64_t devId, int channel)
{
    return FindPane(m_playbackWnds, [&](const CPlayWndInfo &pane) {
        return pane.state > CPlayWndInfo::STATE_LIVE && pane.devId == devId && pane.channel == channel;
    });
}

void CGlobalAppData::SetPlayWndHwnd(QWidget *widget, void *drawingHandle, int index)
{
    SetPaneHwnd(m_playWnds, widget, drawingHandle, index);
}

void CGlobalAppData::SetPlayAlarmWndHwnd(QWidget *widget, void *drawingHandle, int index)
{
    SetPaneHwnd(m_alarmWnds, widget, drawingHandle, index);
}

void CGlobalAppData::SetPlaybackWndHwnd(QWidget *widget, void *drawingHandle, int index)
{
    SetPaneHwnd(m_playbackWnds, widget, drawingHandle, index);
}
