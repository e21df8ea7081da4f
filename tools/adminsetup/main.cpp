// adminsetup: installs the administrator of a run-time tree, or registers a
// device among the administrator's devices.
#include "AdminSetup.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "DataCenter.h"
#include "TreeLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

int Usage()
{
    std::cerr << "usage: adminsetup [--tree DIR]\n"
                 "         asks twice for the administrator's password on a terminal; otherwise takes it\n"
                 "         from WD_ADMIN_PASSWORD or the first line of the standard input\n"
                 "       adminsetup [--tree DIR] --restore-admin\n"
                 "         gives the administrator of a tree that has operators a new account file with a new\n"
                 "         password (asked as above); the former file is kept aside, other operators' files\n"
                 "         are left as they are\n"
                 "       adminsetup [--tree DIR] --device NAME ADDRESS PORT USER\n"
                 "         adds a device of the administrator; its password from WD_DEVICE_PASSWORD or\n"
                 "         the first line of the standard input\n"
                 "  --tree DIR   the run-time tree (DIR/bin, DIR/User); default: the tree of this program\n";
    return 2;
}

QString ReadLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// One line from the terminal without echo.
QString AskHidden(const char *prompt)
{
    std::cerr << prompt << std::flush;
    termios saved = {};
    const bool restore = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QString line = ReadLine();
    if (restore)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
    return line;
}

QString Secret(const char *variable)
{
    const QByteArray fromEnv = qgetenv(variable);
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    return ReadLine();
}

// The new administrator password, asked twice on a terminal; false when the
// two differ.
bool NewAdminPassword(QString &password)
{
    if (!::isatty(STDIN_FILENO)) {
        password = Secret("WD_ADMIN_PASSWORD");
        return true;
    }
    password = AskHidden("New password of admin: ");
    if (AskHidden("Once more: ") != password) {
        std::cerr << "adminsetup: the two passwords differ; nothing was changed\n";
        return false;
    }
    return true;
}

// A word of a command as the shell reads it back whatever it holds: in
// single quotes, each quote in it written '\'', unless it is plain.
std::string ShellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word.toStdString();
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return '\'' + quoted.toStdString() + '\'';
}

// The copies earlier runs kept, told with where each lies.
void TellCopiesKept(std::ostream &out)
{
    const AdminSetup::KeptCopies kept = AdminSetup::CopiesKept();
    for (const QString &copy : kept.accountFile)
        out << "adminsetup: an earlier copy of the account file was kept as " << copy.toStdString() << '\n';
    for (const QString &copy : kept.operatorList)
        out << "adminsetup: an earlier copy of the operator list was kept as " << copy.toStdString() << '\n';
}

// Why the tree was refused, when its administrator cannot log in, and the
// command that mends it, as it can be run from any folder.
void ExplainRefusedTree()
{
    QString why;
    const AdminSetup::Result state = AdminSetup::AdministratorState(&why);
    if (state == AdminSetup::SETUP_OK)
        return;
    const QString file = QDir(CAppPaths::UserDir()).filePath(QStringLiteral("admin/userinfo.xml"));
    std::cerr << "adminsetup: the administrator's account file " << file.toStdString()
              << (state == AdminSetup::SETUP_NO_ADMINISTRATOR ? std::string(" is missing")
                                                              : " cannot be used (" + why.toStdString() + ')')
              << ", so the administrator cannot log in\n";
    TellCopiesKept(std::cerr);
    std::cerr << "adminsetup: " << ShellWord(QCoreApplication::applicationFilePath()) << " --tree "
              << ShellWord(CTreeLock::TreeRoot()) << " --restore-admin"
              << " writes a new administrator account with a new password;\n"
                 "adminsetup: it keeps any present account file aside and leaves other operators' files as they are\n";
}

// What the tree holds, when it has operator folders but no operator account
// (an install cut short leaves that): the first few folders by name.
void TellFoldersWithoutAccount()
{
    constexpr size_t kFoldersTold = 10;
    const std::vector<AdminSetup::OperatorFolder> folders = AdminSetup::OperatorFolders();
    for (size_t i = 0; i < folders.size() && i < kFoldersTold; ++i) {
        std::cerr << "adminsetup: the operator folder " << folders[i].path.toStdString() << " holds "
                  << (folders[i].operatorList ? "an operator list (userlist.xml) but " : "")
                  << "no account file (userinfo.xml)\n";
    }
    if (folders.size() > kFoldersTold)
        std::cerr << "adminsetup: and " << folders.size() - kFoldersTold
                  << " more operator folders without an account file\n";
}

