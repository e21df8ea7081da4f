// The TV wall on the main window's Business tab, with a camera and a decoder
// served by the simulator: the decoder logged in at start-up has its division
// read; dropped on a monitor it shows its name and that division, takes a
// division handed by the configuration handle, joins the store's decoder map
// and the alarm linkage page's decoder list when the wall is saved, and comes
// up with a disabled screen toggle once it is offline. In monitor-plan mode a
// pressed screen reads the decoder channel from the simulator, what the
// operator drops, edits and applies is stored there, and the current decoder
// logging in again has each of its channels read.

#include "alarmlink/AlarmLinkagePage.h"
#include "BusManagePage.h"
#include "ConfigureHandle.h"
#include "DeviceNodeDrag.h"
#include "DigiChannelRecord.h"
#include "tvwall/GridPanel.h"
#include "tvwall/GridPanelItem.h"
#include "InitLanguage.h"
#include "LiveWindow.h"
#include "LogicBootstrap.h"
#include "tvwall/MyLabel.h"
#include "MyToolBox.h"
#include "MyTreeForChTour.h"
#include "NetSDKApi.h"
#include "PluginLogin.h"
#include "TVWall.h"
#include "TVWallOption.h"
#include "TVWallPage.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <vector>

using namespace apptest;

namespace {

// The offscreen platform runs no drag session (a drop event there has no
// source), so the monitor's drop handling is called with the tree as the
// drag's source, as a drag from it would.
bool DropDecoderRow(QTreeView *tree, int64_t id, CGridPanelItem *monitor)
{
    QAbstractItemModel *model = tree->model();
    const QModelIndex row = model->match(model->index(0, 0), DeviceNodeRole::Id, QVariant::fromValue<qlonglong>(id),
                                         1, Qt::MatchExactly | Qt::MatchRecursive)
                                .value(0);
    if (!row.isValid())
        return false;
    std::unique_ptr<QMimeData> data(model->mimeData({row}));
    return monitor->canTakeDrag(data.get(), tree) && monitor->takeDrop(data.get(), tree);
}

int WallTraceCount(const DevSimProcess &sim, const std::string &needle)
{
    int count = 0;
    for (const std::string &line : sim.TraceLines())
        count += line.find(needle) != std::string::npos ? 1 : 0;
    return count;
}

int64_t StoredDeviceNamed(const char *name)
{
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo())) {
        if (FixedText::Get(device->name) == name)
            return device->id;
    }
    return 0;
}

// A login of its own to a simulated decoder through the plug-in copy the
// program loaded, for the decoder's digital channels (code 49).
class WallDecoderLogin : public PluginLogin
{
public:
    explicit WallDecoderLogin(uint16_t port)
        : PluginLogin(CAppPaths::SdkDir() + QStringLiteral("/libKQSDK.so"), port)
    {
    }
    bool Read(int channel, RQ_DIGI_CH_TOUR_CFG &record) const
    {
        std::memset(record.bytes, 0, sizeof record.bytes);
        return Get(49, channel, record.bytes, sizeof record.bytes, 2000);
    }
    bool Write(int channel, RQ_DIGI_CH_TOUR_CFG &record) const
    {
        return Set(49, channel, record.bytes, sizeof record.bytes);
    }
};

// The decoder channels' record as the decoder holds it, to change and write
// back; null when the login or the read fails.
std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> ReadChannels(const WallDecoderLogin &decoder)
{
    auto record = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    if (!decoder.LoggedIn() || !decoder.Read(0, *record))
        return nullptr;
    return record;
}

// Waits until the logic has logged the decoder in.
bool DecoderLoggedIn(int64_t id)
{
    CDataCenter *store = CDataCenter::Instance();
    return WaitFor([&] {
        const CDeviceRef device(store->GetDevcInfo(id));
        return device && device->loginHandle != 0 && store->GetDevStatus(id) == DEV_STATUS_ONLINE;
    }, 60000);
}

class TVWallSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs = {"--device", "dvr1", "--channels", "4", "--alarm-in", "2", "--stream",
                   wdtest::FixturePath("vcif_mulaw_B.frm"), "--device", "dec1", "--type", "1"};
        beforeLogin = [this] {
            AdminSetup::Device decoder{QStringLiteral("dec1"), QStringLiteral("127.0.0.1"), sim.Port("dec1"),
                                       QString::fromLatin1(DevSimProcess::kDefaultUser),
                                       QString::fromLatin1(DevSimProcess::kDefaultPassword)};
            ASSERT_EQ(AdminSetup::AddAdministratorDevice(decoder), AdminSetup::SETUP_OK);
        };
        ASSERT_NO_FATAL_FAILURE(ArrangeAndOpen());
        dec1 = StoredDeviceNamed("dec1");
        ASSERT_NE(dec1, 0);
        ASSERT_TRUE(DecoderLoggedIn(dec1)) << "the decoder did not log in";
    }

    // The decoder "dec1", logged in.
    int64_t dec1 = 0;
};

// The simulator taking commands.
class TVWallSimControlled : public TVWallSim
{
protected:
    void Arrange() override { simArgs.insert(simArgs.begin(), {"--control", "stdin"}); }
};

// A second decoder, "dec2", in a simulator of its own that takes commands.
class TVWallSimTwoDecoders : public TVWallSim
{
protected:
    void Arrange() override
    {
        const auto registerDec1 = beforeLogin;
        beforeLogin = [this, registerDec1] {
            registerDec1();
            ASSERT_TRUE(other.Start({"--control", "stdin", "--device", "dec2", "--type", "1"})) << other.LastError();
            AdminSetup::Device decoder{QStringLiteral("dec2"), QStringLiteral("127.0.0.1"), other.Port("dec2"),
                                       QString::fromLatin1(DevSimProcess::kDefaultUser),
                                       QString::fromLatin1(DevSimProcess::kDefaultPassword)};
            ASSERT_EQ(AdminSetup::AddAdministratorDevice(decoder), AdminSetup::SETUP_OK);
        };
    }

    DevSimProcess other;
};

} // namespace

