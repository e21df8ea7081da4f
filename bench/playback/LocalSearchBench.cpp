// The local record search panel's search on the GUI thread, against a local
// recording index of 100,000 rows: the panel reads the index synchronously
// (SQLite, the files of the found rows looked at) and hands the records to a
// real result table, as the playback page wires them. One search finds 128
// recordings of one channel on one day; the other rows belong to other
// devices, channels and days. The GUI thread's CPU time per search beside
// the wall time; with the table (argument 1) and without it (0), so that the
// index's share shows.
#include "DataCenter.h"
#include "FixedText.h"
#include "LocalRecordSearchWidget.h"
#include "QtBenchMain.h"
#include "SearchResultFrame.h"
#include "StoredDevice.h"
#include "StoryageManager.h"
#include "TempAppTree.h"
#include "ui_RecordSearchPanel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int kIndexRows = 100000;
constexpr int kFoundRows = 128;
constexpr int kDevices = 50;
constexpr int kChannels = 16;
constexpr int64_t kTargetDevice = 1;
constexpr int kTargetChannel = 3;
const QDate kTargetDay(2024, 3, 5);

double GuiThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "local search bench: %s\n", what);
    std::abort();
}

// The run-time tree, the devices of one group, and the index filled in one
// transaction with the rows the local recording writes (manual recordings).
struct Index {
    Index() : tree({"User", "Resources"})
    {
        if (!tree.isValid() || !CDataCenter::Instance()->SetUser(QStringLiteral("admin")))
            Fail("no run-time tree");
        wdtest::StoreGroup(1, 1, "top");
        for (int d = 1; d <= kDevices; ++d) {
            if (!wdtest::StoredDevice(d)
                     .Group(1)
                     .Name(QByteArray("dvr") + QByteArray::number(d))
                     .Address("127.0.0.1")
                     .Channels(kChannels)
                     .Store())
                Fail("device not stored");
        }
        const QString path = CStoryageManager::Instance()->Procedure().DatabasePath();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
            db.setDatabaseName(path);
            if (!db.open() || !db.transaction())
                Fail("index not opened");
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO ManualRecord (devID,ip,channelNo,startTime,endTime,"
                                          "recordType,fileSize,fileDriver,filePath) VALUES(?,?,?,?,?,?,?,?,?)"));
            const int64_t dayStart = QDateTime(kTargetDay, QTime(0, 0)).toSecsSinceEpoch();
            int found = 0;
            for (int i = 0; i < kIndexRows; ++i) {
                const bool target = i % (kIndexRows / kFoundRows) == 0 && found < kFoundRows;
                int64_t device = 1 + i % kDevices;
                int channel = (i / kDevices) % kChannels;
                int64_t start = dayStart + (i % 600) * 120 - 30 * 86400 + (i / 600) % 60 * 86400;
                QString file = QStringLiteral("/nonexistent/%1.h264").arg(i);
                if (target) {
                    device = kTargetDevice;
                    channel = kTargetChannel;
                    start = dayStart + found * 600;
                    file = files.filePath(QStringLiteral("%1.h264").arg(found));
                    QFile made(file);
                    if (!made.open(QIODevice::WriteOnly) || made.write("x", 1) != 1)
                        Fail("file not made");
                    ++found;
                } else if (device == kTargetDevice && channel == kTargetChannel) {
                    channel = kTargetChannel + 1;
                }
                insert.addBindValue(static_cast<qlonglong>(device));
                insert.addBindValue(QStringLiteral("127.0.0.1"));
                insert.addBindValue(channel);
                insert.addBindValue(static_cast<qlonglong>(start));
                insert.addBindValue(static_cast<qlonglong>(start + 300));
                insert.addBindValue(4);
                insert.addBindValue(1);
                insert.addBindValue(QStringLiteral("/"));
                insert.addBindValue(file);
                if (!insert.exec())
                    Fail(insert.lastError().text().toLocal8Bit().constData());
            }
            if (found != kFoundRows || !db.commit())
                Fail("index not filled");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    }
    TempAppTree tree;
    QTemporaryDir files;
};

void BM_LocalSearch128Of100k(benchmark::State &state)
{
    static Index index;
    CLocalRecordSearchWidget panel;
    CSearchResultFrame frame(nullptr);
    const bool withTable = state.range(0) != 0;
    int listed = 0;
    QObject::connect(&panel, &CLocalRecordSearchWidget::sig_InsertRecords,
                     [&listed](const RQ_Record_Result_Info &result) { listed = result.count; });
    if (withTable) {
        QObject::connect(&panel, &CLocalRecordSearchWidget::sig_ClearResult, &frame,
                         &CSearchResultFrame::slot_ClearResult);
        QObject::connect(&panel, &CLocalRecordSearchWidget::sig_InsertRecords, &frame,
                         &CSearchResultFrame::slot_InsertRecords);
        QObject::connect(&panel, &CLocalRecordSearchWidget::sig_Searched, &frame,
                         &CSearchResultFrame::slot_onSearched);
    }
    panel.Form().m_calendar->setSelectedDate(kTargetDay);
    panel.Form().m_deviceTree->setCurrentItem(panel.ChannelItem(kTargetDevice, kTargetChannel));
    if (!panel.Form().m_deviceTree->currentItem())
        Fail("no channel item");
    double cpu = 0;
    for (auto _ : state) {
        const double before = GuiThreadCpuSeconds();
        panel.slot_btnSearch();
        cpu += GuiThreadCpuSeconds() - before;
        if (listed != kFoundRows || (withTable && frame.table()->rowCount() != kFoundRows))
            state.SkipWithError("not every recording was listed");
    }
    state.counters["gui_cpu_ms"] = benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_LocalSearch128Of100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The index closes its database while the application object lives.
const benchmain::AtEnd g_closeIndex([] { CStoryageManager::Uninstance(); });
