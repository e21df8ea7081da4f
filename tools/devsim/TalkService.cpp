/*
 * Plays the device's side of a voice talk by sending the client's audio back to it. A claim ties a
 * session to the connection that carries its audio, and a start or stop request turns the talk of
 * that session on or off. Audio is echoed only when both are in place, in whichever order they
 * came. The two tables are keyed by session and cleaned up when a connection closes.
 */
#include "TalkService.h"

#include "SimConnection.h"
#include "SimDevice.h"
#include "StreamFile.h"
#include "Trace.h"

namespace devsim {

namespace {

constexpr uint16_t kTalk = 1430;
constexpr uint16_t kTalkReply = 1431;
constexpr uint16_t kTalkData = 1432;
constexpr uint16_t kTalkDataFromDevice = 1433;
constexpr uint16_t kSubTalk = 1434;
constexpr uint16_t kSubTalkReply = 1435;

// Joins 32-bit payload words with commas for the trace. The caller must have checked the payload
// size: first 4 and count 4 read bytes 16 to 31, hence the 32-byte minimum in Claim and Request.
std::string Words(const SFrame &frame, int first, int count)
{
    std::string out;
    for (int i = first; i < first + count; ++i)
        out += (i == first ? "" : ",") + std::to_string(ReadU32(frame.payload + 4 * i));
    return out;
}

}  // namespace

bool CTalkService::Handle(CSimConnection &conn, const SFrame &frame)
{
    switch (frame.header.command) {
    case kSubTalk:
        Claim(conn, frame);
        return true;
    case kTalk:
        Request(conn, frame);
        return true;
    case kTalkData:
        Audio(conn, frame);
        return true;
    default:
        return false;
    }
}

void CTalkService::Claim(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < 32) {
        conn.Drop("short");
        return;
    }
    // A later claim for the same session replaces the earlier one, and audio from the earlier
    // connection is then no longer echoed.
    m_talkConns[frame.header.session] = &conn;
    m_device.Trace().Event("TALK", m_device.Name(), conn.Id(),
                           " action=claim ch=" + std::to_string(ReadU32(frame.payload + 8)) +
                               " format=" + Words(frame, 4, 4));
    conn.Send(CSimDevice::Reply(frame, kSubTalkReply, CSimDevice::ResultBlock(frame.header.session, kResultOk)));
}

void CTalkService::Request(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < 32) {
        conn.Drop("short");
        return;
    }
    const uint32_t session = frame.header.session;
    // The word at offset 12 selects the action: zero starts the talk, any other value stops it.
    const bool start = ReadU32(frame.payload + 12) == 0;
    if (start)
        m_talking.insert(session);
    else
        m_talking.erase(session);
    m_device.Trace().Event("TALK", m_device.Name(), conn.Id(),
                           std::string(" action=") + (start ? "start" : "stop") +
                               " req=" + std::to_string(frame.header.requestId) + " format=" + Words(frame, 4, 4));
    // Only a start is answered. The reply is built from a copy whose request id is one higher, so
    // a start with id 7 is answered from a header with id 8. A stop just ends the echo.
    if (start) {
        SFrame request = frame;
        request.header.requestId += 1;
        conn.Send(CSimDevice::Reply(request, kTalkReply, CSimDevice::ResultBlock(session, kResultOk)));
    }
}

void CTalkService::Audio(CSimConnection &conn, const SFrame &frame)
{
    const uint32_t session = frame.header.session;
    const auto *data = frame.payload;
    // Traced before the checks below, so audio that arrives outside a running talk still shows up
    // in the trace, with its hash.
    m_device.Trace().Event("TALKDATA", m_device.Name(), conn.Id(),
                           " len=" + std::to_string(frame.payloadSize) + " req=" +
                               std::to_string(frame.header.requestId) + " ch=" + std::to_string(frame.header.channel) +
                               " fnv=" + Hex64(Fnv1a(kFnvStart, data, frame.payloadSize)));
    auto it = m_talkConns.find(session);
    if (m_talking.count(session) == 0 || it == m_talkConns.end() || it->second != &conn)
        return;
    SFrameHeader h;
    h.session = session;
    h.command = kTalkDataFromDevice;
    conn.Send(BuildFrame(h, std::string(reinterpret_cast<const char *>(data), frame.payloadSize)));
}

// The claim table holds plain pointers, so the entries of a closing connection must go before it
// does. Losing the audio connection ends the talk of each session it had claimed.
void CTalkService::OnClose(CSimConnection &conn)
{
    for (auto it = m_talkConns.begin(); it != m_talkConns.end();) {
        if (it->second == &conn) {
            m_talking.erase(it->first);
            it = m_talkConns.erase(it);
        } else {
            ++it;
        }
    }
    // The connection may also be the one the session belongs to; its end stops the talk even if
    // the audio connection stays open.
    if (conn.Session() != 0)
        m_talking.erase(conn.Session());
}

}  // namespace devsim
