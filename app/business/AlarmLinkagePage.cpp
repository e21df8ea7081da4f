/*
 * Sets up an empty page widget whose object name lets style sheets or lookups find it.
 */
#include "AlarmLinkagePage.h"

CAlarmLinkagePage::CAlarmLinkagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CAlarmLinkagePage"));
}
