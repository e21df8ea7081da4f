/*
 * Serves searches over a loaded list of record files and streams their bytes to clients. A session
 * first claims a file connection; a start then binds a stream to it, and Refill pulls chunks from
 * the streams whenever that connection's output runs low. Control requests only change stream
 * state, so what they do shows in the chunks sent afterwards. Streams hold raw pointers to
 * connections and to files in the list, so OnClose must run before a connection goes away and the
 * list must stay unchanged while streams exist. Tick only asks for wake-ups for paced streams, and
 * Command sets up failures for tests.
 */
#include "RecordService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {

// The most payload one data frame carries, a picture's head included.
constexpr size_t kChunk = 32 * 1024;
// How often a paced stream is given its next share.
constexpr int kPaceStepMs = 20;
constexpr size_t kFilesPerReply = 64;
// Size at 8, name at 12, then two 32-byte time blocks at 120 and 152, which end the entry at 184.
constexpr size_t kFileEntry = 184;
// A channel number, then 1440 minutes at half a byte each: 4 + 720 = 724.
constexpr size_t kMapEntry = 724;
constexpr size_t kMapEntries = 32;
// The two searches spell "all channels" differently: this value by time, 255 by name.
constexpr uint32_t kAllChannels = 0xFFFFFFFF;
constexpr uint32_t kEveryChannel = 255;

// Action codes of 1420.
enum : uint32_t {
    kStartPlayback = 0,
    kStopPlayback = 1,
    kPause = 2,
    kResume = 3,
    kSeek = 4,
    kClaim = 7,
    kStartDownload = 8,
    kStopDownload = 9,
    kFaster = 10,
    kSlower = 11,
};

// {year, month, day, 0} {hour, minute, second, 0}
int64_t ReadRangePoint(const uint8_t *p)
{
    // The fourth word of each group is skipped, so the hour sits at 16, not 12.
    return CalendarSeconds(int(ReadU32(p)), int(ReadU32(p + 4)), int(ReadU32(p + 8)), int(ReadU32(p + 16)),
                           int(ReadU32(p + 20)), int(ReadU32(p + 24)));
}

// The text is a set of letters, so "AM" takes files of type A and of type M; empty text or "*"
// takes all.
bool TypeMatches(const std::string &types, char type)
{
    return types.empty() || types == "*" || types.find(type) != std::string::npos;
}

// Record type numbers of a playback by time: 0 all, 1 A, 2 M, 3 R, 4 H.
std::string TypesOf(uint32_t recordType)
{
    // Only the last decimal digit counts, so 12 selects M just as 2 does.
    switch (recordType % 10) {
    case 1:
        return "A";
    case 2:
        return "M";
    case 3:
        return "R";
    case 4:
        return "H";
    default:
        return "*";
    }
}

// The minute map's code for a type. It has to fit in 4 bits; letters outside the four known ones
// share 5.
uint8_t TypeCode(char type)
{
    switch (type) {
    case 'A':
        return 1;
    case 'M':
        return 2;
    case 'R':
        return 3;
    case 'H':
        return 4;
    default:
        return 5;
    }
}

// Goes through a time block to split the seconds into calendar fields, which lie at the same
// offsets as in a request.
std::string TimeText(int64_t seconds)
{
    uint8_t block[32];
    PutTimeBlock(block, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u_%02u:%02u:%02u", ReadU32(block), ReadU32(block + 4),
                  ReadU32(block + 8), ReadU32(block + 16), ReadU32(block + 20), ReadU32(block + 24));
    return text;
}

