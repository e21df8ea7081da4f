// The network change of a searched device (273) and the re-addressing of
// the own family's cameras (274): on a fake pinger with the requests
// recorded, and the network change through the hub to the simulator.
#include "DeviceNetFixture.h"

#include "DevSimProcess.h"
#include "PluginLogin.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace devicenettest;

namespace {

// Tests here call the change object directly on a bare table, with no device behind it. A request
// ends in m_requests and gets no answer by itself, so a test that needs one builds the response
// and hands it in through NetAnswerReceiver.
class DeviceNetChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        CConfigureHandle::Instance()->SetHost(&m_requests);
        // One column for each cell AddSearchRow fills: check, family, type, address and port. A
        // cell set outside the column count would not be there for Cell or the change to find.
        m_table.setColumnCount(5);
        m_change = std::make_unique<CDeviceNetChange>(&m_table, &m_page);
    }
    void TearDown() override
    {
        // The change goes first, while the table, the page and the recorder it was given still
        // exist. gtest also runs TearDown after a failed SetUp, so m_change may still be null
        // here, which reset() allows.
        m_change.reset();
        CConfigureHandle::Uninstance();
    }
    // A re-addressing to its end: its echoes run on a worker.
    void SetIPCToTheEnd()
    {
        // SetIPC returns while the echoes are still running, so the wait below has to keep events
        // going until the run is over. A failed ASSERT leaves just this helper, hence callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        m_change->SetIPC();
        ASSERT_TRUE(WaitFor([&] { return !m_change->IsSettingIPC(); }));
    }
    std::vector<Inner_Msg> Sent(int32_t type) const
    {
        std::vector<Inner_Msg> sent;
        for (const Inner_Msg &msg : m_requests.Sent())
            if (msg.type == type)
                sent.push_back(msg);
        return sent;
    }

    // Members are destroyed in reverse order, so m_change stays last: it holds pointers to the
    // table and the page above it.
    wdtest::PluginTree m_tree;
    RequestRecorder m_requests;
    PageRecorder m_page;
    QTableWidget m_table;
    std::unique_ptr<CDeviceNetChange> m_change;
};

// The first three numbers of the computer's address, as the re-addressing splits it.
QString HostPrefix()
{
    bool ok = false;
    const quint32 host = QHostAddress(GetHostIP()).toIPv4Address(&ok);
    return ok ? QStringLiteral("%1.%2.%3.").arg(host >> 24).arg((host >> 16) & 0xFF).arg((host >> 8) & 0xFF)
              : QString();
}

} // namespace

