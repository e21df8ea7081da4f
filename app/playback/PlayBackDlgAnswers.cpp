// The logic's answers and notifications and the handle's reports, read on
// their own thread and handed to the GUI thread.
#include "PlayBackDlg.h"

#include "DownloadList.h"
#include "GlobalAppData.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "ResultCodes.h"

#include <QMetaObject>

#include <utility>

namespace {

// These two are compared with the channel field of a runtime notification, the four kinds after
// them with the param field of requests and notifications.
constexpr int kPlaybackRuntimePosition = 3;
constexpr int kPlaybackRuntimeStalled = 7;
constexpr int kPlaybackKindFile = 0;
constexpr int kPlaybackKindTime = 1;
constexpr int kPlayKindFileDownload = 2;
constexpr int kPlayKindTimeDownload = 3;
// The value with which a file's position report marks its end. Playback by time is measured
// against the end time of its record instead.
constexpr int kPlaybackEndPosition = 10000;

} // namespace

// ---- Answers and notifications ----------------------------------------------

void CPlayBackDlg::PostToGui(std::function<void()> work)
{
    // Queued even when called from the GUI thread, since a direct call would overtake work already
    // waiting. With the page as context, work still pending when the page is destroyed is dropped.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// The answers and reports are read here once; what they change is changed
// on the GUI thread, from copies.
void CPlayBackDlg::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    // Playback requests carry the play id in their channel field; runtime notifications carry it
    // in devId.
    const auto playId = static_cast<uint32_t>(request.channel);
    switch (request.type) {
    case MSG_QUERY_RECORD:
        PostToGui([this, request, response] { OnQueryRecordResponse(request, response); });
        return;
    case MSG_SEEK_PLAYBACK: {
        // A failed seek leaves the speed and the buttons of the panes as they are.
        if (response.result != 0)
            return;
        // A time seek names no pane when both its pane fields are 0.
        const bool paneOfPlayId =
            request.param == kPlaybackKindTime && request.value2 == 0 && request.param3 == 0;
        // For a file seek a 0 here is pane 0; only a time seek with two zeros has its pane looked
        // up by the play id.
        const int first = static_cast<int>(request.value2);
        const int second = request.param3;
        PostToGui([this, playId, paneOfPlayId, first, second] {
            OnSeekAnswer(playId, paneOfPlayId, first, second);
        });
        return;
    }
    case MSG_START_PLAYBACK:
    case MSG_STOP_PLAYBACK: {
        // Playback uses the same stop message, so the kind decides whether the download list has
        // to hear of it.
        const bool downloadStopped = request.type == MSG_STOP_PLAYBACK &&
            (request.param == kPlayKindFileDownload || request.param == kPlayKindTimeDownload);
        // The lambda is mutable because the handle takes both messages by non-const reference, and
        // captured copies are const otherwise. The handle deals with the answer before the
        // download list does.
        PostToGui([this, request, response, playId, downloadStopped]() mutable {
            CPlaybackHandle::Instance()->OnLogicMsgAck(request, response);
            // Once a download's stop is answered its file is closed.
            if (downloadStopped)
                m_downloadList->OnStopAnswered(playId);
        });
        return;
    }
    default:
        return;
    }
}

void CPlayBackDlg::OnLogicMsgNotify(Inner_Msg &msg)
{
    if (msg.type != MSG_PLAYBACK_RUNTIME)
        return;
    PostToGui([this, msg]() mutable {
        const auto playId = static_cast<uint32_t>(msg.devId);
        CPlaybackHandle *handle = CPlaybackHandle::Instance();
        if (msg.channel == kPlaybackRuntimePosition) {
            OnPlayPoseNotify(msg);
        } else if (msg.channel == kPlaybackRuntimeStalled) {
            CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
            Series_Play_Info series;
            Time_Play_Info time;
            // A result of 0 means the store still knows the play id. A stall reported for a play
            // that has already gone matches no branch, so nothing is stopped for it.
            if (msg.param == kPlaybackKindFile && store->GetSerielPlayInfo(playId, series) == 0) {
                handle->StopNetPlaybackSeries(playId, true, -1, 0, false);
            } else if (msg.param == kPlaybackKindTime && store->GetTimePlayInfo(playId, time) == 0) {
                handle->StopNetTimePlayback(playId, 0, false);
            } else if (msg.param == kPlayKindFileDownload && store->GetSerielPlayInfo(playId, series) == 0) {
                // This call posts to the GUI queue once more, so the status is emitted after the
                // stop below has been asked for.
                FlushDownLoadStatus(playId, 4, ConvertPlaybackNotify());
                handle->StopNetSeriesDownLoad(playId);
            } else if (msg.param == kPlayKindTimeDownload && store->GetTimePlayInfo(playId, time) == 0) {
                FlushDownLoadStatus(playId, 4, ConvertPlaybackNotify());
                // Stopped as well, so that its channel is free again.
                handle->StopNetTimeDownLoad(playId);
            }
        }
        // The handle gets every runtime notification after the page has acted on it, also those
        // whose channel the page does not look at.
        handle->OnLogicMsgNotify(msg);
    });
}