// The start of the first key frame at or after `offset` in either framing,
// or the file's size when there is none.
uint64_t KeyFrameAt(int fd, uint64_t offset, uint64_t size)
{
    // The 8 extra bytes are the overlap between reads, so a marker cut by the end of one buffer is
    // found whole in the next.
    std::vector<uint8_t> buffer(64 * 1024 + 8);
    while (offset < size) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), off_t(offset));
        // A read of 8 bytes or fewer could not move the offset forward and would loop forever; a
        // failed read ends the search here too.
        if (n <= 8)
            break;
        for (size_t i = 0; i + 5 <= size_t(n); ++i) {
            const uint8_t *p = buffer.data() + i;
            if ((p[0] == 'Z' && p[1] == 'A' && p[2] == 'D' && p[3] == 'O' && p[4] == 0xFD) ||
                (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xFD))
                return offset + i;
        }
        offset += size_t(n) - 8;
    }
    return size;
}

// The first key frame at or after the share of a file's bytes that `start`
// takes of its span: where a stream asked to play from that time begins.
uint64_t StartOfTimeInFile(int fd, const SRecordFile &f, int64_t start)
{
    // Time is taken as spread evenly over the bytes: in a file of 1000 bytes spanning 100 seconds,
    // a start 25 seconds in searches from byte 250. A start before the file gives 0, and one past
    // its end is held to the span, giving the file's size. A file that could not be opened also
    // gives its size, which SendChunk treats as finished.
    const int64_t span = f.end - f.start;
    uint64_t offset = 0;
    if (span > 0 && start > f.start)
        offset = uint64_t(double(f.size) * double(std::min(start - f.start, span)) / double(span));
    return fd >= 0 ? KeyFrameAt(fd, offset, f.size) : f.size;
}

// A search's answer: the result block, then the data.
void Answer(CSimConnection &conn, const SFrame &frame, uint32_t result,
            const std::string &data = std::string())
{
    conn.Send(CSimDevice::Reply(frame, uint16_t(frame.header.command + 1),
                                CSimDevice::ResultBlock(frame.header.session, result) + data));
}

} // namespace

CRecordService::CRecordService(CSimDevice &device) : m_device(device) {}

// With no folder configured this succeeds and the list stays as it was. Match hands out pointers
// to the list's entries and streams keep them, so load before any stream starts.
bool CRecordService::Load(std::string &error)
{
    const std::string &folder = m_device.Config().disk;
    return folder.empty() || m_disk.Load(folder, error);
}

// Streams do not close their own descriptors when destroyed, because they are copied into the
// vector and moved within it; whoever removes one must close it.
CRecordService::~CRecordService()
{
    for (SStream &s : m_streams)
        if (s.fd >= 0)
            ::close(s.fd);
}

void CRecordService::Note(CSimConnection &conn, const std::string &fields)
{
    m_device.Trace().Event("FILE", m_device.Name(), conn.Id(), " " + fields);
}

// Returns false for commands that are not its own, and true once a request has been dealt with,
// even when the answer was a failure.
bool CRecordService::Handle(CSimConnection &conn, const SFrame &frame)
{
    switch (frame.header.command) {
    case cmd::kFindByName:
        FindByName(conn, frame);
        return true;
    case cmd::kFindByTime:
        FindByTime(conn, frame);
        return true;
    case cmd::kFileConnection:
        // The claim of a file connection for this session.
        m_fileConnections[frame.header.session] = &conn;
        Note(conn, "action=claim");
        conn.Send(CSimDevice::Reply(frame, cmd::kFileConnectionReply,
                                    CSimDevice::ResultBlock(frame.header.session, kResultOk)));
        return true;
    case cmd::kFileControl:
        Control(conn, frame);
        return true;
    default:
        return false;
    }
}

// Filters the whole list in its stored order, which is also the order in which a playback by time
// sends the files.
std::vector<const SRecordFile *> CRecordService::Match(int channel, bool pictures, const std::string &types,
                                                       int64_t from, int64_t to) const
{
    std::vector<const SRecordFile *> found;
    for (const SRecordFile &f : m_disk.Files()) {
        if ((channel >= 0 && f.channel != channel) || f.picture != pictures || !TypeMatches(types, f.type))
            continue;
        // A picture is a single moment and both ends of the range count; a recording has to
        // overlap the range. For 100 to 200, a picture at 200 matches, while a recording from 50
        // to 100 does not and one from 199 to 300 does.
        const bool inRange = f.picture ? (f.start >= from && f.start <= to) : (f.start < to && f.end > from);
        if (inRange)
            found.push_back(&f);
    }
    return found;
}

