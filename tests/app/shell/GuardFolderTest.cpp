// Where the single-instance guard puts its socket: never in a folder another
// user owns or may write to. "Another user's" folder is one handed to uid
// 65534 as root, and one of root's own otherwise (OtherAccount.h).
#include "MyApplication.h"
#include "OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using wdtest::kOtherAccountUid;

// Sets an environment variable (or removes it for a null value) and puts the
// old value back at the end.
class GuardScopedEnv
{
public:
    GuardScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~GuardScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

struct GuardFolderState
{
    bool exists;
    uid_t owner;
    mode_t mode;
};

bool StatGuardFolder(const QString &path, struct stat *st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

bool MakeGuardFolder(const QString &path, const GuardFolderState &state)
{
    const QByteArray native = QFile::encodeName(path);
    return QDir().mkpath(path) && ::chmod(native.constData(), state.mode) == 0
        && ::chown(native.constData(), state.owner, static_cast<gid_t>(-1)) == 0;
}

QString GuardFolderOf(const QString &guard)
{
    return QFileInfo(guard).path();
}

} // namespace

// The runtime folder is used only when it is the user's own and nobody else
// may write to it, and its path leaves room for the socket's name; otherwise
// the guard moves to the user's private folder.
TEST(GuardFolder, RuntimeFolderIsUsedOnlyWhenTheUsersAlone)
{
    const struct
    {
        const char *name;
        GuardFolderState runtime;
        bool usesRuntime;
        bool longPath = false; // the folder's path leaves no room for a socket's name
    } cases[] = {
        {"own, owner-only", {true, ::geteuid(), 0700}, true},
        {"own, readable by others", {true, ::geteuid(), 0755}, true},
        {"another user's, readable by others", {true, kOtherAccountUid, 0755}, false},
        {"group-writable", {true, ::geteuid(), 0770}, false},
        {"shared sticky, world-writable", {true, ::geteuid(), 01777}, false},
        {"shared sticky of another user", {true, kOtherAccountUid, 01777}, false},
        {"missing", {false, 0, 0}, false},
        {"own, owner-only, of a long path", {true, ::geteuid(), 0700}, false, true},
    };
    std::string notMade;
    for (const auto &c : cases) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        QString runtime = tmp.filePath(c.longPath ? QString(100, QLatin1Char('r')) : QStringLiteral("run"));
        const QString cache = tmp.filePath(QStringLiteral("cache"));
        if (c.runtime.exists && c.runtime.owner != ::geteuid() && !wdtest::MayGiveFoldersAway()) {
            runtime = wdtest::RootsFolderOfMode(c.runtime.mode);
            if (runtime.isEmpty()) {
                notMade += std::string(c.name) + " (no folder of root's of that mode here); ";
                continue;
            }
        } else if (c.runtime.exists) {
            ASSERT_TRUE(MakeGuardFolder(runtime, c.runtime)) << c.name;
        }
        GuardScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        GuardScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cache));

        const QString guard = CMyApplication::GuardName(tmp.filePath(QStringLiteral("tree/bin")));
        ASSERT_FALSE(guard.isEmpty()) << c.name;
        if (c.usesRuntime) {
            EXPECT_EQ(GuardFolderOf(guard), runtime) << c.name;
            continue;
        }
        EXPECT_EQ(GuardFolderOf(guard), cache + QStringLiteral("/watchdesk-runtime")) << c.name;
        struct stat st {};
        ASSERT_TRUE(StatGuardFolder(GuardFolderOf(guard), &st)) << c.name;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
        EXPECT_EQ(st.st_uid, ::geteuid()) << c.name;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << c.name;
    }
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}

// No runtime folder: the private folder is tightened when it is the user's,
// and refused when someone else made it first, when it is a link, or when its
// path leaves no room for the socket's name; the guard is then not set
// rather than set where another user could take it or no socket can be.
TEST(GuardFolder, PrivateFolderIsCheckedAfterItIsMade)
{
    enum class Before { Nothing, OwnWide, OtherUsers, LinkToOwn };
    const struct
    {
        const char *name;
        Before before;
        bool usable;
        bool longPath = false; // the cache's path leaves no room for a socket's name
    } cases[] = {
        {"made now", Before::Nothing, true},
        {"own, too wide", Before::OwnWide, true},
        {"made by another user first", Before::OtherUsers, false},
        {"a link to a folder", Before::LinkToOwn, false},
        {"made now, of a long path", Before::Nothing, false, true},
    };
    std::string notMade;
    for (const auto &c : cases) {
        if (c.before == Before::OtherUsers && !wdtest::MayGiveFoldersAway()) {
            notMade += std::string(c.name) + " (an account without root rights gives no folder away); ";
            continue;
        }
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString cache =
            tmp.filePath(c.longPath ? QString(100, QLatin1Char('c')) : QStringLiteral("cache"));
        const QString folder = cache + QStringLiteral("/watchdesk-runtime");
        ASSERT_TRUE(QDir().mkpath(cache));
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::OwnWide:
            ASSERT_TRUE(MakeGuardFolder(folder, {true, ::geteuid(), 0777}));
            break;
        case Before::OtherUsers:
            ASSERT_TRUE(MakeGuardFolder(folder, {true, kOtherAccountUid, 0777}));
            break;
        case Before::LinkToOwn:
            ASSERT_TRUE(MakeGuardFolder(tmp.filePath(QStringLiteral("elsewhere")), {true, ::geteuid(), 0700}));
            ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("elsewhere")), folder));
            break;
        }
        GuardScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QByteArray());
        GuardScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cache));

        const QString guard = CMyApplication::GuardName(tmp.filePath(QStringLiteral("tree/bin")));
        if (!c.usable) {
            EXPECT_TRUE(guard.isEmpty()) << c.name << ": " << guard.toStdString();
            continue;
        }
        ASSERT_EQ(GuardFolderOf(guard), folder) << c.name;
        struct stat st {};
        ASSERT_TRUE(StatGuardFolder(folder, &st)) << c.name;
        EXPECT_EQ(st.st_uid, ::geteuid()) << c.name;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << c.name;
    }
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}
