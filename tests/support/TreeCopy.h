#pragma once

// Copies of the staged run-time tree's folders for tests and picture tools.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

namespace wdtest {

// A plain copy of a file: QFile::copy syncs every file to the disk, which a
// tree thrown away after its run does not need.
inline bool CopyFile(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
           target.write(source.readAll()) == source.size();
}

// The files of the folder from, and of its sub-folders, under to, each by
// copy; false when from is no folder or a copy fails.
inline bool CopyTree(const QString &from, const QString &to,
                     const std::function<bool(const QString &, const QString &)> &copy = CopyFile)
{
    if (!QFileInfo(from).isDir())
        return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !copy(source, target))
            return false;
    }
    return true;
}

} // namespace wdtest
