// The check of a program's end in a sanitizer build: a thread left to touch
// the application after it has ended fails the test that ran the program,
// also when the report comes after main printed its result and when the
// process's status was lost. The probe (ExitProbe.cpp) plants the fault; it
// runs under ctest with the properties the build gives its tests, and this
// test reads ctest's verdict (the probe's report stays in its own log).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WD_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WD_TEST_ASAN 1
#endif

namespace {

struct CtestRun
{
    int exitCode = -1;
    QString output;
};

CtestRun RunProbeUnderCtest(const QString &plant)
{
    QTemporaryDir dir;
    CtestRun run;
    if (!dir.isValid())
        return run;
    QFile file(dir.filePath(QStringLiteral("CTestTestfile.cmake")));
    if (!file.open(QIODevice::WriteOnly))
        return run;
    QString properties = QStringLiteral("ENVIRONMENT \"WD_EXIT_PROBE=%1\"").arg(plant);
    const QString report = QStringLiteral(WD_SANITIZER_REPORT);
    if (!report.isEmpty())
        properties += QStringLiteral(" FAIL_REGULAR_EXPRESSION \"%1\"").arg(report);
    file.write(QStringLiteral("add_test(probe \"%1\")\nset_tests_properties(probe PROPERTIES %2)\n")
                   .arg(QStringLiteral(WD_EXIT_PROBE), properties)
                   .toUtf8());
    file.close();
    QProcess ctest;
    ctest.setWorkingDirectory(dir.path());
    ctest.start(QStringLiteral(WD_CTEST), {QStringLiteral("--output-on-failure")});
    if (!ctest.waitForFinished(120000))
        return run;
    run.exitCode = ctest.exitStatus() == QProcess::NormalExit ? ctest.exitCode() : -1;
    run.output = QString::fromUtf8(ctest.readAllStandardOutput() + ctest.readAllStandardError());
    return run;
}

TEST(SanitizerExit, AThreadThatTouchesTheApplicationAfterItEndsFailsItsTest)
{
    const CtestRun clean = RunProbeUnderCtest(QStringLiteral("none"));
    EXPECT_EQ(clean.exitCode, 0) << "a probe without the fault passes: " << clean.output.toStdString();
#ifndef WD_TEST_ASAN
    GTEST_SKIP() << "the planted fault is seen by AddressSanitizer only";
#else
    for (const char *plant : {"after-app", "at-exit", "status-lost"}) {
        SCOPED_TRACE(plant);
        const CtestRun run = RunProbeUnderCtest(QString::fromLatin1(plant));
        EXPECT_NE(run.exitCode, 0) << "the fault passed its test";
        // The report is the reason, not some other failure of the probe.
        EXPECT_TRUE(run.output.contains(QStringLiteral("heap-use-after-free")));
    }
#endif
}

} // namespace
