#pragma once

#include <functional>
#include <mutex>

class CDeviceNetChange;
struct Inner_Msg;

// Where the device page takes the answers to its network changes (requests
// 273 and 274) from the message thread: reads each answer's result and the
// records its request carried, and hands them to the network change, which
// copies and emits. After Stop has returned no answer reaches the change;
// Stop may run on any thread.
class CDeviceNetAnswers {
public:
    // The change must outlive this object, or Stop must have returned first.
    explicit CDeviceNetAnswers(CDeviceNetChange &change);

    void OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response);
    void OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response);
    void Stop();

private:
    // Runs handOn under the lock unless Stop has returned.
    void UnlessStopped(const std::function<void()> &handOn);

    CDeviceNetChange &m_change;
    std::mutex m_mutex;
    bool m_stopped = false;
};
