#pragma once
// PTZ commands, and the thread that keeps held movements going by sending
// them again every 301 ms until they are stopped.

#include "session/ChannelParams.h"

#include <mortar/ThreadReaper.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

class CDvrDevice;

class CPtzControl {
public:
    static constexpr int kResend_ms = 301;

    CPtzControl() = default;
    ~CPtzControl();
    CPtzControl(const CPtzControl &) = delete;
    CPtzControl &operator=(const CPtzControl &) = delete;

    // Sends a command; a movement (0 to 13) without the stop flag is held.
    // With the stop flag a held movement of the channel ends before the stop
    // goes out, so no repeat follows it. 0 when sent; -11200 not sent; -10006
    // the repeat thread could not start.
    int PTZControl(CDvrDevice *device, int channel, long command, long p1, long p2, long p3, bool stop);
    // Ends the held movements of a device (not sent again, nothing else sent).
    void CloseChannelOfDevice(CDvrDevice *device);
    void StopAll();

private:
    struct Entry {
        CDvrDevice *device; // a reference while listed
        afk_control_channel_param_s param;
    };

    static bool Send(CDvrDevice *device, const afk_control_channel_param_s &param);
    void RepeatLoop(unsigned int generation);
    // Ends the repeat thread when nothing is held; joins it after the lock.
    void StopThreadIfIdle();
    template <class Match>
    void RemoveEntries(Match match);

    std::mutex m_mutex; // guards the entries; held while repeating them
    std::condition_variable m_wake;
    std::list<Entry> m_entries;
    unsigned int m_generation = 0; // the repeat thread runs while it is unchanged
    std::thread m_thread;
    KQ_LIB::ThreadEnd m_threadEnd;
};
