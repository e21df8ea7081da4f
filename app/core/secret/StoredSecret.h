#pragma once

#include <QString>

// Passwords kept in the application's files (device and DDNS accounts) pass
// through these calls and nothing else, so the encoding at rest changes in
// one place. Encoded values are "enc2:" and the password codec's hex text
// under the installation's key (PasswordCodec.h). Older versions wrote "enc:"
// and the codec text under the built-in key (still written by an
// installation that has no key of its own), or "enc:" and base64, which is
// still written for a password the codec cannot carry (over
// kCodecMaxPlainBytes, or with a zero byte). A stored value without a prefix
// is taken as the plain text of an older file; a value after a prefix that
// decodes in no way is taken as it stands.

// The text to store for a password; an empty password stays empty.
QString EncodeStoredSecret(const QString &plain);

// The password from a stored text, encoded or plain.
QString DecodeStoredSecret(const QString &stored);

// Whether stored is already the codec form that EncodeStoredSecret writes, so
// that a file holding it needs no rewrite. Cheap: looks at the text's shape.
bool IsStoredSecretInCodecForm(const QString &stored);

// What a file should hold in place of stored: the same password in the form
// EncodeStoredSecret writes, or stored itself when it is in that form already
// or cannot be read (made under a key this installation does not have).
QString RewrittenStoredSecret(const QString &stored);
