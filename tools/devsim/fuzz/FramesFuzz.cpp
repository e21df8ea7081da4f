// Feeds arbitrary bytes to a simulated device as one connection would: the
// first bytes log in, so the session-bound services are reached too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DevSimOptions.h"
#include "PasswordDigest.h"
#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"
#include "WireFrame.h"

using namespace devsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CTrace trace;
    SDeviceConfig config;
    config.name = "fuzz";
    config.accounts.push_back({kDefaultUser, kDefaultPassword});
    CSimDevice device(config, trace);
    CSimConnection conn(device, 1);

    std::string login(72, '\0');
    login.replace(0, 5, kDefaultUser);
    login.replace(32, 8, PasswordDigest(kDefaultPassword));
    SFrameHeader h;
    h.command = cmd::kLogin;
    std::string frame = BuildFrame(h, login);
    conn.Feed(reinterpret_cast<const uint8_t *>(frame.data()), frame.size());

    // Later frames need the session the device just handed out: it replaces
    // bytes 4-7 of each well-formed header at the start of the input. The
    // input goes in two pieces to cover reassembly.
    std::string input(reinterpret_cast<const char *>(data), size);
    uint8_t *p = reinterpret_cast<uint8_t *>(&input[0]);
    size_t pos = 0;
    while (pos + kHeaderSize <= size && p[pos] == kFrameStart) {
        WriteU32(p + pos + 4, conn.Session());
        uint64_t next = pos + kHeaderSize + uint64_t(ReadU32(p + pos + 16));
        if (next > size)
            break;
        pos = size_t(next);
    }
    size_t half = size / 2;
    conn.Feed(p, half);
    conn.Feed(p + half, size - half);
    device.OnClose(conn);
    return 0;
}
