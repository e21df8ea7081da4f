// The backup program link against a small local server standing in for the
// backup program: commands, the states their answers set, the link closed
// after every answer, and a quit that never waits for ever.
#include "BackupAnswer.h"
#include "BackupCommand.h"
#include "Client.h"
#include "GlobalAppData.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the host the client reports to. Both calls leave a count, so a test can also prove
// that something did not happen, such as a quit that went through without any wait.
class RecordingBackupHost : public IBackupHost
{
public:
    void ChangeBackupBtnStatus() override { ++buttonChanges; }
    void ShowQuitWait(CClient *client) override
    {
        // Counted before blocking. The signal is connected before the loop starts, so a wait that
        // ends while the loop runs is not missed. Nothing else ends the loop: without
        // sig_QuitWaitOver the test would hang here.
        ++waits;
        QEventLoop loop;
        QObject::connect(client, &CClient::sig_QuitWaitOver, &loop, &QEventLoop::quit);
        loop.exec();
    }
    int buttonChanges = 0;
    int waits = 0;
};

// The backup program's side: takes connections and keeps what each sent.
class BackupServer : public QObject
{
public:
    BackupServer()
    {
        // Port 0 lets the system pick a free port, which Port() then reports to the client under
        // test.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied until it yields null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Both vectors grow together, so one index names the same connection in each. The
                // reader captures the index and not a reference, because a later emplace_back may
                // move the strings. The sockets are children of m_server and are deleted with it.
                sockets.push_back(socket);
                received.emplace_back();
                const size_t index = received.size() - 1;
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket, index] { received[index] += socket->readAll(); });
            }
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    // Waits for the text on the latest connection (at least count connections).
    bool WaitFor(size_t count, const QByteArray &text)
    {
        // Compares everything the connection has sent since it opened, not just the latest piece.
        // Waiting this way also runs the event loop, which client and server share.
        return QTest::qWaitFor([&] { return received.size() >= count && received[count - 1] == text; }, 30000);
    }
    bool Answer(const QByteArray &text)
    {
        // Needs at least one connection, so callers wait for a command first.
        QTcpSocket *socket = sockets.back();
        return socket->write(text) == text.size() && socket->flush();
    }
    bool PeerClosed() const { return sockets.back()->state() != QAbstractSocket::ConnectedState; }

    std::vector<QTcpSocket *> sockets;
    std::vector<QByteArray> received;

private:
    QTcpServer m_server;
};

class BackupClientTest : public ::testing::Test
{
protected:
    // The state lives in a process-wide instance, so every test sets its starting value and drops
    // the instance afterwards.
    void SetUp() override { CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_STOPPED; }
    void TearDown() override { CGlobalAppData::UnInstance(); }
    static int State() { return CGlobalAppData::Instance()->Runtime().backupState.load(); }
};

TEST_F(BackupClientTest, EachCommandIsALineAndEachAnswerSetsTheStateItNames)
{
    BackupServer server;
    RecordingBackupHost host;
    CClient client(nullptr, &host, server.Port());
    ASSERT_TRUE(client.StartBackUpProgress());
    // Starting only moves the state. The server sees its first connection with the first command
    // below.
    EXPECT_EQ(State(), Sys_Runtime_Info::BACKUP_STARTING);
    EXPECT_TRUE(server.sockets.empty());

    struct Row
    {
        std::function<bool()> command;
        const char *sent;
        std::vector<QByteArray> answer; // in the pieces the reads return
        int state;                      // -1: unchanged
    };
    // The rows run in order on one client, so each starts from the state the row above left: 2, 3,
    // 2, 3, still 3 after the restart, then 2. The last row shows that a line naming no known
    // command also gives 2.
    const Row rows[] = {
        {[&] { return client.StartBackUpTimeRecord(); }, "qprocess::start\n", {"qprocess::start\n"}, 2},
        {[&] { return client.PauseBackUpTimeRecord(); }, "qprocess::pause\n", {"qprocess::pa", "use\n"}, 3},
        {[&] { return client.StartBackUpTimeRecord(); }, "qprocess::start\n", {"qprocess::resum\n"}, 2},
        {[&] { return client.PauseBackUpTimeRecord(); }, "qprocess::pause\n", {"qprocess::pause\n"}, 3},
        {[&] { return client.RestartBackUpProgress(); }, "qprocess::restart\n", {"qprocess::restart\n"}, -1},
        {[&] { return client.StartBackUpTimeRecord(); }, "qprocess::start\n", {"something else\n"}, 2},
    };
    size_t connections = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sent);
        const int before = State();
        const int changes = host.buttonChanges;
        ASSERT_TRUE(row.command());
        // Every command opens the link afresh: the last answer closed it.
        ++connections;
        ASSERT_TRUE(server.WaitFor(connections, row.sent));
        for (size_t i = 0; i < row.answer.size(); ++i) {
            ASSERT_TRUE(server.Answer(row.answer[i]));
            if (i + 1 < row.answer.size()) {
                // A part of a line is no answer yet.
                QTest::qWait(0);
                // The first piece must have left the server before the second is written, or both
                // could arrive as one read. After "qprocess::pa" the state is still the 2 of the
                // row before.
                ASSERT_TRUE(QTest::qWaitFor([&] { return server.sockets.back()->bytesToWrite() == 0; }));
                EXPECT_EQ(State(), before);
            }
        }
        // The server never disconnects in this test, so a closed peer means the client dropped the
        // link after the complete line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.PeerClosed(); }, 30000));
        EXPECT_FALSE(client.IsOpen());
        EXPECT_EQ(State(), row.state < 0 ? before : row.state);
        EXPECT_EQ(host.buttonChanges, changes + (row.state < 0 ? 0 : 1));
    }
    EXPECT_EQ(server.sockets.size(), connections);
}

