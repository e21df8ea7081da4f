// A picture the playback page hands to the desktop: one the desktop does not
// open is told to the operator once, in the page's box, with where the file
// is; one it opens is not. Against the simulator for a device picture, with
// the desktop seam refusing, and again with Qt's own desktop on a machine with
// no xdg-open.

#include "PlaybackRig.h"

#include "CalendarTime.h"
#include "SearchSource.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

using namespace pbtest;

namespace pictureopen {

// The one picture of channel 0 on the simulator's disk between 10:00 and 11:00.
const char kDiskPicture[] = "/2024-01-01/001/10.30.00[A][@6][0].jpg";

const char kFolderKey[] = "Playback.The download folder %1 cannot be written to.";
const char kViewedKey[] =
    "Playback.The desktop could not open the picture. It is kept at %1 until this program ends.";
const char kLocalKey[] = "Playback.The desktop could not open the picture. It is at %1.";

// In the child process of a view folder that cannot be made: the TMPDIR it
// is made in.
const char kViewTemporary[] = "WD_PICTURE_OPEN_TMPDIR";
// Set in the child process the run without xdg-open goes in.
const char kChild[] = "WD_PICTURE_OPEN_CHILD";
// In the child: what the desktop must answer ("refuses" or "opens"), and
// the picture's path.
const char kChildExpects[] = "WD_PICTURE_OPEN_EXPECTS";
const char kChildPicture[] = "WD_PICTURE_OPEN_PATH";

// The result table's series for one picture, as a click on its link makes it.
Series_Play_Info PictureSeries(const RQ_RECORD_INFO &record)
{
    Series_Play_Info info;
    info.local = record.localOrigin;
    info.devId = static_cast<int64_t>(record.deviceId);
    info.channel = record.channel;
    info.files = {record};
    info.playId = CGlobalAppData::Instance()->NewRequestSeq();
    info.picture = 1;
    info.snapshot = 1;
    return info;
}

// A snapshot of the live page on disk, as the local search lists it.
RQ_RECORD_INFO LocalSnapshot(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xFF\xD8\xFF\xE0 snapshot"));
    RQ_RECORD_INFO record;
    std::memset(&record, 0, sizeof record);
    record.deviceId = static_cast<uint64_t>(PlaybackRig::kDevice);
    record.localOrigin = SEARCH_SOURCE_LOCAL;
    record.flag = 1;
    record.recordType = 14;
    FixedText::Copy(record.fileName, path.toUtf8());
    EXPECT_EQ(FixedText::Text(record.fileName), path) << "the path does not fit the record";
    return record;
}

// The boxes run so far, after what was queued for the page has run.
const std::vector<ui::FakeSeams::Box> &BoxesNow()
{
    QCoreApplication::sendPostedEvents();
    return ui::Seams().boxes;
}

} // namespace pictureopen

