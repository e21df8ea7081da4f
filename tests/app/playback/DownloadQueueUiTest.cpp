// The download queue the playback page owns, offscreen, downloading the
// simulator's record files through the playback handle and the logic.

#include "PlaybackRig.h"

#include "CalendarTime.h"
#include "ChinesePadding.h"
#include "DownloadList.h"
#include "DownloadListItem.h"
#include "ReferenceTool.h"
#include "ResultCodes.h"
#include "ui_DownloadListItem.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cwchar>

#include <sys/stat.h>
#include <unistd.h>

using namespace pbtest;

namespace {

int64_t LocalTime(int y, int mo, int d, int h, int mi, int s)
{
    return LocalCalendarSeconds(CalendarTime{y, mo, d, h, mi, s}).value_or(-1);
}

const int64_t kTen = LocalTime(2024, 1, 1, 10, 0, 0);
const char kSmallFile[] = "/2024-01-01/001/10.10.00-10.10.04[M][@2][0].h264";
const char kBigFile[] = "/2024-01-01/001/10.20.00-10.20.06[A][@3][0].h264";
const char kPicture[] = "/2024-01-01/001/10.30.00[A][@6][0].jpg";

// One entry per file, as the result table makes them.
_DownItem *FileEntry(const RQ_RECORD_INFO &record, int channel = 0)
{
    auto *item = new _DownItem;
    item->byFile = true;
    item->devId = PlaybackRig::kDevice;
    item->channel = channel;
    item->kind = 2;
    item->files = {record};
    return item;
}

RQ_RECORD_INFO RecordNamed(const std::vector<RQ_RECORD_INFO> &records, const char *name)
{
    const QString wanted = QFileInfo(QString::fromUtf8(name)).fileName();
    for (const RQ_RECORD_INFO &r : records)
        if (QFileInfo(QString::fromUtf8(r.fileName)).fileName() == wanted)
            return r;
    ADD_FAILURE() << "no record " << name;
    return RQ_RECORD_INFO{};
}

CDownloadListItem *RowOf(CDownloadList *list, int row)
{
    return qobject_cast<CDownloadListItem *>(list->item(row));
}

int StatusOf(CDownloadList *list, int row)
{
    CMyListItem *item = list->item(row);
    return item ? item->data(34).toInt() : -1;
}

QString PercentOf(CDownloadList *list, int row)
{
    return RowOf(list, row)->form()->m_lbPercentage->text();
}

QStringList FolderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The codec ffprobe finds in a file's first stream; empty when it refuses it.
std::string ProbedCodec(const QString &path)
{
    const auto out = RunReference(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("0"), QStringLiteral("-show_entries"),
                                   QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                                   QStringLiteral("csv=p=0"), path});
    return out ? out->trimmed().toStdString() : std::string();
}

// ---- Files under their names --------------------------------------------------

struct FileCase
{
    const char *label;
    int family;
    int recordFormat;
    const char *file;
    QByteArray deviceName;
    const char *expected;
};

void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.label;
}

