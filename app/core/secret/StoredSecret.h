#pragma once

#include <QString>

// Passwords kept in the application's files (device and DDNS accounts) pass
// through this pair and nothing else, so the encoding at rest changes in one
// place. Encoded values are "enc:" and the password codec's hex text
// (PasswordCodec.h); a password the codec cannot carry (over
// kCodecMaxPlainBytes, or with a zero byte) is "enc:" and base64, the form
// earlier versions wrote for every password. A stored value without the
// prefix is taken as the plain text of an older file; a value after the
// prefix that decodes in neither way is taken as it stands.

// The text to store for a password; an empty password stays empty.
QString EncodeStoredSecret(const QString &plain);

// The password from a stored text, encoded or plain.
QString DecodeStoredSecret(const QString &stored);

// Whether stored is already the codec form that EncodeStoredSecret writes, so
// that a file holding it needs no rewrite. Cheap: looks at the text's shape.
bool IsStoredSecretInCodecForm(const QString &stored);
