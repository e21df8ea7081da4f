// The configuration and PTZ module inside the hub: over the system's network
// plug-in against the simulator (PTZ caches, configuration pass-through to
// the remote configuration receiver, parked requests), and the LAN search
// order over copies of the scripted plug-in of several families.
#include "AppMsgDispatch.h"
#include "ConfigureHandle.h"
#include "ConfigureMdl.h"
#include "DevSimProcess.h"
#include "DispatchConfigureHost.h"
#include "SystemPluginTree.h"

#include <array>
#include <cstring>
#include <set>

using namespace logictest;

namespace {

// Requests are pushed into a CLogicMdl hub and judged from three sides: the answer matched by its
// sequence number, the records left in the CDataCenter singleton, and what the device side saw.
// That last view comes from the simulator's trace in the first fixture, from the last written
// block in the decoder fixture, and from a blocking search hook in the LAN fixture. Each fixture
// stages its plug-ins before it builds the hub and destroys the hub in TearDown, while the
// recorder it calls back is still alive. Sequence numbers tie asynchronous answers to requests, so
// they must not repeat within a test.
constexpr int kFamily = 0;
constexpr int64_t kDevId = 7;

// The system plug-in's libLinkCore PTZ command codes, as the simulator traces them.
constexpr int kDeviceAddPreset = 17;
constexpr int kDeviceDelPreset = 18;
constexpr int kDeviceAddCruisePoint = 26;
constexpr int kDeviceDelCruisePoint = 27;
constexpr int kDeviceClearCruise = 30;

// Sends a request under the next number and returns its answer (result
// -100 when none came).
Inner_Msg AskHub(CLogicMdl &hub, Recorder &app, uint32_t &seq, Inner_Msg msg)
{
    msg.kind = LOGIC_MSG_REQUEST;
    // The number is raised before use, so the first request of a fixture carries 1, not 0.
    msg.seq = ++seq;
    hub.PushAppMsg(msg);
    Inner_Msg answer;
    // No test expects -100, so a missing answer fails the caller's comparison instead of passing
    // for a refusal, which is -1.
    if (!app.Take(Answer(seq), &answer))
        answer.result = -100;
    return answer;
}

// What the remote configuration host receives.
class RemoteConfigRecorder : public IRemoteConfigReceiver
{
public:
    // One recorded callback. The get flag tells which of the two callbacks came, and buffer is
    // only the pointer as received, so a test can compare it with the buffer it handed in.
    struct Call
    {
        bool get;
        int seq;
        long value;
        void *buffer;
        int result;
    };
    void OnGetParamCallback(int seq, long value, void *buffer, int result) override
    {
        Add({true, seq, value, buffer, result});
    }
    void OnSetParamCallback(int seq, long value, void *buffer, int result) override
    {
        Add({false, seq, value, buffer, result});
    }
    // Searches everything recorded so far, so a callback that came before the wait began is found
    // too. It returns the first call with that number and leaves out untouched when 30 seconds
    // pass without one.
    bool Wait(int seq, Call &out)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_added.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const Call &call : m_calls)
                if (call.seq == seq) {
                    out = call;
                    return true;
                }
            return false;
        });
    }

private:
    void Add(const Call &call)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
        }
        // Notifying after the inner block has released the mutex lets the woken waiter take it at
        // once.
        m_added.notify_all();
    }
    // Guards m_calls, which the callbacks fill while the test thread may be searching it in Wait.
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<Call> m_calls;
};

