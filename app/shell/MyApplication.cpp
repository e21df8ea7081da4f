#include "MyApplication.h"

#include "AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

namespace {

constexpr int kConnectWaitMs = 500;
constexpr int kReadWaitMs = 1000;

} // namespace

QString CMyApplication::GuardName(const QString &appDir)
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) {
        // Qt's fallback is a folder of this user's alone, never a shared one.
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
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
