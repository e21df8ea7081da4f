#pragma once

// Helpers shared by the XML file model tests.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace xmltest {

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// The committed golden file of that name under tests/app/core/data.
inline QString GoldenPath(const QString &name)
{
    return QStringLiteral(WD_SOURCE_DIR "/tests/app/core/data/") + name;
}

// Whether xmllint finds the file well-formed.
inline bool XmllintAccepts(const QString &path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!lint.waitForFinished(30000))
        return false;
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0) {
        ADD_FAILURE() << lint.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A path that cannot be written: its folder does not exist.
inline QByteArray UnwritablePath(const QTemporaryDir &tmp)
{
    return (tmp.path() + QStringLiteral("/missing/folder/file.xml")).toUtf8();
}

} // namespace xmltest
