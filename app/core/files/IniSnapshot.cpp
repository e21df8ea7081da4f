/*
 * Works on a scratch copy of an INI file, so that QSettings never writes to the real one. The
 * constructor copies the file and opens the copy, the caller reads and changes it through
 * Settings(), and Commit flushes it and hands the bytes to AtomicFile::Write. Repair builds on the
 * same snapshot: it carries the readable values into a clean file, moves the damaged one aside and
 * writes the clean bytes in its place.
 */
#include "IniSnapshot.h"

#include "AtomicFile.h"
#include "FileCaps.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

bool CopyBytes(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll returns what it got before an error, so the error state is what tells a partial read
    // from a whole one.
    if (in.error() != QFileDevice::NoError)
        return false;
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

// The reason starts as a failed copy and is cleared only once the copy succeeds, so each early
// return leaves a reason for Commit to report.
CIniSnapshot::CIniSnapshot(const QString &path) :
    m_unread(QT_TR_NOOP("Reason.the settings file could not be read"))
{
    if (!m_scratch.isValid())
        return;
    m_copy = m_scratch.filePath(QStringLiteral("settings.ini"));
    const QFileInfo file(path);
    // Qt's reader costs many times a file's size: a huge one is no settings file.
    if (file.exists() && (!file.isFile() || file.size() > kMaxIniFileBytes)) {
        m_unread = AtomicFile::WholeFileProblem(path, kMaxIniFileBytes);
        qWarning().noquote() << "Settings file" << path << "refused:" << m_unread.English();
        return;
    }
    if (file.exists() && !CopyBytes(path, m_copy))
        return;
    m_unread = CReason();
    m_settings = std::make_unique<QSettings>(m_copy, QSettings::IniFormat);
}

bool CIniSnapshot::Commit(const QString &path, bool privateFile, CReason *error)
{
    if (!m_settings)
        return AtomicFile::NotSaved(path, m_unread, error);
    // Changed values may still be only in memory: sync writes them to the scratch copy, which is
    // read back below, and brings the status up to date.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        return AtomicFile::NotSaved(path,
                                    m_settings->status() == QSettings::FormatError
                                        ? CReason(QT_TR_NOOP("Reason.the settings file is malformed"))
                                        : CReason(QT_TR_NOOP("Reason.the settings could not be prepared")),
                                    error);
    }
    QFile copy(m_copy);
    if (!copy.open(QIODevice::ReadOnly)) {
        return AtomicFile::NotSaved(
            path, CReason(QT_TR_NOOP("Reason.the settings could not be prepared"), {}, copy.errorString()), error);
    }
    return AtomicFile::Write(path, copy.readAll(), privateFile, error);
}

bool CIniSnapshot::IsDamaged()
{
    if (!m_settings)
        return false;
    if (m_settings->status() == QSettings::FormatError)
        return true;
    // Qt reads some damage without a word and flags it only when it merges
    // the file at a write: try one on a copy.
    const QString probePath = m_scratch.filePath(QStringLiteral("probe.ini"));
    // QFile::copy does not overwrite, so a probe left by an earlier call would make this one fail.
    QFile::remove(probePath);
    if (!QFile::copy(m_copy, probePath))
        return false;
    QSettings probe(probePath, QSettings::IniFormat);
    // Without a changed value sync would have nothing to write, and the merge that reveals the
    // damage would not run.
    probe.setValue(QStringLiteral("Probe/Write"), 1);
    probe.sync();
    return probe.status() == QSettings::FormatError;
}

QString CIniSnapshot::RepairDamaged(const QString &path, bool privateFile)
{
    // A folder in its place or a file over the cap holds nothing to read:
    // moved aside whole, the next save starts a new file.
    const CReason problem = AtomicFile::WholeFileProblem(path, kMaxIniFileBytes);
    // An empty file is reported but stays where it is, as it has no content to keep.
    if (problem.Is(AtomicFile::kEmptyFile)) {
        AtomicFile::ReportDamaged(path, problem, QString());
        return QString();
    }
    if (!problem.IsEmpty())
        return AtomicFile::SetAsideDamaged(path, problem);

    CIniSnapshot damaged(path);
    if (!damaged.IsValid() || !damaged.IsDamaged())
        return QString();

    QTemporaryDir scratch;
    const QString cleanPath = scratch.filePath(QStringLiteral("clean.ini"));
    QByteArray clean;
    {
        QSettings out(cleanPath, QSettings::IniFormat);
        const QStringList keys = damaged.Settings().allKeys();
        for (const QString &key : keys)
            out.setValue(key, damaged.Settings().value(key));
        out.sync();
        QFile file(cleanPath);
        // No value readable: nothing was written, the clean file is empty.
        const bool written = QFileInfo::exists(cleanPath);
        if (out.status() != QSettings::NoError || (written && !file.open(QIODevice::ReadOnly))) {
            qWarning().noquote() << "Settings file" << path << "is malformed and could not be repaired; saves to it fail";
            return QString();
        }
        if (written)
            clean = file.readAll();
    }
    // The clean bytes are already in memory here, so a failure to build them has left the original
    // untouched.
    const QString aside = AtomicFile::SetAsideDamaged(
        path, CReason(QT_TR_NOOP("Reason.malformed settings; the values that could be read were kept")));
    // If the damaged file could not be moved, writing now would replace the only copy of what Qt
    // could not read.
    if (aside.isEmpty())
        return QString();
    CReason error;
    if (!AtomicFile::Write(path, clean, privateFile, &error))
        qWarning().noquote() << "Settings file" << path << "not rewritten:" << error.English();
    return aside;
}
