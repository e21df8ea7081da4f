#include "AlarmVideoDlg.h"

CAlarmVideoDlg::CAlarmVideoDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CAlarmVideoDlg"));
}

void CAlarmVideoDlg::DealWithAlarmLink(const Alarm_Link_Info &)
{
    if (!OnGuiThread("CAlarmVideoDlg::DealWithAlarmLink"))
        return;
}

void CAlarmVideoDlg::OpenAlarmLinkVideoInside(long, int, int, int, bool, const char *, int)
{
    if (!OnGuiThread("CAlarmVideoDlg::OpenAlarmLinkVideoInside"))
        return;
}
