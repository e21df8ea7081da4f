// The times the core records come from the program's one clock, the one a
// test sets: operation-log lines, the names of set-aside files and of log
// files, and the records of the log.
#include "AtomicFile.h"
#include "DataCenter.h"
#include "FileLogHandler.h"
#include "GlobalAppData.h"
#include "Logger.h"
#include "ScopedClock.h"
#include "SkinFiles.h"
#include "StoryageManager.h"
#include "TempAppTree.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// Fixes the clock at one moment, lets each row make its record through the code that makes it in
// the program, and compares the time found there with the text that moment gives.
TEST(AppClock, WhatTheCoreRecordsTakesTheProgramsClock)
{
    TempAppTree tree{"User", "rec", "log"};
    ASSERT_TRUE(tree.isValid());
    ScopedAppData appData;
    const QDateTime at(QDate(2031, 7, 9), QTime(8, 5, 3, 250));
    ScopedClock clock(at);

    const struct
    {
        const char *what;
        // Runs only in the loop at the end, when the clock is already set; where a row answers
        // with an empty string, a step failed and the comparison fails with it.
        std::function<QString()> made;
        QString expected;
    } cases[] = {
        {"an operation-log line of the storage manager",
         [&] {
             CStoryageManager::Uninstance();
             // Set between Uninstance and Instance, so that a manager made by the next call finds
             // the folder of this tree.
             CDataCenter::Instance()->m_sysConfig.storage.HandleRecordPath = tree.filePath(QStringLiteral("rec"));
             CStoryageManager::Instance()->InsertOperateLog(QStringLiteral("Removed old recordings"));
             CStoryageManager::Uninstance();
             CDataCenter::UnInstance();
             Inner_Msg msg;
             // The line is read back from the inner message queue. Its value holds whole seconds,
             // so the 250 ms are lost in the expected number.
             return CGlobalAppData::Instance()->PopFronInnerMsg(msg) == 0 ? QString::number(msg.value) : QString();
         },
         QString::number(at.toSecsSinceEpoch())},
        {"a damaged file set aside",
         [&] {
             const QString path = tree.filePath(QStringLiteral("User/data.xml"));
             return AtomicFile::Write(path, "<broken") ? QFileInfo(AtomicFile::SetAside(path)).fileName() : QString();
         },
         QStringLiteral("data.xml.broken-20310709-080503")},
        {"a record of the log",
         [] {
             CLogRecord record(LOG_INFO, "MulitCLog", "m", "f.cpp", 1);
             std::string text;
             record.GetFormatedMessage(text, true);
             // Cuts the text from "Time: " to the end of that line. Of the four rows this is the
             // one whose time keeps the milliseconds, .250.
             const size_t time = text.find("Time: ");
             return QString::fromStdString(text.substr(time, text.find('\n', time) - time));
         },
         QStringLiteral("Time: 09/07/2031 08:05:03.250")},
        {"a file of the log",
         [&] {
             // The base path has no extension: the handler adds the time and .log to the name
             // Client.
             const QByteArray base = QDir(tree.filePath(QStringLiteral("log"))).filePath(QStringLiteral("Client")).toUtf8();
             CFileLogHandler handler(LOG_ALL, base.constData(), 1 << 20, false, true);
             return QFileInfo(QString::fromStdString(handler.CurrentFile())).fileName();
         },
         QStringLiteral("Client_2031_07_09_08_05_03.log")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.made().toStdString(), c.expected.toStdString()) << c.what;
}
