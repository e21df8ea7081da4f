/*
 * Changes the network settings of devices in the search table, in two ways. ChangeNet edits one
 * device through the host's dialog; SetIPC gives the checked cameras free addresses in the
 * computer's network, with a worker thread doing the pings. Requests go out through
 * CConfigureHandle together with a LOGININFO that carries the row and old address. The answers
 * come back through the Answered methods, whose queued signals lead to slots that update store and
 * table. The worker never touches the table: it gets copies and posts its results to this object.
 */
#include "DeviceNetChange.h"

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DeviceTypes.h"
#include "FixedText.h"
#include "PluginCodes.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTableWidget>

#include <cstring>
#include <strings.h>
#include <system_error>

namespace {

// Host numbers the re-addressing tries inside the computer's /24 network.
constexpr int kFirstFreeHostCandidate = 2;
// Exclusive, so the last host tried is 254; 255 is the broadcast address of a /24 network.
constexpr int kHostNumberEnd = 255;

bool NetChangeAllowed()
{
    return CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE);
}

// Copies text into a field only when it fits with its terminator.
template <size_t N>
bool NetCopyWhole(char (&field)[N], const QByteArray &text)
{
    // Room for the terminator is part of the test: a field of 16 bytes takes 15 and refuses 16,
    // leaving the field as it was.
    if (size_t(text.size()) >= N)
        return false;
    FixedText::Copy(field, text);
    return true;
}

QString NetAddressText(const uint8_t (&ip)[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

} // namespace

CDeviceNetChange::CDeviceNetChange(QTableWidget *searchTable, IDeviceNetHost *host, QObject *parent) :
    QObject(parent),
    m_table(searchTable),
    m_host(host),
    m_interfaces(QNetworkInterface::allInterfaces()),
    m_pinger(&Ping)
{
    // Queued connections copy their arguments through Qt's meta-type system, which has to know
    // these types by name before the first signal is sent.
    qRegisterMetaType<LOGININFO>("LOGININFO");
    qRegisterMetaType<RQ_NET_CONFIGURE>("RQ_NET_CONFIGURE");
    qRegisterMetaType<RQ_CONFIG_NET_COMMON>("RQ_CONFIG_NET_COMMON");
    // The answers are emitted on the message thread, while the slots write to the table and must
    // run on this object's thread.
    connect(this, &CDeviceNetChange::sig_ChangeDevInfoResult, this,
            &CDeviceNetChange::slot_ChangeDevInfoResult, Qt::QueuedConnection);
    connect(this, &CDeviceNetChange::sig_ChangeOverNetDevInfoResult, this,
            &CDeviceNetChange::slot_ChangeOverNetDevInfoResult, Qt::QueuedConnection);
}

void CDeviceNetChange::ChangeNetOfRow(int row)
{
    if (!NetChangeAllowed())
        return;
    QTableWidgetItem *address = row >= 0 ? m_table->item(row, SEARCH_COL_ADDRESS) : nullptr;
    if (!address || !m_table->item(row, SEARCH_COL_CHECK)) {
        m_host->ShowNetNotice(QStringLiteral(QT_TR_NOOP("Tip.Please select a device!")));
        return;
    }
    ChangeNet(row, address->text());
}

void CDeviceNetChange::ChangeNetOfItem(QTableWidgetItem *item)
{
    // An item from another table would give a row number that means nothing here.
    if (!item || item->tableWidget() != m_table || !NetChangeAllowed())
        return;
    const int row = item->row();
    if (QTableWidgetItem *address = m_table->item(row, SEARCH_COL_ADDRESS))
        ChangeNet(row, address->text());
}

void CDeviceNetChange::ChangeNet(int row, const QString &address)
{
    _DEVICE_INFO device;
    if (!NetCopyWhole(device.address, address.toUtf8()))
        return;
    // The lookup goes by the address put into device and supplies the rest of the record. Only
    // devices of the own family in a network this computer shares can be changed. The record
    // carries a password, so it is wiped on this way out too.
    if (CDataCenter::Instance()->GetSearchDeviceByIP(device) != 0 ||
        device.vendor != ToInt(PluginFamily::Own) || !CheckSameNetWork(m_interfaces, address)) {
        explicit_bzero(device.password, sizeof device.password);
        return;
    }
    RQ_NET_CONFIGURE net{};
    QString user, password;
    const bool accepted = m_host->EditDeviceNet(device, net, user, password);
    explicit_bzero(device.password, sizeof device.password);
    if (!accepted)
        return;
    LOGININFO login;
    // The row travels with the request and returns with the answer, where UpdateRow uses it to
    // find the line again.
    login.row = row;
    login.family = device.vendor;
    login.port = static_cast<int32_t>(device.port);
    QByteArray secret = password.toUtf8();
    // The request is sent only when address, user and password all fit whole, since a shortened
    // login would be a different one. explicit_bzero is used because a plain memset before the end
    // of a buffer's life may be optimised away.
    if (NetCopyWhole(login.address, address.toUtf8()) && NetCopyWhole(login.userName, user.toUtf8()) &&
        NetCopyWhole(login.password, secret))
        CConfigureHandle::Instance()->ChangeDeviceNetInfo(net, login);
    explicit_bzero(secret.data(), size_t(secret.size()));
    explicit_bzero(login.password, sizeof login.password);
}

// Reads the table here and gives the worker copies. Another call while one is running does
// nothing; m_ipcRunning falls only in the last call the worker posts.
void CDeviceNetChange::SetIPC()
{
    if (!NetChangeAllowed() || m_ipcRunning)
        return;
    // The worker of the last re-addressing has posted all it had.
    JoinIPCWorker();
    bool hostIsIpv4 = false;
    // If the host address is not IPv4, the flag stays false, the worker tries no address and each
    // own camera ends in the failure notice.
    const quint32 hostAddress = QHostAddress(GetHostIP()).toIPv4Address(&hostIsIpv4);
    const std::array<uint8_t, 3> host = {uint8_t(hostAddress >> 24), uint8_t(hostAddress >> 16),
                                         uint8_t(hostAddress >> 8)};
    std::vector<IpcJob> jobs;
    const int rows = m_table->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem *check = m_table->item(row, SEARCH_COL_CHECK);
        if (!check || check->checkState() != Qt::Checked)
            continue;
        // The search result decides, not the shown texts, which a language file changes.
        const QTableWidgetItem *addressItem = m_table->item(row, SEARCH_COL_ADDRESS);
        IpcJob job;
        job.row = row;
        const bool known = addressItem && NetCopyWhole(job.found.ip, addressItem->text().toUtf8()) &&
            CDataCenter::Instance()->GetSearchDeviceByIP2(job.found) == 0;
        job.ours = known && job.found.vendor == ToInt(PluginFamily::Own) && job.found.deviceType == DeviceType::kIpCamera;
        // A checked row that is not an own IP camera still becomes a job, so that the worker can
        // report it, but it needs no password for that.
        if (!job.ours)
            explicit_bzero(job.found.password, sizeof job.found.password);
        jobs.push_back(job);
        // The vector holds its own copy of the job by now.
        explicit_bzero(job.found.password, sizeof job.found.password);
    }
    m_ipcStop = false;
    try {
        // std::thread throws system_error when no thread can be started. m_ipcRunning is then
        // still false, so the operator can try again.
        m_ipcWorker = std::thread(&CDeviceNetChange::SetIPCWork, this, std::move(jobs), host, hostIsIpv4);
    } catch (const std::system_error &) {
        for (IpcJob &job : jobs)
            explicit_bzero(job.found.password, sizeof job.found.password);
        m_host->ShowNetNotice(QStringLiteral(QT_TR_NOOP("Tip.Change IP Failed!")));
        return;
    }
    // Setting this after the start is no race: the worker clears it only through a queued call,
    // which this thread handles after returning to its event loop.
    m_ipcRunning = true;
}

