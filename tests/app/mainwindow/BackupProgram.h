#pragma once

// A stand-in backup program on a free loopback port, for the tests of the
// main window's backup control and of the pages that drive it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <vector>

namespace apptest {

// Keeps what each connection sent; answers a quit by closing the link, as
// the program does when it ends.
class BackupProgram : public QObject
{
public:
    BackupProgram()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                sockets.push_back(socket);
                received.emplace_back();
                const size_t index = received.size() - 1;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] {
                    received[index] += socket->readAll();
                    if (received[index].endsWith("qprocess::quite\n") && !holdQuit)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    QByteArray All() const
    {
        QByteArray all;
        for (const QByteArray &r : received)
            all += r;
        return all;
    }
    bool WaitFor(const QByteArray &text)
    {
        return QTest::qWaitFor([&] { return All() == text; }, 30000);
    }
    void Answer(const QByteArray &text)
    {
        sockets.back()->write(text);
        sockets.back()->flush();
    }

    std::vector<QTcpSocket *> sockets;
    std::vector<QByteArray> received;
    // Set: a quit leaves the link open until the test drops it.
    bool holdQuit = false;

private:
    QTcpServer m_server;
};

} // namespace apptest