namespace {

// The TV wall of the Business tab in edit mode.
struct Wall
{
    CBusManagePage *business = nullptr;
    CTVWallPage *page = nullptr;
    CTVWallOption *option = nullptr;
    std::vector<CGridPanelItem *> monitors;
};

// Opens the wall, draws monitors side by side and drops each decoder on a
// monitor of its own, the first decoder on the first monitor.
void OpenWall(CMainWidget &window, int monitors, const std::vector<int64_t> &decoders, Wall &wall)
{
    window.intPageBusManage();
    wall.business = window.findChild<CBusManagePage *>();
    ASSERT_NE(wall.business, nullptr);
    wall.business->toolBox()->setCurrentItem(1);
    wall.page = wall.business->tvWallPage();
    wall.option = wall.business->tvWallOption();
    ASSERT_TRUE(wall.page && wall.option);
    wall.option->findChild<QToolButton *>(QStringLiteral("m_TVWallEditModeBtn"))->click();
    CGridPanel *grid = wall.page->wall()->grid();
    for (int i = 0; i < monitors; ++i) {
        grid->setPendingRect(QRect(40 + 260 * i, 60, 201, 161));
        wall.monitors.push_back(grid->createItem(false));
        ASSERT_NE(wall.monitors.back(), nullptr) << "monitor " << i;
    }
    ASSERT_LE(decoders.size(), wall.monitors.size());
    for (size_t i = 0; i < decoders.size(); ++i)
        ASSERT_TRUE(DropDecoderRow(wall.option->deviceTree(), decoders[i], wall.monitors[i])) << decoders[i];
}

void SwitchToPlanMode(const Wall &wall)
{
    wall.option->findChild<QToolButton *>(QStringLiteral("m_MonitorPlanModeBtn"))->click();
}

// Channel 0 of a decoder at the simulator: enabled, single mode, sources
// switched off at these addresses (the first one named).
bool SeedChannel0(uint16_t port, const char *name, const std::vector<const char *> &addresses)
{
    using namespace digichannel;
    WallDecoderLogin decoder(port);
    auto seed = ReadChannels(decoder);
    if (!seed)
        return false;
    unsigned char *c0 = Channel(seed->bytes, 0);
    Set32(c0 + kEnable, 1);
    Set64(c0 + kConfigNumber, 0);
    Set64(c0 + kSourceCount, static_cast<int64_t>(addresses.size()));
    for (size_t k = 0; k < addresses.size(); ++k) {
        unsigned char *source = Source(c0, int(k));
        Set32(source + kSourceEnable, 0);
        SetText(source + kName, kNameBytes, k == 0 ? name : "");
        SetText(source + kAddress, kAddressBytes, addresses[k]);
        Set64(source + kPort, 554);
    }
    return decoder.Write(0, *seed);
}

// The configuration handle's answers to the channel reads and writes, from
// now on, counted on the GUI thread after the page took them (the handle
// signals from the message thread; a page that exists connected first).
struct ChannelAnswers
{
    ChannelAnswers()
    {
        CConfigureHandle *handle = CConfigureHandle::Instance();
        QObject::connect(handle, &CConfigureHandle::updateDigiChTourCfg, &counter,
                         [this](bool done) { reads.push_back(done); });
        QObject::connect(handle, &CConfigureHandle::digiChTourSeted, &counter,
                         [this](bool done) { writes.push_back(done); });
    }
    std::vector<bool> reads, writes;
    QObject counter;
};

// The decoder's monitor in four screens, one per channel, as the
// configuration handle's answer to the division read makes it.
void SplitInFour(CGridPanelItem *monitor, int64_t decoder)
{
    Inner_Msg request = NewInnerMsg(MSG_GET_DECODE_SCREEN_DIV, 0, decoder);
    Inner_Msg answer = request;
    answer.param = 1;
    CConfigureHandle::Instance()->OnLogicMsgAck(request, answer);
    ASSERT_TRUE(WaitFor([&] { return monitor->screenNum() == 4; }));
}

// The wall in monitor-plan mode with the decoder on its one monitor, its
// screen 0 pressed and the channel read, and the answers counted.
struct PlanWall
{
    Wall wall;
    std::unique_ptr<ChannelAnswers> answers;
};
void OpenPlanWall(CMainWidget &window, int64_t decoder, PlanWall &plan)
{
    ASSERT_NO_FATAL_FAILURE(OpenWall(window, 1, {decoder}, plan.wall));
    SwitchToPlanMode(plan.wall);
    plan.answers = std::make_unique<ChannelAnswers>();
    ui::Click(plan.wall.monitors[0]->screen(0), QPoint(5, 5));
    ASSERT_TRUE(WaitFor([&] { return plan.answers->reads.size() == 1; }, 60000)) << "no read answer";
    ASSERT_TRUE(plan.answers->reads[0]);
}

// The devices' rows (not their channels') of the option bar's tree dropped on
// the source list.
void DropDeviceRows(const Wall &wall, const std::vector<int64_t> &ids)
{
    QAbstractItemModel *devices = wall.option->deviceTree()->model();
    QModelIndexList rows;
    for (int64_t id : ids)
        for (const QModelIndex &row : devices->match(devices->index(0, 0), DeviceNodeRole::Id,
                                                     QVariant::fromValue<qlonglong>(id), -1,
                                                     Qt::MatchExactly | Qt::MatchRecursive))
            if (row.data(DeviceNodeRole::Kind).toInt() == 1)
                rows.append(row);
    ASSERT_EQ(rows.size(), qsizetype(ids.size()));
    std::unique_ptr<QMimeData> data(devices->mimeData(rows));
    auto *sources = ui::Find<CMyTreeForChTour>(wall.page, QStringLiteral("m_treeChannelList"));
    ASSERT_TRUE(sources->takeDrop(data.get(), wall.option->deviceTree()));
}

// A double click on source k's row opens it in the editor.
void OpenSourceRow(CMyTreeForChTour *sources, int k)
{
    const QRect row = sources->visualItemRect(sources->topLevelItem(k));
    // The first click makes the row the pressed one the double click acts on.
    QTest::mouseClick(sources->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(sources->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
}

} // namespace

TEST_F(TVWallSim, ADecoderOnAMonitorShowsItsNameAndDivisionAndJoinsTheLinkageDecodersWhenSaved)
{
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_TRUE(WaitFor([&] {
        const CDeviceRef device(store->GetDevcInfo(dec1));
        return device && device->devType == 4 && store->GetDevStatus(dec1) == DEV_STATUS_ONLINE;
    }, 60000)) << "the decoder did not log in";
    // Logged in at start-up, without a login request: the division read
    // still starts, through the logic and the plug-in to the simulator, which
    // refuses it: one screen.
    ASSERT_TRUE(WaitFor([&] { return store->GetDisplaySplit(dec1) != 0; }, 60000)) << "no division recorded";
    EXPECT_EQ(store->GetDisplaySplit(dec1), 1);

    // Monitors a and b, dec1 dropped on a.
    Wall wall;
    ASSERT_NO_FATAL_FAILURE(OpenWall(*window, 2, {dec1}, wall));
    CBusManagePage *business = wall.business;
    CTVWallPage *page = wall.page;
    ASSERT_EQ(business->shownPage(), page);
    CTVWallOption *option = wall.option;
    CGridPanelItem *a = wall.monitors[0];
    CGridPanelItem *b = wall.monitors[1];
    EXPECT_EQ(a->title(), QStringLiteral("dec1"));
    EXPECT_EQ(a->screenNum(), 1); // the plug-in reads no division: one screen
    EXPECT_TRUE(a->splitButton()->isEnabled());
    EXPECT_FALSE(a->splitButton()->isChecked());

    ASSERT_NO_FATAL_FAILURE(SplitInFour(a, dec1));
    EXPECT_TRUE(a->splitButton()->isChecked());

    QSignalSpy saved(page, &CTVWallPage::updateDecorderSetting);
    QTest::mouseClick(ui::Find<QWidget>(page, QStringLiteral("m_saveBtn")), Qt::LeftButton);
    EXPECT_EQ(saved.count(), 1);
    QFile layout(CTVWallPage::wallFilePath());
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    EXPECT_TRUE(layout.readAll().contains(
        QStringLiteral(R"(LEFT="40" TOP="60" WIDTH="201" HEIGHT="161" SCRN="4" DEVID="%1")").arg(dec1).toUtf8()));
    ASSERT_EQ(store->m_tvWallDecoders.count(static_cast<uint64_t>(dec1)), 1u);
    EXPECT_EQ(store->m_tvWallDecoders.at(static_cast<uint64_t>(dec1)).data(), a);

    // The alarm entry's linkage page offers the saved decoder and its channels.
    business->toolBox()->setCurrentItem(3);
    CAlarmLinkagePage *linkage = business->alarmLinkagePage();
    ASSERT_NE(linkage, nullptr);
    ASSERT_EQ(business->shownPage(), linkage);
    auto *decoders = ui::Find<QComboBox>(linkage, QStringLiteral("m_cmbDecoder"));
    const int entry = decoders->findData(QVariant::fromValue<qlonglong>(dec1));
    ASSERT_GE(entry, 1) << "dec1 is not in the linkage page's decoder list";
    EXPECT_EQ(decoders->itemText(entry), QStringLiteral("dec1"));
    EXPECT_EQ(decoders->findData(QVariant::fromValue<qlonglong>(devId)), -1) << "a camera is no decoder";
    decoders->setCurrentIndex(entry);
    const CDeviceRef decoder(store->GetDevcInfo(dec1));
    ASSERT_TRUE(decoder);
    ASSERT_GT(decoder->channelCount, 0);
    auto *channels = ui::Find<QComboBox>(linkage, QStringLiteral("m_cmbDecoderChannel"));
    ASSERT_EQ(channels->count(), 1 + decoder->channelCount);
    EXPECT_TRUE(channels->itemText(1).endsWith(QStringLiteral("1")));
    business->toolBox()->setCurrentItem(1);
    ASSERT_EQ(business->shownPage(), page);

    // Offline, it moves to another monitor after the question, without screens to switch.
    sim.Kill();
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(dec1) != DEV_STATUS_ONLINE; }, 60000));
    ui::Seams().boxAnswers = {1};
    ASSERT_TRUE(DropDecoderRow(option->deviceTree(), dec1, b));
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(b->title(), QStringLiteral("dec1"));
    EXPECT_EQ(b->screenNum(), 1);
    EXPECT_FALSE(b->splitButton()->isEnabled());
    EXPECT_EQ(a->decoderId(), 0ul);
}

