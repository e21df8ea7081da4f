/*
 * Tests the shared application state and the pane record. One test runs four senders, a message
 * thread and the state's two queues against each other; the next checks the bounds and lookups of
 * the three pane tables. The others check which fields of a pane survive a reset or a copy, and
 * which name a pane reports for its device. The state is process-wide, reached through the fixture
 * or through Instance(), so tests that touch it use a fixture that makes it afresh.
 */
#include "GlobalAppData.h"
#include "JoinGuard.h"
#include "SkinFiles.h"
#include "StoreFixture.h"
#include "TempAppTree.h"
#include "TestMessages.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// The application state of an empty run-time tree, made afresh for the test.
class AppDataTest : public ::testing::Test {
protected:
    // The order matters: members are built in this order and destroyed in reverse, so the state
    // comes up inside the tree and is gone before the tree is.
    TempAppTree m_tree;
    ScopedAppData m_data;
};

} // namespace

TEST_F(AppDataTest, EachPendingRequestPairsWithItsResponseExactlyOnce)
{
    // Senders stamp requests; a module thread answers each sequence number
    // through the application queue; the message thread pairs the answers.
    constexpr int kSenders = 4;
    // 4 senders of 25000 requests make 100000 pairs, the number that ends the message thread's
    // loop.
    constexpr int kPerSender = 25000;
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
    std::atomic<int> paired{0};
    std::atomic<int> unpaired{0};
    std::atomic<int> secondPops{0};
    CJoinGuard guard(threads, [&] { stop = true; });
    // Each sender appends only to its own inner list, and the outer vector has its full size
    // before a thread starts, so the lists need no lock.
    std::vector<std::vector<uint32_t>> seqs(kSenders);
    for (int s = 0; s < kSenders; ++s)
        threads.emplace_back([&, s] {
            for (int i = 0; i < kPerSender; ++i) {
                Inner_Msg request = TestMessage(402, s);
                request.kind = LOGIC_MSG_REQUEST;
                request.param = i;
                // The push writes the sequence number into the request. It comes before the answer
                // is queued, or the message thread could pop a response whose request is not there
                // yet.
                m_data->PushRequestMsg(request);
                seqs[s].push_back(request.seq);
                Inner_Msg answer = TestMessage(402, s);
                answer.kind = LOGIC_MSG_RESPONSE;
                answer.seq = request.seq;
                answer.param = i;
                // The queue is bounded: a full one refuses the push until the
                // message thread catches up.
                while (m_data->PushInnerMsg(answer) == 0 && !stop)
                    std::this_thread::yield();
            }
        });
    threads.emplace_back([&] {
        Inner_Msg response;
        // Every popped response raises exactly one of the two counters, so their sum reaches
        // 100000 even when pairs fail, and a failure shows in the counts instead of as a hang.
        while (paired + unpaired < kSenders * kPerSender && !stop) {
            // A non-zero result means no message was waiting; it is not counted.
            if (m_data->PopFronInnerMsg(response) != 0) {
                std::this_thread::yield();
                continue;
            }
            Inner_Msg request;
            if (m_data->PopRequestMsg(response.seq, request) != 0 || request.seq != response.seq ||
                request.channel != response.channel || request.param != response.param) {
                ++unpaired;
                continue;
            }
            ++paired;
            // The first pop must have removed the request, so the same number now gives -1.
            if (m_data->PopRequestMsg(response.seq, request) != -1)
                ++secondPops;
        }
    });
    // Only the message thread loops on the others' work.
    for (size_t i = 0; i < kSenders; ++i)
        threads[i].join();
    // The message thread was added last. After this join nobody writes the counters and lists, so
    // they can be read plainly.
    threads.back().join();

    EXPECT_EQ(paired, kSenders * kPerSender);
    EXPECT_EQ(unpaired, 0);
    EXPECT_EQ(secondPops, 0);
    // A number given to two senders would collapse into one entry and leave the set smaller than
    // 100000.
    std::set<uint32_t> distinct;
    for (const auto &list : seqs)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), size_t(kSenders * kPerSender));
    // Each call draws a new number, so this line and the next test two different ones.
    EXPECT_NE(m_data->NewRequestSeq(), 0u);
    EXPECT_EQ(distinct.count(m_data->NewRequestSeq()), 0u) << "query ids never repeat a sequence number";
}

