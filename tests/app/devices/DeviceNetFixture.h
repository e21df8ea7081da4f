#pragma once
// What the network-change tests share: the store with LAN search results, a
// search table, a device page that records what it is asked to show, a
// recorder of the requests the configuration handle sends, the device page's
// place in the dispatch, and the logic started on the system's network
// plug-in.

#include "AppMsgDispatch.h"
#include "AppReceivers.h"
#include "ConfigureHandle.h"
#include "DeviceNetAnswers.h"
#include "DeviceNetChange.h"
#include "DispatchConfigureHost.h"
#include "FixedText.h"
#include "LogicBootstrap.h"
#include "LoginInText.h"
#include "PluginTree.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace devicenettest {

// The device page's side: answers the change-network dialog as told.
class PageRecorder : public IDeviceNetHost {
public:
    bool EditDeviceNet(const _DEVICE_INFO &device, RQ_NET_CONFIGURE &net, QString &user,
                       QString &password) override
    {
        dialogs << QString::fromUtf8(FixedText::Get(device.address));
        if (!accept)
            return false;
        net = newNet;
        user = this->user;
        password = this->password;
        return true;
    }
    void ShowNetNotice(const QString &key) override { notices << key; }
    void ShowNetTip(const QString &key) override { tips << key; }

    bool accept = true;
    RQ_NET_CONFIGURE newNet{};
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("123456");
    QStringList dialogs, notices, tips;
};

// The main window's side of the configuration handle: keeps every request.
class RequestRecorder : public IConfigureHost {
public:
    void SendLogicMsg(Inner_Msg &msg) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        msg.seq = ++m_seq;
        m_sent.push_back(msg);
    }
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override { }
    void LoginDevice(long) override { }
    std::vector<Inner_Msg> Sent() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }

private:
    mutable std::mutex m_mutex;
    uint32_t m_seq = 0;
    std::vector<Inner_Msg> m_sent;
};

// The device page's place in the dispatch: the answers to the network
// changes go through the page's own entry (CDeviceNetAnswers) to the change;
// the ends of a LAN search's families are counted.
class NetAnswerReceiver : public IDeviceManageReceiver {
public:
    explicit NetAnswerReceiver(CDeviceNetChange &change) : m_answers(change) { }
    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response) override
    {
        m_answers.OnChangeNetDevinfo(request, response);
    }
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response) override
    {
        m_answers.OnChangeOverNetDevinfo(request, response);
    }
    void OnSearchResult(int result, int, int family) override
    {
        if (family >= 0 && result == 0)
            ++searchesDone;
    }
    // What the page does as it closes: no answer reaches the change after this.
    void StopAnswers() { m_answers.Stop(); }

    std::atomic<int> searchesDone{0};

private:
    CDeviceNetAnswers m_answers;
};

// The logic on the plug-ins of the tree's catalogue as the main window starts
// it, without decode ports or a renderer, handing its messages to dispatch;
// its stop waits for every thread. Null when it did not start.
inline std::unique_ptr<CLogicBootstrap> StartLogic(CAppMsgDispatch &dispatch)
{
    CLogicBootstrap::Steps steps;
    steps.createDecodeChannels = [] {};
    steps.createRenderer = [] {};
    steps.destroyDecodeChannels = [] {};
    steps.stopWaitMs = -1;
    auto logic = std::make_unique<CLogicBootstrap>(dispatch, nullptr, std::move(steps));
    if (!logic->Start())
        return nullptr;
    return logic;
}

inline LOGININFO LoginOf(const Inner_Msg &msg)
{
    LOGININFO login;
    std::memcpy(&login, msg.text + kLoginInText, sizeof login);
    return login;
}

// A LAN search result as the plug-ins report it.
inline Qon_DevSearchInfo SearchResult(const char *ip, int port, int family, int type,
                                      const char *password = "")
{
    Qon_DevSearchInfo info{};
    FixedText::Copy(info.ip, ip);
    FixedText::Copy(info.userName, "admin");
    FixedText::Copy(info.password, password);
    FixedText::Copy(info.mac, "00:11:22:33:44:55");
    info.port = port;
    info.vendor = family;
    info.deviceType = type;
    FixedText::Copy(info.net.deviceName, "cam");
    const uint8_t mask[4] = {255, 255, 0, 0}, gateway[4] = {192, 168, 9, 1};
    std::memcpy(info.net.netmask, mask, 4);
    std::memcpy(info.net.gateway, gateway, 4);
    info.net.tcpPort = uint32_t(port);
    return info;
}

// A search table row as the device page fills it.
inline int AddSearchRow(QTableWidget &table, const QString &ip, int port, bool checked,
                        const QString &family = QStringLiteral("Dev.KQ"),
                        const QString &type = QStringLiteral("IPC"))
{
    const int row = table.rowCount();
    table.insertRow(row);
    auto *check = new QTableWidgetItem(ip);
    check->setFlags(check->flags() | Qt::ItemIsUserCheckable);
    check->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    table.setItem(row, SEARCH_COL_CHECK, check);
    table.setItem(row, SEARCH_COL_FAMILY, new QTableWidgetItem(family));
    table.setItem(row, SEARCH_COL_TYPE, new QTableWidgetItem(type));
    table.setItem(row, SEARCH_COL_ADDRESS, new QTableWidgetItem(ip));
    table.setItem(row, SEARCH_COL_PORT, new QTableWidgetItem(QString::number(port)));
    return row;
}

inline QString Cell(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Processes events until done holds; false after a minute (a fault, not a speed limit).
template <class Done>
bool WaitFor(Done done)
{
    return QTest::qWaitFor(done, 60000);
}

constexpr int kOwnFamily = 0;
constexpr int kIpCamera = 2;
constexpr int kRecorder = 1;

} // namespace devicenettest
