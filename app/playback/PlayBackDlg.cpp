#include "PlayBackDlg.h"

#include "DevRecordSearchWidget.h"
#include "DownItem.h"
#include "DownloadList.h"
#include "InitLanguage.h"
#include "PlaybackDataCenter.h"
#include "ResultCodes.h"
#include "SearchResultFrame.h"
#include "TipsDlg.h"

#include <QMetaObject>

namespace {

QString PlaybackPageText(const char *key)
{
    return CInitLanguage::Instance()->ConvertString(QLatin1String(key));
}

constexpr int kPlaybackRuntimePosition = 3;
constexpr int kPlaybackRuntimeStalled = 7;
constexpr int kPlayKindFileDownload = 2;
constexpr int kPlayKindTimeDownload = 3;
constexpr int kPlaybackEndPosition = 10000;

} // namespace

CPlayBackDlg::CPlayBackDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    RegisterPlaybackMetaTypes();

    m_pSearchResultFrame = new CSearchResultFrame(this);
    m_pSearchResultFrame->setObjectName(QStringLiteral("m_pSearchResultFrame"));
    m_pSearchResultFrame->hide();
    m_devSearch = new CDevRecordSearchWidget(this);
    m_devSearch->hide();
    m_downloadList = new CDownloadList(this);
    m_downloadList->hide();

    // Queued even from the GUI thread: a box must not hold up the query chain.
    connect(this, &CPlayBackDlg::sig_Messagebox, this, &CPlayBackDlg::slot_Messagebox, Qt::QueuedConnection);
    connect(this, &CPlayBackDlg::sig_ShowDevRecords, m_pSearchResultFrame, &CSearchResultFrame::slot_InsertRecords);
    connect(m_pSearchResultFrame, &CSearchResultFrame::sig_startfilePlayback, this,
            &CPlayBackDlg::slot_StartFilePlayback);
    connect(this, &CPlayBackDlg::sig_ClearSearchResult, m_pSearchResultFrame, &CSearchResultFrame::slot_ClearResult);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_ClearResult, this, &CPlayBackDlg::sig_ClearSearchResult);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_Searched, m_pSearchResultFrame,
            &CSearchResultFrame::slot_onSearched);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_MultiChecked, m_pSearchResultFrame,
            &CSearchResultFrame::slot_onMultiChecked);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_chanelListChange, m_pSearchResultFrame,
            &CSearchResultFrame::slot_chanelListChange);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_chanelListChange, this, &CPlayBackDlg::slot_chanelListChange);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_showSearchResult, this, &CPlayBackDlg::slot_ShowSearchResult);
    connect(this, &CPlayBackDlg::sig_FlushDownLoadStatus, this, &CPlayBackDlg::slot_FlushDownLoadStatus);
    connect(m_pSearchResultFrame, &CSearchResultFrame::sig_ShowDevQueryResult, m_devSearch,
            &CDevRecordSearchWidget::slot_ShowLastQueryResult);
    // A download that could not start: the box waits for the queue to return.
    connect(m_downloadList, &CDownloadList::sig_downLoadMessage, this,
            [this](int, const QString &text) { emit sig_Messagebox(PlaybackPageText("System.Prompt"), text); });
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
    const Inner_Msg requestCopy = request;
    const Inner_Msg responseCopy = response;
    PostToGui([this, requestCopy, responseCopy] { OnAckOnGui(requestCopy, responseCopy); });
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

void CPlayBackDlg::FlushDownLoadStatus(unsigned long playId, int status, const QString &text)
{
    m_calls.Note(QStringLiteral("download %1 %2").arg(playId).arg(status));
    const QString textCopy = text;
    PostToGui([this, playId, status, textCopy] { emit sig_FlushDownLoadStatus(playId, status, textCopy); });
}

void CPlayBackDlg::slot_FlushDownLoadStatus(ulong playId, int status, QString text)
{
    m_downloadList->FlushDownloadStatus(static_cast<unsigned int>(playId), status, text);
}

void CPlayBackDlg::OnAckOnGui(const Inner_Msg &request, const Inner_Msg &response)
{
    if (request.type == MSG_QUERY_RECORD) {
        OnQueryRecordResponse(request, response);
        return;
    }
    if (request.type != MSG_START_PLAYBACK && request.type != MSG_STOP_PLAYBACK)
        return;
    Inner_Msg requestCopy = request;
    Inner_Msg responseCopy = response;
    CPlaybackHandle::Instance()->OnLogicMsgAck(requestCopy, responseCopy);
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

void CPlayBackDlg::OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response)
{
    const auto queryId = static_cast<uint32_t>(request.channel);
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    RQ_QUERY_RECORD query;
    if (store->GetQueryInfo(queryId, query) != 0) {
        m_devSearch->OnQueryNextRecord();
        return;
    }
    m_answeredDevId = static_cast<int64_t>(query.deviceId);
    m_answeredChannel = query.channel;
    if (queryId != m_devSearch->LastQueryId()) {
        // A newer search replaced this one.
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
        m_devSearch->EnableSearchBtn(true);
        return;
    }
    RQ_Record_Result_Info result;
    if (response.result != 0) {
        emit sig_Messagebox(PlaybackPageText("System.Prompt"), PlaybackPageText("Tip.Query Failed"));
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
    } else if (store->GetQueryRecordResult(queryId, result) != 0) {
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
    } else if (result.count > 0 && result.records && !result.records->empty()) {
        if (queryId == m_devSearch->GetQueryID(0, false))
            emit sig_ShowDevRecords(result);
    } else {
        emit sig_ClearSearchResult();
        emit sig_Messagebox(PlaybackPageText("System.Prompt"),
                            PlaybackPageText(query.snapshots ? "Tip.No Picture" : "Tip.No record"));
    }
    m_devSearch->OnQueryNextRecord();
}

void CPlayBackDlg::slot_chanelListChange(long, int, QDateTime, QDateTime, int queryId)
{
    RQ_Record_Result_Info result;
    if (CPlaybackDataCenter::Instance()->GetQueryRecordResult(static_cast<uint32_t>(queryId), result) != 0)
        result = RQ_Record_Result_Info();
    emit sig_ShowDevRecords(result);
}

void CPlayBackDlg::slot_Messagebox(QString title, QString text)
{
    TipsDlg box(this);
    box.ExecWithStyle(text, title, true, TIPS_WARNING);
}

bool CPlayBackDlg::InsertDownItem(_DownItem *item)
{
    return item && m_downloadList->InsertDownInfo(item);
}

void CPlayBackDlg::slot_ShowSearchResult()
{
    m_pSearchResultFrame->show();
    m_pSearchResultFrame->raise();
}

void CPlayBackDlg::slot_StartFilePlayback(Series_Play_Info_t info)
{
    m_calls.Note(QStringLiteral("play %1 files").arg(info.files.size()));
}

void CPlayBackDlg::slot_InsertDev(long devId, int kind)
{
    if (kind == 0)
        m_devSearch->InsertDevice(devId);
}

void CPlayBackDlg::slot_DelGroupDev(long devId, long groupId, int kinds)
{
    if (kinds & 1)
        m_devSearch->DelDevice(devId, groupId);
}
