// The operator's files that a page reads first in the session, after the
// login: each damaged on disk after the login's reads, the operator opens
// the page that reads it and is told there and then, in the program's
// message box, naming the file, why it could not be read and whether it was
// left as it is or where it was kept.

#include "AppTree.h"
#include "AtomicFile.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "InitLanguage.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "MyToolBox.h"
#include "Seams.h"
#include "UiHarness.h"
#include "XMLDeviceInfo.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace apptest;

namespace {

// The path is absolute and cleaned because the first test compares it as a string with the cleaned
// path of each damage report; a relative or uncleaned one could miss the same file.
QString UsersFile(const QString &name)
{
    return QDir::cleanPath(QDir(CAppPaths::UserDir()).absoluteFilePath(name));
}

// Makes the parent folder first, since admin/maps may not exist yet when map.info is written. A
// failed open or a short write gives false, which the callers assert on.
bool WriteWhole(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The administrator, and "guard" in his user list with an account and a
// device file of his own.
class DamagedInSession : public ::testing::Test
{
protected:
    // The order matters: AddUser gives the id that the account file must carry, and guard's folder
    // is asked for before anything is saved in it. Both of guard's files are read back at the end,
    // so that RestoreFiles can write the same bytes again after a test has damaged them.
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        XMLUserList list;
        const QByteArray listPath = QFile::encodeName(UsersFile(QStringLiteral("admin/userlist.xml")));
        list.loadFile(listPath.constData());
        XMLUser entry;
        FixedText::Copy(entry.UserName, QByteArrayLiteral("guard"));
        const int64_t id = list.AddUser(entry);
        ASSERT_GT(id, 0);
        ASSERT_EQ(list.saveFile(listPath.constData()), 0);
        ASSERT_FALSE(CAppPaths::UserFolder(QStringLiteral("guard"), true).isEmpty());
        XMLUserInfo guard;
        guard.UserID = id;
        FixedText::Copy(guard.UserName, QByteArrayLiteral("guard"));
        FixedText::Copy(guard.UserPassword, HashPassword(QStringLiteral("pw-of-guard"), ui::kTestHashRounds).toUtf8());
        ASSERT_EQ(guard.saveFile(QFile::encodeName(UsersFile(QStringLiteral("guard/userinfo.xml"))).constData()), 0);
        m_guardAccount = ReadWhole(UsersFile(QStringLiteral("guard/userinfo.xml")));
        XMLDeviceInfo devices;
        devices.SetFullRecordMode(false);
        // The later saveFile() takes no path, so this load is where the file is named; ClearXml
        // then leaves nothing of what was loaded to be saved.
        devices.loadFile(UsersFile(QStringLiteral("guard/data.xml")));
        devices.ClearXml();
        ASSERT_EQ(devices.saveFile(), 0);
        m_guardDevices = ReadWhole(UsersFile(QStringLiteral("guard/data.xml")));
    }
    void TearDown() override { CloseWindow(); }

    // A file that can't be opened reads as empty bytes, so in the comparison with the damaged
    // content a missing file fails just as a changed one does.
    static QByteArray ReadWhole(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file whole again, and nothing kept aside from a former round.
    void RestoreFiles() const
    {
        // The two admin files are fixed minimal documents; guard's come from SetUp, as his account
        // holds a password hash made at run time.
        const struct
        {
            const char *name;
            QByteArray bytes;
        } files[] = {
            {"admin/TVWall.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TVWALL WIDTH=\"800\" HEIGHT=\"600\"/>\n"},
            {"admin/maps/map.info", "<EMAPDATA><GlobalID id=\"10000\"/><IMGINFO/><MAPINFO/></EMAPDATA>\n"},
            {"guard/userinfo.xml", m_guardAccount},
            {"guard/data.xml", m_guardDevices},
        };
        for (const auto &f : files) {
            const QString path = UsersFile(QLatin1String(f.name));
            QDir folder = QFileInfo(path).dir();
            // For admin/TVWall.xml this matches TVWall.xml.broken-* in the same folder. A folder
            // that does not exist lists nothing, and WriteWhole then creates it. The assertions
            // leave only this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
            for (const QString &aside : folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".broken-*")}))
                ASSERT_TRUE(folder.remove(aside));
            ASSERT_TRUE(WriteWhole(path, f.bytes)) << f.name;
        }
    }

    void LogIn()
    {
        // The instance is dropped before each login, so a round does not go on with the one the
        // round before it used. The tests close the window first.
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
    }
    void OpenWindow()
    {
        window = std::make_unique<CMainWidget>(CLanguageManage::Instance());
        window->resize(1280, 800);
        window->show();
    }
    // Does nothing without a window, so it can open each round and also run in TearDown after a
    // test that stopped early.
    void CloseWindow()
    {
        if (window)
            window->close();
        window.reset();
    }

    std::unique_ptr<CMainWidget> window;
    QByteArray m_guardAccount, m_guardDevices;
};

void OpenWallEntry(CMainWidget &window)
{
    window.intPageBusManage();
    auto *business = window.findChild<CBusManagePage *>();
    ASSERT_NE(business, nullptr);
    // Picks the wall entry by its position in the tool box; the check on tvWallPage() catches the
    // entry standing elsewhere or its page not being made.
    business->toolBox()->setCurrentItem(1);
    ASSERT_NE(business->tvWallPage(), nullptr);
}

void OpenEmapEntry(CMainWidget &window)
{
    window.intPageBusManage();
    auto *business = window.findChild<CBusManagePage *>();
    ASSERT_NE(business, nullptr);
    business->initEmapPage();
    ASSERT_NE(business->emapPage(), nullptr);
}

void OpenUsersPage(CMainWidget &window) { window.intPagePersManage(); }

} // namespace

