/*
 * Gives the widget its object name, so that style sheets can select it.
 */
#include "TVWallOption.h"

CTVWallOption::CTVWallOption(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTVWallOption"));
}
