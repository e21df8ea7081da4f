// Playback delivery through the logic's playback module against a plain
// socket reader, in the same run and from the same simulated device: a 20 MB
// recording (the framed fixture repeated) downloaded by time into a file
// through the module (hub request, the build's network plug-in, libLinkCore's
// playback stream, the session's file), from the start request to the end
// report and the stop; and the same stream read with recv by a client that
// speaks the protocol itself. Bytes per second of both; their ratio is the
// module's share of the socket's rate.
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "LogicMdl.h"
#include "PlaybackDataCenter.h"
#include "PlaybackSession.h"
#include "SDKManager.h"
#include "SdkStaging.h"
#include "StoredRecordingDevice.h"
#include "TempAppTree.h"
#include "TestThreads.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

using benchrecording::BM_PlainReader;
using benchrecording::kDevice;
using benchrecording::LocalTime;
using benchrecording::TheDevice;

// What the hub hands to the application: the end reports and answers.
struct Messages {
    static int Callback(Inner_Msg &msg, void *user)
    {
        auto *self = static_cast<Messages *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (msg.type == MSG_PLAYBACK_RUNTIME && msg.kind == LOGIC_MSG_NOTIFY && msg.channel == PB_NOTIFY_POSITION
            && msg.value == CPlaybackSession::kEndValue)
            self->ended.push_back(static_cast<uint32_t>(msg.devId));
        if (msg.type == MSG_PLAYBACK_RUNTIME && msg.kind == LOGIC_MSG_NOTIFY
            && msg.channel == PB_NOTIFY_DOWNLOAD_STALLED)
            self->stalled.push_back(static_cast<uint32_t>(msg.devId));
        if (msg.kind == LOGIC_MSG_RESPONSE)
            self->answers.push_back(msg);
        return 0;
    }
    bool Ended(uint32_t playId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(ended.begin(), ended.end(), playId) != ended.end()
            || std::find(stalled.begin(), stalled.end(), playId) != stalled.end();
    }
    bool Answer(uint32_t seq, int32_t &result)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Inner_Msg &m : answers)
            if (m.seq == seq) {
                result = m.result;
                return true;
            }
        return false;
    }
    std::mutex mutex;
    std::vector<uint32_t> ended;
    std::vector<uint32_t> stalled;
    std::vector<Inner_Msg> answers;
};

// A run-time tree with the build's bin/SDK, the hub with the device logged in.
struct Logic {
    Logic() : tree({"User", "Resources", "bin/SDK"})
    {
        if (!wdtest::CopyStagedSdk(tree.filePath(QStringLiteral("bin/SDK")))) {
            std::fprintf(stderr, "cannot copy the build's staged SDK folder\n");
            std::abort();
        }
        CDataCenter::Instance()->SetUser(QStringLiteral("admin"));
        CSDKManager::Instance()->CreateAllSDKMoudle();
        if (!CSDKManager::Instance()->GetNetSDK(PluginFamily::Own)) {
            std::fprintf(stderr, "the build has not staged the network plug-in\n");
            std::abort();
        }
        benchrecording::StoreTheDevice();
        hub = CLogicMdl::GetLogicMdl();
        hub->SetLogicCallback(Messages::Callback, &messages);
        Inner_Msg add;
        add.type = MSG_ADD_DEVICE;
        add.kind = LOGIC_MSG_NOTIFY;
        add.devId = kDevice;
        hub->PushAppMsg(add);
        if (!WaitUntil([] { return CDataCenter::Instance()->GetDevStatus(kDevice) == DEV_STATUS_ONLINE; })) {
            std::fprintf(stderr, "the device did not log in\n");
            std::abort();
        }
    }
    ~Logic()
    {
        hub->SetLogicCallback(nullptr, nullptr);
        CLogicMdl::DeleteLogicMdl();
        CPlaybackDataCenter::Uninstance();
        CSDKManager::UnInstance();
        CDataCenter::UnInstance();
    }

    // Sends a request; its answer's result, or -1000 when none came.
    int32_t Ask(int32_t type, uint32_t playId, int32_t kind, const std::string &text = std::string())
    {
        Inner_Msg msg;
        msg.type = type;
        msg.kind = LOGIC_MSG_REQUEST;
        msg.seq = ++seq;
        msg.channel = static_cast<int32_t>(playId);
        msg.param = kind;
        std::strncpy(msg.text, text.c_str(), sizeof msg.text - 1);
        hub->PushAppMsg(msg);
        int32_t result = -1000;
        const uint32_t sent = msg.seq;
        WaitUntil([&] { return messages.Answer(sent, result); });
        return result;
    }

    TempAppTree tree;
    QTemporaryDir out;
    Messages messages;
    CLogicMdl *hub = nullptr;
    uint32_t seq = 0;
};

size_t FileSize(const QString &path)
{
    return static_cast<size_t>(QFileInfo(path).size());
}

void BM_ModuleDownloadByTime(benchmark::State &state)
{
    const size_t bytes = TheDevice().bytes;
    Logic logic;
    const QString target = logic.out.filePath(QStringLiteral("by time.h264"));
    double streamSeconds = 0;
    for (auto _ : state) {
        // A fresh play id each time: the end report of an earlier download
        // under the same id would end the wait at once.
        Time_Play_Info info;
        info.playId = CGlobalAppData::Instance()->NewRequestSeq();
        info.begin = info.position = LocalTime(10, 0, 0);
        info.end = LocalTime(10, 10, 0);
        info.devId = kDevice;
        info.channel = 0;
        info.window = -1;
        CPlaybackDataCenter::Instance()->AddTimePlayInfo(info.playId, info);
        const int32_t started = logic.Ask(MSG_START_PLAYBACK, info.playId, CPlaybackSession::KIND_TIME_DOWNLOAD,
                                          target.toStdString());
        if (started != 0) {
            state.SkipWithError(("start refused: " + std::to_string(started)).c_str());
            break;
        }
        const auto answered = std::chrono::steady_clock::now();
        const bool ended = WaitUntil([&] { return logic.messages.Ended(info.playId); }, std::chrono::minutes(5));
        streamSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - answered).count();
        const int32_t stopped =
            logic.Ask(MSG_STOP_PLAYBACK, info.playId, CPlaybackSession::KIND_TIME_DOWNLOAD);
        if (!ended || stopped != 0) {
            state.SkipWithError("no end reported, or the stop refused");
            break;
        }
        state.PauseTiming();
        const size_t written = FileSize(target);
        QFile::remove(target);
        state.ResumeTiming();
        if (written != bytes) {
            state.SkipWithError(("bytes lost: " + std::to_string(written) + " of " + std::to_string(bytes)).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // From the start's answer to the end report: the stream alone, without
    // the requests' trips through the hub.
    if (streamSeconds > 0)
        state.counters["stream_MBps"] =
            static_cast<double>(state.iterations() * bytes) / streamSeconds / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_ModuleDownloadByTime)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReader)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
