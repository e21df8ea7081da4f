#include "SystemManagePage.h"

CSystemManagePage::CSystemManagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CSystemManagePage"));
}
