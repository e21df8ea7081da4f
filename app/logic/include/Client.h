#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>

class QTcpSocket;
class QTimer;

// What the backup link needs of the main window.
class IBackupHost
{
public:
    virtual ~IBackupHost() = default;
    // Shows the backup button for the application's backup state.
    virtual void ChangeBackupBtnStatus() = 0;
    // Shows the modal wait message "Tip.Waite for backup process to quit!"
    // without a close button and returns once it is closed. The link emits
    // sig_QuitWaitOver when the message is to close; the host closes it then.
    virtual void ShowQuitWait(class CClient *client) = 0;
};

// watchdesk's side of the link to the backup program, an outside program
// listening on the loopback address: one-line text commands (start, pause,
// restart, quit) and one-line answers that set the application's backup
// state. The link is opened by a command and closed after every answer.
//
// Everything runs on the thread that owns the object (the GUI thread): the
// socket's signals arrive there, and a connect attempt blocks it for at most
// kConnectWaitMs.
class CClient : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 9800;
    static constexpr int kConnectWaitMs = 5000;
    // How long the quit's wait message waits for the backup program to go.
    static constexpr int kQuitWaitMs = 10000;

    // port: the setting that names the backup program's TCP port.
    explicit CClient(QObject *parent, IBackupHost *host = nullptr, quint16 port = kDefaultPort);
    ~CClient() override;

    // Creates the socket (once) and sets the backup state to "link
    // prepared"; connects nothing. Always true.
    bool StartBackUpProgress(bool unused = true);
    // Send the command; true when it was written (a closed link is opened
    // first, and a failed connect sends nothing).
    bool StartBackUpTimeRecord();
    bool PauseBackUpTimeRecord();
    bool RestartBackUpProgress();
    // Sends the quit command. When the link had to be opened again for it,
    // shows the wait message until the backup program goes (or kQuitWaitMs
    // passes). Always true.
    bool StopBackUpProgress();

    // Whether the link is open.
    bool IsOpen() const;
    // Tests: how long the quit's wait message waits.
    void SetQuitWaitMs(int wait_ms) { m_quitWaitMs = wait_ms; }
    // When the last quit command was sent (invalid before).
    QDateTime LastQuitTime() const { return m_quitTime; }

signals:
    void sig_QuitWaitOver();

public slots:
    void slot_OnDataReceive();
    void slot_OnDisconnect();

private:
    bool ConnectSocket();
    bool SendCommand(int command);
    bool Write(const QByteArray &bytes);
    void HandleAnswer(const QByteArray &line);
    void DropLink();

    IBackupHost *m_host;
    quint16 m_port;
    QTcpSocket *m_socket = nullptr;
    bool m_connected = true;
    QByteArray m_pending;
    QDateTime m_quitTime;
    QTimer *m_quitWait = nullptr;
    int m_quitWaitMs = kQuitWaitMs;
};
