#include "PersonnelManagePage.h"

CPersonnelManagePage::CPersonnelManagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CPersonnelManagePage"));
}
