// The users page's device assignment model (CUserDeviceModel) on a staged
// tree (skin pictures loaded) over an in-memory store of 1,000 devices in 50
// groups: the top group, 7 sites, 7 rooms per site holding the devices. The
// main window's constructor builds this model once.
#include "DataCenter.h"
#include "FixedText.h"
#include "ShellStage.h"
#include "UserDeviceModel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kUserBenchDevices = 1000;
constexpr int kUserBenchSites = 7;
constexpr int kUserBenchRooms = kUserBenchSites * kUserBenchSites;

bool StageUserBenchStore()
{
    static CShellStage stage(QStringLiteral(WD_STAGE_ROOT));
    static bool filled = false;
    if (!stage.IsValid())
        return false;
    if (filled)
        return true;
    CDataCenter *store = CDataCenter::Instance();
    ORGINFO top;
    top.id = 1;
    top.parentId = 1;
    FixedText::Copy(top.name, "top");
    store->StoreLoadedGroup(top);
    for (int s = 0; s < kUserBenchSites; ++s) {
        ORGINFO site;
        site.id = 100 + s;
        site.parentId = 1;
        FixedText::Copy(site.name, QByteArray("site ") + QByteArray::number(s));
        store->StoreLoadedGroup(site);
        for (int g = 0; g < kUserBenchSites; ++g) {
            ORGINFO room;
            room.id = 1000 + s * kUserBenchSites + g;
            room.parentId = site.id;
            FixedText::Copy(room.name, QByteArray("room ") + QByteArray::number(static_cast<qlonglong>(room.id)));
            store->StoreLoadedGroup(room);
        }
    }
    for (int d = 0; d < kUserBenchDevices; ++d) {
        _DEVICE_INFO info;
        info.id = 1 + d;
        info.groupId = 1000 + d % kUserBenchRooms;
        FixedText::Copy(info.name, QByteArray("camera ") + QByteArray::number(d));
        FixedText::Copy(info.address, "10.1.0.1");
        info.port = 10000 + d;
        store->StoreLoadedDevice(info);
    }
    filled = true;
    return true;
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
    const long groupId = 1000 + (kUserBenchDevices - 1) % kUserBenchRooms;
    for (auto _ : state) {
        model->slot_DelDevice(devId, groupId);
        model->slot_AddDevice(devId);
    }
    CUserDeviceModel::UnInstance();
}
BENCHMARK(BM_UserDeviceModelDeleteAdd)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
