#include "AtomicFile.h"

#include "AppClock.h"
#include "AppPaths.h"
#include "KeptReports.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <tinyxml2.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether anything stands at place, a link (to anything or nothing) included.
bool StandsAt(const QString &place)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(place).constData(), &st) == 0;
}

// A free name beside path for what is set or kept aside:
// "<path>.broken-<yyyyMMdd-hhmmss>", with a number added when that is taken.
QString AsideName(const QString &path)
{
    const QString base = path + QStringLiteral(".broken-")
        + CAppClock::Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    for (int n = 1; StandsAt(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return target;
}

std::atomic<int> g_keptAsFound{0};

bool PathIsBelow(const QString &path, const QString &root)
{
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

// Where a save of path lands once every link on the way is followed: a save
// replaces the file a link names. Empty when that cannot be told (a chain of
// links too long, or a folder that does not exist).
QString SaveDestination(const QString &path)
{
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 16; ++hops) {
        const QFileInfo info(at);
        if (info.exists() && !info.isSymLink())
            return info.canonicalFilePath();
        if (!info.isSymLink()) {
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
        }
        // A link, perhaps to nothing yet: the save would make its target.
        if (info.exists())
            return info.canonicalFilePath();
        at = QDir::cleanPath(info.symLinkTarget());
    }
    return QString();
}

// Whether a save of a path inside the run-time tree would, through a link,
// write outside it (a link planted in the tree to make the program overwrite
// another file of its user's). Paths outside the tree are the operator's
// choice and pass.
bool LeavesTheTree(const QString &path)
{
    const QString treeRoot = QDir::cleanPath(CAppPaths::AppDir() + QStringLiteral("/.."));
    const QString canonicalRoot = QFileInfo(treeRoot).canonicalFilePath();
    const QString lexical = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!PathIsBelow(lexical, treeRoot) && !PathIsBelow(lexical, canonicalRoot))
        return false;
    return !PathIsBelow(SaveDestination(path), canonicalRoot);
}

AtomicFile::detail::KeptReports<AtomicFile::FailedSave, AtomicFile::kKeptDamageReports> &FailedSaves()
{
    static AtomicFile::detail::KeptReports<AtomicFile::FailedSave, AtomicFile::kKeptDamageReports> reports;
    return reports;
}

// Whether this thread may write at path (mode W_OK) or, for a folder, make
// and rename files in it (W_OK | X_OK): judged by the rights the thread has,
// which is what the save's own calls meet.
bool MayWrite(const QString &path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// The system's words for an error number.
QString SystemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const char kNotOpened[] = QT_TR_NOOP("Reason.it cannot be made or opened for writing");
const char kNotWrittenWhole[] = QT_TR_NOOP("Reason.it could not be written whole");
const char kNotWritten[] = QT_TR_NOOP("Reason.it could not be written");

// Why a save of path through file failed: told from what stands at the place
// the save goes to and what the system said (systemError, the error number
// of the call that failed), with the system's words as the detail; else the
// reason of the step that failed (step).
CReason SaveFailure(const QString &path, const QSaveFile &file, int systemError, const char *step)
{
    const QString destination = SaveDestination(path);
    const QFileInfo at(destination.isEmpty() ? path : destination);
    if (at.isDir())
        return CReason(AtomicFile::kFolderInPlace);
    if (at.exists() && !MayWrite(at.absoluteFilePath(), W_OK)) {
        const int refused = errno;
        return CReason(AtomicFile::kFileMayNotBeWritten, {}, SystemWords(refused));
    }
    const QString folder = at.absolutePath();
    if (QFileInfo(folder).isDir() && !MayWrite(folder, W_OK | X_OK)) {
        const int refused = errno;
        return CReason(AtomicFile::kFolderMayNotBeWritten, {}, SystemWords(refused));
    }
    // A write cut short sets no error of the file's own.
    const QString words = file.error() != QFileDevice::NoError ? file.errorString() : SystemWords(systemError);
    if (systemError == ENOSPC || systemError == EDQUOT)
        return CReason(AtomicFile::kNoSpaceLeft, {}, words);
    switch (file.error()) {
    case QFileDevice::NoError:
        return CReason(step, {}, words);
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return CReason(kNotOpened, {}, words);
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
    case QFileDevice::ResourceError:
        return CReason(kNotWrittenWhole, {}, words);
    case QFileDevice::RenameError:
        return CReason(QT_TR_NOOP("Reason.the new file could not take its place"), {}, words);
    default:
        return CReason(kNotWritten, {}, words);
    }
}

} // namespace

namespace AtomicFile {

FilesKeptAsFound::FilesKeptAsFound()
{
    ++g_keptAsFound;
}

FilesKeptAsFound::~FilesKeptAsFound()
{
    --g_keptAsFound;
}

bool FilesAreKeptAsFound()
{
    return g_keptAsFound.load() > 0;
}

bool NotSaved(const QString &path, const CReason &reason, CReason *error)
{
    qWarning().noquote() << QStringLiteral("File %1 not saved: %2").arg(path, reason.English());
    if (error)
        *error = reason;
    FailedSave failure;
    failure.path = path;
    failure.reason = reason;
    FailedSaves().Add(failure);
    return false;
}

bool Write(const QString &path, const QByteArray &data, bool privateFile, CReason *error)
{
    if (FilesAreKeptAsFound())
        return NotSaved(path, CReason(QT_TR_NOOP("Reason.files are kept as they are found")), error);
    if (LeavesTheTree(path))
        return NotSaved(
            path, CReason(QT_TR_NOOP("Reason.the file is a symbolic link out of the run-time tree")), error);
    QSaveFile file(path);
    // A file this thread may not write is not replaced (Qt's own check asks
    // for the process's real user's rights; the save's calls meet this
    // thread's).
    const QString destination = SaveDestination(path);
    const QFileInfo existing(destination.isEmpty() ? path : destination);
    if (existing.exists() && !existing.isDir() && !MayWrite(existing.absoluteFilePath(), W_OK)) {
        const int systemError = errno;
        return NotSaved(path, CReason(kFileMayNotBeWritten, {}, SystemWords(systemError)), error);
    }
    // Unbuffered, so a short write (full disk) shows in write()'s result
    // rather than being lost in the buffer flush inside commit(). The error
    // number is taken at once, before any other call changes it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int systemError = errno;
        return NotSaved(path, SaveFailure(path, file, systemError, kNotOpened), error);
    }
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size()) {
        const int systemError = errno;
        const CReason reason = SaveFailure(path, file, systemError, kNotWrittenWhole);
        file.cancelWriting();
        return NotSaved(path, reason, error);
    }
    if (!file.commit()) {
        const int systemError = errno;
        return NotSaved(path, SaveFailure(path, file, systemError, kNotWritten), error);
    }
    return true;
}

