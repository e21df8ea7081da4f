#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class CReason;
class CSettings;
class QLocale;
class QWidget;

// One language file found in the Language folder.
struct _LANGUAGE_TYPE
{
    QString path;      // <application directory>/../Language/<file name>, cleaned
    QString language;  // [Info] Language: the name Basic/Language selects it by
    QString author;    // [Info] Author, kept and not shown
};

// One interface ("skin") solution: a sub-folder of the skin folder.
struct _INTERFACE_TYPE
{
    QString name;  // the sub-folder's name
    QString path;  // relative to the application directory: <skin folder>/<name>
};

// The language module: the list of language files, the language chosen by
// Basic/Language of the global Config.ini, and the lookup of every visible
// text. Texts are keys such as "Tip.Login System", found under
// "String/<key>" in the chosen file; a missing or empty text shows the key.
//
// Filled once on the main thread at start-up (Init, then
// SetCurInterfaceSolution); afterwards only read, so ConvertString may run on
// any thread at once without a lock. Instance() may be reached first from any
// thread: the module is created once.
class CInitLanguage
{
public:
    static CInitLanguage *Instance();
    static void UnInstace();

    // Stores the application directory (CAppPaths::AppDir() for an empty text)
    // and lists the language files and the skin solutions. Always true.
    bool Init(const QString &appDir);
    void InitLanguageList();
    void AddLanguage(const QString &fileName);

    // Lists the plain sub-folders of <application directory>/<skin folder>
    // (by name; links are left out), each through AddSolution. A missing
    // folder lists nothing. The list is kept for skins to come: nothing
    // chooses a solution yet.
    void InitInterfaceList();
    // Lists <skin folder>/<name> when that folder exists.
    void AddSolution(const QString &name);
    // The skin folder name, "skin" until changed; read by InitInterfaceList.
    void SetInterfaceName(const QString &name);
    // A copy of the solution list, in the order listed.
    QList<_INTERFACE_TYPE> GetSolutionList() const;
    // Name and relative path of the current solution; empty texts, as no
    // solution is ever made current.
    QString GetSolutionName() const;
    QString GetInterfacePath() const;

    // Selects the language named by Basic/Language of the INI file at
    // configPath (the global Config.ini for an empty text): the first listed
    // file carrying that name becomes current and its texts are loaded. A
    // name no file carries changes nothing but the stored name. Returns
    // whether a language is current afterwards.
    bool SetCurInterfaceSolution(const QString &configPath);

    // The text of key in the current language, or key itself.
    QString ConvertString(const QString &key) const;

    // Called with the key whenever ConvertString answers with the key itself.
    // Only tests set it (to fail on a text a language file lacks); null
    // removes it. Any thread may look up while it is set.
    using MissHook = void (*)(const QString &key);
    static void SetMissHook(MissHook hook);

    // Path of the current language file; empty when none is current.
    QString GetCurrentLanguageFilePath() const;
    QString GetCurrenLanguage() const;
    // Locale of the current language name (English, United States by default).
    void GetCurrentLocal(QLocale &locale) const;
    // The language name of the listed file at index; an empty text outside
    // the list.
    void GetLanguageName(QString &name, int index) const;
    // Index of the first listed file carrying the current language name; 0
    // when none does.
    int GetLanguageType() const;
    // The stored application directory.
    QString GetCurrentDir() const;

    // Replaces a non-empty window title of widget by its text in the current
    // language. GUI thread. Defined with the widgets, in the shell library.
    void SetWndStaticText(QWidget *widget) const;

    void Destroy();

private:
    CInitLanguage();
    ~CInitLanguage();

    QString m_appDir;
    QString m_languageName;
    QString m_interfaceName = QStringLiteral("skin");
    std::vector<std::unique_ptr<_LANGUAGE_TYPE>> m_languages;
    std::vector<std::unique_ptr<_INTERFACE_TYPE>> m_solutions;
    const _INTERFACE_TYPE *m_curSolution = nullptr;
    const _LANGUAGE_TYPE *m_curLanguage = nullptr;
    std::unique_ptr<CSettings> m_keyTable;
};

// The current language's text for a key, the key itself when it has none.
QString Tr(const char *key);

// A reason in the current language.
QString Tr(const CReason &reason);