class DownloadFiles : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(DownloadFiles, AFileLandsHashEqualUnderItsName)
{
    const FileCase &c = GetParam();
    PlaybackRig rig({c.family, c.recordFormat, {}, {}});
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    _DEVICE_INFO info = *CDeviceRef(CDataCenter::Instance()->GetDevcInfo(PlaybackRig::kDevice)).get();
    FixedText::Copy(info.name, c.deviceName);
    ASSERT_EQ(CDataCenter::Instance()->EditDevInfo(info.id, &info), 0);
    const bool picture = QString::fromLatin1(c.file).endsWith(QLatin1String(".jpg"));
    const auto records = rig.Search(0, kTen, kTen + 3600, picture ? 11 : 0);
    CDownloadList *list = rig.page->DownloadList();
    ASSERT_TRUE(rig.page->InsertDownItem(FileEntry(RecordNamed(records, c.file))));
    ASSERT_EQ(list->count(), 1);
    const QString expected = rig.folder + QLatin1Char('/') + QString::fromUtf8(c.expected);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(expected); })) << FolderFiles(rig.folder).join(' ').toStdString();
    const QString camera = c.deviceName.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromUtf8(c.deviceName);
    EXPECT_EQ(RowOf(list, 0)->form()->m_lbCamera->text(), camera + QStringLiteral(":1"));
    EXPECT_EQ(StatusOf(list, 0), 3);
    EXPECT_EQ(PercentOf(list, 0), QStringLiteral("100%"));
    EXPECT_EQ(RowOf(list, 0)->form()->m_ProgressBar->value(), 1000);
    EXPECT_TRUE(FileBytes(expected) == wdtest::ReadBytes(kSimDisk + c.file));
    EXPECT_EQ(ProbedCodec(expected), picture ? "mjpeg" : "h264") << "a player reads it";
    EXPECT_EQ(FolderFiles(rig.folder), QStringList{QString::fromUtf8(c.expected)}) << "no partial file stays";
    EXPECT_EQ(rig.TraceCount("action=stop kind=download"), 1u);
    EXPECT_FALSE(RowOf(list, 0)->form()->m_btnStop->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Queue, DownloadFiles,
    ::testing::Values(
        FileCase{"Raw", 0, 0, kSmallFile, "Gate", "00_Gate_1_20240101_101000.h264"},
        // The stream is no AVI file: the name says what it holds.
        FileCase{"AviFormat", 0, 1, kSmallFile, "Gate", "00_Gate_1_20240101_101000.h264"},
        FileCase{"RawOnlyFamily", 4, 1, kSmallFile, "Gate", "04_Gate_1_20240101_101000.h264"},
        FileCase{"Picture", 0, 1, kPicture, "Gate", "00_Gate_1_20240101_103000.jpg"},
        FileCase{"Nameless", 0, 0, kSmallFile, "", "00_127.0.0.1_1_20240101_101000.h264"},
        FileCase{"OutsideNames", 0, 0, kSmallFile, "../up/down", "00____up_down_1_20240101_101000.h264"}),
    [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.label); });

// ---- The queue ------------------------------------------------------------------

class DownloadQueue : public ::testing::Test
{
protected:
    void Open(std::vector<std::string> simArgs = {})
    {
        rig = std::make_unique<PlaybackRig>(PlaybackRig::Options{0, 0, simArgs, {}});
        ASSERT_NO_FATAL_FAILURE(rig->Open());
        records = rig->Search(0, kTen, kTen + 3600);
        ASSERT_GE(records.size(), 3u);
        list = rig->page->DownloadList();
    }
    void TearDown() override { rig.reset(); }

    // A position of a row's download, as the logic reports it.
    void FeedPosition(int row, int64_t value)
    {
        _DownItem *entry = list->GetMapInfobyItem(row);
        ASSERT_NE(entry, nullptr);
        Inner_Msg pose;
        pose.type = MSG_PLAYBACK_RUNTIME;
        pose.channel = 3;
        pose.param = 2;
        pose.devId = static_cast<int64_t>(entry->playId);
        pose.value = value;
        rig->Notify(pose);
    }

    std::unique_ptr<PlaybackRig> rig;
    std::vector<RQ_RECORD_INFO> records;
    CDownloadList *list = nullptr;
};

TEST_F(DownloadQueue, ATimeRangeEntryShowsItsRowAndSavesItsRange)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    PlaybackRig::AddDevice(40, "dvr1", "127.0.0.2", 1);
    auto *offline = new _DownItem;
    offline->devId = 40;
    offline->channel = 2;
    offline->startTime = LocalTime(2024, 3, 5, 9, 7, 0);
    offline->endTime = LocalTime(2024, 3, 5, 10, 0, 0);
    offline->kind = 3;
    rig->page->InsertDownItem(offline);
    CDownloadListItem *row = RowOf(list, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->form()->m_lbCamera->text(), QStringLiteral("dvr1:3"));
    EXPECT_EQ(row->form()->m_lbSartTime->text(), QStringLiteral("2024.3.5 9:7:0"));
    EXPECT_EQ(row->form()->m_lbEndTime->text(), QStringLiteral("2024.3.5 10:0:0"));
    EXPECT_EQ(PercentOf(list, 0), ui::TestText(QStringLiteral("Playback.Waiting")));
    EXPECT_FALSE(row->form()->m_btnStop->isEnabled());

    // A range of the logged-in device's second channel: its one file.
    auto *range = new _DownItem;
    range->devId = PlaybackRig::kDevice;
    range->channel = 1;
    range->startTime = kTen;
    range->endTime = kTen + 4;
    range->kind = 3;
    rig->page->InsertDownItem(range);
    const QString expected = rig->folder + QStringLiteral("/00_dvr1_2_20240101_100000.h264");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(expected); }));
    EXPECT_TRUE(FileBytes(expected) == wdtest::ReadBytes(kSimDisk + "/2024-01-01/002/10.00.00-10.00.04[R][@4][0].h264"));
    EXPECT_EQ(StatusOf(list, 1), 3);
    EXPECT_EQ(StatusOf(list, 0), 0) << "the offline device's entry still waits";
}

