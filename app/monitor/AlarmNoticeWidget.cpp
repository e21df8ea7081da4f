#include "AlarmNoticeWidget.h"

#include "GlobalAppData.h"

CAlarmNoticeWidget::CAlarmNoticeWidget(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CAlarmNoticeWidget"));
}

void CAlarmNoticeWidget::slot_InsertAlarmInfo(long rowId)
{
    CGlobalAppData::Instance()->ErasePromptInfo(static_cast<uint32_t>(rowId));
}

void CAlarmNoticeWidget::slot_InsertOperateInfo(long rowId, QString)
{
    CGlobalAppData::Instance()->ErasePromptInfo(static_cast<uint32_t>(rowId));
}
