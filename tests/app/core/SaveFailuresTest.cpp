// A save that fails says what it found at the file's place and what the
// system said (a folder in the file's place, a file or a folder that may not
// be written, no space left), for every file the core saves, in the
// operator's language; the file stays as it was, and the failure is recorded
// and has its line in the diagnostic log.
#include "AppPaths.h"
#include "AtomicFile.h"
#include "DiagnosticLog.h"
#include "InitLanguage.h"
#include "LoggerSingleton.h"
#include "SettingsFiles.h"
#include "SpoiltPlace.h"
#include "SystemConfig.h"
#include "TempAppTree.h"
#include "XMLAlarmLink.h"
#include "XMLDeviceInfo.h"
#include "XMLMonitorScheme.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Swallows Qt messages, so those raised by the provoked failures are not printed by this handler.
void DropLine(QtMsgType, const QMessageLogContext &, const QString &) {}

// Opens the current log file afresh on each call, so lines written since the last call are seen. A
// file that cannot be opened reads as empty text, which makes a search for a message fail rather
// than crash.
QString LogText()
{
    QFile file(QString::fromStdString(CLoggerSingleton::Instance()->FileHandler().CurrentFile()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SaveFailures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        // QFile::copy does not overwrite, so these copies rely on the temporary tree's Language
        // folder being new.
        for (const char *file : {"English.ini", "Chinese.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(WD_BUILD_DIR "/Language/") + file,
                                    m_tree.filePath(QStringLiteral("Language/")) + file));
        CLoggerSingleton::UnInstance();
        // qInstallMessageHandler returns the handler it replaces, which TearDown needs in order to
        // undo this. DropLine must be in place before the diagnostics are routed by the call
        // below.
        m_before = qInstallMessageHandler(&DropLine);
        SendDiagnosticsToLog();
    }
    void TearDown() override
    {
        // Putting the earlier handler back first means that a Qt message raised by the calls below
        // reaches it, and not a handler this test left installed.
        qInstallMessageHandler(m_before);
        CLoggerSingleton::UnInstance();
        CInitLanguage::UnInstace();
    }

    // The reason as the operator reads it in language.
    QString Told(const CReason &reason, const char *language)
    {
        const QString choice = m_choice.filePath(QStringLiteral("Config.ini"));
        // The QSettings is a temporary, so its destructor writes the file at the end of this
        // statement, before SetCurInterfaceSolution reads it.
        QSettings(choice, QSettings::IniFormat).setValue(QStringLiteral("Basic/Language"), language);
        // Each call starts from a new language instance, so a text loaded for the previous
        // language cannot answer for this one.
        CInitLanguage::UnInstace();
        CInitLanguage::Instance()->Init(QString());
        EXPECT_TRUE(CInitLanguage::Instance()->SetCurInterfaceSolution(choice));
        return Tr(reason);
    }

    TempAppTree m_tree{"Language", "User", "log"};
    // The language choice is kept in a folder of its own, so switching languages never rewrites
    // the Config.ini files whose saving is tested.
    QTemporaryDir m_choice;
    // Stays null if SetUp stops at an ASSERT. TearDown still runs then, and a null argument makes
    // qInstallMessageHandler restore Qt's default handler.
    QtMessageHandler m_before = nullptr;
};

} // namespace