TEST_F(DownloadQueue, OneAtATimeRefusedStartsRetryAndBlockedChannelsWait)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    PlaybackRig::AddDevice(40, "offline", "127.0.0.2", 1);
    auto *offline = FileEntry(records[0]);
    offline->devId = 40;
    rig->page->InsertDownItem(offline);
    for (int i = 0; i < 3; ++i)
        rig->page->InsertDownItem(FileEntry(records[static_cast<size_t>(i)]));
    // The device refuses the first start: the entry waits and is tried again.
    ASSERT_TRUE(rig->sim.Command("dvr1 refuse-downloads 1"));
    ASSERT_TRUE(rig->sim.WaitForTrace("action=refuse count=1"));
    int mostLoading = 0;
    ASSERT_TRUE(WaitFor([&] {
        int loading = 0;
        for (int i = 0; i < list->count(); ++i)
            loading += StatusOf(list, i) == 1 ? 1 : 0;
        mostLoading = std::max(mostLoading, loading);
        return StatusOf(list, 1) == 3 && StatusOf(list, 2) == 3 && StatusOf(list, 3) == 3;
    }, 60000));
    // Small files finish between two looks at the rows, so the device's own
    // record decides: no download starts while another is still running.
    EXPECT_LE(mostLoading, 1) << "one download at a time";
    int running = 0;
    int mostRunning = 0;
    for (const std::string &line : rig->sim.TraceLines()) {
        if (line.find("action=start kind=download") != std::string::npos &&
            line.find("result=100") != std::string::npos)
            mostRunning = std::max(mostRunning, ++running);
        else if (line.find("action=end kind=download") != std::string::npos ||
                 line.find("action=stop kind=download") != std::string::npos)
            running = 0;
    }
    EXPECT_EQ(mostRunning, 1) << "one download at a time";
    EXPECT_EQ(StatusOf(list, 0), 0) << "the offline device's entry waits";
    EXPECT_EQ(rig->TraceCount("refused"), 1u);
    EXPECT_EQ(rig->TraceCount("action=start kind=download"), 4u) << "the refused start was tried again";

    // A channel playing from the device in a pane blocks; from the local store not.
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlaybackWndInfo(0);
    ASSERT_NE(pane, nullptr);
    {
        auto lock = pane->Lock();
        pane->state = CPlayWndInfo::STATE_DEVICE_PLAYBACK;
        pane->devId = PlaybackRig::kDevice;
        pane->channel = 0;
    }
    rig->page->InsertDownItem(FileEntry(records[1]));
    const size_t starts = rig->TraceCount("action=start kind=download");
    // Two ticks pass without a start.
    int ticks = 0;
    QObject counter;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &counter, [&] { ++ticks; });
    tick.start(1000);
    ASSERT_TRUE(WaitFor([&] { return ticks >= 2; }));
    EXPECT_EQ(StatusOf(list, 4), 0);
    EXPECT_EQ(rig->TraceCount("action=start kind=download"), starts);
    {
        auto lock = pane->Lock();
        pane->state = CPlayWndInfo::STATE_FILE_PLAYBACK;
    }
    EXPECT_TRUE(WaitFor([&] { return StatusOf(list, 4) == 3; }));
    {
        auto lock = pane->Lock();
        pane->state = CPlayWndInfo::STATE_IDLE;
    }
}

// In English each row reads as its progress: a download that has not
// started is waiting, a finished one at 100 %.
TEST_F(DownloadQueue, InEnglishEachRowReadsAsItsProgress)
{
    ui::UseLanguage(QStringLiteral("English"));
    ASSERT_NO_FATAL_FAILURE(Open());
    PlaybackRig::AddDevice(40, "offline", "127.0.0.2", 1);
    auto *waiting = FileEntry(records[0]);
    waiting->devId = 40;
    rig->page->InsertDownItem(waiting);
    rig->page->InsertDownItem(FileEntry(records[0]));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 1) == 3; }));
    const auto rowText = [&](int row) {
        return RowOf(list, row)->form()->m_lbComplete->text() + PercentOf(list, row);
    };
    EXPECT_EQ(rowText(0), QStringLiteral("Progress:Waiting"));
    EXPECT_EQ(rowText(1), QStringLiteral("Progress:100%"));
}

