// Feeds arbitrary bytes to the INI reader of the language files.
#include "Settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    QMap<QString, QString> table;
    IniParser::ParseIni(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)), table);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.key().indexOf(QLatin1Char('/')) < 0)
            __builtin_trap(); // every key is "section/key"
    }
    return 0;
}