// Answers with a table of fixed size: a count, then room for 64 entries, the unused ones left
// zero. Matches beyond the 64th are not reported.
void CRecordService::FindByName(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < 140) {
        Answer(conn, frame, kResultFailed);
        return;
    }
    // Set by the refuse-searches command. Requests that are too short were answered above and do
    // not use up the count.
    if (m_refuseSearches > 0) {
        --m_refuseSearches;
        m_device.Trace().Event("FILE", m_device.Name(), 0, " action=refuse kind=search");
        Answer(conn, frame, kResultFailed);
        return;
    }
    const uint8_t *p = frame.payload;
    const uint32_t channel = ReadU32(p + 8);
    const bool pictures = ReadFixedText(p + 16, 24) == "jpg";
    const std::string types = ReadFixedText(p + 40, 32);
    const auto found = Match(channel == kEveryChannel ? -1 : int(channel), pictures, types,
                             ReadRangePoint(p + 76), ReadRangePoint(p + 108));
    if (found.empty()) {
        Answer(conn, frame, kResultNoRecord);
        return;
    }
    std::string list(4 + kFilesPerReply * kFileEntry, '\0');
    uint8_t *out = reinterpret_cast<uint8_t *>(&list[0]);
    const size_t count = std::min(found.size(), kFilesPerReply);
    WriteU32(out, uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        uint8_t *entry = out + 4 + i * kFileEntry;
        // Size in units of 1024 bytes, rounded up: 1025 bytes give 2048 / 1024 = 2.
        WriteU32(entry + 8, uint32_t((found[i]->size + 1023) / 1024));
        // The client names a file with this text when it starts a stream, and Control reads it
        // from a field of the same 108 bytes.
        WriteFixedText(entry + 12, 108, found[i]->deviceName);
        PutTimeBlock(entry + 120, found[i]->start);
        PutTimeBlock(entry + 152, found[i]->end);
    }
    Answer(conn, frame, kResultOk, list);
}

// Builds one minute map per channel that has matching recordings, then sends the maps in channel
// order. Unlike the search by name, the reply is only as long as its records.
void CRecordService::FindByTime(CSimConnection &conn, const SFrame &frame)
{
    const uint32_t session = frame.header.session;
    if (frame.payloadSize < 144) {
        Answer(conn, frame, kResultFailed);
        return;
    }
    const uint8_t *p = frame.payload;
    const uint32_t channel = ReadU32(p + 8);
    const std::string types = ReadFixedText(p + 44, 32);
    const int64_t from = ReadRangePoint(p + 76);
    const int64_t to = ReadRangePoint(p + 108);
    // A map covers the day of the range's start, a 4-bit type per minute.
    const int64_t day = from - from % 86400;
    const auto found = Match(channel == kAllChannels ? -1 : int(channel), false, types, from, to);
    std::map<int, std::vector<uint8_t>> maps;
    for (const SRecordFile *f : found) {
        std::vector<uint8_t> &map = maps[f->channel];
        // Sizes the map on the channel's first file; for later files it changes nothing, so the
        // minutes already marked stay.
        map.resize(720, 0);
        // Two minutes share a byte, the even one in the low half: minute 61 goes to the high half
        // of byte 30. A file begun before the day starts at minute 0, and one running past
        // midnight stops at minute 1439. The minute in which a file starts is marked even if it
        // starts late in it.
        for (int64_t minute = std::max<int64_t>(0, (f->start - day) / 60);
             minute < 1440 && day + minute * 60 < f->end; ++minute)
            map[size_t(minute / 2)] |= uint8_t(TypeCode(f->type) << (minute % 2 ? 4 : 0));
    }
    if (maps.empty()) {
        Answer(conn, frame, kResultNoRecord);
        return;
    }
    std::string payload = CSimDevice::ResultBlock(session, kResultOk);
    // The count goes into the result block itself, at byte 12, and is held to the 32 records sent
    // below. The map is sorted, so the lowest channel numbers are the ones kept.
    WriteU32(reinterpret_cast<uint8_t *>(&payload[12]), uint32_t(std::min(maps.size(), kMapEntries)));
    size_t n = 0;
    for (const auto &entry : maps) {
        if (n++ == kMapEntries)
            break;
        std::string record(kMapEntry, '\0');
        WriteU32(reinterpret_cast<uint8_t *>(&record[0]), uint32_t(entry.first));
        std::memcpy(&record[4], entry.second.data(), entry.second.size());
        payload += record;
    }
    conn.Send(CSimDevice::Reply(frame, uint16_t(frame.header.command + 1), payload));
}

