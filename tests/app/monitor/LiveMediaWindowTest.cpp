// The live page's snapshot, recording and sound controls against the device
// simulator: the files they write, where they write them, and the pane flags,
// buttons and messages the sound button changes.
#include "LiveWindow.h"

#include "DisplayWidget.h"
#include "FixedText.h"
#include "KQSDKRecords.h"
#include "PlaybackHandle.h"
#include "StoryageManager.h"
#include "UiHarness.h"
#include "WindowTokens.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>

using namespace apptest;

namespace {

// The files of a folder, by name.
QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Whether this process holds the file open.
bool HeldOpen(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (fds.hasNext())
        if (QFileInfo(fds.next()).symLinkTarget() == target)
            return true;
    return false;
}

// The window open with the operator's folders of the test's own.
class LiveMedia : public LiveStorageWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveStorageWindow::SetUp());
        ArrangeAndOpen();
    }

    // The operator's click on the pane.
    void Activate(int pane) const
    {
        QWidget *surface = Display()->GetHWND(pane);
        ui::Click(surface, surface->rect().center());
        ASSERT_EQ(CGlobalAppData::Instance()->activeWnd, pane);
    }

    // Double-clicks the channel with the pane active, waits for its video and
    // makes the pane active again (an open moves on to the next pane).
    void OpenInPane(int channel, int pane)
    {
        Activate(pane);
        QTreeWidgetItem *item = ChannelItem(channel);
        ASSERT_NE(item, nullptr);
        DoubleClick(item);
        ASSERT_TRUE(WaitForPicture(pane)) << "no picture in pane " << pane;
        Activate(pane);
    }

    // The operator's right click on the pane, choosing the menu entry of key.
    void MenuChoice(int pane, const char *key)
    {
        ui::Seams().menuChoices = {ui::TestText(QLatin1String(key))};
        const size_t before = ui::Seams().menus.size();
        QWidget *surface = Display()->GetHWND(pane);
        ui::Click(surface, surface->rect().center(), Qt::RightButton);
        ASSERT_EQ(ui::Seams().menus.size(), before + 1) << "no menu";
        ASSERT_TRUE(ui::Seams().menuChoices.empty()) << "the menu has no " << key;
    }

    void Rename(const char *name)
    {
        CDataCenter::Instance()->UpdateDevFields(devId, [&](DeviceInfoFields &f) { FixedText::Copy(f.name, name); });
    }

    // The one new file of the folder whose name matches pattern.
    QString WaitForNewFile(const QString &folder, const QStringList &before, const QString &pattern)
    {
        QString found;
        const QRegularExpression shape(QRegularExpression::anchoredPattern(pattern));
        WaitFor([&] {
            for (const QString &name : Files(folder))
                if (!before.contains(name) && shape.match(name).hasMatch())
                    found = name;
            return !found.isEmpty();
        });
        return found;
    }

    // The paths of the store's index of local snapshots (kind 14, taken by
    // the operator) or manual recordings of the channel.
    QStringList Indexed(bool snapshots, int channel) const
    {
        constexpr int kMost = 16;
        RQ_QUERY_RECORD query{};
        query.snapshots = snapshots ? 1 : 0;
        query.deviceId = static_cast<uint64_t>(devId);
        query.channel = channel;
        query.endTime = std::numeric_limits<int64_t>::max();
        query.recordType = snapshots ? 14 : 4;
        query.maxResults = kMost;
        RQ_RECORD_INFO found[kMost];
        const int count = CStoryageManager::Instance()->SearchRecordFile(query, found, kMost);
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << QString::fromUtf8(found[i].fileName, qstrnlen(found[i].fileName, sizeof found[i].fileName));
        return paths;
    }

    bool ChannelRecords(int channel) const
    {
        return CDataCenter::Instance()->GetLocalRecord(ChannelKey(devId, channel));
    }

    static CPlayWndInfo *Pane(int pane) { return CGlobalAppData::Instance()->GetPlayWndInfo(pane); }
    static bool AudioOn(int pane)
    {
        auto lock = Pane(pane)->Lock();
        return Pane(pane)->audioOn != 0;
    }
    static bool Recording(int pane)
    {
        auto lock = Pane(pane)->Lock();
        return Pane(pane)->recording != 0;
    }

    // What the operator reads: the pane's recording mark and the status line.
    bool RecordMarkShown(int pane) const
    {
        QWidget *paneWidget = Display()->GetHWND(pane);
        while (paneWidget && !paneWidget->inherits("CMonitorWidget"))
            paneWidget = paneWidget->parentWidget();
        const auto *mark = paneWidget ? paneWidget->findChild<QLabel *>(QStringLiteral("RecordMark")) : nullptr;
        return mark && mark->isVisible();
    }
    QString StatusLine() const
    {
        const auto *line = window->findChild<QLabel *>(QStringLiteral("m_statusLine"));
        return line ? line->text() : QString();
    }
};

