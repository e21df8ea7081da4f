#pragma once

#include <QByteArray>
#include <QString>

// File names built from names that come from devices or operators (device
// and channel names): each such part is made safe on its own, and the whole
// is checked to stay inside its folder. Any thread.

// The longest part made from an outside name, in UTF-8 bytes.
constexpr int kMaxFileComponentBytes = 64;

// text made fit to be part of one file name: separators ('/' and '\'),
// control characters and runs of two or more dots become '_', and the UTF-8
// form is cut to at most maxBytes bytes at a character boundary. An empty
// text stays empty.
QString SafeFileComponent(const QString &text, int maxBytes = kMaxFileComponentBytes);

// folder + "/" + name when name is one plain component (not empty, not "."
// or "..", no separator, no NUL) and the cleaned path stays below the
// cleaned folder; an empty text otherwise.
QString FilePathInside(const QString &folder, const QString &name);

// Whether text's UTF-8 form with its terminating zero fits a field of
// fieldBytes bytes.
bool FitsTextField(const QString &text, int fieldBytes);

// The bytes that name path on disk: Qt's file-name encoding (QFile::encodeName,
// UTF-8 on this platform whatever the C library's locale), as every file of
// the program is opened. Empty for an empty path and for one those bytes do
// not name as it stands (a lone surrogate).
QByteArray FileNameBytes(const QString &path);
