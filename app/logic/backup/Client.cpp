/*
 * Sends one-line commands to a backup program over a local TCP link and turns its answers into the
 * shared backup state. A command opens the link if none is open, and a complete answer drops it
 * again, so a link normally serves one exchange. Quitting over a new link also has the host show a
 * wait, which sig_QuitWaitOver ends.
 */
#include "Client.h"

#include "AppClock.h"
#include "BackupAnswer.h"
#include "BackupCommand.h"
#include "GlobalAppData.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

CClient::CClient(QObject *parent, IBackupHost *host, quint16 port) : QObject(parent), m_host(host), m_port(port) {}

CClient::~CClient()
{
    // Only the link ends here; the socket is a child object, which QObject deletes later.
    if (m_socket)
        m_socket->abort();
}

bool CClient::StartBackUpProgress(bool)
{
    if (!m_socket) {
        m_socket = new QTcpSocket(this);
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
        m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        connect(m_socket, &QTcpSocket::readyRead, this, &CClient::slot_OnDataReceive);
        connect(m_socket, &QTcpSocket::disconnected, this, &CClient::slot_OnDisconnect);
    }
    // Nothing has been sent yet: only an answer moves the state on to running or paused.
    CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_STARTING;
    return true;
}

bool CClient::IsOpen() const
{
    return m_socket && m_connected && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool CClient::ConnectSocket()
{
    if (!m_socket)
        StartBackUpProgress();
    // Ends any leftover link first, and its unread bytes go too, so that half an old answer cannot
    // join the new one.
    m_socket->abort();
    m_pending.clear();
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port, QIODevice::ReadWrite);
    if (!m_socket->waitForConnected(kConnectWaitMs)) {
        m_socket->abort();
        return false;
    }
    m_connected = true;
    return true;
}

bool CClient::SendCommand(int command)
{
    QString text;
    PacketSendData(command, text);
    const QByteArray bytes = text.toLatin1();
    if (!IsOpen() && !ConnectSocket())
        return false;
    return Write(bytes);
}

// True means the socket accepted all the bytes, not that the backup program has read them.
bool CClient::Write(const QByteArray &bytes)
{
    // Handed to the system at once: the program may end right after a quit.
    const bool written = m_socket->write(bytes) == bytes.size();
    m_socket->flush();
    return written;
}

bool CClient::StartBackUpTimeRecord()
{
    return SendCommand(BACKUP_CMD_START);
}

bool CClient::PauseBackUpTimeRecord()
{
    return SendCommand(BACKUP_CMD_PAUSE);
}

bool CClient::RestartBackUpProgress()
{
    return SendCommand(BACKUP_CMD_RESTART);
}

bool CClient::StopBackUpProgress()
{
    QString text;
    PacketSendData(BACKUP_CMD_QUIT, text);
    const QByteArray bytes = text.toLatin1();
    if (IsOpen()) {
        Write(bytes);
        return true;
    }
    // With no program to reach there is nothing to stop, so this too counts as success.
    if (!ConnectSocket())
        return true;
    Write(bytes);
    m_quitTime = CAppClock::Now();
    if (!m_host)
        return true;
    // The message closes when the backup program drops the link, answers,
    // or takes too long: quitting never waits on it for ever.
    if (!m_quitWait) {
        m_quitWait = new QTimer(this);
        m_quitWait->setSingleShot(true);
        connect(m_quitWait, &QTimer::timeout, this, &CClient::sig_QuitWaitOver);
    }
    // Started before the host's wait, because its timeout is one of the ways that wait ends;
    // stopped afterwards so that it cannot fire late.
    m_quitWait->start(m_quitWaitMs);
    m_host->ShowQuitWait(this);
    m_quitWait->stop();
    return true;
}

void CClient::slot_OnDataReceive()
{
    if (!m_socket)
        return;
    // TCP may deliver an answer in pieces, so they gather here until the line feed arrives.
    m_pending += m_socket->readAll();
    QByteArray line;
    switch (TakeBackupAnswerLine(m_pending, line)) {
    case BACKUP_LINE_INCOMPLETE:
        return;
    case BACKUP_LINE_TOO_LONG:
        DropLink();
        return;
    case BACKUP_LINE_READY:
        // One answer per link: whatever followed the first line is discarded.
        m_pending.clear();
        HandleAnswer(line);
        return;
    }
}

void CClient::DropLink()
{
    // The next command opens the link again.
    m_socket->abort();
    m_connected = false;
    // Aborting a connected link has already run slot_OnDisconnect, so this signal can come twice
    // for one link.
    emit sig_QuitWaitOver();
}

void CClient::HandleAnswer(const QByteArray &line)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    bool changed = true;
    switch (BackupAnswerCommand(line)) {
    case BACKUP_CMD_START:
    case BACKUP_CMD_RESUME:
        app->Runtime().backupState = Sys_Runtime_Info::BACKUP_RUNNING;
        break;
    case BACKUP_CMD_PAUSE:
        app->Runtime().backupState = Sys_Runtime_Info::BACKUP_PAUSED;
        break;
    default:
        changed = false;
        break;
    }
    // Other commands leave the state alone but still end the link. It is dropped before the host
    // is told, so a command sent from that call opens a new one.
    DropLink();
    if (changed && m_host)
        m_host->ChangeBackupBtnStatus();
}

void CClient::slot_OnDisconnect()
{
    if (m_socket)
        m_socket->close();
    m_connected = false;
    emit sig_QuitWaitOver();
}
