/*
 * Owns the decode ports and hands out the live ones, runs the talk ports directly on a play
 * plug-in, and turns the plug-ins' password requests into notifies. The free flags of the live
 * ports are kept apart from the channels, so marking a port taken opens nothing. The flags and the
 * notice memory each have their own mutex. At the close the manager is deleted or, while threads
 * are left running, put on a list that EndKept empties.
 */
#include "DecodeManager.h"

#include "AppClock.h"
#include "DecodeSoftChannel.h"
#include "GlobalAppData.h"
#include "LazyInstance.h"
#include "LogicLog.h"
#include "LogicMsg.h"
#include "SDKManager.h"
#include "ThreadsLeftBehind.h"

#include <vector>

namespace {

CLazyInstance<CDecodeManager> g_decodeManager;
// Managers kept for a thread the close left running; the list is never
// destroyed, so that they stay reachable to the end.
std::mutex g_keptManagersMutex;
std::vector<CDecodeManager *> *const g_keptManagers = new std::vector<CDecodeManager *>;
std::atomic<IWndRenderer *> g_renderer{nullptr};

constexpr unsigned long kTalkBufferBytes = 1024000;
constexpr int kNoticeSeconds = 11;

} // namespace

CDecodeManager *CDecodeManager::Instance()
{
    // The constructor is private, so the lambda that calls it has to stand inside a member.
    return g_decodeManager.Get([] { return new CDecodeManager; });
}

void CDecodeManager::UnInstance()
{
    CDecodeManager *manager = g_decodeManager.Take();
    if (manager && ThreadsLeftBehind::Count() > 0) {
        // A logic thread the close left running may be inside a port (a
        // live open closes its port after a failed start): the ports stay,
        // for the rest of the process.
        qCWarning(lcLogic) << "close: threads left running; the decode ports stay";
        std::lock_guard<std::mutex> lock(g_keptManagersMutex);
        g_keptManagers->push_back(manager);
        return;
    }
    delete manager;
}

void CDecodeManager::EndKept()
{
    std::vector<CDecodeManager *> kept;
    {
        std::lock_guard<std::mutex> lock(g_keptManagersMutex);
        // The list is swapped out under the lock and the managers are deleted after it, so no
        // destructor runs with the list mutex held. A second call finds an empty list.
        kept.swap(*g_keptManagers);
    }
    for (CDecodeManager *manager : kept)
        delete manager;
}

void CDecodeManager::SetRenderer(IWndRenderer *renderer)
{
    g_renderer.store(renderer);
}

IWndRenderer *CDecodeManager::Renderer()
{
    return g_renderer.load();
}

CDecodeManager::CDecodeManager() : m_clock(CAppClock::Seconds)
{
    m_portFree.fill(true);
}

CDecodeManager::~CDecodeManager()
{
    for (CDecodeChannel *&channel : m_channels) {
        delete channel;
        channel = nullptr;
    }
}

bool CDecodeManager::CreateDecodeChannels(int count)
{
    if (count < 0 || count > kMaxChannels)
        return false;
    for (int i = 0; i < count; ++i) {
        // A channel made by an earlier call is kept. Going from 80 to 64 deletes nothing: ports 64
        // to 79 keep their channels, but Channel returns null for them until the count is raised
        // again.
        if (m_channels[i])
            continue;
        m_channels[i] = new CDecodeSoftChannel(i);
        m_channels[i]->SetNeedDecodePasswordCallback(0, NeedPasswordCallback, this);
    }
    // Set after the loop, so that a port below the count has its channel by the time Channel can
    // return it.
    m_count = count;
    return true;
}

CDecodeChannel *CDecodeManager::Channel(int port) const
{
    if (port < 0 || port >= m_count)
        return nullptr;
    return m_channels[static_cast<size_t>(port)];
}

int CDecodeManager::GetFreeDecPort(int &port)
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    for (int i = 0; i < kLivePorts; ++i) {
        // With ports 0 and 1 taken, the answer is port 2. When all are taken, the caller's port is
        // left unchanged.
        if (m_portFree[static_cast<size_t>(i)]) {
            port = i;
            return 0;
        }
    }
    return -1;
}

