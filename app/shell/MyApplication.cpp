/*
 * Lets one instance per user and run-time tree answer for that tree. The constructor derives a
 * socket name and tries to reach an instance listening there: a plain start hands over and is
 * done, while a start with arguments goes on. TakeTree then settles through the tree's lock
 * whether this start may use the tree, and Listen makes it the instance that answers later starts
 * through newLocalSocketConnection. An empty m_guardName marks a start that does not listen.
 */
#include "MyApplication.h"

#include "AppPaths.h"
#include "InitLanguage.h"
#include "TreeLock.h"
#include "controls/TipsDlg.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Bounds the wait for a connection and for the written bytes, so that an instance which does not
// respond only delays this start.
constexpr int kConnectWaitMs = 500;
// Bounds how long the running instance's GUI thread waits for a caller that connects but sends
// nothing.
constexpr int kReadWaitMs = 1000;

// Whether path is a folder of this user that nobody else may write to: in a
// folder others can write, another user may take the guard's name first.
bool GuardFolderIsTrusted(const QString &path)
{
    struct stat st {};
    // An unset variable arrives here as an empty path and counts as unfit, like a folder that
    // cannot be examined.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // Mode 0700 or 0755 passes; 0775 fails for its group write bit.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether a local socket can be made at path: the address holds only so
// many bytes, and a longer path can be neither listened at nor reached.
bool FitsASocketAddress(const QString &path)
{
    // Strictly less, to leave room for the closing zero byte: with the 108 bytes of Linux the
    // longest path has 107. Encoded bytes count, not characters.
    return static_cast<size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

// The user's own folder for the guard when the runtime folder cannot be
// trusted: made owner-only, and checked after it is made, since it may have
// been there before (a link, or another user's folder). Empty when unfit.
QString PrivateGuardFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString folder = cache + QStringLiteral("/watchdesk-runtime");
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is no failure yet; the checks below decide whether it will do.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    struct stat st {};
    // lstat does not follow links, so a link under this name is not taken for a folder.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    // A folder of the user's own with mode 0755 is narrowed to 0700 and then examined again, since
    // a successful chmod alone does not prove the new mode. The second lstat has to come before
    // the last test, which reads the refreshed st.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0
        && (::chmod(native.constData(), S_IRWXU) != 0 || ::lstat(native.constData(), &st) != 0
            || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0))
        return QString();
    return folder;
}

} // namespace

QString CMyApplication::GuardName(const QString &appDir)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (GuardFolderIsTrusted(runtime)) {
        const QString name = GuardName(appDir, runtime, ::getuid());
        if (FitsASocketAddress(name))
            return name;
    }
    // Reached when the runtime folder is unfit and also when its path is too long for a socket.
    const QString folder = PrivateGuardFolder();
    if (folder.isEmpty())
        return QString();
    const QString name = GuardName(appDir, folder, ::getuid());
    return FitsASocketAddress(name) ? name : QString();
}

QString CMyApplication::GuardName(const QString &appDir, const QString &folder, uint uid)
{
    // The canonical path resolves links, so a tree reached by two paths gets one name. It is empty
    // when the path does not exist; cleanPath then works on the text alone and turns /opt/x/bin/..
    // into /opt/x.
    QString root = QFileInfo(appDir + QStringLiteral("/..")).canonicalFilePath();
    if (root.isEmpty())
        root = QDir::cleanPath(appDir + QStringLiteral("/.."));
    // A digest keeps the name within a socket path's length.
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // For the folder /run/user/1000 and uid 1000 this gives /run/user/1000/watchdesk-1000- and 16
    // hex digits, 46 characters in all.
    return QStringLiteral("%1/watchdesk-%2-%3").arg(folder).arg(uid).arg(QString::fromLatin1(digest));
}

CMyApplication::CMyApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    const QString name = GuardName(CAppPaths::AppDir());
    if (name.isEmpty()) {
        qWarning("No private folder for the single-instance guard, or none whose path leaves room for its "
                 "socket: this start runs unguarded");
        return;
    }
    const QStringList args = arguments();
    {
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(kConnectWaitMs)) {
            QTextStream out(&socket);
            // The list includes the program itself, so a size of 1 means no arguments. The empty
            // text sends no bytes: the connection alone is the message.
            if (args.size() <= 1) {
                out << QString();
                out.flush();
                socket.flush();
                socket.waitForBytesWritten(kConnectWaitMs);
                m_bHandedOver = true;
                return;
            }
            for (const QString &arg : args) {
                // A restart sends its last argument. When that is the restart argument itself, the
                // receiver ignores it; a different last word reaches the receiver's resetApp.
                // Either way this start goes on.
                if (arg == QLatin1String(kRestartArgument)) {
                    out << args.last();
                    out.flush();
                    socket.flush();
                }
            }
            socket.waitForBytesWritten(kConnectWaitMs);
        }
    }

    // Only kept for now: the instance being replaced may still be listening, and Listen comes once
    // the tree is held.
    m_guardName = name;
}

