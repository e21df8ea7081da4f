// The users page's device assignment model (CUserDeviceModel) on a staged
// tree (skin pictures loaded) over an in-memory store of 1,000 devices in 50
// groups: the top group, 7 sites, 7 rooms per site holding the devices. The
// main window's constructor builds this model once.
#include "DataCenter.h"
#include "FiftyGroupStore.h"
#include "FixedText.h"
#include "ShellStage.h"
#include "UserDeviceModel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kUserBenchDevices = 1000;

bool StageUserBenchStore()
{
    return benchstore::StageFiftyGroupStore(kUserBenchDevices, false);
}

// The model built as the main window's constructor builds it (its teardown
// not timed).
void BM_UserDeviceModelBuild(benchmark::State &state)
{
    if (!StageUserBenchStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CUserDeviceModel::Instance()->rowCount());
        state.PauseTiming();
        CUserDeviceModel::UnInstance();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UserDeviceModelBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every check box cleared, as Add and Modify do.
void BM_UserDeviceModelResetChecks(benchmark::State &state)
{
    if (!StageUserBenchStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    CUserDeviceModel *model = CUserDeviceModel::Instance();
    for (auto _ : state)
        model->ResetAllCheckState();
    CUserDeviceModel::UnInstance();
}
BENCHMARK(BM_UserDeviceModelResetChecks)->Unit(benchmark::kMillisecond)->Iterations(10);

// One device of the last room deleted and added again through the slots.
void BM_UserDeviceModelDeleteAdd(benchmark::State &state)
{
    if (!StageUserBenchStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    CUserDeviceModel *model = CUserDeviceModel::Instance();
    const long devId = kUserBenchDevices;
    const long groupId = 1000 + (kUserBenchDevices - 1) % benchstore::kRooms;
    for (auto _ : state) {
        model->slot_DelDevice(devId, groupId);
        model->slot_AddDevice(devId);
    }
    CUserDeviceModel::UnInstance();
}
BENCHMARK(BM_UserDeviceModelDeleteAdd)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
