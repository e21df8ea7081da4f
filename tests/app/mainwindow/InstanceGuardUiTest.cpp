// The single-instance guard between two real processes of the program.
#include "MyApplication.h"
#include "OtherAccount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kProcessDeadlineMs = 60000;

// A run-time tree of its own with a copy of the program, and a runtime folder
// of its own for the guard.
class GuardTree
{
public:
    GuardTree()
    {
        const QDir root(m_tree.path());
        m_ok = m_tree.isValid() && m_runtime.isValid() && root.mkpath(QStringLiteral("bin"))
            && root.mkpath(QStringLiteral("User"))
            && QFile::copy(QStringLiteral(WD_WATCHDESK), root.filePath(QStringLiteral("bin/watchdesk")));
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }
    ~GuardTree()
    {
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qputenv("XDG_CACHE_HOME", m_savedCache);
    }

    bool ok() const { return m_ok && m_cache.isValid(); }
    QString Runtime() const { return m_shared.isEmpty() ? m_runtime.path() : m_shared; }
    // The program's runtime folder is another one from now on.
    void UseRuntime(const QString &folder)
    {
        m_shared = folder;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    QString Cache() const { return m_cache.path(); }
    QString Program() const { return m_tree.filePath(QStringLiteral("bin/watchdesk")); }
    QString Guard() const { return CMyApplication::GuardName(m_tree.filePath(QStringLiteral("bin"))); }

    void Start(QProcess &process, const QStringList &args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(Program(), args);
    }

private:
    QTemporaryDir m_tree;
    QTemporaryDir m_runtime;
    QTemporaryDir m_cache;
    QString m_shared;
    QByteArray m_savedRuntime;
    QByteArray m_savedCache;
    bool m_ok = false;
};

bool GuardAnswers(const QString &name, QProcess &owner)
{
    QDeadlineTimer deadline(kProcessDeadlineMs);
    while (!deadline.hasExpired() && owner.state() == QProcess::Running) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(100)) {
            // Says "-Auto", which the running instance ignores.
            socket.write("-Auto");
            socket.waitForBytesWritten(1000);
            return true;
        }
        owner.waitForFinished(50);
    }
    return false;
}

} // namespace

TEST(InstanceGuard, ASecondPlainStartHandsOverAndEndsWithItsCode)
{
    GuardTree tree;
    ASSERT_TRUE(tree.ok());
    // A guard left behind by an instance that ended is taken over.
    {
        QFile stale(tree.Guard());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    QProcess first;
    tree.Start(first, {});
    ASSERT_TRUE(first.waitForStarted(kProcessDeadlineMs));
    const bool answers = GuardAnswers(tree.Guard(), first);
    EXPECT_TRUE(answers) << "the first instance does not listen";
    EXPECT_EQ(QFileInfo(tree.Guard()).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions())
        << "the guard is reachable by its user only";

    if (answers) {
        QProcess second;
        tree.Start(second, {});
        ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), CMyApplication::kHandedOverExitCode);
        EXPECT_EQ(first.state(), QProcess::Running) << "the running instance goes on";
    }
    first.kill();
    first.waitForFinished(kProcessDeadlineMs);
}

// In a shared, sticky runtime folder another user listens first under the
// guard's name: the operator's start neither hands over to it nor ends, and
// guards the tree from a folder of the operator's own. Without root rights,
// the shared folder is root's, and the listener in it the test's own.
TEST(InstanceGuard, AnotherUsersListenerInASharedFolderIsNotTheGuard)
{
    GuardTree tree;
    ASSERT_TRUE(tree.ok());
    QLocalServer other;
    if (wdtest::MayGiveFoldersAway()) {
        const QString taken = tree.Guard();
        ASSERT_EQ(QFileInfo(taken).path(), tree.Runtime());
        ASSERT_TRUE(other.listen(taken));
        const QByteArray runtime = QFile::encodeName(tree.Runtime());
        const uid_t other = wdtest::kOtherAccountUid;
        ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), other, other), 0);
        ASSERT_EQ(::chmod(runtime.constData(), 01777), 0);
        ASSERT_EQ(::chown(runtime.constData(), other, other), 0);
    } else {
        const QString shared = wdtest::RootsFolderOfMode(01777);
        if (shared.isEmpty())
            GTEST_SKIP() << "no shared sticky folder of root's here to stand for another user's";
        tree.UseRuntime(shared);
        const QString bin = QFileInfo(tree.Program()).path();
        ASSERT_TRUE(other.listen(CMyApplication::GuardName(bin, shared, ::getuid())));
    }
    const QString guard = tree.Guard();
    if (guard.isEmpty())
        GTEST_SKIP() << "the path of the temporary folder " << tree.Cache().toStdString()
                     << " leaves no room for a socket's name";
    ASSERT_EQ(QFileInfo(guard).path(), tree.Cache() + "/watchdesk-runtime");

    QProcess first;
    tree.Start(first, {});
    ASSERT_TRUE(first.waitForStarted(kProcessDeadlineMs));
    EXPECT_TRUE(GuardAnswers(guard, first)) << "the start does not guard the tree from its own folder";
    EXPECT_EQ(first.state(), QProcess::Running) << "the start ended, exit code " << first.exitCode();
    EXPECT_FALSE(other.waitForNewConnection(0)) << "the start spoke to the other user's listener";
    first.kill();
    first.waitForFinished(kProcessDeadlineMs);
    // As root, the QTemporaryDir is removed whoever owns it; the listener
    // in root's shared folder goes with the server.
}
