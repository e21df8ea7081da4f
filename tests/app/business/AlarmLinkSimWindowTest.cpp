// An alarm linkage saved on the business page's alarm sources and linkage
// page is what the next alarm raised at the device simulator carries to the
// alarm pop-up, without a restart; the save's question restarts the running
// backup program.

#include "AddAlarmSourceDlg.h"
#include "alarmlink/AlarmLinkagePage.h"
#include "AlarmSourceList.h"
#include "BackupProgram.h"
#include "DeviceNodeDrag.h"
#include "LiveWindow.h"
#include "MonitorHandle.h"
#include "MonitorPeers.h"
#include "XMLAlarmType.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include <vector>

using namespace apptest;

namespace {

// Stands in the pop-up's place and keeps what each linkage start carried.
class RecordingAlarmPopup : public IAlarmVideoPopup
{
public:
    // The fields of one call, copied so that the test can read them after the call has returned.
    struct Start
    {
        long devId;
        int channel;
        int alarmType;
        std::vector<XMLAlarmPolicy> policies;
    };
    std::vector<Start> starts;

    void DealWithAlarmLink(const Alarm_Link_Info &info) override
    {
        Start start{static_cast<long>(info.devId), info.channel, info.alarmType, {}};
        // A start without a linkage is kept too, with no policies, so the test can tell it from an
        // alarm that never arrived.
        if (info.linkage)
            start.policies = info.linkage->policies();
        starts.push_back(start);
    }
    void OpenAlarmLinkVideoInside(long, int, int, int, bool, const char *, int) override {}
};

class AlarmLinkSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        // Four channels and two alarm inputs give the six entries the add-source dialog is
        // expected to offer.
        simArgs = {"--device", "dvr1", "--channels", "4", "--alarm-in", "2",
                   "--stream", wdtest::FixturePath("vcif_mulaw_B.frm"), "--control", "stdin"};
        // Set before ArrangeAndOpen, because the port has to be in the configuration by the time
        // the login starts the backup program.
        beforeLogin = [this] {
            QSettings config(CAppPaths::GlobalConfigFile(), QSettings::IniFormat);
            config.setValue(QStringLiteral("Backup/Port"), backup.Port());
        };
        ArrangeAndOpen();
    }
    void TearDown() override
    {
        CMonitorHandle::Instance()->SetAlarmPopup(nullptr);
        // The list and the page are children of host and go with it, before the base class takes
        // its own window down.
        host.reset();
        LiveWindow::TearDown();
    }

    BackupProgram backup;
    std::unique_ptr<QWidget> host;
};

} // namespace

// Runs the whole way: add a source, give it a target, save, let the backup program restart, then
// raise the alarm and compare what the pop-up receives with what was clicked.
TEST_F(AlarmLinkSim, ASavedLinkageReachesThePopupWithTheNextAlarmAndRestartsTheBackupProgram)
{
    host = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(host.get());
    auto *list = new CAlarmSourceList(host.get());
    auto *page = new CAlarmLinkagePage(host.get());
    row->addWidget(list);
    row->addWidget(page);
    // The two connections stand in for the business page: the list tells the linkage page which
    // source is current, and the page's Save goes back to the list, which does the storing.
    QObject::connect(list, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, page,
                     &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
    QObject::connect(page, &CAlarmLinkagePage::sig_saveAlarmSource, list, &CAlarmSourceList::slot_saveAlarmSource);
    host->resize(1100, 760);
    ASSERT_TRUE(ui::ShowAt(*host, 0, 0));
    list->slot_refreshAllAlarmList();

    // Source: video channel 3 of "dvr1".
    QTimer::singleShot(0, [] {
        // The timer is queued before newItem and fires inside the dialog's own event loop; without
        // it newItem would wait for an operator.
        auto *dialog = qobject_cast<CAddAlarmSourceDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *devices = ui::Find<QComboBox>(dialog, QStringLiteral("m_cmbDevice"));
        devices->setCurrentIndex(devices->findText(QStringLiteral("dvr1")));
        auto *channels = ui::Find<QComboBox>(dialog, QStringLiteral("m_cmbChannel"));
        EXPECT_EQ(channels->count(), 6);
        // Entries count from 0, so entry 2 is video channel 3, the channel 2 the pop-up reports
        // below.
        channels->setCurrentIndex(2);
        dialog->slot_onOk();
    });
    list->newItem();
    ASSERT_EQ(list->count(), 1);

    // Target: channel 2 of "dvr1", double-clicked in the page's tree.
    auto *tree = ui::Find<QTreeView>(page, QStringLiteral("m_treeDevice"));
    tree->expandAll();
    QModelIndex target;
    // A depth-first walk of the tree; the invalid index stands for the root, whose rows are the
    // top level.
    std::vector<QModelIndex> todo{QModelIndex()};
    while (!todo.empty() && !target.isValid()) {
        const QModelIndex parent = todo.back();
        todo.pop_back();
        for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex index = tree->model()->index(r, 0, parent);
            // Kind 2 is a channel row, and channel 1 counted from 0 is the device's second
            // channel.
            if (index.data(DeviceNodeRole::Kind).toInt() == 2 && index.data(DeviceNodeRole::Id).toLongLong() == devId &&
                index.data(DeviceNodeRole::Channel).toInt() == 1)
                target = index;
            todo.push_back(index);
        }
    }
    ASSERT_TRUE(target.isValid());
    // visualRect gives a point that can be clicked only when the row lies inside the viewport.
    tree->scrollTo(target);
    const QPoint at = tree->visualRect(target).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The window started the backup program at login, so Save asks.
    ASSERT_NE(CGlobalAppData::Instance()->Runtime().backupState.load(), Sys_Runtime_Info::BACKUP_STOPPED);
    // The answer is queued before the click, since the question is asked while the click is being
    // handled.
    ui::Seams().boxAnswers = {QDialog::Accepted};
    QTest::mouseClick(ui::Find<QWidget>(page, QStringLiteral("m_btnSave")), Qt::LeftButton);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
    // The restart shows in the backup program's own output, which arrives from another process,
    // hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backup.All().contains("qprocess::restart\n"); }, 30000))
        << "the backup program was not restarted: " << backup.All().toStdString();

    RecordingAlarmPopup popup;
    // Registered before the alarm is raised, so that the first start cannot go elsewhere.
    CMonitorHandle::Instance()->SetAlarmPopup(&popup);
    ASSERT_TRUE(sim.Command("dvr1 alarm 2 4 0"));
    ASSERT_TRUE(WaitFor([&] { return !popup.starts.empty(); })) << "the alarm reached no pop-up";
    const RecordingAlarmPopup::Start &start = popup.starts.front();
    EXPECT_EQ(start.devId, devId);
    // Source and target differ on purpose, channel 2 here and channel 1 in the policy, so a mix-up
    // of the two would show.
    EXPECT_EQ(start.channel, 2);
    EXPECT_EQ(start.alarmType, 1);
    ASSERT_EQ(start.policies.size(), 1u);
    EXPECT_EQ(start.policies[0].m_deviceId, static_cast<uint64_t>(devId));
    EXPECT_EQ(start.policies[0].m_channel, 1);
    // The first policy takes the first window, stored as 0.
    EXPECT_EQ(start.policies[0].m_window, 0);
    // No stay time was typed, so 20 is what the page offers by itself.
    EXPECT_EQ(start.policies[0].m_stayTime, 20);
}
