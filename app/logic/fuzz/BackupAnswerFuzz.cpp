// Feeds arbitrary bytes, in pieces as reads return them, to the backup
// link's answer reader: lines are taken whole and bounded, and every line
// names a command.
#include "Client.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray pending;
    size_t at = 0;
    while (at < size) {
        // The first byte of each piece says how long the piece is.
        const size_t piece = std::min<size_t>(size - at - 1, data[at] % 64 + 1);
        pending.append(reinterpret_cast<const char *>(data + at + 1), static_cast<qsizetype>(piece));
        at += piece + 1;
        QByteArray line;
        for (;;) {
            const CClient::LineState state = CClient::TakeAnswerLine(pending, line);
            if (state != CClient::LINE_READY)
                break;
            if (line.size() > CClient::kMaxLineBytes || !line.endsWith('\n'))
                __builtin_trap();
            const int command = CClient::AnswerCommand(line);
            if (command < 0 || command > 4)
                __builtin_trap();
        }
        if (pending.size() > CClient::kMaxLineBytes)
            __builtin_trap();
    }
    return 0;
}
