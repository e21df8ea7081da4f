// The system settings page over a temporary copy of the staged tree, as the
// administrator the set-up program makes: every setting through OK into both
// Config.ini files and back into a fresh page, the prompts after OK, the
// restart and backup commands reaching the process seam and a stand-in backup
// program, the pickers, the capacity check, another operator's limits, a
// settings file that cannot be written, and the store's readers on another
// thread while OK applies.
#include "AppMain.h"
#include "AppTree.h"
#include "BackupProgram.h"
#include "CameraListItem.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "MainWidget.h"
#include "MyApplication.h"
#include "RunWithWindow.h"
#include "SystemManagePage.h"
#include "UserPassword.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace apptest;

namespace settings_page_test {

QString Text(const char *key)
{
    return ui::TestText(QString::fromLatin1(key));
}

CLanguageManage *SettingsTestLanguage()
{
    return CLanguageManage::Instance();
}

QString UserConfig()
{
    return CDataCenter::Instance()->m_userDir + QStringLiteral("/Config.ini");
}

QVariant FileValue(bool global, const char *key)
{
    return QSettings(global ? CAppPaths::GlobalConfigFile() : UserConfig(), QSettings::IniFormat)
        .value(QLatin1String(key));
}

// A control's value as the tables write it.
QVariant Value(QObject *control)
{
    if (auto *b = qobject_cast<QAbstractButton *>(control))
        return b->isChecked();
    if (auto *s = qobject_cast<QSpinBox *>(control))
        return s->value();
    if (auto *t = qobject_cast<QTimeEdit *>(control))
        return t->time().toString(QStringLiteral("HH:mm"));
    if (auto *c = qobject_cast<QComboBox *>(control))
        return c->currentData();
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text();
    return QVariant();
}

// The page shows the language names through the lookup; the test language's
// own name has no text, so it shows as it is.
std::unique_ptr<CSystemManagePage> ShownPage(QWidget *parent = nullptr)
{
    ui::ExpectMisses misses;
    auto page = std::make_unique<CSystemManagePage>(parent);
    page->resize(918, 760);
    if (!parent) {
        EXPECT_TRUE(ui::ShowAt(*page));
    }
    EXPECT_EQ(misses.Misses(), QStringList({QStringLiteral("no text for the key \"Test\"")}));
    return page;
}

void ClickOk(QWidget *page)
{
    ui::Find<QToolButton>(page, QStringLiteral("m_btnOK"))->click();
}

class SettingsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        Login(QStringLiteral("admin"), kAdminPassword);
    }
    static void Login(const QString &name, const QString &password)
    {
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(name, password), USER_PASSWORD_OK);
    }
    // Past the first start, whose corrected values ask for a backup restart.
    static void PastFirstStart()
    {
        storage_config_t &storage = CDataCenter::Instance()->m_sysConfig.storage;
        storage.MiniLimitSpace = 1024;
        storage.TimePackInterval = 15;
    }
};

} // namespace settings_page_test

using namespace settings_page_test;

