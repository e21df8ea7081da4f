#pragma once

#include "DeviceNetProbe.h"
#include "LoginInfo.h"

#include <KQSDKRecords.h>

#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

class QTableWidget;
class QTableWidgetItem;
struct _DEVICE_INFO;

// What the network changes need of the device page. All calls on the GUI
// thread.
class IDeviceNetHost {
public:
    virtual ~IDeviceNetHost() = default;
    // Opens the change-network dialog for a searched device; true when the
    // operator accepted it, with the new network record and the login filled.
    virtual bool EditDeviceNet(const _DEVICE_INFO &device, RQ_NET_CONFIGURE &net, QString &user,
                               QString &password) = 0;
    // A modal notice titled "System.Prompt", OK only; key is a language key.
    virtual void ShowNetNotice(const QString &key) = 0;
    // The main window's passing tip; key is a language key.
    virtual void ShowNetTip(const QString &key) = 0;
};

// The search table's columns these changes read and write.
enum DeviceSearchColumn {
    SEARCH_COL_CHECK = 0, // check box; shows the address
    SEARCH_COL_FAMILY = 1,
    SEARCH_COL_TYPE = 2,
    SEARCH_COL_ADDRESS = 3,
    SEARCH_COL_PORT = 4,
};

// The network change of one searched device (request 273) and the one-click
// re-addressing of the own family's IP cameras (request 274), with their
// answers, on the device page's search table. Lives on the GUI thread; the
// answers arrive on the message thread, where the On… calls only copy and
// emit, and the table changes in the queued slots.
class CDeviceNetChange : public QObject {
    Q_OBJECT
public:
    // The search table and the host must outlive this object, and whoever
    // hands it answers stops doing so before destroying it. The computer's
    // interfaces are read once, here.
    CDeviceNetChange(QTableWidget *searchTable, IDeviceNetHost *host, QObject *parent = nullptr);
    // Ends a re-addressing that runs: waits for its current echo at most.
    ~CDeviceNetChange() override;

    // Replaces Ping for the re-addressing (tests); called on its worker.
    void SetPinger(DevicePinger pinger) { m_pinger = std::move(pinger); }
    // The interfaces the subnet test uses.
    const QList<QNetworkInterface> &Interfaces() const { return m_interfaces; }

    // The three actions do nothing without the device-management right.
    // The "Modify" button: the search table's row (its current row).
    void ChangeNetOfRow(int row);
    // A double click in the search table.
    void ChangeNetOfItem(QTableWidgetItem *item);
    // The re-addressing of every checked row. The echoes that look for free
    // addresses run on a worker thread (a free address costs a full echo
    // wait); each row's outcome (its request, or its notice) comes back on
    // this thread in row order, then sig_SetIPCDone. Nothing happens while
    // a re-addressing runs.
    void SetIPC();
    bool IsSettingIPC() const { return m_ipcRunning; }

    // Message thread: the answer's result to request 273 or 274, with the
    // login and network records the request carried.
    void NetChangeAnswered(int result, const LOGININFO &login, const RQ_NET_CONFIGURE &net);
    void OverNetChangeAnswered(int result, const LOGININFO &login, const RQ_CONFIG_NET_COMMON &net);

signals:
    void sig_SetIPCDone();
    void sig_ChangeDevInfoResult(int result, LOGININFO login, RQ_NET_CONFIGURE net);
    void sig_ChangeOverNetDevInfoResult(int result, LOGININFO login, RQ_CONFIG_NET_COMMON net);

public slots:
    void slot_ChangeDevInfoResult(int result, LOGININFO login, RQ_NET_CONFIGURE net);
    void slot_ChangeOverNetDevInfoResult(int result, LOGININFO login, RQ_CONFIG_NET_COMMON net);

private:
    // One checked row of a re-addressing.
    struct IpcJob {
        int row = 0;
        bool ours = false; // an IP camera of the own family
        Qon_DevSearchInfo found{};
    };
    // Worker thread: the echoes and the outcomes, posted back in order.
    void SetIPCWork(std::vector<IpcJob> jobs, std::array<uint8_t, 3> host, bool hostIsIpv4);
    // This thread: one row's outcome.
    void FinishIPCRow(bool sent, RQ_CONFIG_NET_COMMON net, LOGININFO login, const QString &notice);
    void JoinIPCWorker();

    void ChangeNet(int row, const QString &address);
    // Updates a row after an answer: column 3 when it still shows oldAddress,
    // column 4 when port is not negative, column 0 always.
    void UpdateRow(int row, const QString &oldAddress, const QString &newAddress, int port);

    QTableWidget *m_table;
    IDeviceNetHost *m_host;
    QList<QNetworkInterface> m_interfaces;
    DevicePinger m_pinger;
    std::thread m_ipcWorker;
    std::atomic<bool> m_ipcStop{false};
    bool m_ipcRunning = false;
};