TEST_F(DamagedInSession, APageThatFindsItsFileDamagedTellsTheOperator)
{
    // Each row damages one file and names the action that should read it. The two e-map rows share
    // a file but differ in reader: one opens the entry in a window already up, the other has no
    // action and damages the file before the window is made.
    const struct
    {
        const char *what;
        const char *file;  // under the users' folder
        bool keptAside;    // moved aside, else left as it is
        std::function<void(CMainWidget &)> open; // null: read as the window opens
    } cases[] = {
        {"the wall layout, by the TV-wall entry", "admin/TVWall.xml", true, OpenWallEntry},
        {"the e-map, by the e-map entry", "admin/maps/map.info", false, OpenEmapEntry},
        {"the e-map, by the window's e-map viewer", "admin/maps/map.info", false, nullptr},
        {"another operator's account, by the users page", "guard/userinfo.xml", true, OpenUsersPage},
        {"another operator's devices, by the users page", "guard/data.xml", false, OpenUsersPage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CloseWindow();
        ASSERT_NO_FATAL_FAILURE(RestoreFiles());
        ui::Seams().boxes.clear();
        // The login reads what it reads whole; the window opens on whole files.
        ASSERT_NO_FATAL_FAILURE(LogIn());
        if (c.open) {
            OpenWindow();
            // No box may have come up yet, or it could be mistaken for the one the damaged file
            // causes. The text after << is evaluated only on failure, when boxes[0] exists.
            ASSERT_TRUE(ui::Seams().boxes.empty()) << ui::Seams().boxes[0].text.toStdString();
        }

        const QString path = UsersFile(QLatin1String(c.file));
        // Cut off inside an attribute value, so it is not well-formed XML for any of the readers,
        // whichever file it replaces.
        const QByteArray damaged = "<?xml version=\"1.0\"?>\n<TVWALL WIDTH=\"8";
        ASSERT_TRUE(WriteWhole(path, damaged));
        // Taken just before the page opens, so that reports from earlier rounds are left out
        // below.
        const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
        ui::Seams().boxAnswers = {1};
        if (c.open) {
            ASSERT_NO_FATAL_FAILURE(c.open(*window));
        } else {
            OpenWindow();
        }

        std::vector<AtomicFile::DamagedFile> reports;
        for (const AtomicFile::DamagedFile &report : AtomicFile::DamageReportsSince(reportedBefore))
            if (QDir::cleanPath(QFileInfo(report.path).absoluteFilePath()) == path)
                reports.push_back(report);
        ASSERT_FALSE(reports.empty()) << "the file was not read";
        // The file may be reported more than once, and the first report is the one compared; the
        // operator must still see exactly one box.
        const AtomicFile::DamagedFile &report = reports.front();
        EXPECT_EQ(!report.keptAs.isEmpty(), c.keptAside) << report.keptAs.toStdString();
        // The damaged bytes must survive either way: for TVWall.xml they are looked for at keptAs,
        // for map.info at the original path.
        EXPECT_EQ(ReadWhole(c.keptAside ? report.keptAs : path), damaged);
        const QString reason = Tr(report.reason);
        // The values go into one arg() call, which fills all places in a single pass, so a percent
        // sign in a path is not taken for a place marker.
        const QString line = report.keptAs.isEmpty()
                                 ? ui::TestText(QStringLiteral("System.%1: %2, left as it is")).arg(report.path, reason)
                                 : ui::TestText(QStringLiteral("System.%1: %2, kept as %3"))
                                       .arg(report.path, reason, report.keptAs);
        EXPECT_EQ(ui::Seams().boxes.size(), 1u);
        if (!ui::Seams().boxes.empty()) {
            EXPECT_EQ(ui::Seams().boxes[0].text,
                      ui::TestText(QStringLiteral("System.This file could not be read, and what it holds is not shown:"))
                          + QLatin1Char('\n') + line);
        }
        // An answer left over when no box came would otherwise be used up by the next round.
        ui::Seams().boxAnswers.clear();
    }
}

// The box as the program shows it, in each language: whole, legible, the
// file named (pictures build/shell/session_damaged_file_<language>.png).
TEST_F(DamagedInSession, TheBoxReadsWholeInEachLanguage)
{
    const struct
    {
        const char *language;
        QString heading;
    } languages[] = {
        {"English", QStringLiteral("This file could not be read, and what it holds is not shown:")},
        {"Chinese", QStringLiteral("此文件无法读取，其内容未显示：")},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        CloseWindow();
        ASSERT_NO_FATAL_FAILURE(RestoreFiles());
        // Set before the login and the window, so that both run in the language under test.
        ui::UseLanguage(QLatin1String(l.language));
        ASSERT_NO_FATAL_FAILURE(LogIn());
        OpenWindow();
        const QString path = UsersFile(QStringLiteral("admin/TVWall.xml"));
        ASSERT_TRUE(WriteWhole(path, "<?xml version=\"1.0\"?>\n<TVWALL WIDTH=\"8"));

        ui::ShownBoxes boxes;
        boxes.look = [&](QDialog &box) {
            ui::Screenshot(box, QStringLiteral("shell"),
                           QStringLiteral("session_damaged_file_") + QString::fromLatin1(l.language).toLower());
        };
        // The runner is a local object, so the shared one must be back before it goes out of
        // scope. A failed assertion in OpenWallEntry returns only from that helper, and the next
        // line still runs.
        CSeams::SetMessageBox(&boxes);
        OpenWallEntry(*window);
        CSeams::SetMessageBox(&ui::Seams());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(l.heading + QLatin1Char('\n'))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(path)) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.faults.isEmpty()) << boxes.faults.join(QLatin1Char('\n')).toStdString();
    }
}
