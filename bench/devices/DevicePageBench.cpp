// The Device tab's tables on a staged tree over an in-memory store: the
// managed table refilled with 1,000 devices in 50 groups (all devices, and
// the top group walked group by group), the search table filled with 11
// families of 100 results each, and select all over it.
#include "DataCenter.h"
#include "DeviceAddPage.h"
#include "FilledOnce.h"
#include "FixedText.h"
#include "QtBenchMain.h"
#include "ShellStage.h"
#include "StoredDevice.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPageBenchDevices = 1000;
constexpr int kPageBenchRooms = 49; // with the top group, 50 groups
constexpr int kPageBenchFamilies = 11;
constexpr int kPageBenchResults = 100;
constexpr int64_t kPageBenchTop = 1;

bool StagePageStore()
{
    return benchstore::FilledOnce([] {
        CDataCenter *store = CDataCenter::Instance();
        ORGINFO top;
        top.id = kPageBenchTop;
        top.parentId = kPageBenchTop;
        FixedText::Copy(top.name, "top");
        for (int g = 0; g < kPageBenchRooms; ++g)
            top.children.push_back(100 + g);
        store->StoreLoadedGroup(top);
        for (int g = 0; g < kPageBenchRooms; ++g)
            wdtest::StoreGroup(100 + g, kPageBenchTop, QByteArray("room ") + QByteArray::number(g));
        for (int d = 0; d < kPageBenchDevices; ++d)
            wdtest::StoredDevice(1 + d)
                .Group(100 + d % kPageBenchRooms)
                .Name(QByteArray("camera ") + QByteArray::number(d))
                .Address(QByteArray("10.1.") + QByteArray::number(d / 250) + '.' + QByteArray::number(1 + d % 250))
                .Port(34567)
                .Type(d % 10 == 0 ? 4 : 2)
                .Store();
        // Every tenth result of the first family is a managed device.
        for (int f = 0; f < kPageBenchFamilies; ++f) {
            for (int r = 0; r < kPageBenchResults; ++r) {
                Qon_DevSearchInfo result{};
                FixedText::Copy(result.name, QByteArray("found ") + QByteArray::number(f * 1000 + r));
                const QByteArray ip = f == 0 && r % 10 == 0
                    ? QByteArray("10.1.0.") + QByteArray::number(1 + r)
                    : QByteArray("10.2.") + QByteArray::number(f) + '.' + QByteArray::number(1 + r);
                FixedText::Copy(result.ip, ip);
                FixedText::Copy(result.mac, QByteArray("00:11:22:33:") + QByteArray::number(f) + ':'
                                                + QByteArray::number(r));
                result.port = 34567;
                result.deviceType = 2;
                result.vendor = f;
                store->AddSearchDevice(result);
            }
        }
        return true;
    });
}

// Made on first use, deleted before the application ends.
CDeviceAddPage *g_benchPage = nullptr;

CDeviceAddPage &BenchPage()
{
    if (!g_benchPage)
        g_benchPage = new CDeviceAddPage;
    return *g_benchPage;
}

QTableWidget *BenchTable(const char *name)
{
    return BenchPage().findChild<QTableWidget *>(QString::fromLatin1(name));
}

// Refills the managed table: argument 0 lists every device in id order, 1
// walks the top group and its rooms.
void BM_ManagedTableRefill(benchmark::State &state)
{
    if (!StagePageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    const unsigned long group = state.range(0) == 0 ? 0 : kPageBenchTop;
    for (auto _ : state)
        BenchPage().slot_selOrg(group);
    state.counters["rows"] = BenchTable("m_tableWidget")->rowCount();
}
BENCHMARK(BM_ManagedTableRefill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Fills the search table from the store: 11 families of 100 results.
void BM_SearchTableFill(benchmark::State &state)
{
    if (!StagePageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    for (auto _ : state)
        BenchPage().updateSerchTableWidgetInfo(-1);
    state.counters["rows"] = BenchTable("m_searchtableWidget")->rowCount();
}
BENCHMARK(BM_SearchTableFill)->Unit(benchmark::kMillisecond)->Iterations(10);

// Select all over the filled search table: every family (11), or one family,
// which looks each row's result up by its address.
void BM_SearchTableSelectAll(benchmark::State &state)
{
    if (!StagePageStore()) {
        state.SkipWithError("no staged tree");
        return;
    }
    BenchPage().updateSerchTableWidgetInfo(-1);
    for (auto _ : state)
        BenchPage().SetfacChecked(static_cast<DEVC_FAC>(state.range(0)));
}
BENCHMARK(BM_SearchTableSelectAll)->Arg(11)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// The page goes while the application object lives.
const benchmain::AtEnd g_deletePage([] { delete g_benchPage; });