// The hub with the login and configuration modules over the build's staged
// system plug-in, and a simulated device.
class ConfigureDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        std::string why;
        if (!StageSystemPlugins(m_tree, CatalogueXml({{"libKQSDK.so", kFamily, 0}}, {}), &why)) {
            // A system plug-in that cannot be staged skips the test with the reason and does not
            // count as a failure.
            GTEST_SKIP() << why;
        }
        ASSERT_NE(CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(kFamily)), nullptr);

        ASSERT_TRUE(m_sim.Start({"--device", "dvr1", "--channels", "4"})) << m_sim.LastError();
        // The port is known only once the simulator has started, so the device record is written
        // after Start.
        AddDevice(kDevId, "127.0.0.1", m_sim.Port("dvr1"), kFamily);
        m_hub = std::make_unique<CLogicMdl>();
        m_hub->SetLogicCallback(&Recorder::Callback, &m_app);
    }
    // Members are destroyed in reverse order, which would take m_app away before m_hub although
    // the hub holds its address as callback data. Resetting the hub here ends it first.
    void TearDown() override { m_hub.reset(); }

    Inner_Msg Ask(const Inner_Msg &msg) { return AskHub(*m_hub, m_app, m_seq, msg); }
    static Inner_Msg Request(int32_t type, int channel = 1)
    {
        Inner_Msg msg = Message(type, LOGIC_MSG_REQUEST, kDevId);
        msg.channel = channel;
        return msg;
    }
    // A failed assertion in here leaves only this helper. The calling test goes on, and its later
    // expectations then fail as well.
    void LogIn()
    {
        // Both 0 and 1 count as a successful login here; the device status in the store is the
        // second proof.
        const Inner_Msg answer = Ask(Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, kDevId));
        ASSERT_TRUE(answer.result == 0 || answer.result == 1) << answer.result;
        ASSERT_EQ(CDataCenter::Instance()->GetDevStatus(kDevId), DEV_STATUS_ONLINE);
    }
    // The device's PTZ commands the simulator received, as their codes.
    std::vector<int> PtzCodes() const
    {
        // The codes keep the order of the trace. Searching backwards from position 0 can match
        // only at the start of a line, so a line with PTZ further in is not counted.
        std::vector<int> codes;
        for (const std::string &line : m_sim.TraceLines())
            if (line.rfind("PTZ ", 0) == 0)
                codes.push_back(std::stoi(DevSimProcess::TraceField(line, "code")));
        return codes;
    }
    // The key under which the store keeps a channel's presets, cruises and PTZ station.
    static std::string Key(int channel = 1) { return ChannelKey(kDevId, channel); }

    LogicTree m_tree;
    DevSimProcess m_sim;
    std::unique_ptr<CLogicMdl> m_hub;
    Recorder m_app;
    uint32_t m_seq = 0;
};

TEST_F(ConfigureDeviceTest, PresetAndCruiseCachesChangeOnlyAfterTheDeviceTookTheCommand)
{
    LogIn();
    CDataCenter *store = CDataCenter::Instance();
    // Copies the preset numbers out of the store's entries at once, so the checks compare plain
    // values and keep no pointer into the cache.
    auto cruise = [&](int tour) {
        std::vector<RQ_PRESET_INFO *> entries;
        store->GetTourPreset(Key(), tour, entries);
        std::vector<int> numbers;
        for (RQ_PRESET_INFO *entry : entries)
            numbers.push_back(entry->preset);
        return numbers;
    };

    // For a preset, value is its number, param the speed and param2 the stay time, as the first
    // step's check shows.
    Inner_Msg add = Request(MSG_ADD_DEV_POINT);
    add.value = 5;
    add.param = 3;
    add.param2 = 9;
    // The name has 49 characters, and the cache is expected to keep 31 and a terminator: "Gate
    // with a name far longer tha".
    std::strcpy(add.text, "Gate with a name far longer than thirty-one bytes");
    // For cruise points, param is the cruise and param2 the preset in it, so this puts preset 5
    // into cruise 2.
    Inner_Msg addPoint = Request(MSG_ADD_CRUISE_POINT);
    addPoint.param = 2;
    addPoint.param2 = 5;
    Inner_Msg delPoint = Request(MSG_DEL_CRUISE_POINT);
    delPoint.param = 2;
    delPoint.param2 = 5;
    Inner_Msg clear = Request(MSG_CLEAR_CRUISE);
    clear.param = 2;
    Inner_Msg del = Request(MSG_DEL_DEV_POINT);
    del.value = 5;

    struct Step
    {
        // One command, the code the device must receive for it, and the check of the cache once
        // the device has it.
        Inner_Msg msg;
        int deviceCode;
        std::function<void()> check;
    };
    // The order matters: the point is added again before each command that removes it, so an empty
    // cruise is the work of that step and not left over from the one before.
    const std::vector<Step> steps = {
        {add, kDeviceAddPreset,
         [&] {
             const RQ_PRESET_INFO *preset = store->GetPresetInfo(Key(), 5);
             ASSERT_NE(preset, nullptr);
             EXPECT_EQ(preset->speed, 3);
             EXPECT_EQ(preset->stayTime, 9);
             EXPECT_EQ(std::string(preset->name), std::string(add.text, 31));
         }},
        {addPoint, kDeviceAddCruisePoint, [&] { EXPECT_EQ(cruise(2), std::vector<int>{5}); }},
        {delPoint, kDeviceDelCruisePoint, [&] { EXPECT_TRUE(cruise(2).empty()); }},
        {addPoint, kDeviceAddCruisePoint, [&] { EXPECT_EQ(cruise(2), std::vector<int>{5}); }},
        {clear, kDeviceClearCruise, [&] { EXPECT_TRUE(cruise(2).empty()); }},
        {addPoint, kDeviceAddCruisePoint, [&] { EXPECT_EQ(cruise(2), std::vector<int>{5}); }},
        // Deleting a preset takes it out of every cruise as well.
        {del, kDeviceDelPreset,
         [&] {
             EXPECT_EQ(store->GetPresetInfo(Key(), 5), nullptr);
             EXPECT_TRUE(cruise(2).empty());
         }},
    };
    std::vector<int> sent;
    // The whole list of codes is compared after each step, so a command sent twice or an extra one
    // shows up too. After the third step, for example, the device must have seen exactly 17, 26,
    // 27.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.msg.type);
        const Inner_Msg answer = Ask(step.msg);
        EXPECT_EQ(answer.result, 0);
        sent.push_back(step.deviceCode);
        // The trace comes from the simulator and may lag behind the hub's answer, so the test
        // waits for as many PTZ lines as steps done before it reads them.
        ASSERT_TRUE(m_sim.WaitForTrace("PTZ ", static_cast<int>(sent.size()), 30000));
        EXPECT_EQ(PtzCodes(), sent);
        step.check();
    }

    // A login handle the plug-in does not know: every command is refused and
    // no cache changes.
    ASSERT_EQ(Ask(add).result, 0);
    // Preset 5 and its cruise point are put back first, so the refused deletions below have
    // something they could wrongly remove.
    ASSERT_EQ(Ask(addPoint).result, 0);
    // Only the handle in the store changes. The device still counts as logged in, so the commands
    // reach the plug-in and fail there.
    ASSERT_EQ(store->UpdateDevFields(kDevId, [](DeviceInfoFields &f) { f.loginHandle = 987654; }), 0);
    Inner_Msg addOther = add;
    addOther.value = 6;
    for (const Inner_Msg &msg : {addOther, del, clear, delPoint}) {
        SCOPED_TRACE(msg.type);
        EXPECT_EQ(Ask(msg).result, -1);
    }
    // Each refused command has its trace here: preset 6 would come from the add, a missing preset
    // 5 from the delete, and an empty cruise from the clear or the point's deletion.
    EXPECT_EQ(store->GetPresetInfo(Key(), 6), nullptr);
    EXPECT_NE(store->GetPresetInfo(Key(), 5), nullptr);
    EXPECT_EQ(cruise(2), std::vector<int>{5});
}

