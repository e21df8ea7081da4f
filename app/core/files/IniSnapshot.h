#pragma once

#include "Reason.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private copy of an INI file opened with QSettings (QSettings::IniFormat).
// Reading from a fresh copy never sees a stale cached version of a file that
// was replaced meanwhile; Commit writes the copy back in one atomic step, so
// other owners' keys in the same file are kept.
class CIniSnapshot
{
public:
    // Copies path (a missing file gives an empty snapshot). A file over
    // kMaxIniFileBytes or anything but a file in its place is refused.
    explicit CIniSnapshot(const QString &path);

    // False when the file exists but was refused or could not be copied.
    bool IsValid() const { return m_settings != nullptr; }
    QSettings &Settings() { return *m_settings; }

    // Writes the snapshot to path atomically; privateFile makes it owner-only.
    // Fails on a damaged file (IsDamaged) and on one that was refused (the
    // reason says what stood in its place). A failure is recorded and logged
    // as AtomicFile::Write records its own.
    bool Commit(const QString &path, bool privateFile, CReason *error = nullptr);

    // Whether Qt's INI reader flags the file as malformed when it reads it or
    // writes it back (a UTF-8 byte-order mark, a line that is not key=value,
    // an unclosed group): every later Commit of it would fail.
    bool IsDamaged();

    // For a damaged file at path: moves it aside untouched (as a damaged XML
    // file is) and writes in its place a clean file with the values Qt could
    // read, so that later saves work; a folder in its place or a file over
    // the cap is moved aside and nothing written. Every such file, an empty
    // one too, is reported (AtomicFile::ReportDamaged). Returns where the
    // damaged file went; empty when the file is sound or could not be
    // repaired (it then stays).
    static QString RepairDamaged(const QString &path, bool privateFile);

private:
    QTemporaryDir m_scratch;
    QString m_copy;
    std::unique_ptr<QSettings> m_settings;
    // Why the file was refused or could not be copied.
    CReason m_unread;
};
