#pragma once

namespace KQ_LIB {

// Writes value in the given radix (2 to 36) to text, NUL-terminated; a
// negative value gets a minus sign in radix 10 only. The caller's buffer holds
// at least 34 bytes. Returns text; an empty text for a radix outside 2..36.
char *itoa(int value, char *text, int radix);

} // namespace KQ_LIB
