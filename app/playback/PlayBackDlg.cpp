#include "PlayBackDlg.h"

#include "DownloadList.h"
#include "PlaybackDataCenter.h"
#include "ResultCodes.h"

#include <QMetaObject>

namespace {

constexpr int kPlaybackRuntimePosition = 3;
constexpr int kPlaybackRuntimeStalled = 7;
constexpr int kPlayKindFileDownload = 2;
constexpr int kPlayKindTimeDownload = 3;
constexpr int kPlaybackEndPosition = 10000;

} // namespace

CPlayBackDlg::CPlayBackDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    m_downloadList = new CDownloadList(this);
    m_downloadList->hide();
    connect(this, &CPlayBackDlg::sig_FlushDownLoadStatus, this, &CPlayBackDlg::slot_FlushDownLoadStatus,
            Qt::QueuedConnection);
}

CPlayBackDlg::~CPlayBackDlg() = default;

void CPlayBackDlg::ShowNormalPlayback(QRect geometry, bool fullScreen)
{
    setGeometry(geometry);
    if (fullScreen)
        showFullScreen();
    else
        showNormal();
}

void CPlayBackDlg::PostToGui(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void CPlayBackDlg::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    m_calls.Note(QStringLiteral("ack %1").arg(response.type));
    const Inner_Msg req = request;
    const Inner_Msg resp = response;
    PostToGui([this, req, resp] { OnAckOnGui(req, resp); });
}

void CPlayBackDlg::OnLogicMsgNotify(Inner_Msg &msg)
{
    m_calls.Note(QStringLiteral("notify %1").arg(msg.type));
    const Inner_Msg copy = msg;
    PostToGui([this, copy] { OnNotifyOnGui(copy); });
}

void CPlayBackDlg::SetWndMessage(int pane, const QString &)
{
    m_calls.Note(QStringLiteral("message %1").arg(pane));
}

void CPlayBackDlg::OnAckOnGui(const Inner_Msg &request, const Inner_Msg &response)
{
    if (request.type != MSG_START_PLAYBACK && request.type != MSG_STOP_PLAYBACK)
        return;
    Inner_Msg req = request;
    Inner_Msg resp = response;
    CPlaybackHandle::Instance()->OnLogicMsgAck(req, resp);
    // Once a download's stop is answered its file is closed.
    if (request.type == MSG_STOP_PLAYBACK
        && (request.param == kPlayKindFileDownload || request.param == kPlayKindTimeDownload))
        m_downloadList->OnStopAnswered(static_cast<uint32_t>(request.channel));
}

void CPlayBackDlg::OnNotifyOnGui(const Inner_Msg &msg)
{
    if (msg.type != MSG_PLAYBACK_RUNTIME)
        return;
    const auto playId = static_cast<uint32_t>(msg.devId);
    if (msg.channel == kPlaybackRuntimePosition) {
        OnPlayPoseNotify(msg);
        return;
    }
    if (msg.channel != kPlaybackRuntimeStalled)
        return;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    Inner_Msg typed = msg;
    typed.type = MSG_START_PLAYBACK;
    if (msg.param == kPlayKindFileDownload) {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(playId, info) != 0)
            return;
        FlushDownLoadStatus(playId, 4, ConvertMsgResult(typed));
        CPlaybackHandle::Instance()->StopNetSeriesDownLoad(playId);
    } else if (msg.param == kPlayKindTimeDownload) {
        Time_Play_Info info;
        if (store->GetTimePlayInfo(playId, info) != 0)
            return;
        FlushDownLoadStatus(playId, 4, ConvertMsgResult(typed));
        // Stopped as well, so that its channel is free again.
        CPlaybackHandle::Instance()->StopNetTimeDownLoad(playId);
    }
}

void CPlayBackDlg::OnPlayPoseNotify(const Inner_Msg &msg)
{
    const auto playId = static_cast<uint32_t>(msg.devId);
    const int value = static_cast<int>(msg.value);
    if (msg.param == kPlayKindFileDownload) {
        Series_Play_Info info;
        if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(playId, info) != 0)
            return;
        if (!info.picture)
            m_downloadList->SendDownPoseSignal(playId, value);
        else if (value == kPlaybackEndPosition)
            CPlaybackHandle::Instance()->StopNetSeriesDownLoad(playId);
    } else if (msg.param == kPlayKindTimeDownload) {
        m_downloadList->SendDownPoseSignal(playId, value);
    }
}

void CPlayBackDlg::FlushDownLoadStatus(unsigned long playId, int status, const QString &text)
{
    emit sig_FlushDownLoadStatus(playId, status, text);
}

void CPlayBackDlg::slot_FlushDownLoadStatus(unsigned long playId, int status, const QString &text)
{
    m_downloadList->FlushDownloadStatus(static_cast<unsigned int>(playId), status, text);
}

bool CPlayBackDlg::InsertDownItem(_DownItem *item)
{
    return m_downloadList->InsertDownInfo(item);
}
