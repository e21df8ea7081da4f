/*
 * Turns one line of script text into a command, bare words and key=value fields, and turns text
 * into a 64-bit integer. The parser works in two passes, characters into tokens and then tokens
 * into parts, and leaves field values as text. The number reader is called separately on a value.
 */
#include "LogicScript.h"

#include <cerrno>
#include <cstdlib>

bool ParseLogicScriptLine(const std::string &line, LogicScriptLine &out, std::string &error)
{
    out = LogicScriptLine();
    if (line.size() > kMaxLogicScriptLineBytes) {
        error = "line too long";
        return false;
    }
    std::vector<std::string> tokens;
    std::string token;
    bool inToken = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                token += c;
            continue;
        }
        if (c == '#')
            break;
        if (c == '"') {
            quoted = true;
            // Set on the opening quote, so an empty pair "" still yields a token.
            inToken = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inToken)
                tokens.push_back(token);
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    if (quoted) {
        error = "unterminated quote";
        return false;
    }
    if (inToken)
        tokens.push_back(token);
    if (tokens.empty())
        return true;
    out.command = tokens[0];
    for (size_t i = 1; i < tokens.size(); ++i) {
        const size_t eq = tokens[i].find('=');
        if (eq == std::string::npos) {
            out.words.push_back(tokens[i]);
            continue;
        }
        if (eq == 0) {
            error = "a field without a key: " + tokens[i];
            return false;
        }
        // Splits at the first '=' only, so a=b=c gives key a and value b=c; a repeated key keeps
        // its last value.
        out.fields[tokens[i].substr(0, eq)] = tokens[i].substr(eq + 1);
    }
    return true;
}

bool ParseLogicScriptInt(const std::string &text, int64_t &value)
{
    if (text.empty() || text.size() > 24)
        return false;
    errno = 0;
    char *end = nullptr;
    // Base 0 takes the radix from the prefix: 0x1F is 31, 010 is 8.
    const long long parsed = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0')
        return false;
    value = parsed;
    return true;
}