TEST_F(BackupClientTest, AnAnswerWithoutItsLineFeedBeyondTheBoundDropsTheLink)
{
    BackupServer server;
    RecordingBackupHost host;
    CClient client(nullptr, &host, server.Port());
    client.StartBackUpProgress();
    ASSERT_TRUE(client.PauseBackUpTimeRecord());
    ASSERT_TRUE(server.WaitFor(1, "qprocess::pause\n"));
    // No line feed ever comes, so the client cannot find an answer in these bytes and has to give
    // up by length alone.
    ASSERT_TRUE(server.Answer(QByteArray(kBackupAnswerMaxBytes + 10, 'q')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.PeerClosed(); }, 30000));
    EXPECT_EQ(State(), Sys_Runtime_Info::BACKUP_STARTING);
    EXPECT_EQ(host.buttonChanges, 0);
}

TEST_F(BackupClientTest, WithoutTheBackupProgramCommandsFailAndQuitGoesOn)
{
    quint16 port;
    {
        // Listening and then leaving the scope yields a port number that was free a moment ago and
        // that nobody listens on now.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    RecordingBackupHost host;
    CClient client(nullptr, &host, port);
    client.StartBackUpProgress();
    // A value other than the one starting sets, so that a failed command touching the state would
    // show.
    CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_PAUSED;
    EXPECT_FALSE(client.StartBackUpTimeRecord());
    EXPECT_FALSE(client.PauseBackUpTimeRecord());
    EXPECT_FALSE(client.RestartBackUpProgress());
    EXPECT_EQ(State(), Sys_Runtime_Info::BACKUP_PAUSED);
    // Quitting still succeeds when no link can be opened: there is nobody to wait for, and no quit
    // time is recorded.
    EXPECT_TRUE(client.StopBackUpProgress());
    EXPECT_EQ(host.waits, 0);
    EXPECT_FALSE(client.LastQuitTime().isValid());
}

TEST_F(BackupClientTest, QuitOnAnOpenLinkReturnsAtOnceAndOnAClosedOneWaitsForTheProgramToGo)
{
    BackupServer server;
    RecordingBackupHost host;
    CClient client(nullptr, &host, server.Port());
    client.StartBackUpProgress();

    // Open link: written, no wait message.
    ASSERT_TRUE(client.StartBackUpTimeRecord());
    ASSERT_TRUE(server.WaitFor(1, "qprocess::start\n"));
    ASSERT_TRUE(client.IsOpen());
    EXPECT_TRUE(client.StopBackUpProgress());
    EXPECT_EQ(host.waits, 0);
    // The quit is appended to the text of the first connection, which proves that the open link
    // was reused.
    ASSERT_TRUE(server.WaitFor(1, "qprocess::start\nqprocess::quite\n"));
    server.sockets.back()->disconnectFromHost();
    // The client must have noticed the disconnect, or the next quit would still be written to the
    // old link.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.IsOpen(); }, 30000));

    // Closed link: opened again for the quit; the wait message closes when
    // the backup program drops the link.
    bool dropped = false;
    // StopBackUpProgress blocks in the host's nested loop, so the server's part has to be queued
    // beforehand. It runs once events are processed, waits for the second connection and then
    // drops it.
    QTimer::singleShot(0, &server, [&] {
        if (server.WaitFor(2, "qprocess::quite\n")) {
            server.sockets.back()->disconnectFromHost();
            dropped = true;
        }
    });
    EXPECT_TRUE(client.StopBackUpProgress());
    EXPECT_TRUE(dropped);
    EXPECT_EQ(host.waits, 1);
    EXPECT_TRUE(client.LastQuitTime().isValid());

    // A backup program that neither answers nor goes: the wait ends on its own.
    client.SetQuitWaitMs(50);
    EXPECT_TRUE(client.StopBackUpProgress());
    EXPECT_EQ(host.waits, 2);
    // The quit did reach the server on a third connection, which the server left open; only the 50
    // ms limit ended the wait.
    ASSERT_TRUE(server.WaitFor(3, "qprocess::quite\n"));
}

} // namespace