// Session, channel and kind together name a stream, so a playback and a download may run side by
// side on one channel. The pointer is good only until m_streams next changes.
CRecordService::SStream *CRecordService::FindStream(uint32_t session, uint8_t channel, bool download)
{
    for (SStream &s : m_streams)
        if (s.session == session && s.channel == channel && s.download == download)
            return &s;
    return nullptr;
}

// Carries out one action on the streams of the frame's session and channel. The request comes in
// on one connection while the data leaves on the one claimed for the session, so a start needs
// that claim first. No file data is sent from here; a new or changed stream is picked up by
// Refill.
void CRecordService::Control(CSimConnection &conn, const SFrame &frame)
{
    const uint32_t session = frame.header.session;
    // The last field read, y, ends at byte 200.
    if (frame.payloadSize < 200) {
        conn.Drop("short");
        return;
    }
    const uint8_t *p = frame.payload;
    const uint32_t action = ReadU32(p + 12);
    const std::string name = ReadFixedText(p + 20, 108);
    const uint32_t x = ReadU32(p + 192);
    const uint32_t y = ReadU32(p + 196);
    const uint8_t channel = frame.header.channel;
    uint32_t result = kResultOk;
    const std::string ch = " ch=" + std::to_string(channel);

    switch (action) {
    case kStartPlayback:
    case kStartDownload: {
        const bool download = action == kStartDownload;
        std::vector<const SRecordFile *> files;
        // With x equal to 1 a playback takes each file matching a time range, with y as the record
        // type; otherwise, and for a download, one file is looked up by name.
        const bool byTime = !download && x == 1;
        const int64_t from = ReadTimeBlock(p + 128);
        if (byTime) {
            files = Match(channel, false, TypesOf(y), from, ReadTimeBlock(p + 160));
        } else if (const SRecordFile *f = m_disk.Find(name)) {
            files.push_back(f);
        }
        auto fileConn = m_fileConnections.find(session);
        std::string where;
        // Comes before the other checks, so a refusal is used up even when the file does not exist
        // or no connection was claimed.
        if (download && m_refuseDownloads > 0) {
            --m_refuseDownloads;
            result = kResultFailed;
            where = " refused";
        } else if (files.empty()) {
            result = kResultNoRecord;
        } else if (fileConn == m_fileConnections.end()) {
            result = kResultFailed;
        } else {
            // A second start replaces the running stream. This keeps at most one per session,
            // channel and kind, which is why the loops here can stop at the first match.
            for (size_t i = 0; i < m_streams.size(); ++i)
                if (m_streams[i].session == session && m_streams[i].channel == channel &&
                    m_streams[i].download == download) {
                    EndStream(i);
                    break;
                }
            SStream s;
            s.conn = fileConn->second;
            s.session = session;
            s.channel = channel;
            s.download = download;
            s.files = files;
            // The list is known not to be empty here, since that case was answered above.
            s.head = download && files.front()->picture;
            s.started = Clock::now();
            // Played by time, the stream begins at the time asked for, which
            // may lie inside the first file.
            if (byTime && from > files.front()->start) {
                // Opened now because the key frame search has to read the file; SendChunk goes on
                // with the same descriptor. When the time lies before the first file, opening
                // waits for the first chunk.
                s.fd = ::open(files.front()->path.c_str(), O_RDONLY | O_CLOEXEC);
                s.offset = StartOfTimeInFile(s.fd, *files.front(), from);
                where = " offset=" + std::to_string(s.offset);
            }
            // Stalled from its first byte or after some, so a test can hold a
            // short download running, fed nothing or that much.
            if (download && m_stallNextDownload) {
                // Cleared only by a start that succeeds, so a refused or failed one leaves the
                // stall armed for the next download.
                m_stallNextDownload = false;
                s.stallAt = m_stallNextAt;
                s.stalled = m_stallNextAt == 0;
                where += s.stalled ? " stalled" : " stall-at=" + std::to_string(m_stallNextAt);
            }
            // The copy in the vector takes over the open descriptor, and EndStream or the
            // destructor closes it.
            m_streams.push_back(s);
        }
        Note(conn,
             std::string("action=start kind=") + (download ? "download" : "playback") + ch +
                 " files=" + std::to_string(files.size()) + " result=" + std::to_string(result) + where);
        break;
    }
    case kStopPlayback:
    case kStopDownload: {
        const bool download = action == kStopDownload;
        // When no such stream runs nothing happens, and the request is still answered as a
        // success.
        for (size_t i = 0; i < m_streams.size(); ++i)
            if (m_streams[i].session == session && m_streams[i].channel == channel &&
                m_streams[i].download == download) {
                EndStream(i);
                break;
            }
        Note(conn, std::string("action=stop kind=") + (download ? "download" : "playback") + ch);
        break;
    }
    case kPause:
    case kResume: {
        std::string sent;
        // The last argument picks the playback, so a download cannot be paused.
        if (SStream *s = FindStream(session, channel, false)) {
            s->paused = action == kPause;
            sent = " sent=" + std::to_string(s->sent);
        }
        Note(conn, std::string("action=") + (action == kPause ? "pause" : "resume") + ch + sent);
        break;
    }
    case kSeek: {
        const int64_t start = ReadTimeBlock(p + 128);
        std::string where = " start=" + TimeText(start);
        if (SStream *s = FindStream(session, channel, false)) {
            // An ended stream has moved past its last file and closed it, so it goes back to the
            // first one. Otherwise the seek stays within the file being sent and does not look for
            // another that covers the time.
            if (s->ended || s->index >= s->files.size()) {
                s->ended = false;
                s->index = 0;
            }
            const SRecordFile *f = s->files[s->index];
            if (s->fd < 0)
                s->fd = ::open(f->path.c_str(), O_RDONLY | O_CLOEXEC);
            // If no key frame follows, this is the file's size, and the next chunk moves on to the
            // following file or to the end of the stream.
            s->offset = StartOfTimeInFile(s->fd, *f, start);
            where += " offset=" + std::to_string(s->offset);
        }
        Note(conn, "action=seek" + ch + where);
        break;
    }
    // The speed is only traced; the rate of the feed does not change.
    case kFaster:
    case kSlower:
        Note(conn,
             std::string("action=") + (action == kFaster ? "fast" : "slow") + ch +
                 " level=" + std::to_string(x));
        break;
    default:
        result = kResultFailed;
        break;
    }
    // Requests sent with request id 0 want no answer.
    if (frame.header.requestId != 0 &&
        (action == kStartPlayback || action == kStartDownload || action == kStopPlayback ||
         action == kStopDownload)) {
        SFrameHeader h;
        h.session = session;
        h.requestId = frame.header.requestId + 1;
        h.command = cmd::kFileControlReply;
        conn.Send(BuildFrame(h, CSimDevice::ResultBlock(session, result)));
    }
}

