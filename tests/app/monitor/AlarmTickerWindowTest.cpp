// The alarm ticker in the main window's status bar: rows of the dispatch
// reach it from the message thread, and a click on its caption or text shows
// the alarm panel.
#include "AlarmNoticeBar.h"
#include "AlarmNoticeWidget.h"
#include "AppMsgDispatch.h"
#include "AppTree.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "LiveWindow.h"
#include "LogicMsg.h"
#include "MainWidget.h"
#include "RollingSubtitles.h"
#include "UiHarness.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>


using namespace apptest;

namespace {

class AlarmTicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    }
};

TEST_F(AlarmTicker, DispatchRowsRollAndAClickShowsThePanel)
{
    CMainWidget window(TestLanguage());
    auto *bar = ui::Find<CAlarmNoticeBar>(&window, QStringLiteral("m_alarmNoticeBar"));
    ASSERT_NE(bar, nullptr);
    auto *rolling = ui::Find<CRollingSubtitles>(bar, QStringLiteral("m_rolling"));
    ASSERT_NE(rolling, nullptr);
    // The test runs the strip's passes itself.
    rolling->stopRolling();
    const auto pass = [rolling] {
        emit rolling->sig_nextItem();
        return rolling->m_label->text();
    };
    // The window's own start-up lines run out first, 120 s after their events.
    ui::Seams().now = ui::Seams().now.addSecs(121);
    ASSERT_TRUE(WaitFor([&] { return pass().isEmpty(); }));

    // An operation row from the message thread, as the logic sends it.
    Inner_Msg row;
    row.type = MSG_PROMPT_INFO;
    row.kind = LOGIC_MSG_NOTIFY;
    row.param = PROMPT_PARAM_OPERATION_LOG;
    row.value = ui::Seams().now.toSecsSinceEpoch();
    FixedText::Copy(row.text, QByteArray("Login dvr1"));
    const std::vector<long> rows = OperationRowsOf(row, window.Dispatch());
    ASSERT_EQ(rows.size(), 1u);
    // The operator handles the entry in the panel: its line runs once more,
    // then ends.
    Prompt_Info entry;
    ASSERT_TRUE(CGlobalAppData::Instance()->CopyPromptInfo(static_cast<uint32_t>(rows[0]), entry));
    ASSERT_TRUE(CGlobalAppData::Instance()->MarkPromptInfoDealed(entry));
    EXPECT_EQ(pass(), QStringLiteral("Login dvr1"));
    QStringList later;
    for (int i = 0; i < 5; ++i)
        later << pass();
    EXPECT_FALSE(later.contains(QStringLiteral("Login dvr1"))) << later.join(QLatin1Char('|')).toStdString();

    auto *panel = window.findChild<CAlarmNoticeWidget *>();
    ASSERT_NE(panel, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const struct
    {
        const char *target;
        bool shows;
    } cases[] = {{"m_lbIcon", false}, {"m_lbNotice", true}, {"m_rolling", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        panel->hide();
        QTest::mouseClick(ui::Find(bar, QString::fromLatin1(c.target)), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(panel->isVisible(), c.shows);
    }
}

} // namespace