TEST_F(AppDataTest, PaneTablesRangesAndLookups)
{
    const struct {
        const char *what;
        // The pointer type picks the overload that takes an index; the one that takes a device and
        // a channel is tested further down.
        CPlayWndInfo *(CGlobalAppData::*get)(int);
        int count;
    } groups[] = {
        {"live", &CGlobalAppData::GetPlayWndInfo, 64},
        {"alarm", &CGlobalAppData::GetPlayAlarmWndInfo, 9},
        {"playback", &CGlobalAppData::GetPlaybackWndInfo, 4},
    };
    CGlobalAppData *data = CGlobalAppData::Instance();
    for (const auto &g : groups) {
        // The indexes run from 0 to count - 1, so -1 and count are the nearest ones outside: for
        // the live panes, -1 and 64.
        EXPECT_EQ((data->*g.get)(-1), nullptr) << g.what;
        EXPECT_EQ((data->*g.get)(g.count), nullptr) << g.what;
        for (int i = 0; i < g.count; ++i) {
            ASSERT_NE((data->*g.get)(i), nullptr) << g.what << i;
            EXPECT_EQ((data->*g.get)(i)->wndNo, i) << g.what;
        }
    }

    // Only the address of marker matters. Index 63 is the last live pane; 9 and -1 lie outside
    // their tables and must be ignored, which leaves alarm pane 8 without a handle.
    int marker = 0;
    data->SetPlayWndHwnd(nullptr, &marker, 63);
    data->SetPlayAlarmWndHwnd(nullptr, &marker, 9);
    data->SetPlaybackWndHwnd(nullptr, &marker, -1);
    EXPECT_EQ(data->GetPlayWndInfo(63)->videoHandle, &marker);
    EXPECT_EQ(data->GetPlayAlarmWndInfo(8)->videoHandle, nullptr);

    // Pane 3 has the wanted device and channel but is idle, so it must be passed over. Panes 9 and
    // 20 both match, and the lower number wins.
    const struct {
        int pane;
        int32_t state;
        int64_t dev;
        int32_t channel;
    } live[] = {{3, CPlayWndInfo::STATE_IDLE, 5, 1},
                {9, CPlayWndInfo::STATE_LIVE, 5, 1},
                {20, CPlayWndInfo::STATE_LIVE, 5, 1},
                {21, CPlayWndInfo::STATE_LIVE, 5, 2}};
    for (const auto &p : live) {
        CPlayWndInfo *pane = data->GetPlayWndInfo(p.pane);
        pane->state = p.state;
        pane->devId = p.dev;
        pane->channel = p.channel;
    }
    // The int64_t argument selects the lookup by device and channel instead of the one by index.
    EXPECT_EQ(data->GetPlayWndInfo(int64_t(5), 1), data->GetPlayWndInfo(9));
    EXPECT_EQ(data->GetPlayWndInfo(int64_t(5), 2), data->GetPlayWndInfo(21));
    EXPECT_EQ(data->GetPlayWndInfo(int64_t(6), 1), nullptr);

    // Playback pane 1 comes first and has the same device, but its live state does not count as
    // playback, so the lookup goes on to pane 2.
    data->GetPlaybackWndInfo(1)->state = CPlayWndInfo::STATE_LIVE;
    data->GetPlaybackWndInfo(1)->devId = 5;
    data->GetPlaybackWndInfo(2)->state = CPlayWndInfo::STATE_FILE_PLAYBACK;
    data->GetPlaybackWndInfo(2)->devId = 5;
    EXPECT_EQ(data->GetPlaybackWndInfo(int64_t(5), 0), data->GetPlaybackWndInfo(2));
}

