/*
 * Applies the interface language to the parts of Qt that the program's own text lookup does not
 * reach. One path sets the application style sheet and then signals the windows; the other swaps
 * the translator for Qt's own texts, taking the locale from CInitLanguage, which must have its
 * language selected beforehand.
 */
#include "LanguageManage.h"

#include "InitLanguage.h"
#include "LazyInstance.h"
#include "UiFont.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
CLazyInstance<CLanguageManage> g_languageManage;

// Qt's translation of the module whose dialogs the program shows.
constexpr char kQtBaseCatalogue[] = "qtbase";
} // namespace

CLanguageManage *CLanguageManage::Instance()
{
    // The application object must exist before the first call, since it becomes the parent that
    // destroys this one.
    return g_languageManage.Get([] { return new CLanguageManage(QCoreApplication::instance()); });
}

CLanguageManage::CLanguageManage(QObject *parent)
    : QObject(parent)
{
}

void CLanguageManage::translationUI(LanguageType type)
{
    // Both sheets set family and size for every widget; only the Chinese one adds bold for widgets
    // named "checked".
    if (type != LANGUAGE_CHINESE)
        qApp->setStyleSheet(
            QStringLiteral("QWidget{font-family:%1;font-size:12;}").arg(QLatin1String(UiFont::kLatinFamily)));
    else
        qApp->setStyleSheet(QStringLiteral("QWidget{font-family:%1;font-size:12;}QWidget#checked{font:bold }")
                                .arg(QLatin1String(UiFont::kChineseFamily)));
    // Sent after the style sheet is set, so windows that lay out their texts in response measure
    // them in the new font.
    emit translation(type);
}

bool CLanguageManage::LoadQtTranslations()
{
    // The old translator goes first, so a failed load leaves Qt's built-in English rather than the
    // previous language.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator);
        delete m_qtTranslator;
        m_qtTranslator = nullptr;
    }
    QLocale locale;
    CInitLanguage::Instance()->GetCurrentLocal(locale);
    const QString dir = QtTranslationsDir();
    auto *translator = new QTranslator(this);
    // Qt tries the full locale name before shorter ones, for example qtbase_de_DE.qm and then
    // qtbase_de.qm.
    if (translator->load(locale, QLatin1String(kQtBaseCatalogue), QStringLiteral("_"), dir)) {
        QCoreApplication::installTranslator(translator);
        m_qtTranslator = translator;
        return true;
    }
    // It was never installed, so it can be deleted directly, and m_qtTranslator stays null.
    delete translator;
    // Qt's own texts are English: only its plural forms would want a file.
    if (locale.language() == QLocale::English)
        return true;
    qWarning("Qt's own dialogs stay in English: no translation %s_%s.qm for the interface language in %s",
             kQtBaseCatalogue, qPrintable(locale.name()), qPrintable(QDir::toNativeSeparators(dir)));
    return false;
}

void CLanguageManage::SetQtTranslationsDir(const QString &dir)
{
    // Takes effect at the next LoadQtTranslations; a translator already installed stays until
    // then.
    m_qtTranslationsDir = dir;
}

QString CLanguageManage::QtTranslationsDir() const
{
    return m_qtTranslationsDir.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : m_qtTranslationsDir;
}
