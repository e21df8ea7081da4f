// A recording and a snapshot made on the live page against the device
// simulator are found by the playback page's local record search panel, with
// the panel's preselected record type for recordings; the recording plays in
// a playback pane and the snapshot opens on the desktop.
#include "LiveWindow.h"

#include "KQSDKRecords.h"
#include "LocalRecordSearchWidget.h"
#include "MyToolBox.h"
#include "OpratingCell.h"
#include "PictureButton.h"
#include "PlayBackDlg.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "SearchResultFrame.h"
#include "StoryageManager.h"
#include "ui_RecordSearchPanel.h"
#include "UiHarness.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <limits>

using namespace apptest;

namespace {

class LocalRecordsFromLive : public LiveStorageWindow
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveStorageWindow::SetUp());
        ArrangeAndOpen();
    }

    // The one file of a folder, once there.
    static QString OneFile(const QString &folder)
    {
        QString path;
        WaitFor([&] {
            const QStringList names = QDir(folder).entryList(QDir::Files);
            if (names.size() == 1)
                path = folder + QLatin1Char('/') + names.front();
            return !path.isEmpty();
        });
        return path;
    }

    // The index's row of path, as the live page wrote it.
    bool IndexedRow(const QString &path, bool snapshot, RQ_RECORD_INFO &row) const
    {
        constexpr int kMost = 16;
        RQ_QUERY_RECORD query{};
        query.snapshots = snapshot ? 1 : 0;
        query.deviceId = static_cast<uint64_t>(devId);
        query.channel = 1;
        query.endTime = std::numeric_limits<int64_t>::max();
        query.recordType = snapshot ? 14 : 4;
        query.maxResults = kMost;
        RQ_RECORD_INFO found[kMost];
        const int count = CStoryageManager::Instance()->SearchRecordFile(query, found, kMost);
        for (int i = 0; i < count; ++i)
            if (QString::fromUtf8(found[i].fileName, qstrnlen(found[i].fileName, sizeof found[i].fileName)) == path) {
                row = found[i];
                return true;
            }
        return false;
    }
};

