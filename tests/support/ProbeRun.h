#pragma once

// A test whose subject is a process's own start or end runs a probe program
// of its own, which prints "probe: done" once every check in it held; any
// sanitizer report there fails the test too.

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace wdtest {

inline void ExpectProbeDone(const QString &program)
{
    QProcess probe;
    probe.start(program, {});
    // A guard against a hang only: the probe's own waits are on events.
    ASSERT_TRUE(probe.waitForFinished(300000));
    const std::string err = probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(probe.exitCode(), 0) << err;
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(), "probe: done\n");
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

} // namespace wdtest
