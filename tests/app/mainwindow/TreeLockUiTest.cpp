// One program at a time on a run-time tree: the program and the set-up
// program as real processes on the test's tree, the start-up step that
// refuses a tree in use as the operator sees it, and a logout whose restart
// takes the tree over.
#include "AppMain.h"
#include "AppTree.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "MyApplication.h"
#include "PictureButton.h"
#include "ReadsByMode.h"
#include "Seams.h"
#include "TreeLock.h"
#include "TreeState.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace apptest;

namespace {

constexpr int kDeadlineMs = 60000;

enum class Program { WatchDesk, AdminSetup };

QString LockFile(const QString &tree)
{
    return tree + QStringLiteral("/User/tree.lock");
}

QByteArray LockText(const QString &tree)
{
    QFile file(LockFile(tree));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Holder(const char *program, qint64 pid)
{
    return QByteArray(program) + ' ' + QByteArray::number(pid) + '\n';
}

// An account the programs run as: the test's own unless told.
struct RunAsAccount
{
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    bool Own() const { return uid == ::geteuid(); }
};

// The sanitizers' options that name a file the program reads.
constexpr const char *kSanitizerOptions[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"};

// The programs as an operator starts them on a tree: a copy of the program
// in the tree's bin/, the set-up program with --tree; a runtime folder of
// their own for the guard. Every process still running at the end is killed.
// Run as another account, they have folders of that account's own for the
// guard, the cache and the home, and the set-up program, the shared
// libraries the program loads from the build folder and the sanitizers'
// suppressions are copied to a folder of that account's: the build folder
// may lie where that account cannot enter.
class Programs
{
public:
    explicit Programs(RunAsAccount account = {}) : m_account(account)
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        m_ok = m_runtime.isValid() && m_cache.isValid() && m_home.isValid() && m_staged.isValid()
            && StageProgram(ui::TreePath());
        m_env = QProcessEnvironment::systemEnvironment();
        if (!m_account.Own() && m_ok)
            m_ok = StageForAccount();
    }
    ~Programs()
    {
        for (auto &process : m_processes) {
            process->kill();
            process->waitForFinished(kDeadlineMs);
        }
        for (auto entry = m_modes.rbegin(); entry != m_modes.rend(); ++entry)
            ::chmod(entry->first.constData(), entry->second);
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qputenv("XDG_CACHE_HOME", m_savedCache);
    }
    bool ok() const { return m_ok; }

    // Why the account cannot run the programs on tree from where they are
    // staged (a folder above them it may not enter), or empty when it can.
    QString WhyNotReached(const QString &tree = ui::TreePath())
    {
        if (m_account.Own())
            return {};
        QProcess probe;
        probe.setProcessEnvironment(m_env);
        probe.setChildProcessModifier(SwitchTo(m_account));
        probe.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("test -x \"$1\" && test -x \"$2\" && test -w \"$3\""),
                     QStringLiteral("sh"), m_adminSetup, tree + QStringLiteral("/bin/watchdesk"),
                     tree + QStringLiteral("/User")});
        if (probe.waitForFinished(kDeadlineMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return {};
        return QStringLiteral("uid %1 cannot run the programs staged in %2 on the tree %3 (a folder above them is "
                              "closed to it; the probe ended with %4)")
            .arg(m_account.uid)
            .arg(m_staged.path(), tree)
            .arg(probe.exitCode());
    }

    static bool StageProgram(const QString &tree)
    {
        const QString program = tree + QStringLiteral("/bin/watchdesk");
        return QFileInfo::exists(program)
            || (QDir(tree).mkpath(QStringLiteral("bin")) && QFile::copy(QStringLiteral(WD_WATCHDESK), program));
    }

    // Without root rights, a read-only tree for the programs: every folder
    // and file of tree loses its write bits, as a read-only mount refuses
    // every write, until this object goes. As root, Start mounts it.
    void MakeReadOnly(const QString &tree)
    {
        if (::geteuid() == 0 || !m_modes.empty())
            return;
        QStringList entries{tree};
        QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        for (const QString &entry : entries) {
            const QByteArray native = QFile::encodeName(entry);
            struct stat st {};
            if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
                continue;
            m_modes.emplace_back(native, st.st_mode & 07777);
            ::chmod(native.constData(), st.st_mode & 07555);
        }
    }

    // A process of a program on tree. The set-up program takes the device
    // password from the environment, or, with askPassword, waits for it on
    // its standard input. readOnly runs it on the tree mounted read-only (as
    // root, in a mount namespace of its own; otherwise on a tree given to
    // MakeReadOnly first).
    QProcess &Start(Program program, const QStringList &args, bool askPassword = false, bool readOnly = false,
                    const QString &tree = ui::TreePath())
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess &process = *m_processes.back();
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path());
        env.remove(QString::fromLatin1(CMyApplication::kParentRestartsVariable));
        if (!askPassword)
            env.insert(QStringLiteral("WD_DEVICE_PASSWORD"), QStringLiteral("123456"));
        if (!m_account.Own()) {
            env.insert(QStringLiteral("HOME"), m_home.path());
            process.setChildProcessModifier(SwitchTo(m_account));
        }
        process.setProcessEnvironment(env);
        QString path = program == Program::WatchDesk ? tree + QStringLiteral("/bin/watchdesk")
                                                     : m_adminSetup;
        QStringList arguments =
            program == Program::WatchDesk ? args : QStringList{QStringLiteral("--tree"), tree} + args;
        if (readOnly && ::geteuid() == 0) {
            arguments = QStringList{QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\""),
                                    QStringLiteral("sh"), tree, path}
                + arguments;
            path = QStringLiteral("unshare");
        }
        process.start(path, arguments);
        process.waitForStarted(kDeadlineMs);
        return process;
    }

    // Whether the program on tree listens as its guard by the time owner
    // is running: it holds the tree then, or found no lock to take.
    static bool GuardAnswers(QProcess &owner, const QString &tree = ui::TreePath())
    {
        return GuardAnswersAt(CMyApplication::GuardName(tree + QStringLiteral("/bin")), owner);
    }
    // The same for a program started here, of this object's account.
    bool Listens(QProcess &owner, const QString &tree = ui::TreePath()) const
    {
        return GuardAnswersAt(CMyApplication::GuardName(tree + QStringLiteral("/bin"), m_runtime.path(), m_account.uid),
                              owner);
    }
    static bool GuardAnswersAt(const QString &name, QProcess &owner)
    {
        QDeadlineTimer deadline(kDeadlineMs);
        while (!deadline.hasExpired() && owner.state() == QProcess::Running) {
            if (GuardAnswersNow(name))
                return true;
            owner.waitForFinished(50);
        }
        return false;
    }
    static bool GuardAnswersNow(const QString &name)
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(100))
            return false;
        // The word a restart says, which the running instance ignores.
        socket.write(CMyApplication::kRestartArgument);
        socket.waitForBytesWritten(1000);
        return true;
    }

    // What the process said on its standard error, once it says text (or
    // ends, or the deadline passes).
    static QByteArray ErrorOnceItSays(QProcess &process, QByteArray &said, const QByteArray &text)
    {
        QDeadlineTimer deadline(kDeadlineMs);
        said += process.readAllStandardError();
        while (!said.contains(text) && !deadline.hasExpired() && process.state() == QProcess::Running) {
            process.waitForFinished(50);
            said += process.readAllStandardError();
        }
        return said;
    }

    // Waits until the lock file of tree names this holder.
    static bool HolderIs(const QByteArray &holder, QProcess &process, const QString &tree = ui::TreePath())
    {
        QDeadlineTimer deadline(kDeadlineMs);
        while (LockText(tree) != holder && !deadline.hasExpired() && process.state() == QProcess::Running)
            process.waitForFinished(50);
        return LockText(tree) == holder;
    }

