// The device users page reached as the operator reaches it: the live tree's
// menu opens the remote configuration of the simulator's device, through the
// real host, logic and plug-in, and the tools group's users entry shows the
// device's accounts, numbered, with their groups.
#include "LiveWindow.h"
#include "SubRemoteCfg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace apptest;

namespace remote_accounts_test {

// Two accounts at the device, its remote configuration open.
class RemoteAccounts : public LivePage {
protected:
    void Arrange() override { simArgs.insert(simArgs.end(), {"--user", "admin:123456", "--user", "operator:op-pass"}); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LivePage::SetUp());
        OpenRemoteConfig();
    }

    // The widget showing a text, or null.
    template <typename T>
    static T *Showing(QWidget *root, const QString &text)
    {
        for (T *widget : root->findChildren<T *>())
            if (widget->text().trimmed() == text)
                return widget;
        return nullptr;
    }
};

TEST_F(RemoteAccounts, ToolsUsersEntryShowsTheDevicesAccounts)
{
    QWidget *configure = RemoteConfigWindow();

    // The tools group's title, then its users entry.
    QLabel *title = Showing<QLabel>(configure, ui::TestText(QStringLiteral("Config.Tools")));
    ASSERT_NE(title, nullptr);
    QWidget *press = title;
    while (press && !QByteArray(press->metaObject()->className()).endsWith("CElaticTitle"))
        press = press->parentWidget();
    QTest::mousePress(press ? press : title, Qt::LeftButton);
    QAbstractButton *entry = Showing<QAbstractButton>(configure, ui::TestText(QStringLiteral("Tools.UserManager")));
    ASSERT_NE(entry, nullptr);
    entry->click();

    auto *table = configure->findChild<QTableWidget *>(QStringLiteral("m_userinfo_list"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitFor([&] { return table->isVisible() && table->rowCount() == 2; }));
    const char *expected[2][3] = {{"1", "admin", "admin"}, {"2", "operator", "user"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(table->item(r, c)->text(), QLatin1String(expected[r][c])) << r << "," << c;
}

} // namespace remote_accounts_test
