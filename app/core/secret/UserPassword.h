#pragma once

#include "PasswordCodec.h"

#include <QString>

// How operator passwords are stored in userinfo.xml and how a typed password
// is checked against the stored form. Dialogs do not use these directly: they
// call CDataCenter's password operations, which use them.

// Results of the password operations of CDataCenter.
enum UserPasswordResult {
    USER_PASSWORD_OK = 0,
    USER_NOT_FOUND = -1,          // no such operator (no readable userinfo.xml)
    USER_PASSWORD_WRONG = -2,
    USER_PASSWORD_TOO_LONG = -3,  // longer than kMaxUserPasswordBytes
    USER_FILE_NOT_WRITTEN = -102,
};

// The longest operator password, in UTF-8 bytes: what the older reversible
// form could still read back.
constexpr int kMaxUserPasswordBytes = static_cast<int>(kCodecMaxPlainBytes);
// A maximum length for a password entry field (QLineEdit::setMaxLength counts
// UTF-16 units, each at most 3 UTF-8 bytes) that keeps every text within
// kMaxUserPasswordBytes.
constexpr int kMaxUserPasswordChars = kMaxUserPasswordBytes / 3;

// Whether plain is short enough to be an operator password.
bool IsUserPasswordLengthOk(const QString &plain);

// The stored form of a new password: a salted slow hash (PasswordHash.h).
QString MakeStoredPassword(const QString &plain);

enum class StoredPasswordMatch {
    No,
    Hash,    // matches a hash
    Legacy,  // matches the reversible text of an older file: store a hash instead
};
// Checks plain against a stored form. A stored text that is neither a hash
// nor a reversible text that decodes matches nothing.
StoredPasswordMatch MatchStoredPassword(const QString &stored, const QString &plain);

// The remembered login: a random token, kept in "Login/PW" of the global
// Config.ini, and its hash, kept in the operator's userinfo.xml. Neither file
// gives the other: the token is made of nothing stored, and the hash is
// one-way. A new token at every login and password change.
QString NewRememberedLoginToken();
// Whether text has the form of a remembered-login token.
bool IsRememberedLoginToken(const QString &text);
// The form of a token kept in the operator's file.
QString RememberedLoginTokenHash(const QString &token);
// Compares two secrets in a time that does not depend on where they differ.
bool SameSecret(const QString &a, const QString &b);