private:
    // Run in the child before it starts the program: the system calls
    // themselves, as the C library's would act on every thread of the
    // process it believes it is.
    static std::function<void()> SwitchTo(RunAsAccount account)
    {
        return [account] {
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setgid, account.gid) != 0
                || ::syscall(SYS_setuid, account.uid) != 0)
                ::_exit(126);
        };
    }

    // The account's folders, the set-up program and the suppressions each
    // sanitizer option names, copied into a folder the account owns.
    bool StageForAccount()
    {
        const auto give = [this](const QString &path, mode_t mode) {
            const QByteArray native = QFile::encodeName(path);
            return ::chown(native.constData(), m_account.uid, m_account.gid) == 0 && ::chmod(native.constData(), mode) == 0;
        };
        bool ok = give(m_runtime.path(), 0700) && give(m_cache.path(), 0700) && give(m_home.path(), 0700)
            && give(m_staged.path(), 0755);
        m_adminSetup = m_staged.filePath(QStringLiteral("adminsetup"));
        ok = ok && QFile::copy(QStringLiteral(WD_ADMINSETUP), m_adminSetup) && give(m_adminSetup, 0755);
        // The shared libraries the program finds beside it in the build
        // folder, found here before that.
        const QDir built = QFileInfo(QStringLiteral(WD_WATCHDESK)).dir();
        for (const QString &library : built.entryList({QStringLiteral("*.so")}, QDir::Files)) {
            const QString copy = m_staged.filePath(library);
            ok = ok && QFile::copy(built.filePath(library), copy) && give(copy, 0755);
        }
        const QString libraryPath = m_env.value(QStringLiteral("LD_LIBRARY_PATH"));
        m_env.insert(QStringLiteral("LD_LIBRARY_PATH"),
                     libraryPath.isEmpty() ? m_staged.path() : m_staged.path() + QLatin1Char(':') + libraryPath);
        for (const char *name : kSanitizerOptions) {
            QString options = m_env.value(QString::fromLatin1(name));
            static const QRegularExpression suppressions(QStringLiteral("(^|:)suppressions=([^:]+)"));
            const QRegularExpressionMatch match = suppressions.match(options);
            if (!match.hasMatch())
                continue;
            const QString copy = m_staged.filePath(QString::fromLatin1(name).toLower() + QStringLiteral(".supp"));
            ok = ok && QFile::copy(match.captured(2), copy) && give(copy, 0644);
            options.replace(match.capturedStart(2), match.capturedLength(2), copy);
            m_env.insert(QString::fromLatin1(name), options);
        }
        return ok;
    }

    RunAsAccount m_account;
    QTemporaryDir m_runtime;
    QTemporaryDir m_cache;
    QTemporaryDir m_home;
    QTemporaryDir m_staged;
    QString m_adminSetup = QStringLiteral(WD_ADMINSETUP);
    QProcessEnvironment m_env;
    QByteArray m_savedRuntime;
    QByteArray m_savedCache;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<std::pair<QByteArray, mode_t>> m_modes; // taken by MakeReadOnly
    bool m_ok = false;
};

// Whether this machine lets a test run a program on a read-only tree: as
// root, a read-only bind mount in a mount namespace of its own; otherwise a
// folder without write bits that refuses a new file.
bool ReadOnlyTreesCanBeMade()
{
    QTemporaryDir folder;
    if (::geteuid() != 0) {
        const QByteArray native = QFile::encodeName(folder.path());
        const bool refused = folder.isValid() && ::chmod(native.constData(), 0555) == 0
            && !QFile(folder.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
        ::chmod(native.constData(), 0700);
        return refused;
    }
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && ! touch \"$1/probe\" 2>/dev/null"),
                 QStringLiteral("sh"), folder.path()});
    return probe.waitForFinished(kDeadlineMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

QStringList AddDevice(int port)
{
    return {QStringLiteral("--device"), QStringLiteral("dvr%1").arg(port), QStringLiteral("127.0.0.1"),
            QString::number(port), QStringLiteral("admin")};
}

} // namespace

