// One program at a time on a run-time tree: the program and the set-up
// program as real processes on the test's tree, the start-up step that
// refuses a tree in use as the operator sees it, and a logout whose restart
// takes the tree over.
#include "AppMain.h"
#include "AppTree.h"
#include "MainWidget.h"
#include "MyApplication.h"
#include "Seams.h"
#include "TreeLock.h"
#include "TreeState.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The programs as an operator starts them on a tree: a copy of the program
// in the tree's bin/, the set-up program with --tree; a runtime folder of
// their own for the guard. Every process still running at the end is killed.
class Programs
{
public:
    Programs()
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        m_ok = m_runtime.isValid() && m_cache.isValid() && StageProgram(ui::TreePath());
    }
    ~Programs()
    {
        for (auto &process : m_processes) {
            process->kill();
            process->waitForFinished(kDeadlineMs);
        }
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qputenv("XDG_CACHE_HOME", m_savedCache);
    }
    bool ok() const { return m_ok; }

    static bool StageProgram(const QString &tree)
    {
        const QString program = tree + QStringLiteral("/bin/watchdesk");
        return QFileInfo::exists(program)
            || (QDir(tree).mkpath(QStringLiteral("bin")) && QFile::copy(QStringLiteral(WD_WATCHDESK), program));
    }

    // A process of a program on tree. The set-up program takes the device
    // password from the environment, or, with askPassword, waits for it on
    // its standard input. readOnly runs it on the tree mounted read-only (as
    // root, in a mount namespace of its own; otherwise its folders lose their
    // write bits).
    QProcess &Start(Program program, const QStringList &args, bool askPassword = false, bool readOnly = false,
                    const QString &tree = ui::TreePath())
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess &process = *m_processes.back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path());
        env.remove(QString::fromLatin1(CMyApplication::kParentRestartsVariable));
        if (!askPassword)
            env.insert(QStringLiteral("WD_DEVICE_PASSWORD"), QStringLiteral("123456"));
        process.setProcessEnvironment(env);
        QString path = program == Program::WatchDesk ? tree + QStringLiteral("/bin/watchdesk")
                                                     : QStringLiteral(WD_ADMINSETUP);
        QStringList arguments =
            program == Program::WatchDesk ? args : QStringList{QStringLiteral("--tree"), tree} + args;
        if (readOnly && ::geteuid() == 0) {
            arguments = QStringList{QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && shift && exec \"$@\""),
                                    QStringLiteral("sh"), tree, path}
                + arguments;
            path = QStringLiteral("unshare");
        } else if (readOnly) {
            for (const QString &folder : {tree, tree + QStringLiteral("/User")})
                ::chmod(QFile::encodeName(folder).constData(), 0555);
        }
        process.start(path, arguments);
        process.waitForStarted(kDeadlineMs);
        return process;
    }

    // Whether the program on tree listens as its guard by the time owner
    // is running: it holds the tree then, or found no lock to take.
    static bool GuardAnswers(QProcess &owner, const QString &tree = ui::TreePath())
    {
        const QString name = CMyApplication::GuardName(tree + QStringLiteral("/bin"));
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
    QTemporaryDir m_runtime;
    QTemporaryDir m_cache;
    QByteArray m_savedRuntime;
    QByteArray m_savedCache;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    bool m_ok = false;
};

// Whether this machine lets a test run a program on a read-only tree: as
// root, a read-only bind mount in a mount namespace of its own.
bool ReadOnlyTreesCanBeMade()
{
    if (::geteuid() != 0)
        return true;
    QTemporaryDir folder;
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
        if (row.readOnly && ::geteuid() != 0) {
            for (const QString &folder : {tree, tree + QStringLiteral("/User")})
                ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
    }
    if (!readOnlyTrees)
        GTEST_SKIP() << "the read-only rows: this machine mounts no read-only tree for a test run as root";
}

// The start-up step as the program runs it after the guard: a tree another
// program holds is told in a box in the operator's language, naming the tree
// and the holder (or another program, when its file does not tell), also to a
// restart that waited in vain; the start ends with 1 having written nothing.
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
                        "tree, so this start ends and changes nothing.")
             .arg(tree, pid)},
        {"Chinese", {QStringLiteral("watchdesk")},
         QStringLiteral("运行目录 %1 正由 adminsetup（进程 %2）使用。一个运行目录同时只能由一个程序使用，本次启动不做任何"
                        "更改即结束。")
             .arg(tree, pid)},
        {"English", {QStringLiteral("watchdesk"), QStringLiteral("-Auto")},
         QStringLiteral("The run-time tree %1 is in use by adminsetup (process %2). One program at a time may use a "
                        "tree, so this start ends and changes nothing.")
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
                                                        "changes nothing.")
                                             .arg(tree));
    ::close(held);
    EXPECT_EQ(CMyApplication::TakeTree(lock, {QStringLiteral("watchdesk")}), 0) << "given back, the tree is free";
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
