/*
 * Copies an INI file into a temporary folder, opens the copy with QSettings and writes it back on
 * request. The constructor leaves m_settings null when a step fails, and both IsValid and Commit
 * go by that pointer.
 */
#include "IniSnapshot.h"

#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool CopyBytes(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll returns what it got before an error, so without this check a partly read file would
    // pass as whole.
    if (in.error() != QFileDevice::NoError)
        return false;
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

CIniSnapshot::CIniSnapshot(const QString &path)
{
    if (!m_scratch.isValid())
        return;
    m_copy = m_scratch.filePath(QStringLiteral("settings.ini"));
    if (QFileInfo::exists(path) && !CopyBytes(path, m_copy))
        return;
    // Opened only after the copy is in place, so that QSettings loads the copied keys.
    m_settings = std::make_unique<QSettings>(m_copy, QSettings::IniFormat);
}

bool CIniSnapshot::Commit(const QString &path, bool privateFile, QString *error)
{
    if (!m_settings) {
        if (error)
            *error = QStringLiteral("the settings file could not be read");
        return false;
    }
    // Values just set may still be in memory, so the sync must come before the copy is read below.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        if (error)
            *error = m_settings->status() == QSettings::FormatError
                ? QStringLiteral("the settings file is malformed")
                : QStringLiteral("the settings could not be prepared");
        return false;
    }
    QFile copy(m_copy);
    if (!copy.open(QIODevice::ReadOnly)) {
        if (error)
            *error = copy.errorString();
        return false;
    }
    return AtomicFile::Write(path, copy.readAll(), privateFile, error);
}