TEST_F(LiveMedia, SnapshotsAndRecordingsTakeTheirNamesAndStayInTheirFolders)
{
    ASSERT_NO_FATAL_FAILURE(OpenInPane(1, 0));

    // The stored name as it is, and names that try to leave the folder.
    const struct
    {
        const char *stored;
        const char *part;
    } rows[] = {
        {"dvr1", "dvr1"},
        {"../up/dvr1", "___up_dvr1"},
        {"..", "__"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        Rename(row.stored);
        const QString part = QRegularExpression::escape(QLatin1String(row.part));

        const QStringList pictures = Files(Pictures());
        ClickTool("ViewPane.Capture");
        const QString shot =
            WaitForNewFile(Pictures(), pictures, QStringLiteral("\\[RealCapture\\]\\[%1_2\\]\\d{8}_\\d{6}\\.jpg").arg(part));
        ASSERT_FALSE(shot.isEmpty()) << Files(Pictures()).join(QLatin1Char(' ')).toStdString();
        // Indexed once written.
        const QString shotPath = Pictures() + QLatin1Char('/') + shot;
        EXPECT_TRUE(WaitFor([&] { return Indexed(true, 1).contains(shotPath); }));
        EXPECT_TRUE(WaitFor([&] { return StatusLine().contains(shot); })) << StatusLine().toStdString();
        const QImage picture(shotPath);
        EXPECT_EQ(picture.size(), QSize(352, 288));
        EXPECT_TRUE(ShowsVideo(picture)) << "the snapshot holds no video";

        const QStringList records = Files(Records());
        ClickTool("ViewPane.AllRecord");
        const QString record =
            WaitForNewFile(Records(), records, QStringLiteral("00_%1_2_\\d{8}_\\d{6}\\.h264").arg(part));
        ASSERT_FALSE(record.isEmpty()) << Files(Records()).join(QLatin1Char(' ')).toStdString();
        const QString path = Records() + QLatin1Char('/') + record;
        EXPECT_TRUE(WaitFor([&] { return ChannelRecords(1) && Recording(0); }));
        EXPECT_TRUE(WaitFor([&] { return QFileInfo(path).size() > 20000; })) << "the recording does not grow";
        EXPECT_TRUE(HeldOpen(path));
        ClickTool("ViewPane.StopAllRecord");
        EXPECT_TRUE(WaitFor([&] { return !ChannelRecords(1) && !Recording(0); }));
        EXPECT_FALSE(HeldOpen(path)) << "the stopped recording is still open";
        EXPECT_TRUE(WaitFor([&] { return Indexed(false, 1).contains(path); })) << "the recording is not indexed";
    }
    // Only these files, nothing beside or above the folders.
    EXPECT_EQ(Files(Pictures()).size(), std::size(rows));
    EXPECT_EQ(Files(Records()).size(), std::size(rows));
    EXPECT_EQ(QDir(m_folders.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("pictures"), QStringLiteral("records")}));
}