TEST_F(DeviceNetChangeTest, ReAddressingGivesEachCheckedCameraTheNextFreeHostNumber)
{
    const QString prefix = HostPrefix();
    if (prefix.isEmpty())
        GTEST_SKIP() << "the computer has no IPv4 address";
    CDataCenter *store = CDataCenter::Instance();
    // Rows 0 and 4 are checked cameras of the own family and get an address. Row 1 is a recorder
    // and row 2 belongs to family 3, so these two give the two notices. Row 3 is a fitting camera
    // but unchecked, and is passed over without a notice.
    store->AddSearchDevice(SearchResult("192.168.9.50", 34567, kOwnFamily, kIpCamera, "pw1"));
    store->AddSearchDevice(SearchResult("192.168.9.51", 34567, kOwnFamily, 1));
    store->AddSearchDevice(SearchResult("192.168.9.52", 80, 3, kIpCamera));
    store->AddSearchDevice(SearchResult("192.168.9.53", 34567, kOwnFamily, kIpCamera));
    store->AddSearchDevice(SearchResult("192.168.9.54", 34568, kOwnFamily, kIpCamera, "pw2"));
    AddSearchRow(m_table, "192.168.9.50", 34567, true);
    AddSearchRow(m_table, "192.168.9.51", 34567, true, "Dev.KQ", "DVR");
    AddSearchRow(m_table, "192.168.9.52", 80, true, "Dev.KQ", "IPC"); // the texts lie: family 3
    AddSearchRow(m_table, "192.168.9.53", 34567, false);
    // Shown texts of another language: the search result decides.
    AddSearchRow(m_table, "192.168.9.54", 34568, true, "自有", "网络摄像机");

    QStringList pinged;
    // The pinger runs on the worker and writes to a local list without a lock. That holds because
    // SetIPCToTheEnd returns after the run has ended, and the list is read after that.
    m_change->SetPinger([&](const char *address) {
        pinged << QString::fromLatin1(address);
        const QString host = pinged.last().section(QLatin1Char('.'), 3);
        return host == "2" || host == "3" ? PingResult::Answered : PingResult::NoAnswer;
    });
    ASSERT_NO_FATAL_FAILURE(SetIPCToTheEnd());

    // Row 0 finds 2 and 3 taken and gets 4. Row 4 goes on at 5 instead of starting again at 2; a
    // fresh start would find 4 still silent and give two cameras the same address.
    EXPECT_EQ(pinged, (QStringList{prefix + "2", prefix + "3", prefix + "4", prefix + "5"}));
    EXPECT_EQ(m_page.notices,
              (QStringList{"Tip.Please Select the IPC of KQ!", "Tip.Please Select the IPC of KQ!"}));
    const std::vector<Inner_Msg> sent = Sent(MSG_OVERNET_SET_DEV_NET_INFO);
    // Fatal on purpose: the loop below indexes expected, which has two entries.
    ASSERT_EQ(sent.size(), 2u);
    const struct {
        int row, host, port;
        const char *address, *password;
    } expected[] = {{0, 4, 34567, "192.168.9.50", "pw1"}, {4, 5, 34568, "192.168.9.54", "pw2"}};
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        RQ_CONFIG_NET_COMMON net;
        // The network record lies at the start of the message text and the login further on, at
        // kLoginInText. Copying the bytes out avoids reading the struct through a pointer that may
        // not be aligned for it.
        std::memcpy(&net, sent[i].text, sizeof net);
        EXPECT_EQ(QStringLiteral("%1.%2.%3.%4").arg(net.ip[0]).arg(net.ip[1]).arg(net.ip[2]).arg(net.ip[3]),
                  prefix + QString::number(expected[i].host));
        // The search result brings the gateway 192.168.9.1. On a computer in 10.0.5.x the third
        // byte becomes 5 while the first stays 192, so the gateway is adjusted and not rebuilt
        // from the computer's address.
        EXPECT_EQ(net.gateway[2], net.ip[2]) << "the third gateway byte follows the network";
        EXPECT_EQ(net.gateway[0], 192);
        EXPECT_EQ(net.netmask[1], 255);
        // The mask of the search result is 255.255.0.0. Its third byte tells a kept mask from a
        // rewritten 255.255.255.0.
        EXPECT_EQ(net.netmask[2], 0) << "the camera's mask is kept";
        EXPECT_STREQ(net.deviceName, "cam");
        const LOGININFO login = LoginOf(sent[i]);
        // The login carries the table row, not the position among the requests: the second request
        // says 4, not 1.
        EXPECT_EQ(login.row, expected[i].row);
        EXPECT_EQ(login.family, kOwnFamily);
        EXPECT_EQ(login.port, expected[i].port);
        EXPECT_STREQ(login.address, expected[i].address);
        EXPECT_STREQ(login.userName, "admin");
        EXPECT_STREQ(login.password, expected[i].password);
    }
}

TEST_F(DeviceNetChangeTest, ACameraWithoutAFreeAddressGetsNoRequestAndOneFailure)
{
    if (HostPrefix().isEmpty())
        GTEST_SKIP() << "the computer has no IPv4 address";
    CDataCenter::Instance()->AddSearchDevice(SearchResult("192.168.9.50", 34567, kOwnFamily, kIpCamera));
    AddSearchRow(m_table, "192.168.9.50", 34567, true);
    const struct {
        PingResult answer;
        int pings;
    } cases[] = {{PingResult::CouldNotProbe, 1}, {PingResult::Answered, 253}};
    // A probe that cannot be made ends the search at the first ping. When every address answers,
    // the search starts at 2 and runs through 253 numbers, up to 254. Both ways end in one notice
    // and no request.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        m_page.notices.clear();
        int pings = 0;
        // Replaces the pinger of the round before, whose references to that round's locals are no
        // longer valid. The earlier run has to be over by then, which SetIPCToTheEnd sees to.
        m_change->SetPinger([&](const char *) {
            ++pings;
            return c.answer;
        });
        ASSERT_NO_FATAL_FAILURE(SetIPCToTheEnd());
        EXPECT_EQ(pings, c.pings);
        EXPECT_EQ(m_page.notices, QStringList{"Tip.Change IP Failed!"});
        EXPECT_TRUE(m_requests.Sent().empty());
    }
}

