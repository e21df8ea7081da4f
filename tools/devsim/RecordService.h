#pragma once
// The device's record files (--disk): searches by name (1440 -> 1441) and by
// time (1444 -> 1445), and playback and download. A client claims a file
// connection for its session with 1424 (answered with 1425 on it), then
// starts, pauses, resumes, seeks, speeds, slows and stops with 1420 on its
// login connection; starts and stops with a request id other than 0 are
// answered with 1421 keyed request id + 1. The file's bytes go out unchanged
// on the file connection as 1422 (playback) or 1426 (download) frames with
// the channel in the header, as fast as the connection takes them while not
// paused; a frame with sub-type 1 and no payload ends the stream, which stays
// open (a seek sends from there again) until stopped. A playback by time,
// like a seek, begins at the first key frame at or after the share of the
// file's bytes that its time takes of the file's span. A picture download
// begins with 16 bytes of the device's own. With --record-pace the bytes of
// each stream go out at that many per second. Commands refuse the next
// download starts, stop the feed of the running downloads, or close their
// connections.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SimDisk.h"
#include "SimService.h"

namespace devsim {

class CSimDevice;

class CRecordService : public ISimService {
public:
    explicit CRecordService(CSimDevice &device);
    ~CRecordService() override;
    // Reads the --disk folder; false with a message when it cannot.
    bool Load(std::string &error);
    bool Handle(CSimConnection &conn, const SFrame &frame) override;
    void Refill(CSimConnection &conn) override;
    void OnClose(CSimConnection &conn) override;
    // Wakes the loop while a paced stream waits for its next share.
    Clock::time_point Tick(Clock::time_point now) override;
    // refuse-downloads COUNT, stall-downloads, drop-downloads.
    bool Command(const std::vector<std::string> &words) override;

private:
    struct SStream {
        CSimConnection *conn = nullptr;
        uint32_t session = 0;
        uint8_t channel = 0;
        bool download = false;
        std::vector<const SRecordFile *> files;
        size_t index = 0;    // file being sent
        uint64_t offset = 0; // next byte of it
        bool paused = false;
        bool head = false;  // the 16-byte head of a picture is still due
        uint64_t sent = 0;  // bytes of the stream sent so far
        bool ended = false; // its end went out; it stays until stopped
        int fd = -1;
        bool stalled = false;      // a command stopped its feed
        uint64_t stallAt = UINT64_MAX; // it stalls once it has sent this much
        Clock::time_point started; // the pace counts from here
    };
    // Bytes a paced stream may have sent by now (unbounded without a pace).
    uint64_t Allowance(const SStream &stream, Clock::time_point now) const;

    void FindByName(CSimConnection &conn, const SFrame &frame);
    void FindByTime(CSimConnection &conn, const SFrame &frame);
    void Control(CSimConnection &conn, const SFrame &frame);
    // Files matching a channel (-1 all), kind, type text and time range.
    std::vector<const SRecordFile *> Match(int channel, bool pictures, const std::string &types, int64_t from,
                                           int64_t to) const;
    SStream *FindStream(uint32_t session, uint8_t channel, bool download);
    void EndStream(size_t index);
    // Sends one chunk, or the end; false when the stream has ended.
    bool SendChunk(SStream &stream);
    void Note(CSimConnection &conn, const std::string &fields);

    CSimDevice &m_device;
    CSimDisk m_disk;
    std::map<uint32_t, CSimConnection *> m_fileConnections; // by session
    std::vector<SStream> m_streams;
    uint32_t m_refuseDownloads = 0; // download starts still to refuse
    uint32_t m_refuseSearches = 0;  // searches by name still to refuse
    bool m_stallNextDownload = false; // the next download stalls...
    uint64_t m_stallNextAt = 0;       // ...once it has sent this much
};

} // namespace devsim