bool SaveXml(const tinyxml2::XMLDocument &doc, const QString &path, bool privateFile, CReason *error)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating NUL.
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    return Write(path, QByteArray(printer.CStr(), size), privateFile, error);
}

QString SetAside(const QString &path)
{
    // Looked at and moved without following a link: a link to nothing is
    // moved as well, and nothing is ever moved over what stands at the target.
    if (FilesAreKeptAsFound() || !StandsAt(path))
        return QString();
    const QString target = AsideName(path);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS) && !StandsAt(target))
        moved = ::rename(from.constData(), to.constData());
    return moved == 0 ? target : QString();
}

bool KeepCopy(const QString &path, const QString &copy)
{
    if (FilesAreKeptAsFound())
        return false;
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(copy);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    // A disk that takes no second link (or one refused to this account):
    // the bytes, under a name of their own.
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat opened {};
    const int out = ::fstat(in, &opened) == 0 && S_ISREG(opened.st_mode)
        ? ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, opened.st_mode & 07777)
        : -1;
    // The file's own mode, whatever the process's mask.
    bool copied = out >= 0 && ::fchmod(out, opened.st_mode & 07777) == 0;
    char buffer[64 * 1024];
    while (copied) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            copied = errno == EINTR;
            continue;
        }
        for (ssize_t sent = 0; copied && sent < got;) {
            const ssize_t put = ::write(out, buffer + sent, static_cast<size_t>(got - sent));
            if (put > 0)
                sent += put;
            else
                copied = put < 0 && errno == EINTR;
        }
    }
    copied = copied && ::fsync(out) == 0;
    if (out >= 0)
        copied = ::close(out) == 0 && copied;
    ::close(in);
    if (!copied && out >= 0)
        ::unlink(to.constData());
    return copied;
}

QString KeepCopyAside(const QString &path)
{
    if (FilesAreKeptAsFound() || !StandsAt(path))
        return QString();
    const QString target = AsideName(path);
    return KeepCopy(path, target) ? target : QString();
}

std::uint64_t LastFailedSave()
{
    return FailedSaves().Last();
}

std::vector<FailedSave> FailedSavesSince(std::uint64_t since)
{
    return FailedSaves().Since(since);
}

CReason WholeFileProblem(const QString &path, std::int64_t maxBytes, bool *missing)
{
    const QFileInfo info(path);
    if (missing)
        *missing = !info.exists() && !info.isSymLink();
    if (!info.exists())
        return info.isSymLink() ? CReason(QT_TR_NOOP("Reason.a link to nothing")) : CReason();
    if (info.isDir())
        return CReason(kFolderInPlace);
    if (!info.isFile())
        return CReason(QT_TR_NOOP("Reason.not a regular file"));
    if (info.size() > maxBytes)
        return CReason(QT_TR_NOOP("Reason.%1 bytes, over the cap of %2"),
                       {QString::number(info.size()), QString::number(maxBytes)});
    if (info.size() == 0)
        return CReason(kEmptyFile);
    return CReason();
}

} // namespace AtomicFile
