#pragma once

#include <QString>

namespace wdconf {

// The language file of the library's texts: one file per process, named once
// by the host (Configure_Language). Texts are keys found under
// "String/<key>"; a key the file lacks, or has no text for, shows itself.
// GUI thread only.
class CMultiLanguage {
public:
    // Takes the file only while none is set: the first non-empty path stays
    // the file of the whole process. The file is read at once; a missing file
    // reads as an empty one.
    static void SetIniFileName(const QString &path);
    // The translation of text, or text itself.
    static QString ConvertString(const QString &text);
};

// Forgets the file, as at program start. Tests only.
void ResetConfigureLanguageForTest();

} // namespace wdconf
