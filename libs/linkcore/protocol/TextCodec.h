#pragma once
// Text conversions for what crosses between the application (GBK) and the
// devices (UTF-8).

// GBK to UTF-8: converts inLength bytes of in (stopping at a NUL) into out,
// NUL-terminated. Returns the bytes written without the NUL, or -1 when the
// conversion is unavailable, meets an invalid sequence or does not fit (out
// then holds what was converted before).
int Change_Unicode_UTF8(const char *in, int inLength, char *out, int outCapacity);
// UTF-8 to GBK, the same contract; a GBK text is never longer than its UTF-8
// form, so a capacity of the input's length plus one always suffices.
int Change_Utf8_Unicode(const char *in, char *out, int outCapacity);

