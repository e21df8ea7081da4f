// The device store with an administrator's file of 5,000 devices in 300
// groups: loading it, and lookups by id, login handle, address and serial
// from one and from eight threads (the key texts are built inside the loop,
// as a caller builds them).
#include "AppPaths.h"
#include "DataCenter.h"
#include "FixedText.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kGroups = 300;
constexpr int kDevices = 5000;

int64_t Handle(int64_t id) { return id * 7919 + 13; }
QByteArray Serial(int n) { return "SN" + QByteArray::number(100000 + n); }
QByteArray Address(int n) { return "10." + QByteArray::number(n / 250) + '.' + QByteArray::number(n % 250) + ".1"; }

// Every fourth device is registered by serial, the others by address.
bool BySerial(int n) { return n % 4 == 3; }

struct Fixture
{
    QTemporaryDir tmp;
    QString dataXml;
    std::vector<int64_t> ids;

    Fixture()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("bin"));
        QDir(tmp.path()).mkpath(QStringLiteral("User/admin"));
        CAppPaths::SetAppDir(tmp.filePath(QStringLiteral("bin")));
        dataXml = tmp.filePath(QStringLiteral("User/admin/data.xml"));

        // A root, 19 sites under it, the rest spread below the sites.
        XMLDeviceInfo file;
        file.SetFullRecordMode(true);
        file.loadFile(dataXml);
        std::vector<int64_t> groups;
        for (int g = 0; g < kGroups; ++g) {
            ORGINFO org;
            org.parentId = g == 0 ? 0 : g < 20 ? groups[0] : groups[1 + g % 19];
            FixedText::Copy(org.name, "group " + QByteArray::number(g));
            file.AddXmlORGNode(org);
            groups.push_back(org.id);
        }
        for (int n = 0; n < kDevices; ++n) {
            _DEVICE_INFO d;
            d.groupId = groups[n % kGroups];
            d.loginType = BySerial(n) ? 2 : 0;
            FixedText::Copy(d.address, BySerial(n) ? QByteArray() : Address(n));
            FixedText::Copy(d.mac, Serial(n));
            FixedText::Copy(d.name, "camera " + QByteArray::number(n));
            FixedText::Copy(d.userName, "admin");
            FixedText::Copy(d.password, "password");
            d.port = 34567;
            d.channelCount = 16;
            d.vendor = 1;
            file.AddXmlDeviceNode(d);
            ids.push_back(d.id);
        }
        file.saveFile();
    }
};

Fixture &Files()
{
    static Fixture fixture;
    return fixture;
}

// What the login loading does with an administrator's file.
void LoadStore(CDataCenter *store, const QString &path)
{
    XMLDeviceInfo &file = store->m_userDevXml;
    file.SetFullRecordMode(true);
    file.loadFile(path);
    std::vector<ORGINFO> pending;
    ORGINFO org;
    if (file.ReadFirstOrgInfo(org) == 0)
        pending.push_back(org);
    while (!pending.empty()) {
        ORGINFO group = pending.back();
        pending.pop_back();
        std::vector<ORGINFO> children;
        file.GetSubOrgID(group.id, children, false);
        for (const ORGINFO &child : children) {
            group.children.push_back(child.id);
            pending.push_back(child);
        }
        store->StoreLoadedGroup(group);
    }
    _DEVICE_INFO info;
    for (int r = file.ReadFirstDeviceInfo(info); r == 0; r = file.ReadNextDeviceInfo(info)) {
        info.loginHandle = Handle(info.id); // as if every device were logged in
        store->StoreLoadedDevice(info);
    }
}

CDataCenter *LoadedStore()
{
    static CDataCenter *store = [] {
        CDataCenter *s = CDataCenter::Instance();
        LoadStore(s, Files().dataXml);
        return s;
    }();
    return store;
}

void BM_LoadDataXml(benchmark::State &state)
{
    const QString path = Files().dataXml;
    CDataCenter::UnInstance();
    for (auto _ : state) {
        CDataCenter *store = CDataCenter::Instance();
        LoadStore(store, path);
        state.PauseTiming();
        CDataCenter::UnInstance();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}

template <typename Lookup>
void RunLookups(benchmark::State &state, Lookup lookup)
{
    CDataCenter *store = LoadedStore();
    std::mt19937 random(state.thread_index() + 1);
    for (auto _ : state) {
        const int n = static_cast<int>(random() % kDevices);
        _DEVICE_INFO *info = lookup(store, n);
        if (!info) {
            state.SkipWithError("device not found");
            break;
        }
        benchmark::DoNotOptimize(info->id);
        ReleaseDevInfo(info);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LookupById(benchmark::State &state)
{
    RunLookups(state, [](CDataCenter *s, int n) { return s->GetDevcInfo(static_cast<int>(Files().ids[n])); });
}

void BM_LookupByHandle(benchmark::State &state)
{
    RunLookups(state, [](CDataCenter *s, int n) { return s->GetDevcInfobyLoginID(Handle(Files().ids[n])); });
}

void BM_LookupByAddress(benchmark::State &state)
{
    RunLookups(state, [](CDataCenter *s, int n) {
        if (BySerial(n))
            --n;
        return s->GetDevcInfobyIPPort(QString::fromLatin1(Address(n) + ":34567"));
    });
}

void BM_LookupBySerial(benchmark::State &state)
{
    RunLookups(state, [](CDataCenter *s, int n) {
        n = n - n % 4 + 3;
        if (n >= kDevices)
            n -= 4;
        return s->GetDevcInfobySerioID(QString::fromLatin1(Serial(n)));
    });
}

// Lookups by id while thread 0 also changes a device at every 16th step
// (what logins report): a change replaces the record under the index lock
// for writing, which every reader then waits for.
void BM_LookupByIdWhileChanging(benchmark::State &state)
{
    CDataCenter *store = LoadedStore();
    std::mt19937 random(state.thread_index() + 1);
    const bool changer = state.thread_index() == 0;
    unsigned step = 0;
    for (auto _ : state) {
        const int64_t id = Files().ids[random() % kDevices];
        if (changer && ++step % 16 == 0) {
            store->UpdateDevFields(id, [](DeviceInfoFields &f) { f.channelCount = f.channelCount == 16 ? 8 : 16; });
            continue;
        }
        _DEVICE_INFO *info = store->GetDevcInfo(id);
        benchmark::DoNotOptimize(info->id);
        ReleaseDevInfo(info);
    }
    state.SetItemsProcessed(state.iterations());
}

// What AddDevInfo asks the file before every add: a miss walks every Device element.
void BM_DuplicateCheckInFile(benchmark::State &state)
{
    CDataCenter *store = LoadedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->m_userDevXml.ISDeviceExistByIPPORT("10.250.0.1", 34567));
    state.SetItemsProcessed(state.iterations() * kDevices);
}

} // namespace

BENCHMARK(BM_LoadDataXml)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LookupById)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LookupByHandle)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LookupByAddress)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LookupBySerial)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LookupByIdWhileChanging)->Threads(2)->Threads(8)->UseRealTime();
BENCHMARK(BM_DuplicateCheckInFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
