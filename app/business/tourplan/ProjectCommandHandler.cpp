/*
 * Carries out the tour runner's commands on the live view panes. The handler builds the runner
 * with a pointer to itself, so the runner's calls come back to the MP_ methods here. Pane records
 * are read under their own lock, and open and close requests go to the monitor handle once that
 * lock is released. The open kind separates the tour's video from the operator's: opens are tagged
 * OPEN_BY_TOUR, and the later checks rely on that tag.
 */
#include "ProjectCommandHandler.h"

#include "GlobalAppData.h"
#include "LazyInstance.h"
#include "MonitorHandle.h"
#include "PlayWndInfo.h"
#include "ProcessMonitorProject.h"
#include "XMLChannel.h"

#include <string>

namespace {

CLazyInstance<CProjectCommandHandler> g_projectCommandHandler;

// CloseVideobyWnd's kind for a live pane (2 would name an alarm pane).
constexpr int kTourCloseKind = 1;

} // namespace

CProjectCommandHandler::CProjectCommandHandler() : m_runner(std::make_unique<CProcessMonitorProject>(this)) {}

CProjectCommandHandler::~CProjectCommandHandler()
{
    // The runner's thread ends while the handler it calls is still whole.
    m_runner.reset();
}

CProjectCommandHandler *CProjectCommandHandler::Instance()
{
    return g_projectCommandHandler.Get([] { return new CProjectCommandHandler(); });
}

void CProjectCommandHandler::UnInstance()
{
    delete g_projectCommandHandler.Take();
}

bool CProjectCommandHandler::Exists()
{
    return g_projectCommandHandler.Peek() != nullptr;
}

// An idle pane, or a live one opened by the tour, is not manual. Everything else is: a live pane
// with another open kind, a pane in any third state, and an index without a pane record.
bool CProjectCommandHandler::MP_IsManualControl(int wnd)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wnd);
    if (!pane)
        return true;
    auto lock = pane->Lock();
    if (pane->state == CPlayWndInfo::STATE_IDLE)
        return false;
    return !(pane->state == CPlayWndInfo::STATE_LIVE && pane->openKind == CPlayWndInfo::OPEN_BY_TOUR);
}

int CProjectCommandHandler::MP_ChangeShowWndNum(int count)
{
    // A count of 4 closes panes 0 to 3. The second test keeps a larger count within the live
    // panes; zero or a negative count closes nothing.
    for (int i = 0; i < count && i < CGlobalAppData::kLivePanes; ++i)
        CMonitorHandle::Instance()->CloseVideobyWnd(i, kTourCloseKind);
    return 0;
}

std::string CProjectCommandHandler::MP_GetWndChannel(int wnd)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wnd);
    if (!pane)
        return std::string();
    auto lock = pane->Lock();
    // Device 7 on channel 2 reads 7:2.
    return std::to_string(static_cast<uint64_t>(pane->devId)) + ':' + std::to_string(pane->channel);
}

int CProjectCommandHandler::MP_OpenVideo(XMLChannel *channel, int wnd)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wnd);
    if (!pane || !channel)
        return -1;
    {
        // A pane that already holds this device and channel is left alone and reported as success.
        auto lock = pane->Lock();
        if (pane->devId == channel->m_deviceId && pane->channel == channel->m_channel)
            return 0;
    }
    // The stream value goes as the editor stored it: the plug-in reads 0-1
    // as the main stream and 2-4 as the sub stream.
    CMonitorHandle::Instance()->OpenVideo(static_cast<long>(channel->m_deviceId), channel->m_channel,
                                          channel->m_subStream, pane->wndNo, CPlayWndInfo::OPEN_BY_TOUR, true,
                                          false, 0, nullptr);
    return 0;
}

int CProjectCommandHandler::MP_PauseVideo(unsigned long, int, int, bool)
{
    return 0;
}

int CProjectCommandHandler::MP_CloseVideo(unsigned long devId, int channel, int wnd)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wnd);
    if (!pane)
        return 0;
    {
        auto lock = pane->Lock();
        // A pane the operator opened on that same channel stays.
        if (pane->state == CPlayWndInfo::STATE_LIVE && pane->openKind != CPlayWndInfo::OPEN_BY_TOUR &&
            static_cast<uint64_t>(pane->devId) == devId && pane->channel == channel)
            return 0;
    }
    // A tour pane is closed even when it shows another channel than the one named: devId and
    // channel serve to spare the operator's video, not to choose the pane.
    CMonitorHandle::Instance()->CloseVideobyWnd(wnd, kTourCloseKind);
    return 0;
}