TEST_F(DeviceNetChangeTest, ReAddressingAnswersUpdateRowAndResultOnlyOnSuccess)
{
    if (HostPrefix().isEmpty())
        GTEST_SKIP() << "the computer has no IPv4 address";
    const QString freeAddress = HostPrefix() + "2";
    CDataCenter *store = CDataCenter::Instance();
    store->AddSearchDevice(SearchResult("192.168.9.50", 34567, kOwnFamily, kIpCamera));
    AddSearchRow(m_table, "192.168.9.50", 34567, true);
    m_change->SetPinger([](const char *) { return PingResult::NoAnswer; });
    ASSERT_NO_FATAL_FAILURE(SetIPCToTheEnd());
    std::vector<Inner_Msg> sent = Sent(MSG_OVERNET_SET_DEV_NET_INFO);
    ASSERT_EQ(sent.size(), 1u);
    // Stands in for the device page in the dispatch. It refers to the change, and as a local it is
    // gone before TearDown deletes that.
    NetAnswerReceiver receiver(*m_change);

    // A failure first: nothing changes but the message.
    for (const int result : {-1, 0}) {
        SCOPED_TRACE(result);
        // Both messages start as copies of the recorded request, so they carry the row and login
        // the change sent. The response then differs in its kind and result.
        Inner_Msg request = sent[0], response = sent[0];
        response.kind = LOGIC_MSG_RESPONSE;
        response.result = result;
        // Answers come in on a thread other than the window's, as they do from the dispatch. The
        // outcome is queued to the window's thread, so after the join it still takes the event
        // handling in WaitFor to show it.
        std::thread messageThread([&] { receiver.OnChangeOverNetDevinfo(request, response); });
        messageThread.join();
        // Waiting for either list lets a wrong outcome fail in the checks below at once, instead
        // of after the full minute.
        ASSERT_TRUE(WaitFor([&] { return !m_page.notices.isEmpty() || !m_page.tips.isEmpty(); }));
        // Only the address is filled in, as the key of the lookup. GetSearchDeviceByIP2 returns 0
        // when the store has a result with that address, so nonzero after the failure means the
        // result did not move.
        Qon_DevSearchInfo moved{};
        FixedText::Copy(moved.ip, freeAddress.toLatin1());
        if (result != 0) {
            EXPECT_EQ(m_page.notices, QStringList{"Tip.Change IP Failed!"});
            EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_ADDRESS), "192.168.9.50");
            EXPECT_NE(store->GetSearchDeviceByIP2(moved), 0);
            // Without this the wait of the next round would end at once on the old notice, before
            // the success had been handled.
            m_page.notices.clear();
        } else {
            EXPECT_EQ(m_page.tips, QStringList{"Tip.The IP of selected IPC has been changed successfully"});
            EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_ADDRESS), freeAddress);
            // The check column shows the address too, so it has to follow along with the address
            // column.
            EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_CHECK), freeAddress);
            EXPECT_EQ(store->GetSearchDeviceByIP2(moved), 0);
            EXPECT_TRUE(m_page.notices.isEmpty());
        }
    }

    // Once the page takes no more answers, a late one changes nothing: had
    // it been handed on, its queued outcome would run in the events below.
    receiver.StopAnswers();
    Inner_Msg late = sent[0];
    late.kind = LOGIC_MSG_RESPONSE;
    // A failure is the telling choice here: notices is empty at this point, so a late answer that
    // got through would add one.
    late.result = -1;
    std::thread([&] { receiver.OnChangeOverNetDevinfo(sent[0], late); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_page.notices.isEmpty());
    EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_ADDRESS), freeAddress);
}

