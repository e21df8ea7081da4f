/*
 * Opens one settings file for a library's texts and looks each text up in it.
 */
#include "LanguageLookup.h"

#include "Settings.h"

namespace wdkit {

CLanguageLookup::CLanguageLookup() = default;

CLanguageLookup::~CLanguageLookup() = default;

void CLanguageLookup::SetFile(const QString &path)
{
    if (!m_path.isEmpty() || path.isEmpty())
        return;
    m_path = path;
    m_settings = std::make_unique<CSettings>(path);
}

QString CLanguageLookup::Text(const QString &text) const
{
    return LanguageText(m_settings.get(), text);
}

// Clearing the path is what lets SetFile take a file again.
void CLanguageLookup::Reset()
{
    m_path.clear();
    m_settings.reset();
}

} // namespace wdkit
