#pragma once
// Live video (claim 1413 -> 1414 on a stream's own connection, start, stop,
// pause and resume 1410 -> 1411 on the main one, data 1412 at the stream's
// rate), key frames (1562 -> 1563) and the PTZ command log (1400). The device
// keeps the presets and cruises that PTZ commands set, per channel, and
// traces them after each change:
//   PTZSTORE ... ch= presets=<n,n,...> cruises=<c:n/n/...;c:...>
// (set 17 and delete 18, which also drops it from every cruise, take the
// preset in word 6; add 26 appends preset word 6 to cruise word 7, delete 27
// removes the cruise's first point of that preset, clear 30 drops cruise
// word 7).
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "SimService.h"
#include "StreamFile.h"

namespace devsim {

class CSimDevice;

class CLiveService : public ISimService {
public:
    // Payload bytes of one stream packet: a packet stays below the 36,864
    // bytes a P2P peer takes into its work buffer.
    static constexpr size_t kPacketPayload = 32768;

    explicit CLiveService(CSimDevice &device) : m_device(device) {}
    // Loads --stream, if given.
    bool Load(std::string &error);

    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    void OnClose(CSimConnection &conn) override;
    Clock::time_point Tick(Clock::time_point now) override;

private:
    struct SStream {
        CSimConnection *conn = nullptr;
        uint32_t session = 0;
        uint32_t channel = 0;
        uint32_t streamType = 0;
        bool running = false;
        bool paused = false;
        Clock::time_point start;
        Clock::time_point pausedAt;
        uint64_t frameIndex = 0; // frames sent, the file looping
        uint64_t videoSent = 0;
        uint64_t bytes = 0;
        uint64_t packets = 0;
        uint64_t hash = kFnvStart;
        uint64_t stalls = 0; // times the stream waited for its reader
        bool stalled = false;
    };

    void Claim(CSimConnection &conn, const SFrame &frame);
    void Monitor(CSimConnection &conn, const SFrame &frame);
    void Ptz(CSimConnection &conn, const SFrame &frame);
    // Applies a preset or cruise command; false for any other code.
    bool StorePtz(uint32_t channel, uint32_t code, uint32_t preset, uint32_t cruise);
    void KeyFrame(CSimConnection &conn, const SFrame &frame);
    SStream *Find(uint32_t session, uint32_t channel);
    void End(SStream &stream, const char *reason);
    // Sends the frames due by now, at most one picture (with the sound that
    // follows it) a call; when the next falls due.
    Clock::time_point Pump(SStream &stream, Clock::time_point now);

    CSimDevice &m_device;
    CStreamFile m_file;
    bool m_haveFile = false;
    std::vector<std::unique_ptr<SStream>> m_streams;

    struct SPtzStore {
        std::set<uint32_t> presets;
        std::map<uint32_t, std::vector<uint32_t>> cruises;
    };
    std::map<uint32_t, SPtzStore> m_ptz; // by channel
};

}  // namespace devsim
