/*
 * Prints one prefixed diagnostic line to stderr, cutting the message after 511 characters.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>

void LcLog(const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "linkcore: %s\n", line);
}