TEST(PictureOpen, WhatTheDesktopDoesNotOpenIsToldOnceWithWhereItIs)
{
    using namespace pictureopen;
    PlaybackRig rig({});
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    const int64_t ten = LocalCalendarSeconds(CalendarTime{2024, 1, 1, 10, 0, 0}).value_or(-1);
    const std::vector<RQ_RECORD_INFO> pictures = rig.Search(0, ten, ten + 3600, 11);
    ASSERT_EQ(pictures.size(), 1u);
    const RQ_RECORD_INFO device = pictures.front();
    // Relative, as the local index may keep it: the box names it whole.
    ASSERT_TRUE(QDir().mkpath(ui::TreeFile(QStringLiteral("Picture"))));
    const RQ_RECORD_INFO local =
        LocalSnapshot(QDir::current().relativeFilePath(ui::TreeFile(QStringLiteral("Picture/shot.jpg"))));

    struct Row {
        const char *label;
        bool fromDevice;
        bool desktopOpens;
    };
    const Row rows[] = {
        {"a device picture the desktop does not open", true, false},
        {"a device picture the desktop opens", true, true},
        {"a local snapshot the desktop does not open", false, false},
        {"a local snapshot the desktop opens", false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        ui::Seams().opened.clear();
        ui::Seams().boxes.clear();
        ui::Seams().openSucceeds = row.desktopOpens;
        if (!row.desktopOpens)
            ui::Seams().boxAnswers = {QDialog::Accepted};
        rig.page->slot_StartFilePlayback(PictureSeries(row.fromDevice ? device : local));
        ASSERT_TRUE(WaitFor([] { return !ui::Seams().opened.isEmpty(); }, 60000))
            << "the desktop was not asked";
        ASSERT_EQ(ui::Seams().opened.size(), 1);
        const QString path = ui::Seams().opened.front();
        EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
        if (row.fromDevice) {
            EXPECT_TRUE(FileBytes(path) == wdtest::ReadBytes(kSimDisk + kDiskPicture)) << path.toStdString();
        } else {
            EXPECT_EQ(path, ui::TreeFile(QStringLiteral("Picture/shot.jpg")));
        }
        if (row.desktopOpens) {
            EXPECT_TRUE(BoxesNow().empty());
            continue;
        }
        ASSERT_TRUE(WaitFor([] { return !ui::Seams().boxes.empty(); })) << "the operator was not told";
        ASSERT_EQ(BoxesNow().size(), 1u);
        const ui::FakeSeams::Box &box = ui::Seams().boxes.front();
        EXPECT_EQ(box.text,
                  ui::TestText(QString::fromLatin1(row.fromDevice ? kViewedKey : kLocalKey)).arg(path));
        EXPECT_EQ(box.title, ui::TestText(QStringLiteral("System.Prompt")));
        EXPECT_FALSE(box.cancelShown);
        EXPECT_TRUE(QFileInfo::exists(path)) << "the file is where the box says";
    }
}

// The desktop as Qt gives it, on a machine with no xdg-open: each run is a
// child process whose PATH holds no xdg-open. On the offscreen platform Qt
// opens nothing whatever the PATH; on a virtual X screen it looks for a
// launcher on the PATH as on an operator's desktop, and the same run with an
// xdg-open of the test's on the PATH shows that one is taken.
TEST(PictureOpen, WithNoXdgOpenOnThePathTheRealDesktopRefusesAndThePageTells)
{
    using namespace pictureopen;
    if (qEnvironmentVariableIsSet(kChild)) {
        CSeams::SetDesktop(nullptr);
        struct DesktopBack {
            ~DesktopBack() { CSeams::SetDesktop(&ui::Seams()); }
        } desktopBack;
        const bool refuses = qEnvironmentVariable(kChildExpects) == QLatin1String("refuses");
        if (refuses)
            ui::Seams().boxAnswers = {QDialog::Accepted};
        CPlayBackDlg page;
        const QString path = qEnvironmentVariable(kChildPicture);
        page.slot_StartFilePlayback(PictureSeries(LocalSnapshot(path)));
        if (!refuses) {
            EXPECT_TRUE(BoxesNow().empty());
            return;
        }
        ASSERT_TRUE(WaitFor([] { return !ui::Seams().boxes.empty(); })) << "the operator was not told";
        ASSERT_EQ(BoxesNow().size(), 1u);
        EXPECT_EQ(ui::Seams().boxes.front().text, ui::TestText(QString::fromLatin1(kLocalKey)).arg(path));
        return;
    }

    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = bin.filePath(QStringLiteral("opener/xdg-open"));
    const QString asked = bin.filePath(QStringLiteral("asked"));
    ASSERT_TRUE(QDir().mkpath(bin.filePath(QStringLiteral("empty"))));
    ASSERT_TRUE(QDir().mkpath(bin.filePath(QStringLiteral("opener"))));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$WD_ASKED\"\n");
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    struct Run {
        const char *label;
        bool onX;
        bool withOpener;
    };
    const Run runs[] = {
        {"offscreen, no xdg-open", false, false},
        {"virtual X screen, no xdg-open", true, false},
        {"virtual X screen, the test's xdg-open", true, true},
    };
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    QStringList notMade;
    for (const Run &run : runs) {
        SCOPED_TRACE(run.label);
        QProcess server;
        QString display;
        if (run.onX) {
            if (xvfb.isEmpty()) {
                notMade << QString::fromLatin1(run.label);
                continue;
            }
            // The server picks a free display and writes its number once it
            // takes connections.
            server.start(xvfb,
                         {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24")});
            ASSERT_TRUE(server.waitForStarted(-1)) << server.errorString().toStdString();
            while (!server.canReadLine() && server.state() == QProcess::Running)
                server.waitForReadyRead(-1);
            display = QString::fromLatin1(server.readLine().trimmed());
            ASSERT_FALSE(display.isEmpty()) << "the virtual screen did not start";
        }
        QFile::remove(asked);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        env.insert(QString::fromLatin1(kChildExpects),
                   run.withOpener ? QStringLiteral("opens") : QStringLiteral("refuses"));
        env.insert(QStringLiteral("PATH"),
                   bin.filePath(run.withOpener ? QStringLiteral("opener") : QStringLiteral("empty")));
        env.insert(QStringLiteral("WD_ASKED"), asked);
        env.insert(QString::fromLatin1(kChildPicture), bin.filePath(QStringLiteral("shot.jpg")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   run.onX ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        if (run.onX)
            env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        // A session bus that names none: with a screen and no bus, Qt's D-Bus
        // side would have one launched for the screen, which outlives the run.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + bin.filePath(QStringLiteral("no-bus")));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=PictureOpen."
                                    "WithNoXdgOpenOnThePathTheRealDesktopRefusesAndThePageTells")});
        ASSERT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "the run failed in its child process (its output is above)";
        if (run.withOpener) {
            // Started on its own: it writes once the child may have ended.
            EXPECT_TRUE(WaitFor([&] { return QFile(asked).size() > 0; }, 60000))
                << "the xdg-open on the path was not run";
            QFile file(asked);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll().trimmed(),
                      QUrl::fromLocalFile(bin.filePath(QStringLiteral("shot.jpg"))).toEncoded())
                << "not the picture's path";
        }
        if (run.onX) {
            server.terminate();
            ASSERT_TRUE(server.waitForFinished(-1));
        }
    }
    if (!notMade.isEmpty())
        GTEST_SKIP() << "no Xvfb on this machine (scripts/setup installs it): not run: "
                     << notMade.join(QStringLiteral("; ")).toStdString();
}