void CMyApplication::Listen()
{
    // Does nothing for a start without a guard name, nor on a second call.
    if (m_guardName.isEmpty() || m_server)
        return;
    const QString name = m_guardName;
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which applies it to the new socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CMyApplication::newLocalSocketConnection);
    if (!m_server->listen(name) && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by an instance that ended (or, on a tree that cannot
        // be locked, one that is ending after a restart): this start takes
        // the guard over.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
}

void CMyApplication::newLocalSocketConnection()
{
    // The socket is a child of the server; deleting it at the end keeps finished connections from
    // piling up until the server goes.
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    // A plain start closes without sending, which ends this wait early; the word stays empty and
    // resetApp is emitted with it.
    if (socket->bytesAvailable() == 0)
        socket->waitForReadyRead(kReadWaitMs);
    QTextStream in(socket);
    QString word;
    in >> word;
    if (word != QLatin1String(kRestartArgument))
        emit resetApp(word);
    delete socket;
}

namespace {

// Who holds the tree, as the standard error names it.
QString HolderWords(const CTreeLock &lock)
{
    return lock.HolderProgram().isEmpty()
        ? QStringLiteral("another program")
        : QStringLiteral("%1 (process %2)").arg(lock.HolderProgram()).arg(lock.HolderPid());
}

// To the standard error only: the tree's diagnostic log is another program's.
void TellOnStandardError(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int CMyApplication::TakeTree(CTreeLock &lock, const QStringList &arguments, int restartWaitMs)
{
    // Skips the program's own path, so that only a real argument makes this a restart.
    const bool restart = arguments.mid(1).contains(QLatin1String(kRestartArgument));
    const QString tree = CTreeLock::TreeRoot();
    // The first try does not wait, so the waiting message appears only when the tree is really in
    // use.
    CTreeLock::State state = lock.Take();
    if (state == CTreeLock::State::Busy && restart) {
        TellOnStandardError(QStringLiteral("The run-time tree %1 is in use by %2; this restart waits up to %3 s for "
                                           "it to end")
                                .arg(tree, HolderWords(lock))
                                .arg(restartWaitMs / 1000.0));
        // Replaces the first answer, so the switch treats whatever the wait ended with like the
        // result of a first try.
        state = lock.Take(restartWaitMs);
    }
    switch (state) {
    case CTreeLock::State::Held:
    case CTreeLock::State::NotTaken:
        return 0;
    case CTreeLock::State::Unavailable:
        qWarning().noquote() << QStringLiteral("The run-time tree %1 cannot be locked (%2): this start runs without "
                                               "the lock, so another program may use the tree meanwhile")
                                    .arg(tree, lock.Problem());
        return 0;
    case CTreeLock::State::Blocked:
        TellOnStandardError(QStringLiteral("The lock file %1 of the run-time tree %2 cannot be used (%3); this start "
                                           "ends and changes nothing. Remove it once no program uses the tree.")
                                .arg(CTreeLock::LockFile(), tree, lock.Found().English()));
        TipsDlg::Warn(nullptr, Tr("Tip.The lock file %1 of the run-time tree cannot be used: %2. Remove it once no "
                                  "program uses the tree, then start again.")
                                   .arg(CTreeLock::LockFile(), Tr(lock.Found())));
        return 1;
    case CTreeLock::State::Busy:
        break;
    }
    // Only Busy gets here: at once for an ordinary start, after the wait for a restart.
    TellOnStandardError(QStringLiteral("The run-time tree %1 is in use by %2; this start ends and changes nothing. "
                                       "End that program first.")
                            .arg(tree, HolderWords(lock)));
    // Without a known holder the text names no program and no process number.
    const QString text = lock.HolderProgram().isEmpty()
        ? Tr("Tip.The run-time tree %1 is in use by another program. One program at a time may use a tree, so "
             "this start ends and changes nothing. End that program first, then start again.")
              .arg(tree)
        : Tr("Tip.The run-time tree %1 is in use by %2 (process %3). One program at a time may use a tree, so "
             "this start ends and changes nothing. End that program first, then start again.")
              .arg(tree, lock.HolderProgram())
              .arg(lock.HolderPid());
    TipsDlg::Warn(nullptr, text);
    return 1;
}
