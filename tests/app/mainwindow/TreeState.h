#pragma once

// What a run of a program changed in a run-time tree: every entry with its
// mode, a file's bytes, a link's target.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <string>

#include <sys/stat.h>

namespace apptest {

// Every entry below a folder: a folder's mode, a file's mode and bytes (of a
// regular file), a link's target.
inline std::map<QString, QByteArray> TreeState(const QString &root)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        struct stat st { };
        ::lstat(QFile::encodeName(path).constData(), &st);
        const QByteArray mode = QByteArray::number(st.st_mode, 8);
        if (info.isSymLink()) {
            out[path] = "link to " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            out[path] = "folder " + mode;
        } else if (!S_ISREG(st.st_mode)) {
            // A pipe is never opened: a read would wait for its writer.
            out[path] = "other " + mode;
        } else {
            QFile file(path);
            out[path] = "file " + mode + ' ' + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
    }
    return out;
}

// What differs between two states of a tree, one line a path.
inline std::string TreeChanges(const std::map<QString, QByteArray> &before, const std::map<QString, QByteArray> &after)
{
    std::string changes;
    for (const auto &entry : after) {
        auto was = before.find(entry.first);
        if (was == before.end())
            changes += "new: " + entry.first.toStdString() + '\n';
        else if (was->second != entry.second)
            changes += "changed: " + entry.first.toStdString() + '\n';
    }
    for (const auto &entry : before)
        if (!after.count(entry.first))
            changes += "gone: " + entry.first.toStdString() + '\n';
    return changes;
}

} // namespace apptest
