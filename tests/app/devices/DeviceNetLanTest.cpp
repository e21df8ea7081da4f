// The LAN search and the camera re-addressing with simulated devices in
// network namespaces (root only): rows come back per family, and a camera
// re-addressed by broadcast sees its new address.
#include "DeviceNetFixture.h"

#include "PluginCodes.h"
#include "SimulatedLan.h"

#include <QHostAddress>

#include <atomic>
#include <set>

using namespace devicenettest;

namespace {

// The search results of a family, by address.
std::map<std::string, Qon_DevSearchInfo> ResultsOf(int family)
{
    // The address is the key, so two results of one family with the same address collapse into one
    // entry; the size checks of the callers count distinct addresses.
    std::map<std::string, Qon_DevSearchInfo> results;
    CDataCenter *store = CDataCenter::Instance();
    Qon_DevSearchInfo info{};
    // The store hands out its results by a first call and then next calls with the same family,
    // until a call returns nonzero. A family without results leaves the map empty.
    for (int found = store->GetFirstSearchDevice(info, family); found == 0;
         found = store->GetNestSearchDevice(info, family))
        results[info.ip] = info;
    return results;
}

} // namespace

TEST(DeviceNetLan, SearchRowsByFamilyAndACameraReAddressedByBroadcast)
{
    wdtest::SimulatedLan lan;
    const std::string failed =
        lan.Start({{"cam1", 2, "00:11:22:33:44:61"}, {"nvr1", 1, "00:11:22:33:44:62"}});
    if (!failed.empty())
        GTEST_SKIP() << "LAN search over network namespaces needs root and 'ip' (" << failed << ")";
    wdtest::PluginTree tree;
    ASSERT_TRUE(tree.isValid());
    // Searched after the own family: two copies of one plug-in cannot search at once.
    constexpr int kOtherFamily = ToInt(PluginFamily::OtherMaker5);
    std::string why;
    if (!wdtest::StageSearchFamilies(tree, {kOwnFamily, kOtherFamily}, &why))
        GTEST_SKIP() << why;

    CAppMsgDispatch dispatch;
    std::unique_ptr<CLogicBootstrap> logic = StartLogic(dispatch);
    ASSERT_NE(logic, nullptr);
    QTableWidget table(0, 5);
    PageRecorder page;
    CDeviceNetChange change(&table, &page);
    NetAnswerReceiver receiver(change);
    dispatch.SetDeviceManagePage(&receiver);
    wdtest::DispatchConfigureHost sender(dispatch);
    CConfigureHandle::Instance()->SetHost(&sender);

    Inner_Msg search = NewInnerMsg(MSG_SEARCH_DEVICE, LOGIC_MSG_NOTIFY, 0);
    dispatch.SendLogicMsg(search);
    // Two families are staged, so the store is read after two finished searches have been
    // reported.
    ASSERT_TRUE(WaitFor([&] { return receiver.searchesDone >= 2; }));
    for (const int family : {kOwnFamily, kOtherFamily}) {
        SCOPED_TRACE(family);
        const auto results = ResultsOf(family);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results.at(lan.Address(0)).deviceType, kIpCamera);
        EXPECT_NE(results.at(lan.Address(1)).deviceType, kIpCamera);
    }

    // Both rows of the own family checked: the recorder is refused, the camera moves.
    for (const auto &[address, info] : ResultsOf(kOwnFamily))
        AddSearchRow(table, QString::fromStdString(address), info.port, true);
    bool hostOk = false;
    const quint32 host = QHostAddress(GetHostIP()).toIPv4Address(&hostOk);
    ASSERT_TRUE(hostOk);
    const std::string expected = QHostAddress((host & 0xFFFFFF00u) | 2u).toString().toStdString();
    // A fixed answer stands in for the real echo, so the result does not hang on what happens to
    // reply on the host's network.
    change.SetPinger([](const char *) { return PingResult::NoAnswer; });
    change.SetIPC();
    ASSERT_TRUE(WaitFor([&] { return !change.IsSettingIPC(); }));
    EXPECT_EQ(page.notices, QStringList{"Tip.Please Select the IPC of KQ!"});
    // A second notice also ends the wait, so a refused change shows up in the next check instead
    // of as a timeout.
    ASSERT_TRUE(WaitFor([&] { return !page.tips.isEmpty() || page.notices.size() > 1; }));
    EXPECT_EQ(page.tips, QStringList{"Tip.The IP of selected IPC has been changed successfully"});
    ASSERT_TRUE(lan.Sim(0).WaitForTrace("SETNET", 1, 10000));
    // rfind at position 0 is a prefix test, and the last SETNET line wins if there are several.
    std::string setnet;
    for (const std::string &line : lan.Sim(0).TraceLines())
        if (line.rfind("SETNET ", 0) == 0)
            setnet = line;
    EXPECT_EQ(DevSimProcess::TraceField(setnet, "ip"), expected) << setnet;
    // If row 0 does not show the new address in its check column, row 1 is taken, and the address
    // column then has to confirm it.
    const int cameraRow = Cell(table, 0, SEARCH_COL_CHECK) == QString::fromStdString(expected) ? 0 : 1;
    EXPECT_EQ(Cell(table, cameraRow, SEARCH_COL_ADDRESS), QString::fromStdString(expected));

    // The host and the page receiver are locals of this test, so the longer-lived singleton and
    // the dispatcher let go of them before the logic is torn down.
    CConfigureHandle::Instance()->SetHost(nullptr);
    dispatch.SetDeviceManagePage(nullptr);
    logic.reset();
    CConfigureHandle::Uninstance();
}
