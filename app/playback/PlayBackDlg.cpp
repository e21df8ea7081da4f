#include "PlayBackDlg.h"

CPlayBackDlg::CPlayBackDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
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
