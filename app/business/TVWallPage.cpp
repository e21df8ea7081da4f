#include "TVWallPage.h"

CTVWallPage::CTVWallPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTVWallPage"));
}

void CTVWallPage::changeEditMode(EDITMODE)
{
}
