#pragma once

#include <QString>

#include <memory>
#include <vector>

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

// One interface solution: a sub-folder of the skin folder.
struct _INTERFACE_TYPE
{
    QString name;  // the sub-folder's name
    QString path;  // relative to the application directory: skin folder + "/" + name
};

// The language module: the list of language files, the language chosen by
// Basic/Language of the global Config.ini, and the lookup of every visible
// text. Texts are keys such as "Tip.Login System", found under
// "String/<key>" in the chosen file; a missing or empty text shows the key.
//
// Filled once on the main thread at start-up (Init, then
// SetCurInterfaceSolution); afterwards only read, so ConvertString may run on
// any thread at once without a lock.
class CInitLanguage
{
public:
    static CInitLanguage *Instance();
    static void UnInstace();

    // Stores the application directory (CAppPaths::AppDir() for an empty text)
    // and lists the language files and interface solutions. Always true.
    bool Init(const QString &appDir);
    void InitLanguageList();
    void AddLanguage(const QString &fileName);
    void InitInterfaceList();
    void AddSolution(const QString &folderName);

    // Selects the language named by Basic/Language of the INI file at
    // configPath (the global Config.ini for an empty text): the first listed
    // file carrying that name becomes current and its texts are loaded. A
    // name no file carries changes nothing but the stored name. Returns
    // whether a language is current afterwards.
    bool SetCurInterfaceSolution(const QString &configPath);

    // The text of key in the current language, or key itself.
    QString ConvertString(const QString &key) const;
    // Replaces a non-empty window title by its translation.
    void SetWndStaticText(QWidget *widget) const;

    // Path of the current language file; empty when none is current.
    QString GetCurrentLanguageFilePath() const;
    QString GetCurrenLanguage() const;
    // Locale of the current language name (English, United States by default).
    void GetCurrentLocal(QLocale &locale) const;
    // Language name of list entry index, empty outside the list.
    void GetLanguageName(QString &name, int index) const;
    // Index of the first listed file named as the current language, else 0.
    int GetLanguageType() const;
    QString GetCurrentDir() const;
    void SetInterfaceName(const QString &name);
    QString GetSolutionName() const;
    QString GetInterfacePath() const;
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
