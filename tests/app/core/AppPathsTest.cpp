/*
 * Checks how CAppPaths derives the program's folders from one application folder, and how it turns
 * a user name into a folder under User. The application folder is shared by the whole process: the
 * tests point it into a temporary tree, and an empty string brings back the executable's own
 * folder. User names are lower-cased, and those that are empty, begin with a dot or hold a slash
 * or backslash are refused.
 */
#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Goes back to the default folder at the end of the scope, also when an ASSERT leaves the test
// early, so that a later test does not look into a deleted tree.
struct AppDirGuard {
    explicit AppDirGuard(const QString &dir) { CAppPaths::SetAppDir(dir); }
    ~AppDirGuard() { CAppPaths::SetAppDir(QString()); }
};

} // namespace

TEST(AppPaths, FoldersHangOffTheProgramFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkpath("bin");
    AppDirGuard guard(tmp.path() + "/bin");

    EXPECT_EQ(CAppPaths::AppDir(), tmp.path() + "/bin");
    EXPECT_EQ(CAppPaths::UserDir(), tmp.path() + "/User");
    EXPECT_EQ(CAppPaths::ResourcesDir(), tmp.path() + "/Resources");
    EXPECT_EQ(CAppPaths::LanguageDir(), tmp.path() + "/Language");
    EXPECT_EQ(CAppPaths::SdkDir(), tmp.path() + "/bin/SDK");
    EXPECT_EQ(CAppPaths::PluginsDir(), tmp.path() + "/bin/plugins");
    EXPECT_EQ(CAppPaths::GlobalConfigFile(), tmp.path() + "/User/Config.ini");
}

TEST(AppPaths, DefaultIsTheExecutableFolder)
{
    CAppPaths::SetAppDir(QString());
    // On Linux /proc/self/exe links to the running binary, which gives the expected folder without
    // asking CAppPaths.
    EXPECT_EQ(CAppPaths::AppDir(), QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath());
}

TEST(AppPaths, UserFolderNames)
{
    const struct { const char *user; bool ok; const char *folder; } cases[] = {
        {"admin", true, "admin"},
        {"Admin", true, "admin"},
        {"Operator 2", true, "operator 2"},
        {"", false, ""},
        {".", false, ""},
        {"..", false, ""},
        {".hidden", false, ""},
        {"a/b", false, ""},
        {"../admin", false, ""},
        {"a\\b", false, ""},
    };
    for (const auto &c : cases) {
        // Preset so that a refused name shows the output was left alone, not cleared.
        QString folder = "untouched";
        EXPECT_EQ(CAppPaths::UserFolderName(QString::fromUtf8(c.user), &folder), c.ok) << c.user;
        EXPECT_EQ(folder, c.ok ? QString(c.folder) : QString("untouched")) << c.user;
    }
}

TEST(AppPaths, UserFolderAdoptsAFolderDifferingInCase)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkpath("bin");
    QDir(tmp.path()).mkpath("User/Admin");
    QFile f(tmp.path() + "/User/Admin/data.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AppDirGuard guard(tmp.path() + "/bin");

    // Static because the handler is a plain function pointer, so its lambda can capture nothing.
    // It is cleared in case the test runs again in the same process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    const QString path = CAppPaths::UserFolder("ADMIN");
    qInstallMessageHandler(previous);
    EXPECT_EQ(path, tmp.path() + "/User/admin");
    EXPECT_TRUE(QFileInfo::exists(path + "/data.xml"));
    // The old name must be gone: the folder was renamed with data.xml in it, not copied.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/User/Admin"));
    ASSERT_EQ(logged.size(), 1) << "the rename is logged";
    EXPECT_TRUE(logged[0].contains(tmp.path() + "/User/Admin") && logged[0].contains(path)) << logged[0].toStdString();

    // Both there: the lower-cased one is used and the other left alone.
    QDir(tmp.path()).mkpath("User/Bob");
    QDir(tmp.path()).mkpath("User/bob");
    EXPECT_EQ(CAppPaths::UserFolder("BOB"), tmp.path() + "/User/bob");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/User/Bob").isDir());

    EXPECT_TRUE(CAppPaths::UserFolder("../etc").isEmpty());
    const QString created = CAppPaths::UserFolder("NewUser", true);
    EXPECT_TRUE(QFileInfo(created).isDir());
    EXPECT_EQ(QFileInfo(created).fileName(), "newuser");
}