TEST_F(LiveMedia, TheMenuRecordsAChannelAndTheRecordingPlaysBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenInPane(2, 1));

    ASSERT_NO_FATAL_FAILURE(MenuChoice(1, "Dis.Start Record"));
    const QString record = WaitForNewFile(Records(), {}, QStringLiteral("00_dvr1_3_\\d{8}_\\d{6}\\.h264"));
    ASSERT_FALSE(record.isEmpty()) << Files(Records()).join(QLatin1Char(' ')).toStdString();
    const QString path = Records() + QLatin1Char('/') + record;
    EXPECT_TRUE(WaitFor([&] { return ChannelRecords(2) && Recording(1); }));
    EXPECT_TRUE(WaitFor([&] { return RecordMarkShown(1); })) << "the recording pane shows no mark";
    EXPECT_FALSE(RecordMarkShown(0));
    EXPECT_TRUE(WaitFor([&] { return StatusLine().contains(QLatin1String("Tip.Recording started")); }))
        << StatusLine().toStdString();
    // Some seconds of video: the recording starts at a key frame.
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(path).size() > 100000; }, 60000)) << "the recording does not grow";
    ASSERT_NO_FATAL_FAILURE(MenuChoice(1, "Dis.Stop Record"));
    EXPECT_TRUE(ui::Seams().menus.back().contains(ui::TestText(QStringLiteral("Dis.Stop Record"))));
    EXPECT_TRUE(WaitFor([&] { return !ChannelRecords(2) && !Recording(1); }));
    EXPECT_TRUE(WaitFor([&] { return !RecordMarkShown(1); })) << "the mark stays after the recording";
    EXPECT_TRUE(WaitFor([&] { return StatusLine().contains(QLatin1String("Tip.Recording stopped")); }))
        << StatusLine().toStdString();
    EXPECT_FALSE(HeldOpen(path)) << "the stopped recording is still open";
    EXPECT_TRUE(WaitFor([&] { return Indexed(false, 2).contains(path); })) << "the recording is not indexed";
    const qint64 size = QFileInfo(path).size();
    EXPECT_TRUE(ShowsVideo(PaneImage(1))) << "stopping the recording stopped the video";

    // The file plays through the staged play plug-in on a playback port
    // (playback window 0's), into an idle pane's surface.
    EXPECT_FALSE(ShowsVideo(PaneImage(3)));
    Series_Play_Info local;
    local.local = 1;
    local.window = 0;
    local.windowToken = WindowTokens::Register(Display()->GetHWND(3));
    RQ_RECORD_INFO file{};
    FixedText::Copy(file.fileName, QFile::encodeName(path));
    local.files = {file};
    ASSERT_TRUE(CPlaybackHandle::Instance()->StartLocSeriesPlayback(local, true));
    const bool played = WaitForPicture(3);
    CPlaybackHandle::Instance()->ClosePlaybackByWnd(0);
    EXPECT_TRUE(played) << "the recording shows no picture";
    EXPECT_EQ(QFileInfo(path).size(), size) << "the stopped recording was written to";
}

TEST_F(LiveMedia, OnlyOnePaneHasSoundAndItsButtonShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenInPane(0, 0));
    ASSERT_NO_FATAL_FAILURE(OpenInPane(1, 1));
    QToolButton *audio = ToolButton("ViewPane.Audio");
    ASSERT_NE(audio, nullptr);
    QSlider *volume = nullptr;
    for (QSlider *slider : Display()->Container()->findChildren<QSlider *>())
        if (slider->isVisibleTo(Display()->Container()))
            volume = slider;
    ASSERT_NE(volume, nullptr);

    // Pane 1 is active: its sound on; the volume the port reports comes back
    // as a message and shows on the toolbar.
    volume->setValue(3);
    ClickTool("ViewPane.Audio");
    EXPECT_TRUE(AudioOn(1));
    EXPECT_FALSE(AudioOn(0));
    EXPECT_TRUE(audio->isChecked());
    EXPECT_TRUE(WaitFor([&] { return volume->value() == 10; })) << "no volume came back: " << volume->value();

    // Pane 0's sound takes over: pane 1 falls silent.
    Activate(0);
    EXPECT_TRUE(WaitFor([&] { return !audio->isChecked(); })) << "pane 0's button shows pane 1's sound";
    ClickTool("ViewPane.Audio");
    EXPECT_TRUE(AudioOn(0));
    EXPECT_FALSE(AudioOn(1));
    EXPECT_TRUE(audio->isChecked());

    // Back on pane 1 its button is off; pane 0 switches its own sound off.
    Activate(1);
    EXPECT_TRUE(WaitFor([&] { return !audio->isChecked(); }));
    Activate(0);
    EXPECT_TRUE(WaitFor([&] { return audio->isChecked(); }));
    ClickTool("ViewPane.Audio");
    EXPECT_FALSE(AudioOn(0));
    EXPECT_FALSE(AudioOn(1));
    EXPECT_FALSE(audio->isChecked());

    // While a talk runs, the button only goes off. A talk needs a microphone,
    // which the test machine lacks: the talking device is set as a started
    // talk sets it.
    CGlobalAppData::Instance()->talkDevId = devId;
    ClickTool("ViewPane.Audio");
    EXPECT_FALSE(AudioOn(0));
    EXPECT_FALSE(audio->isChecked());
    CGlobalAppData::Instance()->talkDevId = 0;

    // Sound is offered for channels below the device's audio channel count;
    // the simulator has sound on all of them, so one beyond is made here.
    EXPECT_TRUE(audio->isEnabled());
    {
        auto lock = Pane(0)->Lock();
        Pane(0)->belowBound = 0;
    }
    Display()->refreshWndStatus(Pane(0));
    EXPECT_FALSE(audio->isEnabled()) << "a channel without sound offers the sound button";
}

} // namespace