TEST_F(TVWallSimControlled, MonitorPlanModeReadsAndStoresTheDecoderChannelAtTheSimulator)
{
    using namespace digichannel;
    CDataCenter *store = CDataCenter::Instance();

    // The decoder's channel 0 as it stands before the page looks: one source
    // in use and two switched off.
    WallDecoderLogin decoder(sim.Port("dec1"));
    auto seed = ReadChannels(decoder);
    ASSERT_NE(seed, nullptr);
    unsigned char *c0 = Channel(seed->bytes, 0);
    Set32(c0 + kEnable, 1);
    Set64(c0 + kSourceCount, 3);
    unsigned char *first = Source(c0, 0);
    Set32(first + kSourceEnable, 1);
    SetText(first + kName, kNameBytes, "seed");
    SetText(first + kAddress, kAddressBytes, "10.1.2.3");
    Set64(first + kPort, 554);
    Set64(first + kRemoteChannel, 1);
    ASSERT_TRUE(decoder.Write(0, *seed));

    Wall wall;
    ASSERT_NO_FATAL_FAILURE(OpenWall(*window, 1, {dec1}, wall));
    SwitchToPlanMode(wall);
    CTVWallPage *page = wall.page;
    CTVWallOption *option = wall.option;
    CGridPanelItem *monitor = wall.monitors[0];

    auto *stack = ui::Find<QStackedWidget>(page, QStringLiteral("rightStack"));
    auto *sources = ui::Find<CMyTreeForChTour>(page, QStringLiteral("m_treeChannelList"));
    ChannelAnswers answers;

    // Pressing the screen reads the channel from the decoder.
    ui::Click(monitor->screen(0), QPoint(5, 5));
    ASSERT_EQ(page->currentDecoder(), dec1);
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 1; }, 60000)) << "no read answer";
    EXPECT_TRUE(answers.reads[0]);
    EXPECT_TRUE(stack->isEnabled());
    EXPECT_TRUE(ui::Find<QAbstractButton>(page, QStringLiteral("m_checkable"))->isChecked());
    EXPECT_EQ(ui::Find<QLineEdit>(page, QStringLiteral("m_leCfgNum"))->text(), QStringLiteral("1"));
    ASSERT_EQ(sources->topLevelItemCount(), 3);
    EXPECT_EQ(sources->topLevelItem(0)->text(1), QStringLiteral("seed"));
    EXPECT_EQ(sources->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(sources->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(monitor->screen(0)->text(), QStringLiteral("10.1.2.3:2"));

    // Two channels of the camera dropped from the option bar's tree fill the
    // two sources that are off.
    QAbstractItemModel *devices = option->deviceTree()->model();
    QModelIndexList rows;
    for (const QModelIndex &row : devices->match(devices->index(0, 0), DeviceNodeRole::Id,
                                                 QVariant::fromValue<qlonglong>(devId), -1,
                                                 Qt::MatchExactly | Qt::MatchRecursive)) {
        const int channel = row.data(DeviceNodeRole::Channel).toInt();
        if (row.data(DeviceNodeRole::Kind).toInt() == 2 && (channel == 1 || channel == 2))
            rows.append(row);
    }
    ASSERT_EQ(rows.size(), 2);
    {
        std::unique_ptr<QMimeData> data(devices->mimeData(rows));
        ASSERT_TRUE(sources->takeDrop(data.get(), option->deviceTree()));
    }
    EXPECT_EQ(sources->topLevelItem(1)->text(1), QStringLiteral("127.0.0.1:2"));
    EXPECT_EQ(sources->topLevelItem(2)->text(1), QStringLiteral("127.0.0.1:3"));

    // The first source edited in the source editor, opened by a double click.
    OpenSourceRow(sources, 0);
    ASSERT_EQ(stack->currentIndex(), 1);
    ui::Find<QLineEdit>(page, QStringLiteral("m_leCfgName"))->setText(QStringLiteral("Lobby"));
    ui::Find<QLineEdit>(page, QStringLiteral("m_lePort"))->setText(QStringLiteral("8554"));
    ui::Find<QLineEdit>(page, QStringLiteral("m_leUserName"))->setText(QStringLiteral("viewer"));
    ui::Find<QLineEdit>(page, QStringLiteral("m_lePassword"))->setText(QStringLiteral("pw-9"));
    ui::Find<QComboBox>(page, QStringLiteral("m_cbStreamType"))->setCurrentIndex(1);
    ui::Find<QAbstractButton>(page, QStringLiteral("m_determineBtn"))->click();
    ASSERT_EQ(stack->currentIndex(), 0);
    // Single mode showing the third source.
    ui::Find<QLineEdit>(page, QStringLiteral("m_leCfgNum"))->setText(QStringLiteral("3"));

    ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"))->click();
    ASSERT_TRUE(WaitFor([&] { return answers.writes.size() == 1; }, 60000)) << "no write answer";
    EXPECT_TRUE(answers.writes[0]);
    // A stored write reads the channel again; the screen text follows it.
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 2; }, 60000)) << "no read after the write";
    EXPECT_TRUE(answers.reads[1]);
    EXPECT_EQ(monitor->screen(0)->text(), QStringLiteral("127.0.0.1:3"));
    EXPECT_EQ(sources->topLevelItem(0)->text(1), QStringLiteral("Lobby"));

    // What the decoder now holds, read through the second login.
    auto stored = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    ASSERT_TRUE(decoder.Read(0, *stored));
    unsigned char *c = Channel(stored->bytes, 0);
    const int64_t camPort = sim.Port("dvr1");
    const struct
    {
        const char *field;
        std::size_t offset;
        int64_t expected;
    } numbers[] = {
        {"link mode", kLinkMode, 0},
        {"configuration number", kConfigNumber, 2},
        {"source count", kSourceCount, 3},
        {"source 0 port", kFirstSource + kPort, 8554},
        {"source 0 stream type", kFirstSource + kStreamType, 1},
        {"source 0 type", kFirstSource + kDeviceType, 0},
        {"source 1 port", kFirstSource + kSourceBytes + kPort, camPort},
        {"source 1 remote channel", kFirstSource + kSourceBytes + kRemoteChannel, 1},
        {"source 1 stream type", kFirstSource + kSourceBytes + kStreamType, 0},
        {"source 2 remote channel", kFirstSource + 2 * kSourceBytes + kRemoteChannel, 2},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(Get64(c + n.offset), n.expected) << n.field;
    const struct
    {
        const char *field;
        std::size_t offset;
        int32_t expected;
    } switches[] = {
        {"channel enable", kEnable, 1},
        {"source 0 enable", kFirstSource + kSourceEnable, 1},
        {"source 1 enable", kFirstSource + kSourceBytes + kSourceEnable, 1},
        {"source 2 enable", kFirstSource + 2 * kSourceBytes + kSourceEnable, 1},
    };
    for (const auto &n : switches)
        EXPECT_EQ(Get32(c + n.offset), n.expected) << n.field;
    const struct
    {
        const char *field;
        std::size_t offset, width;
        QByteArray expected;
    } texts[] = {
        {"source 0 name", kFirstSource + kName, kNameBytes, "Lobby"},
        {"source 0 address", kFirstSource + kAddress, kAddressBytes, "10.1.2.3"},
        {"source 0 user", kFirstSource + kUserName, kUserNameBytes, "viewer"},
        {"source 0 password", kFirstSource + kPassword, kPasswordBytes, "pw-9"},
        {"source 1 name", kFirstSource + kSourceBytes + kName, kNameBytes, "127.0.0.1:2"},
        {"source 1 address", kFirstSource + kSourceBytes + kAddress, kAddressBytes, "127.0.0.1"},
        {"source 1 user", kFirstSource + kSourceBytes + kUserName, kUserNameBytes, DevSimProcess::kDefaultUser},
        {"source 1 password", kFirstSource + kSourceBytes + kPassword, kPasswordBytes,
         DevSimProcess::kDefaultPassword},
        {"source 2 name", kFirstSource + 2 * kSourceBytes + kName, kNameBytes, "127.0.0.1:3"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(GetText(c + t.offset, t.width), t.expected) << t.field;

    // The decoder refusing a write, then a read: each is reported, and after
    // the failed read the list takes no drop.
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1, 1, 1};
    ASSERT_TRUE(sim.CommandTaken("dec1 refuse 1040 72"));
    ui::Find<QLineEdit>(page, QStringLiteral("m_leCfgNum"))->setText(QStringLiteral("1"));
    ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"))->click();
    ASSERT_TRUE(WaitFor([&] { return answers.writes.size() == 2; }, 60000));
    EXPECT_FALSE(answers.writes[1]);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, Tr("Set digital channel tour configure failed!"));
    EXPECT_EQ(ui::Seams().boxes[0].title, Tr("error"));
    ASSERT_TRUE(sim.CommandTaken("dec1 refuse 1042 72"));
    ui::Click(monitor->screen(0), QPoint(5, 5));
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 3; }, 60000));
    EXPECT_FALSE(answers.reads[2]);
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[1].text, Tr("Tip.Get digital Channel Tour failed!"));
    EXPECT_EQ(ui::Seams().boxes[1].title, Tr("Prompt"));
    EXPECT_TRUE(stack->isEnabled());
    {
        std::unique_ptr<QMimeData> data(devices->mimeData(rows));
        EXPECT_FALSE(sources->takeDrop(data.get(), option->deviceTree()));
    }
    ASSERT_EQ(ui::Seams().boxes.size(), 3u);
    EXPECT_EQ(ui::Seams().boxes[2].text, Tr("Tip.Please select a channel!"));
    ASSERT_TRUE(sim.CommandTaken("dec1 lift all"));
    // The refused write changed nothing at the decoder.
    ASSERT_TRUE(decoder.Read(0, *stored));
    EXPECT_EQ(Get64(c + kConfigNumber), 2);

    // The decoder drops out and comes back on its port: once the logic has
    // logged it in again, each of its four digital channels is read.
    const size_t readsBefore = answers.reads.size();
    std::vector<std::string> again = simArgs;
    for (const char *name : {"dvr1", "dec1"}) {
        const auto at = std::find(again.begin(), again.end(), name);
        ASSERT_NE(at, again.end());
        again.insert(at + 1, {"--port", std::to_string(sim.Port(name))});
    }
    sim.Kill(SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(dec1) != DEV_STATUS_ONLINE; }, 60000));
    ASSERT_TRUE(sim.Start(again)) << sim.LastError();
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() >= readsBefore + 4; }, 60000)) << answers.reads.size() - readsBefore;
    EXPECT_EQ(std::count(answers.reads.begin() + static_cast<long>(readsBefore), answers.reads.end(), true), 4);
}