TEST_F(DownloadQueue, ProgressGrowsAndFedPositionsShowAsTheyShould)
{
    ASSERT_NO_FATAL_FAILURE(Open({"--record-pace", "1000000"}));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
    // Every position the row shows, taken as the bar moves: a busy thread
    // handles several reports between two looks at the row.
    QStringList seen;
    const QMetaObject::Connection watch = QObject::connect(
        RowOf(list, 0)->form()->m_ProgressBar, &QProgressBar::valueChanged, list,
        [&] { seen.push_back(PercentOf(list, 0)); });
    const bool done = WaitFor([&] { return StatusOf(list, 0) == 3; }, 60000);
    QObject::disconnect(watch);
    ASSERT_TRUE(done) << seen.join(' ').toStdString();
    ASSERT_GE(seen.size(), 3) << seen.join(' ').toStdString();
    EXPECT_EQ(seen.back(), QStringLiteral("100%"));
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].chopped(1).toDouble(), seen[i - 1].chopped(1).toDouble()) << seen.join(' ').toStdString();

    // Positions fed as the logic reports them, of a download the device
    // feeds nothing: no report of its own comes between them, however late
    // this machine gets to the data already on its way.
    ASSERT_TRUE(rig->sim.Command("dvr1 stall-next-download"));
    ASSERT_TRUE(rig->sim.WaitForTrace("action=stall-next"));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 1) == 1; }));
    ASSERT_TRUE(rig->sim.WaitForTrace("stalled"));
    ASSERT_NO_FATAL_FAILURE(FeedPosition(1, 455));
    ASSERT_TRUE(WaitFor([&] { return PercentOf(list, 1) == QStringLiteral("45.5%"); }));
    EXPECT_EQ(RowOf(list, 1)->form()->m_ProgressBar->value(), 455);
    ASSERT_NO_FATAL_FAILURE(FeedPosition(1, 10001));
    ASSERT_NO_FATAL_FAILURE(FeedPosition(1, 456));
    ASSERT_TRUE(WaitFor([&] { return PercentOf(list, 1) == QStringLiteral("45.6%"); }))
        << "reports keep their order; 10001 changed nothing";
    EXPECT_EQ(StatusOf(list, 1), 1);
    EXPECT_EQ(RowOf(list, 1)->form()->m_ProgressBar->value(), 456);
}

TEST_F(DownloadQueue, StopResumeAndDeleteAsTheOperatorDoes)
{
    ASSERT_NO_FATAL_FAILURE(Open({"--record-pace", "200000"}));
    // Held running: the device feeds the first two downloads nothing (the
    // last is fed), however slowly this machine gets to the next step.
    ASSERT_TRUE(rig->sim.Command("dvr1 stall-next-download"));
    ASSERT_TRUE(rig->sim.WaitForTrace("action=stall-next"));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kSmallFile)));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 1; }));
    ASSERT_TRUE(rig->sim.WaitForTrace("action=start kind=download"));
    EXPECT_EQ(rig->TraceCount("stalled"), 1u);
    ASSERT_TRUE(rig->sim.Command("dvr1 stall-next-download"));
    ASSERT_TRUE(rig->sim.WaitForTrace("action=stall-next", 2));

    // Stop: "Stop", its stop reaches the device and its partial file goes.
    QToolButton *stop = RowOf(list, 0)->form()->m_btnStop;
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(StatusOf(list, 0), 2);
    EXPECT_EQ(PercentOf(list, 0), ui::TestText(QStringLiteral("Playback.Stop")));
    ASSERT_TRUE(rig->sim.WaitForTrace("action=stop kind=download"));
    ASSERT_TRUE(WaitFor([&] { return list->IsDownloading() && StatusOf(list, 1) == 1; })) << "the next one starts";
    EXPECT_TRUE(WaitFor([&] { return !FolderFiles(rig->folder).contains(
                                          QStringLiteral("00_dvr1_1_20240101_101000.h264.part")); }));

    // Delete the row above the running one: progress still reaches its row.
    QTest::mousePress(RowOf(list, 0)->form()->m_btnDelete, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return list->count() == 2; }));
    EXPECT_EQ(StatusOf(list, 0), 1);
    EXPECT_EQ(list->CurrentDownloadRow(), 0);
    ASSERT_NO_FATAL_FAILURE(FeedPosition(0, 321));
    ASSERT_TRUE(WaitFor([&] { return PercentOf(list, 0) == QStringLiteral("32.1%"); })) << "progress after the delete";

    // Deleting the loading row: stopped, then gone after a second, no question.
    const size_t stops = rig->TraceCount("action=stop kind=download");
    QTest::mousePress(RowOf(list, 0)->form()->m_btnDelete, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return list->count() == 1; }));
    EXPECT_GE(rig->TraceCount("action=stop kind=download"), stops + 1);
    // The last entry starts and ends under the name the deleted one would have had.
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 3; }, 60000));
    EXPECT_TRUE(WaitFor([&] {
        return FolderFiles(rig->folder) == QStringList{QStringLiteral("00_dvr1_1_20240101_102000.h264")};
    }));
}

