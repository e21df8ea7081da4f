/*
 * Copies result, login and network record out of each answer, then hands them to the network
 * change while holding the mutex that guards the stop flag.
 */
#include "DeviceNetAnswers.h"

#include "DeviceNetChange.h"
#include "LoginInText.h"

CDeviceNetAnswers::CDeviceNetAnswers(CDeviceNetChange &change) : m_change(change) { }

void CDeviceNetAnswers::OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response)
{
    const auto sent = ReadNetChangeSent<RQ_NET_CONFIGURE>(request);
    const int result = response.result;
    UnlessStopped([&] { m_change.NetChangeAnswered(result, sent.login, sent.net); });
}

void CDeviceNetAnswers::OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response)
{
    const auto sent = ReadNetChangeSent<RQ_CONFIG_NET_COMMON>(request);
    const int result = response.result;
    UnlessStopped([&] { m_change.OverNetChangeAnswered(result, sent.login, sent.net); });
}

void CDeviceNetAnswers::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
}

// The lock is held while handOn runs, so Stop waits for a hand-over in progress. handOn must not
// call Stop, which would lock the same mutex again.
void CDeviceNetAnswers::UnlessStopped(const std::function<void()> &handOn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_stopped)
        handOn();
}
