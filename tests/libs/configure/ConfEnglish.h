#pragma once

// The program's English texts for the library's lookups while this lives
// (the staged language file), so a test reads what the operator reads, with
// the numbers a text names put in; without it a lookup shows its key.
#include "frame/MultiLanguage.h"

#include <QString>

struct ConfEnglish {
    ConfEnglish()
    {
        wdconf::ResetConfigureLanguageForTest();
        wdconf::CMultiLanguage::SetIniFileName(QStringLiteral(WD_BUILD_DIR "/Language/English.ini"));
    }
    ~ConfEnglish() { wdconf::ResetConfigureLanguageForTest(); }
    ConfEnglish(const ConfEnglish &) = delete;
    ConfEnglish &operator=(const ConfEnglish &) = delete;
};
