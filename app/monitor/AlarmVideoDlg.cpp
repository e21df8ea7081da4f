#include "AlarmVideoDlg.h"

CAlarmVideoDlg::CAlarmVideoDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CAlarmVideoDlg"));
}
