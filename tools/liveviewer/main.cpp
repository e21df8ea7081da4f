// liveviewer: live video of a device (the simulator, or a recorder) in the
// panes of a libViewPane live container, for a look by eye or a screenshot.
//
//   liveviewer --port P [--addr A] [--channels N] [--user U] [--password W]
//              [--sdk DIR] [--screenshot FILE.png]
//
// Logs the device in through the logic engine with the plug-ins of the SDK
// folder (default: <program folder>/SDK), opens channels 0 .. N-1 (1-16) in
// panes 0 .. N-1, and shows the container until it is closed; with
// --screenshot it writes pane 0 after two seconds of video and quits.
#include "LogicCtl.h"
#include "UiFont.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <iostream>
#include <sstream>

int main(int argc, char **argv)
{
    UiFont::MatchFontsInEnglish();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption addr(QStringLiteral("addr"), QStringLiteral("device address"), QStringLiteral("A"),
                                  QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("device port"), QStringLiteral("P"));
    const QCommandLineOption channels(QStringLiteral("channels"), QStringLiteral("channels to show (1-16)"),
                                      QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("device user"), QStringLiteral("U"),
                                  QStringLiteral("admin"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("device password"),
                                      QStringLiteral("W"), QStringLiteral("123456"));
    const QCommandLineOption sdk(QStringLiteral("sdk"), QStringLiteral("plug-in folder"), QStringLiteral("DIR"));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("write pane 0 and quit"),
                                  QStringLiteral("FILE"));
    parser.addOptions({addr, port, channels, user, password, sdk, shot});
    parser.process(app);
    bool ok = false;
    const int devicePort = parser.value(port).toInt(&ok);
    const int count = parser.value(channels).toInt();
    if (!ok || devicePort <= 0 || devicePort > 65535 || count < 1 || count > 16) {
        std::cerr << parser.helpText().toStdString();
        return 2;
    }
    // Values reach the script as single words.
    for (const QCommandLineOption *word : {&addr, &user, &password})
        if (parser.value(*word).contains(QLatin1Char(' ')) || parser.value(*word).contains(QLatin1Char('"'))) {
            std::cerr << "spaces and quotes are not supported in --addr, --user and --password\n";
            return 2;
        }

    CLogicCtl::Options options;
    options.sdkDir = parser.value(sdk);
    CLogicCtl ctl(options, std::cout);
    if (!ctl.Start())
        return 2;
    std::ostringstream script;
    script << "device id=1 addr=" << parser.value(addr).toStdString() << " port=" << devicePort
           << " fac=0 user=" << parser.value(user).toStdString()
           << " password=" << parser.value(password).toStdString() << "\n"
           << "send 203 dev=1\nwait notify 1 dev=1 value=0\n";
    for (int n = 0; n < count; ++n)
        script << "send 160 dev=1 channel=" << n << " param=1 param2=1 value2=" << n << " pane=" << n << "\n";
    const bool screenshot = parser.isSet(shot);
    if (screenshot)
        script << "wait notify 3 dev=1 param=0 param3=0\nsleep 2000\nshot pane=0 file="
               << QDir::current().absoluteFilePath(parser.value(shot)).toStdString() << "\n";
    std::istringstream in(script.str());
    int result = ctl.RunScript(in);
    if (result == 0 && !screenshot)
        result = app.exec();
    ctl.Stop();
    return result;
}
