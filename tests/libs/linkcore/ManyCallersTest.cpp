// Under the default answer bound of 30 s, in real time, every row at once:
// callers that each read the device information in a loop through the
// public API, giving up after 5 s, against a device on loopback written for
// the test. A device that answers nothing it was asked is dropped, whatever
// replies it sends under ids never asked; one that answers every read
// within 25 s of its sending, late, twice or out of order, stays on its one
// login, and what the library holds for it stays bounded.

#include <LinkCore.h>

#include "session/DvrDevice.h"
#include "session/Manager.h"
#include "transport/TcpCliSocket.h"

#include "DisconnectReports.h"
#include "LoopbackPeer.h"
#include "TestFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSession = 0x66;
constexpr int kWait_ms = 5000;
constexpr auto kLate = 25s;
constexpr auto kNeverAskedPeriod = 5s;

// The device: answers the login at once, then the reads as `how` says. One
// thread reads what the library sends, one writes the answers when due.
class LoopbackDevice {
public:
    LoopbackDevice(LateDevice how, uint32_t seed) : m_how(how), m_shuffle(seed)
    {
        m_reader = std::thread([this] { Read(); });
        m_writer = std::thread([this] { Write(); });
    }
    ~LoopbackDevice() { Stop(); }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_reader.joinable())
            m_reader.join();
        if (m_writer.joinable())
            m_writer.join();
    }
    unsigned short Port() const { return static_cast<unsigned short>(m_peer.Port()); }
    // Connections made to the device after the first (once stopped).
    int LaterConnections()
    {
        int later = 0;
        while (m_peer.Accept(0) >= 0)
            ++later;
        return later;
    }
    int64_t AnswersSent() const { return m_answersSent.load(); }
    int64_t ReadsTaken() const { return m_readsTaken.load(); }

private:
    bool Stopping()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }
    void Read()
    {
        int conn = -1;
        while (conn < 0 && !Stopping())
            conn = m_peer.Accept(100);
        if (conn < 0 || m_peer.ReadExactly(conn, 92, 30000).size() != 92 ||
            !m_peer.Write(conn, MakeFrame(1001, Words({1, 0, 100, 0, kSession, 0}))))
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_conn = conn;
            m_nextNeverAsked = Clock::now() + kNeverAskedPeriod;
        }
        m_wake.notify_all();
        while (!Stopping()) {
            if (!m_peer.WaitReadable(conn, 100))
                continue;
            const std::vector<uint8_t> head = m_peer.ReadExactly(conn, kFrameHeaderSize, 30000);
            if (head.size() != kFrameHeaderSize)
                return; // closed
            DvrFrameHeader h;
            DecodeFrameHeader(head.data(), head.size(), h);
            if (h.length && m_peer.ReadExactly(conn, h.length, 30000).size() != h.length)
                return;
            if (h.command == 1020 || h.command == 1048)
                Answer(static_cast<uint16_t>(h.command), h.requestId);
        }
    }
    void Answer(uint16_t command, uint32_t requestId)
    {
        ++m_readsTaken;
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_mutex);
        switch (m_how) {
        case LateDevice::OneIdForAll:
            m_due.emplace(now + kLate, ReadAnswer(command, kNeverAskedId, kSession));
            break;
        case LateDevice::AnswersLate:
            m_due.emplace(now + kLate, ReadAnswer(command, requestId, kSession));
            break;
        case LateDevice::EachAnswerTwice:
            m_due.emplace(now + kLate, ReadAnswer(command, requestId, kSession));
            m_due.emplace(now + kLate, ReadAnswer(command, requestId, kSession));
            break;
        case LateDevice::Shuffled:
            m_due.emplace(now + kLate - std::chrono::milliseconds(m_shuffle() % 5001),
                          ReadAnswer(command, requestId, kSession));
            break;
        default:
            return;
        }
        m_wake.notify_all();
    }
    void Write()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const Clock::time_point next = std::min(
                m_due.empty() ? Clock::time_point::max() : m_due.begin()->first,
                m_how == LateDevice::NeverAskedIds && m_conn >= 0 ? m_nextNeverAsked : Clock::time_point::max());
            if (m_stop)
                return;
            // The device's own pace: it answers when the answer is due. A
            // new answer or the login wakes it to look again.
            if (Clock::now() < next)
                m_wake.wait_until(lock, next);
            std::vector<uint8_t> frames;
            const Clock::time_point now = Clock::now();
            for (; !m_due.empty() && m_due.begin()->first <= now; m_due.erase(m_due.begin()))
                frames.insert(frames.end(), m_due.begin()->second.begin(), m_due.begin()->second.end());
            if (m_how == LateDevice::NeverAskedIds && m_conn >= 0 && m_nextNeverAsked <= now) {
                const std::vector<uint8_t> reply = ReadAnswer(1020, m_neverAsked++, kSession);
                frames.insert(frames.end(), reply.begin(), reply.end());
                m_nextNeverAsked += kNeverAskedPeriod;
            }
            if (frames.empty())
                continue;
            const int conn = m_conn;
            lock.unlock();
            if (m_peer.Write(conn, frames))
                ++m_answersSent;
            lock.lock();
        }
    }

    const LateDevice m_how;
    LoopbackPeer m_peer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_conn = -1; // once the login was answered
    std::multimap<Clock::time_point, std::vector<uint8_t>> m_due;
    Clock::time_point m_nextNeverAsked;
    uint32_t m_neverAsked = kNeverAskedId;
    std::mt19937 m_shuffle;
    std::atomic<int64_t> m_answersSent{0}, m_readsTaken{0};
    std::thread m_reader, m_writer;
};

