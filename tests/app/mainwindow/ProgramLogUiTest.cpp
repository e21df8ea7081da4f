// The program's diagnostic log, as a real process of the program writes it.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kProcessDeadlineMs = 60000;

QByteArray LogText(const QDir &folder)
{
    QByteArray text;
    for (const QString &name : folder.entryList({QStringLiteral("ClienetLog_*.log")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll();
    }
    return text;
}

} // namespace

// A start that meets a settings file it cannot read says so on the standard
// error and in log/ClienetLog_<time>.log of its tree, wherever it was started
// from; nothing is written to the current directory.
TEST(ProgramLog, TheProgramsWarningsReachTheLogFileOfItsTree)
{
    QTemporaryDir tree, runtime, cache, elsewhere;
    ASSERT_TRUE(tree.isValid() && runtime.isValid() && cache.isValid() && elsewhere.isValid());
    const QDir root(tree.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("User/Config.ini/inside")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(WD_WATCHDESK), root.filePath(QStringLiteral("bin/watchdesk"))));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(elsewhere.path());
    program.start(root.filePath(QStringLiteral("bin/watchdesk")), {});
    ASSERT_TRUE(program.waitForStarted(kProcessDeadlineMs));

    const QDir log(root.filePath(QStringLiteral("log")));
    const QByteArray warning = "Settings file " +
        QFile::encodeName(root.filePath(QStringLiteral("User/Config.ini"))) +
        " refused: a folder stands in its place";
    QDeadlineTimer deadline(kProcessDeadlineMs);
    while (!LogText(log).contains(warning) && !deadline.hasExpired() && program.state() == QProcess::Running)
        program.waitForFinished(50);
    const QByteArray text = LogText(log);
    EXPECT_TRUE(text.contains("Logger name: MulitCLog\nLevel: WARNING\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nMessage: " + warning + "\n")) << text.constData();
    program.kill();
    program.waitForFinished(kProcessDeadlineMs);
    EXPECT_TRUE(program.readAllStandardError().contains(warning)) << "still on the standard error";
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}
