#include "LoginService.h"

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {
// Login request payload: user name (32 bytes, NUL-padded, unterminated when
// it fills the field), password digest (32 bytes), then two words the device
// does not need.
constexpr size_t kUserField = 32;
constexpr size_t kDigestField = 32;
constexpr size_t kReplySize = 24;
}  // namespace

bool CLoginService::Handle(CSimConnection &conn, const SFrame &frame)
{
    switch (frame.header.command) {
    case cmd::kLogin:
        Login(conn, frame);
        return true;
    case cmd::kKeepAlive:
        // The frame itself is the sign of life; it needs no answer.
        return true;
    default:
        return false;
    }
}

void CLoginService::Login(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < kUserField + kDigestField) {
        conn.Drop("login");
        return;
    }
    const std::string user = ReadFixedText(frame.payload, kUserField);
    const std::string digest = ReadFixedText(frame.payload + kUserField, kDigestField);

    const SDeviceConfig &config = m_device.Config();
    const uint32_t result = m_device.Users().CheckLogin(user, digest);

    // A new login on the same connection replaces its session.
    if (conn.Session() != 0) {
        m_device.EndSession(conn.Session());
        conn.SetSession(0);
    }
    uint32_t session = 0;
    if (result == kResultOk) {
        session = m_device.NewSession();
        conn.SetSession(session);
    }
    m_device.Trace().Login(m_device.Name(), conn.Id(), user, result, session);

    // Reply words: 0 analog channels, 8 result, 12 device kind, 16 session id,
    // 20 digital channels. A refused login tells nothing about the device.
    std::string payload(kReplySize, '\0');
    uint8_t *p = reinterpret_cast<uint8_t *>(&payload[0]);
    WriteU32(p + 8, result);
    if (result == kResultOk) {
        WriteU32(p, m_device.AnalogChannels());
        WriteU32(p + 12, uint32_t(config.type));
        WriteU32(p + 16, session);
        WriteU32(p + 20, m_device.DigitalChannels());
    }
    SFrameHeader h;
    h.session = session;
    h.requestId = frame.header.requestId;
    h.command = cmd::kLoginReply;
    conn.Send(BuildFrame(h, payload));
}

}  // namespace devsim