TEST_F(DownloadQueue, AStoppedResumedEntryStartsAgainUnderTheSameName)
{
    ASSERT_NO_FATAL_FAILURE(Open({"--record-pace", "200000"}));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 1; }));
    QToolButton *stop = RowOf(list, 0)->form()->m_btnStop;
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_EQ(StatusOf(list, 0), 2);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(StatusOf(list, 0), 0);
    EXPECT_EQ(PercentOf(list, 0), ui::TestText(QStringLiteral("Playback.Waiting")));
    const QString name = QStringLiteral("00_dvr1_1_20240101_102000.h264");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(rig->folder + QLatin1Char('/') + name); }, 60000));
    EXPECT_EQ(FolderFiles(rig->folder), QStringList{name});
    EXPECT_EQ(rig->TraceCount("action=start kind=download"), 2u);
}

// The first run's stop is answered only after the resumed run started under
// the same name: the answer ends the first run's file alone, and the resumed
// run's file takes the name.
TEST_F(DownloadQueue, ALateStopAnswerLeavesTheResumedRunsFile)
{
    ASSERT_NO_FATAL_FAILURE(Open({"--record-pace", "200000"}));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 1; }));
    const uint64_t first = list->GetMapInfobyItem(0)->playId;
    rig->HoldAnswers([first](const Inner_Msg &request) {
        return request.type == MSG_STOP_PLAYBACK && static_cast<uint32_t>(request.channel) == first;
    });
    QToolButton *stop = RowOf(list, 0)->form()->m_btnStop;
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rig->HeldCount() == 1; })) << "the stop was not answered";
    QTest::mouseClick(stop, Qt::LeftButton);
    // The resumed run writes before the first run's answer comes.
    ASSERT_TRUE(WaitFor([&] {
        return StatusOf(list, 0) == 1 && list->GetMapInfobyItem(0)->playId != first &&
            PercentOf(list, 0).endsWith(QLatin1Char('%'));
    }));
    rig->ReleaseHeld();
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 3; }, 60000));
    const QString name = QStringLiteral("00_dvr1_1_20240101_102000.h264");
    ASSERT_TRUE(WaitFor([&] { return FolderFiles(rig->folder) == QStringList{name}; }))
        << FolderFiles(rig->folder).join(' ').toStdString();
    EXPECT_TRUE(FileBytes(rig->folder + QLatin1Char('/') + name) == wdtest::ReadBytes(kSimDisk + kBigFile));
}

// ---- Nothing lost ------------------------------------------------------------------

