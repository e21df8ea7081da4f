/*
 * Makes a separate top-level window, even with a parent, and checks that the alarm calls arrive on
 * the GUI thread.
 */
#include "EMapDlg.h"

CEMapDlg::CEMapDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CEMapDlg"));
}

void CEMapDlg::DealEmapAlarm(unsigned long, int, int, int)
{
    if (!OnGuiThread("CEMapDlg::DealEmapAlarm"))
        return;
}

void CEMapDlg::AllAlarmMiss(unsigned long, int)
{
    if (!OnGuiThread("CEMapDlg::AllAlarmMiss"))
        return;
}