// Takes the tree for this run; false, told on the standard error, when
// another program holds it, no lock can be made, or the lock file's place
// holds what takes no lock. What was found in its place and moved aside is
// told as well.
bool TakeTree(CTreeLock &lock)
{
    const std::string tree = CTreeLock::TreeRoot().toStdString();
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    const CTreeLock::State state = lock.Take();
    for (const QString &line : AdminSetup::DamagedFilesSince(reportedBefore))
        std::cerr << "adminsetup: " << line.toStdString() << '\n';
    switch (state) {
    case CTreeLock::State::Held:
    case CTreeLock::State::NotTaken:
        return true;
    case CTreeLock::State::Busy:
        std::cerr << "adminsetup: the run-time tree " << tree << " is in use by ";
        if (lock.HolderProgram().isEmpty())
            std::cerr << "another program";
        else
            std::cerr << lock.HolderProgram().toStdString() << " (process " << lock.HolderPid() << ')';
        std::cerr << "; nothing was changed: end that program first\n";
        return false;
    case CTreeLock::State::Unavailable:
        std::cerr << "adminsetup: the run-time tree " << tree << " cannot be locked ("
                  << lock.Problem().toStdString() << "); nothing was changed\n";
        return false;
    case CTreeLock::State::Blocked:
        std::cerr << "adminsetup: the lock file " << CTreeLock::LockFile().toStdString() << " of the run-time tree "
                  << tree << " cannot be used (" << lock.Found().English().toStdString()
                  << "); nothing was changed: remove it once no program uses the tree\n";
        return false;
    }
    return false;
}

// The run once the tree is held: 0 when it succeeded, else 1, told.
int Run(bool install, bool restore, AdminSetup::Device device)
{
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    AdminSetup::Result result;
    QStringList keptAs;
    QStringList leftOver;
    if (install) {
        result = AdminSetup::InstallRefusal();
        if (result != AdminSetup::SETUP_OK) {
            if (result == AdminSetup::SETUP_NO_OPERATOR_ACCOUNT)
                TellFoldersWithoutAccount();
            ExplainRefusedTree();
        } else {
            QString password;
            if (!NewAdminPassword(password))
                return 1;
            result = AdminSetup::InstallAdministrator(password, &leftOver);
        }
    } else if (restore) {
        QString password;
        if (!NewAdminPassword(password))
            return 1;
        // Copies an earlier run kept, told before this run's: the operator
        // learns of each, a run killed half-way included.
        TellCopiesKept(std::cout);
        result = AdminSetup::RestoreAdministrator(password, &keptAs, &leftOver);
    } else {
        device.password = Secret("WD_DEVICE_PASSWORD");
        result = AdminSetup::AddAdministratorDevice(device, &leftOver);
        CDataCenter::UnInstance();
        if (result == AdminSetup::SETUP_NO_ADMINISTRATOR || result == AdminSetup::SETUP_ADMIN_UNREADABLE)
            ExplainRefusedTree();
    }
    for (const QString &file : keptAs)
        std::cout << "adminsetup: the former file was kept as " << file.toStdString() << '\n';
    for (const QString &line : leftOver)
        std::cerr << "adminsetup: " << line.toStdString() << '\n';
    // Every file found damaged on the way is named, and the run fails.
    const QStringList damaged = AdminSetup::DamagedFilesSince(reportedBefore);
    for (const QString &line : damaged)
        std::cerr << "adminsetup: " << line.toStdString() << '\n';
    if (result != AdminSetup::SETUP_OK) {
        std::cerr << "adminsetup: " << AdminSetup::Describe(result) << '\n';
        return 1;
    }
    if (AtomicFile::LastDamageReport() != reportedBefore) {
        std::cerr << "adminsetup: done, but files of the tree could not be read (named above)\n";
        return 1;
    }
    return 0;
}

#ifdef WD_ADMINSETUP_KILL_SEAM
// The tests' build of this program only: WD_ADMINSETUP_KILL_AFTER_STEP=N
// ends it by SIGKILL right after the Nth change its run makes to the tree,
// as a power cut would.
void InstallKillSeam()
{
    bool ok = false;
    const int after = qEnvironmentVariableIntValue("WD_ADMINSETUP_KILL_AFTER_STEP", &ok);
    if (!ok || after < 1)
        return;
    AdminSetup::SetStepHook([after, steps = 0]() mutable {
        if (++steps == after)
            ::raise(SIGKILL);
    });
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
#ifdef WD_ADMINSETUP_KILL_SEAM
    InstallKillSeam();
#endif
    // Every damaged file is told once, in this program's words (TakeTree,
    // Run), not a second time by the file layer's log line.
    AtomicFile::TellDamageInOwnWords();
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--tree")) {
        CAppPaths::SetAppDir(QDir(args[1]).absoluteFilePath(QStringLiteral("bin")));
        args = args.mid(2);
    }

    const bool install = args.isEmpty();
    const bool restore = args.size() == 1 && args[0] == QLatin1String("--restore-admin");
    const bool addDevice = args.size() == 5 && args[0] == QLatin1String("--device");
    AdminSetup::Device device;
    if (addDevice) {
        bool portOk = false;
        device.name = args[1];
        device.address = args[2];
        device.port = args[3].toInt(&portOk);
        device.user = args[4];
        if (!portOk || device.port <= 0 || device.port > 65535)
            return Usage();
    }
    if (!install && !restore && !addDevice)
        return Usage();

    // One program at a time on a tree: the program would write its own
    // files over this run's when it ends.
    CTreeLock treeLock(QStringLiteral("adminsetup"));
    if (!TakeTree(treeLock))
        return 1;
    const int code = Run(install, restore, device);
    if (code != 0) {
        // A run that fails leaves the tree as it found it: without a User/
        // folder, when it had none.
        treeLock.Release();
        if (treeLock.MadeUserFolder())
            ::rmdir(QFile::encodeName(CAppPaths::UserDir()).constData());
    }
    return code;
}