void CDeviceNetChange::SetIPCWork(std::vector<IpcJob> jobs, std::array<uint8_t, 3> host, bool hostIsIpv4)
{
    // Kept across the jobs so that two cameras are not given the same address. If host 2 answers
    // and 3 does not, the first camera gets 3 and the next search begins at 4.
    int candidate = kFirstFreeHostCandidate;
    for (IpcJob &job : jobs) {
        if (m_ipcStop)
            break;
        RQ_CONFIG_NET_COMMON work{};
        LOGININFO login;
        QString notice;
        bool send = false;
        if (!job.ours) {
            notice = QStringLiteral(QT_TR_NOOP("Tip.Please Select the IPC of KQ!"));
        } else {
            work = job.found.net;
            bool freeFound = false;
            for (int n = candidate; hostIsIpv4 && n < kHostNumberEnd && !m_ipcStop; ++n) {
                work.ip[0] = host[0];
                work.ip[1] = host[1];
                work.ip[2] = host[2];
                work.ip[3] = uint8_t(n);
                work.gateway[2] = host[2];
                const PingResult probe = m_pinger(NetAddressText(work.ip).toLatin1().constData());
                // No answer is taken as a free address.
                if (probe == PingResult::NoAnswer) {
                    candidate = n + 1;
                    freeFound = true;
                    break;
                }
                // Without a working probe no address can be called free, so the search ends and
                // the row fails. candidate is unchanged, and the next camera starts from the same
                // number.
                if (probe == PingResult::CouldNotProbe)
                    break;
            }
            login.row = job.row;
            login.family = job.found.vendor;
            login.port = job.found.port;
            const bool fits = NetCopyWhole(login.address, FixedText::Get(job.found.ip)) &&
                NetCopyWhole(login.userName, FixedText::Get(job.found.userName)) &&
                NetCopyWhole(login.password, FixedText::Get(job.found.password));
            // Needs both a free address and a login that fits its fields; otherwise the row only
            // produces a notice.
            send = freeFound && fits;
            if (!send)
                notice = QStringLiteral(QT_TR_NOOP("Tip.Change IP Failed!"));
        }
        explicit_bzero(job.found.password, sizeof job.found.password);
        if (m_ipcStop) {
            explicit_bzero(login.password, sizeof login.password);
            break;
        }
        // Queued to this object: dropped with it.
        QMetaObject::invokeMethod(
            this, [this, send, work, login, notice]() mutable {
                FinishIPCRow(send, work, login, notice);
                explicit_bzero(login.password, sizeof login.password);
            },
            Qt::QueuedConnection);
        explicit_bzero(login.password, sizeof login.password);
    }
    // Leaving the loop early skips the remaining jobs, whose passwords are wiped here.
    for (IpcJob &job : jobs)
        explicit_bzero(job.found.password, sizeof job.found.password);
    // Posted after the row calls to the same object, so Qt delivers it after them and
    // sig_SetIPCDone follows the last row's request or notice.
    QMetaObject::invokeMethod(
        this, [this] {
            // The worker has nothing left but to return: its end is waited
            // for here, so the re-addressing is over once it says so.
            JoinIPCWorker();
            m_ipcRunning = false;
            emit sig_SetIPCDone();
        },
        Qt::QueuedConnection);
}