// Two programs on one tree: whichever comes second is refused, naming the tree
// and the holder, and writes nothing (a plain second start of the program
// still hands over to the running one); the holder goes on undisturbed. A
// restart waits for the program that is ending. A lock left by a program that
// died, also one whose process number a program of the same name has now,
// stops no start. On a read-only tree the program runs as before, and says
// so; the set-up program fails.
TEST(TreeLock, OneProgramAtATimeOnATree)
{
    ASSERT_TRUE(InstallAdmin());
    enum class First { Nothing, Program, SetUpAskingItsPassword, ProgramThatDied, NamesakeOnAnotherTree };
    enum class Second { SetUp, Program, ProgramWithAnArgument, Restart };
    enum class Outcome { Refused, HandedOver, Runs };
    const struct {
        const char *what;
        First first;
        Second second;
        bool readOnly;
        Outcome outcome;
        const char *told; // on the second's standard error
    } rows[] = {
        {"the program, then the set-up program", First::Program, Second::SetUp, false, Outcome::Refused,
         "is in use by watchdesk (process "},
        {"the set-up program, then the program", First::SetUpAskingItsPassword, Second::Program, false,
         Outcome::Refused, "is in use by adminsetup (process "},
        {"the set-up program, then the set-up program", First::SetUpAskingItsPassword, Second::SetUp, false,
         Outcome::Refused, "is in use by adminsetup (process "},
        {"two programs, a plain start", First::Program, Second::Program, false, Outcome::HandedOver, ""},
        {"two programs, a start with an argument", First::Program, Second::ProgramWithAnArgument, false,
         Outcome::Refused, "is in use by watchdesk (process "},
        {"a restart while the program ends", First::Program, Second::Restart, false, Outcome::Runs,
         "this restart waits up to 10 s for it to end"},
        {"a lock left by a program that died, the set-up program", First::ProgramThatDied, Second::SetUp, false,
         Outcome::Runs, ""},
        {"a lock left by a program that died, the program", First::ProgramThatDied, Second::Program, false,
         Outcome::Runs, ""},
        {"a lock naming a live program of the same name", First::NamesakeOnAnotherTree, Second::Program, false,
         Outcome::Runs, ""},
        {"a read-only tree, the program", First::Nothing, Second::Program, true, Outcome::Runs,
         "cannot be locked"},
        {"a read-only tree, the set-up program", First::Nothing, Second::SetUp, true, Outcome::Refused,
         "cannot be locked"},
    };
    const QString tree = ui::TreePath();
    const QByteArray treeRoot = QFile::encodeName(QFileInfo(tree).canonicalFilePath());
    int port = 40000;
    const bool readOnlyTrees = ReadOnlyTreesCanBeMade();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.readOnly && !readOnlyTrees)
            continue;
        QTemporaryDir otherTree;
        Programs programs;
        ASSERT_TRUE(programs.ok());
        QProcess *first = nullptr;
        QByteArray firstHolder;
        const int firstPort = ++port;
        switch (row.first) {
        case First::Nothing:
            break;
        case First::Program:
        case First::ProgramThatDied:
            first = &programs.Start(Program::WatchDesk, {});
            ASSERT_TRUE(Programs::GuardAnswers(*first));
            firstHolder = Holder("watchdesk", first->processId());
            ASSERT_EQ(LockText(tree), firstHolder);
            if (row.first == First::ProgramThatDied) {
                first->kill();
                ASSERT_TRUE(first->waitForFinished(kDeadlineMs));
                ASSERT_EQ(LockText(tree), firstHolder) << "left behind";
            }
            break;
        case First::SetUpAskingItsPassword:
            first = &programs.Start(Program::AdminSetup, AddDevice(firstPort), true);
            firstHolder = Holder("adminsetup", first->processId());
            ASSERT_TRUE(Programs::HolderIs(firstHolder, *first));
            break;
        case First::NamesakeOnAnotherTree:
            ASSERT_TRUE(otherTree.isValid() && QDir(otherTree.path()).mkpath(QStringLiteral("User")));
            ASSERT_TRUE(Programs::StageProgram(otherTree.path()));
            first = &programs.Start(Program::WatchDesk, {}, false, false, otherTree.path());
            ASSERT_TRUE(Programs::GuardAnswers(*first, otherTree.path()));
            {
                QFile stale(LockFile(tree));
                ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
                stale.write(Holder("watchdesk", first->processId()));
            }
            break;
        }

        if (row.readOnly)
            programs.MakeReadOnly(tree);
        const auto before = TreeState(tree);
        QProcess *second = nullptr;
        switch (row.second) {
        case Second::SetUp:
            second = &programs.Start(Program::AdminSetup, AddDevice(++port), false, row.readOnly);
            break;
        case Second::Program:
            second = &programs.Start(Program::WatchDesk, {}, false, row.readOnly);
            break;
        case Second::ProgramWithAnArgument:
            second = &programs.Start(Program::WatchDesk, {QStringLiteral("--an-argument")});
            break;
        case Second::Restart:
            second = &programs.Start(Program::WatchDesk, {QString::fromLatin1(CMyApplication::kRestartArgument)});
            break;
        }
        const bool setUp = row.second == Second::SetUp;
        QByteArray said;
        switch (row.outcome) {
        case Outcome::HandedOver:
            ASSERT_TRUE(second->waitForFinished(kDeadlineMs));
            EXPECT_EQ(second->exitCode(), CMyApplication::kHandedOverExitCode);
            EXPECT_EQ(TreeChanges(before, TreeState(tree)), "");
            break;
        case Outcome::Refused:
            if (setUp) {
                ASSERT_TRUE(second->waitForFinished(kDeadlineMs));
                said = second->readAllStandardError();
                EXPECT_EQ(second->exitCode(), 1) << said.constData();
                EXPECT_TRUE(said.contains("nothing was changed")) << said.constData();
            } else {
                // The program's box waits for the operator (the box and the
                // exit code: ARefusedStart… below); the start goes no further.
                Programs::ErrorOnceItSays(*second, said, row.told);
                EXPECT_TRUE(said.contains("this start ends and changes nothing")) << said.constData();
                EXPECT_EQ(second->state(), QProcess::Running);
                if (row.first != First::Program) {
                    EXPECT_FALSE(Programs::GuardAnswersNow(CMyApplication::GuardName(tree + "/bin")));
                }
                second->kill();
                second->waitForFinished(kDeadlineMs);
            }
            EXPECT_TRUE(said.contains(row.told)) << said.constData();
            if (!firstHolder.isEmpty()) {
                EXPECT_TRUE(said.contains(firstHolder.trimmed().split(' ').last() + ')')) << "names its process";
            }
            if (!row.readOnly) {
                EXPECT_TRUE(said.contains(treeRoot)) << said.constData();
            }
            EXPECT_EQ(TreeChanges(before, TreeState(tree)), "") << said.constData();
            if (row.first == First::Program) {
                EXPECT_TRUE(Programs::GuardAnswers(*first)) << "the running program keeps its guard";
            }
            break;
        case Outcome::Runs:
            if (row.second == Second::Restart) {
                Programs::ErrorOnceItSays(*second, said, row.told);
                EXPECT_TRUE(said.contains(row.told)) << said.constData();
                first->kill();
                first->waitForFinished(kDeadlineMs);
            }
            if (setUp) {
                ASSERT_TRUE(second->waitForFinished(kDeadlineMs));
                said = second->readAllStandardError();
                EXPECT_EQ(second->exitCode(), 0) << said.constData();
                EXPECT_FALSE(QFileInfo::exists(LockFile(tree))) << "given back";
                break;
            }
            EXPECT_TRUE(Programs::GuardAnswers(*second)) << Programs::ErrorOnceItSays(*second, said, "").constData();
            if (row.readOnly) {
                Programs::ErrorOnceItSays(*second, said, row.told);
                EXPECT_TRUE(said.contains(row.told)) << said.constData();
            } else {
                EXPECT_EQ(LockText(tree), Holder("watchdesk", second->processId()));
            }
            break;
        }
        if (row.first == First::SetUpAskingItsPassword) {
            // The holder's run goes on as if no one had come.
            first->write("123456\n");
            first->closeWriteChannel();
            ASSERT_TRUE(first->waitForFinished(kDeadlineMs));
            EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().constData();
            EXPECT_FALSE(QFileInfo::exists(LockFile(tree))) << "given back";
        }
    }
    if (!readOnlyTrees)
        GTEST_SKIP() << "the read-only rows: this machine makes no read-only tree for this test (as root, a "
                        "read-only mount; otherwise, folders without write bits)";
}

