#pragma once

#include <QObject>

// The interface language as far as fonts are concerned: 0 selects the
// Chinese interface font, every other value the default one.
enum LanguageType {
    LANGUAGE_CHINESE = 0,
    LANGUAGE_OTHER = 1,
};

// Sets the application-wide font for a language and announces the change to
// every window derived from CTranslationBase. GUI thread.
class CLanguageManage : public QObject
{
    Q_OBJECT
public:
    // The application's one, made on first use as a child of the application
    // object (and destroyed with it).
    static CLanguageManage *Instance();

    explicit CLanguageManage(QObject *parent = nullptr);

signals:
    void translation(LanguageType type);

public slots:
    // Applies the font style sheet for type, then emits translation(type).
    void translationUI(LanguageType type);
};