// Decoder A's read is held by its simulator while the operator moves on to a
// screen of decoder B: A's late answer neither fills nor enables the panel
// under B's name, and B, whose read fails, is written nothing.
TEST_F(TVWallSimTwoDecoders, ALateAnswerOfOneDecoderIsNeitherShownNorWrittenAsAnothers)
{
    using namespace digichannel;
    const int64_t dec2 = StoredDeviceNamed("dec2");
    ASSERT_TRUE(dec1 && dec2);
    for (int64_t id : {dec1, dec2})
        ASSERT_TRUE(DecoderLoggedIn(id)) << "decoder " << id << " did not log in";
    ASSERT_TRUE(SeedChannel0(sim.Port("dec1"), "alpha", {"10.1.1.1"}));
    ASSERT_TRUE(SeedChannel0(other.Port("dec2"), "beta", {"10.2.2.2", "10.2.2.3"}));
    auto beforeB = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    {
        WallDecoderLogin decoder(other.Port("dec2"));
        ASSERT_TRUE(decoder.Read(0, *beforeB));
    }

    Wall wall;
    ASSERT_NO_FATAL_FAILURE(OpenWall(*window, 2, {dec1, dec2}, wall));
    SwitchToPlanMode(wall);
    CTVWallPage *page = wall.page;
    CGridPanelItem *monitorA = wall.monitors[0];
    CGridPanelItem *monitorB = wall.monitors[1];
    auto *stack = ui::Find<QStackedWidget>(page, QStringLiteral("rightStack"));
    auto *sources = ui::Find<CMyTreeForChTour>(page, QStringLiteral("m_treeChannelList"));
    auto *target = ui::Find<QLabel>(page, QStringLiteral("m_lbtagetChannel"));
    auto *apply = ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"));
    ChannelAnswers answers;
    ui::Seams().boxAnswers = std::deque<int>(8, 1);

    // A's channel read and shown: the page's record holds A's channel.
    ui::Click(monitorA->screen(0), QPoint(5, 5));
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 1; }, 60000));
    ASSERT_TRUE(answers.reads[0]);
    ASSERT_EQ(sources->topLevelItemCount(), 1);
    EXPECT_EQ(sources->topLevelItem(0)->text(1), QStringLiteral("alpha"));
    const QString screenA = monitorA->screen(0)->text();
    const QString screenB = monitorB->screen(0)->text();

    // A read again and held; B refuses its read and is held too.
    ASSERT_TRUE(other.CommandTaken("dec2 refuse 1042 72"));
    const int writesToB = WallTraceCount(other, " cmd=1040 ");
    sim.Kill(SIGSTOP);
    other.Kill(SIGSTOP);
    ui::Click(monitorA->screen(0), QPoint(5, 5));
    ui::Click(monitorB->screen(0), QPoint(5, 5));
    const QString targetB = target->text();
    EXPECT_TRUE(targetB.contains(QStringLiteral("dec2")));
    sim.Kill(SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 2; }, 60000));
    // A's answer, with B's still held: nothing of it under B's name.
    EXPECT_FALSE(stack->isEnabled());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(target->text(), targetB);
    EXPECT_EQ(sources->topLevelItemCount(), 0);
    EXPECT_TRUE(ui::Find<QLineEdit>(page, QStringLiteral("m_leCfgNum"))->text().isEmpty());
    EXPECT_FALSE(ui::Find<QAbstractButton>(page, QStringLiteral("m_checkable"))->isChecked());
    EXPECT_EQ(monitorA->screen(0)->text(), screenA);
    EXPECT_EQ(monitorB->screen(0)->text(), screenB);

    // B's failed read: said, and the channel, never read, cannot be applied.
    other.Kill(SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 3; }, 60000));
    EXPECT_FALSE(answers.reads[2]);
    EXPECT_EQ(ui::Seams().boxes.back().text, Tr("Tip.Get digital Channel Tour failed!"));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(sources->topLevelItemCount(), 0);
    apply->click();
    QMetaObject::invokeMethod(page, "on_m_applyBtn_clicked");

    // One read of B more, answered: a write sent before it would have been
    // answered first.
    ASSERT_TRUE(other.CommandTaken("dec2 lift all"));
    ui::Click(monitorB->screen(0), QPoint(5, 5));
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() >= 4; }, 60000));
    EXPECT_EQ(answers.reads.size(), 4u);
    EXPECT_TRUE(answers.reads.back());
    EXPECT_TRUE(answers.writes.empty());
    EXPECT_EQ(WallTraceCount(other, " cmd=1040 "), writesToB) << "something was written to B";
    auto afterB = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    {
        WallDecoderLogin decoder(other.Port("dec2"));
        ASSERT_TRUE(decoder.Read(0, *afterB));
    }
    EXPECT_EQ(std::memcmp(Channel(afterB->bytes, 0), Channel(beforeB->bytes, 0), kChannelBytes), 0);
    // B's own channel now, and it may be applied.
    ASSERT_EQ(sources->topLevelItemCount(), 2);
    EXPECT_EQ(sources->topLevelItem(0)->text(1), QStringLiteral("beta"));
    EXPECT_TRUE(stack->isEnabled());
    EXPECT_TRUE(apply->isEnabled());
}

