#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// Reversible text form of a password: Blowfish (ECB) under the codec key, then
// upper-case hexadecimal. Kept so that texts written by older versions can
// still be read; operator passwords are now stored as hashes (PasswordHash.h).
// Both directions build their own cipher object and may run on any thread.

// The longest plain text that decodes again (96 cipher bytes hold 95 bytes of
// text plus at least one zero byte) and the longest hex text that decodes.
constexpr std::size_t kCodecMaxPlainBytes = 95;
constexpr std::size_t kCodecMaxHexChars = 192;

// The installation's 8-byte codec key: "Security/PasswordKey" of the global
// Config.ini as 16 hex digits when set, otherwise the key file
// (PasswordKeyFile), which is made with a random key, owner-only, the first
// time a key is needed. The file holds the key, with blank space or line
// ends around it and nothing else. A key file read whole that holds no key
// (empty, or not beginning with 16 hex digits) is never written over: it is
// moved aside (AtomicFile::SetAsideDamaged, reported) and a new one made.
// One whose 16 digits are followed by anything else, or that cannot be opened
// or read (no permission, a folder or anything but a file in its place, a
// link to nothing) may be the right key out of reach: it is reported and left
// in place, none is made while it is there, and what is stored meanwhile goes
// under the built-in key, which every version reads. The built-in key also
// when no key can be had: no User folder, or a key file that cannot be made
// or moved aside. While files are kept as found (AtomicFile::FilesKeptAsFound)
// no key file is made or moved aside: a malformed one is reported and left in
// place.
QByteArray PasswordCodecKey();

// The same key without making a key file: the built-in key while there is
// none. Reading needs no key of its own (nothing was written under it yet).
QByteArray ExistingPasswordCodecKey();

// Looks at the key file afresh, as each login does, so that one that cannot
// be used is reported with the other files then, even when nothing is stored
// under it: ExistingPasswordCodecKey's rules, its reports told again.
void LookAtPasswordKey();

// The key older versions encrypted every value under; texts they wrote are
// read with it.
QByteArray BuiltInCodecKey();

// <app dir>/../User/PasswordKey: the installation's key as 16 hex digits.
QString PasswordKeyFile();

// Eight hex digits that tell a key from another, kept beside what is stored
// under it; they give nothing of the key.
constexpr int kKeyCheckBytes = 4;
QString PasswordKeyCheck(const QByteArray &key);

// A stored password does not decrypt under the installation's key (made under
// another, or its key is gone): reported as a damaged file, the key file or
// the setting that holds the key, once for each key; not when the key file
// was reported already as set aside or left in place. Any thread.
void ReportUnreadableStoredPasswords();

// Encrypts the zero-terminated plain text. With n its length in bytes, the
// text and its zero padding fill c = n + 8 - n % 8 bytes (always at least one
// zero byte), written as 2*c hex digits without a terminating zero: out must
// hold 2*c + 1 zero-filled bytes. Returns 1; 0 for a null argument.
int EncryptStringEX(const char *plain, char *out);

// The same, bounded: writes 2*c digits and a terminating zero when 2*c + 1
// fits outSize, otherwise returns 0 and leaves out untouched.
int EncryptStringEX(const char *plain, char *out, std::size_t outSize);

// The bounded form under the given 8-byte key (0 for a key of another size).
int EncryptStringWithKey(const QByteArray &key, const char *plain, char *out, std::size_t outSize);

// Decrypts a hex text made by EncryptStringEX (under the key that
// ExistingPasswordCodecKey gives). Returns 1 with the plain text
// and its terminating zero in out (at most kCodecMaxPlainBytes + 2 bytes are
// written), or 0 with out untouched for a refused text: an odd length, a
// character other than 0-9 and A-F (lower case included), a length that is
// not a multiple of 16 digits, more than kCodecMaxHexChars digits, or null.
// The empty text decodes to the empty text.
int DecryptStringEX(const char *hex, char *out);

// The same, bounded: also refuses (0, out untouched) a plain text that would
// not fit outSize with its terminating zero.
int DecryptStringEX(const char *hex, char *out, std::size_t outSize);

// The bounded form under the given 8-byte key (0 for a key of another size).
int DecryptStringWithKey(const QByteArray &key, const char *hex, char *out, std::size_t outSize);
