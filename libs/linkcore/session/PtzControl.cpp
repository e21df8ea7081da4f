/*
 * Sends PTZ commands over short-lived control channels and repeats held movements from one
 * background thread. PTZControl sends first and lists a movement only if that worked; the first
 * entry listed starts the thread. Stops, device closes and destruction go through RemoveEntries,
 * which drops matching entries under m_mutex and then ends the thread if nothing is left. The
 * thread keeps that mutex through a whole pass, so the list cannot change while it is being
 * repeated.
 */
#include "session/PtzControl.h"

#include "session/DvrChannel.h"
#include "session/DvrDevice.h"

#include <LinkCore.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr long kLastMovement = 13;
constexpr unsigned long kJoinWait_ms = 15000;

} // namespace

CPtzControl::~CPtzControl()
{
    StopAll();
}

bool CPtzControl::Send(CDvrDevice *device, const afk_control_channel_param_s &param)
{
    // No answer is awaited: the channel has done its work once sent.
    afk_control_channel_param_s request = param;
    CDvrChannel *channel = device->device_open_channel(kKindControl, &request);
    if (!channel)
        return false;
    channel->channel_close();
    channel->channel_decRef();
    return true;
}

int CPtzControl::PTZControl(CDvrDevice *device, int channel, long command, long p1, long p2, long p3, bool stop)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    afk_control_channel_param_s param;
    param.channel = channel;
    param.kind = kControlPtz;
    param.value[0] = static_cast<uint32_t>(command);
    param.value[1] = static_cast<uint32_t>(p1);
    param.value[2] = static_cast<uint32_t>(p2);
    param.value[3] = static_cast<uint32_t>(p3);
    param.stop = stop;
    // Both ends count: 0 and 13 are held and repeated, while 14 or -1 goes out once and leaves the
    // list alone.
    const bool movement = command >= 0 && command <= kLastMovement;

    if (stop) {
        // The match ignores the command: with 2 held on the channel, a stop for 5 ends it too.
        if (movement)
            RemoveEntries([&](const Entry &e) { return e.device == device && e.param.channel == channel; });
        return Send(device, param) ? 0 : NET_SDK_ERR_OPEN_CHANNEL;
    }
    if (!Send(device, param))
        return NET_SDK_ERR_OPEN_CHANNEL;
    if (!movement)
        return 0;

    CDvrDevice *released = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.begin();
        for (; it != m_entries.end(); ++it)
            if (it->device == device && it->param.channel == channel)
                break;
        if (it != m_entries.end()) {
            // A device and channel share one entry, so the new command keeps the reference the
            // entry already has and takes no other.
            it->param = param; // another command takes the place of the one held
        } else if (device->device_AddRef()) {
            m_entries.push_back({device, param});
        }
        if (!m_thread.joinable() && !m_entries.empty()) {
            const unsigned int generation = ++m_generation;
            auto end = std::make_shared<KQ_LIB::CThreadEnd>();
            try {
                m_thread = std::thread([this, generation, end] {
                    RepeatLoop(generation);
                    end->Mark();
                });
                m_threadEnd = std::move(end);
            } catch (...) {
                // With no thread running the list was empty before this call, so the last entry is
                // the one just added. It is taken back because nothing would repeat it.
                released = m_entries.back().device;
                m_entries.pop_back();
            }
        }
    }
    if (released) {
        released->device_DecRef();
        return NET_SDK_ERR_NO_MEMORY;
    }
    return 0;
}

template <class Match>
void CPtzControl::RemoveEntries(Match match)
{
    std::vector<CDvrDevice *> released;
    {
        // Not during a repeat pass: once removed, an entry is sent no more.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (match(*it)) {
                released.push_back(it->device);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (CDvrDevice *device : released)
        device->device_DecRef();
    StopThreadIfIdle();
}

void CPtzControl::CloseChannelOfDevice(CDvrDevice *device)
{
    RemoveEntries([device](const Entry &e) { return e.device == device; });
}

void CPtzControl::StopAll()
{
    RemoveEntries([](const Entry &) { return true; });
}

void CPtzControl::StopThreadIfIdle()
{
    std::thread thread;
    KQ_LIB::ThreadEnd end;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again under the lock, as another call may have listed a movement since the
        // removal; the thread then stays for it.
        if (!m_entries.empty() || !m_thread.joinable())
            return;
        ++m_generation;
        thread = std::move(m_thread);
        end = std::move(m_threadEnd);
        m_wake.notify_all();
    }
    // The join needs m_mutex free: RepeatLoop must retake it after its wait before it can see the
    // new generation and return.
    KQ_LIB::JoinWithin(thread, std::move(end), kJoinWait_ms);
}

void CPtzControl::RepeatLoop(unsigned int generation)
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(m_mutex);
    Clock::time_point last = Clock::now();
    for (;;) {
        if (m_wake.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_generation != generation; }))
            return;
        const Clock::time_point now = Clock::now();
        // With a wake-up every 10 ms, a pass comes at the first one past 301 ms, near 310. All
        // entries share this clock, so a movement listed 200 ms after a pass is first repeated
        // about 110 ms later.
        if (now - last < std::chrono::milliseconds(kResend_ms))
            continue;
        last = now;
        for (const Entry &entry : m_entries)
            Send(entry.device, entry.param);
    }
}
