// The device tree models on a staged tree (skin pictures loaded) over an
// in-memory store of 1,000 devices with 4 channels each in 50 groups: the
// top group, 7 sites, 7 sub-groups per site holding the devices.
#include "DataCenter.h"
#include "FiftyGroupStore.h"
#include "FixedText.h"
#include "MyDeviceFilterModel.h"
#include "MyDeviceListModeModel.h"
#include "MyDeviceListModel.h"
#include "ShellStage.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kBenchDevices = 1000;

bool StageStore()
{
    return benchstore::StageFiftyGroupStore(kBenchDevices, true);
}

int CountRows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    int rows = model.rowCount(parent);
    for (int r = 0, n = rows; r < n; ++r)
        rows += CountRows(model, model.index(r, 0, parent));
    return rows;
}

void BM_ListModelBuild(benchmark::State &state)
{
    if (!StageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CMyDeviceListModel::Instance());
        state.PauseTiming();
        CMyDeviceListModel::UnInstance();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListModelBuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// A list-mode model built and destroyed, per mode.
void BM_ListModeModelBuild(benchmark::State &state)
{
    if (!StageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    for (auto _ : state) {
        CMyDeviceListModeModel model(CMyDeviceListModeModel::ListMode(state.range(0)), nullptr);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ListModeModelBuild)->Arg(2)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(10);

// A mask change and a full walk of what the filter then shows.
void BM_FilterModelMaskAndWalk(benchmark::State &state)
{
    if (!StageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    CMyDeviceFilterModel *filter = CMyDeviceFilterModel::Instance();
    int flip = 0;
    for (auto _ : state) {
        filter->setShowMode(CMyDeviceFilterModel::ShowMode((flip++ & 1) ? 15 : 1 | 2 | 8));
        benchmark::DoNotOptimize(CountRows(*filter));
    }
    CMyDeviceFilterModel::UnInstance();
    CMyDeviceListModel::UnInstance();
}
BENCHMARK(BM_FilterModelMaskAndWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

// One device added to and deleted from the shared tree through the slots (a
// device of the last group, so that the group lookups walk the whole tree).
// The device stays in the store, so the deletion finds its row by its group.
void BM_ListModelAddDeleteDevice(benchmark::State &state)
{
    if (!StageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    CMyDeviceListModel *model = CMyDeviceListModel::Instance();
    const long devId = kBenchDevices;
    const long groupId = 1000 + (kBenchDevices - 1) % benchstore::kRooms;
    for (auto _ : state) {
        model->slot_DelDevice(devId, groupId);
        model->slot_AddDevice(devId);
    }
    CMyDeviceListModel::UnInstance();
}
BENCHMARK(BM_ListModelAddDeleteDevice)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
