// The TV wall on the main window's Business tab, with a camera and a decoder
// served by the simulator: the decoder logged in at start-up has its division
// read; dropped on a monitor it shows its name and that division, takes a
// division handed by the configuration handle, joins the store's decoder map
// and the alarm linkage page's decoder list when the wall is saved, and comes
// up with a disabled screen toggle once it is offline.

#include "AlarmLinkagePage.h"
#include "BusManagePage.h"
#include "ConfigureHandle.h"
#include "DeviceNodeDrag.h"
#include "GridPanel.h"
#include "GridPanelItem.h"
#include "LiveWindow.h"
#include "MyToolBox.h"
#include "TVWall.h"
#include "TVWallOption.h"
#include "TVWallPage.h"

#include <QComboBox>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>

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

int64_t StoredDeviceNamed(const char *name)
{
    CDataCenter *store = CDataCenter::Instance();
    for (CDeviceRef device(store->GetFirstDevInfo()); device; device = CDeviceRef(store->GetNextDevInfo())) {
        if (FixedText::Get(device->name) == name)
            return device->id;
    }
    return 0;
}

class TVWallSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        if (HasFatalFailure())
            return;
        simArgs = {"--device", "dvr1", "--channels", "4", "--alarm-in", "2", "--stream",
                   wdtest::FixturePath("vcif_mulaw_B.frm"), "--device", "dec1", "--type", "1"};
        beforeLogin = [this] {
            AdminSetup::Device decoder{QStringLiteral("dec1"), QStringLiteral("127.0.0.1"), sim.Port("dec1"),
                                       QString::fromLatin1(DevSimProcess::kDefaultUser),
                                       QString::fromLatin1(DevSimProcess::kDefaultPassword)};
            ASSERT_EQ(AdminSetup::AddAdministratorDevice(decoder), AdminSetup::SETUP_OK);
        };
    }
};

} // namespace

TEST_F(TVWallSim, ADecoderOnAMonitorShowsItsNameAndDivisionAndJoinsTheLinkageDecodersWhenSaved)
{
    Open();
    if (HasFatalFailure())
        return;
    const int64_t dec1 = StoredDeviceNamed("dec1");
    ASSERT_NE(dec1, 0);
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

    window->intPageBusManage();
    auto *business = window->findChild<CBusManagePage *>();
    ASSERT_NE(business, nullptr);
    business->toolBox()->setCurrentItem(1);
    CTVWallPage *page = business->tvWallPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(business->shownPage(), page);
    CTVWallOption *option = business->tvWallOption();
    option->findChild<QToolButton *>(QStringLiteral("m_TVWallEditModeBtn"))->click();
    CGridPanel *grid = page->wall()->grid();
    grid->setPendingRect(QRect(40, 60, 201, 161));
    CGridPanelItem *a = grid->createItem(false);
    grid->setPendingRect(QRect(300, 60, 201, 161));
    CGridPanelItem *b = grid->createItem(false);
    ASSERT_TRUE(a && b);

    ASSERT_TRUE(DropDecoderRow(option->deviceTree(), dec1, a));
    EXPECT_EQ(a->title(), QStringLiteral("dec1"));
    EXPECT_EQ(a->screenNum(), 1); // the plug-in reads no division: one screen
    EXPECT_TRUE(a->splitButton()->isEnabled());
    EXPECT_FALSE(a->splitButton()->isChecked());

    Inner_Msg request = NewInnerMsg(MSG_GET_DECODE_SCREEN_DIV, 0, dec1);
    Inner_Msg answer = request;
    answer.param = 1;
    CConfigureHandle::Instance()->OnLogicMsgAck(request, answer);
    ASSERT_TRUE(WaitFor([&] { return a->screenNum() == 4; }));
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