// Devices registered by host name and by cloud ID dropped on a decoder
// channel, each source opened in the editor and confirmed untouched, then
// applied: the decoder holds both addresses as the device records have them.
TEST_F(TVWallSim, SourcesOfDevicesByHostNameAndCloudIdKeepTheirAddressesAtTheDecoder)
{
    using namespace digichannel;
    static constexpr const char *kCloudId = "WDKQ00000054";
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_TRUE(SeedChannel0(sim.Port("dec1"), "", {"", ""}));

    ORGINFO top;
    ASSERT_EQ(store->ReadFirstOrgInfo(top), 0);
    const struct
    {
        const char *name;
        const char *address;
        int port;
        int loginType;
    } registered[] = {
        {"by name", "localhost", sim.Port("dvr1"), 1},
        {"by cloud", kCloudId, 0, 3},
    };
    std::vector<int64_t> ids;
    for (const auto &r : registered) {
        _DEVICE_INFO device;
        device.groupId = top.id;
        FixedText::Copy(device.name, r.name);
        FixedText::Copy(device.address, r.address);
        FixedText::Copy(device.userName, DevSimProcess::kDefaultUser);
        FixedText::Copy(device.password, DevSimProcess::kDefaultPassword);
        device.port = r.port;
        device.loginType = r.loginType;
        ASSERT_EQ(window->AddDevice(device), 0) << r.name;
        ids.push_back(StoredDeviceNamed(r.name));
        ASSERT_NE(ids.back(), 0);
    }

    PlanWall plan;
    ASSERT_NO_FATAL_FAILURE(OpenPlanWall(*window, dec1, plan));
    CTVWallPage *page = plan.wall.page;
    std::vector<bool> &writes = plan.answers->writes;
    auto *stack = ui::Find<QStackedWidget>(page, QStringLiteral("rightStack"));
    auto *sources = ui::Find<CMyTreeForChTour>(page, QStringLiteral("m_treeChannelList"));
    ASSERT_EQ(sources->topLevelItemCount(), 2);

    // Both devices' rows of the option bar's tree dropped on the sources.
    ASSERT_NO_FATAL_FAILURE(DropDeviceRows(plan.wall, ids));

    // Each source opened and confirmed as it is.
    ui::Seams().boxAnswers = {1, 1};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(registered[k].name);
        OpenSourceRow(sources, k);
        ASSERT_EQ(stack->currentIndex(), 1);
        EXPECT_EQ(ui::Find<QLineEdit>(page, QStringLiteral("m_leIP"))->text(),
                  QString::fromLatin1(registered[k].address));
        ui::Find<QAbstractButton>(page, QStringLiteral("m_determineBtn"))->click();
        ASSERT_EQ(stack->currentIndex(), 0);
    }
    EXPECT_TRUE(ui::Seams().boxes.empty());
    ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"))->click();
    ASSERT_TRUE(WaitFor([&] { return writes.size() == 1; }, 60000)) << "no write answer";
    EXPECT_TRUE(writes[0]);

    WallDecoderLogin decoder(sim.Port("dec1"));
    ASSERT_TRUE(decoder.LoggedIn());
    auto stored = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    ASSERT_TRUE(decoder.Read(0, *stored));
    unsigned char *c = Channel(stored->bytes, 0);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(registered[k].name);
        const unsigned char *source = Source(c, k);
        EXPECT_EQ(GetText(source + kAddress, kAddressBytes), QByteArray(registered[k].address));
        EXPECT_EQ(Get64(source + kPort), registered[k].port);
        EXPECT_EQ(Get32(source + kSourceEnable), 1);
    }
}

namespace {

// Cameras whose accounts are not plain letters, each served by the simulator
// with that account only: online, the program logged in to each with the
// bytes of its device record.
struct WallAccount
{
    const char *device, *user, *password;
};
const WallAccount kWallAccounts[] = {
    {"cam-de", "m\xc3\xbcller", "Gr\xc3\xbc\xc3\x9f" "e-24"},
    {"cam-zh", "\xe7\x9b\x91\xe6\x8e\xa7\xe5\x91\x98", "\xe5\xaf\x86\xe7\xa0\x81\xe4\xb8\x80\xe4\xba\x8c"},
    // 31 bytes, what a source holds.
    {"cam-31", "\xe7\x94\xa8\xe6\x88\xb7\xe5\x90\x8d\xe7\x94\xa8\xe6\x88\xb7\xe5\x90\x8d\xe7\x94\xa8\xe6\x88\xb7"
               "\xe5\x90\x8d\xe7\x94\xa8" "a",
     "\xc3\xa9t\xc3\xa9-\xe5\xa4\x8f"},
};

class TVWallSimAccounts : public TVWallSim
{
protected:
    void Arrange() override
    {
        for (const WallAccount &a : kWallAccounts)
            simArgs.insert(simArgs.end(), {"--device", a.device, "--channels", "2", "--user",
                                           std::string(a.user) + ':' + a.password});
        const auto registerDec1 = beforeLogin;
        beforeLogin = [this, registerDec1] {
            registerDec1();
            for (const WallAccount &a : kWallAccounts) {
                AdminSetup::Device camera{QString::fromUtf8(a.device), QStringLiteral("127.0.0.1"),
                                          sim.Port(a.device), QString::fromUtf8(a.user),
                                          QString::fromUtf8(a.password)};
                ASSERT_EQ(AdminSetup::AddAdministratorDevice(camera), AdminSetup::SETUP_OK) << a.device;
            }
        };
    }
};

// Clears the edit and types text a character at a time, as a keyboard or an
// input method does: the edit's validator sees each one.
void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Cameras with accounts in other scripts dropped on a decoder channel, each
// source's account retyped in the editor, applied, then opened again from
// what the decoder gave back and applied once more: at each step the decoder
// holds the user name and password as the device record has them, the bytes
// the program logs in with, and the editor shows them as the operator typed
// them.
TEST_F(TVWallSimAccounts, ASourceTakesTheAccountInTheBytesTheProgramLogsInWith)
{
    using namespace digichannel;
    constexpr int kCount = int(std::size(kWallAccounts));
    CDataCenter *store = CDataCenter::Instance();
    std::vector<int64_t> cameras;
    std::vector<QByteArray> users, passwords;
    for (const WallAccount &a : kWallAccounts) {
        SCOPED_TRACE(a.device);
        cameras.push_back(StoredDeviceNamed(a.device));
        ASSERT_NE(cameras.back(), 0);
        // The simulator knows no other account: online, the program logged in
        // with these bytes.
        ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(cameras.back()) == DEV_STATUS_ONLINE; }, 60000))
            << "the camera did not log in";
        const CDeviceRef device(store->GetDevcInfo(cameras.back()));
        ASSERT_TRUE(device);
        users.push_back(FixedText::Get(device->userName));
        passwords.push_back(FixedText::Get(device->password));
        ASSERT_EQ(users.back(), QByteArray(a.user));
        ASSERT_EQ(passwords.back(), QByteArray(a.password));
    }
    ASSERT_TRUE(SeedChannel0(sim.Port("dec1"), "", std::vector<const char *>(kCount, "")));

    PlanWall plan;
    ASSERT_NO_FATAL_FAILURE(OpenPlanWall(*window, dec1, plan));
    CTVWallPage *page = plan.wall.page;
    std::vector<bool> &reads = plan.answers->reads;
    std::vector<bool> &writes = plan.answers->writes;
    auto *stack = ui::Find<QStackedWidget>(page, QStringLiteral("rightStack"));
    auto *sources = ui::Find<CMyTreeForChTour>(page, QStringLiteral("m_treeChannelList"));
    auto *userEdit = ui::Find<QLineEdit>(page, QStringLiteral("m_leUserName"));
    auto *passwordEdit = ui::Find<QLineEdit>(page, QStringLiteral("m_lePassword"));
    ASSERT_EQ(sources->topLevelItemCount(), kCount);

    // Each camera's row of the option bar's tree dropped on the sources.
    ASSERT_NO_FATAL_FAILURE(DropDeviceRows(plan.wall, cameras));

    // Opens each source in the editor, which shows its account as the
    // operator knows it; retyped (or left) and confirmed; Apply; then what
    // the decoder holds.
    const auto storeEach = [&](bool retype) {
        for (int k = 0; k < kCount; ++k) {
            SCOPED_TRACE(kWallAccounts[k].device);
            OpenSourceRow(sources, k);
            ASSERT_EQ(stack->currentIndex(), 1);
            EXPECT_EQ(userEdit->text(), QString::fromUtf8(users[size_t(k)]));
            EXPECT_EQ(passwordEdit->text(), QString::fromUtf8(passwords[size_t(k)]));
            if (retype) {
                TypeInto(userEdit, QString::fromUtf8(kWallAccounts[k].user));
                TypeInto(passwordEdit, QString::fromUtf8(kWallAccounts[k].password));
                EXPECT_EQ(userEdit->text(), QString::fromUtf8(kWallAccounts[k].user));
                EXPECT_EQ(passwordEdit->text(), QString::fromUtf8(kWallAccounts[k].password));
            }
            ui::Find<QAbstractButton>(page, QStringLiteral("m_determineBtn"))->click();
            ASSERT_EQ(stack->currentIndex(), 0);
        }
        EXPECT_TRUE(ui::Seams().boxes.empty());
        const size_t written = writes.size();
        const size_t read = reads.size();
        ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"))->click();
        ASSERT_TRUE(WaitFor([&] { return writes.size() == written + 1; }, 60000)) << "no write answer";
        ASSERT_TRUE(writes.back());
        // The page reads the channel back after the write.
        ASSERT_TRUE(WaitFor([&] { return reads.size() == read + 1; }, 60000)) << "no read after the write";
        ASSERT_TRUE(reads.back());

        WallDecoderLogin decoder(sim.Port("dec1"));
        auto held = ReadChannels(decoder);
        ASSERT_NE(held, nullptr);
        const unsigned char *c = Channel(held->bytes, 0);
        for (int k = 0; k < kCount; ++k) {
            SCOPED_TRACE(kWallAccounts[k].device);
            const unsigned char *source = Source(const_cast<unsigned char *>(c), k);
            EXPECT_EQ(Get32(source + kSourceEnable), 1);
            EXPECT_EQ(GetText(source + kUserName, kUserNameBytes).toHex(' '), users[size_t(k)].toHex(' '));
            EXPECT_EQ(GetText(source + kPassword, kPasswordBytes).toHex(' '), passwords[size_t(k)].toHex(' '));
        }
    };
    {
        SCOPED_TRACE("dropped and retyped");
        ASSERT_NO_FATAL_FAILURE(storeEach(true));
    }
    {
        SCOPED_TRACE("opened again as the decoder gave it back");
        ASSERT_NO_FATAL_FAILURE(storeEach(false));
    }
}

