/*
 * Keeps a changed flag for the map and, when told to, shows a modal warning about it; an unchanged
 * map brings up no dialog.
 */
#include "EMapEditPage.h"

#include "InitLanguage.h"
#include "TipsDlg.h"

CEMapEditPage::CEMapEditPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CEMapEditPage"));
}

void CEMapEditPage::onShowWaringMesaage()
{
    if (!m_changed)
        return;
    TipsDlg box(this);
    box.ExecWithStyle(Tr(QT_TR_NOOP("Tip.The map setting has changed,do you want to save now?")),
                      Tr(QT_TR_NOOP("System.Prompt")), false, TIPS_WARNING);
    m_changed = false;
}