// Closes and erases together. Erasing moves the later streams down by one, so pointers and indexes
// into m_streams taken before are no longer good.
void CRecordService::EndStream(size_t index)
{
    if (m_streams[index].fd >= 0)
        ::close(m_streams[index].fd);
    m_streams.erase(m_streams.begin() + long(index));
}

// Walks on from the stream's file and offset until one frame has been sent or nothing can be.
// False also means that the stream has stalled or has used up its pace for now, so that Refill
// stops asking instead of spinning. Files follow one another without a mark between them; only the
// end of the whole stream is announced.
bool CRecordService::SendChunk(SStream &s)
{
    SFrameHeader h;
    h.session = s.session;
    h.channel = s.channel;
    h.command = s.download ? cmd::kDownloadData : cmd::kPlaybackData;
    while (s.index < s.files.size()) {
        const SRecordFile *f = s.files[s.index];
        if (s.fd < 0)
            s.fd = ::open(f->path.c_str(), O_RDONLY | O_CLOEXEC);
        std::string chunk;
        if (s.head) {
            chunk.assign(16, '\0');
            std::memcpy(&chunk[0], "JPGH", 4);
            WriteU32(reinterpret_cast<uint8_t *>(&chunk[4]), uint32_t(f->size));
            s.head = false;
        }
        // Behind a picture's head there is room for 32768 - 16 = 32752 bytes. Only file bytes are
        // added to sent, so the head counts toward neither the stall mark nor the pace.
        size_t want = kChunk - chunk.size();
        // Without a stall set, stallAt is the largest 64-bit value and is not reached.
        if (s.sent >= s.stallAt) {
            s.stalled = true;
            Note(*s.conn, "action=stall kind=download ch=" + std::to_string(s.channel) +
                              " sent=" + std::to_string(s.sent));
            return false;
        }
        // Cuts the chunk so that the stall falls on the exact byte: with a mark of 40000, 32768
        // bytes go out first and then 7232.
        want = size_t(std::min<uint64_t>(want, s.stallAt - s.sent));
        if (m_device.Config().recordPace > 0) {
            const uint64_t allowed = Allowance(s, Clock::now());
            // With 25000 bytes allowed and 20000 sent, at most 5000 go out now; at 0 the stream
            // waits for a later call.
            want = s.sent >= allowed ? 0 : std::min<uint64_t>(want, allowed - s.sent);
            if (want == 0)
                return false;
        }
        std::string data(want, '\0');
        // A file that cannot be opened or read gives no bytes here and is passed over like a
        // finished one, so it cannot hold up the stream.
        const ssize_t n =
            s.fd >= 0 && s.offset < f->size ? ::pread(s.fd, &data[0], want, off_t(s.offset)) : 0;
        if (n > 0) {
            s.offset += uint64_t(n);
            s.sent += uint64_t(n);
            chunk += data.substr(0, size_t(n));
            s.conn->Send(BuildFrame(h, chunk));
            return true;
        }
        // This file is done: on to the next.
        if (s.fd >= 0)
            ::close(s.fd);
        s.fd = -1;
        // Each following file is sent from its first byte; only the first can begin at a time
        // inside it.
        s.offset = 0;
        ++s.index;
        // A head with no file bytes behind it, as for an empty picture, still goes out.
        if (!chunk.empty()) {
            s.conn->Send(BuildFrame(h, chunk));
            return true;
        }
    }
    h.subType = 1;
    s.conn->Send(BuildFrame(h, std::string()));
    Note(*s.conn,
         std::string("action=end kind=") + (s.download ? "download" : "playback") +
             " ch=" + std::to_string(s.channel));
    // The stream stays in the list so that a seek can revive it; Refill skips it until then.
    s.ended = true;
    return false;
}