// Each visible setting set as the operator sets it, OK, then the key in its
// file and the control of a fresh page over the settings read again; the
// hidden settings are written back as they were.
TEST_F(SettingsPage, EverySettingRoundTripsThroughBothFilesToAFreshPage)
{
    CDataCenter *store = CDataCenter::Instance();
    QTemporaryDir folders;
    const QString pictures = folders.filePath(QStringLiteral("pictures"));
    const QString manual = folders.filePath(QStringLiteral("manual"));
    const QString remote = folders.filePath(QStringLiteral("remote"));

    // The hidden settings, stored before the page shows them.
    SYSTEM_CONFIG &c = store->m_sysConfig;
    c.basic.StartRecordPlan = true;
    c.arsp.ServerIP = QStringLiteral("names.example");
    c.arsp.ServerPort = 15001;
    c.p2p.ServerIP = QStringLiteral("peers.example");
    c.p2p.ServerPort = 8001;
    c.p2p.LoginPwd = QStringLiteral("k3y-of-peers");
    c.alarm.Sound = true;
    c.alarm.SoundFile = QStringLiteral("/sounds/bell.wav");
    c.alarm.WindowsCount = 4;
    c.storage.BackupRecordPath = QStringLiteral("/backups/here");
    c.storage.RecordType = 1;
    c.storage.isCover = true;
    c.storage.TimePackInterval = 35;
    c.storage.isTimeCover = true;

    struct Row
    {
        const char *control;
        QVariant value;      // set on the page, read back from the fresh one
        const char *picker;  // set through this picker button instead
        bool global;
        const char *key;
        QVariant stored;     // the file's text
    };
    const Row rows[] = {
        {"m_cmblanguage", QStringLiteral("English"), nullptr, true, "Basic/Language", QStringLiteral("English")},
        {"m_ckbAutoStart", true, nullptr, true, "Login/AutoStart", QStringLiteral("true")},
        {"m_ckAutoLogin", true, nullptr, true, "Login/AutoLogin", QStringLiteral("true")},
        {"m_ckbRecoveryPreview", true, nullptr, false, "Basic/RecoverPreview", QStringLiteral("true")},
        {"m_ckbAlarmDialog", true, nullptr, false, "Alarm/PopDialog", QStringLiteral("true")},
        {"m_ckEmap", true, nullptr, false, "Alarm/PopEmap", QStringLiteral("true")},
        {"m_ckbAcceptAll", true, nullptr, false, "Alarm/AcceptAll", QStringLiteral("true")},
        {"m_ckbCheckTime", true, nullptr, false, "Time/isCheck", QStringLiteral("131")},
        {"m_btnMonday", true, nullptr, false, "Time/isCheck", QStringLiteral("131")},
        {"m_btnSunday", true, nullptr, false, "Time/isCheck", QStringLiteral("131")},
        {"m_teTime", QStringLiteral("07:30"), nullptr, false, "Time/CheckTime", QStringLiteral("07:30:00")},
        {"m_lePicturePath", pictures, "m_btnPicturePreview", false, "Storage/PicturePath", pictures},
        {"m_leHandleRdPath", manual, "m_btnHandlePreview", false, "Storage/HandleRecordPath", manual},
        {"m_leRemoteRdPath", remote, "m_btnRomotePreview", false, "Storage/RemoteRecordPath", remote},
        {"m_radioBMP", true, nullptr, false, "Storage/PicBMP", QStringLiteral("1")},
        {"m_radioBMP", true, nullptr, true, "Storyage/Capture", QStringLiteral("1")},
        {"m_spbMiniLimitSpace", 2, nullptr, false, "Storage/MiniLimitSpace", QStringLiteral("2048")},
        {"m_spbHandPackInterval", 45, nullptr, false, "Storage/HandlePackInterval", QStringLiteral("45")},
        {"m_spbAlarmLogSV", 30, nullptr, false, "Others/AlarmLogSaveTime", QStringLiteral("30")},
        {"m_spbSysLogSV", 60, nullptr, false, "Others/SystemLogSaveTime", QStringLiteral("60")},
        // Hidden: as they were stored.
        {"m_ckbRecordePlan", true, nullptr, false, "Basic/StartRecordPlan", QStringLiteral("true")},
        {"m_leARSPAddr", QStringLiteral("names.example:15001"), nullptr, true, "DDNS/ServerIP",
         QStringLiteral("names.example")},
        {"m_leARSPAddr", QStringLiteral("names.example:15001"), nullptr, true, "DDNS/ServerPort",
         QStringLiteral("15001")},
        {"m_leVVP2PServerAddr", QStringLiteral("peers.example:8001"), nullptr, true, "vveye/ServerIP",
         QStringLiteral("peers.example")},
        {"m_leVVP2PServerAddr", QStringLiteral("peers.example:8001"), nullptr, true, "vveye/ServerPort",
         QStringLiteral("8001")},
        {"m_leVVP2Pkey", QStringLiteral("k3y-of-peers"), nullptr, true, nullptr, QVariant()},
        {"m_ckbAlarmSound", true, nullptr, false, "Alarm/Sound", QStringLiteral("true")},
        {"m_leAlarmSoundPath", QStringLiteral("/sounds/bell.wav"), nullptr, false, "Alarm/SoundFile",
         QStringLiteral("/sounds/bell.wav")},
        {"m_spbDlgWndCount", 4, nullptr, false, "Alarm/WindowsCount", QStringLiteral("4")},
        {"m_leBackupRdPath", QStringLiteral("/backups/here"), nullptr, false, "Storage/BackupRecordPath",
         QStringLiteral("/backups/here")},
        {"m_radioavi", true, nullptr, true, "Storyage/RecordType", QStringLiteral("1")},
        {"m_ckbCover", true, nullptr, false, "Storage/isCover", QStringLiteral("true")},
        {"m_spTimePackInterval", 35, nullptr, false, "Storage/TimePackInterval", QStringLiteral("35")},
        {"m_ckTimeCover", true, nullptr, false, "Storage/isTimeCover", QStringLiteral("true")},
    };
    const int firstHidden = 20;

    {
        std::unique_ptr<CSystemManagePage> page = ShownPage();
        for (int i = 0; i < firstHidden; ++i) {
            const Row &row = rows[i];
            SCOPED_TRACE(row.control);
            QObject *control = ui::FindObject(page.get(), QLatin1String(row.control));
            ASSERT_NE(control, nullptr);
            if (row.picker) {
                ui::Seams().fileAnswers.push_back(row.value.toString());
                ui::Find<QAbstractButton>(page.get(), QLatin1String(row.picker))->click();
            } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
                if (b->isChecked() != row.value.toBool())
                    b->click();
            } else if (auto *s = qobject_cast<QSpinBox *>(control)) {
                s->setValue(row.value.toInt());
            } else if (auto *t = qobject_cast<QTimeEdit *>(control)) {
                t->setTime(QTime::fromString(row.value.toString(), QStringLiteral("HH:mm")));
            } else if (auto *box = qobject_cast<QComboBox *>(control)) {
                box->setCurrentIndex(box->findData(row.value));
            }
            EXPECT_EQ(Value(control), row.value);
        }
        for (int i = firstHidden; i < int(std::size(rows)); ++i)
            EXPECT_TRUE(ui::Find(page.get(), QLatin1String(rows[i].control))->isHidden()) << rows[i].control;
        // The language asks for a restart, the snapshot type for the backup program's.
        ui::Seams().boxAnswers = {0, 0};
        ClickOk(page.get());
        ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    }
    ASSERT_EQ(ui::Seams().pickers.size(), 3u);
    for (const ui::FakeSeams::Picker &p : ui::Seams().pickers) {
        EXPECT_EQ(p.kind, QStringLiteral("directory"));
        EXPECT_EQ(p.caption, Text("Preview Directory"));
    }
    for (const Row &row : rows) {
        if (row.key) {
            EXPECT_EQ(FileValue(row.global, row.key).toString(), row.stored.toString())
                << row.control << " " << row.key;
        }
    }
    // The key is kept encrypted, never in the clear.
    EXPECT_NE(FileValue(true, "vveye/LoginPwd").toString(), QStringLiteral("k3y-of-peers"));
    EXPECT_FALSE(FileValue(true, "vveye/LoginPwd").toString().isEmpty());

    store->m_sysConfig = SYSTEM_CONFIG();
    store->initSettings();
    std::unique_ptr<CSystemManagePage> fresh = ShownPage();
    for (const Row &row : rows)
        EXPECT_EQ(Value(ui::FindObject(fresh.get(), QLatin1String(row.control))), row.value) << row.control;
}

