#pragma once

#include <QLatin1Char>
#include <QString>

#include <algorithm>

namespace pbtest {

// base followed by folders of Chinese characters that take `bytes` bytes in
// UTF-8 with their separators, each short enough for the file system; empty
// when bytes is below 2 (no folder fits).
inline QString ChinesePadding(const QString &base, int bytes)
{
    if (bytes < 2)
        return QString();
    QString path = base;
    for (int left = bytes; left > 0;) {
        // One separator, then at most 200 bytes of name, 3 a character; a
        // last folder of one byte would leave no room for its separator.
        int take = std::min(left - 1, 200);
        if (left - 1 - take == 1)
            --take;
        path += QLatin1Char('/') + QString(take / 3, QChar(0x957F)) + QString(take % 3, QLatin1Char('x'));
        left -= take + 1;
    }
    return path;
}

} // namespace pbtest
