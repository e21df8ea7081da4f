/*
 * Broadcasts one request per call and gathers the answers in a collector on the caller's stack,
 * which the socket's thread fills under the collector's mutex while the caller waits. A search
 * copies device records to the caller's buffer and also notes, in a table shared by the whole
 * process, which address each MAC answered from. A network setting consults that table to decide
 * whose acknowledgement counts. Searching first therefore lets a device acknowledge from its old
 * address; otherwise it is recognised by the new address in the record.
 */
#include "session/LanSearch.h"

#include "protocol/ErrorMap.h"
#include "protocol/LanDatagram.h"
#include "protocol/TextCodec.h"

#include <LinkCore.h>

#include <conveyor/CvBroadcast.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace {

constexpr unsigned long kSetNetworkType = 20;
constexpr size_t kMaxKnownMacs = 4096;

// MAC address text -> the address its device answered a search from.
struct MacTable {
    // Guards both containers, which hold the same set of MACs.
    std::mutex mutex;
    std::map<std::string, std::string> addresses;
    std::deque<std::string> order; // oldest first, for the bound
};

// Built on first use and shared by every CLanSearch, so one object's search serves another's
// setting.
MacTable &Macs()
{
    static MacTable table;
    return table;
}

std::string MacOf(const uint8_t *networkRecord)
{
    const char *text = reinterpret_cast<const char *>(networkRecord + kNetworkMacOffset);
    // The length is bounded because a MAC text may fill its field with no terminator.
    return std::string(text, strnlen(text, kNetworkMacSize));
}

// The address part of "a.b.c.d:port".
std::string HostOf(const char *peer)
{
    const std::string text = peer ? peer : "";
    return text.substr(0, text.rfind(':'));
}

void RememberMac(const std::string &mac, const std::string &address)
{
    if (mac.empty())
        return;
    MacTable &table = Macs();
    std::lock_guard<std::mutex> lock(table.mutex);
    // A known MAC only has its address replaced and keeps its place in the queue, so age counts
    // from the first sighting, not the latest.
    if (table.addresses.count(mac) == 0) {
        // With 4096 MACs known, the next new one pushes out the oldest from map and queue
        // together; erasing from just one would break the bound.
        if (table.order.size() >= kMaxKnownMacs) {
            table.addresses.erase(table.order.front());
            table.order.pop_front();
        }
        table.order.push_back(mac);
    }
    table.addresses[mac] = address;
}

// Receives the datagrams of one call on the socket's thread.
class CCollector : public ICvListener {
public:
    using Handler = void (*)(CCollector &, const LanReply &, const std::string &sender);

    int onData(int, int, const char *data, int length, const char *peer) override
    {
        const LanReply reply = ParseLanReply(reinterpret_cast<const uint8_t *>(data), static_cast<size_t>(length));
        if (reply.kind != LanReply::kNone)
            handler(*this, reply, HostOf(peer));
        return length;
    }
    int onDealData(int, int, char *, int) override { return 1; }
    int onSendDataAck(int, int, int) override { return 1; }
    int onConnect(int, int, const char *, int) override { return 1; }
    int onClose(int, int) override { return 1; }
    int onDisconnect(int, int) override { return 1; }
    int onReconnect(int, int) override { return 1; }

    // Must be set before the socket opens, since onData calls it without a null check.
    Handler handler = nullptr;
    std::mutex mutex;
    std::condition_variable done;
    // A search: where the records go.
    char *buffer = nullptr;
    size_t capacity = 0;
    size_t written = 0;
    // A network setting: who may acknowledge it, and the result.
    std::string mac, knownAddress, newAddress;
    bool acked = false;
    uint32_t result = 0;
};

bool Send(CvBroadcast &socket, const Frame &frame)
{
    auto buffer = KQ_LIB::CAutoBuffer::CreateBuffer(static_cast<int>(frame.size()),
                                                     reinterpret_cast<const char *>(frame.data()));
    return buffer && socket.Send(buffer) > 0;
}

} // namespace

std::string CLanSearch::AddressOfMac(const std::string &mac)
{
    MacTable &table = Macs();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.addresses.find(mac);
    return it == table.addresses.end() ? std::string() : it->second;
}