TEST_F(DownloadQueue, ALostDownloadFailsWithoutFilesAndLeavesEarlierOnesAlone)
{
    ASSERT_NO_FATAL_FAILURE(Open({"--record-pace", "200000"}));
    const QString name = rig->folder + QStringLiteral("/00_dvr1_1_20240101_102000.h264");
    ASSERT_TRUE(QDir().mkpath(rig->folder));
    {
        QFile earlier(name);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier file");
    }
    struct Loss
    {
        const char *command;
        const char *traced;
    };
    QSignalSpy reports(rig->page.get(), &CPlayBackDlg::sig_FlushDownLoadStatus);
    int row = 0;
    for (const Loss &loss : {Loss{"dvr1 stall-downloads", "action=stall kind"}, Loss{"dvr1 drop-downloads", "action=drop"}}) {
        SCOPED_TRACE(loss.command);
        // Held running after its first blocks, however slowly this machine
        // gets to the loss: it cannot end first.
        ASSERT_TRUE(rig->sim.Command("dvr1 stall-next-download 65536"));
        ASSERT_TRUE(rig->sim.WaitForTrace("action=stall-next", row + 1));
        rig->page->InsertDownItem(FileEntry(RecordNamed(records, kBigFile)));
        ASSERT_TRUE(WaitFor([&] { return StatusOf(list, row) == 1 && PercentOf(list, row).endsWith('%'); }));
        const ulong playId = list->GetMapInfobyItem(row)->playId;
        ASSERT_TRUE(rig->sim.Command(loss.command));
        ASSERT_TRUE(rig->sim.WaitForTrace(loss.traced));
        // Nothing arrives for the stall time of the logic's clock. A block
        // still on its way when the clock moves counts as fresh, so the clock
        // moves on again until the stall shows.
        ASSERT_TRUE(WaitFor([&] {
            if (StatusOf(list, row) == 4)
                return true;
            rig->Advance(31, 0);
            return false;
        }));
        EXPECT_EQ(PercentOf(list, row), ui::TestText(QStringLiteral("Playback.Failed")));
        // The page reports the loss with the text of a playback notification.
        const auto failure = std::find_if(reports.begin(), reports.end(), [&](const QList<QVariant> &report) {
            return report.at(0).value<ulong>() == playId && report.at(1).toInt() == 4;
        });
        ASSERT_NE(failure, reports.end());
        EXPECT_EQ(failure->at(2).toString(), ConvertPlaybackNotify());
        EXPECT_TRUE(WaitFor([&] { return FolderFiles(rig->folder) == QStringList{QFileInfo(name).fileName()}; }))
            << FolderFiles(rig->folder).join(' ').toStdString();
        ++row;
    }
    EXPECT_EQ(FileBytes(name), std::vector<uint8_t>({'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f',
                                                     'i', 'l', 'e'}));
}

TEST_F(DownloadQueue, ASecondDownloadOfADoneFileTakesTheNextName)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const QString first = QStringLiteral("00_dvr1_1_20240101_101000.h264");
    const QString second = QStringLiteral("00_dvr1_1_20240101_101000_2.h264");
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kSmallFile)));
    rig->page->InsertDownItem(FileEntry(RecordNamed(records, kSmallFile)));
    ASSERT_TRUE(WaitFor([&] { return FolderFiles(rig->folder) == QStringList({first, second}); }, 60000))
        << FolderFiles(rig->folder).join(' ').toStdString();
    const std::vector<uint8_t> original = wdtest::ReadBytes(kSimDisk + kSmallFile);
    EXPECT_TRUE(FileBytes(rig->folder + '/' + first) == original);
    EXPECT_TRUE(FileBytes(rig->folder + '/' + second) == original);
    // Deleting a done row keeps its file.
    QTest::mousePress(RowOf(list, 0)->form()->m_btnDelete, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return list->count() == 1; }));
    EXPECT_EQ(FolderFiles(rig->folder), QStringList({first, second}));
}

TEST(DownloadFolder, AFolderThatCannotBeWrittenFailsAtOnceWithItsMessage)
{
    // A file where the folder should be stops even the superuser.
    const QString blocker = ui::TreeFile(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PlaybackRig rig({0, 0, {}, blocker + QStringLiteral("/downloads")});
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    const auto records = rig.Search(0, kTen, kTen + 3600);
    ASSERT_FALSE(records.empty());
    CDownloadList *list = rig.page->DownloadList();
    QStringList messages;
    QObject::connect(list, &CDownloadList::sig_downLoadMessage,
                     [&](int, const QString &text) { messages.push_back(text); });
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {QDialog::Accepted, QDialog::Accepted};
    rig.page->InsertDownItem(FileEntry(records[0]));
    rig.page->InsertDownItem(FileEntry(records[1]));
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 4 && StatusOf(list, 1) == 4; }));
    // Named by the folder, for the operator to look at.
    const QString text = ui::TestText(QStringLiteral("Playback.The download folder %1 cannot be written to."))
                             .arg(blocker + "/downloads");
    EXPECT_EQ(messages, QStringList({text, text}));
    // The operator is told in a box for each, once the queue has moved on.
    ASSERT_TRUE(WaitFor([&] { return ui::Seams().boxes.size() == 2; }));
    for (const auto &box : ui::Seams().boxes) {
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.title, ui::TestText(QStringLiteral("System.Prompt")));
    }
    EXPECT_EQ(RowOf(list, 0)->toolTip(), text);
    EXPECT_EQ(PercentOf(list, 0), ui::TestText(QStringLiteral("Playback.Failed")));
    EXPECT_FALSE(list->IsDownloading());
    EXPECT_EQ(rig.TraceCount("action=start kind=download"), 0u);
}

