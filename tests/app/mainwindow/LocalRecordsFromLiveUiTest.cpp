// A recording and a snapshot made on the live page against the device
// simulator are found by the playback page's local record search panel, with
// the panel's preselected record type for recordings.
#include "LiveWindow.h"

#include "KQSDKRecords.h"
#include "LocalRecordSearchWidget.h"
#include "PictureButton.h"
#include "StoryageManager.h"
#include "UiHarness.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <limits>

using namespace apptest;

namespace {

class LocalRecordsFromLive : public LiveWindow
{
protected:
    void SetUp() override
    {
        LiveWindow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_folders.isValid());
        QSettings user(CAppPaths::UserFolder(QStringLiteral("admin"), true) + QStringLiteral("/Config.ini"),
                       QSettings::IniFormat);
        user.setValue(QStringLiteral("Storage/PicturePath"), Pictures());
        user.setValue(QStringLiteral("Storage/HandleRecordPath"), Records());
        user.setValue(QStringLiteral("Storage/PicBMP"), 0);
        user.sync();
        ASSERT_EQ(user.status(), QSettings::NoError);
    }

    QString Pictures() const { return m_folders.filePath(QStringLiteral("pictures")); }
    QString Records() const { return m_folders.filePath(QStringLiteral("records")); }

    void ClickTool(const char *key) const
    {
        const QString text = ui::TestText(QLatin1String(key));
        QToolButton *found = nullptr;
        for (QToolButton *button : Display()->Container()->findChildren<QToolButton *>())
            if (button->text() == text)
                found = button;
        ASSERT_NE(found, nullptr) << key;
        ASSERT_TRUE(found->isEnabled()) << key;
        ui::Click(found, found->rect().center());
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

    QTemporaryDir m_folders;
};

TEST_F(LocalRecordsFromLive, TheLivePagesRecordingAndSnapshotAreFound)
{
    Open();
    if (HasFatalFailure())
        return;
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
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(record).size() > 20000; })) << "the recording does not grow";
    ClickTool("ViewPane.StopAllRecord");
    RQ_RECORD_INFO recordRow{};
    RQ_RECORD_INFO shotRow{};
    ASSERT_TRUE(WaitFor([&] { return IndexedRow(record, false, recordRow); })) << "the recording is not indexed";
    ASSERT_TRUE(WaitFor([&] { return IndexedRow(shot, true, shotRow); })) << "the snapshot is not indexed";

    CLocalRecordSearchWidget panel;
    ASSERT_TRUE(ui::ShowAt(panel));
    QSignalSpy inserted(&panel, &CLocalRecordSearchWidget::sig_InsertRecords);
    QTreeWidgetItem *item = panel.ChannelItem(devId, 1);
    ASSERT_NE(item, nullptr);
    panel.Form().m_deviceTree->setCurrentItem(item);
    auto found = [&] {
        std::vector<QString> names;
        if (inserted.isEmpty())
            return names;
        const auto result = inserted.takeFirst().at(0).value<RQ_Record_Result_Info>();
        for (int i = 0; result.records && i < result.count; ++i)
            names.push_back(QString::fromUtf8((*result.records)[static_cast<size_t>(i)].fileName));
        return names;
    };

    // Recordings, manual preselected, on the recording's day.
    panel.Form().m_calendar->setSelectedDate(QDateTime::fromSecsSinceEpoch(recordRow.startTime).date());
    EXPECT_EQ(panel.RecordTypeCode(), 4);
    QTest::mouseClick(panel.Form().m_btnSearch, Qt::LeftButton);
    EXPECT_EQ(found(), std::vector<QString>{record});

    QRadioButton *pictures = panel.Form().m_radioPicture;
    QTest::mouseClick(pictures, Qt::LeftButton, {}, QPoint(8, pictures->height() / 2));
    ASSERT_EQ(panel.RecordTypeCode(), 14);
    panel.Form().m_calendar->setSelectedDate(QDateTime::fromSecsSinceEpoch(shotRow.startTime).date());
    QTest::mouseClick(panel.Form().m_btnSearch, Qt::LeftButton);
    EXPECT_EQ(found(), std::vector<QString>{shot});
}

} // namespace