namespace {

// Makes root and everything below it the account's, links themselves
// included. The test's tree first gets Resources/ and Language/ of its own:
// the staged ones it links to may lie where that account cannot enter.
bool GiveTreeTo(const QString &root, const RunAsAccount &account)
{
    if (root == ui::TreePath() && !ui::OwnCopyOfTree())
        return false;
    bool ok = ::lchown(QFile::encodeName(root).constData(), account.uid, account.gid) == 0;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), account.uid, account.gid) == 0 && ok;
    return ok;
}

// The copies of the lock file set aside in the tree.
QStringList LockCopiesSetAside(const QString &tree)
{
    QStringList copies;
    const QDir users(tree + QStringLiteral("/User"));
    for (const QString &name : users.entryList({QStringLiteral("tree.lock.broken-*")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System))
        copies << users.filePath(name);
    return copies;
}

// The entries of a tree state at from and below it, as they would be at to.
std::map<QString, QByteArray> EntriesUnder(const std::map<QString, QByteArray> &state, const QString &from,
                                           const QString &to)
{
    std::map<QString, QByteArray> entries;
    for (const auto &entry : state)
        if (entry.first == from || entry.first.startsWith(from + QLatin1Char('/')))
            entries[to + entry.first.mid(from.size())] = entry.second;
    return entries;
}

} // namespace

