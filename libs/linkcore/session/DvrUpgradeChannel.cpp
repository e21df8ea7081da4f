/*
 * Sends an upgrade file to the device piece by piece from a thread of its own and reports the
 * progress. channel_set_info starts the thread; SendLoop sends a piece and sleeps until OnRespond,
 * called with the device's answer, wakes it. m_mutex guards the state they share with
 * channel_close. An end mark, a frame of length -1, closes the transfer and is sent by the loop
 * or, if still due, by channel_close.
 */
#include "session/DvrUpgradeChannel.h"

#include "protocol/ByteOrder.h"
#include "request/PackSenddata.h"
#include "session/DvrDevice.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kAck = 100;
constexpr uint32_t kFinishedCode = 515;
constexpr unsigned long kJoinWait_ms = 10000;

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};

} // namespace

CDvrUpgradeChannel::CDvrUpgradeChannel(CDvrDevice *device, const Params &params)
    : CDvrChannel(device, kKindUpgrade), m_params(params)
{
}

CDvrUpgradeChannel::~CDvrUpgradeChannel()
{
    // Closed before the last reference went, or never started.
    if (m_thread.joinable())
        KQ_LIB::JoinWithin(m_thread, std::move(m_threadEnd), kJoinWait_ms);
}

// Starts the sending and ignores its arguments. Returns 1 when the thread was started, and 0 when
// it was started before, the channel is closed, a reference is refused or no thread can be
// created.
int CDvrUpgradeChannel::channel_set_info(int, void *)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CDvrDevice *device = Device();
    if (m_thread.joinable() || m_stop || !device->device_AddRef())
        return 0;
    if (!channel_addRef()) {
        device->device_DecRef();
        return 0;
    }
    auto end = std::make_shared<KQ_LIB::CThreadEnd>();
    try {
        // The thread holds references: a close from inside its own report,
        // or a logout while it is in a send, frees nothing under it.
        m_thread = std::thread([this, device, end] {
            SendLoop();
            // The channel may be gone after this call, so the lines below use only the captured
            // device and end.
            channel_decRef();
            device->device_DecRef();
            end->Mark();
        });
    } catch (...) {
        channel_decRef();
        device->device_DecRef();
        return 0;
    }
    m_threadEnd = std::move(end);
    return 1;
}

void CDvrUpgradeChannel::Report(int event, int value1, int value2)
{
    if (!m_params.callback || !m_gate.Enter())
        return;
    m_params.callback(m_params.user, event, value1, value2);
    m_gate.Leave();
}

void CDvrUpgradeChannel::SendLoop()
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(m_params.path.c_str(), "rb"));
    if (!file) {
        Report(kFailed, 0, 0);
        return;
    }
    std::vector<uint8_t> piece(kPiece);
    uint64_t sent = 0;
    for (uint32_t index = 0;; ++index) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        const size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
        CDvrDevice *device = Device();
        // Reached after the last piece: a file of two and a half pieces goes out as indexes 0, 1
        // and 2, and its end mark has index 3.
        if (n == 0) {
            // Held through the send, so a close either comes first and stops the loop here, or
            // finds the mark no longer due.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_stop) {
                CDvrDevice::SendFrame(
                    device, CPackSenddata::BuildUpgradeData(device->SessionId(), index, nullptr, -1));
                m_endMarkDue = false;
                m_nextIndex = index;
            }
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            // Cleared before the send; done afterwards, it could wipe out a quick answer and make
            // the wait run into its timeout.
            m_acked = false;
            m_nextIndex = index + 1;
            sent += n;
            // From here to the end mark, a close that stops the loop has to send the mark itself.
            if (sent >= m_params.fileSize)
                m_endMarkDue = true;
        }
        CDvrDevice::SendFrame(
            device,
            CPackSenddata::BuildUpgradeData(device->SessionId(), index, piece.data(), static_cast<int>(n)));
        Report(kSending, static_cast<int>(m_params.fileSize), static_cast<int>(sent));
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool acked = m_wake.wait_for(lock, std::chrono::milliseconds(m_params.ackWait_ms),
                                           [this] { return m_acked || m_stop; });
        if (m_stop)
            return;
        if (!acked || m_deviceCode != 0) {
            // Released before the report, because the callback may close the channel, which takes
            // this mutex.
            lock.unlock();
            Report(kFailed, 0, 0);
            return;
        }
    }
}

// Sorts answers by the code at offset 4. 100 accepts the piece and 512 to 514 refuse it; both wake
// SendLoop. 515 reports the finish, and 1 to 99 report progress, so 42 arrives as (-1, 42). The
// return value is -1 throughout.
int CDvrUpgradeChannel::OnRespond(unsigned char *data, int length)
{
    if (!data || length < 8) {
        CDvrChannel::OnRespond(data, length);
        return -1;
    }
    const uint32_t code = ReadLe32(data + 4);
    if (code == kAck || (code >= 512 && code <= 514)) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_deviceCode = code == kAck ? 0 : static_cast<int>(code);
            m_acked = true;
        }
        m_wake.notify_all();
        if (code != kAck)
            Report(kFailed, 0, 0);
    } else if (code == kFinishedCode) {
        Report(kFinished, 0, 0);
    } else if (code >= 1 && code <= 99) {
        Report(kDeviceProgress, -1, static_cast<int>(code));
    }
    CDvrChannel::OnRespond(data, length);
    return -1;
}

bool CDvrUpgradeChannel::channel_close()
{
    // Closed first, so that no new report begins while the thread is being stopped.
    m_gate.Close();
    std::thread thread;
    KQ_LIB::ThreadEnd end;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return false;
        m_stop = true;
        thread = std::move(m_thread);
        end = std::move(m_threadEnd);
    }
    m_wake.notify_all();
    // Joined without m_mutex, which the loop needs to see m_stop.
    if (thread.joinable())
        KQ_LIB::JoinWithin(thread, std::move(end), kJoinWait_ms);
    bool endMarkDue;
    uint32_t index;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Read after the join, when the loop has settled whether it sent the mark itself.
        endMarkDue = std::exchange(m_endMarkDue, false);
        index = m_nextIndex;
    }
    CDvrDevice *device = Device();
    if (endMarkDue)
        CDvrDevice::SendFrame(device,
                              CPackSenddata::BuildUpgradeData(device->SessionId(), index, nullptr, -1));
    device->removechannel(this);
    return true;
}