// A tree without the storage keys: the limit box shows 1 GiB and the hidden
// timed interval 5, so the first OK stores both and offers to restart the
// backup program; its OK reaches the backup program as the restart line.
TEST_F(SettingsPage, FirstStartStoresTheCorrectedValuesAndRestartsTheBackupProgram)
{
    CDataCenter *store = CDataCenter::Instance();
    ASSERT_FALSE(QSettings(UserConfig(), QSettings::IniFormat).contains(QStringLiteral("Storage/MiniLimitSpace")));
    ASSERT_EQ(store->m_sysConfig.storage.MiniLimitSpace, 1);
    ASSERT_EQ(store->m_sysConfig.storage.TimePackInterval, 0);
    BackupProgram program;
    store->m_sysConfig.BackupPort = program.Port();
    auto *window = new CMainWidget(SettingsTestLanguage());
    window->show();
    {
        ui::ExpectMisses misses;
        window->intPageSysManage();
    }
    QWidget *page = window->CurrentPage();
    ASSERT_NE(qobject_cast<CSystemManagePage *>(page), nullptr);
    EXPECT_EQ(ui::Find<QSpinBox>(page, QStringLiteral("m_spbMiniLimitSpace"))->value(), 1);
    EXPECT_EQ(ui::Find<QSpinBox>(page, QStringLiteral("m_spTimePackInterval"))->value(), 5);

    ui::Seams().boxAnswers = {1};
    ClickOk(page);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              Text("Tip.If you change the time backup configure,you need to restart the backup progress?"));
    EXPECT_EQ(ui::Seams().boxes[0].title, Text("System.Prompt"));
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
    EXPECT_EQ(FileValue(false, "Storage/MiniLimitSpace").toInt(), 1024);
    EXPECT_EQ(FileValue(false, "Storage/TimePackInterval").toInt(), 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.All().contains("qprocess::restart\n"); }, 30000))
        << program.All().toStdString();

    // Nothing changed since: OK writes the files again and asks nothing.
    ClickOk(page);
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
    delete window;
}