// What stands at User/tree.lock when a program starts on the tree, met by the
// set-up program and by the program of an operator's account without root
// rights. Never do two programs use the tree at once, and none is locked out
// for good. A folder, a link (whatever it names) or another account's file
// that no program holds is moved aside whole as a damaged file, told naming
// the file and where it went, and a new lock is taken; this account's file of
// mode 000 gets its mode back and is locked. A FIFO, or a file of any
// content, locks as it did. Another account's file that may be held but
// cannot be tried for its lock refuses the start, naming the file, what was
// found there and what to do, and changes nothing; once removed, the tree
// serves again. Another account's program holding the lock refuses the start.
TEST(TreeLock, WhatStandsInTheLockFilesPlaceNeverLetsTwoProgramsIn)
{
    ASSERT_TRUE(InstallAdmin());
    CDataCenter::UnInstance();
    const bool root = ::geteuid() == 0;
    // As root, the operator is an account without root rights, and what the
    // test makes as itself is another account's.
    const RunAsAccount operatorAccount = root ? RunAsAccount{65534, 65534} : RunAsAccount{};
    const QString tree = ui::TreePath();
    if (root) {
        ASSERT_TRUE(GiveTreeTo(tree, operatorAccount));
        Programs staged(operatorAccount);
        ASSERT_TRUE(staged.ok());
        const QString why = staged.WhyNotReached();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    const QString lock = LockFile(tree);
    const QByteArray lockPath = QFile::encodeName(lock);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString theirs = elsewhere.filePath(QStringLiteral("theirs"));
    const auto writeFile = [](const QString &path, const QByteArray &bytes, mode_t mode) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
            && file.flush() && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    ASSERT_TRUE(writeFile(theirs, "their own\n", 0644));
    const auto theirsBefore = TreeState(elsewhere.path());

    enum class Place {
        Folder, TheirFolder, LinkToNothing, LinkToTheZeroDevice, LinkToTheirFile, OwnFileOfMode000,
        TheirFileItMayRead, TheirFileItMayNotRead, TheirFileHeldByTheirProgram, TheirProgramOnTheTree, Fifo,
        FileOfAnyContent,
    };
    enum class Outcome { MovedAside, ModeGivenBack, LockedAsBefore, Refused, InUse };
    const struct {
        const char *what;
        Place place;
        bool theirs; // another account's: made only as root
        Outcome outcome;
        const char *found; // what the report or the refusal says stood there
    } rows[] = {
        {"a folder", Place::Folder, false, Outcome::MovedAside, "a folder stands in its place"},
        {"another account's folder", Place::TheirFolder, true, Outcome::MovedAside, "a folder stands in its place"},
        {"a link to nothing", Place::LinkToNothing, false, Outcome::MovedAside,
         "a symbolic link stands in its place"},
        {"a link to the zero device", Place::LinkToTheZeroDevice, false, Outcome::MovedAside,
         "a symbolic link stands in its place"},
        {"a link to another account's file", Place::LinkToTheirFile, true, Outcome::MovedAside,
         "a symbolic link stands in its place"},
        {"a file of the account, of mode 000", Place::OwnFileOfMode000, false, Outcome::ModeGivenBack, ""},
        {"another account's file it may read", Place::TheirFileItMayRead, true, Outcome::MovedAside,
         "a file of another account stands in its place"},
        {"another account's file it may not read", Place::TheirFileItMayNotRead, true, Outcome::Refused,
         "a file of another account stands in its place; a program may hold it, and this account may not open it "
         "to try its lock"},
        {"another account's file it may read, held by that account's program", Place::TheirFileHeldByTheirProgram,
         true, Outcome::InUse, "is in use by "},
        {"another account's program holding the tree", Place::TheirProgramOnTheTree, true, Outcome::Refused,
         "a file of another account stands in its place; a program may hold it, and this account may not open it "
         "to try its lock"},
        {"a FIFO", Place::Fifo, false, Outcome::LockedAsBefore, ""},
        {"a file of any content", Place::FileOfAnyContent, false, Outcome::LockedAsBefore, ""},
    };
    int port = 41000;
    QStringList notMade;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.theirs && !root) {
            notMade << QString::fromLatin1(row.what);
            continue;
        }
        // Their program, or the test holding their file as their program does.
        Programs theirPrograms;
        ASSERT_TRUE(theirPrograms.ok());
        QProcess *theirProgram = nullptr;
        int held = -1;
        const auto cleared = [&] {
            for (const QString &copy : LockCopiesSetAside(tree) + QStringList{lock}) {
                const QFileInfo info(copy);
                if (info.isDir() && !info.isSymLink() && !QDir(copy).removeRecursively())
                    return false;
                if (::unlink(QFile::encodeName(copy).constData()) != 0 && errno != ENOENT && errno != EISDIR)
                    return false;
            }
            return true;
        };
        const auto makePlace = [&] {
            switch (row.place) {
            case Place::Folder:
            case Place::TheirFolder:
                return QDir().mkpath(lock + QStringLiteral("/inside"))
                    && writeFile(lock + QStringLiteral("/inside/kept"), "kept\n", 0644);
            case Place::LinkToNothing:
                return ::symlink("tree.lock.gone", lockPath.constData()) == 0;
            case Place::LinkToTheZeroDevice:
                return ::symlink("/dev/zero", lockPath.constData()) == 0;
            case Place::LinkToTheirFile:
                return ::symlink(QFile::encodeName(theirs).constData(), lockPath.constData()) == 0;
            case Place::OwnFileOfMode000:
                return writeFile(lock, "watchdesk 1\n", 0);
            case Place::TheirFileItMayRead:
                return writeFile(lock, "watchdesk 1\n", 0644);
            case Place::TheirFileItMayNotRead:
                return writeFile(lock, "watchdesk 1\n", 0600);
            case Place::TheirFileHeldByTheirProgram:
                held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                return held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0
                    && ::write(held, "theirs 4242\n", 12) == 12 && ::fchmod(held, 0644) == 0;
            case Place::TheirProgramOnTheTree:
                theirProgram = &theirPrograms.Start(Program::WatchDesk, {});
                return theirPrograms.Listens(*theirProgram);
            case Place::Fifo:
                return ::mkfifo(lockPath.constData(), 0600) == 0;
            case Place::FileOfAnyContent:
                return writeFile(lock, QByteArray("\x00\xff\x01 not a holder\n", 17), 0600);
            }
            return false;
        };
        const auto isOwn = [&] {
            return !row.theirs || row.place == Place::LinkToTheirFile;
        };
        const auto setUpRuns = [&](Programs &programs, const char *why) {
            QProcess &setUp = programs.Start(Program::AdminSetup, AddDevice(++port));
            EXPECT_TRUE(setUp.waitForFinished(kDeadlineMs));
            EXPECT_EQ(setUp.exitCode(), 0) << why << ": " << setUp.readAllStandardError().constData();
        };

        // The set-up program, then the program, each meeting the place as made.
        for (const Program first : {Program::AdminSetup, Program::WatchDesk}) {
            SCOPED_TRACE(first == Program::AdminSetup ? "the set-up program" : "the program");
            if (held < 0 && !theirProgram) {
                ASSERT_TRUE(cleared());
                ASSERT_TRUE(GiveTreeTo(tree, operatorAccount));
                ASSERT_TRUE(makePlace());
                if (isOwn()) {
                    ASSERT_EQ(::lchown(lockPath.constData(), operatorAccount.uid, operatorAccount.gid), 0);
                    if (row.place == Place::Folder) {
                        ASSERT_TRUE(GiveTreeTo(lock, operatorAccount));
                    }
                }
            }
            const auto before = TreeState(tree);
            struct stat placeBefore {};
            ASSERT_EQ(::lstat(lockPath.constData(), &placeBefore), 0);
            Programs programs(operatorAccount);
            ASSERT_TRUE(programs.ok());
            QByteArray said;
            QProcess *holder = nullptr;
            const bool taken = row.outcome == Outcome::MovedAside || row.outcome == Outcome::ModeGivenBack
                || row.outcome == Outcome::LockedAsBefore;
            if (first == Program::AdminSetup) {
                QProcess &setUp = programs.Start(Program::AdminSetup, AddDevice(++port));
                ASSERT_TRUE(setUp.waitForFinished(kDeadlineMs));
                said = setUp.readAllStandardError();
                EXPECT_EQ(setUp.exitCode(), taken ? 0 : 1) << said.constData();
                if (taken) {
                    struct stat st {};
                    EXPECT_NE(::lstat(lockPath.constData(), &st), 0) << "given back";
                }
            } else {
                QProcess &program = programs.Start(Program::WatchDesk, {});
                if (taken) {
                    EXPECT_TRUE(programs.Listens(program)) << Programs::ErrorOnceItSays(program, said, "").constData();
                    holder = &program;
                    struct stat st {};
                    ASSERT_EQ(::lstat(lockPath.constData(), &st), 0);
                    EXPECT_EQ(st.st_uid, operatorAccount.uid);
                    if (row.place != Place::Fifo) {
                        EXPECT_TRUE(S_ISREG(st.st_mode));
                        EXPECT_EQ(st.st_mode & 07777, 0600u);
                        EXPECT_EQ(LockText(tree), Holder("watchdesk", program.processId()));
                    }
                    if (row.outcome != Outcome::MovedAside) {
                        EXPECT_EQ(st.st_ino, placeBefore.st_ino) << "the same file";
                    }
                    Programs::ErrorOnceItSays(program, said, row.outcome == Outcome::MovedAside ? "kept as " : "");
                } else {
                    // Refused: the box waits for the operator.
                    Programs::ErrorOnceItSays(program, said, "this start ends and changes nothing");
                    EXPECT_EQ(program.state(), QProcess::Running) << said.constData();
                    program.kill();
                    program.waitForFinished(kDeadlineMs);
                }
            }

            switch (row.outcome) {
            case Outcome::MovedAside: {
                const QStringList copies = LockCopiesSetAside(tree);
                ASSERT_EQ(copies.size(), 1);
                EXPECT_EQ(EntriesUnder(TreeState(tree), copies[0], copies[0]), EntriesUnder(before, lock, copies[0]))
                    << "moved aside whole";
                EXPECT_TRUE(said.contains(lockPath + (first == Program::AdminSetup ? " cannot be read (" : " cannot be read: ")
                                          + row.found))
                    << said.constData();
                EXPECT_EQ(said.count("kept as " + QFile::encodeName(copies[0])), 1)
                    << "told once: " << said.constData();
                break;
            }
            case Outcome::ModeGivenBack:
            case Outcome::LockedAsBefore:
                EXPECT_EQ(LockCopiesSetAside(tree), QStringList());
                break;
            case Outcome::Refused:
                EXPECT_TRUE(said.contains(lockPath)) << said.constData();
                EXPECT_TRUE(said.contains(row.found)) << said.constData();
                EXPECT_TRUE(said.toLower().contains("remove it once no program uses the tree")) << said.constData();
                EXPECT_EQ(TreeChanges(before, TreeState(tree)), "") << said.constData();
                break;
            case Outcome::InUse:
                EXPECT_TRUE(said.contains("is in use by theirs (process 4242)")) << said.constData();
                EXPECT_TRUE(said.toLower().contains("end that program first")) << said.constData();
                EXPECT_EQ(TreeChanges(before, TreeState(tree)), "") << said.constData();
                break;
            }
            EXPECT_EQ(TreeState(elsewhere.path()), theirsBefore) << "what a link names is left alone";

            if (holder) {
                // Never a second program beside the holder: a start with an
                // argument and the set-up program are refused.
                QProcess &second = programs.Start(Program::WatchDesk, {QStringLiteral("--an-argument")});
                QByteArray secondSaid;
                Programs::ErrorOnceItSays(second, secondSaid, "this start ends and changes nothing");
                const QByteArray holderWords = row.place == Place::Fifo
                    ? QByteArray("in use by another program")
                    : "in use by watchdesk (process " + QByteArray::number(holder->processId()) + ')';
                EXPECT_TRUE(secondSaid.contains(holderWords)) << secondSaid.constData();
                second.kill();
                second.waitForFinished(kDeadlineMs);
                QProcess &setUp = programs.Start(Program::AdminSetup, AddDevice(++port));
                ASSERT_TRUE(setUp.waitForFinished(kDeadlineMs));
                const QByteArray setUpSaid = setUp.readAllStandardError();
                EXPECT_EQ(setUp.exitCode(), 1);
                EXPECT_TRUE(setUpSaid.contains(holderWords)) << setUpSaid.constData();
                EXPECT_EQ(LockCopiesSetAside(tree).size(), row.outcome == Outcome::MovedAside ? 1 : 0);
                // Ended however it ends, it locks no one out.
                holder->kill();
                holder->waitForFinished(kDeadlineMs);
                setUpRuns(programs, "once the holder ended");
            } else if (first == Program::AdminSetup && taken) {
                setUpRuns(programs, "once more");
            }
        }

        // Not locked out for good: once their program ends, or the file is
        // removed as the refusal says, the tree serves again.
        Programs programs(operatorAccount);
        ASSERT_TRUE(programs.ok());
        if (held >= 0) {
            ::close(held);
            setUpRuns(programs, "once their program let go");
        } else if (row.outcome == Outcome::Refused) {
            if (theirProgram) {
                theirProgram->kill();
                theirProgram->waitForFinished(kDeadlineMs);
            }
            ASSERT_TRUE(cleared());
            setUpRuns(programs, "once the file was removed");
        }
    }
    if (!notMade.isEmpty())
        GTEST_SKIP() << "made by root only: " << notMade.join(QStringLiteral(", ")).toStdString();
}