TEST_F(SaveFailures, EachFileSaysWhatItsSaveFound)
{
    const QString user = CAppPaths::UserFolder(QStringLiteral("admin"), true);
    ASSERT_FALSE(user.isEmpty());
    const auto in = [&](const char *name) { return user + QLatin1Char('/') + QLatin1String(name); };

    // Each file through the model the program saves it with, read first as
    // the program reads it (a missing file reads empty).
    XMLDeviceInfo devices;
    // The load comes before any save because it is also where the models whose saveFile takes no
    // path (devices, backup, periods and scheme) learn which file is theirs.
    devices.loadFile(in("data.xml"));
    XMLAlarmLink alarms;
    alarms.loadFile(in("alarmlink.xml").toUtf8().constData());
    CXmlBackUpManager backup;
    backup.loadFile(in("backup.xml").toUtf8().constData());
    CXmlBackupPeriodTimeManager periods;
    periods.loadFile(in("backupPeriod.xml").toUtf8().constData());
    XMLMonitorScheme scheme;
    scheme.loadFile(in("MonitorScheme.xml").toUtf8().constData());
    XMLUserList users;
    users.loadFile(in("userlist.xml").toUtf8().constData());
    XMLUserInfo info;
    info.loadFile(in("userinfo.xml").toUtf8().constData());
    SYSTEM_CONFIG config;

    const struct
    {
        QString path;
        // True on success. The lambdas level two conventions, 0 from the XML models and true from
        // CSettingsFiles::Save. They hold references to the locals above and must not outlive this
        // test body.
        std::function<bool()> save;
    } files[] = {
        {in("data.xml"), [&] { return devices.saveFile() == 0; }},
        {in("alarmlink.xml"), [&] { return alarms.saveFile(in("alarmlink.xml").toUtf8().constData()) == 0; }},
        {in("backup.xml"), [&] { return backup.saveFile() == 0; }},
        {in("backupPeriod.xml"), [&] { return periods.saveFile() == 0; }},
        {in("MonitorScheme.xml"), [&] { return scheme.saveFile() == 0; }},
        {in("userlist.xml"), [&] { return users.saveFile(in("userlist.xml").toUtf8().constData()) == 0; }},
        {in("userinfo.xml"), [&] { return info.saveFile(in("userinfo.xml").toUtf8().constData()) == 0; }},
        {CAppPaths::GlobalConfigFile(), [&] { return CSettingsFiles::Save(config, QString(), true); }},
        {in("Config.ini"), [&] { return CSettingsFiles::Save(config, user, false); }},
    };

    // Indexed like kSaveCauses: told[c] gathers the reasons that cause c gave over all the files,
    // to be put into words after the loop.
    std::vector<CReason> told[std::size(wdtest::kSaveCauses)];
    std::string notMade;
    for (const auto &file : files) {
        SCOPED_TRACE(file.path.toStdString());
        // Without an existing file, the refused saves below would have nothing to leave unchanged.
        ASSERT_TRUE(file.save()) << "a first save makes the file";
        for (std::size_t c = 0; c < std::size(wdtest::kSaveCauses); ++c) {
            const wdtest::SaveCauseCase &cause = wdtest::kSaveCauses[c];
            SCOPED_TRACE(cause.name);
            {
                // The inner block bounds the life of place. The place is given back when the block
                // ends, and the last save of the loop depends on that.
                wdtest::SpoiltPlace place(cause.cause, file.path);
                // Some causes cannot be made everywhere. Such a case is noted and passed over
                // here, and named in the skip message at the end.
                if (!place.Problem().empty()) {
                    wdtest::NoteNotMade(notMade, cause.name, place.Problem());
                    continue;
                }
                // The mark is taken right before the save, so FailedSavesSince returns what this
                // one save recorded and none of the earlier provoked failures.
                const std::uint64_t before = AtomicFile::LastFailedSave();
                EXPECT_FALSE(file.save());
                EXPECT_TRUE(place.Unchanged());
                const std::vector<AtomicFile::FailedSave> failed = AtomicFile::FailedSavesSince(before);
                EXPECT_EQ(failed.size(), 1u);
                // EXPECT_EQ does not stop the test, so this guards the accesses to failed[0]
                // below.
                if (failed.empty())
                    continue;
                EXPECT_EQ(failed[0].path, file.path);
                EXPECT_TRUE(failed[0].reason.Is(cause.reasonKey)) << failed[0].reason.English().toStdString();
                // The log keeps growing through the test, so path and reason together pick out
                // this failure. The newlines at both ends require the message to fill its line,
                // with nothing added after the reason.
                EXPECT_TRUE(LogText().contains(QStringLiteral("\nMessage: File %1 not saved: %2\n")
                                                   .arg(file.path, failed[0].reason.English())))
                    << failed[0].reason.English().toStdString();
                told[c].push_back(failed[0].reason);
            }
            EXPECT_TRUE(file.save()) << "saved again once the place is as it was";
        }
    }

    // Told in each language.
    const struct
    {
        const char *english;
        const char *chinese;
    } texts[] = {
        {"a folder stands in its place", "\u8be5\u4f4d\u7f6e\u662f\u4e00\u4e2a\u6587\u4ef6\u5939"},
        {"the file may not be written", "\u8be5\u6587\u4ef6\u4e0d\u5141\u8bb8\u5199\u5165"},
        {"the folder it is in may not be written",
         "\u6240\u5728\u7684\u6587\u4ef6\u5939\u4e0d\u5141\u8bb8\u5199\u5165"},
        {"no space is left on the disk", "\u78c1\u76d8\u5df2\u6ca1\u6709\u5269\u4f59\u7a7a\u95f4"},
    };
    // This compares the counts only. The rows of texts must also follow the order of kSaveCauses,
    // which nothing checks at compile time.
    static_assert(std::size(texts) == std::size(wdtest::kSaveCauses));
    for (std::size_t c = 0; c < std::size(texts); ++c) {
        // A cause that could not be made on this machine has left told[c] empty, so its texts are
        // not compared.
        for (const CReason &reason : told[c]) {
            EXPECT_EQ(Told(reason, "English").toStdString(), texts[c].english);
            EXPECT_EQ(Told(reason, "Chinese"), QString::fromUtf8(texts[c].chinese));
        }
    }
    // Skipping comes last so that every cause that could be made has been checked. Failures
    // recorded before it still fail the test.
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}
