#pragma once
// What a save can meet at a file's place, made for real on the calling
// thread, which is to run the save: a folder in the file's place; the file,
// or the folder it is in, of a mode that does not let the thread write (root
// gives up its power over modes for the thread, as ReadsByMode.h does); and a
// full disk, a small tmpfs mounted on the file's folder with what the folder
// held and filled, in a mount namespace of the thread's own. Mounting needs
// root (CAP_SYS_ADMIN); where it cannot be done, Problem() says why and the
// case is skipped.

#include "AtomicFile.h"
#include "ReadsByMode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace wdtest {

enum class SaveCause { FolderInPlace, FileMayNotBeWritten, FolderMayNotBeWritten, NoSpaceLeft };

// Each cause with the reason a failed save tells for it.
struct SaveCauseCase
{
    SaveCause cause;
    const char *name;
    const char *reasonKey;
};

inline constexpr SaveCauseCase kSaveCauses[] = {
    {SaveCause::FolderInPlace, "a folder in its place", AtomicFile::kFolderInPlace},
    {SaveCause::FileMayNotBeWritten, "a file that may not be written", AtomicFile::kFileMayNotBeWritten},
    {SaveCause::FolderMayNotBeWritten, "a folder that may not be written", AtomicFile::kFolderMayNotBeWritten},
    {SaveCause::NoSpaceLeft, "no space left on the disk", AtomicFile::kNoSpaceLeft},
};

// Adds "cause: problem; " to the list of causes not made here, once.
inline void NoteNotMade(std::string &list, const char *cause, const std::string &problem)
{
    const std::string entry = std::string(cause) + ": " + problem + "; ";
    if (list.find(entry) == std::string::npos)
        list += entry;
}

// Makes the cause at path (which holds a file, or nothing) while it lives;
// the thread that made it is the one that meets it.
class SpoiltPlace
{
public:
    SpoiltPlace(SaveCause cause, const QString &path) :
        m_cause(cause), m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())),
        m_folder(QFileInfo(m_path).absolutePath())
    {
        m_before = Bytes(m_path);
        switch (cause) {
        case SaveCause::FolderInPlace:
            QFile::remove(m_path);
            if (!QDir().mkpath(m_path + QStringLiteral("/inside")))
                m_problem = "the folder could not be made";
            break;
        case SaveCause::FileMayNotBeWritten:
            LowerMode(m_path, 0400, W_OK);
            break;
        case SaveCause::FolderMayNotBeWritten:
            // No bits for others: the program makes an operator's folder that
            // has some owner-only again, which would let it write.
            LowerMode(m_folder, 0500, W_OK | X_OK);
            break;
        case SaveCause::NoSpaceLeft:
            FillADisk();
            break;
        }
    }

    ~SpoiltPlace()
    {
        m_byMode.reset();
        if (!m_lowered.empty())
            ::chmod(m_lowered.c_str(), m_mode);
        if (m_cause == SaveCause::FolderInPlace && QFileInfo(m_path).isDir())
            QDir(m_path).removeRecursively();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        // Joining a mount namespace takes the thread to its root.
        if (m_moved && ::setns(m_home, CLONE_NEWNS) == 0 && !m_cwd.empty() && ::chdir(m_cwd.c_str()) != 0)
            m_cwd.clear();
        if (m_home >= 0)
            ::close(m_home);
    }
    SpoiltPlace(const SpoiltPlace &) = delete;
    SpoiltPlace &operator=(const SpoiltPlace &) = delete;

    // Why the cause could not be made here; empty when it was.
    const std::string &Problem() const { return m_problem; }

    // Whether the place holds what it held once the cause was made: the
    // folder, or the file's bytes (nothing for a file that was not there).
    bool Unchanged() const
    {
        if (m_cause == SaveCause::FolderInPlace)
            return QFileInfo(m_path + QStringLiteral("/inside")).isDir();
        return Bytes(m_path) == m_before;
    }

private:
    // The file's bytes; "<none>" for no file.
    static QByteArray Bytes(const QString &path)
    {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return QByteArrayLiteral("<none>");
        return file.readAll();
    }

    void LowerMode(const QString &place, mode_t mode, int access)
    {
        const QByteArray name = QFile::encodeName(place);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) {
            m_problem = "nothing at " + place.toStdString();
            return;
        }
        m_mode = st.st_mode & 07777;
        if (::chmod(name.constData(), mode) != 0) {
            m_problem = std::string("chmod: ") + std::strerror(errno);
            return;
        }
        m_lowered = name.toStdString();
        m_byMode = std::make_unique<ThreadReadsByMode>();
        if (!m_byMode->ok())
            m_problem = "root kept its power over file modes";
        else if (::faccessat(AT_FDCWD, name.constData(), access, AT_EACCESS) == 0)
            m_problem = "the thread may still write there";
    }

    void FillADisk()
    {
        const QByteArray folder = QFile::encodeName(m_folder);
        struct stat st {};
        if (::stat(folder.constData(), &st) != 0) {
            m_problem = "no folder " + m_folder.toStdString();
            return;
        }
        // What the folder holds, put back on the small disk.
        std::vector<std::pair<QString, QByteArray>> files;
        QStringList folders;
        for (const QFileInfo &entry :
             QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                folders << entry.fileName();
            else if (entry.isFile() && !entry.isSymLink())
                files.emplace_back(entry.fileName(), Bytes(entry.filePath()));
        }
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            m_cwd = cwd;
        m_home = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_home < 0 || ::unshare(CLONE_NEWNS) != 0) {
            m_problem = std::string("no mount namespace of the thread's own (a full disk is made as root): ")
                + std::strerror(errno);
            return;
        }
        m_moved = true;
        // Nothing mounted here reaches the namespace the thread came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_problem = std::string("mount --make-rprivate /: ") + std::strerror(errno);
            return;
        }
        // The folder's owner and mode (octal) on the small disk.
        char options[96];
        std::snprintf(options, sizeof options, "size=1m,mode=%o,uid=%u,gid=%u",
                      static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                      static_cast<unsigned>(st.st_gid));
        if (::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
            m_problem = std::string("a small tmpfs cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        for (const QString &name : folders)
            QDir(m_folder).mkdir(name);
        for (const auto &file : files) {
            QFile out(QDir(m_folder).filePath(file.first));
            if (!out.open(QIODevice::WriteOnly) || out.write(file.second) != file.second.size()) {
                m_problem = "the folder's files do not fit the small disk";
                return;
            }
        }
        const int fd = ::open((folder + "/.filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'f');
        ssize_t written = 0;
        while (fd >= 0 && (written = ::write(fd, block.data(), block.size())) > 0) {
        }
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (fd < 0 || written >= 0 || error != ENOSPC)
            m_problem = std::string("the small disk could not be filled: ") + std::strerror(error);
    }

    SaveCause m_cause;
    QString m_path;
    QString m_folder;
    QByteArray m_before;
    std::string m_problem;
    std::unique_ptr<ThreadReadsByMode> m_byMode;
    std::string m_lowered;
    mode_t m_mode = 0;
    int m_home = -1;
    bool m_moved = false;
    bool m_mounted = false;
    std::string m_cwd;
};

} // namespace wdtest
