#include "TreeLock.h"

#include "AppPaths.h"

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
    const QByteArray users = QFile::encodeName(CAppPaths::UserDir());
    const QByteArray path = QFile::encodeName(LockFile());
    bool made = false;
    for (;;) {
        // A new tree's User/ is made as the programs make it: private.
        if (::mkdir(users.constData(), S_IRWXU) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            m_problem = SystemWord(errno);
            return State::Unavailable;
        }
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            m_problem = SystemWord(errno);
            if (made)
                ::rmdir(users.constData());
            return State::Unavailable;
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
        m_users = made ? users : QByteArray();
        return State::Held;
    }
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
    // Only when it stayed empty.
    if (!m_users.isEmpty())
        ::rmdir(m_users.constData());
    m_users.clear();
    m_state = State::NotTaken;
}
