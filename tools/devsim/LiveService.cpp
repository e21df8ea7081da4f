/*
 * Plays a loaded stream file to clients as live video and records PTZ commands. A claim creates a
 * stream tied to the connection it came on; control commands then find it by session and channel,
 * and Tick pumps those that are running and not paused. Data goes out on the claiming connection,
 * whichever connection the control command used. End is the one way a stream leaves the list,
 * whether by stop, new claim, time limit or closed connection, and it traces the totals. PTZ state
 * is kept apart from the streams, by channel.
 */
#include "LiveService.h"

#include <algorithm>

#include "SimConnection.h"
#include "SimDevice.h"
#include "Trace.h"

namespace devsim {

namespace {

constexpr uint16_t kPtz = 1400;
constexpr uint16_t kLive = 1410;
constexpr uint16_t kLiveReply = 1411;
constexpr uint16_t kLiveData = 1412;
constexpr uint16_t kSubLive = 1413;
constexpr uint16_t kSubLiveReply = 1414;
constexpr uint16_t kKeyFrame = 1562;
constexpr uint16_t kKeyFrameReply = 1563;

// A reader this far behind makes the stream wait instead of queueing more.
constexpr size_t kPendingLimit = 1u << 20;
// How long a stalled stream waits before it looks at its reader's queue again.
constexpr auto kRetry = std::chrono::milliseconds(5);

const char *ActionName(uint32_t action)
{
    switch (action) {
    case 0: return "start";
    case 1: return "stop";
    case 3: return "pause";
    case 4: return "resume";
    default: return "other";
    }
}

}  // namespace

// No configured file is not an error: claims and starts still succeed, but Tick sends nothing.
bool CLiveService::Load(std::string &error)
{
    const std::string &path = m_device.Config().streamFile;
    if (path.empty())
        return true;
    if (!m_file.Load(path, error))
        return false;
    m_haveFile = true;
    return true;
}

bool CLiveService::Handle(CSimConnection &conn, const SFrame &frame)
{
    switch (frame.header.command) {
    case kSubLive:
        Claim(conn, frame);
        return true;
    case kLive:
        Monitor(conn, frame);
        return true;
    case kPtz:
        Ptz(conn, frame);
        return true;
    case kKeyFrame:
        KeyFrame(conn, frame);
        return true;
    default:
        return false;
    }
}

CLiveService::SStream *CLiveService::Find(uint32_t session, uint32_t channel)
{
    for (auto &stream : m_streams)
        if (stream->session == session && stream->channel == channel)
            return stream.get();
    return nullptr;
}

void CLiveService::Claim(CSimConnection &conn, const SFrame &frame)
{
    // The fields read below end at byte 24; a payload under 32 bytes drops the connection without
    // a reply.
    if (frame.payloadSize < 32) {
        conn.Drop("short");
        return;
    }
    const uint32_t session = frame.header.session;
    const uint32_t channel = ReadU32(frame.payload + 8);
    const uint32_t streamType = ReadU32(frame.payload + 20);
    const bool known = channel < uint32_t(m_device.Config().channels);
    // An earlier stream of the same session and channel ends first, so Find has at most one match.
    // An unknown channel creates nothing and is answered with a failed result.
    if (known) {
        if (SStream *old = Find(session, channel))
            End(*old, "claimed");
        auto stream = std::make_unique<SStream>();
        stream->conn = &conn;
        stream->session = session;
        stream->channel = channel;
        stream->streamType = streamType;
        m_streams.push_back(std::move(stream));
    }
    const uint32_t result = known ? kResultOk : kResultFailed;
    m_device.Trace().Event("SUBLIVE", m_device.Name(), conn.Id(),
                           " ch=" + std::to_string(channel) + " stream=" + std::to_string(streamType) +
                               " result=" + std::to_string(result));
    conn.Send(CSimDevice::Reply(frame, kSubLiveReply, CSimDevice::ResultBlock(session, result)));
}

void CLiveService::Monitor(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < 32) {
        conn.Drop("short");
        return;
    }
    const uint32_t session = frame.header.session;
    const uint32_t channel = ReadU32(frame.payload + 8);
    const uint32_t action = ReadU32(frame.payload + 12);
    const uint32_t streamType = ReadU32(frame.payload + 20);
    SStream *stream = Find(session, channel);
    uint32_t result = stream ? kResultOk : kResultFailed;
    const Clock::time_point now = Clock::now();
    if (stream) {
        switch (action) {
        case 0:
            // A repeated start leaves the start time alone; resetting it would shift the due times
            // of all the pictures still to come.
            if (!stream->running) {
                stream->running = true;
                stream->start = now;
            }
            break;
        case 1:
            End(*stream, "stop");
            // End has destroyed the stream, so the pointer must not be used again. The result was
            // set before and stays OK.
            stream = nullptr;
            break;
        case 3:
            if (!stream->paused) {
                stream->paused = true;
                stream->pausedAt = now;
            }
            break;
        case 4:
            if (stream->paused) {
                stream->paused = false;
                // Moves the schedule on by the length of the pause. Started at 0 s, paused at 10 s
                // and resumed at 15 s, the stream gets a start of 5 s, so the picture 10 s into it
                // falls due at 15 s. Without this the pause would count as backlog.
                stream->start += now - stream->pausedAt;
            }
            break;
        default:
            result = kResultFailed;
            break;
        }
    }
    m_device.Trace().Event("LIVE", m_device.Name(), conn.Id(),
                           " ch=" + std::to_string(channel) + " stream=" + std::to_string(streamType) +
                               " action=" + ActionName(action) + " result=" + std::to_string(result));
    // Only a start is answered, under its request id plus one.
    if (action == 0) {
        SFrame request = frame;
        request.header.requestId += 1;
        conn.Send(CSimDevice::Reply(request, kLiveReply, CSimDevice::ResultBlock(session, result)));
    }
}

