/*
 * Sets up an empty list on the shared list base, findable by its object name.
 */
#include "AlarmSourceList.h"

CAlarmSourceList::CAlarmSourceList(QWidget *parent) : CListManageBase(parent)
{
    setObjectName(QStringLiteral("CAlarmSourceList"));
}
