#pragma once

#include "DamageReports.h"
#include "Reason.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tinyxml2 { class XMLDocument; }

// Whole-file saves that never leave a half-written file behind: the data goes
// to a temporary file in the same folder, which then replaces the target.
// The reports of damaged files, of the same namespace, are in
// DamageReports.h.
namespace AtomicFile {

// Writes data to path atomically. privateFile creates it readable by the owner
// only (files that hold secrets). Returns false, with a reason in error, when
// the data could not be written or committed; the previous file is then whole,
// the failure is recorded (FailedSavesSince) and its line, naming the file and
// the reason, goes to the log. The reason says what was found: a folder in
// the file's place, a file or a folder this thread may not write, no space
// left. A file this thread may not write is not replaced. A path inside the
// run-time tree that leads by a symbolic link (of the file or of a folder on
// the way) out of the tree is refused.
bool Write(const QString &path, const QByteArray &data, bool privateFile = false,
           CReason *error = nullptr);

// Prints the document with TinyXML's printer and writes it atomically.
bool SaveXml(const tinyxml2::XMLDocument &doc, const QString &path, bool privateFile = false,
             CReason *error = nullptr);

// While one lives (any thread; they nest), files are kept as they are found:
// nothing is moved aside or saved through this namespace. SetAside moves
// nothing, SetAsideDamaged reports the file left in place, and Write fails.
// A tool that must change nothing unless it succeeds reads the tree under one.
class FilesKeptAsFound
{
public:
    FilesKeptAsFound();
    ~FilesKeptAsFound();
    FilesKeptAsFound(const FilesKeptAsFound &) = delete;
    FilesKeptAsFound &operator=(const FilesKeptAsFound &) = delete;
};
bool FilesAreKeptAsFound();

// What is set or kept aside (SetAside, KeepCopyAside, SetAsideDamaged) goes
// beside its file as "<path>.broken-<yyyyMMdd-hhmmss>", with a number added
// when that exists. The suffix marks anything set or kept aside, whatever it
// holds: a file that could not be parsed, and as well a whole file kept
// before it is replaced, or a folder or a link found in a file's place.

// Moves what stands at path aside, so that no later save writes over it: a
// file that could not be parsed, or whatever else stands there, moved as it
// is: a folder, or a link (never what it names). Returns the new path, or an
// empty text when nothing was moved.
QString SetAside(const QString &path);

// Makes copy (a name where nothing stands) hold what the regular file at
// path holds, which stays in place: a second link to it, or where none can
// be made, a copy of its bytes and mode. A save over path then replaces the
// file, never the copy. False, with nothing left at copy, when path is no
// regular file (a link is not followed) or neither could be made.
bool KeepCopy(const QString &path, const QString &copy);

// Keeps a copy of a regular file about to be replaced under the name
// SetAside would give it (KeepCopy) while the file stays in place, so that
// the place never lacks a whole file. Returns the copy's path, or an empty
// text when nothing was kept.
QString KeepCopyAside(const QString &path);

// A save that Write refused or could not make; the file stays as it was.
struct FailedSave
{
    std::uint64_t sequence = 0; // 1 for the first failure of the process
    QString path;
    CReason reason;             // translated where shown, English in the log and the tools
};

// Records a save its caller could not make before writing (what it was to
// build on could not be read) as Write records its failures, line in the log
// included; returns false, with reason in error.
bool NotSaved(const QString &path, const CReason &reason, CReason *error = nullptr);

// Sequence number of the last failed save (0: none yet), and the failures
// after the one numbered since, oldest first. Only the latest
// kKeptDamageReports are kept. Any thread.
std::uint64_t LastFailedSave();
std::vector<FailedSave> FailedSavesSince(std::uint64_t since);

// The reason of a file of no bytes.
inline constexpr char kEmptyFile[] = QT_TR_NOOP("Reason.empty");

// What a load or a save found at a file's place: a folder, and the reasons a
// save tells from what it found and what the system said. A save that fails
// otherwise keeps the reason of the step that failed (it could not be made or
// opened, not written whole, not put in place).
inline constexpr char kFolderInPlace[] = QT_TR_NOOP("Reason.a folder stands in its place");
inline constexpr char kFileMayNotBeWritten[] = QT_TR_NOOP("Reason.the file may not be written");
inline constexpr char kFolderMayNotBeWritten[] = QT_TR_NOOP("Reason.the folder it is in may not be written");
inline constexpr char kNoSpaceLeft[] = QT_TR_NOOP("Reason.no space is left on the disk");

// Why path holds nothing a loader may read whole (a folder in its place, over
// maxBytes, or kEmptyFile for a file of no bytes), or none for a regular
// file within the cap and for a missing one (*missing then tells which).
CReason WholeFileProblem(const QString &path, std::int64_t maxBytes, bool *missing = nullptr);

} // namespace AtomicFile
