/*
 * Brings the logic engine up and down in a fixed order. Alarm forwarding and the message thread
 * come first, then the SDK plug-ins, decode channels, renderer and talk capture, and last the hub
 * with its module threads. Stop takes the hub down before the decode channels and the plug-ins.
 * m_hub doubles as the started flag, so a second Start or Stop does nothing. The static helpers
 * that look into the hub go through PeekLogicMdl and so never create one.
 */
#include "LogicBootstrap.h"

#include "AlarmHandle.h"
#include "AppMsgDispatch.h"
#include "AudioCollection.h"
#include "DataCenter.h"
#include "DecodeManager.h"
#include "LogicMdl.h"
#include "NewPlayer.h"
#include "PlayBackMdl.h"
#include "SDKManager.h"
#include "ThreadsLeftBehind.h"

#include <atomic>
#include <vector>

// Asks for the alarm handler at each message instead of keeping a pointer, since StopAlarms can
// dispose of the instance in between.
class CLogicBootstrap::CAlarmForwarder : public IAlarmMsgReceiver
{
public:
    void PushInnerMsg(Inner_Msg &msg) override { CAlarmHandle::Instance()->PushInnerMsg(msg); }
};

namespace {
std::atomic<int> g_defaultStopWaitMs{CLogicBootstrap::kStopWaitMs};
} // namespace

int CLogicBootstrap::DefaultStopWaitMs()
{
    return g_defaultStopWaitMs.load();
}

void CLogicBootstrap::SetDefaultStopWaitMs(int ms)
{
    g_defaultStopWaitMs.store(ms);
}

int CLogicBootstrap::ThreadsLeftRunning()
{
    return ThreadsLeftBehind::Count();
}

int CLogicBootstrap::ReapLeftBehind()
{
    return CLogicMdl::ReapLeftBehind();
}

size_t CLogicBootstrap::HeldRequests(int32_t moduleId)
{
    CLogicMdl *hub = CLogicMdl::PeekLogicMdl();
    CProcessBase *module = hub ? hub->Module(moduleId) : nullptr;
    return module ? module->ParkedCount() : 0;
}

bool CLogicBootstrap::WakePlaybackStream(int64_t devId, int channel)
{
    CLogicMdl *hub = CLogicMdl::PeekLogicMdl();
    // A ModuleFactory may have supplied the playback module, so its class is checked; another
    // class, like a missing hub, gives false.
    auto *playback = hub ? dynamic_cast<CPlayBackMdl *>(hub->Module(MODULE_PLAYBACK)) : nullptr;
    return playback && playback->WakeStream(devId, channel);
}

void CLogicBootstrap::EndLeftBehind()
{
    // In the order of the stop.
    CAlarmHandle::EndLeftBehind();
    CLogicMdl::EndLeftBehind();
    CDecodeManager::EndKept();
    CSDKManager::EndKept();
}

IAlarmMsgReceiver *CLogicBootstrap::Alarms()
{
    return CAlarmHandle::Instance();
}

void CLogicBootstrap::StopAlarms()
{
    CAlarmHandle::Uninstance();
}

CLogicBootstrap::CLogicBootstrap(CAppMsgDispatch &dispatch, ILogicTips *tips)
    : CLogicBootstrap(dispatch, tips, Steps())
{
}

CLogicBootstrap::CLogicBootstrap(CAppMsgDispatch &dispatch, ILogicTips *tips, Steps steps)
    : m_dispatch(dispatch), m_tips(tips), m_steps(std::move(steps))
{
}

CLogicBootstrap::~CLogicBootstrap()
{
    Stop();
}

CLogicMdl *CLogicBootstrap::Start()
{
    if (m_hub)
        return m_hub;
    m_alarms = std::make_unique<CAlarmForwarder>();
    m_dispatch.SetAlarmReceiver(m_alarms.get());
    m_dispatch.StartMsgThread();
    // Set before the plug-ins are created, so that the tips are already in place while they load.
    CSDKManager::SetTips(m_tips);
    CSDKManager::Instance()->CreateAllSDKMoudle();
    if (m_steps.createDecodeChannels)
        m_steps.createDecodeChannels();
    else
        CDecodeManager::Instance()->CreateDecodeChannels(CDecodeManager::kMaxChannels);
    // Three cases: a createRenderer step replaces the default entirely, keepRenderer creates the
    // player but leaves the decode manager's renderer as it is, and otherwise the player becomes
    // that renderer.
    if (m_steps.createRenderer)
        m_steps.createRenderer();
    else if (m_steps.keepRenderer)
        NewPlayer::Instance();
    else
        CDecodeManager::SetRenderer(NewPlayer::Instance());
    // Talk capture belongs to this thread, whose event loop runs it.
    CAudioCollection::Instance();
    CLogicMdl::ModuleFactory modules;
    // Only playback gets a module with the given clock; null for the other ids makes CreateModules
    // build its defaults.
    if (m_steps.playbackClock)
        modules = [clock = m_steps.playbackClock](int32_t id, CLogicMdl *hub) -> CProcessBase * {
            return id == MODULE_PLAYBACK ? new CPlayBackMdl(hub, clock) : nullptr;
        };
    m_hub = CLogicMdl::GetLogicMdl(modules);
    m_dispatch.SetLogicMdl(m_hub);
    m_hub->SetLogicCallback(&CAppMsgDispatch::LogicCallBack, &m_dispatch);
    if (m_steps.hubCreated)
        m_steps.hubCreated(m_hub);
    // Comes after the callback is registered, because the hub drops messages to the application
    // while it has none.
    AnnounceAllDevices();
    return m_hub;
}

void CLogicBootstrap::AnnounceAllDevices()
{
    CDataCenter *store = CDataCenter::Instance();
    // The ids are collected first, so that no message goes out while the store's first/next walk
    // is under way.
    std::vector<int64_t> ids;
    for (_DEVICE_INFO *info = store->GetFirstDevInfo(); info; info = store->GetNextDevInfo()) {
        ids.push_back(info->id);
        ReleaseDevInfo(info);
    }
    for (int64_t id : ids) {
        Inner_Msg msg;
        msg.type = MSG_ADD_DEVICE;
        msg.kind = LOGIC_MSG_NOTIFY;
        msg.devId = id;
        m_dispatch.SendLogicMsg(msg);
    }
}

void CLogicBootstrap::Stop()
{
    if (!m_hub)
        return;
    // The dispatcher lets go of the forwarder before it is destroyed, and further down of the hub
    // before that is deleted, so it never holds a dangling pointer.
    m_dispatch.SetAlarmReceiver(nullptr);
    m_alarms.reset();
    CAlarmHandle::Uninstance(m_steps.stopWaitMs);
    m_dispatch.SetLogicMdl(nullptr);
    CLogicMdl::DeleteLogicMdl(m_steps.stopWaitMs);
    // Cleared even when the hub was kept because its threads outlasted the wait; a later Start
    // then makes a new one.
    m_hub = nullptr;
    CAudioCollection::UnInstance();
    m_dispatch.StopMsgThread();
    if (m_steps.destroyDecodeChannels)
        m_steps.destroyDecodeChannels();
    else
        CDecodeManager::UnInstance();
    CSDKManager::UnInstance();
    CSDKManager::SetTips(nullptr);
}
