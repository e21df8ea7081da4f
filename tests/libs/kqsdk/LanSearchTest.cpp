// LAN search and network setting by broadcast through the plug-in, with
// simulated devices in network namespaces of their own on a bridge (the
// real port 34569; needs root).

#include "KqDevice.h"

#include "NetNamespaces.h"

#include <arpa/inet.h>
#include <map>
#include <memory>

// Three simulated devices, each with its own address, type and MAC, answer one broadcast search,
// and each entry found is checked against the options its device was started with. The network
// block of the second device's entry is then changed and broadcast back. Whether it arrived is
// read from that device's own trace, not just from the return value. The order matters, because
// the block sent is a copy of the one the search returned.
TEST(KqsdkLanSearch, FindsDevicesAndSetsTheirNetwork)
{
    wdtest::Namespaces network;
    const std::string failed = network.SetUp(3);
    if (!failed.empty())
        GTEST_SKIP() << "LAN search over network namespaces needs root and 'ip netns' (" << failed << ")";
    // Read with the same i - 1 index as types below: the device started with "1" must be found as
    // an NVR, "4" as an IVR and "5" as an MVR.
    const char *const kinds[] = {"1", "4", "5"};
    std::vector<std::unique_ptr<DevSimProcess>> devices;
    for (int i = 1; i <= 3; ++i) {
        devices.push_back(std::make_unique<DevSimProcess>());
        ASSERT_TRUE(devices.back()->Start({"--netns", network.Device(i), "--bind", wdtest::Namespaces::Address(i),
                                           "--lan-port", "34569", "--device", "cam" + std::to_string(i), "--type",
                                           kinds[i - 1], "--mac", "00:11:22:33:44:5" + std::to_string(i)}))
            << devices.back()->LastError();
    }
    ASSERT_TRUE(KQRv_InitSDK(9));
    std::vector<Qon_DevSearchInfo> found(100);
    // Starts at a number that is not the expected 3, so a search that left the count untouched
    // would fail the check.
    int32_t count = 55;
    ASSERT_TRUE(KQRv_SearchDevice(found.data(), &count, 3000)) << NET_SDK_GetLastError();
    ASSERT_EQ(count, 3);
    std::map<std::string, const Qon_DevSearchInfo *> byAddress;
    for (int i = 0; i < count; ++i)
        byAddress[found[size_t(i)].ip] = &found[size_t(i)];
    const int32_t types[] = {KQ_DEVICE_NVR, KQ_DEVICE_IVR, KQ_DEVICE_MVR};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // operator[] yields a null pointer for an address that was not found, so a missing device
        // fails the next check before anything is read through the pointer.
        const Qon_DevSearchInfo *entry = byAddress[wdtest::Namespaces::Address(i)];
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->mac), "00:11:22:33:44:5" + std::to_string(i));
        EXPECT_EQ(entry->deviceType, types[i - 1]);
        EXPECT_EQ(entry->vendor, 9);
        EXPECT_GT(entry->port, 0);
        EXPECT_EQ(entry->port, int32_t(entry->net.tcpPort));
        EXPECT_EQ(std::string(entry->userName), "admin");
        EXPECT_EQ(std::string(entry->password), "") << "the operator supplies the password";
        EXPECT_EQ(std::string(entry->name), "");
        EXPECT_EQ(std::string(entry->net.deviceName), "cam" + std::to_string(i));
    }

    // The second device moves; whatever type the caller names, the network
    // block goes out.
    RQ_CONFIG_NET_COMMON block = byAddress[wdtest::Namespaces::Address(2)]->net;
    inet_pton(AF_INET, "10.77.0.60", block.ip);
    EXPECT_EQ(KQRV_SetConfigOverNet(7, 3, reinterpret_cast<const char *>(&block), sizeof block, 1), 0)
        << NET_SDK_GetLastError();
    EXPECT_EQ(kqtest::TraceOf(*devices[1], "SETNET").size(), 1u);
    EXPECT_NE(kqtest::TraceOf(*devices[1], "SETNET").back().find("ip=10.77.0.60"), std::string::npos);
    EXPECT_LT(KQRV_SetConfigOverNet(1, -1, reinterpret_cast<const char *>(&block), 100, 10000), 0) << "wrong size";
    KQRv_UnInitSDK();
    for (auto &device : devices)
        device->Kill(SIGTERM);
}