TEST_F(DeviceNetChangeTest, OnlyASearchedDeviceOfTheOwnFamilyInOurSubnetOpensTheDialog)
{
    CDataCenter *store = CDataCenter::Instance();
    // Each of the three rows misses one condition. Row 0 is on loopback but of family 3, row 1 is
    // of the own family but in a foreign subnet, and row 2 has no search result.
    store->AddSearchDevice(SearchResult("127.0.0.1", 34567, 3, kIpCamera));
    // An address of a documentation network, in no subnet of this computer.
    store->AddSearchDevice(SearchResult("198.51.100.7", 34567, kOwnFamily, kIpCamera));
    // Checks the premise of row 1: if this computer did have an interface in that network, the
    // dialog would rightly open and the test would prove nothing.
    ASSERT_FALSE(CheckSameNetWork(m_change->Interfaces(), QStringLiteral("198.51.100.7")));
    AddSearchRow(m_table, "127.0.0.1", 34567, false);
    AddSearchRow(m_table, "198.51.100.7", 34567, false);
    AddSearchRow(m_table, "127.0.0.9", 34567, false); // not among the results
    for (int row = 0; row < m_table.rowCount(); ++row) {
        // The button's entry and the double click's entry have to apply the same conditions, so
        // each row goes through both.
        m_change->ChangeNetOfRow(row);
        m_change->ChangeNetOfItem(m_table.item(row, SEARCH_COL_TYPE));
    }
    EXPECT_TRUE(m_page.dialogs.isEmpty());
    EXPECT_TRUE(m_page.notices.isEmpty());
    EXPECT_TRUE(m_requests.Sent().empty());

    // No row chosen, or a row without its items: the button asks for one;
    // a double click there does nothing.
    m_table.insertRow(m_table.rowCount());
    // The row gets a type cell but no address cell. The item passed to the double click below is
    // thus a real one, and it is the missing address that stops the change.
    m_table.setItem(m_table.rowCount() - 1, SEARCH_COL_TYPE, new QTableWidgetItem("IPC"));
    m_change->ChangeNetOfRow(-1);
    m_change->ChangeNetOfRow(m_table.rowCount() - 1);
    m_change->ChangeNetOfItem(m_table.item(m_table.rowCount() - 1, SEARCH_COL_TYPE));
    m_change->ChangeNetOfItem(nullptr);
    // The two notices come from the two ChangeNetOfRow calls, for row -1 and for the incomplete
    // row. The two ChangeNetOfItem calls add none.
    EXPECT_EQ(m_page.notices, (QStringList{"Tip.Please select a device!", "Tip.Please select a device!"}));
    EXPECT_TRUE(m_page.dialogs.isEmpty());
}

namespace {

// The logic with the system's network plug-in as the own family, the
// dispatch and its message thread, and a simulated camera on loopback among
// the search results.
class NetChangeSimTest : public ::testing::Test {
protected:
    // The order matters: the plug-ins are staged before the logic starts on them, the simulator
    // runs before its port is asked for, and the receiver is in the dispatch before a request can
    // be sent.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        std::string why;
        const std::string catalogue = wdtest::CatalogueXml({{"libKQSDK.so", kOwnFamily, 0}}, {});
        // A machine without usable system plug-ins skips the test with the reason. TearDown still
        // runs then, with the logic, the change and the receiver null.
        if (!wdtest::StageSystemPlugins(m_tree, catalogue, &why))
            GTEST_SKIP() << why;
        // Type 2 is the value of kIpCamera, so the simulated device agrees with the search result
        // stored for it below.
        ASSERT_TRUE(m_sim.Start({"--device", "ipc1", "--type", "2"})) << m_sim.LastError();
        m_port = m_sim.Port("ipc1");
        m_logic = StartLogic(m_dispatch);
        ASSERT_NE(m_logic, nullptr);
        m_table.setColumnCount(5);
        m_change = std::make_unique<CDeviceNetChange>(&m_table, &m_page);
        m_receiver = std::make_unique<NetAnswerReceiver>(*m_change);
        m_dispatch.SetDeviceManagePage(m_receiver.get());
        CConfigureHandle::Instance()->SetHost(&m_sender);
        CDataCenter::Instance()->AddSearchDevice(SearchResult("127.0.0.1", m_port, kOwnFamily, kIpCamera));
        AddSearchRow(m_table, "127.0.0.1", m_port, false);
    }
    void TearDown() override
    {
        // New requests are cut off first, then the way of the answers to the page. The logic goes
        // next, and its stop waits for its threads, so none of them can still be in an answer when
        // the change is deleted.
        CConfigureHandle::Instance()->SetHost(nullptr);
        m_dispatch.SetDeviceManagePage(nullptr);
        m_logic.reset();
        m_change.reset();
        CConfigureHandle::Uninstance();
    }
    // The simulator's network record, read through the plug-in.
    bool DeviceNet(RQ_NET_CONFIGURE &net)
    {
        // Logs in anew for each call and apart from the change under test, so the checks see what
        // the device holds and not what the table or the store says.
        const PluginLogin plugin(m_tree.SdkDir() + QStringLiteral("/libKQSDK.so"), uint16_t(m_port));
        return plugin.Get(41, -1, &net, sizeof net, 5000);
    }

