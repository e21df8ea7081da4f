/*
 * Finds the installed languages and interface folders, selects the configured language and
 * translates keys with its file. The calls have an order: SetInterfaceName() before Init(), which
 * scans the folders, then SetCurInterfaceSolution(), which matches the configured name against the
 * languages found and opens the key table. From then on Tr() goes through the shared instance to
 * ConvertString(), which looks the key up in that table. The current language is a plain pointer
 * into the list owned by the object, so Destroy() drops both together.
 */
#include "InitLanguage.h"

#include "AppPaths.h"
#include "LazyInstance.h"
#include "Reason.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringList>

#include <atomic>

namespace {

CLazyInstance<CInitLanguage> g_initLanguage;
std::atomic<CInitLanguage::MissHook> g_languageMissHook{nullptr};

// The Language folder beside the application folder, resolved the way the
// path resolver resolves its folders (so it holds even before bin/ exists).
QString LanguageDir(const QString &appDir)
{
    // cleanPath() works on the text alone: "/opt/app/bin" gives "/opt/app/Language" whether or not
    // the folders exist.
    return QDir::cleanPath(appDir + QStringLiteral("/../Language"));
}

// QSettings turns a value with commas into a list; free text wants it whole.
QString IniText(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

CInitLanguage::CInitLanguage() = default;

CInitLanguage::~CInitLanguage()
{
    Destroy();
}

CInitLanguage *CInitLanguage::Instance()
{
    return g_initLanguage.Get([] { return new CInitLanguage; });
}

void CInitLanguage::UnInstace()
{
    // Take() hands over ownership, so the object is deleted here, and pointers obtained from
    // Instance() earlier must not be used afterwards.
    delete g_initLanguage.Take();
}

bool CInitLanguage::Init(const QString &appDir)
{
    // Set first, because both scans build their paths from it. They append to the lists, so a
    // second Init() without Destroy() would enter everything twice. Missing folders only leave the
    // lists empty; the result is still true.
    m_appDir = appDir.isEmpty() ? CAppPaths::AppDir() : appDir;
    InitLanguageList();
    InitInterfaceList();
    return true;
}

void CInitLanguage::InitLanguageList()
{
    const QDir dir(LanguageDir(m_appDir));
    if (!dir.exists())
        return;
    // Sorted by name, so that of two files for one language the same one wins
    // at every start.
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*ini")},
                                            QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QString &file : files)
        AddLanguage(file);
}

void CInitLanguage::AddLanguage(const QString &fileName)
{
    const QString path = LanguageDir(m_appDir) + QLatin1Char('/') + fileName;
    const QSettings ini(path, QSettings::IniFormat);
    const QString language = IniText(ini, QStringLiteral("Info/Language"));
    // A file that does not name its language could never be selected, so it is not listed.
    if (language.isEmpty())
        return;
    auto entry = std::make_unique<_LANGUAGE_TYPE>();
    entry->path = path;
    entry->language = language;
    entry->author = IniText(ini, QStringLiteral("Info/Author"));
    // The list holds pointers to entries, not the entries themselves, so m_curLanguage stays valid
    // when the vector grows.
    m_languages.push_back(std::move(entry));
}

void CInitLanguage::InitInterfaceList()
{
    const QDir dir(m_appDir + QLatin1Char('/') + m_interfaceName);
    if (!dir.exists())
        return;
    const QStringList folders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &folder : folders)
        AddSolution(folder);
}

void CInitLanguage::AddSolution(const QString &name)
{
    // Stored relative to the application folder: interface name "ui" and folder "blue" give
    // "ui/blue". Only the existence test uses the full path.
    const QString relative = m_interfaceName + QLatin1Char('/') + name;
    if (!QFileInfo::exists(m_appDir + QLatin1Char('/') + relative))
        return;
    auto entry = std::make_unique<_INTERFACE_TYPE>();
    entry->name = name;
    entry->path = relative;
    m_solutions.push_back(std::move(entry));
}

void CInitLanguage::SetInterfaceName(const QString &name)
{
    m_interfaceName = name;
}

QList<_INTERFACE_TYPE> CInitLanguage::GetSolutionList() const
{
    // The entries are copied, so the caller's list stays usable after Destroy().
    QList<_INTERFACE_TYPE> list;
    for (const auto &entry : m_solutions)
        list.append(*entry);
    return list;
}

QString CInitLanguage::GetSolutionName() const
{
    return m_curSolution ? m_curSolution->name : QString();
}

