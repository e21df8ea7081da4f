#pragma once
// Runs an independent reference program (python3, findmnt, df ...) and
// returns what it printed. fork and exec rather than QProcess, whose way of
// starting a child leaves ThreadSanitizer with a corrupt view of later locks.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The system's python3 where there is one: version-manager shims start slowly.
inline QString PythonInterpreter()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// The standard output of program with args and input on its standard input;
// empty when it could not run or did not exit with 0. env entries
// ("NAME=value") are added to the child's environment.
inline std::optional<QByteArray> RunReference(const QString &program, const QStringList &args,
                                              const QByteArray &input = QByteArray(),
                                              const QStringList &env = QStringList())
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::nullopt;
    const QByteArray inPath = scratch.filePath(QStringLiteral("in")).toLocal8Bit();
    const QByteArray outPath = scratch.filePath(QStringLiteral("out")).toLocal8Bit();
    {
        QFile in(QString::fromLocal8Bit(inPath));
        if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size())
            return std::nullopt;
    }
    std::vector<QByteArray> argBytes{program.toLocal8Bit()};
    for (const QString &arg : args)
        argBytes.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString &entry : env)
        envBytes.push_back(entry.toLocal8Bit());

    const pid_t child = fork();
    if (child == 0) {
        const int in = ::open(inPath.constData(), O_RDONLY);
        const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0)
            _exit(127);
        for (QByteArray &entry : envBytes)
            putenv(entry.data());
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    QFile out(QString::fromLocal8Bit(outPath));
    if (!out.open(QIODevice::ReadOnly))
        return std::nullopt;
    return out.readAll();
}
