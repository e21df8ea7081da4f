// The reply dispatcher routes a device's frames to its channels.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "session/DvrChannel.h"
#include "session/DvrConfigChannel.h"
#include "session/DvrDevice.h"
#include "session/ReplyDispatcher.h"

#include "TestFrames.h"
#include "TestThreads.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A channel that records what reaches it.
class ChannelProbe : public CDvrChannel {
public:
    // The log is kept by reference and must outlive the probe. The keys are set here, before
    // registration, because frames are matched to a channel by them.
    ChannelProbe(CDvrDevice *device, int kind, int number, uint32_t requestId, int querySubType, std::string name,
          std::vector<std::string> &log)
        : CDvrChannel(device, kind), m_name(std::move(name)), m_log(log)
    {
        SetKeys(number, requestId, querySubType);
    }
    int OnRespond(unsigned char *data, int length) override
    {
        // One entry per call, as name and length: 8 payload bytes for the control channel give
        // "control:8". Length -1 stands for a whole frame handed over with its header, and the
        // data is looked at only then. Test payloads are all zeros, so a first byte of 0xFF can
        // only be the header's start byte.
        m_log.push_back(m_name + ":" + std::to_string(length) +
                        (length == -1 && data[0] == 0xFF ? ":whole" : ""));
        return 1;
    }

private:
    std::string m_name;
    std::vector<std::string> &m_log;
};

std::vector<uint8_t> TestFrame(uint16_t command, uint32_t requestId, uint8_t channel, uint8_t subType,
                           size_t payload)
{
    return MakeFrame(command, std::vector<uint8_t>(payload, 0), requestId, channel, subType);
}

// Overwrites four bytes little-endian, with the offset counted from the end of the header. The
// payload must already reach offset + 4, as nothing here checks it. The frame is taken by value,
// so the caller's copy stays as it was.
std::vector<uint8_t> WithWord(std::vector<uint8_t> frame, size_t payloadOffset, uint32_t value)
{
    WriteLe32(frame.data() + kFrameHeaderSize + payloadOffset, value);
    return frame;
}

struct DispatcherTest : ::testing::Test {
    // The device has no connection; frames are handed straight to the dispatcher. 3 analog and 1
    // digital channels make 4, so 3 is the highest live channel number and the live probe sits on
    // it.
    DispatcherTest()
    {
        DvrDeviceInfo info;
        info.words[1] = 3; // analog channels
        info.words[7] = 1; // digital channels
        device = new CDvrDevice(1, info, nullptr, "127.0.0.1", 1, "admin", nullptr, nullptr);
        Add(kKindControl, -1, 5, -1, "control");
        Add(kKindQuery, -1, 6, kQueryConfig, "query");
        Add(kKindQuery, -1, 8, kQueryByName, "byname");
        Add(kKindConfig, -1, 7, -1, "write");
        Add(kKindPlayback, 1, 0, -1, "playback");
        Add(kKindDownload, 1, 0, -1, "download");
        Add(kKindLive, 3, 0, -1, "live");
        Add(kKindUpgrade, -1, 0, -1, "upgrade");
        Add(kKindAlarm, -1, 0, -1, "alarm");
    }
    // Runs before the members are destroyed, so the log still exists while the device lets go of
    // the probes that refer to it.
    ~DispatcherTest() override { device->device_DecRef(); }

    // A separate void function because ASSERT_TRUE returns from the function it is in, which a
    // constructor does not allow. A failure ends only this call, and the constructor goes on with
    // the next channel.
    void Add(int kind, int number, uint32_t requestId, int querySubType, const char *name)
    {
        ASSERT_TRUE(device->RegisterChannel(new ChannelProbe(device, kind, number, requestId, querySubType, name, log)))
            << name;
    }

    CDvrDevice *device;
    std::vector<std::string> log;
};

} // namespace