// Gives each stream of the connection one chunk per round, so that several share it evenly. It
// ends when enough output is waiting or when a whole round sent nothing, as with streams that are
// all paused, stalled or held back by the pace.
void CRecordService::Refill(CSimConnection &conn)
{
    bool progress = true;
    while (progress && conn.PendingSize() < kRefillMark && !conn.Dropped()) {
        progress = false;
        for (SStream &s : m_streams) {
            if (s.conn != &conn || s.paused || s.ended || s.stalled || conn.PendingSize() >= kRefillMark)
                continue;
            progress = SendChunk(s) || progress;
        }
    }
}

uint64_t CRecordService::Allowance(const SStream &s, Clock::time_point now) const
{
    const int pace = m_device.Config().recordPace;
    if (pace <= 0)
        return UINT64_MAX;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.started).count();
    // At 100000 bytes a second, 250 ms allow 250 * 100000 / 1000 = 25000 bytes. The clock runs
    // from the stream's start, so time spent paused counts as well.
    return uint64_t(ms < 0 ? 0 : ms) * uint64_t(pace) / 1000;
}

// Sends nothing itself; it only names the time of the next wake-up. Without a pace, or with no
// stream able to send, there is nothing to wait for.
ISimService::Clock::time_point CRecordService::Tick(Clock::time_point now)
{
    if (m_device.Config().recordPace <= 0)
        return Clock::time_point::max();
    for (const SStream &s : m_streams)
        if (!s.paused && !s.ended && !s.stalled)
            return now + std::chrono::milliseconds(kPaceStepMs);
    return Clock::time_point::max();
}

