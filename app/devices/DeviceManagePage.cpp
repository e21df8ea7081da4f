#include "DeviceManagePage.h"

CDeviceManagePage::CDeviceManagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDeviceManagePage"));
}

void CDeviceManagePage::OnChangeNetDevinfo(Inner_Msg &, Inner_Msg &response)
{
    m_calls.Note(QStringLiteral("ack %1").arg(response.type));
}

void CDeviceManagePage::OnChangeOverNetDevinfo(Inner_Msg &, Inner_Msg &response)
{
    m_calls.Note(QStringLiteral("ack %1").arg(response.type));
}

void CDeviceManagePage::OnSearchResult(int, int, int)
{
    m_calls.Note(QStringLiteral("search"));
}
