// The alarm pages under a flood, on a copy of the staged tree with the
// administrator logged in (real log database, offscreen widgets):
// - BM_AlarmBurstThroughDispatch: 10,000 alarm notifications routed by the
//   dispatch on a message thread of their own, their row signals queued to
//   the alarm panel and the ticker as the main window connects them; the
//   GUI thread's CPU time per entry (row, log write, ticker line, the trims
//   the burst sets off) and the burst's wall time.
// - BM_AlarmTabRebuild: the shown tab rebuilt from the panel's list of 499
//   motion entries, the most the list holds before its trim.
// - BM_AlarmTrim: the entry that brings the list to 500 and the trim it
//   starts, until the trim thread has handed 250 entries back.
// - BM_AlarmLogInsert: one alarm log insert alone.
#include "AlarmNoticeBar.h"
#include "AlarmNoticeWidget.h"
#include "AppMsgDispatch.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "QtBenchMain.h"
#include "ShellStage.h"
#include "StoredDevice.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace {

constexpr int kBurstEntries = 10000;
constexpr int kBenchDeviceId = 1;
constexpr int kBenchChannels = 16;
constexpr qint64 kBenchStartTime = 1780000000;

CShellStage &AlarmStage()
{
    static CShellStage stage(QStringLiteral(WD_STAGE_ROOT));
    return stage;
}

// The logged-in administrator with one device the rows name.
bool AlarmBenchReady(benchmark::State &state)
{
    static const bool ready = [] {
        if (!AlarmStage().IsValid()
            || CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), AlarmStage().Password()) != 0)
            return false;
        return wdtest::StoredDevice(kBenchDeviceId)
            .Name("Gate")
            .Address("10.0.0.1")
            .Channels(kBenchChannels)
            .AlarmInputs(4)
            .Store();
    }();
    if (!ready)
        state.SkipWithError("no staged tree or the login was refused");
    return ready;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

uint32_t MotionEntry(int n)
{
    Prompt_Info values;
    values.lDeviceID = kBenchDeviceId;
    values.nChannel = static_cast<quint8>(n % kBenchChannels);
    values.nAlarmType = 1;
    values.bAlarm = 1;
    values.tTime = kBenchStartTime + n;
    return CGlobalAppData::Instance()->CreatePromptInfo(values);
}

void BM_AlarmBurstThroughDispatch(benchmark::State &state)
{
    if (!AlarmBenchReady(state))
        return;
    double guiSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        CAppMsgDispatch dispatch;
        CAlarmNoticeWidget panel;
        CAlarmNoticeBar ticker;
        panel.show();
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_InsertAlarmInfo, &ticker,
                         &CAlarmNoticeBar::slot_InsertOneAlarmToTalbe);
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_InsertAlarmInfo, &panel,
                         &CAlarmNoticeWidget::slot_InsertOneAlarmToTalbe);
        int delivered = 0;
        QObject::connect(&dispatch, &CAppMsgDispatch::sig_InsertAlarmInfo, &panel, [&](long) { ++delivered; });
        QApplication::processEvents();

        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        std::thread messages([&] {
            // Motion, alarm input, video loss and other kinds, as a flood mixes them.
            const int kinds[] = {1, 1, 0, 3, 1, 2, 1, 4};
            for (int n = 0; n < kBurstEntries; ++n) {
                Inner_Msg msg;
                msg.type = MSG_PROMPT_INFO;
                msg.kind = LOGIC_MSG_NOTIFY;
                msg.devId = kBenchDeviceId;
                msg.channel = n % kBenchChannels;
                msg.param = kinds[n % 8];
                msg.value = kBenchStartTime + n;
                dispatch.DealWithOneMsg(msg);
            }
        });
        while (delivered < kBurstEntries)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double cpu = ThreadCpuSeconds() - cpuStart;
        messages.join();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        guiSeconds += cpu;
        state.SetIterationTime(cpu);
        panel.WaitTrimmed();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["entries"] = kBurstEntries;
    state.counters["gui_us_per_entry"] = guiSeconds / runs / kBurstEntries * 1e6;
    state.counters["burst_wall_ms"] = wallSeconds / runs * 1e3;
}
BENCHMARK(BM_AlarmBurstThroughDispatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_AlarmTabRebuild(benchmark::State &state)
{
    if (!AlarmBenchReady(state))
        return;
    CAlarmNoticeWidget panel;
    panel.resize(676, 422);
    panel.show();
    for (int n = 0; n < CAlarmNoticeWidget::kTrimThreshold - 1; ++n)
        panel.slot_InsertOneAlarmToTalbe(MotionEntry(n));
    panel.WaitTrimmed();
    auto *table = panel.findChild<QTableWidget *>(QStringLiteral("m_tableAlarm"));
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.slot_ChangeBtnSelect(1);
        state.ResumeTiming();
        panel.slot_ChangeBtnSelect(0);
        rows = table->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_AlarmTabRebuild)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AlarmTrim(benchmark::State &state)
{
    if (!AlarmBenchReady(state))
        return;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<CAlarmNoticeWidget>();
        for (int n = 0; n < CAlarmNoticeWidget::kTrimThreshold - 1; ++n)
            panel->slot_InsertOneAlarmToTalbe(MotionEntry(n));
        const uint32_t last = MotionEntry(CAlarmNoticeWidget::kTrimThreshold - 1);
        state.ResumeTiming();
        panel->slot_InsertOneAlarmToTalbe(last);
        panel->WaitTrimmed();
        state.PauseTiming();
        left = panel->AlarmListCount();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["left"] = left;
}
BENCHMARK(BM_AlarmTrim)->Unit(benchmark::kMillisecond)->Iterations(20);

// The alarm log's insert alone, the share of the burst's row cost that is
// the database.
void BM_AlarmLogInsert(benchmark::State &state)
{
    if (!AlarmBenchReady(state))
        return;
    int n = 0;
    for (auto _ : state) {
        Prompt_Info info;
        info.lDeviceID = kBenchDeviceId;
        info.nChannel = static_cast<quint8>(n % kBenchChannels);
        info.nAlarmType = 1;
        info.bAlarm = 1;
        info.tTime = kBenchStartTime + n++;
        CDataCenter::Instance()->LogDatabase().InsertAlarmInfo(info);
    }
}
BENCHMARK(BM_AlarmLogInsert)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

// The store closes its log database while the application object lives.
const benchmain::AtEnd g_closeStore([] { CDataCenter::UnInstance(); });
