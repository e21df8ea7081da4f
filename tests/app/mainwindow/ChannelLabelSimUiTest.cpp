// A channel's name wherever the window shows it, against the simulator,
// while the device's names are known, left empty, refused or held.
#include "ChannelLabel.h"
#include "DeviceTreeRows.h"
#include "DevRecordSearchWidget.h"
#include "LiveWindow.h"
#include "LocalRecordSearchWidget.h"
#include "MonitorHandle.h"
#include "MyDeviceListModel.h"
#include "PlayBackDlg.h"
#include "PlayWndInfo.h"

using namespace apptest;

namespace {

class ChannelLabels : public LiveWindow {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp()); }

    // What each place shows for channel 2 of the device, "place: text" a line.
    QStringList Shown() const
    {
        QStringList shown;
        {
            CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(0);
            auto lock = pane->Lock();
            shown << QStringLiteral("live pane: ") + pane->title;
        }
        const QTreeWidgetItem *live = ChannelItem(1);
        shown << QStringLiteral("live tree: ") + (live ? live->text(0) : QStringLiteral("<none>"));
        const QModelIndex row = wdtest::DeviceTreeRow(*CMyDeviceListModel::Instance(), 2, devId, 1);
        shown << QStringLiteral("device list: ") +
                (row.isValid() ? row.data().toString() : QStringLiteral("<none>"));
        const QTreeWidgetItem *search = window->PlayBackDlg()->DevRecordSearch()->ChannelItem(devId, 1);
        shown << QStringLiteral("record search: ") + (search ? search->text(0) : QStringLiteral("<none>"));
        const QTreeWidgetItem *local = window->PlayBackDlg()->LocalRecordPage()->ChannelItem(devId, 1);
        shown << QStringLiteral("local record search: ") +
                (local ? local->text(0) : QStringLiteral("<none>"));
        return shown;
    }
    static QStringList Expected(const QString &label)
    {
        return {QStringLiteral("live pane: dvr1:") + label, QStringLiteral("live tree: ") + label,
                QStringLiteral("device list: ") + label, QStringLiteral("record search: ") + label,
                QStringLiteral("local record search: ") + label};
    }
};

} // namespace

// One text names a channel in the live pane's title, the live tree, the
// device list and both record searches: the device's name for it, or
// "Channel" and its number while the device gave none.
TEST_F(ChannelLabels, OneTextNamesAChannelEverywhereItIsShown)
{
    simArgs.insert(simArgs.end(), {"--control", "stdin"});
    ASSERT_NO_FATAL_FAILURE(Open());
    const uint16_t port = sim.Port("dvr1");
    const QString numbered = ui::TestText(QStringLiteral("Channel")) + QStringLiteral("2");
    const struct {
        const char *what;
        std::vector<std::string> options; // of the simulator's device
        const char *command;              // given before the login
        QString label;
    } cases[] = {
        {"named by the device", {}, nullptr, QStringLiteral("通道02")},
        {"left without a name", {"--channel-name", "2:"}, nullptr, numbered},
        {"its names refused", {}, "dvr1 refuse 1048 36", numbered},
        {"its names held", {}, "dvr1 hold 1048 36", numbered},
    };
    int commands = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (window)
            window->close();
        window.reset();
        sim.Kill(SIGKILL);
        std::vector<std::string> args = simArgs;
        args.insert(args.end(), {"--port", std::to_string(port)});
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(sim.Start(args)) << sim.LastError();
        commands = 0;
        if (c.command) {
            ASSERT_TRUE(sim.Command(c.command));
            ASSERT_TRUE(sim.WaitForTrace(" taken", ++commands));
        }
        ASSERT_NO_FATAL_FAILURE(LogInAndShow());
        ASSERT_TRUE(WaitFor([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; },
                            120000))
            << "not logged in";
        CMonitorHandle::Instance()->OpenVideo(devId, 1, 1, 0, CPlayWndInfo::OPEN_BY_OPERATOR, true, false, 0,
                                              nullptr);
        EXPECT_TRUE(WaitFor([&] { return Shown() == Expected(c.label); }, 60000))
            << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ChannelLabel(devId, 1), c.label);
    }
}
