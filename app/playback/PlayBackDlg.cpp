#include "PlayBackDlg.h"

#include "DownItem.h"
#include "SearchResultFrame.h"

CPlayBackDlg::CPlayBackDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    RegisterPlaybackMetaTypes();

    m_pSearchResultFrame = new CSearchResultFrame(this);
    m_pSearchResultFrame->setObjectName(QStringLiteral("m_pSearchResultFrame"));
    m_pSearchResultFrame->hide();
    connect(this, &CPlayBackDlg::sig_ShowDevRecords, m_pSearchResultFrame, &CSearchResultFrame::slot_InsertRecords);
    connect(m_pSearchResultFrame, &CSearchResultFrame::sig_startfilePlayback, this,
            &CPlayBackDlg::slot_StartFilePlayback);
    connect(this, &CPlayBackDlg::sig_ClearSearchResult, m_pSearchResultFrame, &CSearchResultFrame::slot_ClearResult);
}

CPlayBackDlg::~CPlayBackDlg() = default;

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

void CPlayBackDlg::ShowNormalPlayback(QRect geometry, bool fullScreen)
{
    setGeometry(geometry);
    if (fullScreen)
        showFullScreen();
    else
        showNormal();
}

void CPlayBackDlg::OnLogicMsgAck(Inner_Msg &, Inner_Msg &response)
{
    m_calls.Note(QStringLiteral("ack %1").arg(response.type));
}

void CPlayBackDlg::OnLogicMsgNotify(Inner_Msg &msg)
{
    m_calls.Note(QStringLiteral("notify %1").arg(msg.type));
}

void CPlayBackDlg::SetWndMessage(int pane, const QString &)
{
    m_calls.Note(QStringLiteral("message %1").arg(pane));
}
