#include "frame/MultiLanguage.h"

#include "LanguageLookup.h"

namespace wdconf {
namespace {

// The library's own language state: the program and libViewPane keep theirs.
wdkit::CLanguageLookup g_configureLanguage;

} // namespace

void CMultiLanguage::SetIniFileName(const QString &path)
{
    g_configureLanguage.SetFile(path);
}

QString CMultiLanguage::ConvertString(const QString &text)
{
    return g_configureLanguage.Text(text);
}

void ResetConfigureLanguageForTest()
{
    g_configureLanguage.Reset();
}

} // namespace wdconf
