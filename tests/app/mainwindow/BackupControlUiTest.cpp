// The main window's backup control against a stand-in backup program on a
// free loopback port: the pages' command numbers, the state rules of the
// window's own methods, and the quit at close.
#include "AppTree.h"
#include "BackupProgram.h"
#include "UserPassword.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MainWidget.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

using namespace apptest;

namespace {

CLanguageManage *Language()
{
    return CLanguageManage::Instance();
}

int State()
{
    return CGlobalAppData::Instance()->Runtime().backupState.load();
}

} // namespace

TEST(BackupControl, CommandsFollowTheStateAndCloseSendsTheQuit)
{
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    BackupProgram program;
    CDataCenter::Instance()->m_sysConfig.BackupPort = program.Port();
    CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_STOPPED;
    auto *window = new CMainWidget(Language());
    // Started at once, without a connection yet.
    EXPECT_EQ(State(), Sys_Runtime_Info::BACKUP_STARTING);
    EXPECT_TRUE(program.sockets.empty());
    QSignalSpy changes(window, &CMainWidget::sig_BackStatusChange);

    // The pages' numbers: 5 does nothing, 1 pauses.
    window->slot_SendBackUpProgress(5);
    window->slot_SendBackUpProgress(1);
    ASSERT_TRUE(program.WaitFor("qprocess::pause\n"));
    EXPECT_EQ(changes.count(), 0);

    // Starting timed recording while starting sends it; the answer runs it.
    window->StartBackUpTimeRecord();
    ASSERT_TRUE(program.WaitFor("qprocess::pause\nqprocess::start\n"));
    program.Answer("qprocess::start\n");
    ASSERT_TRUE(QTest::qWaitFor([] { return State() == Sys_Runtime_Info::BACKUP_RUNNING; }, 30000));
    // While running it sends nothing, and still tells the pages.
    const int before = changes.count();
    window->StartBackUpTimeRecord();
    EXPECT_EQ(changes.count(), before + 1);

    // Closing with the program running asks it to quit and waits until it
    // went, under the skinned message dialog without a close button. The
    // program goes once the dialog has been seen.
    window->show();
    program.holdQuit = true;
    QString waitClass, waitText;
    QWidget *waitParent = nullptr;
    bool waitCloseShown = true;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &look, [&] {
        // The program leaves once the quit reached it, not before: a link
        // dropped earlier would lose the command on its way.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !program.All().endsWith("qprocess::quite\n"))
            return;
        look.stop();
        waitClass = QString::fromLatin1(modal->metaObject()->className());
        waitParent = modal->parentWidget();
        if (auto *label = modal->findChild<QLabel *>(QStringLiteral("m_labelText")))
            waitText = label->text();
        waitCloseShown = false;
        for (QToolButton *button : modal->findChildren<QToolButton *>())
            waitCloseShown = waitCloseShown || !button->isHidden();
        for (QTcpSocket *socket : program.sockets)
            socket->disconnectFromHost();
    });
    look.start(10);
    QTimer::singleShot(0, [&] { window->on_closeBtn_clicked(false, false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 60000));
    EXPECT_EQ(waitClass, QStringLiteral("CMessageDialog"));
    EXPECT_EQ(waitParent, window);
    EXPECT_EQ(waitText, CInitLanguage::Instance()->ConvertString(QStringLiteral("Tip.Waite for backup process to quit!")));
    EXPECT_FALSE(waitCloseShown);
    EXPECT_TRUE(program.All().endsWith("qprocess::quite\n")) << program.All().constData();
    EXPECT_EQ(program.All().count("qprocess::start\n"), 1);
    delete window;
}
