#include "DisplayWidget.h"

CDisplayWidget::CDisplayWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDisplayWidget"));
}