// ---- Folders named beyond ASCII, the C library in "C" ---------------------------

// Set in the child process a row runs in.
const char kUnderCLocale[] = "WD_DOWNLOAD_ROW_UNDER_C_LOCALE";
// The name kSmallFile downloads to, and its partial file's.
const char kSmallName[] = "00_dvr1_1_20240101_101000.h264";
const int kSmallPartBytes = static_cast<int>(sizeof kSmallName - 1 + sizeof ".part" - 1);

enum class Outcome { Lands, RefusedThenLands, FailsAtOnce };

struct NamedFolderCase
{
    const char *label;
    // Where the folder goes below the tree's "录像 下载": kBelow below it,
    // kFileInstead a regular file in its place, kLoneSurrogate a name with
    // half a character Qt cannot name on disk.
    enum Place { kBelow, kFileInstead, kLoneSurrogate } place;
    // Chinese characters pad the folder so that the partial file's path
    // takes this many bytes in UTF-8 (0: no padding); the plug-in is handed
    // at most 255 and a terminating zero.
    int partBytes;
    Outcome outcome;
    const char *message; // the text the operator is told (of the folder), FailsAtOnce only
};

void PrintTo(const NamedFolderCase &c, std::ostream *os)
{
    *os << c.label;
}

class DownloadUnderCLocale : public ::testing::TestWithParam<NamedFolderCase>
{
};