// The restart prompt lists what needs a restart, numbered in order, the
// language item indented by two blanks and the server items by one.
TEST_F(SettingsPage, TheRestartPromptNumbersLanguageAndServerChanges)
{
    const struct
    {
        bool language;
        bool names;
        bool peers;
        const char *list;
    } cases[] = {
        {true, false, false, "\n  1.%1"},
        {false, true, false, "\n 1.%2"},
        {true, true, false, "\n  1.%1\n 2.%2"},
        {true, true, true, "\n  1.%1\n 2.%2\n 3.%3"},
        {false, false, false, nullptr},
    };
    PastFirstStart();
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list ? c.list : "nothing");
        ui::Seams().boxes.clear();
        std::unique_ptr<CSystemManagePage> page = ShownPage();
        if (c.language) {
            auto *box = ui::Find<QComboBox>(page.get(), QStringLiteral("m_cmblanguage"));
            box->setCurrentIndex((box->currentIndex() + 1) % box->count());
        }
        if (c.names)
            ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leARSPAddr"))
                ->setText(QStringLiteral("names%1.example:%2").arg(round).arg(15000 + round));
        if (c.peers)
            ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leVVP2Pkey"))->setText(QStringLiteral("key%1").arg(round));
        ++round;
        ui::Seams().boxAnswers = {0};
        ClickOk(page.get());
        if (!c.list) {
            EXPECT_TRUE(ui::Seams().boxes.empty());
            continue;
        }
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        const QString expected =
            Text("Tip.The following change will be in effect after restart application:")
            + QString::fromLatin1(c.list)
                  .replace(QStringLiteral("%1"), Text("Tip.Change language."))
                  .replace(QStringLiteral("%2"), Text("Tip.Change ARSP server address."))
                  .replace(QStringLiteral("%3"), Text("Tip.Change VVeyep2p server info."))
            + QLatin1Char('\n') + Text("Tip.Do you want to restart the application?");
        EXPECT_EQ(ui::Seams().boxes[0].text, expected);
        EXPECT_EQ(ui::Seams().boxes[0].title, Text("System.Prompt"));
    }
    // The address without a port separator is stored as no server.
    std::unique_ptr<CSystemManagePage> page = ShownPage();
    ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leARSPAddr"))->setText(QStringLiteral("nocolon"));
    ui::Seams().boxAnswers = {0};
    ClickOk(page.get());
    EXPECT_EQ(CDataCenter::Instance()->m_sysConfig.arsp.ServerIP, QString());
    EXPECT_EQ(CDataCenter::Instance()->m_sysConfig.arsp.ServerPort, 0);
}