// Returns false for words it does not know or a count it cannot read. Counts replace earlier ones
// rather than adding to them, so 0 ends a refusal.
bool CRecordService::Command(const std::vector<std::string> &words)
{
    uint32_t count = 0;
    if (words.size() == 2 && words[0] == "refuse-downloads" && ParseControlNumber(words[1], count)) {
        m_refuseDownloads = count;
        m_device.Trace().Event("FILE", m_device.Name(), 0, " action=refuse count=" + std::to_string(count));
        return true;
    }
    if (words.size() == 2 && words[0] == "refuse-searches" && ParseControlNumber(words[1], count)) {
        m_refuseSearches = count;
        m_device.Trace().Event("FILE", m_device.Name(), 0,
                               " action=refuse-searches count=" + std::to_string(count));
        return true;
    }
    if (words.size() == 1 && words[0] == "stall-downloads") {
        for (SStream &s : m_streams)
            if (s.download) {
                // Nothing clears this on a running stream, so the download stays silent until it
                // is stopped, started anew or its connection closes.
                s.stalled = true;
                Note(*s.conn, "action=stall kind=download ch=" + std::to_string(s.channel) +
                                  " sent=" + std::to_string(s.sent));
            }
        return true;
    }
    if ((words.size() == 1 || words.size() == 2) && words[0] == "stall-next-download") {
        if (words.size() == 2 && !ParseControlNumber(words[1], count))
            return false;
        m_stallNextDownload = true;
        // Without a number the count is still 0, and the download stalls before its first byte.
        m_stallNextAt = count;
        m_device.Trace().Event("FILE", m_device.Name(), 0, " action=stall-next bytes=" + std::to_string(count));
        return true;
    }
    if (words.size() == 1 && words[0] == "drop-downloads") {
        // Several downloads may share a connection, so each is collected once and then traced and
        // dropped once. Drop only marks it; its streams go in OnClose.
        std::vector<CSimConnection *> drop;
        for (const SStream &s : m_streams)
            if (s.download && std::find(drop.begin(), drop.end(), s.conn) == drop.end())
                drop.push_back(s.conn);
        for (CSimConnection *conn : drop) {
            Note(*conn, "action=drop kind=download");
            conn->Drop("command");
        }
        return true;
    }
    return false;
}

// Forgets each claim and stream that points at the closing connection, whichever session it
// belongs to.
void CRecordService::OnClose(CSimConnection &conn)
{
    for (auto it = m_fileConnections.begin(); it != m_fileConnections.end();)
        it = it->second == &conn ? m_fileConnections.erase(it) : std::next(it);
    // EndStream moves the next stream into place i, so i advances only when nothing was removed.
    for (size_t i = 0; i < m_streams.size();)
        if (m_streams[i].conn == &conn)
            EndStream(i);
        else
            ++i;
}

} // namespace devsim