TEST_F(ConfigureDeviceTest, WhatTheSystemPluginCannotDoFailsAndTheDeviceRecordIsChecked)
{
    LogIn();
    Inner_Msg io = Request(MSG_IO_CONTROL);
    io.value = 1;
    Inner_Msg otherIo = io;
    otherIo.value = 2;
    Inner_Msg division = Request(MSG_SET_DECODE_SCREEN_DIV);
    division.channel = 1;
    Inner_Msg unknown = Request(MSG_QUERY_DEV_POINT);
    // No device with this number is added, so this request fails on the lookup of the record and
    // not on what the plug-in can do.
    unknown.devId = 4242;
    const Inner_Msg notConfig = Request(300); // the module's range, no handler
    const Inner_Msg cases[] = {Request(MSG_QUERY_DEV_POINT),      Request(MSG_QUERY_DEV_CRUISE),
                               Request(MSG_GET_DECODE_SCREEN_DIV), division,
                               Request(MSG_GET_ENCODE_CONFIG),    io,
                               otherIo,                           unknown,
                               notConfig};
    for (const Inner_Msg &msg : cases) {
        SCOPED_TRACE(msg.type);
        const Inner_Msg answer = Ask(msg);
        EXPECT_EQ(answer.result, -1);
        // A failure still carries the type of its request, so the receiver can tell what failed.
        EXPECT_EQ(answer.type, msg.type);
    }
    // A failed query must not mark the channel's presets or cruises as fetched, or an empty cache
    // would pass for the device's answer.
    EXPECT_FALSE(CDataCenter::Instance()->IsPresetGet(Key()));
    EXPECT_FALSE(CDataCenter::Instance()->IsTourGet(Key()));
}

TEST_F(ConfigureDeviceTest, DecoderChannelsOutsideTheRecordAreRefusedBeforeThePluginIsAsked)
{
    LogIn();
    // The fill pattern makes a stray write visible: a refused read must leave each byte at 0xA5.
    std::vector<unsigned char> record(sizeof(RQ_DIGI_CH_TOUR_CFG), 0xA5);
    // -1 is left out because it asks for every channel, so -2 is the nearest refused value below.
    // With entries of 8592 bytes, 1000000 would give an offset of more than 8.5 billion, beyond 32
    // bits.
    for (int64_t channel : {-2, 32, 1000000}) {
        SCOPED_TRACE(channel);
        Inner_Msg get = Request(MSG_GET_DIGI_CH_TOUR);
        get.value = channel;
        get.handle = record.data();
        EXPECT_EQ(Ask(get).result, -1);
        Inner_Msg link = Request(MSG_SET_LINK_WALL);
        link.value = channel;
        link.value2 = kDevId;
        EXPECT_EQ(Ask(link).result, -1);
    }
    EXPECT_EQ(std::count(record.begin(), record.end(), 0xA5), static_cast<long>(record.size()));
}

