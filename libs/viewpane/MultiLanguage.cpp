#include "viewpane/MultiLanguage.h"

#include "LanguageLookup.h"

namespace {

// The library's own language state: the program and libConfigure keep theirs.
wdkit::CLanguageLookup g_viewPaneLanguage;

} // namespace

void CMultiLanguage::SetIniFileName(const QString &path)
{
    g_viewPaneLanguage.SetFile(path);
}

QString CMultiLanguage::ConvertString(const QString &text)
{
    return g_viewPaneLanguage.Text(text);
}

QString PaneTr(const char *key)
{
    return CMultiLanguage::ConvertString(QLatin1String(key));
}

void ResetLanguageFileForTest()
{
    g_viewPaneLanguage.Reset();
}