    wdtest::PluginTree m_tree;
    DevSimProcess m_sim;
    int m_port = 0;
    // Declared ahead of the logic and the sender, which both work on this dispatch, so it is
    // destroyed after them.
    CAppMsgDispatch m_dispatch;
    std::unique_ptr<CLogicBootstrap> m_logic;
    wdtest::DispatchConfigureHost m_sender{m_dispatch};
    PageRecorder m_page;
    QTableWidget m_table;
    std::unique_ptr<CDeviceNetChange> m_change;
    std::unique_ptr<NetAnswerReceiver> m_receiver;
};

} // namespace

TEST_F(NetChangeSimTest, TheSimulatorTakesTheNewAddressAndPortAndRowAndResultFollow)
{
    RQ_NET_CONFIGURE before{};
    ASSERT_TRUE(DeviceNet(before));
    // The dialog's answer starts from the device's own record, so the address and port set below
    // are the only differences in what is sent.
    m_page.newNet = before;
    FixedText::Copy(m_page.newNet.ip, "10.1.2.3");
    m_page.newNet.tcpPort = 4000;
    m_change->ChangeNetOfItem(m_table.item(0, SEARCH_COL_PORT));
    EXPECT_EQ(m_page.dialogs, QStringList{"127.0.0.1"});
    ASSERT_TRUE(WaitFor([&] { return !m_page.tips.isEmpty() || !m_page.notices.isEmpty(); }));
    EXPECT_TRUE(m_page.notices.isEmpty()) << m_page.notices.join(", ").toStdString();
    EXPECT_EQ(m_page.tips,
              QStringList{"Tip.The Net information of selected device has been changed successfully"});
    EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_ADDRESS), "10.1.2.3");
    EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_PORT), "4000");
    EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_CHECK), "10.1.2.3");
    Qon_DevSearchInfo moved{};
    FixedText::Copy(moved.ip, "10.1.2.3");
    // A hit also fills in the rest of the result, which is how the port can be read from moved,
    // where just the address was set.
    ASSERT_EQ(CDataCenter::Instance()->GetSearchDeviceByIP2(moved), 0);
    EXPECT_EQ(moved.port, 4000);

    RQ_NET_CONFIGURE after{};
    // DeviceNet still logs in at m_port, not at 4000: the simulator records the new values and
    // stays reachable where it was.
    ASSERT_TRUE(DeviceNet(after));
    EXPECT_STREQ(after.ip, "10.1.2.3");
    EXPECT_EQ(after.tcpPort, 4000);
}

TEST_F(NetChangeSimTest, AWrongPasswordShowsTheErrorAndChangesNothing)
{
    RQ_NET_CONFIGURE before{};
    ASSERT_TRUE(DeviceNet(before));
    m_page.newNet = before;
    FixedText::Copy(m_page.newNet.ip, "10.1.2.3");
    // PageRecorder hands this back as the password typed into the dialog. The refusal comes from
    // the simulator, so the request goes all the way there and back.
    m_page.password = QStringLiteral("wrong");
    m_change->ChangeNetOfRow(0);
    ASSERT_TRUE(WaitFor([&] { return !m_page.tips.isEmpty() || !m_page.notices.isEmpty(); }));
    EXPECT_EQ(m_page.notices, QStringList{"Tip.Change device net info error!"});
    EXPECT_TRUE(m_page.tips.isEmpty());
    EXPECT_EQ(Cell(m_table, 0, SEARCH_COL_ADDRESS), "127.0.0.1");
    RQ_NET_CONFIGURE after{};
    ASSERT_TRUE(DeviceNet(after));
    // The comparison is with the record read before the attempt, since the simulator's starting
    // address is not fixed in this test.
    EXPECT_STREQ(after.ip, before.ip);
}

