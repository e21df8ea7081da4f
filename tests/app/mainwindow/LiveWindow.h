#pragma once

// The main window on its live page, logged in as the administrator, with the
// device simulator registered as the administrator's device "dvr1" and
// logged in by the logic: the fixture of the tests that watch and steer live
// video as an operator does.

#include "AppPaths.h"
#include "AppTree.h"
#include "DevSimProcess.h"
#include "DeviceTreeWidget.h"
#include "DisplayWidget.h"
#include "GlobalAppData.h"
#include "LanguageManage.h"
#include "LogicBootstrap.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "MyFilterTreeView.h"
#include "QMyTreeWidget.h"
#include "RTMonitorOption.h"
#include "SdkStaging.h"
#include "SubRemoteCfg.h"
#include "TestPattern.h"
#include "UiHarness.h"
#include "UserPassword.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

inline CLanguageManage *TestLanguage()
{
    return CLanguageManage::Instance();
}

class LiveWindow : public ::testing::Test
{
protected:
    // The simulator's command line for "dvr1"; a test may change it before
    // calling Open().
    std::vector<std::string> simArgs = {"--device", "dvr1", "--channels", "16", "--stream",
                                        wdtest::FixturePath("vcif_mulaw_B.frm")};
    // The vendor family of "dvr1"'s record; the plug-in is catalogued for it.
    int vendor = 0;
    // Who logs in, and what runs between registering the device and the login.
    QString loginUser = QStringLiteral("admin");
    QString loginPassword = kAdminPassword;
    std::function<void()> beforeLogin;

    void SetUp() override
    {
        // A window closed on a loaded machine waits for its logic threads
        // instead of leaving them behind for the next window of the process.
        CLogicBootstrap::SetDefaultStopWaitMs(60000);
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
    }

    // What a fixture changes before the window opens: the simulator's
    // command line, who logs in, what runs before the login.
    virtual void Arrange() {}
    // For Arrange(): another operator, with these rights and the
    // administrator's devices, logs in instead of him; then runs before his
    // login after he is added.
    void OperatorLogsIn(const QString &name, int rights, const QString &password,
                        const std::function<void()> &then = {})
    {
        loginUser = name;
        loginPassword = password;
        beforeLogin = [name, rights, password, then] {
            ASSERT_TRUE(AddOperator(name, rights, password));
            ASSERT_TRUE(QFile::copy(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/data.xml"),
                                    CAppPaths::UserFolder(name) + QStringLiteral("/data.xml")));
            if (then)
                then();
        };
    }

    // The last step of the SetUp of a fixture whose tests start on the open
    // window: Arrange(), then Open().
    void ArrangeAndOpen()
    {
        ASSERT_NO_FATAL_FAILURE(Arrange());
        Open();
    }

    // Starts the simulator, registers it, logs the administrator in, builds
    // the window and waits until the device is online and its channels are
    // in the tree.
    void Open()
    {
        ASSERT_TRUE(sim.Start(simArgs)) << sim.LastError();
        AdminSetup::Device device{QStringLiteral("dvr1"), QStringLiteral("127.0.0.1"), sim.Port("dvr1"),
                                  QString::fromLatin1(DevSimProcess::kDefaultUser),
                                  QString::fromLatin1(DevSimProcess::kDefaultPassword)};
        ASSERT_EQ(AdminSetup::AddAdministratorDevice(device), AdminSetup::SETUP_OK);
        if (vendor != 0) {
            ASSERT_TRUE(ServeFamily(vendor));
        }
        if (beforeLogin)
            beforeLogin();
        ASSERT_NO_FATAL_FAILURE(LogInAndShow());
        ASSERT_NE(Display(), nullptr);
        ASSERT_NE(Tree(), nullptr);
        devId = DeviceId();
        ASSERT_NE(devId, 0);
        ASSERT_TRUE(WaitFor([&] { return CDataCenter::Instance()->GetDevStatus(devId) == DEV_STATUS_ONLINE; }, 60000))
            << "the simulated device did not log in";
        ASSERT_TRUE(WaitFor([&] { return ChannelItem(0) != nullptr; })) << "no channels in the tree";
    }