TEST_F(ConfigureDeviceTest, ConfigurationCodesPassThroughToTheRemoteConfigurationReceiver)
{
    // The login has to come before the callback is replaced below, because Ask waits on the
    // recorder set in SetUp.
    LogIn();
    CAppMsgDispatch dispatch;
    RemoteConfigRecorder remote;
    wdtest::DispatchConfigureHost host(dispatch);
    dispatch.SetRemoteConfig(&remote);
    dispatch.SetLogicMdl(m_hub.get());
    // From here on the hub's answers go to the dispatcher, which hands configuration results to
    // the remote receiver. Ask would no longer see an answer in this test.
    m_hub->SetLogicCallback(&CAppMsgDispatch::LogicCallBack, &dispatch);
    ASSERT_TRUE(dispatch.StartMsgThread());
    CConfigureHandle *handle = CConfigureHandle::Instance();
    handle->SetHost(&host);
    // Declared after dispatch, remote and host, so it is destroyed before them on every way out, a
    // failed assertion included. The singleton then lets go of the host and the message thread
    // stops while all three still exist.
    struct Cleanup
    {
        CAppMsgDispatch &dispatch;
        ~Cleanup()
        {
            CConfigureHandle::Instance()->SetHost(nullptr);
            CConfigureHandle::Uninstance();
            dispatch.StopMsgThread();
        }
    } cleanup{dispatch};

    RemoteConfigRecorder::Call call{};
    // Channel names of every channel (code 1).
    auto names = std::make_unique<RQ_CHANNELNAME_CFG>();
    // Zeroed first, so a name found in the first entry below must have come from the device.
    std::memset(names.get(), 0, sizeof *names);
    // Channel -1 asks for all channels in one block. The returned number identifies the callback,
    // and 0 would mean that no request was made.
    const uint32_t namesSeq = handle->GetDevConfigure(kDevId, -1, 1, names.get(), nullptr, sizeof *names);
    ASSERT_NE(namesSeq, 0u);
    ASSERT_TRUE(remote.Wait(static_cast<int>(namesSeq), call));
    EXPECT_TRUE(call.get);
    EXPECT_EQ(call.result, 0);
    // The callback's value is the configuration code of the request, not a count or a length.
    EXPECT_EQ(call.value, 1);
    // The same pointer comes back, so the result lies in the caller's own block, which must stay
    // alive until the callback.
    EXPECT_EQ(call.buffer, names.get());
    EXPECT_NE(names->entries[0].name[0], '\0');

    // The channel titles of channel 2 (code 42), changed and read back.
    std::vector<unsigned char> titles(5384, 0);
    const uint32_t readSeq = handle->GetDevConfigure(kDevId, 2, 42, titles.data(), nullptr, titles.size());
    ASSERT_TRUE(remote.Wait(static_cast<int>(readSeq), call));
    ASSERT_EQ(call.result, 0);
    // The entry of channel 2; its name is 32 bytes at 4.
    const size_t name = 8 + 168 * 2 + 4;
    // The write sends the whole block, so it starts from what was read and the other channels keep
    // their titles.
    std::vector<unsigned char> changed = titles;
    // All 32 bytes are cleared first, so no tail of a longer old name follows "Yard" and the text
    // stays terminated.
    std::memset(&changed[name], 0, 32);
    std::memcpy(&changed[name], "Yard", 4);
    const uint32_t writeSeq = handle->SetDevConfigure(kDevId, 2, 42, changed.data(), changed.size());
    ASSERT_TRUE(remote.Wait(static_cast<int>(writeSeq), call));
    EXPECT_FALSE(call.get);
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(call.value, 42);
    // A fresh zeroed block, so the name can only come from reading the device again.
    std::vector<unsigned char> again(5384, 0);
    const uint32_t againSeq = handle->GetDevConfigure(kDevId, 2, 42, again.data(), nullptr, again.size());
    ASSERT_TRUE(remote.Wait(static_cast<int>(againSeq), call));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&again[name])), "Yard");

    // A code the plug-in does not know fails, and says so.
    unsigned char small[16] = {};
    const uint32_t badSeq = handle->GetDevConfigure(kDevId, 0, 9999, small, nullptr, sizeof small);
    ASSERT_TRUE(remote.Wait(static_cast<int>(badSeq), call));
    EXPECT_EQ(call.result, -1);
    // Wait returns the first call with a given number, so a repeated one would have matched an
    // older callback. Five distinct numbers show that each result above belongs to its own
    // request.
    const std::set<uint32_t> seqs{namesSeq, readSeq, writeSeq, againSeq, badSeq};
    EXPECT_EQ(seqs.size(), 5u);
}