TEST(PlayWndInfo, ResetAndCopyTouchExactlyTheirFields)
{
    CPlayWndInfo pane(7);
    int surface = 0;
    void *window = &surface;
    pane.SetHWnd(window, &surface);
    CPlayWndInfo other(2);
    // Entry i holds the value i, so one look at the last entry, 86399, shows that the whole day
    // was copied.
    uint32_t colours[CPlayWndInfo::kSecondsPerDay];
    for (int i = 0; i < CPlayWndInfo::kSecondsPerDay; ++i)
        colours[i] = uint32_t(i);

    // Every field to a non-initial value.
    auto fill = [&](CPlayWndInfo &p, int base) {
        p.streamOpen = CPlayWndInfo::STREAM_PLAYING;
        p.state = CPlayWndInfo::STATE_DEVICE_PLAYBACK;
        p.openKind = CPlayWndInfo::OPEN_BY_TOUR;
        p.streamType = 1;
        p.playByTime = 1;
        p.reconnect = 1;
        p.devId = base + 1;
        p.channel = base + 2;
        p.speed = 4096;
        p.fileValue1 = base + 3;
        p.fileValue2 = base + 4;
        p.playId = base + 5;
        p.beginTime = base + 6;
        p.endTime = base + 7;
        p.curTime = base + 8;
        p.timePlayback = 1;
        p.started = 1;
        p.svacShowType = 2;
        p.audioOn = 1;
        p.belowBound = 1;
        p.funcMode = 2;
        p.awaitStart = 1;
        p.openTime = base + 9;
        p.stayTime = base + 10;
        p.partner = &other;
        p.pairMain = 1;
        p.svacParam = base + 11;
        p.title = QStringLiteral("pane %1").arg(base);
        p.SetTimePeriod(colours);
    };

    fill(pane, 100);
    pane.Reset();
    // Reset keeps the pane number, playByTime and svacParam (100 + 11 = 111). Speed returns to
    // 1024 and funcMode to -1, not to zero like the rest of the rows.
    const struct {
        const char *field;
        int64_t value;
        int64_t expected;
    } afterReset[] = {
        {"wndNo", pane.wndNo, 7},           {"playByTime", pane.playByTime, 1},
        {"svacParam", pane.svacParam, 111}, {"speed", pane.speed, 1024},
        {"funcMode", pane.funcMode, -1},    {"state", pane.state, 0},
        {"devId", pane.devId, 0},           {"channel", pane.channel, 0},
        {"audioOn", pane.audioOn, 0},       {"belowBound", pane.belowBound, 0},
        {"pairMain", pane.pairMain, 0},     {"stayTime", pane.stayTime, 0},
        {"playId", pane.playId, 0},         {"awaitStart", pane.awaitStart, 0},
        {"reconnect", pane.reconnect, 0},
    };
    for (const auto &row : afterReset)
        EXPECT_EQ(row.value, row.expected) << row.field;
    EXPECT_EQ(pane.window, window);
    EXPECT_EQ(pane.videoHandle, &surface);
    EXPECT_EQ(pane.partner, nullptr);
    EXPECT_FALSE(pane.secondColors);
    EXPECT_TRUE(pane.title.isEmpty());
    // Reset dropped the colour table, so setting the colours again must supply a new one.
    pane.SetTimePeriod(colours);
    ASSERT_TRUE(pane.secondColors);
    EXPECT_EQ(pane.secondColors[86399], 86399u);

    // Copy: the stream fields move, the pane's own ones stay.
    CPlayWndInfo target(4);
    int otherSurface = 0;
    target.SetHWnd(nullptr, &otherSurface);
    // Differs from the 2 that fill gives the source, so a copied funcMode would show.
    target.funcMode = 1;
    fill(other, 200);
    // fill made this record its own partner; the link is cut before the copy.
    other.partner = nullptr;
    target.Copy(other);
    EXPECT_EQ(target.wndNo, 4);
    EXPECT_EQ(target.videoHandle, &otherSurface);
    EXPECT_FALSE(target.secondColors);
    EXPECT_EQ(target.audioOn, 0);
    EXPECT_EQ(target.funcMode, 1);
    EXPECT_EQ(target.pairMain, 0);
    EXPECT_EQ(target.playByTime, 0);
    EXPECT_EQ(target.svacParam, 0);
    EXPECT_EQ(target.awaitStart, 0);
    EXPECT_EQ(target.devId, 201);
    EXPECT_EQ(target.channel, 202);
    EXPECT_EQ(target.speed, 4096);
    EXPECT_EQ(target.stayTime, 210);
    EXPECT_EQ(target.belowBound, 1);
    EXPECT_EQ(target.title, QStringLiteral("pane 200"));
    // Compare holds although pane number, funcMode and audioOn differ: those belong to the pane,
    // not to the stream.
    EXPECT_TRUE(target.Compare(other));
    EXPECT_TRUE(target.IsOpenChannel(201, 202));
    EXPECT_FALSE(target.IsOpenChannel(201, 203));
}

class PlayDevnameTest : public StoreTest { };

TEST_F(PlayDevnameTest, NameAddressOrUnknown)
{
    const int64_t group = AddGroup(0, "Site");
    const int64_t named = AddDevice(group, "10.0.0.5", 5000);
    _DEVICE_INFO unnamedInfo = Device(group, "10.0.0.6", 5000);
    // With an empty name the address has to stand in for it.
    unnamedInfo.name[0] = '\0';
    const int64_t unnamed = m_store->AddDevInfo(&unnamedInfo);
    ASSERT_GT(named, 0);
    ASSERT_GT(unnamed, 0);

    CPlayWndInfo pane(0);
    // A result of 1 means the device was found. For the unknown id 999 the result is 0 and the
    // caller's text stays as it was.
    const struct {
        int64_t dev;
        int result;
        const char *name;
    } rows[] = {{named, 1, "cam 10.0.0.5"}, {unnamed, 1, "10.0.0.6"}, {999, 0, "kept"}};
    for (const auto &row : rows) {
        pane.devId = row.dev;
        QString name = QStringLiteral("kept");
        EXPECT_EQ(pane.GetPlayDevname(name), row.result) << row.dev;
        EXPECT_EQ(name, QLatin1String(row.name)) << row.dev;
    }
}
