/*
 * Works on the device store, the device file and the singletons from several threads at once. In
 * the store test the main thread adds and removes devices while readers, a holder and an editor
 * use the same ids, and stamped records let a half-written one be recognised. Those workers loop
 * until the stop flag is set, and totals are compared only after JoinAll. The file test does a
 * fixed amount of work instead, then reloads the saved file and counts what is left.
 */
#include "InitLanguage.h"
#include "JoinGuard.h"
#include "StoreFixture.h"

#include <atomic>
#include <memory>
#include <random>
#include <thread>

// Runs clean under ThreadSanitizer and AddressSanitizer: references are taken
// and given back on several threads while devices come and go.

namespace {

QByteArray Address(int n)
{
    return "10.1." + QByteArray::number(n / 250) + '.' + QByteArray::number(n % 250);
}

} // namespace

namespace {

// A record as the editor leaves it: name, user name and password carry the
// same round number, so a record read half old, half new shows.
void Stamp(DeviceInfoFields &info, int round)
{
    const QByteArray n = QByteArray::number(round);
    FixedText::Copy(info.name, "name " + n);
    FixedText::Copy(info.userName, "user " + n);
    FixedText::Copy(info.password, "secret " + n);
}

// The number after the five characters of "name " must come back in the user name and the
// password: "name 12" beside "user 11" counts as torn. A record still named "cam ..." passes
// without further checks.
bool Whole(const _DEVICE_INFO &info)
{
    const QByteArray name = FixedText::Get(info.name);
    if (!name.startsWith("name "))
        return name.startsWith("cam "); // never edited yet
    const QByteArray n = name.mid(5);
    return FixedText::Get(info.userName) == "user " + n && FixedText::Get(info.password) == "secret " + n
        && FixedText::Get(info.address).startsWith("10.1.");
}

} // namespace

TEST_F(StoreTest, ReferencesStaySoundWhileDevicesComeAndGo)
{
    const int64_t group = AddGroup(0, "Site");
    std::vector<int64_t> live;
    for (int i = 0; i < 20; ++i)
        live.push_back(AddDevice(group, Address(i).constData(), 80));
    const int64_t firstId = live.front();

    std::atomic<bool> stop{false};
    std::atomic<int64_t> highestId{live.back()};
    std::atomic<long> reads{0};
    std::atomic<long> edits{0};
    std::atomic<long> torn{0};
    std::vector<std::thread> threads;
    // The guard takes the vector while it is still empty and the threads are added afterwards. Its
    // callback sets stop; without that the worker loops would not end and the join would wait
    // forever.
    CJoinGuard guard(threads, [&stop] { stop = true; });
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            while (!stop) {
                // The draw runs from the first id to the newest, including ids removed meanwhile,
                // so a null answer is normal. With ids 1 to 20, random() % 20 gives 0 to 19, and
                // so 1 to 20.
                const int64_t id = firstId + static_cast<int64_t>(random() % (highestId - firstId + 1));
                if (_DEVICE_INFO *info = m_store->GetDevcInfo(id)) {
                    if (info->id != id || !Whole(*info))
                        ++torn;
                    // The lookup handed over a reference that must be given back, here by hand and
                    // below through CDeviceRef. One left out would show as a count above 2 in the
                    // final walk.
                    ReleaseDevInfo(info);
                    ++reads;
                }
                // 0 to 399 are exactly the numbers the main thread uses, so the lookup meets
                // present devices, removed ones and ones not added yet.
                const int n = static_cast<int>(random() % 400);
                CDeviceRef byKey(m_store->GetDevcInfobyIPPort(QString::fromLatin1(Address(n) + ":80")));
                if (byKey && (FixedText::Get(byKey->address) != Address(n) || !Whole(*byKey.get())))
                    ++torn;
                // The editor gives a device its own id as login handle, so a device found under
                // this handle must have it.
                CDeviceRef byHandle(m_store->GetDevcInfobyLoginID(id));
                if (byHandle && byHandle->loginHandle != id)
                    ++torn;
                if (t == 0) {
                    // The shared cursor: interleaved walks disturb each other, never memory.
                    for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo())
                        ReleaseDevInfo(d);
                }
            }
        });
    }
    // A holder that keeps its record across edits and the removal of the device.
    threads.emplace_back([&] {
        while (!stop) {
            CDeviceRef held(m_store->GetFirstDevInfo());
            std::this_thread::yield();
            if (held && !Whole(*held.get()))
                ++torn;
        }
    });
    // An editor: the whole account of a device at once, and what a login reports.
    threads.emplace_back([&] {
        std::mt19937 random(99);
        for (int round = 1; !stop; ++round) {
            const int64_t id = firstId + static_cast<int64_t>(random() % (highestId - firstId + 1));
            CDeviceRef current(m_store->GetDevcInfo(id));
            if (!current)
                continue;
            // The edit is made on a copy, because the current record is shared with the readers
            // and stamping it in place would itself show them mixed values.
            _DEVICE_INFO edit = *current.get();
            Stamp(edit, round);
            if (m_store->EditDevInfo(id, &edit) == 0)
                ++edits;
            // Changes the handle alone, so the stamp of the edit before it must come through
            // unharmed.
            m_store->UpdateDevFields(id, [id](DeviceInfoFields &f) { f.loginHandle = id; });
        }
    });

    for (int n = 20; n < 400; ++n) {
        const int64_t id = AddDevice(group, Address(n).constData(), 80);
        EXPECT_GT(id, 0);
        // Stored after AddDevice has returned, so the other threads do not draw an id that has not
        // been handed out yet.
        highestId = id;
        live.push_back(id);
        // Every second pass removes the oldest device: 380 additions and 190 removals turn the
        // first 20 devices into 210.
        if (n % 2 == 0) {
            m_store->DelDevInfo(live.front());
            live.erase(live.begin());
        }
        m_store->SetDevStatus(id, DEV_STATUS_ONLINE);
        m_store->SetChnStatus(ChannelKey(id, 0), __CHANEL_STATUS{1, 0, 1, 1});
    }
    // Let the editor reach the later devices too.
    for (int spin = 0; edits < 50 && spin < 100000; ++spin)
        std::this_thread::yield();
    // The workers must be finished before the walk below, which uses the shared cursor and expects
    // exact counts: a reader still holding a record would raise its count to 3.
    guard.JoinAll();

    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(edits.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    size_t count = 0;
    for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo(), ++count) {
        EXPECT_EQ(d->refCount.load(), 2); // the map's and this walk's
        EXPECT_TRUE(Whole(*d));
        ReleaseDevInfo(d);
    }
    EXPECT_EQ(count, live.size());
}

