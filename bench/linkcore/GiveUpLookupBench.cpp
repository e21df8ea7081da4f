// The cost of one reply on a device's main connection (the frame handler,
// as the connection's I/O thread calls it: the channel lookup, the delivery
// and the look-up among the requests whose callers gave up), with none, the
// most give-ups the device remembers (64), or those and 600 forgotten ones
// held by id. The reply is a device information answer for a request no
// channel waits for and no give-up names, as most replies are while a device
// answers some requests late.

#include "session/DeviceConfig.h"
#include "session/DvrDevice.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpCliSocket.h"

#include "LoopbackPeer.h"
#include "TestFrames.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void ReplyWithGiveUps(benchmark::State &state)
{
    const int givenUp = static_cast<int>(state.range(0));
    LoopbackPeer peer;
    auto *connection = new CTcpCliSocket;
    if (connection->ConnectHost("127.0.0.1", peer.Port(), 2000) < 0 || peer.Accept(2000) < 0) {
        state.SkipWithError("connect failed");
        delete connection;
        return;
    }
    DvrDeviceInfo info;
    info.words[1] = 4;
    auto *device = new CDvrDevice(1, info, connection, "127.0.0.1", peer.Port(), "admin", nullptr, nullptr);
    device->SetSessionId(0x55);
    // Callers that give up at once on reads the device never answers.
    Cdeviceconfig givingUp([](KQ_LIB::COSEvent &, unsigned long) { return 1; });
    for (int i = 0; i < givenUp; ++i) {
        unsigned char record[144];
        int returned = 0;
        givingUp.QueryConfig(device, 1042, 15, -1, record, sizeof record, &returned, true, 8000);
    }
    const size_t remembered = std::min<size_t>(static_cast<size_t>(givenUp), CDvrDevice::kMaxGivenUp);
    if (device->GivenUpRemembered() != remembered ||
        connection->ForgottenGivenUp() != static_cast<size_t>(givenUp) - remembered)
        state.SkipWithError("the give-ups were not held");
    std::vector<uint8_t> payload = Words({0x55, 100, 0, 0});
    payload.resize(16 + 396);
    std::vector<uint8_t> reply = MakeFrame(1021, payload, 0x7FFFFFFF);
    for (auto _ : state) {
        const int taken = OnOtherPacket(0, 0, reinterpret_cast<char *>(reply.data()),
                                        static_cast<int>(reply.size()), device);
        benchmark::DoNotOptimize(taken);
    }
    state.counters["remembered"] = static_cast<double>(device->GivenUpRemembered());
    state.counters["forgotten"] = static_cast<double>(connection->ForgottenGivenUp());
    device->device_close();
    device->device_DecRef();
}

} // namespace

BENCHMARK(ReplyWithGiveUps)->Arg(0)->Arg(64)->Arg(664);

BENCHMARK_MAIN();
