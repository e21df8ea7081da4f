#include "PlayBackDlg.h"

#include "DevRecordSearchWidget.h"
#include "DownItem.h"
#include "InitLanguage.h"
#include "PlaybackDataCenter.h"
#include "SearchResultFrame.h"
#include "TipsDlg.h"

#include <QMetaObject>

namespace {

QString PlaybackPageText(const char *key)
{
    return CInitLanguage::Instance()->ConvertString(QLatin1String(key));
}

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

void CPlayBackDlg::slot_FlushDownLoadStatus(ulong, int, QString) {}

void CPlayBackDlg::OnAckOnGui(const Inner_Msg &request, const Inner_Msg &response)
{
    if (request.type == MSG_QUERY_RECORD)
        OnQueryRecordResponse(request, response);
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
    if (!item)
        return false;
    m_pendingDownItems.emplace_back(item);
    return true;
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