namespace {

// A source's name and account in a byte form a decoder gives them in; each
// reaches the page whole through the plug-in.
struct WallByteForm
{
    const char *what;
    QByteArray name, user, password;
};
const WallByteForm kWallByteForms[] = {
    {"UTF-8", "\xe5\xa4\xa7\xe9\x97\xa8", "\xe7\x9b\x91\xe6\x8e\xa7\xe5\x91\x98",
     "\xe5\xaf\x86\xe7\xa0\x81\xe4\xb8\x80\xe4\xba\x8c"},
    {"GBK", "\xd5\xc5\xce\xb0", "\xd5\xc5\xce\xb0", "\xd3\xc3\xbb\xa7"},
    {"Latin-1", "Caf\xe9s", "m\xfcller", "Gr\xfc\xdf" "e"},
    // Full fields: 31 bytes and the end.
    {"31 bytes", QByteArray("\xd5\xc5\xce\xb0", 4).repeated(7) + "cam",
     QByteArray("\xd5\xc5\xce\xb0", 4).repeated(7) + "abc", QByteArray("Gr\xfc\xdf" "e", 5).repeated(6) + "!"},
};

// The source types a decoder holds through the plug-in, each a type the
// decoder pages add: the editor's first entry and a dropped camera (0), the
// network decoding page of the remote configuration (2, the editor's third
// entry), the editor's fourth entry (5), and a recorder (1). Only the first
// is one whose fields the editor fills.
const int64_t kWallSourceTypes[] = {0, 2, 5, 1};

// Channel 0 holds the first two forms, channel 1 the other two, each form
// with every type: eight sources a channel, what the plug-in carries.
constexpr int kWallSourcesPerChannel = 8;
const WallByteForm &FormOf(int channel, int source)
{
    return kWallByteForms[2 * channel + source / 4];
}

// One field the operator changes, of those the decoder keeps.
enum class WallEdit { Name, Address, Port, RemoteChannel, Stream, User, Password, Type };
constexpr int kWallEdits = int(WallEdit::Type) + 1;

// A decoder channel as it holds it now, read through a login of its own.
QByteArray HeldChannel(uint16_t port, int channel)
{
    WallDecoderLogin decoder(port);
    auto record = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    if (!decoder.LoggedIn() || !decoder.Read(channel, *record))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digichannel::Channel(record->bytes, channel)),
                      int(digichannel::kChannelBytes));
}

} // namespace