QString CInitLanguage::GetInterfacePath() const
{
    return m_curSolution ? m_curSolution->path : QString();
}

bool CInitLanguage::SetCurInterfaceSolution(const QString &configPath)
{
    const CSettings config(configPath.isEmpty() ? CAppPaths::GlobalConfigFile() : configPath);
    // Kept even when no file carries this name, because GetCurrentLocal() and GetLanguageType()
    // work from the name, not from m_curLanguage.
    m_languageName = config.value(QStringLiteral("Basic/Language"));
    for (const auto &entry : m_languages) {
        // The first match wins, and the list is in file-name order, so "a.ini" goes before "b.ini"
        // when both name the same language.
        if (entry->language == m_languageName) {
            m_curLanguage = entry.get();
            m_keyTable = std::make_unique<CSettings>(entry->path);
            break;
        }
    }
    return m_curLanguage != nullptr;
}

QString CInitLanguage::ConvertString(const QString &key) const
{
    // The table is null until a language has been selected. With a hook set, a text equal to its
    // key then counts as a miss without a second lookup.
    const QString text = LanguageText(m_keyTable.get(), key);
    if (text == key) {
        // Only tests set the hook; a text equal to its key may still be the
        // file's own text.
        if (const MissHook hook = g_languageMissHook.load(std::memory_order_acquire))
            if (!m_keyTable || m_keyTable->value(QStringLiteral("String/") + key).isEmpty())
                hook(key);
    }
    return text;
}

void CInitLanguage::SetMissHook(MissHook hook)
{
    // Pairs with the acquire load in ConvertString(), which may run on another thread.
    g_languageMissHook.store(hook, std::memory_order_release);
}

QString CInitLanguage::GetCurrentLanguageFilePath() const
{
    return m_curLanguage ? m_curLanguage->path : QString();
}

QString CInitLanguage::GetCurrenLanguage() const
{
    // The result is the path of the language file, not the name of the language; it is empty while
    // none is selected.
    return GetCurrentLanguageFilePath();
}

void CInitLanguage::GetCurrentLocal(QLocale &locale) const
{
    static const struct {
        const char *name;
        QLocale::Language language;
        QLocale::Territory territory;
    } table[] = {
        {"Chinese", QLocale::Chinese, QLocale::China},
        {"TradChinese", QLocale::Chinese, QLocale::Taiwan},
        {"English", QLocale::English, QLocale::UnitedStates},
        {"FRANCAIS", QLocale::French, QLocale::France},
        {"Polan", QLocale::Polish, QLocale::Poland},
        {"Russian", QLocale::Russian, QLocale::Russia},
        {"Spanish", QLocale::Spanish, QLocale::Spain},
    };
    // The configured name is compared exactly, including case, and no language file is needed for
    // a match. locale is written in every case, with US English for a name not in the table.
    for (const auto &row : table) {
        if (m_languageName == QLatin1String(row.name)) {
            locale = QLocale(row.language, row.territory);
            return;
        }
    }
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
}

void CInitLanguage::GetLanguageName(QString &name, int index) const
{
    // The index counts in the same order as the result of GetLanguageType(). Negative values are
    // refused before the cast, which would make them huge.
    name = index >= 0 && static_cast<std::size_t>(index) < m_languages.size()
               ? m_languages[static_cast<std::size_t>(index)]->language
               : QString();
}

int CInitLanguage::GetLanguageType() const
{
    for (std::size_t i = 0; i < m_languages.size(); ++i)
        if (m_languages[i]->language == m_languageName)
            return static_cast<int>(i);
    // The first entry also has index 0, so 0 does not prove that the name was found.
    return 0;
}

QString CInitLanguage::GetCurrentDir() const
{
    return m_appDir;
}

void CInitLanguage::Destroy()
{
    // The plain pointers are cleared before the lists that own their targets. The folder, the
    // interface name and the language name stay as they are.
    m_curLanguage = nullptr;
    m_curSolution = nullptr;
    m_keyTable.reset();
    m_languages.clear();
    m_solutions.clear();
}

QString Tr(const char *key)
{
    return CInitLanguage::Instance()->ConvertString(QString::fromUtf8(key));
}

QString Tr(const CReason &reason)
{
    // The reason gets the plain-key Tr() as its translator, so its keys go through the same table
    // as all other texts.
    return reason.Text([](const char *key) { return Tr(key); });
}
