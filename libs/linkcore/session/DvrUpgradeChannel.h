#pragma once
// A firmware upgrade (kind 4): a thread of its own sends the file in pieces,
// each acknowledged by the device before the next.

#include "session/DeliveryGate.h"
#include "session/DvrChannel.h"

#include <mortar/ThreadReaper.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CDvrUpgradeChannel : public CDvrChannel {
public:
    static constexpr int kPiece = 32768;

    // What the upgrade reports: sending (file size, bytes sent), device
    // progress (percent), finished, failed.
    enum Event { kSending = 0, kFinished = 2, kFailed = 3, kDeviceProgress = 4 };
    using EventCallback = void (*)(void *user, int event, int value1, int value2);

    struct Params {
        EventCallback callback = nullptr;
        void *user = nullptr;
        std::string path;
        uint64_t fileSize = 0;
        int ackWait_ms = 20000;
    };

    CDvrUpgradeChannel(CDvrDevice *device, const Params &params);
    ~CDvrUpgradeChannel() override;

    // Starts the sending thread: 1, or 0 when it could not start.
    int channel_set_info(int code, void *info) override;
    // Device answers: acknowledgements (100), failures (512 to 514),
    // finished (515), progress (1 to 99).
    int OnRespond(unsigned char *data, int length) override;
    // Stops the events (waiting for those on other threads) and the sending
    // thread, sends the end mark when it is due, and leaves the slot.
    bool channel_close() override;

private:
    void SendLoop();
    void Report(int event, int value1, int value2);

    Params m_params;
    CDeliveryGate m_gate; // around every event
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_acked = false;
    int m_deviceCode = 0;
    bool m_endMarkDue = false;
    uint32_t m_nextIndex = 0;
    std::thread m_thread;
    KQ_LIB::ThreadEnd m_threadEnd;
};