TEST_F(DeviceNetChangeTest, WithoutTheDeviceRightNothingIsAskedProbedOrSent)
{
    CDataCenter *store = CDataCenter::Instance();
    store->SetUser(QStringLiteral("guest"));
    ASSERT_FALSE(store->GetPower(RIGHT_DEVICE_MANAGE));
    // This device meets every other condition: own family, a camera, on loopback, checked and
    // among the results. The missing right is thus what stops the calls below.
    store->AddSearchDevice(SearchResult("127.0.0.1", 34567, kOwnFamily, kIpCamera));
    AddSearchRow(m_table, "127.0.0.1", 34567, true);
    int pings = 0;
    m_change->SetPinger([&](const char *) {
        ++pings;
        return PingResult::NoAnswer;
    });
    m_change->ChangeNetOfRow(0);
    // Without the right even the request to select a device is left out, which the same call does
    // show in the test of the dialog's conditions.
    m_change->ChangeNetOfRow(-1);
    m_change->ChangeNetOfItem(m_table.item(0, SEARCH_COL_ADDRESS));
    m_change->SetIPC();
    // Shows that no run was started, so the ping count below cannot still rise on a worker.
    EXPECT_FALSE(m_change->IsSettingIPC());
    EXPECT_EQ(pings, 0);
    EXPECT_TRUE(m_page.dialogs.isEmpty());
    EXPECT_TRUE(m_page.notices.isEmpty());
    EXPECT_TRUE(m_requests.Sent().empty());
}

// The echoes wait on a worker: the call returns at once and the window's
// thread goes on handling events while an echo waits; the request follows.
TEST_F(DeviceNetChangeTest, TheWindowHandlesEventsWhileEchoesWait)
{
    if (HostPrefix().isEmpty())
        GTEST_SKIP() << "the computer has no IPv4 address";
    CDataCenter::Instance()->AddSearchDevice(SearchResult("192.168.9.50", 34567, kOwnFamily, kIpCamera));
    AddSearchRow(m_table, "192.168.9.50", 34567, true);
    // Guards the three flags below, which the worker and the window's thread both use. wait_for
    // gives the mutex up while it waits, so the window's thread can take it during the echo.
    std::mutex mutex;
    std::condition_variable answer;
    bool echoing = false;
    bool echoed = false;
    bool released = false;
    m_change->SetPinger([&](const char *) {
        std::unique_lock<std::mutex> lock(mutex);
        echoing = true;
        // Bounded only so that a blocked window thread fails the test instead of hanging it.
        answer.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        echoed = true;
        return PingResult::NoAnswer;
    });
    // Set up before SetIPC so that no end of a run can be missed.
    QSignalSpy done(m_change.get(), &CDeviceNetChange::sig_SetIPCDone);
    m_change->SetIPC();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Nothing has released the echo yet. Had SetIPC waited for it, the pinger would have run
        // into its 20 seconds and set echoed before the call returned.
        EXPECT_FALSE(echoed) << "SetIPC waited for the echo";
    }
    EXPECT_TRUE(m_change->IsSettingIPC());
    // A timer's event is handled while the echo waits.
    bool ticked = false;
    // A timer of 0 ms fires when the thread next handles events, not during this call.
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        // Both are needed: ticked shows that events are handled, echoing that the worker is inside
        // the pinger. As released is still false, the echo is waiting at that moment.
        return ticked && echoing;
    }));
    m_change->SetIPC(); // one re-addressing at a time
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the change cannot fall between the worker's test of the flag and
        // its going to sleep, where the notify would be lost.
        released = true;
    }
    answer.notify_all();
    ASSERT_TRUE(WaitFor([&] { return !done.isEmpty(); }));
    // One end and one request after two calls of SetIPC: the second call, made during the run, was
    // dropped and not queued.
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(Sent(MSG_OVERNET_SET_DEV_NET_INFO).size(), 1u);
    EXPECT_TRUE(m_page.notices.isEmpty());
}
