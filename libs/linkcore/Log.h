#pragma once
// Diagnostics of the library, to the standard error stream. Never pass a
// password, a digest or a frame that carries one.

void LcLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
