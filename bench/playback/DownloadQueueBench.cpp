// A 20 MB recording (the framed fixture repeated) downloaded by file through
// the playback page's download queue: the queue's timer starts it through the
// playback handle, the logic's playback module and the build's network
// plug-in write it, progress and the end come back to the page and the queue
// on the GUI thread, and the finished file takes its name once its stop is
// answered. Against the same stream read with recv by a client that speaks
// the protocol itself. Also the GUI thread's CPU time per second of download.
#include "DataCenter.h"
#include "DownloadList.h"
#include "GlobalAppData.h"
#include "LogicMdl.h"
#include "MyListItem.h"
#include "PlayBackDlg.h"
#include "PlaybackDataCenter.h"
#include "PlaybackHandle.h"
#include "SDKManager.h"
#include "SdkStaging.h"
#include "StoredRecordingDevice.h"
#include "TempAppTree.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using benchrecording::BM_PlainReader;
using benchrecording::kDevice;
using benchrecording::kRecordName;
using benchrecording::LocalTime;
using benchrecording::TheDevice;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs the GUI thread's event loop until done() holds (looked at every
// 10 ms) or the deadline passes; the thread sleeps between events.
bool PumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(10);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

// The logic with the device logged in, and a page whose answers come from
// the hub's thread as the main window's message thread hands them over.
struct Page : IPlaybackHost {
    Page() : tree({"User", "Resources", "bin/SDK"})
    {
        if (!wdtest::CopyStagedSdk(tree.filePath(QStringLiteral("bin/SDK")))) {
            std::fprintf(stderr, "cannot copy the build's staged SDK folder\n");
            std::abort();
        }
        CDataCenter::Instance()->SetUser(QStringLiteral("admin"));
        CDataCenter::Instance()->initSettings();
        CSDKManager::Instance()->CreateAllSDKMoudle();
        benchrecording::StoreTheDevice();
        hub = CLogicMdl::GetLogicMdl();
        hub->SetLogicCallback(&Page::Route, this);
        page = std::make_unique<CPlayBackDlg>();
        {
            std::lock_guard<std::mutex> lock(mutex);
            receiver = page.get();
        }
        CPlaybackHandle::Instance()->SetPage(page.get());
        CPlaybackHandle::Instance()->SetHost(this);
        Inner_Msg add;
        add.type = MSG_ADD_DEVICE;
        add.kind = LOGIC_MSG_NOTIFY;
        add.devId = kDevice;
        hub->PushAppMsg(add);
        if (!PumpUntil([] { return CDataCenter::Instance()->GetDevStatus(kDevice) == DEV_STATUS_ONLINE; }, 30000)) {
            std::fprintf(stderr, "the device did not log in\n");
            std::abort();
        }
        storage_config_t storage;
        CDataCenter::Instance()->GetStorageConfig(storage);
        folder = storage.RemoteRecordPath;
    }
    ~Page()
    {
        CPlaybackHandle::Instance()->SetPage(nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex);
            receiver = nullptr;
        }
        page.reset();
        CPlaybackHandle::Instance()->SetHost(nullptr);
        hub->SetLogicCallback(nullptr, nullptr);
        CLogicMdl::DeleteLogicMdl();
        CPlaybackHandle::Uninstace();
        CPlaybackDataCenter::Uninstance();
        CSDKManager::UnInstance();
        CDataCenter::UnInstance();
    }

    void SendLogicMsg(Inner_Msg &msg) override
    {
        msg.seq = CGlobalAppData::Instance()->NewRequestSeq();
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests[msg.seq] = msg;
        }
        hub->PushAppMsg(msg);
    }
    static int Route(Inner_Msg &msg, void *user)
    {
        auto *self = static_cast<Page *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (!self->receiver)
            return 0;
        if (msg.kind == LOGIC_MSG_RESPONSE) {
            auto it = self->requests.find(msg.seq);
            if (it != self->requests.end()) {
                Inner_Msg request = it->second;
                self->requests.erase(it);
                self->receiver->OnLogicMsgAck(request, msg);
            }
        } else if (msg.kind == LOGIC_MSG_NOTIFY && msg.type == MSG_PLAYBACK_RUNTIME) {
            self->receiver->OnLogicMsgNotify(msg);
        }
        return 0;
    }

    TempAppTree tree;
    CLogicMdl *hub = nullptr;
    std::unique_ptr<CPlayBackDlg> page;
    QString folder;
    std::mutex mutex;
    CPlayBackDlg *receiver = nullptr;
    std::map<uint32_t, Inner_Msg> requests;
};

RQ_RECORD_INFO QueueRecord()
{
    RQ_RECORD_INFO record{};
    record.deviceId = kDevice;
    std::strncpy(record.fileName, kRecordName, sizeof record.fileName - 1);
    record.startTime = LocalTime(10, 0, 0);
    record.endTime = LocalTime(10, 10, 0);
    record.fileSize = static_cast<int64_t>(TheDevice().bytes);
    return record;
}

void BM_QueueDownloadByFile(benchmark::State &state)
{
    const size_t bytes = TheDevice().bytes;
    Page page;
    CDownloadList *list = page.page->DownloadList();
    double guiCpu = 0;
    double wall = 0;
    double streamSeconds = 0; // from the start (loading) to the final name
    for (auto _ : state) {
        auto *item = new _DownItem;
        item->byFile = true;
        item->devId = kDevice;
        item->kind = 2;
        item->files = {QueueRecord()};
        const auto started = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuSeconds();
        page.page->InsertDownItem(item);
        const int row = list->count() - 1;
        // Done, and the file under its final name (its stop answered).
        bool loading = false;
        std::chrono::steady_clock::time_point loadingSince;
        const bool done = PumpUntil([&] {
            const int status = list->item(row)->data(34).toInt();
            if (status == 1 && !loading) {
                loading = true;
                loadingSince = std::chrono::steady_clock::now();
            }
            if (status != 3)
                return false;
            const QStringList names = QDir(page.folder).entryList(QDir::Files);
            return !names.isEmpty() && !names.join(' ').contains(QStringLiteral(".part"));
        }, 300000);
        guiCpu += ThreadCpuSeconds() - cpu;
        const auto ended = std::chrono::steady_clock::now();
        wall += std::chrono::duration<double>(ended - started).count();
        if (loading)
            streamSeconds += std::chrono::duration<double>(ended - loadingSince).count();
        if (!done) {
            state.SkipWithError("the download did not end");
            break;
        }
        state.PauseTiming();
        size_t written = 0;
        for (const QFileInfo &file : QDir(page.folder).entryInfoList(QDir::Files)) {
            written += static_cast<size_t>(file.size());
            QFile::remove(file.absoluteFilePath());
        }
        state.ResumeTiming();
        if (written != bytes) {
            state.SkipWithError(("bytes lost: " + std::to_string(written) + " of " + std::to_string(bytes)).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // Includes the wait for the queue's next one-second tick.
    if (wall > 0)
        state.counters["gui_cpu_ms_per_s"] = guiCpu * 1000.0 / wall;
    // Without the wait for the tick that starts it.
    if (streamSeconds > 0)
        state.counters["started_MBps"] =
            static_cast<double>(state.iterations() * bytes) / streamSeconds / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_QueueDownloadByFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReader)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
