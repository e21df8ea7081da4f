#include "EMapDlg.h"

CEMapDlg::CEMapDlg(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CEMapDlg"));
}
