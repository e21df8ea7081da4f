// The configuration handle: the requests its methods build and what the
// answers it is handed turn into (signals, the store, the tree icon).
#include "ConfigureHandle.h"
#include "LogicTestSupport.h"

#include <QSignalSpy>

#include <cstring>

using namespace logictest;

namespace {

// Takes the place of the handle's host: it numbers and keeps each message instead of passing it
// on, so no answer comes back unless a test hands one to the handle itself.
class RecordingHost : public IConfigureHost
{
public:
    struct Icon
    {
        TreeItemToken item;
        int number;
        int image;
        bool ipCamera;
        bool alarm;
    };
    void SendLogicMsg(Inner_Msg &msg) override
    {
        // The number is written into the caller's message before the copy is kept. The handle
        // reads it back from its own message to return it, and the kept copy carries the same
        // number. The first one given is 101.
        msg.seq = ++seq;
        sent.push_back(msg);
    }
    void SetChannelImage(TreeItemToken item, int number, int image, bool ipCamera, bool alarm) override
    {
        icons.push_back({item, number, image, ipCamera, alarm});
    }
    void LoginDevice(long devId) override { logins.push_back(devId); }

    uint32_t seq = 100;
    std::vector<Inner_Msg> sent;
    std::vector<Icon> icons;
    std::vector<long> logins;
};

class ConfigureHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        m_handle = CConfigureHandle::Instance();
        // The handle is a shared instance that keeps using this host. TearDown removes it before
        // the fixture's members are destroyed, so it never outlives m_host.
        m_handle->SetHost(&m_host);
    }
    void TearDown() override { CConfigureHandle::Uninstance(); }

    LogicTree m_tree;
    RecordingHost m_host;
    CConfigureHandle *m_handle = nullptr;
};

