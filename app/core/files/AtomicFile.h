#pragma once

#include <QByteArray>
#include <QString>

namespace tinyxml2 { class XMLDocument; }

// Whole-file saves that never leave a half-written file behind: the data goes
// to a temporary file in the same folder, which then replaces the target.
namespace AtomicFile {

// Writes data to path atomically. privateFile creates it readable by the owner
// only (files that hold secrets). Returns false, with a reason in error, when
// the data could not be written or committed; the previous file is then whole.
// A path inside the run-time tree that leads by a symbolic link (of the file
// or of a folder on the way) out of the tree is refused and warned about.
bool Write(const QString &path, const QByteArray &data, bool privateFile = false,
           QString *error = nullptr);

// Prints the document with TinyXML's printer and writes it atomically.
bool SaveXml(const tinyxml2::XMLDocument &doc, const QString &path, bool privateFile = false,
             QString *error = nullptr);

// Moves a file that could not be parsed aside to "<path>.broken-<yyyyMMdd-hhmmss>"
// (with a number added when that exists) so that no later save writes over it.
// Returns the new path, or an empty text when the file could not be moved.
QString SetAside(const QString &path);

} // namespace AtomicFile