// Sources of each type the decoder pages add, with names and accounts in
// UTF-8, GBK, Latin-1 and full 31-byte fields, on two channels of the
// simulated decoder. Each opened and confirmed untouched, then applied: what
// a second login reads back is every byte as before, and the list keeps its
// names. Each opened again with one field changed, then applied: only that
// field changed at the decoder, to what the operator typed, in UTF-8. Three
// cameras dropped on the two sources switched off: two filled, and one
// message names the decoder channel and the one camera left without a row.
TEST_F(TVWallSim, TheSourceEditorStoresOnlyWhatTheOperatorChanged)
{
    using namespace digichannel;
    const uint16_t port = sim.Port("dec1");
    QByteArray given[2];
    {
        WallDecoderLogin decoder(port);
        auto seed = ReadChannels(decoder);
        ASSERT_NE(seed, nullptr);
        for (int c = 0; c < 2; ++c) {
            unsigned char *entry = Channel(seed->bytes, c);
            Set32(entry + kEnable, 1);
            Set64(entry + kSourceCount, kWallSourcesPerChannel);
            for (int k = 0; k < kWallSourcesPerChannel; ++k) {
                const WallByteForm &form = FormOf(c, k);
                unsigned char *s = Source(entry, k);
                // Sources 6 and 7 of channel 0 are off: a drop fills them.
                Set32(s + kSourceEnable, c == 0 && k >= 6 ? 0 : 1);
                SetText(s + kName, kNameBytes, form.name);
                SetText(s + kAddress, kAddressBytes, "10.7." + QByteArray::number(c) + '.' + QByteArray::number(k + 1));
                Set64(s + kPort, 554 + k);
                SetText(s + kUserName, kUserNameBytes, form.user);
                SetText(s + kPassword, kPasswordBytes, form.password);
                Set64(s + kDeviceType, kWallSourceTypes[k % 4]);
                Set64(s + kRemoteChannel, k % 4);
                Set64(s + kStreamType, k % 2);
            }
            ASSERT_TRUE(decoder.Write(c, *seed)) << c;
        }
    }
    for (int c = 0; c < 2; ++c) {
        given[c] = HeldChannel(port, c);
        ASSERT_EQ(given[c].size(), int(kChannelBytes));
        const auto *entry = reinterpret_cast<const unsigned char *>(given[c].constData());
        for (int k = 0; k < kWallSourcesPerChannel; ++k) {
            const unsigned char *s = entry + kFirstSource + kSourceBytes * std::size_t(k);
            ASSERT_EQ(GetText(s + kName, kNameBytes).toHex(' '), FormOf(c, k).name.toHex(' ')) << c << k;
            ASSERT_EQ(GetText(s + kUserName, kUserNameBytes).toHex(' '), FormOf(c, k).user.toHex(' ')) << c << k;
            ASSERT_EQ(GetText(s + kPassword, kPasswordBytes).toHex(' '), FormOf(c, k).password.toHex(' ')) << c << k;
            ASSERT_EQ(Get64(s + kDeviceType), kWallSourceTypes[k % 4]) << c << k;
        }
    }

    // The decoder on a monitor of four screens, one per channel.
    Wall wall;
    ASSERT_NO_FATAL_FAILURE(OpenWall(*window, 1, {dec1}, wall));
    CGridPanelItem *monitor = wall.monitors[0];
    ASSERT_NO_FATAL_FAILURE(SplitInFour(monitor, dec1));
    SwitchToPlanMode(wall);
    CTVWallPage *page = wall.page;
    auto *stack = ui::Find<QStackedWidget>(page, QStringLiteral("rightStack"));
    auto *sources = ui::Find<CMyTreeForChTour>(page, QStringLiteral("m_treeChannelList"));
    auto *ok = ui::Find<QAbstractButton>(page, QStringLiteral("m_determineBtn"));
    ChannelAnswers answers;
    const auto select = [&](int channel) {
        const size_t before = answers.reads.size();
        ui::Click(monitor->screen(channel), QPoint(5, 5));
        ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == before + 1; }, 60000)) << "no read answer";
        ASSERT_TRUE(answers.reads.back());
        ASSERT_EQ(page->currentChannel(), channel);
        ASSERT_EQ(sources->topLevelItemCount(), kWallSourcesPerChannel);
    };
    const auto rowNames = [&] {
        QStringList names;
        for (int k = 0; k < sources->topLevelItemCount(); ++k)
            names << sources->topLevelItem(k)->text(1);
        return names;
    };
    // Apply, its answer and the read that follows it; then what the decoder holds.
    const auto applyAndReadBack = [&](int channel, QByteArray &held) {
        const size_t written = answers.writes.size();
        const size_t read = answers.reads.size();
        ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"))->click();
        ASSERT_TRUE(WaitFor([&] { return answers.writes.size() == written + 1; }, 60000)) << "no write answer";
        ASSERT_TRUE(answers.writes.back());
        ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == read + 1; }, 60000)) << "no read after the write";
        ASSERT_TRUE(answers.reads.back());
        held = HeldChannel(port, channel);
        ASSERT_EQ(held.size(), int(kChannelBytes));
    };

    // Untouched.
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(testing::Message() << "untouched, channel " << c);
        ASSERT_NO_FATAL_FAILURE(select(c));
        const QStringList names = rowNames();
        for (int k = 0; k < kWallSourcesPerChannel; ++k) {
            OpenSourceRow(sources, k);
            ASSERT_EQ(stack->currentIndex(), 1) << k;
            ok->click();
            ASSERT_EQ(stack->currentIndex(), 0) << k;
        }
        EXPECT_TRUE(ui::Seams().boxes.empty()) << ui::Seams().boxes[0].text.toStdString();
        QByteArray held;
        ASSERT_NO_FATAL_FAILURE(applyAndReadBack(c, held));
        EXPECT_EQ(held.toHex(' '), given[c].toHex(' '));
        EXPECT_EQ(rowNames(), names);
    }

    // One field changed in each source.
    QByteArray expected[2] = {given[0], given[1]};
    for (int c = 0; c < 2; ++c) {
        ASSERT_NO_FATAL_FAILURE(select(c));
        for (int k = 0; k < kWallSourcesPerChannel; ++k) {
            const auto edit = WallEdit((k + 3 * c) % kWallEdits);
            SCOPED_TRACE(testing::Message() << "channel " << c << ", " << FormOf(c, k).what << ", type "
                                            << kWallSourceTypes[k % 4] << ", field " << int(edit));
            OpenSourceRow(sources, k);
            ASSERT_EQ(stack->currentIndex(), 1);
            const int at = int(kFirstSource + kSourceBytes * std::size_t(k));
            // Typed into its box, a text goes into its field as UTF-8.
            const auto typeText = [&](const char *box, std::size_t offset, std::size_t width, const QString &text) {
                TypeInto(ui::Find<QLineEdit>(page, QLatin1String(box)), text);
                QByteArray field = text.toUtf8();
                field.append(QByteArray(int(width) - field.size(), '\0'));
                expected[c].replace(at + int(offset), int(width), field);
            };
            const auto putNumber = [&](std::size_t offset, int64_t value) {
                unsigned char bytes[8];
                Set64(bytes, value);
                expected[c].replace(at + int(offset), 8, QByteArray(reinterpret_cast<const char *>(bytes), 8));
            };
            switch (edit) {
            case WallEdit::Name:
                typeText("m_leCfgName", kName, kNameBytes, QString::fromUtf8("\xe5\xa4\xa7\xe5\x8e\x85 2"));
                break;
            case WallEdit::Address:
                typeText("m_leIP", kAddress, kAddressBytes, QStringLiteral("10.9.8.7"));
                break;
            case WallEdit::Port:
                TypeInto(ui::Find<QLineEdit>(page, QStringLiteral("m_lePort")), QStringLiteral("8554"));
                putNumber(kPort, 8554);
                break;
            case WallEdit::RemoteChannel:
                TypeInto(ui::Find<QComboBox>(page, QStringLiteral("m_cbRmChannel"))->lineEdit(), QStringLiteral("5"));
                putNumber(kRemoteChannel, 4);
                break;
            case WallEdit::Stream: {
                auto *streams = ui::Find<QComboBox>(page, QStringLiteral("m_cbStreamType"));
                const int chosen = streams->currentIndex() == 1 ? 0 : 1;
                streams->setCurrentIndex(chosen);
                putNumber(kStreamType, chosen);
                break;
            }
            case WallEdit::User:
                typeText("m_leUserName", kUserName, kUserNameBytes,
                         QString::fromUtf8("\xe6\x93\x8d\xe4\xbd\x9c\xe5\x91\x98"));
                break;
            case WallEdit::Password:
                typeText("m_lePassword", kPassword, kPasswordBytes, QStringLiteral("pw-9"));
                break;
            case WallEdit::Type: {
                // Another entry whose code the decoder keeps: IPC (0),
                // Encoder 410 (2) or RtspSony (5).
                const int64_t code = kWallSourceTypes[k % 4];
                const int chosen = code == 0 ? 2 : code == 2 ? 3 : 0;
                auto *types = ui::Find<QComboBox>(page, QStringLiteral("m_cbDevType"));
                types->setCurrentIndex(chosen);
                emit types->activated(chosen);
                putNumber(kDeviceType, chosen == 2 ? 2 : chosen == 3 ? 5 : 0);
                break;
            }
            }
            ok->click();
            ASSERT_EQ(stack->currentIndex(), 0);
        }
        EXPECT_TRUE(ui::Seams().boxes.empty()) << ui::Seams().boxes[0].text.toStdString();
        QByteArray held;
        ASSERT_NO_FATAL_FAILURE(applyAndReadBack(c, held));
        EXPECT_EQ(held.toHex(' '), expected[c].toHex(' ')) << "channel " << c;
    }

    // Three cameras dropped on channel 0, whose sources 6 and 7 are off.
    ASSERT_NO_FATAL_FAILURE(select(0));
    QAbstractItemModel *devices = wall.option->deviceTree()->model();
    QModelIndexList rows;
    for (const QModelIndex &row : devices->match(devices->index(0, 0), DeviceNodeRole::Id,
                                                 QVariant::fromValue<qlonglong>(devId), -1,
                                                 Qt::MatchExactly | Qt::MatchRecursive))
        if (row.data(DeviceNodeRole::Kind).toInt() == 2 && row.data(DeviceNodeRole::Channel).toInt() >= 1)
            rows.append(row);
    ASSERT_EQ(rows.size(), 3);
    ui::Seams().boxAnswers = {1};
    {
        std::unique_ptr<QMimeData> data(devices->mimeData(rows));
        ASSERT_TRUE(sources->takeDrop(data.get(), wall.option->deviceTree()));
    }
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              Tr("TVWall.Channel %1 of %2 has no free source row for %3 of the dropped cameras, which were not added. "
                 "A row is free while its source is switched off.")
                  .arg(QStringLiteral("1"), QStringLiteral("dec1"), QStringLiteral("1")));
    EXPECT_EQ(sources->topLevelItem(6)->text(1), QStringLiteral("127.0.0.1:2"));
    EXPECT_EQ(sources->topLevelItem(7)->text(1), QStringLiteral("127.0.0.1:3"));
    QByteArray held;
    ASSERT_NO_FATAL_FAILURE(applyAndReadBack(0, held));
    const int filled = int(kFirstSource + 6 * kSourceBytes);
    EXPECT_EQ(held.left(filled).toHex(' '), expected[0].left(filled).toHex(' ')) << "the sources in use";
    const auto *entry = reinterpret_cast<const unsigned char *>(held.constData());
    for (int k = 6; k < 8; ++k) {
        SCOPED_TRACE(k);
        const unsigned char *s = entry + kFirstSource + kSourceBytes * std::size_t(k);
        EXPECT_EQ(Get32(s + kSourceEnable), 1);
        EXPECT_EQ(GetText(s + kAddress, kAddressBytes), QByteArray("127.0.0.1"));
        EXPECT_EQ(Get64(s + kRemoteChannel), k - 5);
        EXPECT_EQ(Get64(s + kPort), sim.Port("dvr1"));
        EXPECT_EQ(GetText(s + kUserName, kUserNameBytes), QByteArray(DevSimProcess::kDefaultUser));
    }
}

