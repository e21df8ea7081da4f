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
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            std::mt19937 random(t);
            while (!stop) {
                const int64_t id = firstId + static_cast<int64_t>(random() % (highestId - firstId + 1));
                if (_DEVICE_INFO *info = m_store->GetDevcInfo(static_cast<int>(id))) {
                    EXPECT_EQ(info->id, id);
                    EXPECT_EQ(std::strncmp(info->address, "10.1.", 5), 0);
                    ReleaseDevInfo(info);
                    ++reads;
                }
                const int n = static_cast<int>(random() % 400);
                CDeviceRef byKey(m_store->GetDevcInfobyIPPort(QString::fromLatin1(Address(n) + ":80")));
                if (byKey) {
                    EXPECT_EQ(FixedText::Get(byKey->address), Address(n));
                }
                if (t == 0) {
                    // The shared cursor: interleaved walks disturb each other, never memory.
                    for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo())
                        ReleaseDevInfo(d);
                }
            }
        });
    }
    // A holder that keeps its record across the removal of the device.
    std::thread holder([&] {
        while (!stop) {
            CDeviceRef held(m_store->GetFirstDevInfo());
            std::this_thread::yield();
            if (held) {
                EXPECT_EQ(std::strncmp(held->address, "10.1.", 5), 0);
            }
        }
    });

    for (int n = 20; n < 400; ++n) {
        const int64_t id = AddDevice(group, Address(n).constData(), 80);
        EXPECT_GT(id, 0);
        highestId = id;
        live.push_back(id);
        if (n % 2 == 0) {
            m_store->DelDevInfo(live.front());
            live.erase(live.begin());
        }
        m_store->SetDevStatus(id, DEV_STATUS_ONLINE);
        m_store->SetChnStatus(ChannelKey(id, 0), __CHANEL_STATUS{1, 0, 1, 1});
    }
    stop = true;
    for (std::thread &r : readers)
        r.join();
    holder.join();

    EXPECT_GT(reads.load(), 0);
    size_t count = 0;
    for (_DEVICE_INFO *d = m_store->GetFirstDevInfo(); d; d = m_store->GetNextDevInfo(), ++count) {
        EXPECT_EQ(d->refCount.load(), 2); // the map's and this walk's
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
    file.loadFile(path);
    file.start();

    std::vector<std::thread> editors;
    for (int t = 0; t < 3; ++t) {
        editors.emplace_back([&file, t] {
            for (int i = 0; i < 150; ++i) {
                _DEVICE_INFO device;
                FixedText::Copy(device.address, Address(t * 1000 + i));
                device.port = 80;
                file.AddXmlDeviceNode(device);
                file.ISDeviceExistByIPPORT(device.address, 80);
                if (i % 3 == 0)
                    file.DealXmlDeviceNode(device.id);
                file.SaveSoon();
            }
        });
    }
    std::thread reader([&file] {
        for (int i = 0; i < 200; ++i) {
            _DEVICE_INFO device;
            for (int r = file.ReadFirstDeviceInfo(device); r == 0; r = file.ReadNextDeviceInfo(device)) {
            }
        }
    });
    for (std::thread &e : editors)
        e.join();
    reader.join();
    file.SaveSoon();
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