// The restart prompt's OK, and Restart after its question, end the
// application with the restart code once the process seam was asked to
// start it again with "-Auto".
TEST_F(SettingsPage, RestartsAskTheProcessSeamForTheRestartArgument)
{
    ASSERT_TRUE(RememberAdminAutoLogin());

    for (const bool fromPrompt : {true, false}) {
        SCOPED_TRACE(fromPrompt ? "the restart prompt" : "the Restart button");
        CDataCenter::UnInstance();
        ui::Seams().boxes.clear();
        ui::Seams().started.clear();
        bool stillOpenAfterCancel = false;
        // Acts once the window is up; a failure ends the loop instead.
        const int code = RunActingOnTheWindow([&] {
            {
                ui::ExpectMisses misses;
                g_mainDlg->intPageSysManage();
            }
            QWidget *page = g_mainDlg->CurrentPage();
            if (!qobject_cast<CSystemManagePage *>(page)) {
                ADD_FAILURE() << "no settings page";
                QCoreApplication::exit(-2);
                return;
            }
            if (fromPrompt) {
                ui::Find<QLineEdit>(page, QStringLiteral("m_leARSPAddr"))
                    ->setText(QStringLiteral("names.example:1"));
                // Restart; then the first start's backup question, declined.
                ui::Seams().boxAnswers = {1, 0};
                ClickOk(page);
            } else {
                ui::Seams().boxAnswers = {0, 1};
                ui::Find<QToolButton>(page, QStringLiteral("m_btnRestart"))->click();
                stillOpenAfterCancel = g_mainDlg && g_mainDlg->isVisible();
                ui::Find<QToolButton>(page, QStringLiteral("m_btnRestart"))->click();
            }
        });
        EXPECT_EQ(code, CMyApplication::kRestartExitCode);
        if (fromPrompt) {
            ASSERT_GE(ui::Seams().boxes.size(), 1u);
            EXPECT_TRUE(ui::Seams().boxes[0].text.contains(Text("Tip.Change ARSP server address.")));
        } else {
            EXPECT_TRUE(stillOpenAfterCancel);
            ASSERT_EQ(ui::Seams().boxes.size(), 2u);
            EXPECT_EQ(ui::Seams().boxes[1].text, Text("Tip.Are you sure to Shutdown?"));
        }
        ASSERT_EQ(ui::Seams().started.size(), 1u);
        EXPECT_EQ(ui::Seams().started[0].mid(1), QStringList({QStringLiteral("-Auto")}));
    }
}