// A new tree whose lock file's place holds a folder: the set-up program moves
// it aside and installs the administrator; the copy is no operator's folder.
TEST(TreeLock, ANewTreesSetUpMovesAFolderInTheLockFilesPlaceAsideAndInstalls)
{
    const QString tree = ui::TreePath();
    const QString lock = LockFile(tree);
    ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/inside")));
    Programs programs;
    ASSERT_TRUE(programs.ok());
    QProcess &setUp = programs.Start(Program::AdminSetup, {});
    setUp.write("N3w-admin\n");
    setUp.closeWriteChannel();
    ASSERT_TRUE(setUp.waitForFinished(kDeadlineMs));
    const QByteArray said = setUp.readAllStandardError();
    EXPECT_EQ(setUp.exitCode(), 0) << said.constData();
    const QStringList copies = LockCopiesSetAside(tree);
    ASSERT_EQ(copies.size(), 1) << said.constData();
    EXPECT_TRUE(QFileInfo(copies[0] + QStringLiteral("/inside")).isDir());
    EXPECT_TRUE(QFileInfo::exists(tree + QStringLiteral("/User/admin/userinfo.xml"))) << said.constData();
}

// The start-up step as the program runs it after the guard: a tree another
// program holds is told in a box in the operator's language, naming the tree
// and the holder (or another program, when its file does not tell) and saying
// to end that program first, also to a restart that waited in vain; the start
// ends with 1 having written nothing.
TEST(TreeLock, ARefusedStartTellsTheOperatorWhichProgramHoldsTheTree)
{
    ASSERT_TRUE(InstallAdmin());
    Programs programs;
    ASSERT_TRUE(programs.ok());
    QProcess &setUp = programs.Start(Program::AdminSetup, AddDevice(40000), true);
    ASSERT_TRUE(Programs::HolderIs(Holder("adminsetup", setUp.processId()), setUp));
    const QString tree = CTreeLock::TreeRoot();
    const QString pid = QString::number(setUp.processId());
    const struct {
        const char *language;
        QStringList arguments;
        QString text;
    } rows[] = {
        {"English", {QStringLiteral("watchdesk")},
         QStringLiteral("The run-time tree %1 is in use by adminsetup (process %2). One program at a time may use a "
                        "tree, so this start ends and changes nothing. End that program first, then start again.")
             .arg(tree, pid)},
        {"Chinese", {QStringLiteral("watchdesk")},
         QStringLiteral("运行目录 %1 正由 adminsetup（进程 %2）使用。一个运行目录同时只能由一个程序使用，本次启动不做任何"
                        "更改即结束。请先结束该程序，然后重新启动。")
             .arg(tree, pid)},
        {"English", {QStringLiteral("watchdesk"), QStringLiteral("-Auto")},
         QStringLiteral("The run-time tree %1 is in use by adminsetup (process %2). One program at a time may use a "
                        "tree, so this start ends and changes nothing. End that program first, then start again.")
             .arg(tree, pid)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language + (" " + row.arguments.join(' ').toStdString()));
        ui::UseLanguage(QString::fromLatin1(row.language));
        const auto before = TreeState(ui::TreePath());
        ui::ShownBoxes boxes;
        boxes.look = [&row](QDialog &box) {
            ui::Screenshot(box, QStringLiteral("shell"),
                           QStringLiteral("tree_in_use_%1").arg(QString::fromLatin1(row.language).toLower()));
        };
        CSeams::SetMessageBox(&boxes);
        CTreeLock lock(QStringLiteral("watchdesk"));
        const int code = CMyApplication::TakeTree(lock, row.arguments, 200);
        CSeams::SetMessageBox(&ui::Seams());
        EXPECT_EQ(code, 1);
        EXPECT_EQ(boxes.texts, QStringList{row.text});
        EXPECT_EQ(boxes.faults, QStringList());
        EXPECT_EQ(TreeChanges(before, TreeState(ui::TreePath())), "");
    }

    // A holder whose file does not tell who it is.
    setUp.kill();
    setUp.waitForFinished(kDeadlineMs);
    const QByteArray path = QFile::encodeName(LockFile(ui::TreePath()));
    const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(held, "\x01?", 2), 2);
    ui::UseLanguage(QStringLiteral("English"));
    ui::Seams().boxAnswers = {1};
    CTreeLock lock(QStringLiteral("watchdesk"));
    EXPECT_EQ(CMyApplication::TakeTree(lock, {QStringLiteral("watchdesk")}), 1);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, QStringLiteral("The run-time tree %1 is in use by another program. One "
                                                        "program at a time may use a tree, so this start ends and "
                                                        "changes nothing. End that program first, then start again.")
                                             .arg(tree));
    ::close(held);
    EXPECT_EQ(CMyApplication::TakeTree(lock, {QStringLiteral("watchdesk")}), 0) << "given back, the tree is free";
}

