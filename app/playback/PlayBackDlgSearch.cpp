// The tool box's pages: the devices the record searches list, the answers to
// a device search and the day's record colours, the search result, and the
// download list.
#include "PlayBackDlg.h"

#include "DevRecordSearchWidget.h"
#include "DownloadList.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LocalRecordSearchWidget.h"
#include "PlayBackDlgShared.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "SearchResultFrame.h"

#include <cstring>

using PlayBackDlgShared::kPlaybackPageDaySeconds;

namespace {

// ResetTimerColor writes this with memset, which works byte by byte, so a 32-bit entry without a
// record reads 0x80808080 and not 0x80.
constexpr uint8_t kPlaybackNoRecordByte = 0x80;

} // namespace

void CPlayBackDlg::slot_ShowSearchResult()
{
    m_pSearchResultFrame->show();
    m_pSearchResultFrame->raise();
}

// ---- Device changes ---------------------------------------------------------

void CPlayBackDlg::slot_InsertDev(long devId, int kind)
{
    // Any other kind is a device added to the store.
    if (kind == 0)
        InsertDeviceToDevWidget(devId);
    else
        InsertDeviceToLocWidget(devId);
}

// kinds is a bit set: 1 takes the device out of the device panel, 2 out of the local panel, and 3
// does both.
void CPlayBackDlg::slot_DelGroupDev(long devId, long groupId, int kinds)
{
    if (kinds & 1)
        DelDeviceFromDevWidget(devId, groupId);
    if (kinds & 2)
        DelDeviceFromLocWidget(devId, groupId);
}

void CPlayBackDlg::InsertDeviceToDevWidget(long devId)
{
    m_devSearch->InsertDevice(devId);
}

void CPlayBackDlg::InsertDeviceToLocWidget(long devId)
{
    m_localSearch->InsertDevice(devId);
}

// Besides dropping the tree item this calls StopDeviceInPanes, which removal from the local panel
// does not do.
void CPlayBackDlg::DelDeviceFromDevWidget(long devId, long groupId)
{
    m_devSearch->DelDevice(devId, groupId);
    StopDeviceInPanes(devId);
}

void CPlayBackDlg::DelDeviceFromLocWidget(long devId, long groupId)
{
    m_localSearch->DelDevice(devId, groupId);
}

void CPlayBackDlg::slot_UpDateDevice(long devId)
{
    // An edited device record concerns the local panel only.
    m_localSearch->UpDateDevice(devId);
}

// The id of the query travels in the request's channel field; the device channel comes from the
// stored query. Except for an answer to a replaced search, each path ends in OnQueryNextRecord, so
// a failed or empty query does not hold up the ones behind it.
void CPlayBackDlg::OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response)
{
    const auto queryId = static_cast<uint32_t>(request.channel);
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    RQ_QUERY_RECORD query;
    if (store->GetQueryInfo(queryId, query) != 0) {
        m_devSearch->OnQueryNextRecord();
        return;
    }
    // ShowRecords compares these two with the active pane, so they must be set before it is
    // called.
    m_answeredDevId = static_cast<int64_t>(query.deviceId);
    m_answeredChannel = query.channel;
    if (queryId != m_devSearch->LastQueryId()) {
        // A newer search replaced this one.
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
        // This path returns without asking for the next query; it only gives the search button
        // back.
        m_devSearch->EnableSearchBtn(true);
        return;
    }
    RQ_Record_Result_Info result;
    // A failed answer and a result missing from the store both drop the query's entries, but only
    // the failed answer brings up a message.
    if (response.result != 0) {
        emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Query Failed"));
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
    } else if (store->GetQueryRecordResult(queryId, result) != 0) {
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
    } else if (result.count > 0 && result.records && !result.records->empty()) {
        // Only the answer to the query GetQueryID names here is drawn. Results of other queries
        // are left in the store, where slot_chanelListChange can fetch them by their id.
        if (queryId == m_devSearch->GetQueryID(0, false))
            ShowRecords(result);
    } else {
        // The device answered but found nothing: the list and the day's colours are emptied so
        // that no earlier result stays on show, and the message speaks of pictures or records
        // according to the query.
        emit sig_ClearSearchResult();
        ResetTimerColor();
        m_pViewPane->SetTimerPeriod(m_dayColours.get());
        emit sig_Messagebox(Tr("System.Prompt"),
                            Tr(query.snapshots ? QT_TR_NOOP("Tip.No Picture") : QT_TR_NOOP("Tip.No record")));
    }
    m_devSearch->OnQueryNextRecord();
}

void CPlayBackDlg::ResetTimerColor()
{
    std::memset(m_dayColours.get(), kPlaybackNoRecordByte, sizeof(uint32_t) * kPlaybackPageDaySeconds);
}

// The list gets the records first, whatever the active pane is doing. The colours follow only if
// they would not overwrite those of another recording: a pane playing a device by time keeps its
// own unless device and channel match the answered query.
void CPlayBackDlg::ShowRecords(const RQ_Record_Result_Info &result)
{
    emit sig_ShowDevRecords(result);
    const int active = CGlobalAppData::Instance()->activePlaybackWnd.load();
    const PaneState p = Pane(active);
    if (p.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK && p.byTime) {
        if (p.devId != m_answeredDevId || p.channel != m_answeredChannel)
            return;
        // AssemblColor draws into the existing buffer, so the last result's colours have to be
        // wiped first.
        ResetTimerColor();
        CPlaybackHandle::AssemblColor(m_dayColours.get(), result);
        if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(active)) {
            // The pane's lock covers only this block and is released before the view pane is
            // updated.
            auto lock = wnd->Lock();
            wnd->SetTimePeriod(m_dayColours.get());
        }
        m_pViewPane->SetTimerPeriod(m_dayColours.get());
        return;
    }
    ResetTimerColor();
    CPlaybackHandle::AssemblColor(m_dayColours.get(), result);
    m_pViewPane->SetTimerPeriod(m_dayColours.get());
}

void CPlayBackDlg::slot_chanelListChange(long, int, QDateTime, QDateTime, int queryId)
{
    RQ_Record_Result_Info result;
    // A failed lookup is turned into a default result, so ShowRecords does not work on whatever
    // the call may have left in it.
    if (CPlaybackDataCenter::Instance()->GetQueryRecordResult(static_cast<uint32_t>(queryId), result) != 0)
        result = RQ_Record_Result_Info();
    ShowRecords(result);
}

// ---- Download list ----------------------------------------------------------

bool CPlayBackDlg::InsertDownItem(_DownItem *item)
{
    // On true the list has taken the item over and the caller must let go of it; on false, which
    // includes a null item, it stays with the caller.
    return item && m_downloadList->InsertDownInfo(item);
}

void CPlayBackDlg::slot_FlushDownLoadStatus(ulong playId, int status, QString text)
{
    m_downloadList->FlushDownloadStatus(static_cast<unsigned int>(playId), status, text);
}
