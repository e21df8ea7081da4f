// adminsetup: installs the administrator of a run-time tree, or registers a
// device among the administrator's devices.
#include "AdminSetup.h"
#include "AppPaths.h"
#include "DataCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--tree")) {
        CAppPaths::SetAppDir(QDir(args[1]).absoluteFilePath(QStringLiteral("bin")));
        args = args.mid(2);
    }

    AdminSetup::Result result;
    if (args.isEmpty()) {
        if (AdminSetup::HasUserFolders()) {
            result = AdminSetup::SETUP_USERS_EXIST;
        } else {
            QString password;
            if (::isatty(STDIN_FILENO)) {
                password = AskHidden("New password of admin: ");
                if (AskHidden("Once more: ") != password) {
                    std::cerr << "adminsetup: the two passwords differ; nothing was changed\n";
                    return 1;
                }
            } else {
                password = Secret("WD_ADMIN_PASSWORD");
            }
            result = AdminSetup::InstallAdministrator(password);
        }
    } else if (args.size() == 5 && args[0] == QLatin1String("--device")) {
        bool portOk = false;
        AdminSetup::Device device;
        device.name = args[1];
        device.address = args[2];
        device.port = args[3].toInt(&portOk);
        device.user = args[4];
        if (!portOk || device.port <= 0 || device.port > 65535)
            return Usage();
        device.password = Secret("WD_DEVICE_PASSWORD");
        result = AdminSetup::AddAdministratorDevice(device);
        CDataCenter::UnInstance();
    } else {
        return Usage();
    }
    if (result != AdminSetup::SETUP_OK) {
        std::cerr << "adminsetup: " << AdminSetup::Describe(result) << '\n';
        return 1;
    }
    return 0;
}