void CPlayBackDlg::SetWndMessage(int pane, const QString &text)
{
    const QString textCopy = text;
    PostToGui([this, pane, textCopy] {
        // The state is read when the work runs, not when the text was sent, so a text arriving
        // after the pane went idle clears the pane instead of staying on it.
        const PaneState p = Pane(pane);
        if (!p.exists)
            return;
        emit sig_SetWndMessage(pane, p.state != CPlayWndInfo::STATE_IDLE ? textCopy : QString());
    });
}

void CPlayBackDlg::FlushDownLoadStatus(unsigned long playId, int status, const QString &text)
{
    const QString textCopy = text;
    PostToGui([this, playId, status, textCopy] { emit sig_FlushDownLoadStatus(playId, status, textCopy); });
}

void CPlayBackDlg::ResetWndBtnStatus(int pane)
{
    if (pane < 0 || pane >= kPanes)
        return;
    PostToGui([this, pane] { emit sig_ResetWndBtnStatus(pane); });
}

void CPlayBackDlg::OnSeekAnswer(uint32_t playId, bool paneOfPlayId, int first, int second)
{
    if (paneOfPlayId) {
        Time_Play_Info info;
        // A play that ended in the meantime gives -1, and the loop then changes no pane.
        first = CPlaybackDataCenter::Instance()->GetTimePlayInfo(playId, info) == 0 ? info.window : -1;
        second = -1;
    }
    for (int pane : {first, second}) {
        CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
        if (!wnd || pane < 0 || pane >= kPanes)
            continue;
        {
            // The lock covers only this block. The signals follow after it is released, because
            // slots that run at once may need the same record.
            auto lock = wnd->Lock();
            // The pane may have started another play since the seek was sent; that one keeps its
            // speed.
            if (wnd->playId != static_cast<int64_t>(playId))
                continue;
            wnd->speed = CPlayWndInfo::kNormalSpeed;
            // Both panes return to normal speed, but only the first has its stream marked as
            // playing. With panes 0 and 2 on the same play id, pane 0 also gets its play button
            // reset and pane 2 just the speed.
            if (pane == first) {
                wnd->streamOpen = CPlayWndInfo::STREAM_PLAYING;
                wnd->awaitStart = 0;
            }
        }
        emit sig_SetSpeedInfo(pane, CPlayWndInfo::kNormalSpeed);
        if (pane == first)
            emit sig_SetWndBtnStatus(pane, BTN_PLAY_PAUSE, 0);
    }
}

void CPlayBackDlg::OnPlayPoseNotify(const Inner_Msg &msg)
{
    const auto playId = static_cast<uint32_t>(msg.devId);
    const int64_t value = msg.value;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (msg.param == kPlaybackKindFile) {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(playId, info) != 0)
            return;
        const PaneState p = Pane(info.window);
        // A late report of a play that the pane has since replaced must not move the new one's
        // slider.
        if (!p.exists || p.playId != playId)
            return;
        if (value != kPlaybackEndPosition) {
            emit sig_wndPose(info.window, static_cast<ulong>(value), false);
            return;
        }
        // currentFile counts from 0: with 3 files, index 2 gives 2 + 1 >= 3 and is the last, index
        // 1 is not. An empty list counts as last too.
        const bool last = static_cast<size_t>(info.currentFile) + 1 >= info.files.size();
        // Called at the end of each file, with the flag telling the handle whether it was the
        // last; the buttons are reset only in that case.
        handle->StopNetPlaybackSeries(playId, last, -1, 0, false);
        if (last)
            emit sig_ResetWndBtnStatus(info.window);
    } else if (msg.param == kPlaybackKindTime) {
        Time_Play_Info info;
        if (store->GetTimePlayInfo(playId, info) != 0)
            return;
        const PaneState p = Pane(info.window);
        if (!p.exists || p.playId != playId)
            return;
        // Only the active pane shows its time, and not while its position is held. The end test
        // below runs for the other panes as well, so they stop on time too.
        if (info.window == CGlobalAppData::Instance()->activePlaybackWnd.load() && !p.holdPosition)
            emit sig_wndPose(info.window, static_cast<ulong>(value), true);
        if (value >= info.end)
            handle->StopNetTimePlayback(playId, 0, false);
    } else if (msg.param == kPlayKindFileDownload) {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(playId, info) != 0)
            return;
        // A picture sends no progress to the download list; its end report stops the download
        // right here.
        if (!info.picture)
            m_downloadList->SendDownPoseSignal(playId, static_cast<int>(value));
        else if (value == kPlaybackEndPosition)
            handle->StopNetSeriesDownLoad(playId);
    } else if (msg.param == kPlayKindTimeDownload) {
        m_downloadList->SendDownPoseSignal(playId, static_cast<int>(value));
    }
}
