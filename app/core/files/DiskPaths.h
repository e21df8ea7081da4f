#pragma once

#include <QString>
#include <cstdint>

// Path splitting and the volume queries of local recording. The volume
// queries look at the volume that holds the given path itself. Any thread.

// What GetDiskSpace measures.
enum fs_type : int {
    FS_TOTAL = 0,     // the volume's size
    FS_AVAILABLE = 1, // the space the program may still use
};

// Sets sizeMB to the measure of the volume of path (UTF-8), in MiB rounded
// down; other kinds leave it 0. False, sizeMB 0, when the path cannot be
// queried (null, missing, no permission).
bool GetDiskSpace(uint64_t &sizeMB, const char *path, fs_type kind);

// 0 when the volume of path has more than minimumMB MiB available, -2 when it
// has not, -1 when it cannot be queried.
int CheckDiskFreeSpace(const QString &path, uint64_t minimumMB);

// The mount point of the volume that holds path, in lower case; empty when
// the path cannot be queried.
QString GerDriverPath(const QString &path);

// Splits path after its last '/': dir keeps the slash. Without a '/', dir is
// empty and file the whole path.
void ParaseFileToDirFile(const QString &path, QString &dir, QString &file);

// A path under the parent of the program's folder, written relative to the
// program's folder: <app dir>/../Resources/x.png gives "../Resources/x.png".
// Other paths are returned as they are.
QString GetRelative(const QString &path);
