/*
 * Fuzz entry point that cuts arbitrary bytes at newlines, parses each piece as a script line and
 * reads its field values as integers, discarding the results.
 */
#include "LogicScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    // With <=, empty input still parses one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        LogicScriptLine line;
        std::string error;
        if (ParseLogicScriptLine(text.substr(start, end - start), line, error))
            for (const auto &field : line.fields) {
                int64_t value = 0;
                ParseLogicScriptInt(field.second, value);
            }
        start = end + 1;
    }
    return 0;
}