TEST_F(ConfigureDeviceTest, AnExtendedPtzRequestForAnOfflineDeviceWaitsForItsLogin)
{
    // Not logged in: the request is parked, the login module logs the device
    // in and the command runs then.
    Inner_Msg scan = Request(MSG_PTZ_FUNCTION_EXTERN);
    // Param 40 starts the scan and 41 stops it.
    scan.param = 40;
    Inner_Msg answer = Ask(scan);
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(kDevId), DEV_STATUS_ONLINE);
    // The station record is how the store remembers a running movement: state 4 while the scan
    // runs, 0 once it is stopped.
    _PTZ_Station station;
    ASSERT_EQ(CDataCenter::Instance()->GetPtzStation(Key(), station), 0);
    EXPECT_EQ(station.state, 4);
    EXPECT_EQ(station.devId, kDevId);
    EXPECT_EQ(m_hub->Module(MODULE_CONFIGURE)->ParkedCount(), 0u);

    // Online, the stop of the scan runs at once.
    scan.param = 41;
    EXPECT_EQ(Ask(scan).result, 0);
    ASSERT_EQ(CDataCenter::Instance()->GetPtzStation(Key(), station), 0);
    EXPECT_EQ(station.state, 0);
}

TEST_F(ConfigureDeviceTest, AParkedRequestWhoseLoginFailsIsAnsweredWithAFailure)
{
    // The same simulated device under a second record with a wrong password, so the address
    // answers but the login is refused.
    AddDevice(8, "127.0.0.1", m_sim.Port("dvr1"), kFamily, "wrong");
    Inner_Msg scan = Request(MSG_PTZ_FUNCTION_EXTERN);
    scan.devId = 8;
    scan.param = 40;
    EXPECT_EQ(Ask(scan).result, -1);
    // The failed request must also leave the parked list, or a later login could still run it.
    EXPECT_EQ(m_hub->Module(MODULE_CONFIGURE)->ParkedCount(), 0u);
    _PTZ_Station station;
    // The command never ran, so the store must hold no station for the channel.
    EXPECT_NE(CDataCenter::Instance()->GetPtzStation(ChannelKey(8, 1), station), 0);
}

// --- TV-wall decoder ----------------------------------------------------------

// A decoder and a camera over the scripted plug-in, which writes whole
// blocks on reads and keeps the last block written.
class DecoderWallTest : public ::testing::Test
{
protected:
    static constexpr int kScripted = 1;
    static constexpr int64_t kDecoder = 20;
    static constexpr int64_t kCamera = 21;
    static constexpr size_t kRecord = sizeof(RQ_DIGI_CH_TOUR_CFG);

    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_tree.AddPlugin("wdtest_netsdk_scripted", QStringLiteral("libscripted.so")));
        ASSERT_TRUE(m_tree.WriteCatalogue(CatalogueXml({{"libscripted.so", kScripted, 1}}, {})));
        // The plug-ins are created from the catalogue, so the library and the catalogue entry must
        // both be in the tree by now.
        CSDKManager::Instance()->CreateAllSDKMoudle();
        // canonicalFilePath resolves links and gives an empty string for a missing file, so this
        // too needs the library in place.
        m_controls = std::make_unique<PluginControls>(
            QFileInfo(m_tree.SdkDir() + QStringLiteral("/libscripted.so")).canonicalFilePath());
        ASSERT_TRUE(m_controls->isValid());
        m_controls->Get<void (*)()>("WdTest_Reset")();
        m_controls->Get<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.20", 37777, 1,
                                                                                            4, 2, 1);
        AddDevice(kDecoder, "10.0.0.20", 37777, kScripted);
        // The fixture never logs the camera in. Linking it to the wall needs only its stored
        // address and login data.
        AddDevice(kCamera, "10.0.0.21", 6036, kScripted, "camera-pw");
        m_hub = std::make_unique<CLogicMdl>();
        m_hub->SetLogicCallback(&Recorder::Callback, &m_app);
        ASSERT_EQ(Ask(Message(MSG_LOGIN_DEVICE, LOGIC_MSG_REQUEST, kDecoder)).result, 0);
    }
    void TearDown() override
    {
        // The hub goes first, while the plug-in controls and the recorder still exist.
        m_hub.reset();
        m_controls.reset();
    }
    Inner_Msg Ask(const Inner_Msg &msg) { return AskHub(*m_hub, m_app, m_seq, msg); }
    Inner_Msg Request(int32_t type) const { return Message(type, LOGIC_MSG_REQUEST, kDecoder); }
    // The last block written and its code and channel.
    std::vector<unsigned char> LastSet(long &code, int &channel)
    {
        std::vector<unsigned char> block(kRecord);
        const long length = m_controls->Get<long (*)(long *, int *, unsigned char *, long)>("WdTest_LastSet")(
            &code, &channel, block.data(), static_cast<long>(block.size()));
        // The reported length is held between 0 and kRecord, so a negative or too long one cannot
        // resize the block beyond what was filled. A division block of 2632 bytes, for instance,
        // comes back with exactly that size.
        block.resize(static_cast<size_t>(std::max(0L, std::min(length, static_cast<long>(kRecord)))));
        return block;
    }
    // Copying the bytes avoids a misaligned read at arbitrary offsets. The offset is not checked,
    // so callers assert the block's size first.
    template <class T>
    static T At(const std::vector<unsigned char> &block, size_t offset)
    {
        T value;
        std::memcpy(&value, block.data() + offset, sizeof value);
        return value;
    }

    LogicTree m_tree;
    std::unique_ptr<PluginControls> m_controls;
    std::unique_ptr<CLogicMdl> m_hub;
    Recorder m_app;
    uint32_t m_seq = 0;
};