    // Logs the operator in afresh and builds and shows the window on its
    // live page, which starts the logic and the device's login.
    void LogInAndShow()
    {
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(loginUser, loginPassword), USER_PASSWORD_OK);
        window = std::make_unique<CMainWidget>(TestLanguage());
        window->resize(1280, 800);
        window->show();
        window->intPageMonitor(true);
    }

    // Gives the stored device the vendor family and catalogues the one
    // plug-in for that family instead of the default one.
    static bool ServeFamily(int family)
    {
        if (!wdtest::CatalogueNetworkPlugin(family))
            return false;
        CDataCenter *store = CDataCenter::Instance();
        const CDeviceRef stored(store->GetDevcInfo(DeviceId()));
        if (!stored)
            return false;
        _DEVICE_INFO info = *stored.get();
        info.vendor = family;
        return store->EditDevInfo(info.id, &info) == 0 && store->SoonSaveDevInfo() == 0;
    }

    CDisplayWidget *Display() const { return window->DisplayWidget(); }
    CDeviceTreeWidget *Tree() const { return window->RtMonitorOption()->DeviceTree(); }

    // The id of the one stored device.
    static long DeviceId()
    {
        const CDeviceRef first(CDataCenter::Instance()->GetFirstDevInfo());
        return first ? static_cast<long>(first->id) : 0;
    }

    // The operator's right click on a row of the tree, choosing the entry
    // with that text key from the menu it opens.
    void TreeMenu(QTreeWidgetItem *item, const char *key) const
    {
        const QModelIndex index = Tree()->ViewIndex(item);
        ASSERT_TRUE(index.isValid());
        CMyFilterTreeView *view = Tree()->View();
        view->scrollTo(index);
        const QRect row = view->visualRect(index);
        ui::Seams().menuChoices.push_back(ui::TestText(QLatin1String(key)));
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, row.center());
        ASSERT_TRUE(ui::Seams().menuChoices.empty()) << "no menu offered " << key;
    }
    // The operator opens the remote configuration of the device from the
    // tree's menu; it returns once the configuration window shows.
    void OpenRemoteConfig() const
    {
        ASSERT_NO_FATAL_FAILURE(TreeMenu(DeviceItem(), "Dev.RemoteConfig"));
        ASSERT_NE(window->SubRemoteCfg(), nullptr);
        QWidget *configure = RemoteConfigWindow();
        ASSERT_NE(configure, nullptr);
        ASSERT_TRUE(WaitFor([&] { return configure->isVisible(); }, 60000)) << "no configuration window";
    }
    // The configuration window of the remote configuration, or null.
    QWidget *RemoteConfigWindow() const
    {
        return window->SubRemoteCfg() ? window->SubRemoteCfg()->findChild<QWidget *>(QStringLiteral("ConfigureWidget"))
                                      : nullptr;
    }

    // The tree's item of the device, the parent of its channels; null
    // while the tree shows none.
    QTreeWidgetItem *DeviceItem() const
    {
        QTreeWidgetItem *channel = ChannelItem(0);
        return channel ? channel->parent() : nullptr;
    }

    // The tree's item of a channel (kind 2) or alarm output (kind 3) of the
    // device, or null.
    QTreeWidgetItem *ChannelItem(int number, int kind = 2) const
    {
        QTreeWidgetItem *found = nullptr;
        std::vector<QTreeWidgetItem *> todo;
        QTreeWidget *items = Tree()->ItemTree();
        for (int i = 0; i < items->topLevelItemCount(); ++i)
            todo.push_back(items->topLevelItem(i));
        while (!todo.empty() && !found) {
            QTreeWidgetItem *item = todo.back();
            todo.pop_back();
            const TreeNode_Info *node = Tree()->Node(item);
            if (node && node->kind == kind && node->id == devId && node->number == number)
                found = item;
            for (int i = 0; i < item->childCount(); ++i)
                todo.push_back(item->child(i));
        }
        return found;
    }

    // The operator's double click on the item's row.
    void DoubleClick(QTreeWidgetItem *item) const
    {
        const QModelIndex index = Tree()->ViewIndex(item);
        ASSERT_TRUE(index.isValid());
        CMyFilterTreeView *view = Tree()->View();
        view->scrollTo(index);
        const QRect row = view->visualRect(index);
        ASSERT_TRUE(row.isValid()) << "the item's row is not shown";
        // The first click of the two makes the row current, as the view's
        // double click acts on the current row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    }

    // The pane's surface as the operator sees it.
    QImage PaneImage(int pane) const
    {
        return Display()->GetHWND(pane)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static bool ShowsVideo(const QImage &image) { return wdtest::ShowsTestPattern(image); }

    // True once the pane's surface shows the simulator's video.
    bool WaitForPicture(int pane, int timeoutMs = 60000) const
    {
        return WaitFor([&] { return ShowsVideo(PaneImage(pane)); }, timeoutMs);
    }

    DevSimProcess sim;
    std::unique_ptr<CMainWidget> window;
    long devId = 0;
};

// The window open before each test.
class LivePage : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        ArrangeAndOpen();
    }
};

// The live page with the operator's snapshot and recording folders in a
// folder of the test's own, and the live toolbar's buttons by their text.
class LiveStorageWindow : public LiveWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        ASSERT_TRUE(m_folders.isValid());
        // The operator's storage settings, read at login.
        QSettings user(CAppPaths::UserFolder(QStringLiteral("admin"), true) + QStringLiteral("/Config.ini"),
                       QSettings::IniFormat);
        user.setValue(QStringLiteral("Storage/PicturePath"), Pictures());
        user.setValue(QStringLiteral("Storage/HandleRecordPath"), Records());
        user.setValue(QStringLiteral("Storage/PicBMP"), 0);
        user.sync();
        ASSERT_EQ(user.status(), QSettings::NoError);
    }

    QString Pictures() const { return m_folders.filePath(QStringLiteral("pictures")); }
    QString Records() const { return m_folders.filePath(QStringLiteral("records")); }

    // The live toolbar's button with the translated text of key.
    QToolButton *ToolButton(const char *key) const
    {
        const QString text = ui::TestText(QLatin1String(key));
        for (QToolButton *button : Display()->Container()->findChildren<QToolButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    void ClickTool(const char *key) const
    {
        QToolButton *button = ToolButton(key);
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        ui::Click(button, button->rect().center());
    }

    QTemporaryDir m_folders;
};

} // namespace apptest
