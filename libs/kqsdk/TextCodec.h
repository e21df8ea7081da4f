#pragma once
// Text and value conversions of the plug-in. libLinkCore's records carry
// texts in GBK, the application works in UTF-8; the conversions name both
// code pages, so they do not depend on the process locale. None keeps state; all run on any
// thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kq {

// GBK text (at most inSize bytes, up to its NUL) to UTF-8 in out (outSize
// bytes, always terminated). A character that is not GBK ends the text; a
// text that does not fit is cut before the first character that does not.
// Returns the bytes written without the NUL.
size_t Change_Unicode_UTF8(const char *in, size_t inSize, char *out, size_t outSize);

// UTF-8 text (at most inSize bytes, up to its NUL) to GBK in out (outSize
// bytes, always terminated). Bytes that start no UTF-8 character are
// skipped, a character GBK cannot express becomes '?'; cut as above.
size_t Change_Utf8_Unicode(const char *in, size_t inSize, char *out, size_t outSize);

// A text the operator edited (UTF-8, at most inSize bytes, up to its NUL)
// into a cleared GBK field of `width` bytes, terminated, cut before the
// first character that does not fit. False when the text lost anything on
// the way: a character cut off, or bytes that start no UTF-8 character
// (such as the end of a character a caller cut by bytes).
bool EditedTextToGbk(const char *in, size_t inSize, char *field, size_t width);

// UTF-8 text (up to its NUL) to GBK in out (outSize bytes, terminated),
// all or nothing: false, with out empty, when a byte starts no UTF-8
// character, a character has no GBK form or the text does not fit. For texts
// a device matches as they are, such as a login name.
bool Utf8ToGbkExact(const char *in, char *out, size_t outSize);

// Converts a text field in place (its width in bytes): read up to its zero
// or its width, written cut as above; a text that fills the field has no
// zero, as the records' texts may.
void FieldToUtf8(char *field, size_t width);
void FieldFromUtf8(char *field, size_t width);

// Dotted IPv4 text (four decimal parts 0-255) to a 32-bit value whose bytes
// in memory are the parts in text order. False for any other text.
bool CstoInt_NET(const char *text, uint32_t *address);

// The address's bytes in memory order as dotted text.
std::string NetToDotted(const unsigned char *address);

} // namespace kq
