/*
 * Measures the volume behind a path through statvfs and QStorageInfo, and splits or shortens paths
 * as plain text. Both space queries go through the same two helpers, so they agree on what counts
 * as available.
 */
#include "DiskPaths.h"

#include "AppPaths.h"

#include <QByteArray>
#include <QDir>
#include <QStorageInfo>
#include <sys/statvfs.h>

namespace {

bool VolumeStats(const QByteArray &path, struct statvfs *stats)
{
    return !path.isEmpty() && statvfs(path.constData(), stats) == 0;
}

uint64_t AvailableMB(const struct statvfs &stats)
{
    // The cast widens the block count before the multiplication, which is done before the shift
    // from bytes to MiB: 262144 blocks of 4096 bytes give 1024. f_bavail leaves out blocks
    // reserved for privileged users.
    return static_cast<uint64_t>(stats.f_bavail) * stats.f_frsize >> 20;
}

} // namespace

bool GetDiskSpace(uint64_t &sizeMB, const char *path, fs_type kind)
{
    sizeMB = 0;
    struct statvfs stats { };
    if (!path || !VolumeStats(QByteArray(path), &stats))
        return false;
    if (kind == FS_TOTAL)
        sizeMB = static_cast<uint64_t>(stats.f_blocks) * stats.f_frsize >> 20;
    else if (kind == FS_AVAILABLE)
        sizeMB = AvailableMB(stats);
    return true;
}

int CheckDiskFreeSpace(const QString &path, uint64_t minimumMB)
{
    struct statvfs stats { };
    if (!VolumeStats(path.toUtf8(), &stats))
        return -1;
    return AvailableMB(stats) > minimumMB ? 0 : -2;
}

QString GerDriverPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QStorageInfo volume(path);
    if (!volume.isValid())
        return QString();
    return volume.rootPath().toLower();
}

void ParaseFileToDirFile(const QString &path, QString &dir, QString &file)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // With no slash the index is -1, so slash + 1 is 0: dir is empty and file is the whole path.
    dir = path.left(slash + 1);
    file = path.mid(slash + 1);
}

QString GetRelative(const QString &path)
{
    const QString parent = QDir::cleanPath(CAppPaths::AppDir() + QStringLiteral("/.."));
    if (!path.startsWith(parent + QLatin1Char('/')))
        return path;
    return QStringLiteral("..") + path.mid(parent.size());
}