// A lock file that takes no lock and stays where it is (another account's
// file this account may not open, which a program may hold) is told in a box
// in the operator's language: the file, what stands there and what to do. The
// start ends with 1 having written nothing.
TEST(TreeLock, ALockFileThatCannotBeUsedIsToldWithWhatToDo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file is made as root";
    const QString lock = CTreeLock::LockFile();
    const QByteArray lockPath = QFile::encodeName(lock);
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("watchdesk 1\n") == 12);
    }
    ASSERT_EQ(::chmod(lockPath.constData(), 0600), 0);
    ASSERT_EQ(::chown(lockPath.constData(), 65534, 65534), 0);
    const struct {
        const char *language;
        QString text;
    } rows[] = {
        {"English",
         QStringLiteral("The lock file %1 of the run-time tree cannot be used: a file of another account stands in its "
                        "place; a program may hold it, and this account may not open it to try its lock. Remove it "
                        "once no program uses the tree, then start again.")
             .arg(lock)},
        {"Chinese",
         QStringLiteral("运行目录的锁文件 %1 无法使用：该位置是另一个账户的文件；可能有程序正持有它，而本账户无法打开它来"
                        "尝试加锁。请在确认没有程序使用该运行目录后将其删除，然后重新启动。")
             .arg(lock)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.language);
        ui::UseLanguage(QString::fromLatin1(row.language));
        const auto before = TreeState(ui::TreePath());
        ui::ShownBoxes boxes;
        boxes.look = [&row](QDialog &box) {
            ui::Screenshot(box, QStringLiteral("shell"),
                           QStringLiteral("tree_lock_unusable_%1").arg(QString::fromLatin1(row.language).toLower()));
        };
        CSeams::SetMessageBox(&boxes);
        int code = -1;
        {
            // Opened as an operator opens files: by their modes.
            wdtest::ThreadReadsByMode byMode;
            ASSERT_TRUE(byMode.ok());
            CTreeLock treeLock(QStringLiteral("watchdesk"));
            code = CMyApplication::TakeTree(treeLock, {QStringLiteral("watchdesk")}, 200);
        }
        CSeams::SetMessageBox(&ui::Seams());
        EXPECT_EQ(code, 1);
        EXPECT_EQ(boxes.texts, QStringList{row.text});
        EXPECT_EQ(boxes.faults, QStringList());
        EXPECT_EQ(TreeChanges(before, TreeState(ui::TreePath())), "");
    }
}

