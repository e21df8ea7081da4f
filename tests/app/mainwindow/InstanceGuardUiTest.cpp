// The single-instance guard between two real processes of the program.
#include "MyApplication.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    ~GuardTree() { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    bool ok() const { return m_ok; }
    QString Program() const { return m_tree.filePath(QStringLiteral("bin/watchdesk")); }
    QString Guard() const { return CMyApplication::GuardName(m_tree.filePath(QStringLiteral("bin"))); }

    void Start(QProcess &process, const QStringList &args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(Program(), args);
    }

private:
    QTemporaryDir m_tree;
    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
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
