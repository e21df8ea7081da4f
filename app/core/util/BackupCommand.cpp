/*
 * Translates between command codes and texts through one table indexed by the code, so its order
 * must match the BackupCommand values.
 */
#include "BackupCommand.h"

namespace {

// Texts as the backup program speaks them, spelling included.
const char *const kCommandTexts[] = {
    "qprocess::start\n", "qprocess::pause\n", "qprocess::resum\n", "qprocess::quite\n", "qprocess::restart\n",
};
const int kCommandCount = static_cast<int>(sizeof(kCommandTexts) / sizeof(kCommandTexts[0]));

} // namespace

void PacketSendData(int code, QString &text)
{
    if (code >= 0 && code < kCommandCount)
        text = QString::fromLatin1(kCommandTexts[code]);
}

void ParaseData(const QString &text, int &code)
{
    for (int i = 0; i < kCommandCount; ++i) {
        // The line feed must match too: "qprocess::pause" without it leaves code unchanged.
        if (text == QLatin1String(kCommandTexts[i])) {
            code = i;
            return;
        }
    }
}
