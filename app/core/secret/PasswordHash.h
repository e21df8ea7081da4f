#pragma once

#include <QByteArray>
#include <QString>

// Salted slow hashes of operator passwords (PBKDF2-HMAC-SHA256), kept in the
// same attribute that older files filled with the reversible codec text:
//   $pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
// The prefix tells a hash from a codec text, which holds hex digits only.
// All three calls are thread-safe.

// Iterations used for new hashes; the count is stored in each hash.
constexpr int kPasswordHashIterations = 310000;

// Whether stored is a well-formed hash of this form (a codec text is not).
bool IsPasswordHash(const QString &stored);

// A new hash of plain (as UTF-8) with a fresh random 16-byte salt, of
// kPasswordHashIterations rounds unless a test program lowered them.
QString HashPassword(const QString &plain);
// Rounds of the hashes HashPassword(plain) makes from now on. Only test
// programs call it: their operators are installed, log in and change passwords
// hundreds of times. Checking always costs the rounds the stored hash records.
void SetNewPasswordHashRounds(int rounds);
// The same with iterations rounds (bounded to what CheckPasswordHash accepts).
// Checking a hash costs the rounds it records, so tests that log in many times
// store hashes of few rounds; the program always uses kPasswordHashIterations.
QString HashPassword(const QString &plain, int iterations);

// Whether two byte strings are equal, in a time that does not depend on where
// they differ.
bool SameSecretBytes(const QByteArray &a, const QByteArray &b);

// Whether plain matches the hash stored. False for anything that is not a
// well-formed hash, including an iteration count outside 1 .. 10,000,000.
bool CheckPasswordHash(const QString &plain, const QString &stored);
