#pragma once

#include "LanguageManage.h"

#include <QFrame>

// Base of a top-level window that retranslates itself when the language
// manager announces a language.
class CTranslationBase : public QFrame
{
    Q_OBJECT
public:
    // Connects the manager's announcement to translation(); a null manager
    // connects nothing.
    explicit CTranslationBase(CLanguageManage *manager);

public slots:
    virtual void translation(LanguageType type) = 0;
};