TEST_F(DispatcherTest, RoutesEachReplyToItsChannelOrDropsIt)
{
    // A frame correct but for its first byte, so that the start byte alone decides the result.
    auto cut = TestFrame(1411, 6, 0, 0, 8);
    cut[0] = 0xFE;
    struct Case {
        const char *name;
        std::vector<uint8_t> frame;
        int length; // handed to the dispatcher; -1: the whole frame
        int result;
        const char *reached; // "" for none
    } cases[] = {
        {"19 bytes", TestFrame(1411, 6, 0, 0, 0), 19, -1, ""},
        {"wrong start byte", cut, -1, -1, ""},
        {"length field disagrees", TestFrame(1411, 6, 0, 0, 8), 27, -1, ""},
        {"control reply keyed request id + 1", TestFrame(1411, 6, 0, 0, 8), -1, 1, "control:8"},
        {"control reply keyed request id itself", TestFrame(1411, 5, 0, 0, 8), -1, 1, ""},
        {"unknown command", TestFrame(1401, 6, 0, 0, 8), -1, 1, ""},
        {"device information reply", TestFrame(1021, 6, 0, 0, 412), -1, 1, "query:412"},
        {"query reply of another request", TestFrame(1043, 5, 0, 0, 16), -1, 1, ""},
        {"search reply needs its query kind", TestFrame(1441, 6, 0, 0, 16), -1, 1, ""},
        {"search by name reply", TestFrame(1441, 8, 0, 0, 16), -1, 1, "byname:16"},
        {"configuration write reply", TestFrame(1041, 7, 0, 0, 16), -1, 1, "write:16"},
        {"device command reply to a read", TestFrame(1451, 6, 0, 0, 56), -1, 1, "query:56"},
        {"device command reply to a write", TestFrame(1451, 7, 0, 0, 16), -1, 1, "write:16"},
        {"disk control reply to a read", TestFrame(1461, 6, 0, 0, 40), -1, 1, "query:40"},
        {"1541 answers a write", TestFrame(1541, 7, 0, 0, 16), -1, 1, "write:16"},
        {"playback data with a sub-type goes whole", TestFrame(1422, 0, 1, 1, 10), -1, 1, "playback:-1:whole"},
        {"playback data without one", TestFrame(1422, 0, 1, 0, 10), -1, 1, "playback:10"},
        {"download data", TestFrame(1426, 0, 1, 0, 4), -1, 1, "download:4"},
        {"live data", TestFrame(1412, 0, 3, 0, 100), -1, 1, "live:100"},
        {"live data past the channel table", TestFrame(1412, 0, 200, 0, 100), -1, 1, ""},
        {"upgrade answer", TestFrame(1523, 0, 0, 0, 4), -1, 1, "upgrade:4"},
        {"upgrade progress", TestFrame(1524, 0, 0, 0, 4), -1, 1, "upgrade:4"},
        {"1525 is no reply", TestFrame(1525, 0, 0, 0, 4), -1, 1, ""},
        {"alarm state", TestFrame(1504, 0, 0, 0, 44), -1, 1, "alarm:44"},
        {"login reply is not dispatched", TestFrame(1001, 0, 0, 0, 24), -1, 1, ""},
    };
    // A malformed frame gives -1. A well-formed one gives 1 even if no channel takes it, so the
    // log is what tells a routed reply from a dropped one.
    for (Case &c : cases) {
        log.clear();
        const int length = c.length == -1 ? static_cast<int>(c.frame.size()) : c.length;
        EXPECT_EQ(OnOtherPacket(0, 0, reinterpret_cast<char *>(c.frame.data()), length, device), c.result) << c.name;
        EXPECT_EQ(log.empty() ? std::string() : log.front(), std::string(c.reached)) << c.name;
        // The line above looks at the first entry only; this one catches a frame that reached a
        // second channel as well.
        EXPECT_LE(log.size(), 1u) << c.name;
    }
    // The length passed matches this frame of a bare header, 20 bytes, so the -1 is not owed to a
    // wrong length.
    auto frame = TestFrame(1411, 6, 0, 0, 0);
    EXPECT_EQ(OnOtherPacket(0, 0, reinterpret_cast<char *>(frame.data()), 20, nullptr), -1) << "no device";
}

TEST_F(DispatcherTest, SubConnectionAndTalkResults)
{
    // The result is the word at payload offset 4. A payload of 4 bytes ends before it, so nothing
    // is stored and no waiter is woken.
    struct Case {
        const char *name;
        std::vector<uint8_t> frame;
        int subResult, talkResult;
        bool signalled;
    } cases[] = {
        {"live sub-connection accepted", WithWord(TestFrame(1414, 0, 0, 0, 8), 4, 100), 100, 0, true},
        {"download sub-connection refused", WithWord(TestFrame(1425, 0, 0, 0, 8), 4, 205), 205, 0, true},
        {"result word missing: dropped", TestFrame(1414, 0, 0, 0, 4), 0, 0, false},
        {"talk answer of 16 bytes", WithWord(TestFrame(1435, 0, 0, 0, 16), 4, 206), 0, 206, true},
        {"talk answer of 12 bytes counts as success", WithWord(TestFrame(1435, 0, 0, 0, 12), 4, 206), 0, 100, true},
    };
    for (Case &c : cases) {
        // The cases share one device. Without the reset, a result or a signal left by the case
        // before could make the next one pass.
        device->SetSubConnResult(0);
        device->SetTalkResult(0);
        KQ_LIB::ResetEventEx(device->ReplyEvent());
        EXPECT_EQ(OnOtherPacket(0, 0, reinterpret_cast<char *>(c.frame.data()), static_cast<int>(c.frame.size()), device), 1);
        EXPECT_EQ(device->SubConnResult(), c.subResult) << c.name;
        EXPECT_EQ(device->TalkResult(), c.talkResult) << c.name;
        // A timeout of 0 only polls: the event is set already, because the dispatcher runs in this
        // thread.
        EXPECT_EQ(KQ_LIB::WaitForSingleObjectEx(device->ReplyEvent(), 0) == 0, c.signalled) << c.name;
    }
}