int CDecodeManager::SetDecPort(int port, bool free)
{
    if (port < 0 || port >= kLivePorts)
        return -1;
    std::lock_guard<std::mutex> lock(m_portMutex);
    m_portFree[static_cast<size_t>(port)] = free;
    return 0;
}

CPlaySDKModule *CDecodeManager::TalkPlugin(PluginFamily family) const
{
    if (!CSDKManager::Exists())
        return nullptr;
    CSDKManager *sdk = CSDKManager::Instance();
    const int type = sdk->GetPlaySDKType(family);
    return type < 0 ? nullptr : sdk->GetPlaySDK(type);
}

bool CDecodeManager::OpenTalkPort(int port, PluginFamily family)
{
    CPlaySDKModule *plugin = TalkPlugin(family);
    if (!plugin || !plugin->PlayApi_OpenStream(port, nullptr, 0, kTalkBufferBytes))
        return false;
    // Each step runs only if the one before it succeeded, and started is true only once StartPlay
    // has worked. A failure before that needs just the stream closed; a failure of the sound needs
    // the play stopped first.
    const bool started = plugin->PlayApi_SetStreamOpenMode(port, PLAYAPI_STREAM_LIVE)
        && plugin->PlayApi_SetDisplayBuf(port, 6) && plugin->PlayApi_StartPlay(port, nullptr);
    if (started && plugin->PlayApi_PlaySound(port))
        return true;
    if (started)
        plugin->PlayApi_StopPlay(port);
    plugin->PlayApi_CloseStream(port);
    return false;
}

bool CDecodeManager::CloseTalkPort(int port, PluginFamily family)
{
    CPlaySDKModule *plugin = TalkPlugin(family);
    if (!plugin)
        return false;
    // The results are kept in separate variables so that all three calls run even when one fails;
    // joined by && directly, a failed StopSound would leave the stream open.
    const bool sound = plugin->PlayApi_StopSound();
    const bool play = plugin->PlayApi_StopPlay(port);
    const bool stream = plugin->PlayApi_CloseStream(port);
    return sound && play && stream;
}

bool CDecodeManager::InputTalkData(int port, PluginFamily family, const unsigned char *data,
                                   unsigned long length, unsigned long type)
{
    CPlaySDKModule *plugin = TalkPlugin(family);
    return plugin && plugin->PlayApi_InputData(port, data, length, type);
}

void CDecodeManager::NeedPasswordCallback(long port, long code, void *user)
{
    if (user)
        static_cast<CDecodeManager *>(user)->OnNeedPasswordCallback(port, code);
}

void CDecodeManager::SetClock(std::function<int64_t()> clock)
{
    // OnNeedPasswordCallback calls the clock under this mutex, so it cannot be replaced during a
    // call. The clock itself must not call SetClock.
    std::lock_guard<std::mutex> lock(m_noticeMutex);
    m_clock = std::move(clock);
}

void CDecodeManager::OnNeedPasswordCallback(long port, long code)
{
    if (port < 0 || port >= kMaxChannels)
        return;
    {
        std::lock_guard<std::mutex> lock(m_noticeMutex);
        const int64_t now = m_clock();
        const size_t p = static_cast<size_t>(port);
        // A code passed on at second 100 is dropped up to second 110 and passed on again at 111.
        // Dropped repeats do not move the stored time, so a steady stream of them still gets
        // through at that pace. A different code passes at once.
        if (m_lastCode[p] == code && now - m_lastNotice[p] < kNoticeSeconds)
            return;
        m_lastCode[p] = static_cast<int>(code);
        m_lastNotice[p] = now;
    }
    qCDebug(lcLogic, "nErrorCode %ld", code);
    Inner_Msg msg;
    msg.type = MSG_NEED_DECODE_PASSWORD;
    msg.kind = LOGIC_MSG_NOTIFY;
    msg.channel = static_cast<int32_t>(port);
    // The plug-in's code travels in devId, and the port in channel. The message is pushed after
    // the notice mutex is released.
    msg.devId = code;
    CGlobalAppData::Instance()->PushInnerMsg(msg);
}
