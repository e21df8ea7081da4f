/*
 * Routes a simulated device's traffic and keeps the state its services share: open connections,
 * live sessions, stored configuration records and users. A frame enters through OnFrame, which
 * traces it, filters it and may leave it with the held requests; otherwise Dispatch offers it to
 * the services in their constructor order until one takes it. Tick answers held requests that have
 * fallen due, runs the services' timed work and returns the time of the next wake-up. Command
 * changes how the device behaves while it runs. A connection must pass through OnOpen before Tick
 * can send it chatter, and through OnClose before it is destroyed.
 */
#include "SimDevice.h"

#include "AbilityService.h"
#include "ConfigService.h"
#include "InfoService.h"
#include "LogService.h"
#include "LoginService.h"
#include "RecordService.h"
#include "RemoteSearchService.h"
#include "StorageService.h"
#include "UserService.h"
// Live video, talk, alarms, control.
#include "AlarmService.h"
#include "ControlService.h"
#include "LiveService.h"
#include "TalkService.h"
#include "SimConnection.h"
#include "Trace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

namespace devsim {

CSimDevice::CSimDevice(const SDeviceConfig &config, CTrace &trace) :
    m_config(config), m_trace(trace), m_random(std::random_device{}()), m_users(config)
{
    // The order of these calls is the order in which Dispatch asks, so where two services know the
    // same command, the one added first wins.
    m_services.push_back(std::make_unique<CLoginService>(*this));
    // Before the information, log and configuration services: it takes the
    // disk information, the disk control and a reboot after a division.
    m_services.push_back(std::make_unique<CStorageService>(*this));
    m_services.push_back(std::make_unique<CInfoService>(*this));
    // Before the configuration service: it takes the log's clearing command.
    m_services.push_back(std::make_unique<CLogService>(*this));
    m_services.push_back(std::make_unique<CConfigService>(*this));
    m_services.push_back(std::make_unique<CAbilityService>(*this));
    m_services.push_back(std::make_unique<CUserService>(*this));
    auto record = std::make_unique<CRecordService>(*this);
    // The vector owns the service and this pointer only borrows it for Prepare. Moving the
    // unique_ptr into the vector does not move the service itself, so the address stays good.
    m_record = record.get();
    m_services.push_back(std::move(record));
    m_services.push_back(std::make_unique<CRemoteSearchService>(*this));
    // Live video, talk, alarms, control.
    auto live = std::make_unique<CLiveService>(*this);
    m_live = live.get();
    m_services.push_back(std::move(live));
    m_services.push_back(std::make_unique<CTalkService>(*this));
    m_services.push_back(std::make_unique<CAlarmService>(*this));
    auto control = std::make_unique<CControlService>(*this);
    m_control = control.get();
    m_services.push_back(std::move(control));
}

CSimDevice::~CSimDevice() = default;

void CSimDevice::SetListenAddress(uint32_t addressNbo, uint16_t port)
{
    m_addressNbo = addressNbo;
    m_port = port;
}

// The set keeps a bare pointer that Tick follows later, so OnClose has to take it out while the
// connection still exists.
void CSimDevice::OnOpen(CSimConnection &conn, const std::string &peer)
{
    m_connections.insert(&conn);
    m_trace.Opened(Name(), conn.Id(), peer);
}

void CSimDevice::OnFrame(CSimConnection &conn, const SFrame &frame)
{
    // Traced before the filters, so frames that a mute or silent device ignores still show up in
    // the trace.
    m_trace.Rx(Name(), conn.Id(), frame.header);
    if (m_config.mute || m_silent || m_chatter != Chatter::None)
        return;
    // Only a login may come without a live session; anything else is ignored,
    // as a device does with requests it cannot place.
    if (frame.header.command != cmd::kLogin && !ValidSession(frame.header.session))
        return;
    bool late = false;
    // A true result means the frame has been kept and must not be dispatched now; it comes back
    // later through Tick or Command. The flag late only selects the word in the trace.
    if (m_held.Keep(conn, frame, ISimService::Clock::now(), late)) {
        m_trace.Event(late ? "LATE" : "HELD", Name(), conn.Id(),
                      " cmd=" + std::to_string(frame.header.command) + " sub=" + std::to_string(m_held.SubTypeOf(frame)));
        return;
    }
    Dispatch(conn, frame);
}

// A frame that no service takes ends here without a reply, and the connection stays open.
void CSimDevice::Dispatch(CSimConnection &conn, const SFrame &frame)
{
    for (auto &service : m_services) {
        if (service->Handle(conn, frame))
            return;
    }
}

// Unlike Dispatch, this does not stop at the first service, since more than one may have a stream
// on the connection.
void CSimDevice::Refill(CSimConnection &conn)
{
    for (auto &service : m_services)
        service->Refill(conn);
}

// The device's own pointers to the connection go first, then the services are told while the
// session number can still be read from it, and only then does the session end. A drop reason is
// traced ahead of the closing line.
void CSimDevice::OnClose(CSimConnection &conn)
{
    m_connections.erase(&conn);
    m_held.Forget(conn);
    for (auto &service : m_services)
        service->OnClose(conn);
    if (conn.Session() != 0) {
        EndSession(conn.Session());
        conn.SetSession(0);
    }
    if (conn.Dropped())
        m_trace.Drop(Name(), conn.Id(), conn.DropReason());
    m_trace.Close(Name(), conn.Id());
}

uint32_t CSimDevice::NewSession()
{
    uint32_t session = 0;
    // Draws again on 0, which stands for no session, and on a number in use, so two logins never
    // share an id.
    while (session == 0 || ValidSession(session))
        session = m_random();
    m_sessions.insert(session);
    return session;
}

void CSimDevice::EndSession(uint32_t session)
{
    // Erasing an id that is not in the set does nothing, so ending a session twice does no harm.
    m_sessions.erase(session);
}

bool CSimDevice::ValidSession(uint32_t session) const
{
    return session != 0 && m_sessions.count(session) != 0;
}

// The size counts only when the record is created. Once NetworkRecord has made sub-type 15 with
// 144 bytes, a call with another size still returns those 144 bytes, so callers must agree on it.
// The reference survives later insertions because a std::map does not move its elements.
std::vector<uint8_t> &CSimDevice::ConfigRecord(uint32_t subType, size_t size)
{
    auto it = m_configStore.find(subType);
    if (it == m_configStore.end())
        it = m_configStore.emplace(subType, std::vector<uint8_t>(size, 0)).first;
    return it->second;
}

bool CSimDevice::ReadPreamble(CSimConnection &conn, const SFrame &frame, uint32_t &subType,
                              uint32_t &channel)
{
    // Three 32-bit words make 12 bytes. On a shorter payload the outputs are left unset, so the
    // caller must stop when this returns false.
    if (frame.payloadSize < 12) {
        conn.Drop("short");
        return false;
    }
    subType = ReadU32(frame.payload + 4);
    channel = ReadU32(frame.payload + 8);
    return true;
}

// Copying the request id lets the client match the reply to its request, even when a held request
// is answered after later ones.
std::string CSimDevice::Reply(const SFrame &request, uint16_t command, const std::string &payload)
{
    SFrameHeader h;
    h.session = request.header.session;
    h.requestId = request.header.requestId;
    h.command = command;
    return BuildFrame(h, payload);
}

std::string CSimDevice::ResultBlock(uint32_t session, uint32_t result)
{
    // Bytes 8 to 15 stay zero; callers append their data after the full 16 bytes.
    std::string block(16, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&block[0]);
    WriteU32(p, session);
    WriteU32(p + 4, result);
    return block;
}

bool CSimDevice::Prepare(std::string &error)
{
    // Loading stops at the first service that fails, so the message names one problem, with the
    // device's name put in front.
    if (!m_live->Load(error) || !m_control->Load(error) || !m_record->Load(error)) {
        error = "device " + Name() + ": " + error;
        return false;
    }
    return true;
}

ISimService::Clock::time_point CSimDevice::Tick(ISimService::Clock::time_point now)
{
    // Due requests go straight to Dispatch because they passed the checks of OnFrame when they
    // arrived; sending them through it again could get them held once more.
    ISimService::Clock::time_point next = m_held.AnswerDue(now, [this](CSimConnection &conn, const SFrame &frame) {
        m_trace.Event("DUE", Name(), conn.Id(),
                      " cmd=" + std::to_string(frame.header.command) + " sub=" +
                          std::to_string(m_held.SubTypeOf(frame)) + " req=" + std::to_string(frame.header.requestId));
        Dispatch(conn, frame);
    });
    for (auto &service : m_services)
        next = std::min(next, service->Tick(now));
    // Without chatter m_nextChatter is out of date and must not enter the minimum, or the caller
    // would be woken for nothing.
    if (m_chatter == Chatter::None)
        return next;
    if (now >= m_nextChatter) {
        // Counted from now and not from the missed time: a tick that comes 250 ms late sends one
        // round, not three, and the next follows 100 ms later.
        m_nextChatter = now + kChatterPeriod;
        for (CSimConnection *conn : m_connections) {
            if (conn->Dropped() || conn->Session() == 0)
                continue;
            if (m_chatter == Chatter::Junk) {
                // Longer than a frame header and without its start byte: the
                // peer throws it away whole instead of waiting for the rest.
                conn->Send(std::string(32, '\x5A'));
            } else {
                SFrameHeader h;
                h.session = conn->Session();
                h.command = cmd::kKeepAlive;
                conn->Send(BuildFrame(h, ""));
            }
        }
    }
    return std::min(next, m_nextChatter);
}

bool CSimDevice::Command(const std::vector<std::string> &words)
{
    const auto answer = [this](CSimConnection &conn, const SFrame &frame) { Dispatch(conn, frame); };
    // Every service lifts its own refusals, before the held requests are
    // answered.
    if (words.size() == 2 && words[0] == "lift" && words[1] == "all") {
        // The call stands to the left of the ||, so every service hears the command. With taken
        // first, the services after the first taker would be skipped.
        bool taken = false;
        for (auto &service : m_services)
            taken = service->Command(words) || taken;
        return m_held.Command(words, answer) || taken;
    }
    if (m_held.Command(words, answer))
        return true;
    if (words.size() == 1 && (words[0] == "stop-reading" || words[0] == "silent" || words[0] == "junk-only" ||
                              words[0] == "keep-alive-only" || words[0] == "behave")) {
        // Each word sets all three fields, so the modes replace one another: "silent" after
        // "stop-reading" starts reading again, and "behave", which matches none of the
        // comparisons, clears everything.
        m_stopsReading = words[0] == "stop-reading";
        m_silent = words[0] == "silent";
        m_chatter = words[0] == "junk-only"         ? Chatter::Junk
                    : words[0] == "keep-alive-only" ? Chatter::KeepAlives
                                                    : Chatter::None;
        return true;
    }
    for (auto &service : m_services)
        if (service->Command(words))
            return true;
    return false;
}

std::vector<uint8_t> &CSimDevice::NetworkRecord()
{
    constexpr uint32_t kNetworkSubType = 15;
    // Has to be asked before ConfigRecord, which creates the record and would make the answer true
    // every time. Filling only a fresh record keeps later changes to it.
    const bool fresh = !HasConfigRecord(kNetworkSubType);
    std::vector<uint8_t> &record = ConfigRecord(kNetworkSubType, 144);
    if (fresh)
        FillNetworkRecord(record.data());
    return record;
}

// Expects 144 zeroed bytes, since the gaps between the fields are not written. The address and
// port are those known at this moment, so SetListenAddress should have run before the first use of
// the record.
void CSimDevice::FillNetworkRecord(uint8_t *record) const
{
    WriteFixedText(record, 64, m_config.displayName);
    const uint32_t address = m_addressNbo;
    std::memcpy(record + 64, &address, 4);
    const uint32_t mask = htonl(0xFFFFFF00u);
    std::memcpy(record + 68, &mask, 4);
    const uint32_t gateway = (address & mask) | htonl(1);
    std::memcpy(record + 72, &gateway, 4);
    // The one listening port fills three fields; the word at 84 between them stays zero.
    WriteU32(record + 76, m_port);
    WriteU32(record + 80, m_port);
    WriteU32(record + 88, m_port);
    WriteFixedText(record + 109, 32, m_config.mac);
}

}  // namespace devsim
