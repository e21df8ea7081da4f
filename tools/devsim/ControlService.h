#pragma once
// Device control: serial ports that give back what was written to them
// (reads 1574/1570, writes 1576/1572), snapshots (1560 -> 1561: a JPEG in one
// answer, a BMP in several packets closed by an empty one) and firmware
// upgrades (1520 -> 1521, pieces 1522 -> 1523, the end mark -> 1524).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SimService.h"
#include "StreamFile.h"

namespace devsim {

class CSimDevice;

class CControlService : public ISimService {
public:
    static constexpr size_t kSnapshotPacket = 32768;
    static constexpr size_t kSerialBuffer = 4096;

    explicit CControlService(CSimDevice &device) : m_device(device) {}
    // Loads --jpeg and --bmp, if given.
    bool Load(std::string &error);

    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    void OnClose(CSimConnection &conn) override;

    // A 24-bit BMP picture of the given size: a colour gradient.
    static std::string GeneratedBmp(int width, int height);

private:
    struct SUpgrade {
        uint64_t pieces = 0;
        uint64_t bytes = 0;
        uint64_t hash = kFnvStart;
    };

    void SerialRead(CSimConnection &conn, const SFrame &frame, int port);
    void SerialWrite(CSimConnection &conn, const SFrame &frame, int port);
    void Snapshot(CSimConnection &conn, const SFrame &frame);
    void Upgrade(CSimConnection &conn, const SFrame &frame);
    // An answer under the request id plus one.
    static void Answer(CSimConnection &conn, const SFrame &request, uint16_t command, const std::string &payload);

    CSimDevice &m_device;
    std::string m_jpeg;
    std::string m_bmp;
    std::map<int, std::string> m_serial; // by port
    std::map<CSimConnection *, SUpgrade> m_upgrades;
};

}  // namespace devsim