// Channel reads kept pending by a decoder that stops answering while the
// operator switches screens and presses Apply, and pending again while the
// program shuts down (the sanitizer build runs this test): Apply never writes
// over a pending read, the answers land in their own channel, and no record
// is used after its page.
TEST_F(TVWallSim, ReadsPendingAcrossScreenSwitchesApplyAndShutdown)
{
    using namespace digichannel;
    {
        // Channel 0 shows its second source on its screen once read.
        WallDecoderLogin decoder(sim.Port("dec1"));
        auto seed = ReadChannels(decoder);
        ASSERT_NE(seed, nullptr);
        unsigned char *c0 = Channel(seed->bytes, 0);
        Set32(c0 + kEnable, 1);
        Set64(c0 + kSourceCount, 2);
        Set64(c0 + kConfigNumber, 1);
        SetText(Source(c0, 1) + kAddress, kAddressBytes, "10.4.5.6");
        Set64(Source(c0, 1) + kRemoteChannel, 2);
        ASSERT_TRUE(decoder.Write(0, *seed));
    }

    Wall wall;
    ASSERT_NO_FATAL_FAILURE(OpenWall(*window, 1, {dec1}, wall));
    CTVWallPage *page = wall.page;
    CGridPanelItem *monitor = wall.monitors[0];
    ASSERT_NO_FATAL_FAILURE(SplitInFour(monitor, dec1));
    SwitchToPlanMode(wall);

    ChannelAnswers answers;
    auto *apply = ui::Find<QAbstractButton>(page, QStringLiteral("m_applyBtn"));
    const auto pressScreens = [&] {
        for (int screen : {0, 1, 2, 3, 0})
            ui::Click(monitor->screen(screen), QPoint(5, 5));
    };
    ui::Seams().boxAnswers = std::deque<int>(16, 1);

    // Frozen, the decoder answers nothing: every read is still pending when
    // Apply is pressed.
    const int writesBefore = WallTraceCount(sim, " cmd=1040 ");
    sim.Kill(SIGSTOP);
    pressScreens();
    apply->click();
    sim.Kill(SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 5; }, 60000)) << answers.reads.size();
    // One read more, answered: a write sent by Apply would have been
    // answered before it.
    ui::Click(monitor->screen(0), QPoint(5, 5));
    ASSERT_TRUE(WaitFor([&] { return answers.reads.size() == 6; }, 60000));
    EXPECT_TRUE(answers.reads.back());
    EXPECT_TRUE(answers.writes.empty());
    EXPECT_EQ(WallTraceCount(sim, " cmd=1040 "), writesBefore) << "Apply wrote while reads were pending";
    EXPECT_EQ(monitor->screen(0)->text(), QStringLiteral("10.4.5.6:3"));
    EXPECT_EQ(page->currentDecoder(), dec1);

    // Reads sent again, and the program shuts down before the page takes
    // any answer: the configuration module works through them while the page
    // goes. The decoder answers again before the close, as a close during a
    // device read leaves the module running past it (the plug-ins then stay
    // loaded for the rest of the process).
    sim.Kill(SIGSTOP);
    pressScreens();
    apply->click();
    sim.Kill(SIGCONT);
    window->close();
    window.reset();
    // Each look logs the threads still running: a look every tenth of a second.
    EXPECT_TRUE(WaitFor([] { return QThread::msleep(100), CLogicBootstrap::ReapLeftBehind() == 0; }, 60000))
        << "a logic thread never ended";
    EXPECT_EQ(CLogicBootstrap::ThreadsLeftRunning(), 0);
    // Nothing queued for the page that is gone runs now.
    QCoreApplication::processEvents();
}

namespace {

// The decoder "dec9" served by the logic's scripted plug-in (its own family)
// beside the simulator's camera: the system's plug-in writes no screen
// division, the scripted one keeps the last block written.
class TVWallScripted : public LiveWindow
{
protected:
    static constexpr int kScriptedFamily = 9;
    static constexpr int kDecoderPort = 37777;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        beforeLogin = [this] {
            const QString copy = CAppPaths::SdkDir() + QStringLiteral("/libscripted.so");
            ASSERT_TRUE(QFile::copy(QStringLiteral(WD_SCRIPTED_PLUGIN), copy));
            QFile catalogue(CAppPaths::SdkDir() + QStringLiteral("/SDKInfo.xml"));
            ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(catalogue.readAll());
            catalogue.close();
            const QString system = QStringLiteral("<NetSDKName path=\"libKQSDK.so\"");
            ASSERT_TRUE(text.contains(system));
            text.replace(system, QStringLiteral("<NetSDKName path=\"libscripted.so\" fac=\"%1\" Dirpath=\".\" "
                                                "Info=\"S\" decode=\"0\"></NetSDKName>")
                                         .arg(kScriptedFamily)
                                     + system);
            text.replace(QStringLiteral("<Total Number=\"1\">"), QStringLiteral("<Total Number=\"2\">"));
            ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_GT(catalogue.write(text.toUtf8()), 0);
            catalogue.close();
            // Loaded here first, so the program's load finds this instance
            // with the decoder already set up.
            m_plugin = dlopen(QFile::encodeName(QFileInfo(copy).canonicalFilePath()).constData(), RTLD_NOW);
            ASSERT_NE(m_plugin, nullptr) << dlerror();
            Control<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.20", kDecoderPort,
                                                                                        1, 4, 0, 4);
            AdminSetup::Device decoder{QStringLiteral("dec9"), QStringLiteral("10.0.0.20"), kDecoderPort,
                                       QStringLiteral("admin"), QStringLiteral("dec-pw")};
            ASSERT_EQ(AdminSetup::AddAdministratorDevice(decoder), AdminSetup::SETUP_OK);
            CDataCenter *store = CDataCenter::Instance();
            const CDeviceRef stored(store->GetDevcInfo(StoredDeviceNamed("dec9")));
            ASSERT_TRUE(stored);
            _DEVICE_INFO info = *stored.get();
            info.vendor = kScriptedFamily;
            ASSERT_EQ(store->EditDevInfo(info.id, &info), 0);
            ASSERT_EQ(store->SoonSaveDevInfo(), 0);
        };
        ArrangeAndOpen();
    }
    void TearDown() override
    {
        LiveWindow::TearDown();
        if (m_plugin)
            dlclose(m_plugin);
    }
    template <class Fn>
    Fn Control(const char *name) const
    {
        return reinterpret_cast<Fn>(dlsym(m_plugin, name));
    }
    // The four words at 16-28 of the last screen division written, or none.
    std::array<uint32_t, 4> LastDivision() const
    {
        long code = 0;
        int channel = 0;
        std::vector<unsigned char> block(2632);
        const long length = Control<long (*)(long *, int *, unsigned char *, long)>("WdTest_LastSet")(
            &code, &channel, block.data(), static_cast<long>(block.size()));
        std::array<uint32_t, 4> words{};
        if (code == 5 && length >= 32)
            std::memcpy(words.data(), block.data() + 16, sizeof words);
        return words;
    }

    void *m_plugin = nullptr;
};

} // namespace

TEST_F(TVWallScripted, ScreenDivisionGoesToTheDecoderAndAnOfflineDecoderIsWarnedAbout)
{
    const int64_t dec9 = StoredDeviceNamed("dec9");
    ASSERT_NE(dec9, 0);
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(dec9) == DEV_STATUS_ONLINE; }, 60000))
        << "the decoder did not log in";
    // The division read at login: the scripted decoder reports four screens.
    ASSERT_TRUE(WaitFor([&] { return store->GetDisplaySplit(dec9) != 0; }, 60000));

    Wall wall;
    ASSERT_NO_FATAL_FAILURE(OpenWall(*window, 1, {dec9}, wall));
    CGridPanelItem *monitor = wall.monitors[0];
    ASSERT_EQ(monitor->screenNum(), 4);
    ASSERT_TRUE(monitor->splitButton()->isEnabled());

    // Each switch of the monitor writes the decoder's division: one screen
    // shows channel 0, four show the decoder's four channels.
    const struct
    {
        int screens;
        std::array<uint32_t, 4> words;
    } switches[] = {{1, {0, 1, 0, 0}}, {4, {2, 0xF, 0, 0}}, {1, {0, 1, 0, 0}}};
    for (const auto &s : switches) {
        SCOPED_TRACE(s.screens);
        monitor->splitButton()->click();
        EXPECT_EQ(monitor->screenNum(), s.screens);
        EXPECT_TRUE(WaitFor([&] { return LastDivision() == s.words; }, 60000)) << "no division written";
    }
    EXPECT_TRUE(ui::Seams().boxes.empty());

    // Dropped and refused from now on: switching it warns and puts the
    // monitor back on one screen with the toggle disabled.
    const long login = [&] {
        const CDeviceRef device(store->GetDevcInfo(dec9));
        return device ? static_cast<long>(device->loginHandle) : 0L;
    }();
    ASSERT_NE(login, 0);
    Control<void (*)(const char *, int, int, int, int, int)>("WdTest_SetDevice")("10.0.0.20", kDecoderPort, 0, 4, 0,
                                                                                4);
    Control<void (*)(long)>("WdTest_Disconnect")(login);
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(dec9) != DEV_STATUS_ONLINE; }, 60000));
    ui::Seams().boxAnswers = {1};
    // The monitor still offers the toggle it had while the decoder was in.
    ASSERT_TRUE(monitor->splitButton()->isEnabled());
    monitor->splitButton()->click();
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, Tr("The device has been dropped or logined out!") + QLatin1Char('\n')
                                             + Tr("Please login the device first!"));
    EXPECT_EQ(monitor->screenNum(), 1);
    EXPECT_FALSE(monitor->splitButton()->isEnabled());
}