TEST_F(DecoderWallTest, OneChannelsReadFillsOnlyThatChannelsEntryOfTheCallersRecord)
{
    // Entry 3 starts at 8 + 25776 = 25784 and ends before 34376.
    const size_t entry = 8 + 3 * 8592;
    std::vector<unsigned char> record(kRecord, 0xA5);
    Inner_Msg get = Request(MSG_GET_DIGI_CH_TOUR);
    get.value = 3;
    get.handle = record.data();
    EXPECT_EQ(Ask(get).result, 1);
    // The plug-in fills a whole block with 0x5A, so bytes still at 0xA5 outside the entry show
    // that the hub copied just the one entry into the caller's record.
    for (size_t i = 0; i < record.size(); ++i)
        ASSERT_EQ(record[i], (i >= entry && i < entry + 8592) ? 0x5A : 0xA5) << "byte " << i;

    // -1 takes the whole block, the 8-byte head included.
    get.value = -1;
    EXPECT_EQ(Ask(get).result, 1);
    EXPECT_EQ(std::count(record.begin(), record.end(), 0x5A), static_cast<long>(record.size()));
}

TEST_F(DecoderWallTest, ACameraLinkedToADecoderOutputFillsTheFirstRemoteDeviceOfThatChannel)
{
    // Value is the decoder's channel, value2 the camera's device number, and value3 a number that
    // is written into the remote device at offset 184.
    Inner_Msg link = Request(MSG_SET_LINK_WALL);
    link.value = 2;
    link.value2 = kCamera;
    link.value3 = 5;
    EXPECT_EQ(Ask(link).result, 1);
    long code = 0;
    int channel = -9;
    const std::vector<unsigned char> block = LastSet(code, channel);
    EXPECT_EQ(code, 49);
    EXPECT_EQ(channel, 2);
    ASSERT_EQ(block.size(), kRecord);
    // For channel 2 the entry starts at 8 + 17184 = 17192 and its first remote device at 17304, so
    // the address text lies at 17340.
    const size_t e = 8 + 2 * 8592;
    const size_t remote = e + 112;
    EXPECT_EQ(At<int32_t>(block, e), 1);
    // The zeros count as much as the values: the block was read as 0x5A throughout, so a field the
    // hub forgot to set would not be zero.
    EXPECT_EQ(At<int64_t>(block, e + 16), 0);
    EXPECT_EQ(At<int64_t>(block, e + 32), 0);
    EXPECT_EQ(At<int32_t>(block, remote), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&block[remote + 36])), "10.0.0.21");
    EXPECT_EQ(At<int64_t>(block, remote + 104), 6036);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&block[remote + 112])), "admin");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&block[remote + 144])), "camera-pw");
    EXPECT_EQ(At<int64_t>(block, remote + 176), 0);
    EXPECT_EQ(At<int64_t>(block, remote + 184), 5);
    EXPECT_EQ(At<int64_t>(block, remote + 216), 0);
    // The other channels go back as the decoder gave them.
    EXPECT_EQ(block[e - 1], 0x5A);
    EXPECT_EQ(block[e + 8592], 0x5A);

    // A camera the store does not have links nothing.
    link.value2 = 999;
    EXPECT_EQ(Ask(link).result, -1);
}