// A view folder that cannot be made, where TMPDIR names a file or nothing: the
// box names that folder, and nothing is asked of the device. Each row runs in
// a process of its own, which makes the view folder once; its TMPDIR is set
// once the test's own tree is made.
TEST(PictureOpen, AViewFolderThatCannotBeMadeIsNamedInTheBox)
{
    using namespace pictureopen;
    if (qEnvironmentVariableIsSet(kViewTemporary)) {
        PlaybackRig rig({});
        ASSERT_NO_FATAL_FAILURE(rig.Open());
        const int64_t ten = LocalCalendarSeconds(CalendarTime{2024, 1, 1, 10, 0, 0}).value_or(-1);
        const std::vector<RQ_RECORD_INFO> pictures = rig.Search(0, ten, ten + 3600, 11);
        ASSERT_FALSE(pictures.empty());
        const QByteArray temporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", qgetenv(kViewTemporary));
        ui::Seams().boxAnswers = {QDialog::Accepted};
        rig.page->slot_StartFilePlayback(PictureSeries(pictures.front()));
        qputenv("TMPDIR", temporary);
        ASSERT_TRUE(WaitFor([] { return !ui::Seams().boxes.empty(); })) << "the operator was not told";
        ASSERT_EQ(BoxesNow().size(), 1u);
        // Named as it is found on disk, or as TMPDIR gives it.
        const QFileInfo named(qEnvironmentVariable(kViewTemporary));
        EXPECT_EQ(ui::Seams().boxes.front().text,
                  ui::TestText(QString::fromLatin1(kFolderKey))
                      .arg(named.exists() ? named.canonicalFilePath() : named.filePath()));
        EXPECT_EQ(rig.TraceCount("action=start kind=download"), 0u) << "the device was asked";
        EXPECT_TRUE(ui::Seams().opened.isEmpty());
        return;
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString file = scratch.filePath(QStringLiteral("a file"));
    {
        QFile blocker(file);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    for (const QString &temporary : {file, scratch.filePath(QStringLiteral("gone/临时"))}) {
        SCOPED_TRACE(temporary.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kViewTemporary), temporary);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=PictureOpen.AViewFolderThatCannotBeMadeIsNamedInTheBox")});
        ASSERT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "the row failed in its child process (its output is above)";
    }
}
