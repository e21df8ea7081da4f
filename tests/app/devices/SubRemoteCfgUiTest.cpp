// The remote configuration host: how it lends records to the logic and waits
// for their answers. A recording host stands in for the main window's send
// path; answers come from another thread, as the message thread gives them.

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "StoredDevice.h"
#include "SubRemoteCfg.h"
#include "UiHarness.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sub_remote_cfg_test {

class RecordingHost : public IConfigureHost
{
public:
    void SendLogicMsg(Inner_Msg &msg) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            msg.seq = ++lastSeq;
            sent.push_back(msg);
        }
        if (onSend)
            onSend(msg);
    }
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override {}
    void LoginDevice(long) override {}

    size_t SentCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sent.size();
    }

    std::mutex mutex;
    uint32_t lastSeq = 1000;
    std::vector<Inner_Msg> sent;
    std::function<void(Inner_Msg &)> onSend;
};

// Answers as the message thread does: from a thread of its own.
void AnswerFromThread(CSubRemoteCfg &host, uint32_t seq, int result)
{
    std::thread([&host, seq, result] { host.OnGetParamCallback(static_cast<int>(seq), 0, nullptr, result); }).join();
}

class SubRemoteCfgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDataCenter::UnInstance();
        ASSERT_TRUE(CDataCenter::Instance()->SetUser(QStringLiteral("admin")));
        CConfigureHandle::Instance()->SetHost(&recorder);
        host = std::make_unique<CSubRemoteCfg>();
        host->SetWaitLimit(300);
    }
    void TearDown() override
    {
        host.reset();
        CConfigureHandle::Instance()->SetHost(nullptr);
        CDataCenter::UnInstance();
    }

    RecordingHost recorder;
    std::unique_ptr<CSubRemoteCfg> host;
};

// The summary comes from the store; nothing is sent.
TEST_F(SubRemoteCfgTest, SummaryIsAnsweredFromTheStore)
{
    wdtest::StoredDevice device(7);
    device.Channels(16).AlarmInputs(4).AlarmOutputs(1);
    device.Info().versionHigh = 2;
    device.Info().versionLow = 3;
    ASSERT_TRUE(device.Store());
    host->SetCurDevID(7);
    const size_t afterRefresh = recorder.SentCount();
    int32_t summary[9];
    std::memset(summary, 0x55, sizeof summary);
    ASSERT_EQ(CSubRemoteCfg::GetParmBackCallFunc(0, -1, nullptr, summary, reinterpret_cast<unsigned long>(host.get()), 0),
              0);
    const int32_t expected[9] = {16, 4, 1, 0, 0, 0, 0, 0, 2 * 256 + 3};
    EXPECT_EQ(std::memcmp(summary, expected, sizeof expected), 0);
    EXPECT_EQ(recorder.SentCount(), afterRefresh);

    host->SetCurDevID(99);
    EXPECT_EQ(host->GetParamConfigure(0, -1, nullptr, summary, 0), -1);
}

// What is refused never reaches the logic.
TEST_F(SubRemoteCfgTest, RefusedCallsSendNothing)
{
    unsigned char record[64] = {};
    EXPECT_EQ(host->GetParamConfigure(9999, -1, nullptr, record, 0), -1);
    EXPECT_EQ(host->GetParamConfigure(110, 7, nullptr, record, 0), -1);
    EXPECT_EQ(host->SetParamConfigure(9999, -1, record, 0), -1);
    EXPECT_EQ(recorder.SentCount(), 0u);

    CDataCenter::UnInstance();
    ASSERT_FALSE(CDataCenter::Instance()->GetPower(RIGHT_DEVICE_MANAGE));
    EXPECT_EQ(host->GetParamConfigure(47, -1, nullptr, record, 0), -1);
    EXPECT_EQ(host->SetParamConfigure(47, -1, record, 0), -1);
    EXPECT_EQ(recorder.SentCount(), 0u);
}

