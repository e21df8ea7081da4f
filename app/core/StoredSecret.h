#pragma once

#include <QString>

// Passwords kept in the application's files (device and DDNS accounts) pass
// through this pair and nothing else, so the encoding at rest changes in one
// place. Encoded values carry a prefix; a stored value without it is taken as
// the plain text of an older file.

// The text to store for a password; an empty password stays empty.
QString EncodeStoredSecret(const QString &plain);

// The password from a stored text, encoded or plain.
QString DecodeStoredSecret(const QString &stored);