TEST_F(DispatcherTest, AClosedChannelIsNoLongerFoundAndRefusesReferences)
{
    // Registered with request id 5 but found under 6, as control replies carry the request id + 1.
    // The lookup adds a reference, which is released below.
    CDvrChannel *control = device->GetChannel(kKindControl, 6, 0);
    ASSERT_NE(control, nullptr);
    control->channel_close();
    EXPECT_EQ(device->GetChannel(kKindControl, 6, 0), nullptr);
    auto frame = TestFrame(1411, 6, 0, 0, 8);
    EXPECT_EQ(OnOtherPacket(0, 0, reinterpret_cast<char *>(frame.data()), 28, device), 1);
    EXPECT_TRUE(log.empty()) << "a reply for a closed channel is dropped";
    control->channel_decRef(); // the lookup's reference
    control->channel_decRef(); // the table's: now destroyed

    // A live channel number at the table's end cannot be registered.
    auto *outside = new ChannelProbe(device, kKindLive, 4, 0, -1, "x", log);
    // With 4 channels the live numbers run from 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(device->RegisterChannel(outside));
    // A refused registration leaves the reference with the creator, who has to drop it.
    outside->channel_decRef();
    EXPECT_EQ(device->ChannelCount(), 4);
}

namespace {
// A reply callback that holds every call until released; or closes its own
// channel from inside the call.
struct HeldCallback {
    // Guards the three counters and the release flag. closeOwnChannel is read without it, so it
    // must be set before the first delivery.
    std::mutex mutex;
    std::condition_variable cond;
    // inside counts the calls held right now; entered and left only grow.
    int inside = 0, entered = 0, left = 0;
    bool release = false, closeOwnChannel = false;

    static int Callback(CDvrChannel *channel, unsigned char *, int, int *, void *user)
    {
        auto *self = static_cast<HeldCallback *>(user);
        if (self->closeOwnChannel) {
            // Must return although this very call is still running: a close that waited for it
            // would never end.
            channel->channel_close();
            std::lock_guard<std::mutex> lock(self->mutex);
            ++self->entered;
            ++self->left;
            return 1;
        }
        std::unique_lock<std::mutex> lock(self->mutex);
        ++self->inside;
        ++self->entered;
        self->cond.notify_all();
        // The wait gives up the mutex, so a second call can enter and raise inside to 2. The limit
        // of 30 seconds keeps a failing test from hanging.
        self->cond.wait_for(lock, std::chrono::seconds(30), [self] { return self->release; });
        --self->inside;
        ++self->left;
        self->cond.notify_all();
        return 1;
    }
    // The predicate runs under the mutex and may read the counters directly. The result is false
    // if it does not hold within 30 seconds.
    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, std::chrono::seconds(30), [&] { return pred(*this); });
    }
    int Count(int HeldCallback::*field)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*field;
    }
    // The flag stays set, so calls that enter later are not held.
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        cond.notify_all();
    }
};

// The channel keeps the address of held, which must outlive it. The pointer returned comes with no
// reference of its own from a lookup; the test closes the channel and then drops the one that
// remains.
CDvrChannel *AddConfigChannel(CDvrDevice *device, uint32_t requestId, HeldCallback &held)
{
    afk_config_channel_param_s param;
    param.callback = HeldCallback::Callback;
    param.user = &held;
    auto *channel = new CDvrConfigChannel(device, param);
    channel->SetKeys(-1, requestId, -1);
    return device->RegisterChannel(channel) ? channel : nullptr;
}

// By value, because the dispatcher wants writable bytes: two threads that deliver the same reply
// each work on their own copy.
int Deliver(std::vector<uint8_t> frame, CDvrDevice *device)
{
    return OnOtherPacket(0, 0, reinterpret_cast<char *>(frame.data()), static_cast<int>(frame.size()), device);
}
} // namespace