// A tree without User/: the lock makes the folder, and the login takes it as
// a folder missing at the start, so OK stays disabled for the run. The folder
// stays once the tree is given back.
TEST(TreeLock, ATreeWithoutItsUserFolderLogsNoOneIn)
{
    const QString users = ui::TreePath() + QStringLiteral("/User");
    ASSERT_TRUE(QDir(users).removeRecursively());
    bool looked = false;
    bool okEnabled = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *login = qobject_cast<LoginDialog *>(window);
            if (!login || !login->isVisible())
                continue;
            okEnabled = ui::Find<CPictureButton>(login, QStringLiteral("m_OKBtn"))->isEnabled();
            looked = true;
            poll.stop();
            login->reject();
        }
    });
    poll.start(10);
    int code = -1;
    {
        CTreeLock lock(QStringLiteral("watchdesk"));
        code = RunApplication(*qApp, &lock);
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(QFileInfo(users).isDir());
    EXPECT_FALSE(QFileInfo::exists(users + QStringLiteral("/tree.lock"))) << "given back";
}

namespace {

// Starts the program the restart asks for as a real process: the copy of
// the program in the tree's bin/, with the arguments the restart gives.
class RealRestart : public IProcessStarter
{
public:
    explicit RealRestart(Programs &programs) : m_programs(programs) {}
    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        asked.push_back(QStringList{program} + arguments);
        started = &m_programs.Start(Program::WatchDesk, arguments);
        return started->state() == QProcess::Running;
    }
    std::vector<QStringList> asked;
    QProcess *started = nullptr;

private:
    Programs &m_programs;
};

} // namespace

// A logout ends the run with the restart code and starts the program again
// while this one still holds the tree and tears down; the new one takes the
// tree once this one gives it back, and goes on.
TEST(TreeLock, ALogoutsRestartTakesTheTreeOnceTheEndingProgramGivesItBack)
{
    ASSERT_TRUE(StageSdk());
    ASSERT_TRUE(InstallAdmin());
    qunsetenv(CMyApplication::kParentRestartsVariable);
    ASSERT_TRUE(RememberAdminAutoLogin());
    CDataCenter::UnInstance();
    Programs programs;
    ASSERT_TRUE(programs.ok());
    RealRestart restart(programs);
    CSeams::SetProcesses(&restart);
    ui::Seams().menuChoices = {ui::TestText(QStringLiteral("LoginOut"))};
    ui::Seams().boxAnswers = {1};
    QByteArray heldDuringTheRun;
    QTimer::singleShot(0, [&] {
        heldDuringTheRun = LockText(ui::TreePath());
        if (g_mainDlg)
            g_mainDlg->slot_KeyBtnClick();
    });
    int code = 0;
    {
        CTreeLock lock(QStringLiteral("watchdesk"));
        code = RunApplication(*qApp, &lock);
        QGuiApplication::setQuitOnLastWindowClosed(true);
        CSeams::SetProcesses(&ui::Seams());
        EXPECT_EQ(LockText(ui::TreePath()), Holder("watchdesk", QCoreApplication::applicationPid()))
            << "held until given back";
    }
    EXPECT_EQ(code, CMyApplication::kRestartExitCode);
    EXPECT_EQ(heldDuringTheRun, Holder("watchdesk", QCoreApplication::applicationPid()));
    ASSERT_EQ(restart.asked.size(), 1u);
    EXPECT_EQ(restart.asked[0].mid(1), QStringList{QString::fromLatin1(CMyApplication::kRestartArgument)});
    ASSERT_NE(restart.started, nullptr);
    QByteArray said;
    EXPECT_TRUE(Programs::GuardAnswers(*restart.started))
        << Programs::ErrorOnceItSays(*restart.started, said, "").constData();
    EXPECT_EQ(LockText(ui::TreePath()), Holder("watchdesk", restart.started->processId()));
}
