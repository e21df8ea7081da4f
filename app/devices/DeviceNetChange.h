#pragma once

#include "DeviceNetProbe.h"
#include "LogicMsg.h"
#include "LoginInfo.h"

#include <KQSDKRecords.h>

#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>

#include <utility>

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

    // Replaces Ping for the re-addressing (tests).
    void SetPinger(DevicePinger pinger) { m_pinger = std::move(pinger); }
    // The interfaces the subnet test uses.
    const QList<QNetworkInterface> &Interfaces() const { return m_interfaces; }

    // The three actions do nothing without the device-management right.
    // The "Modify" button: the search table's row (its current row).
    void ChangeNetOfRow(int row);
    // A double click in the search table.
    void ChangeNetOfItem(QTableWidgetItem *item);
    // The re-addressing of every checked row. Blocks: a free address costs a
    // full echo wait.
    void SetIPC();

    // Message thread: the parked request and its answer.
    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response);
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response);

signals:
    void sig_ChangeDevInfoResult(int result, LOGININFO login, RQ_NET_CONFIGURE net);
    void sig_ChangeOverNetDevInfoResult(int result, LOGININFO login, RQ_CONFIG_NET_COMMON net);

public slots:
    void slot_ChangeDevInfoResult(int result, LOGININFO login, RQ_NET_CONFIGURE net);
    void slot_ChangeOverNetDevInfoResult(int result, LOGININFO login, RQ_CONFIG_NET_COMMON net);

private:
    void ChangeNet(int row, const QString &address);
    // Updates a row after an answer: column 3 when it still shows oldAddress,
    // column 4 when port is not negative, column 0 always.
    void UpdateRow(int row, const QString &oldAddress, const QString &newAddress, int port);

    QTableWidget *m_table;
    IDeviceNetHost *m_host;
    QList<QNetworkInterface> m_interfaces;
    DevicePinger m_pinger;
};
