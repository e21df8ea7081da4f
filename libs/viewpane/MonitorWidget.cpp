#include "MonitorWidget.h"

CMonitorWidget::CMonitorWidget(QWidget *container, int index) : CVideoWidget(container, index)
{
    ShowTitleWidget(true);
}
