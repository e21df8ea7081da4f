/*
 * Runs at most one talk, held in m_session, in answer to start and stop messages. A request that
 * succeeds is acknowledged with result 0 through Answer; one that fails returns a negative code
 * without calling it. A stop notify for the session's device ends the talk without an answer.
 */
#include "DevTalkMdl.h"

#include "DataCenter.h"
#include "DevTalkSession.h"

namespace {

constexpr int kTalkRunning = -2;
constexpr int kNoDevice = -1;
constexpr int kStartFailed = -3;

} // namespace

CDevTalkMdl::CDevTalkMdl(CProcessBase *hub) : CProcessBase(hub, false) {}

CDevTalkMdl::~CDevTalkMdl() = default;

void CDevTalkMdl::Answer(const Logic_Msg &request, int result)
{
    Logic_Msg ack;
    CreateMsgAck(request, ack, result);
    SendMsg(ack);
}

int CDevTalkMdl::DealWithOneRequest(Logic_Msg &msg)
{
    const int64_t devId = msg.msg.devId;
    switch (msg.msg.type) {
    case MSG_START_TALK: {
        if (m_session)
            return kTalkRunning;
        if (!CDeviceRef(CDataCenter::Instance()->GetDevcInfo(devId)))
            return kNoDevice;
        // Kept local until the talk runs: on failure its destructor closes what was opened, and
        // m_session stays null for the next start.
        auto session = std::make_unique<CDevTalkSession>(devId, msg.msg.channel);
        if (!session->StartTalk())
            return kStartFailed;
        m_session = std::move(session);
        Answer(msg, 0);
        return 0;
    }
    case MSG_STOP_TALK:
        // A stop with no talk running still succeeds; only one for another device is refused.
        if (m_session && m_session->DevId() != devId)
            return -1;
        m_session.reset();
        Answer(msg, 0);
        return 0;
    default:
        return -1;
    }
}

int CDevTalkMdl::DealWithOneNotify(Logic_Msg &msg)
{
    const bool stop = msg.msg.type == MSG_STOP_TALK || msg.msg.type == MSG_TALK_CHECK_SESSION;
    if (stop && m_session && m_session->DevId() == msg.msg.devId)
        m_session.reset();
    return 0;
}
