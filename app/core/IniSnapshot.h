#pragma once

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
    // Copies path (a missing file gives an empty snapshot).
    explicit CIniSnapshot(const QString &path);

    // False when the file exists but could not be copied.
    bool IsValid() const { return m_settings != nullptr; }
    QSettings &Settings() { return *m_settings; }

    // Writes the snapshot to path atomically; privateFile makes it owner-only.
    bool Commit(const QString &path, bool privateFile, QString *error = nullptr);

private:
    QTemporaryDir m_scratch;
    QString m_copy;
    std::unique_ptr<QSettings> m_settings;
};
