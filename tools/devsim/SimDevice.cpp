#include "SimDevice.h"

#include "AbilityService.h"
#include "ConfigService.h"
#include "InfoService.h"
#include "LogService.h"
#include "LoginService.h"
#include "RecordService.h"
#include "RemoteSearchService.h"
#include "UserService.h"
#include "SimConnection.h"
#include "Trace.h"

namespace devsim {

CSimDevice::CSimDevice(const SDeviceConfig &config, CTrace &trace)
    : m_config(config), m_trace(trace), m_random(std::random_device{}()), m_users(config)
{
    m_services.push_back(std::make_unique<CLoginService>(*this));
    m_services.push_back(std::make_unique<CInfoService>(*this));
    // Before the configuration service: it takes the log's clearing command.
    m_services.push_back(std::make_unique<CLogService>(*this));
    m_services.push_back(std::make_unique<CConfigService>(*this));
    m_services.push_back(std::make_unique<CAbilityService>(*this));
    m_services.push_back(std::make_unique<CUserService>(*this));
    m_services.push_back(std::make_unique<CRecordService>(*this));
    m_services.push_back(std::make_unique<CRemoteSearchService>(*this));
}

CSimDevice::~CSimDevice() = default;

void CSimDevice::SetListenAddress(uint32_t addressNbo, uint16_t port)
{
    m_addressNbo = addressNbo;
    m_port = port;
}

void CSimDevice::OnOpen(CSimConnection &conn, const std::string &peer)
{
    m_trace.Opened(Name(), conn.Id(), peer);
}

void CSimDevice::OnFrame(CSimConnection &conn, const SFrame &frame)
{
    m_trace.Rx(Name(), conn.Id(), frame.header);
    if (m_config.mute)
        return;
    // Only a login may come without a live session; anything else is ignored,
    // as a device does with requests it cannot place.
    if (frame.header.command != cmd::kLogin && !ValidSession(frame.header.session))
        return;
    for (auto &service : m_services) {
        if (service->Handle(conn, frame))
            return;
    }
}

void CSimDevice::Refill(CSimConnection &conn)
{
    for (auto &service : m_services)
        service->Refill(conn);
}

void CSimDevice::OnClose(CSimConnection &conn)
{
    for (auto &service : m_services)
        service->Closed(conn);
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
    while (session == 0 || ValidSession(session))
        session = m_random();
    m_sessions.insert(session);
    return session;
}

void CSimDevice::EndSession(uint32_t session)
{
    m_sessions.erase(session);
}

bool CSimDevice::ValidSession(uint32_t session) const
{
    return session != 0 && m_sessions.count(session) != 0;
}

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
    if (frame.payloadSize < 12) {
        conn.Drop("short");
        return false;
    }
    subType = ReadU32(frame.payload + 4);
    channel = ReadU32(frame.payload + 8);
    return true;
}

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
    std::string block(16, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&block[0]);
    WriteU32(p, session);
    WriteU32(p + 4, result);
    return block;
}

}  // namespace devsim
