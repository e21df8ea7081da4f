#include "PlayBackDlg.h"

#include "DevRecordSearchWidget.h"
#include "InitLanguage.h"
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
    qRegisterMetaType<RQ_Record_Result_Info>("RQ_Record_Result_Info");

    m_devSearch = new CDevRecordSearchWidget(this);
    m_devSearch->hide();

    connect(m_devSearch, &CDevRecordSearchWidget::sig_chanelListChange, this, &CPlayBackDlg::slot_chanelListChange);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_ClearResult, this, &CPlayBackDlg::sig_ClearSearchResult);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_showSearchResult, this, &CPlayBackDlg::slot_ShowSearchResult);
    // The result table takes these once it is here; until then the page keeps
    // what it would show.
    connect(this, &CPlayBackDlg::sig_ShowDevRecords, this,
            [this](const RQ_Record_Result_Info &records) { m_shownRecords = records; });
    connect(this, &CPlayBackDlg::sig_ClearSearchResult, this, [this] { m_shownRecords = RQ_Record_Result_Info(); });
    // Queued even from the GUI thread: a box must not hold up the query chain.
    connect(this, &CPlayBackDlg::sig_Messagebox, this, &CPlayBackDlg::ShowMessage, Qt::QueuedConnection);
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

void CPlayBackDlg::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    m_calls.Note(QStringLiteral("ack %1").arg(response.type));
    const Inner_Msg requestCopy = request;
    const Inner_Msg responseCopy = response;
    QMetaObject::invokeMethod(
        this, [this, requestCopy, responseCopy] { OnAckOnGui(requestCopy, responseCopy); }, Qt::QueuedConnection);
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
    emit sig_FlushDownLoadStatus(playId, status, text);
}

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
            ShowRecords(result);
    } else {
        emit sig_ClearSearchResult();
        emit sig_Messagebox(PlaybackPageText("System.Prompt"),
                            PlaybackPageText(query.snapshots ? "Tip.No Picture" : "Tip.No record"));
    }
    m_devSearch->OnQueryNextRecord();
}

void CPlayBackDlg::ShowRecords(const RQ_Record_Result_Info &records)
{
    emit sig_ShowDevRecords(records);
}

void CPlayBackDlg::slot_chanelListChange(long, int, QDateTime, QDateTime, int queryId)
{
    RQ_Record_Result_Info result;
    if (CPlaybackDataCenter::Instance()->GetQueryRecordResult(static_cast<uint32_t>(queryId), result) != 0)
        result = RQ_Record_Result_Info();
    ShowRecords(result);
}

void CPlayBackDlg::ShowMessage(const QString &title, const QString &text)
{
    TipsDlg box(this);
    box.ExecWithStyle(text, title, true, TIPS_WARNING);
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