// Only the awaited number ends the wait; the answer's copy comes back whole,
// so the entries the logic left alone stay as they were; the length goes on
// as the library gave it.
TEST_F(SubRemoteCfgTest, MatchingAnswerCopiesTheRecordBack)
{
    constexpr size_t kEntry = 1360;
    std::vector<unsigned char> record(64 * kEntry, 0xAB);
    recorder.onSend = [&](Inner_Msg &msg) {
        auto *lent = static_cast<unsigned char *>(msg.handle);
        ASSERT_NE(lent, record.data());
        std::memset(lent + 2 * kEntry, 0x11, kEntry);
        AnswerFromThread(*host, msg.seq + 1, -1);
        // Arrives before the send has returned.
        AnswerFromThread(*host, msg.seq, 0);
    };
    EXPECT_EQ(host->GetParamConfigure(101, 2, nullptr, record.data(), 0), 0);
    ASSERT_EQ(recorder.SentCount(), 1u);
    EXPECT_EQ(recorder.sent[0].channel, 0);
    EXPECT_EQ(record[0], 0xAB);
    EXPECT_EQ(record[2 * kEntry], 0x11);
    EXPECT_EQ(record[3 * kEntry - 1], 0x11);
    EXPECT_EQ(record[3 * kEntry], 0xAB);
}

// No answer: -1 at the bound, and the late answer touches nothing.
TEST_F(SubRemoteCfgTest, LateAnswerTouchesNothing)
{
    unsigned char record[192];
    std::memset(record, 0x22, sizeof record);
    uint32_t seq = 0;
    unsigned char *lent = nullptr;
    recorder.onSend = [&](Inner_Msg &msg) {
        seq = msg.seq;
        lent = static_cast<unsigned char *>(msg.handle);
    };
    EXPECT_EQ(host->GetParamConfigure(47, -1, nullptr, record, 0), -1);
    ASSERT_NE(lent, nullptr);
    std::memset(lent, 0x33, sizeof record);
    AnswerFromThread(*host, seq, 0);
    for (unsigned char byte : record)
        ASSERT_EQ(byte, 0x22);

    // A page freed after the bound: its late answer writes nowhere (under
    // ASan a copy back would be a use after free).
    auto *freed = new unsigned char[192];
    lent = nullptr;
    EXPECT_EQ(host->GetParamConfigure(47, -1, nullptr, freed, 0), -1);
    delete[] freed;
    ASSERT_NE(lent, nullptr);
    std::memset(lent, 0x44, 192);
    AnswerFromThread(*host, seq, 0);

    // The host takes the next request as before.
    recorder.onSend = [&](Inner_Msg &msg) { AnswerFromThread(*host, msg.seq, -1); };
    EXPECT_EQ(host->SetParamConfigure(47, -1, record, 0), -1);
    recorder.onSend = [&](Inner_Msg &msg) { AnswerFromThread(*host, msg.seq, 0); };
    EXPECT_EQ(host->SetParamConfigure(47, -1, record, 0), 0);
}

// A widget that counts its paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// While the GUI thread waits for an answer, a repaint asked for during the
// wait is done: the answer is given only once it was, so a wait that stopped
// painting would end at the bound (over five minutes for code 139) with -1.
TEST_F(SubRemoteCfgTest, PaintingGoesOnWhileTheGuiThreadWaits)
{
    host->SetWaitLimit(0);
    PaintCounter widget;
    widget.resize(60, 40);
    ASSERT_TRUE(ui::ShowAt(widget));
    QTimer answer;
    int paintsBefore = 0;
    recorder.onSend = [&](Inner_Msg &msg) {
        const uint32_t seq = msg.seq;
        paintsBefore = widget.paints;
        widget.update();
        QObject::connect(&answer, &QTimer::timeout, &answer, [&, seq] {
            if (widget.paints == paintsBefore)
                return;
            answer.stop();
            AnswerFromThread(*host, seq, 0);
        });
        answer.start(0);
    };
    unsigned char record[24] = {};
    EXPECT_EQ(host->SetParamConfigure(139, -1, record, 0), 0);
    EXPECT_GT(widget.paints, paintsBefore);
}

// Requests from two threads each get their own answer.
TEST_F(SubRemoteCfgTest, TwoThreadsEachGetTheirAnswer)
{
    host->SetWaitLimit(0);
    recorder.onSend = [&](Inner_Msg &msg) {
        const int result = static_cast<int>(msg.value) == 41 ? 0 : -1;
        AnswerFromThread(*host, msg.seq, result);
    };
    unsigned char a[112] = {}, b[192] = {};
    int resultA = 1, resultB = 1;
    std::thread first([&] { resultA = host->GetParamConfigure(41, -1, nullptr, a, 0); });
    std::thread second([&] { resultB = host->GetParamConfigure(47, -1, nullptr, b, 0); });
    first.join();
    second.join();
    EXPECT_EQ(resultA, 0);
    EXPECT_EQ(resultB, -1);
}

} // namespace sub_remote_cfg_test
