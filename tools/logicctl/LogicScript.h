#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One line of a logicctl script, split into its command, its positional
// words and its key=value fields. Text is ASCII; a value may be quoted
// ("a b") to hold spaces.
struct LogicScriptLine
{
    std::string command;                      // empty for a blank or comment line
    std::vector<std::string> words;           // after the command, before or between fields
    std::map<std::string, std::string> fields;
};

// Splits a line: false with error set for an unterminated quote, a field
// without a key, or a line longer than kMaxLineBytes.
bool ParseLogicScriptLine(const std::string &line, LogicScriptLine &out, std::string &error);

// A decimal (or 0x hexadecimal) integer that fits int64; false otherwise.
bool ParseLogicScriptInt(const std::string &text, int64_t &value);

constexpr size_t kMaxLogicScriptLineBytes = 4096;