int CLanSearch::SearchDevice(char *buffer, int length, int *bytes, int wait_ms)
{
    if (!buffer || !bytes || length < 0)
        return NET_SDK_ERR_INVALID_ARG;
    *bytes = 0;
    CCollector collector;
    collector.buffer = buffer;
    collector.capacity = static_cast<size_t>(length);
    // A lambda without captures converts to the plain function pointer Handler; its state comes in
    // through c.
    collector.handler = [](CCollector &c, const LanReply &reply, const std::string &sender) {
        if (reply.kind != LanReply::kDeviceRecord)
            return;
        // Comes before the room check, so a device whose record does not fit, even with a length
        // of 0, is still known to AddressOfMac.
        RememberMac(MacOf(reply.record), sender);
        std::lock_guard<std::mutex> lock(c.mutex);
        // A reply that does not fit is dropped; the records stay whole.
        if (c.capacity - c.written < kLanRecordSize)
            return;
        std::memcpy(c.buffer + c.written, reply.record, kLanRecordSize);
        // Grows only after the room check, so capacity - written cannot wrap. With 700 bytes, two
        // 312-byte records fit and the third finds 76 left.
        c.written += kLanRecordSize;
    };
    CvBroadcast socket(&collector, 0);
    if (socket.Open(m_endpoints.localAddress.c_str(), m_endpoints.localPort, m_endpoints.target.c_str(),
                    m_endpoints.targetPort) != 0)
        return NET_SDK_ERR_BROADCAST;
    const bool sent = Send(socket, BuildLanSearch());
    // The whole wait: answers come from any number of devices.
    if (sent && wait_ms > 0) {
        std::unique_lock<std::mutex> lock(collector.mutex);
        // The predicate stays false, so no wakeup ends the wait early. The mutex is free during
        // the wait, which lets the handler store records.
        collector.done.wait_for(lock, std::chrono::milliseconds(wait_ms), [] { return false; });
    }
    // Closed first, because written is read below without the mutex.
    socket.Close();
    *bytes = static_cast<int>(collector.written);
    return sent ? 0 : NET_SDK_ERR_BROADCAST;
}

int CLanSearch::SetConfigOverNet(unsigned long type, const char *record, unsigned long length, int wait_ms)
{
    if (!record || type != kSetNetworkType)
        return NET_SDK_ERR_INVALID_ARG;
    // A wrong length gives the same code as a socket failure, not the invalid argument code.
    if (length != kNetworkRecordSize)
        return NET_SDK_ERR_BROADCAST;
    uint8_t copy[kNetworkRecordSize];
    // The name is rewritten in this copy; the caller's record stays as it was.
    std::memcpy(copy, record, sizeof copy);
    // The name goes out in UTF-8 and must fit its field with its terminator.
    char utf8[kNetworkNameSize * 3] = {};
    const int converted = Change_Unicode_UTF8(record, static_cast<int>(kNetworkNameSize), utf8, sizeof utf8);
    if (converted < 0 || converted >= static_cast<int>(kNetworkNameSize))
        return NET_SDK_ERR_INVALID_ARG;
    // Clearing the whole field terminates the new name and removes any bytes left from the old
    // one.
    std::memset(copy, 0, kNetworkNameSize);
    std::memcpy(copy, utf8, static_cast<size_t>(converted));

    CCollector collector;
    collector.mac = MacOf(copy);
    collector.knownAddress = AddressOfMac(collector.mac);
    char address[INET_ADDRSTRLEN] = {};
    // The device may already have switched to its new address when it answers, so that address is
    // accepted beside the known one.
    inet_ntop(AF_INET, copy + kNetworkAddressOffset, address, sizeof address);
    collector.newAddress = address;
    collector.handler = [](CCollector &c, const LanReply &reply, const std::string &sender) {
        if (reply.kind != LanReply::kSetNetworkAck)
            return;
        std::lock_guard<std::mutex> lock(c.mutex);
        // Only the device the record addresses may acknowledge it.
        if (c.acked || (sender != c.knownAddress && sender != c.newAddress))
            return;
        // The first matching acknowledgement settles the result; repeats are ignored by the check
        // above.
        c.acked = true;
        c.result = reply.result;
        c.done.notify_all();
    };
    CvBroadcast socket(&collector, 0);
    if (socket.Open(m_endpoints.localAddress.c_str(), m_endpoints.localPort, m_endpoints.target.c_str(),
                    m_endpoints.targetPort) != 0)
        return NET_SDK_ERR_BROADCAST;
    if (!Send(socket, BuildSetNetwork(copy))) {
        socket.Close();
        return NET_SDK_ERR_BROADCAST;
    }
    bool acked;
    uint32_t result;
    {
        std::unique_lock<std::mutex> lock(collector.mutex);
        // The predicate is tested before sleeping, so an acknowledgement that arrived right after
        // the send is not missed. A wait of 0 or less only tests it once.
        collector.done.wait_for(lock, std::chrono::milliseconds(wait_ms > 0 ? wait_ms : 0),
                                [&] { return collector.acked; });
        // Copied under the mutex, so the two values belong together.
        acked = collector.acked;
        result = collector.result;
    }
    socket.Close();
    if (!acked)
        return NET_SDK_ERR_TIMEOUT;
    return result == kDeviceOk ? 0 : static_cast<int>(MapDeviceError(static_cast<long>(result)));
}
