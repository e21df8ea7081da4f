#include "AlarmNoticeBar.h"

CAlarmNoticeBar::CAlarmNoticeBar(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("m_alarmNoticeBar"));
}