TEST_F(ConfigureHandleTest, EachMethodSendsItsRequestWithTheFieldsInPlace)
{
    // Only the addresses of these buffers are compared. The host merely records, so nothing reads
    // or writes through them and the lengths passed need not match their size.
    char in[4], out[8];
    RQ_DIGI_CH_TOUR_CFG *record = reinterpret_cast<RQ_DIGI_CH_TOUR_CFG *>(out);
    // Pairs one call with the check of the single message it must produce.
    struct Case
    {
        std::function<void()> call;
        std::function<void(const Inner_Msg &)> check;
    };
    const Case cases[] = {
        {[&] { m_handle->GetDevConfigure(11, 3, 42, out, in, 5384); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_GET_DEV_CONFIG);
             EXPECT_EQ(m.devId, 11);
             EXPECT_EQ(m.param, 3);
             EXPECT_EQ(m.value, 42);
             EXPECT_EQ(m.handle, out);
             EXPECT_EQ(m.handle2, in);
             // The length, the last argument, travels in channel; SetDevConfigure does the same
             // with its 112.
             EXPECT_EQ(m.channel, 5384);
         }},
        {[&] { m_handle->SetDevConfigure(11, -1, 41, out, 112); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_SET_DEV_CONFIG);
             EXPECT_EQ(m.param, -1);
             EXPECT_EQ(m.value, 41);
             EXPECT_EQ(m.handle, out);
             EXPECT_EQ(m.channel, 112);
         }},
        {[&] { m_handle->GetChannelName(12); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_GET_CHANNEL_NAME);
             EXPECT_EQ(m.devId, 12);
         }},
        {[&] { m_handle->getDigiChTour(13, static_cast<unsigned long>(-1), record); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_GET_DIGI_CH_TOUR);
             // The largest unsigned long is passed in and arrives as -1 in the signed field.
             EXPECT_EQ(m.value, -1);
             EXPECT_EQ(m.handle, record);
         }},
        {[&] { m_handle->setDigiChTour(13, 4, record); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_SET_DIGI_CH_TOUR);
             EXPECT_EQ(m.value, 4);
         }},
        {[&] { m_handle->DealLinkWall(21, 2, 30, 5); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_SET_LINK_WALL);
             // The arguments change places: of (21, 2, 30, 5) the third becomes the device, the
             // fourth value, and the first two go to value2 and value3.
             EXPECT_EQ(m.devId, 30);
             EXPECT_EQ(m.value, 5);
             EXPECT_EQ(m.value2, 21);
             EXPECT_EQ(m.value3, 2);
         }},
        {[&] { m_handle->setDecorderScreenDiv(30, 1, 6); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_SET_DECODE_SCREEN_DIV);
             EXPECT_EQ(m.channel, 1);
             EXPECT_EQ(m.param, 6);
         }},
        {[&] { m_handle->SendIOControl(14, 2, 1, true); },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_IO_CONTROL);
             EXPECT_EQ(m.param, 2);
             EXPECT_EQ(m.value, 1);
             // The boolean argument travels as a number in channel, so true arrives as 1.
             EXPECT_EQ(m.channel, 1);
         }},
        {[&] {
             RQ_NET_CONFIGURE net{};
             std::strcpy(net.ip, "10.1.2.3");
             LOGININFO login;
             login.family = 3;
             std::strcpy(login.password, "secret");
             m_handle->ChangeDeviceNetInfo(net, login);
         },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_SET_DEV_NET_INFO);
             EXPECT_STREQ(m.text, "10.1.2.3");
             LOGININFO login;
             // Two structures share the text field: the network settings, which begin with the
             // address, at the start and the login at offset 256. They are copied out with memcpy
             // because a char array promises no alignment for a cast.
             std::memcpy(&login, m.text + 256, sizeof login);
             EXPECT_EQ(login.family, 3);
             EXPECT_STREQ(login.password, "secret");
         }},
        {[&] {
             RQ_CONFIG_NET_COMMON net{};
             net.tcpPort = 6036;
             m_handle->ChangeOverNetDeviceNetInfo(net, LOGININFO());
         },
         [&](const Inner_Msg &m) {
             EXPECT_EQ(m.type, MSG_OVERNET_SET_DEV_NET_INFO);
             RQ_CONFIG_NET_COMMON net;
             // Here the network structure lies at the very start of text, so both sides must agree
             // on its layout.
             std::memcpy(&net, m.text, sizeof net);
             EXPECT_EQ(net.tcpPort, 6036u);
         }},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so a count of 1 below proves that the call sent exactly one
        // message.
        m_host.sent.clear();
        c.call();
        ASSERT_EQ(m_host.sent.size(), 1u);
        EXPECT_EQ(m_host.sent[0].kind, LOGIC_MSG_REQUEST);
        c.check(m_host.sent[0]);
    }

    // The configuration methods return the number their request received.
    m_host.sent.clear();
    const uint32_t seq = m_handle->GetDevConfigure(1, 0, 1, out, nullptr, sizeof out);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(seq, m_host.sent[0].seq);
    // The second message stays in the list beside the first, so the returned number has to belong
    // to its own request and not to the earlier one.
    const uint32_t setSeq = m_handle->SetDevConfigure(1, 0, 1, out, sizeof out);
    ASSERT_EQ(m_host.sent.size(), 2u);
    EXPECT_EQ(setSeq, m_host.sent[1].seq);

    // Nothing is sent for the decoder's configuration; a login goes to the
    // monitor handle; a logged-in decoder is asked for its division.
    m_host.sent.clear();
    m_handle->getDecorderCfgInfo();
    EXPECT_TRUE(m_host.sent.empty());
    m_handle->LoginDevice(77);
    EXPECT_EQ(m_host.logins, std::vector<long>{77});
    QSignalSpy logined(m_handle, &CConfigureHandle::sig_deviceLogined);
    // Does two things: it sends the request for the screen division and emits the signal with the
    // same device number.
    m_handle->deviceLogined(78);
    ASSERT_EQ(m_host.sent.size(), 1u);
    EXPECT_EQ(m_host.sent[0].type, MSG_GET_DECODE_SCREEN_DIV);
    EXPECT_EQ(m_host.sent[0].devId, 78);
    ASSERT_EQ(logined.count(), 1);
    EXPECT_EQ(logined[0][0].value<long>(), 78);
}