TEST_F(DecoderWallTest, ScreenDivisionIsReadAndWrittenAsTheModeSays)
{
    const Inner_Msg read = Ask(Request(MSG_GET_DECODE_SCREEN_DIV));
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.param, 3);

    struct Row
    {
        int mode;
        int screen;
        int result;
        // The expected raw words. In mode 1, screen 3 gives the mask 1 << 3 = 8 at 20 and the
        // screen itself at 24. In mode 0 the screen is ignored and the mask 0xF covers four
        // channels.
        std::array<uint32_t, 4> words; // at 16, 20, 24, 28
    };
    // The rows must stay in this order, because the two refused ones compare against the block
    // written by the row before them.
    const Row rows[] = {
        {1, 3, 0, {0, 1u << 3, 3, 0}},
        {1, 31, 0, {0, 1u << 31, 31, 0}},
        {0, 7, 0, {2, 0xF, 0, 0}}, // every channel of the four
        // A screen the mask cannot name writes nothing: the last write stays.
        {1, 32, -1, {2, 0xF, 0, 0}},
        {1, -1, -1, {2, 0xF, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.screen);
        Inner_Msg set = Request(MSG_SET_DECODE_SCREEN_DIV);
        // This request carries the mode in its channel field and the screen in param.
        set.channel = row.mode;
        set.param = row.screen;
        EXPECT_EQ(Ask(set).result, row.result);
        long code = 0;
        int channel = 0;
        const std::vector<unsigned char> block = LastSet(code, channel);
        EXPECT_EQ(code, 5);
        ASSERT_EQ(block.size(), 2632u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(At<uint32_t>(block, 16 + 4 * i), row.words[i]) << "word " << 16 + 4 * i;
    }
}

// --- LAN search -------------------------------------------------------------

// Copies of the scripted plug-in under families 0, 5, 3 and 1 whose searches
// the test lets end one by one.
class LanSearchTest : public ::testing::Test
{
protected:
    // Loads a copy of the scripted plug-in per family and starts the hub.
    void Load(const std::vector<int> &families)
    {
        ASSERT_TRUE(m_tree.isValid());
        m_families = families;
        std::vector<Entry> net;
        for (int family : families) {
            // Each family gets its own file name because loading one file twice gives the same
            // library, and the copies would then share a single hook.
            const QString name = QStringLiteral("libsearch%1.so").arg(family);
            ASSERT_TRUE(m_tree.AddPlugin("wdtest_netsdk_scripted", name));
            net.push_back({name.toStdString(), family, 1});
        }
        ASSERT_TRUE(m_tree.WriteCatalogue(CatalogueXml(net, {})));
        CSDKManager::Instance()->CreateAllSDKMoudle();
        for (int family : families) {
            CNetSDKMoudle *plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(family));
            ASSERT_NE(plugin, nullptr);
            // The test plug-in's export, called through its exact type.
            using SearchHook = int (*)(int, Qon_DevSearchInfo *, int *, void *);
            auto set = reinterpret_cast<void (*)(SearchHook, void *)>(dlsym(plugin->Library(), "WdTest_SetSearchHook"));
            ASSERT_NE(set, nullptr);
            set(&Hook, this);
        }
        // The store outlives the fixture, so devices found by an earlier test are removed before
        // they can be counted here.
        CDataCenter::Instance()->ClearSearchDevice();
        // The hub starts only after the hooks are set, so no search can run without one.
        m_hub = std::make_unique<CLogicMdl>();
        m_hub->SetLogicCallback(&Recorder::Callback, &m_app);
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A test that stopped early may leave searches blocked in Hook. All are released
            // before the hub is destroyed, since they use this fixture and could otherwise hold up
            // the hub's end.
            for (int family : m_families)
                m_released.insert(family);
        }
        m_changed.notify_all();
        m_hub.reset();
    }

    // A plug-in's search: noted as started, then waits for its release and
    // finds one device named after its family.
    static int Hook(int family, Qon_DevSearchInfo *found, int *count, void *user)
    {
        auto *self = static_cast<LanSearchTest *>(user);
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_running.insert(family);
        self->m_started.push_back(family);
        self->m_changed.notify_all();
        // The wait gives up the mutex, so several searches can stand here together. A release is
        // remembered in the set, so one made before the search began lets it through at once.
        self->m_changed.wait(lock, [&] { return self->m_released.count(family) != 0; });
        self->m_running.erase(family);
        // Wakes WaitRunning, which looks for the search having left the running set.
        self->m_changed.notify_all();
        std::snprintf(found[0].name, sizeof found[0].name, "found by %d", family);
        std::snprintf(found[0].ip, sizeof found[0].ip, "10.0.0.%d", family);
        // The field is filled to its last byte, so whoever stores the device must cut it to
        // terminate it.
        std::memset(found[0].mac, 'M', sizeof found[0].mac); // not terminated
        found[0].port = 9000 + family;
        *count = family == 3 ? 1000 : 1; // more than the array holds
        return 1;
    }
    bool WaitStarted(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // At least count starts are enough, because m_started only grows and a further search may
        // already have begun.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_started.size() >= count; });
    }
    void Release(int family)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released.insert(family);
        }
        m_changed.notify_all();
    }
    std::vector<int> Started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    std::set<int> Running()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_running;
    }
    // A released search leaves the running set on its own thread's time.
    bool WaitRunning(const std::set<int> &families)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_running == families; });
    }

    LogicTree m_tree;
    std::vector<int> m_families;
    std::unique_ptr<CLogicMdl> m_hub;
    Recorder m_app;
    // Guards the three containers of started, running and released families, which the search
    // threads share with the test.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_started;
    std::set<int> m_running;
    std::set<int> m_released;
};