// Traces every command of sufficient length and sends no reply. The second trace follows whenever
// StorePtz accepts the code and channel, even if a limit left the store unchanged.
void CLiveService::Ptz(CSimConnection &conn, const SFrame &frame)
{
    if (frame.payloadSize < 48) {
        conn.Drop("short");
        return;
    }
    auto word = [&frame](int i) { return std::to_string(ReadU32(frame.payload + 4 * i)); };
    m_device.Trace().Event("PTZ", m_device.Name(), conn.Id(),
                           " ch=" + word(2) + " code=" + word(3) + " w5=" + word(5) + " w6=" + word(6) +
                               " w7=" + word(7) + " w9=" + word(9));
    const uint32_t channel = ReadU32(frame.payload + 8);
    if (!StorePtz(channel, ReadU32(frame.payload + 12), ReadU32(frame.payload + 24), ReadU32(frame.payload + 28)))
        return;
    // StorePtz returned true, so the channel's entry exists and this lookup adds none.
    const SPtzStore &store = m_ptz[channel];
    std::string presets;
    for (uint32_t preset : store.presets)
        presets += (presets.empty() ? "" : ",") + std::to_string(preset);
    std::string cruises;
    // Presets and cruises come out in ascending order, points in the order they were added: cruise
    // 3 with points 1 and 2 and cruise 5 with point 2 give "3:1/2;5:2".
    for (const auto &[cruise, points] : store.cruises) {
        cruises += (cruises.empty() ? "" : ";") + std::to_string(cruise) + ":";
        for (size_t i = 0; i < points.size(); ++i)
            cruises += (i ? "/" : "") + std::to_string(points[i]);
    }
    m_device.Trace().Event("PTZSTORE", m_device.Name(), conn.Id(),
                           " ch=" + std::to_string(channel) + " presets=" + presets + " cruises=" + cruises);
}

bool CLiveService::StorePtz(uint32_t channel, uint32_t code, uint32_t preset, uint32_t cruise)
{
    // A camera keeps at most this many of each; more is refused silently.
    constexpr size_t kMaxPresets = 256;
    constexpr size_t kMaxCruises = 32;
    constexpr size_t kMaxPoints = 64;
    constexpr size_t kMaxChannels = 256;
    // Checked before the map is touched, so that other codes do not create an empty store for
    // their channel.
    if (code != 17 && code != 18 && code != 26 && code != 27 && code != 30)
        return false;
    // The channel number comes from the frame, so the number of stores is capped; channels already
    // stored go on working.
    if (m_ptz.size() >= kMaxChannels && m_ptz.find(channel) == m_ptz.end())
        return false;
    SPtzStore &store = m_ptz[channel];
    switch (code) {
    case 17:
        if (store.presets.size() < kMaxPresets)
            store.presets.insert(preset);
        break;
    case 18:
        // A preset that goes leaves every cruise too.
        store.presets.erase(preset);
        // Erasing gives the next iterator, so the loop advances once either way. A cruise left
        // without points is removed, which keeps the rule that no stored cruise is empty.
        for (auto it = store.cruises.begin(); it != store.cruises.end();) {
            auto &points = it->second;
            points.erase(std::remove(points.begin(), points.end(), preset), points.end());
            it = points.empty() ? store.cruises.erase(it) : std::next(it);
        }
        break;
    case 26: {
        // The cap applies to new cruises; an existing one can still grow to 64 points. The preset
        // need not be set, and the same one may be added repeatedly.
        if (store.cruises.size() >= kMaxCruises && store.cruises.find(cruise) == store.cruises.end())
            break;
        std::vector<uint32_t> &points = store.cruises[cruise];
        if (points.size() < kMaxPoints)
            points.push_back(preset);
        break;
    }
    case 27: {
        auto it = store.cruises.find(cruise);
        if (it == store.cruises.end())
            break;
        // Removes one occurrence: deleting preset 1 from 1/2/1 leaves 2/1.
        auto point = std::find(it->second.begin(), it->second.end(), preset);
        if (point != it->second.end())
            it->second.erase(point);
        if (it->second.empty())
            store.cruises.erase(it);
        break;
    }
    default:
        store.cruises.erase(cruise);
        break;
    }
    return true;
}