// The capacity check measures the volume of the manual recording folder and
// bounds the limit in GiB; a cancelled picker keeps the folder.
TEST_F(SettingsPage, TheCapacityCheckBoundsTheLimitByTheFoldersVolume)
{
    QTemporaryDir folder;
    const QString inside = folder.filePath(QStringLiteral("not/made/yet"));
    CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath = inside;
    std::unique_ptr<CSystemManagePage> page = ShownPage();
    auto *limit = ui::Find<QSpinBox>(page.get(), QStringLiteral("m_spbMiniLimitSpace"));
    auto *total = ui::Find<QLabel>(page.get(), QStringLiteral("m_lbTotalSpace"));
    const qint64 gib = QStorageInfo(folder.path()).bytesTotal() / (qint64(1) << 30);
    EXPECT_EQ(limit->maximum(), std::max<qint64>(1, gib));
    EXPECT_EQ(total->text(), QStringLiteral("(%1%2GB)").arg(Text("Sys.Total:")).arg(gib));
    EXPECT_TRUE(total->isHidden());

    ui::Seams().fileAnswers = {QString()};
    ui::Find<QAbstractButton>(page.get(), QStringLiteral("m_btnHandlePreview"))->click();
    EXPECT_EQ(ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leHandleRdPath"))->text(), inside);

    // A folder that cannot be measured leaves the maximum.
    const int maximum = limit->maximum();
    ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leHandleRdPath"))->setText(QString());
    EXPECT_EQ(total->text(), Text("Sys.No such disk or Directory"));
    EXPECT_EQ(limit->maximum(), maximum);
}

// Another operator sees the global keys disabled, and his OK leaves the
// global file as it was while his own file takes his settings.
TEST_F(SettingsPage, AnotherOperatorCannotChangeTheGlobalKeys)
{
    ASSERT_TRUE(AddOperator(QStringLiteral("bob"), 0xFF, QStringLiteral("B0b-secret")));
    CDataCenter::UnInstance();
    Login(QStringLiteral("bob"), QStringLiteral("B0b-secret"));
    QFile global(CAppPaths::GlobalConfigFile());
    ASSERT_TRUE(global.open(QIODevice::ReadOnly));
    const QByteArray before = global.readAll();
    global.close();
    const QString language = CDataCenter::Instance()->m_sysConfig.basic.Language;
    PastFirstStart();

    std::unique_ptr<CSystemManagePage> page = ShownPage();
    for (const char *name : {"m_cmblanguage", "m_ckbAutoStart", "m_ckAutoLogin", "m_radioh264"})
        EXPECT_FALSE(ui::Find(page.get(), QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(ui::Find(page.get(), QStringLiteral("m_ckEmap"))->isEnabled());
    // Set behind the disabled controls' backs: OK still keeps them.
    auto *box = ui::Find<QComboBox>(page.get(), QStringLiteral("m_cmblanguage"));
    box->setCurrentIndex(box->findData(QStringLiteral("English")));
    ui::Find<QCheckBox>(page.get(), QStringLiteral("m_ckbAutoStart"))->setChecked(true);
    ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leARSPAddr"))->setText(QStringLiteral("names.example:1"));
    ui::Find<QCheckBox>(page.get(), QStringLiteral("m_ckEmap"))->click();
    ClickOk(page.get());
    // Nothing of his waits for a restart.
    EXPECT_TRUE(ui::Seams().boxes.empty());

    ASSERT_TRUE(global.open(QIODevice::ReadOnly));
    EXPECT_EQ(global.readAll(), before);
    EXPECT_EQ(CDataCenter::Instance()->m_sysConfig.basic.Language, language);
    EXPECT_FALSE(CDataCenter::Instance()->m_sysConfig.basic.AutoStart);
    EXPECT_TRUE(FileValue(false, "Alarm/PopEmap").toBool());
}

// A settings file that cannot be written (a folder where it goes) is
// reported with one message and no restart question.
TEST_F(SettingsPage, ASettingsFileThatCannotBeWrittenIsReported)
{
    for (const bool globalFile : {true, false}) {
        SCOPED_TRACE(globalFile ? "global" : "user");
        const QString path = globalFile ? CAppPaths::GlobalConfigFile() : UserConfig();
        std::unique_ptr<CSystemManagePage> page = ShownPage();
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
        ui::Find<QLineEdit>(page.get(), QStringLiteral("m_leARSPAddr"))->setText(QStringLiteral("names.example:1"));
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        ClickOk(page.get());
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, Text("Tip.The settings could not be saved!"));
        EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
        ASSERT_TRUE(QDir(path).removeRecursively());
    }
}

// OK applies the settings while another thread reads them through the
// store's calls, as the logic's alarm and recording code does.
TEST_F(SettingsPage, ApplyingWhileAnotherThreadReadsIsClean)
{
    CDataCenter *store = CDataCenter::Instance();
    PastFirstStart();
    std::unique_ptr<CSystemManagePage> page = ShownPage();
    auto *emap = ui::Find<QCheckBox>(page.get(), QStringLiteral("m_ckEmap"));
    auto *interval = ui::Find<QSpinBox>(page.get(), QStringLiteral("m_spbHandPackInterval"));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            storage_config_t storage;
            store->GetStorageConfig(storage);
            const alarm_config_t alarm = store->GetAlarmConfig();
            const SYSTEM_CONFIG all = store->GetSettings();
            if (!storage.HandleRecordPath.isEmpty() && alarm.WindowsCount == all.alarm.WindowsCount)
                reads.fetch_add(1);
        }
    });
    for (int i = 0; i < 20; ++i) {
        emap->click();
        interval->setValue(5 + i);
        ClickOk(page.get());
    }
    // At least one read overlapped the applies' end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.load() > 0; }, 30000));
    stop = true;
    reader.join();
    EXPECT_EQ(store->GetAlarmConfig().PopEmap, emap->isChecked());
    EXPECT_EQ(store->GetSettings().storage.HandlePackInterval, 24);
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

// The camera list item stands with its skin pictures; nothing shows it.
TEST(CameraListItem, BuildsWithTheSaveButtonsPictures)
{
    CCameraListItem item;
    EXPECT_EQ(item.objectName(), QStringLiteral("CCameraListItem"));
    auto *save = ui::Find<QPushButton>(&item, QStringLiteral("pushButton"));
    ASSERT_NE(save, nullptr);
    for (const char *icon : {"save", "save_pressed"})
        EXPECT_TRUE(save->styleSheet().contains(
            CGlobalAppData::Instance()->GetIconPath(QLatin1String(icon), QStringLiteral("MainWnd"))))
            << icon;
    EXPECT_EQ(ui::Find<QPushButton>(&item, QStringLiteral("pushButton_2"))->text(), QStringLiteral("02"));
}
