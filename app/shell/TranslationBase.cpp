/*
 * Connects a language manager's announcement to the window's own translation().
 */
#include "TranslationBase.h"

CTranslationBase::CTranslationBase(CLanguageManage *manager)
    : QFrame(nullptr)
{
    if (manager)
        connect(manager, &CLanguageManage::translation, this, &CTranslationBase::translation);
}