// Reads the header alone, so a payload of any size will do. The request is traced and acknowledged
// under its id plus one; no stream is changed by it.
void CLiveService::KeyFrame(CSimConnection &conn, const SFrame &frame)
{
    m_device.Trace().Event("KEYFRAME", m_device.Name(), conn.Id(),
                           " ch=" + std::to_string(frame.header.channel) +
                               " stream=" + std::to_string(frame.header.subType));
    SFrame request = frame;
    request.header.requestId += 1;
    conn.Send(CSimDevice::Reply(request, kKeyFrameReply, CSimDevice::ResultBlock(frame.header.session, kResultOk)));
}

// The trace comes before the erase because the erase destroys the stream. The caller's reference
// and any pointer to it are dead afterwards.
void CLiveService::End(SStream &stream, const char *reason)
{
    m_device.Trace().Event("LIVEEND", m_device.Name(), stream.conn->Id(),
                           " ch=" + std::to_string(stream.channel) + " reason=" + reason +
                               " bytes=" + std::to_string(stream.bytes) + " packets=" +
                               std::to_string(stream.packets) + " frames=" + std::to_string(stream.frameIndex) +
                               " stalls=" + std::to_string(stream.stalls) + " fnv=" + Hex64(stream.hash));
    m_streams.erase(std::remove_if(m_streams.begin(), m_streams.end(),
                                   [&stream](const std::unique_ptr<SStream> &s) { return s.get() == &stream; }),
                    m_streams.end());
}

// Streams hold a plain pointer to their connection, so they have to end before it goes away.
// Walking backwards keeps the remaining indexes valid while End erases.
void CLiveService::OnClose(CSimConnection &conn)
{
    for (size_t i = m_streams.size(); i-- > 0;)
        if (m_streams[i]->conn == &conn)
            End(*m_streams[i], "close");
}

// Sends frames until the next picture is not yet due, one picture has gone out, the reader lags or
// the limit is reached. The file must hold at least one frame, as the index is taken modulo their
// number.
CLiveService::Clock::time_point CLiveService::Pump(SStream &stream, Clock::time_point now)
{
    const auto &frames = m_file.Frames();
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / m_file.Rate();
    const int limitMs = m_device.Config().liveLimitMs;
    bool sentPicture = false;
    for (;;) {
        const CStreamFile::SFrameRef &ref = frames[stream.frameIndex % frames.size()];
        // Computed from the start and the count of pictures sent, so late passes do not add up to
        // drift. Sound does not advance the count and is not held back by the due time.
        const Clock::time_point due = stream.start + period * int64_t(stream.videoSent);
        // The limit measures stream time, not time on the clock. At 25 pictures a second and a
        // limit of 1000 ms, the 26th would be due at 25 * 40 = 1000 ms, so the stream ends after
        // the 25th.
        if (limitMs > 0 && due - stream.start >= std::chrono::milliseconds(limitMs)) {
            End(stream, "limit");
            return Clock::time_point::max();
        }
        if (ref.video && due > now)
            return due;
        // A stream behind its time (the simulator was held up) catches up
        // one picture a pass: what else falls due meanwhile, a late answer or
        // another device's picture, waits for no backlog.
        if (ref.video && sentPicture)
            return due;
        // Checked between frames, so a frame once begun goes out whole and may take the queue past
        // the limit.
        if (stream.conn->PendingSize() > kPendingLimit) {
            // Counts a wait once, however many retries it takes; the flag clears when sending goes
            // on.
            stream.stalls += stream.stalled ? 0 : 1;
            stream.stalled = true;
            return now + kRetry;
        }
        stream.stalled = false;
        const uint8_t *bytes = m_file.Bytes().data() + ref.offset;
        // A frame of 70,000 bytes goes out as packets of 32,768, 32,768 and 4,464.
        for (size_t done = 0; done < ref.length;) {
            const size_t n = std::min(kPacketPayload, ref.length - done);
            SFrameHeader h;
            h.session = stream.session;
            h.channel = uint8_t(stream.channel);
            h.command = kLiveData;
            stream.conn->Send(BuildFrame(h, std::string(reinterpret_cast<const char *>(bytes + done), n)));
            ++stream.packets;
            done += n;
        }
        // Hash and byte count cover the frame data without packet headers, so a reader can compare
        // them with the payloads it has joined together.
        stream.hash = Fnv1a(stream.hash, bytes, ref.length);
        stream.bytes += ref.length;
        ++stream.frameIndex;
        if (ref.video) {
            ++stream.videoSent;
            sentPicture = true;
        }
    }
}

// Gives the earliest time any stream needs another pass, or the maximum when none does.
CLiveService::Clock::time_point CLiveService::Tick(Clock::time_point now)
{
    Clock::time_point next = Clock::time_point::max();
    if (!m_haveFile)
        return next;
    // Pump may end a stream, which removes it: walk a copy of the list.
    std::vector<SStream *> streams;
    // The pointers stay good during the walk: the streams are held by unique_ptr, so erasing one
    // does not move the others, and Pump ends none but its own.
    for (auto &stream : m_streams)
        streams.push_back(stream.get());
    for (SStream *stream : streams) {
        if (!stream->running || stream->paused || stream->conn->Dropped())
            continue;
        next = std::min(next, Pump(*stream, now));
    }
    return next;
}

}  // namespace devsim
