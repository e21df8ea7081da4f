#include "BusManagePage.h"

CBusManagePage::CBusManagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CBusManagePage"));
}
