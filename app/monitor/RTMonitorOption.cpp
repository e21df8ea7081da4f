#include "RTMonitorOption.h"

CRTMonitorOption::CRTMonitorOption(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CRTMonitorOption"));
}

void CRTMonitorOption::OnLogicMsgNotify(Inner_Msg &msg)
{
    m_calls.Note(QStringLiteral("notify %1").arg(msg.type));
}

void CRTMonitorOption::OnLogicMsgAck(Inner_Msg &, Inner_Msg &response)
{
    m_calls.Note(QStringLiteral("ack %1").arg(response.type));
}
