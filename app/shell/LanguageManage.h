#pragma once

#include <QObject>
#include <QString>

class QTranslator;

// The interface language as far as fonts are concerned: 0 selects the
// Chinese interface font, every other value the default one.
enum LanguageType {
    LANGUAGE_CHINESE = 0,
    LANGUAGE_OTHER = 1,
};

// Sets the application-wide font for a language and announces the change to
// every window derived from CTranslationBase; keeps Qt's own texts (the
// buttons and labels of its file dialogs, its standard buttons, its edit
// menus) in the interface language. GUI thread.
class CLanguageManage : public QObject
{
    Q_OBJECT
public:
    // The application's one, made on first use as a child of the application
    // object (and destroyed with it).
    static CLanguageManage *Instance();

    explicit CLanguageManage(QObject *parent = nullptr);

    // Qt's own texts in the interface language (CInitLanguage's current one):
    // Qt's translation of its base module for that language, read from the
    // translations folder, takes the place of the one loaded before. English
    // needs none. A language whose translation is missing leaves Qt's texts
    // English and writes one line to the diagnostic log. Returns whether Qt's
    // texts are in the interface language.
    bool LoadQtTranslations();
    // The folder LoadQtTranslations reads: Qt's translations folder
    // (QLibraryInfo::TranslationsPath) until another is named; an empty text
    // names Qt's folder again.
    void SetQtTranslationsDir(const QString &dir);

signals:
    void translation(LanguageType type);

public slots:
    // Applies the font style sheet for type, then emits translation(type).
    void translationUI(LanguageType type);

private:
    QString QtTranslationsDir() const;

    QString m_qtTranslationsDir;
    // Installed in the application while it holds a translation; a child.
    QTranslator *m_qtTranslator = nullptr;
};