void CDeviceNetChange::FinishIPCRow(bool sent, RQ_CONFIG_NET_COMMON net, LOGININFO login, const QString &notice)
{
    if (sent)
        CConfigureHandle::Instance()->ChangeOverNetDeviceNetInfo(net, login);
    else
        m_host->ShowNetNotice(notice);
}

// join throws on a thread that was never started or is already joined. SetIPC must come through
// here first, because assigning to a std::thread that is still joinable ends the program.
void CDeviceNetChange::JoinIPCWorker()
{
    if (m_ipcWorker.joinable())
        m_ipcWorker.join();
}

CDeviceNetChange::~CDeviceNetChange()
{
    // The flag is raised before the wait, so the worker stops after the ping in hand instead of
    // working through all candidates.
    m_ipcStop = true;
    JoinIPCWorker();
}

// Only emits, so it may run on the message thread; the queued signal takes copies of the records.
void CDeviceNetChange::NetChangeAnswered(int result, const LOGININFO &login, const RQ_NET_CONFIGURE &net)
{
    emit sig_ChangeDevInfoResult(result, login, net);
}

void CDeviceNetChange::OverNetChangeAnswered(int result, const LOGININFO &login,
                                             const RQ_CONFIG_NET_COMMON &net)
{
    emit sig_ChangeOverNetDevInfoResult(result, login, net);
}

void CDeviceNetChange::slot_ChangeDevInfoResult(int result, LOGININFO login, RQ_NET_CONFIGURE net)
{
    if (result != 0) {
        m_host->ShowNetNotice(QStringLiteral(QT_TR_NOOP("Tip.Change device net info error!")));
        return;
    }
    // The address from before the change is still the key of the store's search record and the
    // text in the table, so both updates start from it.
    const QByteArray oldAddress = FixedText::Get(login.address);
    CDataCenter::Instance()->ChangeSearchDeviceNetInfo(oldAddress.constData(), net);
    UpdateRow(login.row, QString::fromUtf8(oldAddress), QString::fromUtf8(FixedText::Get(net.ip)),
              net.tcpPort);
    m_host->ShowNetTip(QStringLiteral(
        QT_TR_NOOP("Tip.The Net information of selected device has been changed successfully")));
}

void CDeviceNetChange::slot_ChangeOverNetDevInfoResult(int result, LOGININFO login, RQ_CONFIG_NET_COMMON net)
{
    if (result != 0) {
        m_host->ShowNetNotice(QStringLiteral(QT_TR_NOOP("Tip.Change IP Failed!")));
        return;
    }
    const QByteArray oldAddress = FixedText::Get(login.address);
    CDataCenter::Instance()->ChangeSearchDeviceOverNetInfo(oldAddress.constData(), &net);
    // This request carries no port, and -1 tells UpdateRow to leave the port cell alone.
    UpdateRow(login.row, QString::fromUtf8(oldAddress), NetAddressText(net.ip), -1);
    m_host->ShowNetTip(
        QStringLiteral(QT_TR_NOOP("Tip.The IP of selected IPC has been changed successfully")));
}

// The table may have changed between request and answer, so the row is checked against its present
// size, and the address cell is rewritten only while it still shows the old address.
void CDeviceNetChange::UpdateRow(int row, const QString &oldAddress, const QString &newAddress, int port)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    QTableWidgetItem *address = m_table->item(row, SEARCH_COL_ADDRESS);
    if (!address)
        return;
    if (address->text() == oldAddress)
        address->setText(newAddress);
    if (port >= 0)
        if (QTableWidgetItem *portItem = m_table->item(row, SEARCH_COL_PORT))
            portItem->setText(QString::number(port));
    if (QTableWidgetItem *check = m_table->item(row, SEARCH_COL_CHECK))
        check->setText(newAddress);
}
