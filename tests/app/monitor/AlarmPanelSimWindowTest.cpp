// Alarms raised at the device simulator reach the main window's alarm panel:
// each kind on its tab and in the alarm log; the device's login line on the
// operation tab and in the operation log.

#include "AlarmNoticeWidget.h"
#include "LiveWindow.h"

#include <QSettings>
#include <QTableWidget>

using namespace apptest;

namespace {

class AlarmPanelSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs.push_back("--control");
        simArgs.push_back("stdin");
        // Alarms without a linkage are listed only with this setting, read at login.
        QSettings user(CAppPaths::UserFolder(QStringLiteral("admin"), true) + QStringLiteral("/Config.ini"),
                       QSettings::IniFormat);
        user.setValue(QStringLiteral("Alarm/AcceptAll"), true);
        user.sync();
        ASSERT_EQ(user.status(), QSettings::NoError);
        ArrangeAndOpen();
    }
    CAlarmNoticeWidget *Panel() const { return ui::Find<CAlarmNoticeWidget>(window.get(), "CAlarmNoticeWidget"); }
    int Rows() const { return ui::Find<QTableWidget>(Panel(), "m_tableAlarm")->rowCount(); }
    static int Logged(int type)
    {
        __QueryLogParam param;
        param.nAlarmType = type;
        param.tBegin = 0;
        param.tEnd = QDateTime::currentSecsSinceEpoch() + 86400;
        param.nMaxCount = 100;
        Prompt_Info out[100];
        return CDataCenter::Instance()->LogDatabase().QueryAlarmInfo(param, out);
    }
};

} // namespace

TEST_F(AlarmPanelSim, AlarmsAndLoginLinesLandOnTheirTabsAndInTheLog)
{
    CAlarmNoticeWidget *panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->show();

    // The login line came while the window was up.
    panel->slot_ChangeBtnSelect(4);
    ASSERT_TRUE(WaitFor([&] { return panel->SysInfoListCount() >= 1; }));
    panel->slot_ChangeBtnSelect(4);
    EXPECT_GE(Rows(), 1);
    {
        std::vector<Prompt_Info> entries(20);
        std::vector<SysInfo> lines(20);
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].pInfo = &entries[i];
        EXPECT_GE(CDataCenter::Instance()->LogDatabase().QueryOperInfo(
                      QString(), 0, QDateTime::currentSecsSinceEpoch() + 86400, lines.data(), 20, 20),
                  1);
    }

    struct Case
    {
        const char *command; // wire kind 4 motion, 5 video loss, 1 alarm input (state 0 raises)
        int code;
        int tab;
    };
    const Case cases[] = {{"dvr1 alarm 2 4 0", 1, 0}, {"dvr1 alarm 1 5 0", 3, 2}, {"dvr1 alarm 0 1 0", 0, 1}};
    int listed = panel->AlarmListCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(sim.Command(c.command));
        ASSERT_TRUE(WaitFor([&] { return panel->AlarmListCount() > listed; })) << "no entry reached the panel";
        listed = panel->AlarmListCount();
        EXPECT_EQ(Logged(c.code), 1);
        panel->slot_ChangeBtnSelect(c.tab);
        EXPECT_EQ(Rows(), 1);
    }
}