TEST_F(DispatcherTest, ReplyCallbacksRunWithoutAChannelLockAndEndBeforeTheCloseReturns)
{
    HeldCallback held;
    CDvrChannel *channel = AddConfigChannel(device, 42, held);
    ASSERT_NE(channel, nullptr);
    const auto reply = TestFrame(1041, 42, 0, 0, 8);

    // Two connections deliver to the channel at the same time.
    ScopedThread first([&] { Deliver(reply, device); });
    ScopedThread second([&] { Deliver(reply, device); });
    // If the channel held a lock during the callback, the second delivery would stay outside and
    // inside would stop at 1.
    const bool bothInside = held.WaitFor([](HeldCallback &h) { return h.inside == 2; });
    int leftWhenClosed = -1;
    // Starts while both callbacks are held. Whether the close gets going before or after the
    // release, it may return only once both have left, so it has to read 2.
    ScopedThread closer([&] {
        channel->channel_close();
        leftWhenClosed = held.Count(&HeldCallback::left);
    });
    // Has to come before the joins: the deliveries, and a close waiting for them, go on only when
    // the callbacks are released.
    held.Release();
    closer.Join();
    first.Join();
    second.Join();
    EXPECT_TRUE(bothInside) << "one delivery waited for the other's callback";
    EXPECT_EQ(leftWhenClosed, 2) << "a callback ran on after the close returned";
    // The dispatcher still accepts the frame with 1, but the callback is not entered a third time.
    EXPECT_EQ(Deliver(reply, device), 1);
    EXPECT_EQ(held.Count(&HeldCallback::entered), 2) << "a reply reached a closed channel";
    channel->channel_decRef();

    // A callback may close its own channel.
    HeldCallback closing;
    closing.closeOwnChannel = true;
    channel = AddConfigChannel(device, 43, closing);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(Deliver(TestFrame(1041, 43, 0, 0, 8), device), 1);
    // The delivery came back and the callback ran to its end, so the close inside it did not wait
    // for itself.
    EXPECT_EQ(closing.Count(&HeldCallback::left), 1);
    EXPECT_EQ(device->GetChannel(kKindConfig, 43, 0), nullptr);
    channel->channel_decRef();
}

TEST(DvrDevice, ChannelCountIsClampedToTheTables)
{
    // Both counts at their maximum: a plain 32-bit sum would wrap to 0xFFFFFFFE, which is -2 as an
    // int, and not be caught by an upper limit alone.
    DvrDeviceInfo info;
    info.words[1] = 0xFFFFFFFF;
    info.words[7] = 0xFFFFFFFF;
    auto *device = new CDvrDevice(1, info, nullptr, "127.0.0.1", 1, "admin", nullptr, nullptr);
    EXPECT_EQ(device->ChannelCount(), CDvrDevice::kMaxChannels);
    // Both calls return the count after the change. A new device starts with 1 reference, the
    // creator's.
    EXPECT_EQ(device->device_AddRef(), 2);
    EXPECT_EQ(device->device_DecRef(), 1);
    device->device_DecRef();
}

TEST(DvrDevice, TheTextReadKnowsItsBuffer)
{
    DvrDeviceInfo info;
    // Seven bytes: six characters and the terminator, running on from words[8] into words[9].
    std::memcpy(&info.words[8], "NVR-08", 7);
    auto *device = new CDvrDevice(1, info, nullptr, "127.0.0.1", 1, "admin", nullptr, nullptr);
    struct Case {
        // The terminator counts: 6 characters fit into 7 bytes but not into 6. Text that does not
        // fit is not cut short; the result is -1 and an empty string.
        size_t capacity;
        int result;
        const char *text;
    } cases[] = {{64, 6, "NVR-08"}, {7, 6, "NVR-08"}, {6, -1, ""}, {1, -1, ""}};
    for (const Case &c : cases) {
        // Larger than the biggest capacity, 64, so the byte just past each capacity can be checked
        // inside the array.
        char out[72];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(device->DeviceText(out, c.capacity), c.result) << c.capacity;
        EXPECT_STREQ(out, c.text) << c.capacity;
        EXPECT_EQ(out[c.capacity], 'x') << "written past the buffer of " << c.capacity;
    }
    // With capacity 0 there is no room even for the terminator, so the byte must stay as it is.
    char untouched = 'x';
    EXPECT_EQ(device->DeviceText(&untouched, 0), -1);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(device->DeviceText(nullptr, 64), -1);
    device->device_DecRef();

    // A login fills no text.
    device = new CDvrDevice(2, DvrDeviceInfo{}, nullptr, "127.0.0.1", 1, "admin", nullptr, nullptr);
    // Starts with a character so that the empty string below can only come from the call.
    char out[8] = {'x'};
    EXPECT_EQ(device->DeviceText(out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    device->device_DecRef();
}
