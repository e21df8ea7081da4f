#pragma once

#include <QString>

// Passwords kept in the application's files (device and DDNS accounts) pass
// through these calls and nothing else, so the encoding at rest changes in
// one place. Encoded values are "enc3:", eight hex digits that tell the key
// (PasswordKeyCheck) and the password codec's hex text under the
// installation's key (PasswordCodec.h). Older versions wrote "enc2:" and the
// codec text under the installation's key without the check, "enc:" and the
// codec text under the built-in key (still written by an installation that
// has no key of its own, or whose key file cannot be opened), or "enc:" and
// base64, which is still written for a password the codec cannot carry (over
// kCodecMaxPlainBytes, or with a zero byte). A stored value without a prefix
// is taken as the plain text of an older file; a value after a prefix that
// decodes in no way is taken as it stands.
//
// A value made under a key this installation does not have (its key was
// replaced, lost or damaged) is unreadable: it is reported once per key
// (ReportUnreadableStoredPasswords), handed back as it stands, and never
// encrypted again under another key.

// The text to store for a password; an empty password stays empty. An
// unreadable stored value given back by DecodeStoredSecret stays as it is.
QString EncodeStoredSecret(const QString &plain);

// The password from a stored text, encoded or plain; an unreadable one as it
// stands, with *unreadable set when given.
QString DecodeStoredSecret(const QString &stored, bool *unreadable = nullptr);

// Whether stored is a value no key of this installation reads (also one
// changed in the file since it was made): it is to be kept as it stands.
bool IsUnreadableStoredSecret(const QString &stored);

// Whether stored is already the codec form that EncodeStoredSecret writes, so
// that a file holding it needs no rewrite. Cheap: looks at the text's shape.
bool IsStoredSecretInCodecForm(const QString &stored);

// What a file should hold in place of stored: the same password in the form
// EncodeStoredSecret writes, or stored itself when it is in that form already
// or cannot be read.
QString RewrittenStoredSecret(const QString &stored);