// Qt's start sets the C library's locale from the environment: under
// LC_ALL=C it cannot write a Chinese character, as on a machine whose
// Chinese locale is not installed. Every path still reaches the disk and the
// plug-in as Qt names files.
TEST_P(DownloadUnderCLocale, TheFileLandsInItsFolderOrTheEntryFailsAtOnce)
{
    const NamedFolderCase &c = GetParam();
    if (!qEnvironmentVariableIsSet(kUnderCLocale)) {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QString::fromLatin1(kUnderCLocale), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
        ASSERT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << "the row failed in its child process (its output is above)";
        return;
    }
    {
        char out[MB_LEN_MAX];
        std::mbstate_t state{};
        ASSERT_EQ(std::wcrtomb(out, L'\u5f55', &state), static_cast<size_t>(-1))
            << "the C library writes Chinese here: the row would prove nothing";
    }
    const QString base = ui::TreeFile(QStringLiteral("录像 下载"));
    QString folder = base;
    if (c.place == NamedFolderCase::kFileInstead) {
        QFile file(base);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    if (c.partBytes > 0) {
        const int used = static_cast<int>(base.toUtf8().size()) + 1 + kSmallPartBytes;
        folder = ChinesePadding(base, c.partBytes - used);
        if (folder.isEmpty())
            GTEST_SKIP() << "the test's tree alone takes " << used << " bytes: no path of " << c.partBytes
                         << " bytes can be made below it";
        ASSERT_EQ((folder + QLatin1Char('/') + QLatin1String(kSmallName) + QStringLiteral(".part")).toUtf8().size(),
                  c.partBytes);
    }
    PlaybackRig rig({0, 0, {}, folder});
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    if (c.place == NamedFolderCase::kLoneSurrogate) {
        // As the settings page applies what was typed in its field: the
        // files cannot hold half a character, the settings in memory do.
        folder += QChar(0xD800) + QStringLiteral("x");
        SYSTEM_CONFIG settings = CDataCenter::Instance()->GetSettings();
        settings.storage.RemoteRecordPath = folder;
        CDataCenter::Instance()->ApplySettings(settings, false);
    }
    const auto records = rig.Search(0, kTen, kTen + 3600);
    CDownloadList *list = rig.page->DownloadList();
    QStringList messages;
    QObject::connect(list, &CDownloadList::sig_downLoadMessage,
                     [&](int, const QString &text) { messages.push_back(text); });
    QSignalSpy reports(rig.page.get(), &CPlayBackDlg::sig_FlushDownLoadStatus);
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {QDialog::Accepted};
    if (c.outcome == Outcome::RefusedThenLands) {
        ASSERT_TRUE(rig.sim.Command("dvr1 refuse-downloads 1"));
        ASSERT_TRUE(rig.sim.WaitForTrace("action=refuse count=1"));
    }
    ASSERT_TRUE(rig.page->InsertDownItem(FileEntry(RecordNamed(records, kSmallFile))));

    if (c.outcome == Outcome::FailsAtOnce) {
        ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 4; })) << PercentOf(list, 0).toStdString();
        QString text = ui::TestText(QString::fromUtf8(c.message));
        if (text.contains(QLatin1String("%1")))
            text = text.arg(folder);
        EXPECT_EQ(messages, QStringList{text});
        ASSERT_TRUE(WaitFor([&] { return !ui::Seams().boxes.empty(); })) << "the operator is told in a box";
        EXPECT_EQ(ui::Seams().boxes.front().text, text);
        EXPECT_EQ(PercentOf(list, 0), ui::TestText(QStringLiteral("Playback.Failed")));
        EXPECT_FALSE(list->IsDownloading());
        EXPECT_EQ(rig.TraceCount("action=start kind=download"), 0u) << "nothing is asked of the device";
        // Not another folder either, named as Qt would replace the half character.
        EXPECT_FALSE(QFileInfo::exists(base + QChar(0xFFFD) + QStringLiteral("x")));
        return;
    }
    // The plug-in was handed the folder's UTF-8 name: the file is there, under
    // those bytes, whole, once its stop is answered.
    const QByteArray expected = folder.toUtf8() + '/' + kSmallName;
    ASSERT_TRUE(WaitFor([&] { return StatusOf(list, 0) == 4 || QFileInfo::exists(QString::fromUtf8(expected)); },
                        60000))
        << PercentOf(list, 0).toStdString();
    EXPECT_EQ(StatusOf(list, 0), 3);
    EXPECT_TRUE(wdtest::ReadBytes(expected.toStdString()) == wdtest::ReadBytes(kSimDisk + kSmallFile))
        << expected.toStdString();
    EXPECT_EQ(FolderFiles(folder), QStringList{QString::fromLatin1(kSmallName)}) << "no partial file stays";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    EXPECT_TRUE(ui::Seams().boxes.empty());
    const bool refused = c.outcome == Outcome::RefusedThenLands;
    EXPECT_EQ(rig.TraceCount("action=start kind=download"), refused ? 2u : 1u);
    // The refused start showed "Waiting" and was tried again.
    const bool waited = std::any_of(reports.begin(), reports.end(), [](const QList<QVariant> &report) {
        return report.at(1).toInt() == 0 && report.at(2).toString() == ui::TestText(QStringLiteral("Playback.Waiting"));
    });
    EXPECT_EQ(waited, refused);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DownloadUnderCLocale,
    ::testing::Values(
        NamedFolderCase{"ChineseFolder", NamedFolderCase::kBelow, 0, Outcome::Lands, ""},
        // A name a tenth inside the plug-in's bound.
        NamedFolderCase{"ChineseFolderNearestThePluginsBound", NamedFolderCase::kBelow, 230, Outcome::Lands, ""},
        NamedFolderCase{"ARefusedStartWaitsAndIsTriedAgain", NamedFolderCase::kBelow, 0, Outcome::RefusedThenLands,
                        ""},
        // Guard: a file where the folder should be stops even the superuser.
        NamedFolderCase{"GuardAFileWhereTheFolderShouldBe", NamedFolderCase::kFileInstead, 0, Outcome::FailsAtOnce,
                        "Playback.The download folder %1 cannot be written to."},
        NamedFolderCase{"ANameTheDiskCannotTake", NamedFolderCase::kLoneSurrogate, 0, Outcome::FailsAtOnce,
                        "Playback.The download folder %1 cannot be written to."},
        // Fits the start request, not the plug-in's buffer: a tenth over it.
        NamedFolderCase{"ANameLongerThanThePluginTakes", NamedFolderCase::kBelow, 282, Outcome::FailsAtOnce,
                        "Playback.The download path is too long"}),
    [](const ::testing::TestParamInfo<NamedFolderCase> &info) { return std::string(info.param.label); });

} // namespace