TEST(DeviceFileStress, EditsWhileTheSaveThreadWrites)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("data.xml"));
    // On the heap: ThreadSanitizer keeps stale lock state for reused stack addresses.
    auto model = std::make_unique<XMLDeviceInfo>(1);
    XMLDeviceInfo &file = *model;
    file.SetFullRecordMode(true);
    // There is no file at this path yet, so the result is not checked; the call tells the object
    // where to save later.
    file.loadFile(path);
    file.start();

    std::vector<std::thread> threads;
    CJoinGuard guard(threads);
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 150; ++i) {
                _DEVICE_INFO device;
                // The threads' numbers start 1000 apart and each uses 150 of them, so no address
                // is added twice: the third thread has 2000 to 2149.
                FixedText::Copy(device.address, Address(t * 1000 + i));
                device.port = 80;
                file.AddXmlDeviceNode(device);
                file.ISDeviceExistByIPPORT(device.address, 80);
                // True for 50 of the 150 passes, which leaves 100 devices per thread and 300 in
                // the reloaded file. The removal relies on the id that adding put into the record.
                if (i % 3 == 0)
                    file.DealXmlDeviceNode(device.id);
                file.SaveSoon();
            }
        });
    }
    threads.emplace_back([&file] {
        for (int i = 0; i < 200; ++i) {
            _DEVICE_INFO device;
            // The body is empty because the reading itself is the test; how many devices a walk
            // meets depends on the other threads.
            for (int r = file.ReadFirstDeviceInfo(device); r == 0; r = file.ReadNextDeviceInfo(device)) {
            }
        }
    });
    guard.JoinAll();
    file.SaveSoon();
    // The save thread is stopped first, so the save below is the last one and holds every addition
    // and removal.
    file.StopSaveThread();
    ASSERT_EQ(file.saveFile(), 0);

    XMLDeviceInfo reloaded;
    reloaded.SetFullRecordMode(true);
    ASSERT_EQ(reloaded.loadFile(path), 0);
    int devices = 0;
    _DEVICE_INFO device;
    for (int r = reloaded.ReadFirstDeviceInfo(device); r == 0; r = reloaded.ReadNextDeviceInfo(device))
        ++devices;
    EXPECT_EQ(devices, 3 * 100);
}

// Whichever thread reaches a singleton first, there is one of it.
TEST(Singletons, MadeOnceWhicheverThreadComesFirst)
{
    TempAppTree tree{"User"};
    for (int round = 0; round < 20; ++round) {
        CDataCenter::UnInstance();
        CInitLanguage::UnInstace();
        std::atomic<bool> go{false};
        std::vector<CDataCenter *> stores(8, nullptr);
        std::vector<CInitLanguage *> languages(8, nullptr);
        std::vector<std::thread> threads;
        // Here the callback starts the work: JoinAll sets go, which releases the waiting threads
        // together, so that they reach Instance() at nearly the same moment.
        CJoinGuard guard(threads, [&go] { go = true; });
        for (size_t t = 0; t < stores.size(); ++t) {
            threads.emplace_back([&, t] {
                while (!go)
                    std::this_thread::yield();
                stores[t] = CDataCenter::Instance();
                languages[t] = CInitLanguage::Instance();
            });
        }
        guard.JoinAll();
        for (size_t t = 0; t < stores.size(); ++t) {
            EXPECT_EQ(stores[t], CDataCenter::Instance());
            EXPECT_EQ(languages[t], CInitLanguage::Instance());
        }
    }
    CDataCenter::UnInstance();
    CInitLanguage::UnInstace();
}
