#pragma once

#include <QString>

#include <memory>
#include <vector>

class CSettings;
class QLocale;

// One language file found in the Language folder.
struct _LANGUAGE_TYPE
{
    QString path;      // <application directory>/../Language/<file name>, cleaned
    QString language;  // [Info] Language: the name Basic/Language selects it by
    QString author;    // [Info] Author, kept and not shown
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
    // and lists the language files. Always true.
    bool Init(const QString &appDir);
    void InitLanguageList();
    void AddLanguage(const QString &fileName);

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
    void Destroy();

private:
    CInitLanguage();
    ~CInitLanguage();

    QString m_appDir;
    QString m_languageName;
    std::vector<std::unique_ptr<_LANGUAGE_TYPE>> m_languages;
    const _LANGUAGE_TYPE *m_curLanguage = nullptr;
    std::unique_ptr<CSettings> m_keyTable;
};

// The current language's text for a key, the key itself when it has none.
QString Tr(const char *key);