TEST_F(LocalRecordsFromLive, TheLivePagesRecordingAndSnapshotAreFound)
{
    QTreeWidgetItem *channel = ChannelItem(1);
    ASSERT_NE(channel, nullptr);
    DoubleClick(channel);
    ASSERT_TRUE(WaitForPicture(0));
    ui::Click(Display()->GetHWND(0), Display()->GetHWND(0)->rect().center());
    ASSERT_EQ(CGlobalAppData::Instance()->activeWnd, 0);

    ClickTool("ViewPane.Capture");
    const QString shot = OneFile(Pictures());
    ASSERT_FALSE(shot.isEmpty());
    ClickTool("ViewPane.AllRecord");
    const QString record = OneFile(Records());
    ASSERT_FALSE(record.isEmpty());
    // About three seconds of the stream (a four-second fixture), so that the
    // file plays on past the local panel's first report, a second after it starts.
    const qint64 threeSeconds = QFileInfo(QString::fromStdString(simArgs.back())).size() * 3 / 4;
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(record).size() > threeSeconds; })) << "the recording does not grow";
    ClickTool("ViewPane.StopAllRecord");
    RQ_RECORD_INFO recordRow{};
    RQ_RECORD_INFO shotRow{};
    ASSERT_TRUE(WaitFor([&] { return IndexedRow(record, false, recordRow); })) << "the recording is not indexed";
    ASSERT_TRUE(WaitFor([&] { return IndexedRow(shot, true, shotRow); })) << "the snapshot is not indexed";

    // The playback page, its local record entry open.
    QToolButton *tab = nullptr;
    for (QToolButton *button : window->findChildren<QToolButton *>(QStringLiteral("tabpage_PlayBack")))
        if (button->window() == window.get())
            tab = button;
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    CPlayBackDlg *page = window->PlayBackDlg();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    CLocalRecordSearchWidget *panel = page->LocalRecordPage();
    ASSERT_EQ(panel->window(), page);
    page->ToolBox()->setCurrentItem(1);
    ASSERT_TRUE(panel->isVisible());
    CSearchResultFrame *frame = page->SearchResultFrame();
    QTreeWidgetItem *item = panel->ChannelItem(devId, 1);
    ASSERT_NE(item, nullptr);
    panel->Form().m_deviceTree->setCurrentItem(item);
    // The result table's rows, and the Play link of its first.
    auto rows = [&] { return frame->table()->rowCount(); };
    auto playFirstRow = [&] {
        auto *cell = qobject_cast<COpratingCell *>(frame->table()->cellWidget(0, 2));
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell->playButton(), Qt::LeftButton);
    };

    // Recordings, manual preselected, on the recording's day: the search
    // shows the table with the one recording, which plays in the active pane
    // with the local position moving the pane's progress slider.
    panel->Form().m_calendar->setSelectedDate(QDateTime::fromSecsSinceEpoch(recordRow.startTime).date());
    EXPECT_EQ(panel->RecordTypeCode(), 4);
    QTest::mouseClick(panel->Form().m_btnSearch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame)) << "the search did not show its result";
    ASSERT_EQ(rows(), 1);
    CViewPane *panes = page->ViewPane();
    const int pane = CGlobalAppData::Instance()->activePlaybackWnd.load();
    QWidget *progress = ui::Find<QWidget>(panes, QStringLiteral("m_fileTypeWidget"));
    ASSERT_NE(progress, nullptr);
    auto *slider = progress->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    // Each report with the slider's value right after the page took it.
    struct Report {
        int pane;
        unsigned long position;
        int slider;
    };
    std::vector<Report> reports;
    // The first report of a position past the file's first picture pauses
    // it there, so that the file stays open for what follows. (A file paused
    // before it got past its first picture rightly stays at 0.)
    QToolButton *pause = ui::Find<QToolButton>(panes, QStringLiteral("m_playBtn"));
    bool paused = false;
    QObject::connect(panel, &CLocalRecordSearchWidget::sig_setWndPose, page,
                     [&](int at, ulong position, bool) {
                         reports.push_back({at, position, slider->value()});
                         if (position > 0 && !paused) {
                             paused = true;
                             QTest::mouseClick(pause, Qt::LeftButton);
                         }
                     });
    playFirstRow();
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
    ASSERT_NE(wnd, nullptr);
    int64_t playId = 0;
    {
        auto lock = wnd->Lock();
        ASSERT_EQ(wnd->state, CPlayWndInfo::STATE_FILE_PLAYBACK);
        playId = wnd->playId;
    }
    Series_Play_Info series;
    ASSERT_EQ(CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(playId), series), 0);
    ASSERT_EQ(series.files.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(series.files[0].fileName), record);
    auto moved = [&] {
        return std::find_if(reports.begin(), reports.end(), [](const Report &r) { return r.position > 0; });
    };
    ASSERT_TRUE(WaitFor([&] { return moved() != reports.end(); })) << "reports: " << reports.size();
    EXPECT_EQ(moved()->pane, pane);
    EXPECT_EQ(moved()->slider, static_cast<int>(moved()->position)) << "the slider did not take the position";
    EXPECT_TRUE(WaitFor([&] {
        return ShowsVideo(panes->GetHWND(pane)->grab().toImage().convertToFormat(QImage::Format_RGB32));
    })) << "the recording shows no picture";
    QTest::mouseClick(ui::Find<QToolButton>(panes, QStringLiteral("m_stopBtn")), Qt::LeftButton);
    {
        auto lock = wnd->Lock();
        ASSERT_EQ(wnd->state, CPlayWndInfo::STATE_IDLE);
    }

    // Pictures: the snapshot's row opens it on the desktop, by its absolute
    // path.
    QRadioButton *pictures = panel->Form().m_radioPicture;
    QTest::mouseClick(pictures, Qt::LeftButton, {}, QPoint(8, pictures->height() / 2));
    ASSERT_EQ(panel->RecordTypeCode(), 14);
    panel->Form().m_calendar->setSelectedDate(QDateTime::fromSecsSinceEpoch(shotRow.startTime).date());
    QTest::mouseClick(panel->Form().m_btnSearch, Qt::LeftButton);
    ASSERT_EQ(rows(), 1);
    ui::Seams().opened.clear();
    playFirstRow();
    EXPECT_TRUE(WaitFor([&] { return ui::Seams().opened.contains(QFileInfo(shot).absoluteFilePath()); }))
        << "opened: " << ui::Seams().opened.join(QLatin1Char(' ')).toStdString();
}

} // namespace
