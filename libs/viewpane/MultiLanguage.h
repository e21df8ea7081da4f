#pragma once

#include <QString>

// The language file of the library's own texts (tool tips of the toolbars):
// one file per process, named once by the application. Texts are keys such
// as "Wnd.Open", found under "String/<key>"; a key the file lacks, or has no
// text for, shows itself. GUI thread only.
class CMultiLanguage {
public:
    // Takes the file only while none is set: the first non-empty path stays
    // the file of the whole process, later calls change nothing. The file is
    // read at once; a missing file reads as an empty one.
    static void SetIniFileName(const QString &path);
    // The translation of text, or text itself.
    static QString ConvertString(const QString &text);
};

// The translation of a key in the library's language file (the key itself
// when the file has no text for it). The library's one way to look a text
// up: a literal key is seen by the build's key scanner.
QString PaneTr(const char *key);

// Forgets the file, as at program start. Tests only.
void ResetLanguageFileForTest();