TEST_F(ConfigureHandleTest, AnswersBecomeSignalsThatCarryTheRealResult)
{
    AddDevice(5, "127.0.0.1", 1, 0);
    const TreeItemToken item = TreeItemToken::New();
    ASSERT_EQ(CDataCenter::Instance()->UpdateDevFields(5,
                                                       [item](DeviceInfoFields &f) {
                                                           // The icon part at the end depends on these fields:
                                                           // the token names the tree item that the handle
                                                           // passes to the host.
                                                           f.devType = 2;
                                                           f.treeItemToken.Store(item);
                                                       }),
              0);
    QSignalSpy names(m_handle, &CConfigureHandle::sig_RefreshChannelName);
    QSignalSpy tourRead(m_handle, &CConfigureHandle::updateDigiChTourCfg);
    QSignalSpy tourSet(m_handle, &CConfigureHandle::digiChTourSeted);
    QSignalSpy division(m_handle, &CConfigureHandle::refreshDecodeScreenDiv);

    // Builds a request and an answer that share every field but kind and result, then hands them
    // over directly. The handle therefore sees the request's param and channel in both messages.
    auto ack = [&](int32_t type, int32_t result, int32_t param = 0, int32_t channel = 0) {
        Inner_Msg request = Message(type, LOGIC_MSG_REQUEST, 5);
        request.param = param;
        request.channel = channel;
        Inner_Msg response = request;
        response.kind = LOGIC_MSG_RESPONSE;
        response.result = result;
        m_handle->OnLogicMsgAck(request, response);
    };
    // For channel names 0 means success, and a failure emits nothing at all.
    ack(MSG_GET_CHANNEL_NAME, -1);
    EXPECT_EQ(names.count(), 0);
    ack(MSG_GET_CHANNEL_NAME, 0);
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names[0][0].value<long>(), 5);

    struct Row
    {
        int32_t type;
        int32_t result;
        bool signalled;
    };
    // The last column is the signal's boolean argument, not whether a signal comes. Unlike the
    // channel names, a failed read or write of the tour is still signalled once, carrying false,
    // so that a waiting receiver learns of it.
    const Row rows[] = {{MSG_GET_DIGI_CH_TOUR, 1, true}, {MSG_GET_DIGI_CH_TOUR, -1, false},
                        {MSG_SET_DIGI_CH_TOUR, 1, true}, {MSG_SET_DIGI_CH_TOUR, -1, false}};
    for (const Row &row : rows) {
        QSignalSpy &spy = row.type == MSG_GET_DIGI_CH_TOUR ? tourRead : tourSet;
        spy.clear();
        ack(row.type, row.result);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy[0][0].toBool(), row.signalled) << row.type << " " << row.result;
    }

    // The division an online decoder shows: four screens when the answer's
    // param is set, else one.
    CDataCenter::Instance()->SetDevStatus(5, DEV_STATUS_ONLINE);
    // A param of 7 gives four screens and the 0 below gives one: any non-zero value counts as set.
    // The answers to both message types take this path, and each emits refreshDecodeScreenDiv,
    // hence the count of 2.
    ack(MSG_GET_DECODE_SCREEN_DIV, 1, 7);
    EXPECT_EQ(CDataCenter::Instance()->GetDisplaySplit(5), 4);
    ack(MSG_SET_LINK_WALL, 1, 0);
    EXPECT_EQ(CDataCenter::Instance()->GetDisplaySplit(5), 1);
    EXPECT_EQ(division.count(), 2);

    // An alarm output switched on shows the "off" icon's inverse.
    ack(MSG_IO_CONTROL, -1, 2, 1);
    EXPECT_TRUE(m_host.icons.empty());
    // The icon is built from the request: param 2 becomes the output's number, and channel 1,
    // meaning on, becomes image 0.
    ack(MSG_IO_CONTROL, 0, 2, 1);
    ASSERT_EQ(m_host.icons.size(), 1u);
    EXPECT_EQ(m_host.icons[0].item, item);
    EXPECT_EQ(m_host.icons[0].number, 2);
    EXPECT_EQ(m_host.icons[0].image, 0);
    EXPECT_TRUE(m_host.icons[0].ipCamera);
    EXPECT_TRUE(m_host.icons[0].alarm);
}

} // namespace
