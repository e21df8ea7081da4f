#pragma once
// Running the language file generator on a small tree, as the build runs it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace langkit_test {

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the tool on root/tables (English.ini, translated by Chinese.ini, keys
// built at run time in Runtime.txt) and the source folders, writing the
// language files to root/out and the test language to root/out/test/Test.ini.
// Its exit code; what it printed goes to errors.
inline int RunLangKit(const QString &root, const QStringList &sources, QString *errors)
{
    QStringList args{"--out",          root + "/out",
                     "--base",         root + "/tables/English.ini",
                     "--translation",  root + "/tables/Chinese.ini",
                     "--runtime-keys", root + "/tables/Runtime.txt",
                     "--test-out",     root + "/out/test/Test.ini"};
    for (const QString &folder : sources)
        args << QStringLiteral("--sources") << folder;
    QProcess tool;
    tool.start(QStringLiteral(WD_BIN_DIR "/langkit"), args);
    EXPECT_TRUE(tool.waitForFinished(-1)) << "the tool did not start";
    *errors = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitCode();
}

} // namespace langkit_test
