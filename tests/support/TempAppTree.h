#pragma once

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

// A run-time tree in a temporary folder: bin/ plus the named folders beside
// it, with the application pointed at bin/ for the tree's lifetime.
class TempAppTree
{
public:
    explicit TempAppTree(std::initializer_list<const char *> folders = {"User"})
    {
        QDir root(m_dir.path());
        m_ok = m_dir.isValid() && root.mkpath(QStringLiteral("bin"));
        for (const char *folder : folders)
            m_ok = m_ok && root.mkpath(QString::fromUtf8(folder));
        CAppPaths::SetAppDir(root.filePath(QStringLiteral("bin")));
    }
    ~TempAppTree() { CAppPaths::SetAppDir(QString()); }
    TempAppTree(const TempAppTree &) = delete;
    TempAppTree &operator=(const TempAppTree &) = delete;

    // False when the folder or one of its subfolders could not be made.
    bool isValid() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

    // Copies a file of the source tree to a path relative to the tree's root.
    bool CopyIn(const QString &source, const QString &relative) const
    {
        return QFile::copy(source, m_dir.filePath(relative));
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};
