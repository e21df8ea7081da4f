#pragma once

#include <QString>

#include <memory>

class CSettings;

namespace wdkit {

// The language file of a library's own texts: the first non-empty path named
// stays the file for good (later calls change nothing), read at once; a
// missing file reads as an empty one. Texts are keys found under
// "String/<key>"; a key the file lacks, or has no text for, shows itself.
// Each library keeps its own lookup (its CMultiLanguage), so one library's
// file never reaches another's texts. GUI thread.
class CLanguageLookup {
public:
    CLanguageLookup();
    ~CLanguageLookup();

    CLanguageLookup(const CLanguageLookup &) = delete;
    CLanguageLookup &operator=(const CLanguageLookup &) = delete;

    void SetFile(const QString &path);
    // The translation of text, or text itself.
    QString Text(const QString &text) const;
    // Forgets the file, as at program start.
    void Reset();

private:
    QString m_path;
    std::unique_ptr<CSettings> m_settings;
};

} // namespace wdkit