struct Row {
    LateDevice how;
    int callers;
    std::unique_ptr<LoopbackDevice> device;
    long login = 0;
    std::vector<std::thread> callerThreads;
    std::atomic<int64_t> reads{0};
    // What the library held for the device, at the most.
    size_t remembered = 0, owed = 0, forgotten = 0;
    std::string Name() const { return std::to_string(callers) + " callers, " + LateDeviceName(how); }
};

} // namespace

TEST(ManyCallersInRealTime, ADeviceIsJudgedByItsAnswersToWhatItWasAskedAtAnyNumberOfCallers)
{
    // The default bound, whatever the environment says.
    ::unsetenv("WD_LINK_ANSWER_SILENCE_MS");
    constexpr auto kObserved = 90s; // three bounds
    std::vector<std::unique_ptr<Row>> rows;
    uint32_t seed = 1;
    for (LateDevice how : {LateDevice::NeverAskedIds, LateDevice::OneIdForAll, LateDevice::AnswersLate,
                           LateDevice::EachAnswerTwice, LateDevice::Shuffled})
        for (int callers : {8, 24, 40, 100}) {
            auto row = std::make_unique<Row>();
            row->how = how;
            row->callers = callers;
            row->device = std::make_unique<LoopbackDevice>(how, seed++);
            rows.push_back(std::move(row));
        }
    DisconnectReports reports;
    ASSERT_EQ(NET_SDK_Init(DisconnectReports::OnDisconnect, reinterpret_cast<unsigned long>(&reports)), 1);
    for (auto &row : rows) {
        int error = 0;
        // A bare login, as a client of the library makes it.
        row->login = NET_SDK_Login("127.0.0.1", row->device->Port(), "admin", "123456", nullptr, 0, &error, 30000, 1);
        ASSERT_NE(row->login, 0) << row->Name() << ": login error " << error;
    }
    std::atomic<bool> over{false};
    const Clock::time_point start = Clock::now();
    for (auto &row : rows) {
        for (int i = 0; i < row->callers; ++i)
            row->callerThreads.emplace_back([&over, &reports, r = row.get()] {
                while (!over && !reports.Reported(r->login)) {
                    char info[396];
                    unsigned long returned = 0;
                    NET_SDK_GetDevConfig(r->login, 17, -1, info, sizeof info, &returned, kWait_ms);
                    ++r->reads;
                }
            });
    }
    // What the library holds, looked at once a second until the end.
    const auto look = [&] {
        for (auto &row : rows) {
            CDvrDevice *session = nullptr;
            if (g_Manager.IsDeviceValid(row->login, &session, nullptr, nullptr) != 0 || !session)
                continue;
            const auto *connection = static_cast<const CTcpCliSocket *>(session->MainTransport());
            row->remembered = std::max(row->remembered, session->GivenUpRemembered());
            row->owed = std::max(row->owed, connection->OwedRequests());
            row->forgotten = std::max(row->forgotten, connection->ForgottenGivenUp());
            g_Manager.EndDeviceUse(session);
        }
    };
    std::map<long, Clock::duration> droppedAfter;
    {
        std::unique_lock<std::mutex> lock(reports.mutex);
        for (Clock::time_point at = start + 1s; at <= start + kObserved; at += 1s) {
            reports.cond.wait_until(lock, at, [&] { return Clock::now() >= at; });
            for (long handle : reports.handles)
                droppedAfter.emplace(handle, Clock::now() - start);
            lock.unlock();
            look();
            lock.lock();
        }
    }
    over = true;
    for (auto &row : rows)
        EXPECT_EQ(NET_SDK_Logout(row->login), 1) << row->Name();
    for (auto &row : rows) {
        for (std::thread &caller : row->callerThreads)
            caller.join();
        row->device->Stop();
    }
    NET_SDK_Cleanup();

    for (auto &row : rows) {
        SCOPED_TRACE(row->Name());
        const auto drop = droppedAfter.find(row->login);
        EXPECT_GT(row->reads.load(), row->callers) << "the callers did not read again";
        EXPECT_EQ(row->device->LaterConnections(), 0) << "logged in again";
        EXPECT_LE(row->remembered, CDvrDevice::kMaxGivenUp);
        EXPECT_LE(row->owed, static_cast<size_t>(row->callers) + CDvrDevice::kMaxGivenUp + 1)
            << "what the answer bound holds grew with the give-ups";
        // At most the give-ups of one bound, a caller's each wait, and the checks'.
        EXPECT_LE(row->forgotten, static_cast<size_t>(2 * row->callers * (30000 / kWait_ms + 1)))
            << "the forgotten give-ups held grew past those of one bound";
        if (AnswersEveryRead(row->how)) {
            EXPECT_EQ(drop, droppedAfter.end()) << "dropped though every read was answered within 25 s";
            EXPECT_GT(row->device->AnswersSent(), 0) << "the device answered nothing in the time";
        } else {
            if (drop == droppedAfter.end()) {
                ADD_FAILURE() << "still online after " << kObserved.count() << " s";
                continue;
            }
            // Not before the bound; the drop came within the time looked at.
            EXPECT_GE(drop->second, 30s) << "dropped before the bound";
        }
    }
}
