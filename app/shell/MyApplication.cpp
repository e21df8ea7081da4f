#include "MyApplication.h"

#include "AppPaths.h"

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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kConnectWaitMs = 500;
constexpr int kReadWaitMs = 1000;

// Whether path is a folder of this user that nobody else may write to: in a
// folder others can write, another user may take the guard's name first.
bool GuardFolderIsTrusted(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString();
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return QString();
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0
        && (::chmod(native.constData(), S_IRWXU) != 0 || ::lstat(native.constData(), &st) != 0
            || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0))
        return QString();
    return folder;
}

} // namespace

QString CMyApplication::GuardName(const QString &appDir)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!GuardFolderIsTrusted(runtime))
        runtime = PrivateGuardFolder();
    if (runtime.isEmpty())
        return QString();
    QString root = QFileInfo(appDir + QStringLiteral("/..")).canonicalFilePath();
    if (root.isEmpty())
        root = QDir::cleanPath(appDir + QStringLiteral("/.."));
    // A digest keeps the name within a socket path's length.
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("%1/watchdesk-%2-%3").arg(runtime).arg(::getuid()).arg(QString::fromLatin1(digest));
}

CMyApplication::CMyApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    const QString name = GuardName(CAppPaths::AppDir());
    if (name.isEmpty()) {
        qWarning("No private folder for the single-instance guard: this start runs unguarded");
        return;
    }
    const QStringList args = arguments();
    {
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(kConnectWaitMs)) {
            QTextStream out(&socket);
            if (args.size() <= 1) {
                out << QString();
                out.flush();
                socket.flush();
                socket.waitForBytesWritten(kConnectWaitMs);
                m_bHandedOver = true;
                return;
            }
            for (const QString &arg : args) {
                if (arg == QLatin1String(kRestartArgument)) {
                    out << args.last();
                    out.flush();
                    socket.flush();
                }
            }
            socket.waitForBytesWritten(kConnectWaitMs);
        }
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CMyApplication::newLocalSocketConnection);
    if (!m_server->listen(name) && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by an instance that ended, or one that is ending after
        // a restart: this start takes the guard over.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
}

void CMyApplication::newLocalSocketConnection()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (socket->bytesAvailable() == 0)
        socket->waitForReadyRead(kReadWaitMs);
    QTextStream in(socket);
    QString word;
    in >> word;
    if (word != QLatin1String(kRestartArgument))
        emit resetApp(word);
    delete socket;
}
