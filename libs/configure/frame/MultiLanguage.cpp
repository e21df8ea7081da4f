#include "MultiLanguage.h"

#include "Settings.h"

namespace wdconf {

QString CMultiLanguage::m_strInilangFilePath;
std::unique_ptr<CSettings> CMultiLanguage::m_settings;

void CMultiLanguage::SetIniFileName(const QString &path)
{
    if (!m_strInilangFilePath.isEmpty() || path.isEmpty())
        return;
    m_strInilangFilePath = path;
    m_settings = std::make_unique<CSettings>(path);
}

QString CMultiLanguage::ConvertString(const QString &text)
{
    return LanguageText(m_settings.get(), text);
}

void ResetConfigureLanguageForTest()
{
    CMultiLanguage::m_strInilangFilePath.clear();
    CMultiLanguage::m_settings.reset();
}

} // namespace wdconf
