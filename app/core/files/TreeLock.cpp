#include "TreeLock.h"

#include "AppPaths.h"
#include "AtomicFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRetryMs = 50;
// "<program> <pid>\n": a program name of a few letters and a process number.
constexpr int kMostHolderBytes = 128;
constexpr int kMostProgramChars = 64;
// Mends of the file's place within one try: each moves what stood there, or
// gives a mode back once, or finds the place changed by another program.
constexpr int kMostMends = 8;

// Never a link followed, never a wait for a FIFO's other end, never a
// terminal taken over.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

constexpr char kLinkInPlace[] = QT_TR_NOOP("Reason.a symbolic link stands in its place");
constexpr char kAnotherAccountsFile[] = QT_TR_NOOP("Reason.a file of another account stands in its place");
constexpr char kFileNotOpened[] = QT_TR_NOOP("Reason.a file this account may not open stands in its place");
constexpr char kMayBeHeld[] =
    QT_TR_NOOP("Reason.a program may hold it, and this account may not open it to try its lock");
constexpr char kLockNotTried[] = QT_TR_NOOP("Reason.its lock cannot be tried");

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether fd is still the file at path: a holder that gives the lock back
// removes its file, and a program that opened it just before must take the
// new one instead.
bool IsFileAt(int fd, const QByteArray &path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && SameFile(held, named);
}

bool ReadHolder(int fd, QString *program, qint64 *pid)
{
    char bytes[kMostHolderBytes];
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
    if (got <= 0)
        return false;
    const QList<QByteArray> words = QByteArray(bytes, static_cast<int>(got)).trimmed().split(' ');
    if (words.size() != 2 || words[0].isEmpty() || words[0].size() > kMostProgramChars)
        return false;
    for (const char c : words[0])
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
              || c == '-'))
            return false;
    bool ok = false;
    const qint64 number = words[1].size() <= 10 ? words[1].toLongLong(&ok) : 0;
    if (!ok || number <= 0)
        return false;
    *program = QString::fromLatin1(words[0]);
    *pid = number;
    return true;
}

QString SystemWord(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether this account may make and remove files in folder (a read-only file
// system says no as well).
bool MayWriteIn(const QByteArray &folder)
{
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Closes the descriptors it is given when it goes.
class Descriptors
{
public:
    Descriptors() = default;
    ~Descriptors()
    {
        for (const int fd : m_fds)
            if (fd >= 0)
                ::close(fd);
    }
    Descriptors(const Descriptors &) = delete;
    Descriptors &operator=(const Descriptors &) = delete;
    int Keep(int fd)
    {
        m_fds.push_back(fd);
        return fd;
    }

private:
    QList<int> m_fds;
};

} // namespace

CTreeLock::CTreeLock(QString program) : m_program(std::move(program)) {}

CTreeLock::~CTreeLock()
{
    Release();
}

QString CTreeLock::TreeRoot()
{
    const QString root = QDir::cleanPath(CAppPaths::AppDir() + QStringLiteral("/.."));
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return canonical.isEmpty() ? root : canonical;
}

QString CTreeLock::LockFile()
{
    return CAppPaths::UserDir() + QStringLiteral("/tree.lock");
}

CTreeLock::State CTreeLock::Take(int waitMs)
{
    if (m_state == State::Held)
        return m_state;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        m_state = TryOnce();
        if (m_state != State::Busy || deadline.hasExpired())
            return m_state;
        QThread::msleep(kRetryMs);
    }
}

CTreeLock::State CTreeLock::TryOnce()
{
    m_holderProgram.clear();
    m_holderPid = 0;
    m_problem.clear();
    m_found = CReason();
    const QByteArray users = QFile::encodeName(CAppPaths::UserDir());
    const QByteArray path = QFile::encodeName(LockFile());
    bool made = false;
    bool modeGivenBack = false;
    int mends = 0;
    for (;;) {
        // A new tree's User/ is made as the programs make it: private.
        if (::mkdir(users.constData(), S_IRWXU) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            m_problem = SystemWord(errno);
            return State::Unavailable;
        }
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | kOpenFlags, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            const int error = errno;
            State state = State::Unavailable;
            // Only a tree that cannot be written runs without the lock.
            if (MayWriteIn(users) && ++mends <= kMostMends)
                state = Mend(users, path, error, &modeGivenBack);
            if (state == State::NotTaken)
                continue;
            if (state == State::Unavailable)
                m_problem = SystemWord(error);
            if (made)
                ::rmdir(users.constData());
            return state;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                ReadHolder(fd, &m_holderProgram, &m_holderPid);
            else
                m_problem = SystemWord(error);
            ::close(fd);
            return error == EWOULDBLOCK ? State::Busy : State::Unavailable;
        }
        if (!IsFileAt(fd, path)) {
            ::close(fd);
            continue;
        }
        const QByteArray holder =
            m_program.toLatin1() + ' ' + QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        // A name that could not be written only leaves the holder untold.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.constData(), holder.size(), 0) != holder.size())
            ::ftruncate(fd, 0);
        m_fd = fd;
        m_path = path;
        m_madeUsers = m_madeUsers || made;
        return State::Held;
    }
}