TEST_F(LanSearchTest, FamiliesZeroAndThreeSearchAtOnceFiveAfterZeroAndOneLast)
{
    const std::vector<int> kFamilies{0, 5, 3, 1};
    Load(kFamilies);
    m_hub->PushAppMsg(Message(MSG_SEARCH_DEVICE, LOGIC_MSG_NOTIFY));
    Inner_Msg first;
    ASSERT_TRUE(m_app.Take([](const Inner_Msg &m) { return m.type == MSG_SEARCH_RESULT; }, &first));
    // The first message announces the search and is no result: -1 names no family, and channel
    // gives the number of plug-ins taking part.
    EXPECT_EQ(first.param, -1);
    EXPECT_EQ(first.channel, 4);

    // Both run together, while five waits for zero.
    ASSERT_TRUE(WaitStarted(2));
    // The exact set proves that five has not started, although it comes second in the catalogue.
    EXPECT_EQ(Running(), (std::set<int>{0, 3}));
    Release(3);
    Release(0);
    ASSERT_TRUE(WaitStarted(3));
    // Starts are appended in order, so index 2 is the third search to begin.
    EXPECT_EQ(Started()[2], 5);
    EXPECT_TRUE(WaitRunning(std::set<int>{5})) << "zero and three did not end";
    Release(5);
    ASSERT_TRUE(WaitStarted(4));
    EXPECT_EQ(Started()[3], 1);
    Release(1);

    // Results may come in any order, so they are gathered in a set. Four messages and four
    // different families mean one result each.
    std::set<int> families;
    for (size_t i = 0; i < kFamilies.size(); ++i) {
        Inner_Msg result;
        ASSERT_TRUE(m_app.Take([](const Inner_Msg &m) { return m.type == MSG_SEARCH_RESULT; }, &result));
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(result.channel, 0);
        families.insert(result.param);
    }
    EXPECT_EQ(families, (std::set<int>{0, 1, 3, 5}));

    // Each search's device is in the store, cleaned and under its family.
    for (int family : kFamilies) {
        SCOPED_TRACE(family);
        Qon_DevSearchInfo info{};
        ASSERT_EQ(CDataCenter::Instance()->GetFirstSearchDevice(info, family), 0);
        EXPECT_EQ(std::string(info.name), "found by " + std::to_string(family));
        EXPECT_EQ(info.port, 9000 + family);
        EXPECT_EQ(info.vendor, family);
        // All bytes were 'M', so a length one short of the field shows that just the last was
        // replaced by the terminator.
        EXPECT_EQ(strnlen(info.mac, sizeof info.mac), sizeof info.mac - 1);
        // Family 3 claimed 1,000 devices: only the array's entries are read,
        // and the empty ones are not devices of that family's address.
        Qon_DevSearchInfo next{};
        while (CDataCenter::Instance()->GetNestSearchDevice(next, family) == 0)
            EXPECT_EQ(family, 3);
    }
}

TEST_F(LanSearchTest, PluginsBeyondTheSearchThreadsAreAnsweredAsFailedAtOnce)
{
    std::vector<int> families;
    // Two more plug-ins than search slots, numbered from 10, so that no family falls under the
    // waiting order of 0, 5, 3 and 1.
    for (int family = 10; family < 10 + CConfigureMdl::kSearchSlots + 2; ++family)
        families.push_back(family);
    Load(families);
    m_hub->PushAppMsg(Message(MSG_SEARCH_DEVICE, LOGIC_MSG_NOTIFY));
    ASSERT_TRUE(WaitStarted(CConfigureMdl::kSearchSlots));
    // While ten search, the last two in order are already answered.
    std::set<int> refused;
    for (int i = 0; i < 2; ++i) {
        Inner_Msg result;
        ASSERT_TRUE(m_app.Take([](const Inner_Msg &m) { return m.type == MSG_SEARCH_RESULT && m.result == -1; },
                               &result));
        refused.insert(result.param);
    }
    // With ten slots the families are 10 to 21, and the refused ones must be 20 and 21.
    EXPECT_EQ(refused, (std::set<int>{families.end()[-2], families.back()}));
    EXPECT_EQ(Running().size(), static_cast<size_t>(CConfigureMdl::kSearchSlots));
    for (int family : families)
        Release(family);
    // The family check keeps out the announcement, whose param is -1, so only finished searches
    // are counted.
    for (int i = 0; i < CConfigureMdl::kSearchSlots; ++i)
        ASSERT_TRUE(m_app.Take([](const Inner_Msg &m) { return m.type == MSG_SEARCH_RESULT && m.result == 0 && m.param >= 10; }));
}

} // namespace