CTreeLock::State CTreeLock::Mend(const QByteArray &users, const QByteArray &path, int error, bool *modeGivenBack)
{
    Descriptors fds;
    // What stands there, looked at once: every step below acts on it.
    const int place = fds.Keep(::open(path.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
    struct stat found {};
    if (place < 0 || ::fstat(place, &found) != 0)
        return errno == ENOENT ? State::NotTaken : State::Unavailable;

    CReason what;
    bool mayBeHeld = false;
    if (S_ISLNK(found.st_mode)) {
        what = CReason(kLinkInPlace);
    } else if (S_ISDIR(found.st_mode)) {
        what = CReason(AtomicFile::kFolderInPlace);
    } else if (found.st_uid == ::geteuid() && error == EACCES && !*modeGivenBack
               && (found.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR)) {
        // This account's own file, which no program of this account could
        // open either: its mode back, and it is locked as usual.
        *modeGivenBack = true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(place);
        if (::chmod(self.constData(), S_IRUSR | S_IWUSR) == 0)
            return State::NotTaken;
        what = CReason(kFileNotOpened);
        mayBeHeld = true;
    } else {
        what = CReason(found.st_uid == ::geteuid() ? kFileNotOpened : kAnotherAccountsFile);
        mayBeHeld = true;
    }

    // A file a program may hold is moved only while this one holds its lock,
    // taken on a descriptor open for reading; one that cannot be opened at
    // all (a socket) no program holds either.
    if (mayBeHeld) {
        const int reading = fds.Keep(::open(path.constData(), O_RDONLY | kOpenFlags));
        if (reading < 0 && errno != ENXIO) {
            m_found = what.Then(CReason(kMayBeHeld));
            return State::Blocked;
        }
        if (reading >= 0) {
            struct stat opened {};
            if (::fstat(reading, &opened) != 0 || !SameFile(opened, found))
                return State::NotTaken;
            if (::flock(reading, LOCK_EX | LOCK_NB) != 0) {
                if (errno == EWOULDBLOCK) {
                    ReadHolder(reading, &m_holderProgram, &m_holderPid);
                    return State::Busy;
                }
                m_found = what.Then(CReason(kLockNotTried, {}, SystemWord(errno)));
                return State::Blocked;
            }
        }
    }

    // Programs that mend the place wait for each other on User/'s own lock;
    // each moves only what it found there, and only holders remove a lock
    // file, so what is found is what is moved.
    const int folder = fds.Keep(::open(users.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder < 0 || ::flock(folder, LOCK_EX) != 0) {
        m_found = what.Then(CReason(AtomicFile::kNotMovedAside));
        return State::Blocked;
    }
    struct stat now {};
    if (::lstat(path.constData(), &now) != 0 || !SameFile(now, found))
        return State::NotTaken;
    // Where it went is reported with it, for whoever tells the damaged files.
    if (AtomicFile::SetAsideDamaged(LockFile(), what).isEmpty()) {
        m_found = what.Then(CReason(AtomicFile::kNotMovedAside));
        return State::Blocked;
    }
    return State::NotTaken;
}

void CTreeLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one takes a file on its way out.
    if (IsFileAt(m_fd, m_path))
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_state = State::NotTaken;
}
