/*
 * Turns the byte stream of one port into pictures and sound. parseData feeds the chunk parser,
 * TakeFrames pulls out the frames, and the live catch-up rules on each one in Take: Follow then
 * decodes it, skips it or hands back the frames held so far. Decoded pictures go into the
 * renderer's queue, or straight to the sink when the graph is direct. DecodeVideo and LocateVideo
 * work only while m_haveKey is set, which a key frame does and a reset or lost bytes undo.
 * Clearing m_running ends the frame loop and the waits. Graphs are pooled, so init must precede
 * each new use.
 */
#include "PlayGraph.h"

#include "Crc32.h"
#include "FrameDeck.h"
#include "OSLayer.h"
#include "PlayManager.h"

#include <chunksieve/Framing.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

namespace framedeck {

namespace {

constexpr auto kQueueFullWait = std::chrono::milliseconds(10);
constexpr auto kDecodeRest = std::chrono::milliseconds(15);
constexpr auto kPausedAudioWait = std::chrono::milliseconds(15);
constexpr auto kSoundRetryFirst = std::chrono::milliseconds(45);
constexpr auto kSoundRetry = std::chrono::milliseconds(15);

} // namespace

CPlayGraph::CPlayGraph() : m_parser(CHUNK_SIEVE_Create(0, 0))
{
    // Sized once for the graph's life: DecodeAudio tells the audio decoder that it may fill
    // kSoundBufferBytes here.
    m_sound.resize(kSoundBufferBytes);
}

CPlayGraph::~CPlayGraph()
{
    m_render.clear();
    CHUNK_SIEVE_Destroy(m_parser);
}

// Puts the playing state back to its start, since the graph may come from the pool with that of an
// earlier port. Without a loaded H.264 decoder the rest is still set up, and the result is -1.
int CPlayGraph::init(const DecodeOption &option, std::weak_ptr<IGraphSink> sink)
{
    m_fileRate = 25;
    m_speed = 25;
    m_fixedRate = 0;
    m_firstStamp = 0;
    m_curStamp = 0;
    m_sinceKey = 0;
    m_frameUsed = true;
    m_haveKey = false;
    m_firstKeySeen = false;
    m_firstDelivered = false;
    m_decodingStarted = false;
    m_decVideo = true;
    m_decAudio = false;
    m_running = true;
    m_paused = false;
    m_stepping = false;
    m_located = false;
    m_soundCounter = 0;
    m_streamType = 0;
    m_port = option.port;
    m_sourceMode = option.sourceMode;
    m_direct = option.direct;
    {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        m_sink = std::move(sink);
    }
    if (!option.direct) {
        const int count = option.bufferCount > 0 ? option.bufferCount : 6;
        // The slots take the size the graph last knew, so OnKeyFrame has to resize them only when
        // a key frame brings a different one. An option of 0 or fewer buffers gives six.
        m_render.init(option.port, count, m_width * m_height * 3 / 2, nullptr);
    }
    m_encodeType = 2;
    m_h264Ready = m_h264.init() >= 0 && m_h264.loaded();
    // TakeFrames picks a decoder only when a frame's encode type differs from m_encodeType, so the
    // decoder for the starting type has to be chosen here.
    m_activeDecoder = m_h264Ready ? &m_h264 : nullptr;
    CHUNK_SIEVE_Reset(m_parser, 0, 0);
    for (TextOverlay &o : m_overlays)
        o.enabled = false;
    {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        m_keyTime = KeyTime{};
    }
    m_catchUp.Reset();
    return m_h264Ready ? 0 : -1;
}

int CPlayGraph::start()
{
    if (!m_direct) {
        m_render.SetPause(0);
        // A locked queue lets WaitForSlot wait for room; with the lock off, a full queue makes it
        // give up and the picture is dropped.
        m_render.pictures().setlock(1);
        m_render.startTimer();
    }
    m_paused = false;
    m_running = true;
    return 0;
}

int CPlayGraph::pause()
{
    if (!m_direct)
        m_render.SetPause(1);
    m_paused = true;
    return 0;
}

// A direct graph has no renderer to step, hence -1. Otherwise the port counts as paused, and the
// renderer is asked for one picture.
int CPlayGraph::stepGo()
{
    if (m_direct)
        return -1;
    m_render.StepOne();
    m_paused = true;
    // While this is set, DecodeAudio drops sound instead of waiting out the pause, so the thread
    // gets on to the next picture.
    m_stepping = true;
    return 0;
}

int CPlayGraph::stop()
{
    // Comes first because it unlocks the picture queue and clears m_running: a decoding thread
    // waiting in WaitForSlot or DecodeAudio leaves its loop before the renderer's timer and sound
    // thread are stopped.
    reset(2);
    if (!m_direct) {
        m_render.SetPause(1);
        m_render.stopTimer();
        m_render.StopSoundThread();
    }
    m_paused = false;
    m_stepping = false;
    m_decodingStarted = false;
    return 0;
}

int CPlayGraph::RealStop()
{
    if (!m_direct)
        m_render.pictures().reset();
    return 0;
}

// Cuts decoding off from what came before a seek or restart: with m_haveKey cleared, DecodeVideo
// drops pictures until OnKeyFrame sets it again, and a located picture is no longer handed out.
void CPlayGraph::ResetDecoding(bool keepParser)
{
    m_haveKey = false;
    m_located = false;
    m_catchUp.Reset();
    CHUNK_SIEVE_Reset(m_parser, keepParser ? 1 : 0, 0);
    // Pictures the decoder still holds belong to the old position.
    if (m_h264Ready)
        m_h264.reset();
}

// Kinds 0 and 3 empty both queues and start decoding afresh, differing only in how the parser is
// reset. Kind 1 empties the pictures alone and leaves decoding as it is. Kind 2 is the stopping
// one: it unlocks the queue before emptying it and clears m_running. Other kinds do nothing, and
// the result is 0 for all.
int CPlayGraph::reset(int kind)
{
    const bool queues = !m_direct;
    switch (kind) {
    case 0:
    case 3:
        if (queues) {
            m_render.pictures().reset();
            m_render.sound().reset();
            m_render.pictures().setlock(1);
        }
        ResetDecoding(kind == 0);
        m_running = true;
        break;
    case 1:
        if (queues)
            m_render.pictures().reset();
        break;
    case 2:
        if (queues) {
            m_render.pictures().setlock(0);
            m_render.pictures().reset();
        }
        m_running = false;
        break;
    default:
        break;
    }
    return 0;
}

// A value of 25 is normal speed. The renderer's rate is value * file rate / 25 rounded up, so slow
// speeds do not fall to 0: 50 at 30 fps gives 1499 / 25 + 1 = 60, and 1 at 10 fps gives 9 / 25 + 1
// = 1.
int CPlayGraph::changeRate(int value)
{
    m_speed = value;
    if (!m_direct)
        m_render.changeRate((value * m_fileRate - 1) / 25 + 1);
    return 0;
}

// Takes 0 to 250. A rate above 0 is only stored here: Pace hands it to the renderer with the next
// picture of a file or file-like stream, and DecodeAudio drops sound as long as it is set. 0 lifts
// it and returns to the rate that follows from the speed.
int CPlayGraph::FixRate(int fps)
{
    if (fps < 0 || fps > 250)
        return -1;
    m_fixedRate = fps;
    if (fps == 0 && !m_direct)
        m_render.changeRate((m_speed * m_fileRate - 1) / 25 + 1);
    return 0;
}

int CPlayGraph::GetImgCount()
{
    return m_direct ? -1 : m_render.pictures().chunkCount();
}

bool CPlayGraph::PicturesPending()
{
    // The count first: the renderer takes a picture out of the queue and
    // shows it in one turn of its lock.
    return GetImgCount() > 0 || (!m_direct && m_render.rendering());
}

// With 0, decode sends video to LocateVideo, which only keeps the newest picture in m_picture, and
// ignores sound and overlays. Any other value returns to normal playing and locks the queue again,
// so that decoding waits for room.
void CPlayGraph::SetIfFrameUsed(int value)
{
    m_frameUsed = value != 0;
    if (value && !m_direct)
        m_render.pictures().setlock(1);
}

bool CPlayGraph::GetLastFrame(std::vector<unsigned char> &picture, int &width, int &height)
{
    return !m_direct && m_render.pictures().GetLastFrame(picture, width, height);
}

// Hands out the picture LocateVideo decoded last, with the overlays drawn in. The memory stays the
// graph's: later decoding overwrites it and a new picture size may move it. Null, with both sides
// 0, when no picture has been located.
unsigned char *CPlayGraph::GetLocateFrameData(int &width, int &height)
{
    if (!m_located || m_picture.empty()) {
        width = height = 0;
        return nullptr;
    }
    width = m_width;
    height = m_height;
    Deinterlace(m_picture.data(), width, height);
    if (!m_direct)
        m_render.pictures().SetLastFrame(m_picture.data(), width, height);
    return m_picture.data();
}

// Milliseconds since the first key frame with a time stamp, 0 before that. The stamps count
// seconds, and the frames since the key frame fill in the rest: stamps 100 and 103 with 10 frames
// at 25 fps give 3000 + 40 * 10 = 3400.
std::int64_t CPlayGraph::GetCurTimeEx()
{
    const std::int64_t first = m_firstStamp;
    if (!first)
        return 0;
    return (m_curStamp - first) * 1000 + (1000 / UsableRate(m_fileRate)) * m_sinceKey;
}

int CPlayGraph::getRate()
{
    return m_direct ? m_fileRate.load() : m_render.getRate();
}

// Fills in year, month, day, hour, minute and second. A start-code stream gets them from the last
// key frame's stamp, in local time, moved on by whole seconds: 60 frames at 25 fps add 2. Other
// streams give the date their last key frame carried, without moving it on.
void CPlayGraph::GetTimeStr(std::int32_t out[6])
{
    if (m_streamType == CHUNK_SIEVE_STREAM_START_CODE) {
        std::int64_t stamp;
        {
            std::lock_guard<std::mutex> lock(m_timeMutex);
            stamp = m_keyTime.stamp;
        }
        const std::time_t t = static_cast<std::time_t>(stamp + m_sinceKey / UsableRate(m_fileRate));
        std::tm tm{};
        localtime_r(&t, &tm);
        const std::int32_t v[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                   tm.tm_hour, tm.tm_min, tm.tm_sec};
        std::memcpy(out, v, sizeof v);
        return;
    }
    std::lock_guard<std::mutex> lock(m_timeMutex);
    std::memcpy(out, m_keyTime.date, sizeof m_keyTime.date);
}

void CPlayGraph::SetWaterMarkCallback(IntegrityCallback fn, void *user)
{
    // Function and user value change under one lock, and the frame loop copies both under it, so a
    // new function is not called with the old user value.
    std::lock_guard<std::mutex> lock(m_integrityMutex);
    m_integrityFn = fn;
    m_integrityUser = user;
}

int CPlayGraph::Deliver(unsigned char *data, int length, int type, int a, int b)
{
    std::shared_ptr<IGraphSink> sink;
    {
        // Held only while the weak pointer is promoted. The hook itself runs without the mutex, so
        // a host callback inside it can lead back into init without blocking on this lock.
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        sink = m_sink.lock();
    }
    // The sink (the player) stays alive while its hook runs, even when a host
    // callback inside it stops the port.
    return sink ? sink->OnDecoded(m_port, data, length, type, a, b) : 0;
}

void CPlayGraph::Demux(const H264_FRAME_INFO &frame)
{
    std::shared_ptr<IGraphSink> sink;
    {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        sink = m_sink.lock();
    }
    if (sink)
        sink->OnDemux(frame);
}

// Framing A may carry integrity tags in its header extension: entries of 4
// bytes, 0x80/0x81/0x83 passed over, 0x88 with byte 7 = 2 holding the CRC-32
// of the payload. Only entries wholly inside the extension are read, and the
// extension only when it lies between the frame's header and its payload.
void CPlayGraph::CheckIntegrity(const H264_FRAME_INFO &frame)
{
    const unsigned char *header = frame.pHeader;
    if (!header || !frame.pPayload || frame.nLength < 0)
        return;
    // A single byte, so the extension is at most 255 bytes long.
    const int extension = header[22];
    const unsigned char *ext = header + framing::kHeaderASize;
    if (ext + extension != frame.pPayload)
        return;
    for (int at = 0; at + 4 <= extension; at += 4) {
        const unsigned char tag = ext[at];
        if (tag == 0x80 || tag == 0x81 || tag == 0x83)
            continue;
        // The entry with the checksum takes 8 bytes: the tag, four bytes of CRC with the low byte
        // first, two that are not looked at, and the 2. An unknown tag, or an entry that would run
        // past the extension, ends the check without a report.
        if (tag != 0x88 || at + 8 > extension || ext[at + 7] != 2)
            return;
        const std::uint32_t carried = framing::ReadLe32(ext + at + 1);
        // A match is silent; only a differing checksum reaches the callback.
        if (carried == Crc32(frame.pPayload, static_cast<std::size_t>(frame.nLength)))
            return;
        IntegrityCallback fn;
        void *user;
        {
            // Copied out so that the callback runs without the mutex and may itself call
            // SetWaterMarkCallback.
            std::lock_guard<std::mutex> lock(m_integrityMutex);
            fn = m_integrityFn;
            user = m_integrityUser;
        }
        if (fn) {
            // The host gets the playing time in milliseconds as four bytes, low byte first. The 2
            // in the call marks a failed check; TakeFrames passes 1 with auxiliary data.
            framing::WriteLe32(m_integrityTime, static_cast<std::uint32_t>(GetCurTimeEx()));
            fn(reinterpret_cast<char *>(m_integrityTime), 0, 4, 4, 2, user);
        }
        return;
    }
}

// Takes over time, frame rate, picture size and decoder from a key frame. TakeFrames calls it
// before the frame reaches Take, so the queue's slots and the decoder have the new size by the
// time the frame is decoded.
void CPlayGraph::OnKeyFrame(const H264_FRAME_INFO &f)
{
    // A stamp of 0 counts as none. The first real one stays as the zero point of GetCurTimeEx
    // until the next init.
    if (!m_firstStamp && f.nTimeStamp)
        m_firstStamp = f.nTimeStamp;
    if (f.nTimeStamp)
        m_curStamp = f.nTimeStamp;
    m_sinceKey = 0;
    m_haveKey = true;
    m_decodingStarted = true;
    if (f.nDecoderMode == kDecoderModeH264 && f.nEncodeType == kEncodeH264 && m_h264Ready)
        m_activeDecoder = &m_h264;
    const int rate = UsableRate(f.nFrameRate);
    if (rate != m_fileRate) {
        m_fileRate = rate;
        // The speed set by changeRate is kept across a new file rate: speed 50 at 30 fps plays at
        // 60. A fixed rate overrides both, so the renderer is then left alone.
        if (!m_fixedRate && !m_direct)
            m_render.changeRate(rate * m_speed / 25);
    }
    const int w = f.nWidth, h = f.nHeight;
    // Sizes outside the limits are ignored and the old one stays. A decoding error sets both sides
    // to 0, so the next valid key frame counts as a new size even when it repeats the old one.
    if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && (w != m_width || h != m_height)) {
        m_width = w;
        m_height = h;
        // Every slot holds exactly one picture of the new size.
        if (!m_direct)
            m_render.pictures().resize(w * h * 3 / 2);
        // Still empty when nothing has been decoded outside the queue; then it is not allocated
        // just for a change of size.
        if (!m_picture.empty())
            EnsurePictureBuffer();
    }
    if (m_activeDecoder == &m_h264)
        m_h264.resize(m_width, m_height);
    m_firstKeySeen = true;
    std::lock_guard<std::mutex> lock(m_timeMutex);
    const std::int64_t date[6] = {f.nYear, f.nMonth, f.nDay, f.nHour, f.nMinute, f.nSecond};
    for (int i = 0; i < 6; ++i)
        m_keyTime.date[i] = static_cast<std::int32_t>(date[i]);
    m_keyTime.stamp = f.nTimeStamp;
    m_keyTime.rate = rate;
    m_keyTime.width = m_width;
    m_keyTime.height = m_height;
}

int CPlayGraph::parseData(const unsigned char *data, int length)
{
    if (!m_parser || !data || length <= 0)
        return 0;
    if (!CHUNK_SIEVE_InputData(m_parser, data, static_cast<unsigned>(length))) {
        // The parser is full of bytes that never made a frame: start afresh.
        CHUNK_SIEVE_Reset(m_parser, 1, 0);
        CHUNK_SIEVE_InputData(m_parser, data, static_cast<unsigned>(length));
    }
    // The catch-up is told of the block before its frames are taken, so its verdicts on them
    // already take these bytes into account.
    m_catchUp.Block(length);
    TakeFrames(false);
    return 0;
}

// For a gap in the source. Unlike ResetDecoding, it leaves a located picture available and tells
// the catch-up of the gap instead of resetting it.
void CPlayGraph::BytesDropped()
{
    CHUNK_SIEVE_Reset(m_parser, 1, 0);
    m_haveKey = false;
    // A catch-up holds on from the next key frame.
    m_catchUp.Gap();
    // The decoder's references lie before the gap.
    if (m_h264Ready)
        m_h264.reset();
}

// Drains the parser when no more data follows, taking a last frame that the end cut short as well.
void CPlayGraph::parseEnd()
{
    if (m_parser)
        TakeFrames(true);
}

// Each frame taken out ends in exactly one Take, even one that is not played, so the catch-up sees
// them all in stream order. m_running is read again for every frame, so a stop made from a host
// callback ends the loop.
void CPlayGraph::TakeFrames(bool atEnd)
{
    const long port = m_port;
    while (m_running) {
        const H264_FRAME_INFO *f =
            atEnd ? CHUNK_SIEVE_GetNextFrameAtEnd(m_parser) : CHUNK_SIEVE_GetNextFrame(m_parser);
        if (!f) {
            // What waited may have been read: the pane then shows the newest
            // picture and plays on from there.
            Take(nullptr, port, true);
            break;
        }
        m_streamType = CHUNK_SIEVE_GetStreamType(m_parser);
        if (f->nType == CHUNK_SIEVE_FRAME_AUX) {
            if (!f->nComplete) {
                Take(f, port, false);
                continue;
            }
            if (f->nSubType == kAuxIntelligentData) {
                IntegrityCallback fn;
                void *user;
                {
                    std::lock_guard<std::mutex> lock(m_integrityMutex);
                    fn = m_integrityFn;
                    user = m_integrityUser;
                }
                // The host gets the frame's own payload, not a copy.
                if (fn && f->pPayload && f->nLength > 0)
                    fn(const_cast<char *>(reinterpret_cast<const char *>(f->pPayload)), 0,
                       static_cast<unsigned long>(f->nLength), static_cast<unsigned long>(f->nLength),
                       1, user);
                Take(f, port, false);
                continue;
            }
        }
        if (f->nLength == 0) {
            // A frame lost: pictures wait for the next key frame.
            Take(f, port, true);
            continue;
        }
        // A frame the end of the data cut short cannot match its tag.
        if (m_streamType == CHUNK_SIEVE_STREAM_ZADO && f->nComplete)
            CheckIntegrity(*f);
        // Sound and pictures alternate in a stream, so the active decoder follows each change of
        // type. A type that fits none of the three cases leaves the current decoder in place.
        if (f->nEncodeType != m_encodeType) {
            const int type = f->nEncodeType;
            m_encodeType = type;
            if (type == kEncodeNoDecoder)
                m_activeDecoder = nullptr;
            else if (type == kEncodeH264)
                m_activeDecoder = m_h264Ready ? &m_h264 : nullptr;
            else if (type > kEncodeLastVideo)
                m_activeDecoder = &m_audio;
        }
        if (f->nType == CHUNK_SIEVE_FRAME_VIDEO) {
            if (f->nSubType == CHUNK_SIEVE_VIDEO_KEY) {
                OnKeyFrame(*f);
            } else if (f->nSubType == CHUNK_SIEVE_VIDEO_PREDICTED && m_firstKeySeen) {
                // GetCurTimeEx and GetTimeStr work out the time between two key frames from this
                // count.
                ++m_sinceKey;
                if (!f->nTimeStamp)
                    ++m_curStamp;
            }
        }
        // Added before the entry below is stored, so the byte position kept for a video frame
        // includes the frame itself.
        if (f->nLength > 0)
            m_bytesParsed += f->nLength;
        if (f->nType == CHUNK_SIEVE_FRAME_VIDEO && m_firstKeySeen) {
            const std::int64_t frame = ++m_videoFramesParsed;
            // VideoFrameBytes looks these pairs of frame number and byte position up. When
            // kMaxFrameBytes of them are stored, the oldest makes room.
            std::lock_guard<std::mutex> lock(m_frameBytesMutex);
            if (m_frameBytes.size() >= kMaxFrameBytes)
                m_frameBytes.pop_front();
            m_frameBytes.emplace_back(frame, m_bytesParsed.load());
        }
        // The catch-up has its say: a real-time source more than a second
        // behind (its bytes piled up in a stall and came in a burst) is not
        // played at the stream's pace, which would keep the pane behind for
        // good.
        Take(f, port, true);
    }
}

void CPlayGraph::Take(const H264_FRAME_INFO *f, long port, bool played)
{
    CLiveCatchUp::FrameState state;
    state.played = played;
    // The talk port counts as decoding from the start; other ports do so only after their first
    // key frame.
    state.decoding = m_decodingStarted || port == PLAY_SDK_TALK_PORT;
    state.allowed = CatchUpAllowed(port);
    state.inRun = m_haveKey;
    // Frames the decoder would not be given are left out, as in DecodeVideo.
    state.decodable = f && ToH264(*f);
    // The source is asked only where a catch-up may run; -1 stands for no answer, as it does in
    // SourceWaiting without a sink.
    state.sourceWaiting = state.allowed ? SourceWaiting() : -1;
    Follow(m_catchUp.Frame(f, state), f);
}

// Carries out the catch-up's verdict. Decode and CatchingUp read the frame, so f may be null only
// with the other verdicts.
void CPlayGraph::Follow(CLiveCatchUp::Next next, const H264_FRAME_INFO *f)
{
    switch (next) {
    case CLiveCatchUp::Next::Decode:
        decode(*f);
        break;
    case CLiveCatchUp::Next::CatchingUp:
        // The sound of the span skipped goes with it; an overlay still
        // applies.
        if (f->nType == CHUNK_SIEVE_FRAME_AUX
            && (f->nSubType == kAuxFirstOverlay || f->nSubType == kAuxSecondOverlay))
            SetOverlay(*f);
        break;
    case CLiveCatchUp::Next::WaitForKey:
        // DecodeVideo now drops pictures until OnKeyFrame sets this again.
        m_haveKey = false;
        break;
    case CLiveCatchUp::Next::HandBack:
    case CLiveCatchUp::Next::HandBackFromKey:
        // HandBack ends by following the catch-up's next verdict, so it calls back into this
        // function, without a frame.
        HandBack(next == CLiveCatchUp::Next::HandBackFromKey);
        break;
    case CLiveCatchUp::Next::Nothing:
        break;
    }
}

bool CPlayGraph::CatchUpAllowed(long port) const
{
    // A paused or stepping port keeps every frame; a decode callback takes
    // every picture as fast as it is decoded.
    return m_sourceMode == SourceMode::kRealTimeStream && port != PLAY_SDK_TALK_PORT && !m_direct
        && m_frameUsed && !m_paused && m_decVideo && m_h264Ready;
}

std::int64_t CPlayGraph::SourceWaiting()
{
    std::shared_ptr<IGraphSink> sink;
    {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        sink = m_sink.lock();
    }
    return sink ? sink->SourceWaiting() : -1;
}

bool CPlayGraph::ToH264(const H264_FRAME_INFO &f) const
{
    // A frame that names H.264 itself is accepted even while another decoder is active. The line
    // after refuses one marked as having no decoder in either case.
    const bool h264 = m_activeDecoder == &m_h264
        || (f.nDecoderMode == kDecoderModeH264 && f.nEncodeType == kEncodeH264 && m_h264Ready);
    return h264 && f.nEncodeType != kEncodeNoDecoder;
}

// The held frames are decoded without being shown, and the newest picture
// is queued.
void CPlayGraph::HandBack(bool fromKey)
{
    if (!EnsurePictureBuffer()) {
        Follow(m_catchUp.Failed(), nullptr);
        return;
    }
    if (fromKey) {
        // Pictures still in the decoder belong to the frames skipped.
        m_h264.reset();
        m_haveKey = true;
    }
    int r = 0;
    // The held frames are decoded one after another into the same buffer, each over the last, so
    // the newest picture is what remains. r keeps the result of the last decode; a stop before the
    // first frame leaves it at 0.
    const CLiveCatchUp::Next next = m_catchUp.HandBack([&](const CLiveCatchUp::HeldFrame &h) {
        if (!m_running)
            return false;
        r = m_h264.decode(h.payload, h.length, m_picture.data(), static_cast<int>(m_picture.size()),
                          h.decoderMode, h.key ? 1 : 0);
        if (r < 0) {
            m_width = 0;
            m_height = 0;
            m_h264.reset();
            return false;
        }
        return true;
    });
    // Queued only when the last decode gave a picture and the catch-up asks for nothing further.
    if (next == CLiveCatchUp::Next::Nothing && r == 1)
        QueueCaughtUp();
    Follow(next, nullptr);
}

// The newest picture of a catch-up, decoded into the picture buffer, goes
// into the queue.
void CPlayGraph::QueueCaughtUp()
{
    const int width = m_width, height = m_height;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3 / 2;
    if (bytes == 0 || m_picture.size() < bytes)
        return;
    Deinterlace(m_picture.data(), width, height);
    FifoBuffer &queue = m_render.pictures();
    // As in DecodeVideo, the first picture after init goes to the sink at once and becomes the
    // queue's last frame, without passing through the queue.
    if (!m_firstDelivered) {
        Deliver(m_picture.data(), static_cast<int>(bytes), kDecodedPicture, width, height);
        queue.SetLastFrame(m_picture.data(), width, height);
        m_firstDelivered = true;
        return;
    }
    FifoBuffer::WriteChunk chunk;
    if (!WaitForSlot(chunk) || chunk.size() < static_cast<int>(bytes))
        return;
    // The catch-up decodes into m_picture, so the picture has to be copied; DecodeVideo saves this
    // by decoding straight into the slot.
    std::memcpy(chunk.data(), m_picture.data(), bytes);
    Queue(chunk, width, height, static_cast<int>(bytes));
}

// Has to be asked with rising frame numbers, because entries before the one asked for are thrown
// away: after asking for 12, frame 10 is no longer found. On false, bytes is left untouched.
bool CPlayGraph::VideoFrameBytes(std::int64_t frame, std::int64_t *bytes)
{
    std::lock_guard<std::mutex> lock(m_frameBytesMutex);
    while (!m_frameBytes.empty() && m_frameBytes.front().first < frame)
        m_frameBytes.pop_front();
    if (m_frameBytes.empty() || m_frameBytes.front().first != frame)
        return false;
    *bytes = m_frameBytes.front().second;
    return true;
}

void CPlayGraph::decode(const H264_FRAME_INFO &f)
{
    if (!m_frameUsed) {
        if (f.nType == CHUNK_SIEVE_FRAME_VIDEO)
            LocateVideo(f);
        return;
    }
    switch (f.nType) {
    case CHUNK_SIEVE_FRAME_VIDEO:
        // A direct graph decodes video even when m_decVideo is off.
        if (m_direct || m_decVideo)
            DecodeVideo(f);
        break;
    case CHUNK_SIEVE_FRAME_AUX:
        if (f.nSubType == kAuxFirstOverlay || f.nSubType == kAuxSecondOverlay)
            SetOverlay(f);
        break;
    case CHUNK_SIEVE_FRAME_AUDIO:
        DecodeAudio(f);
        break;
    default:
        break;
    }
}

// Makes m_picture exactly one picture of the current size. Sides of 0 give an empty buffer and
// still true, so callers test for that themselves; false means only that memory ran out.
bool CPlayGraph::EnsurePictureBuffer()
{
    const std::size_t bytes = static_cast<std::size_t>(m_width) * m_height * 3 / 2;
    if (m_picture.size() == bytes)
        return true;
    try {
        m_picture.assign(bytes, 0);
    } catch (const std::bad_alloc &) {
        m_picture.clear();
        return false;
    }
    return true;
}

void CPlayGraph::DecodeVideo(const H264_FRAME_INFO &f)
{
    if (!m_haveKey) {
        // Before the first key frame nothing is reported. After it, a picture skipped for want of
        // a new key frame is reported to the sink as an empty one.
        if (m_firstKeySeen)
            Deliver(nullptr, 0, kDecodedPicture, 0, 0);
        return;
    }
    const int width = m_width, height = m_height;
    const int bytes = width * height * 3 / 2;
    FifoBuffer &queue = m_render.pictures();
    FifoBuffer::WriteChunk chunk;
    unsigned char *slot = nullptr;
    if (m_direct) {
        if (!EnsurePictureBuffer())
            return;
        slot = m_picture.data();
    } else {
        // The slot is claimed before decoding, so a full queue holds back the thread that feeds
        // the graph. Only Queue writes the chunk; the returns before it give up the picture.
        if (!WaitForSlot(chunk) || chunk.size() < bytes)
            return;
        slot = chunk.data();
    }
    Demux(f);
    if (!ToH264(f) || bytes <= 0)
        return;
    const bool key = f.nSubType == CHUNK_SIEVE_VIDEO_KEY;
    const int r = m_h264.decode(f.pPayload, static_cast<int>(f.nLength), slot, bytes,
                                f.nDecoderMode, key ? 1 : 0);
    // 0 means no picture from this frame, and the decoder carries on. A negative result is an
    // error: the decoder is reset, and pictures wait for the next key frame.
    if (r <= 0) {
        Deliver(nullptr, 0, kDecodedPicture, 0, 0);
        if (r < 0) {
            m_width = 0;
            m_height = 0;
            m_h264.reset();
            m_haveKey = false;
        }
        return;
    }
    Deinterlace(slot, width, height);
    if (m_direct || !m_firstDelivered) {
        Deliver(slot, bytes, kDecodedPicture, width, height);
        if (!m_direct)
            queue.SetLastFrame(slot, width, height);
        m_firstDelivered = true;
        return;
    }
    Pace(key);
    Queue(chunk, width, height, bytes);
    // At 30 pictures a second each has about 33 ms, so a rest of 15 ms fits in; faster playing
    // goes without it.
    if ((m_direct ? m_fileRate.load() : m_render.getRate()) <= 30)
        std::this_thread::sleep_for(kDecodeRest);
}

bool CPlayGraph::WaitForSlot(FifoBuffer::WriteChunk &chunk)
{
    // Wait for room while the queue is locked open; a stop or a seek unlocks
    // it and the picture is dropped.
    FifoBuffer &queue = m_render.pictures();
    while (!(chunk = queue.GetNextWritePos())) {
        if (!queue.getlock() || !m_running || queue.count() == 0)
            return false;
        std::this_thread::sleep_for(kQueueFullWait);
    }
    return true;
}

void CPlayGraph::Queue(FifoBuffer::WriteChunk &chunk, int width, int height, int bytes)
{
    FifoBuffer &queue = m_render.pictures();
    queue.write(chunk, width, height, bytes);
    // The renderer found nothing to show last time: this picture goes at once.
    if (queue.TakeEmptyMark() && (!m_render.GetPause() || m_render.StepPending()))
        m_render.RenderSoon();
}

// The renderer's pace: a fixed rate for files and file-like streams; for a
// real-time stream, at each key frame, a pace that keeps the queue short.
void CPlayGraph::Pace(bool key)
{
    const SourceMode mode = m_sourceMode;
    if (mode == SourceMode::kFile || mode == SourceMode::kFileLikeStream) {
        // Set again with each picture, which is how a rate stored by FixRate reaches the renderer.
        // A real-time stream does not look at it.
        if (const int fixed = m_fixedRate)
            m_render.changeRate(fixed);
        return;
    }
    if (mode != SourceMode::kRealTimeStream || !key)
        return;
    const int fileRate = m_fileRate;
    const int h = g_PlayManage.GetFluency(static_cast<unsigned long>(m_port.load())) - 1;
    // g is twice the wanted rate. With 25 fps, 4 pictures queued and h = 2 it is 4 + 50 - 2 = 52,
    // so one picture is shown every 2000 / 52 = 38 ms instead of 40. A longer queue thus plays
    // faster and drains. Below 16 fps h is left out.
    int g = m_render.pictures().chunkCount() + 2 * fileRate - (fileRate >= 16 ? h : 0);
    // Keeps the division below from reaching 0 and the interval at 1000 ms or less.
    if (g < 2)
        g = 2;
    m_speed = g / 2;
    m_render.changeInterval(2000 / g);
}

// Decodes without queueing or delivering anything, so a seek can run up to its target frame;
// GetLocateFrameData then fetches the result.
void CPlayGraph::LocateVideo(const H264_FRAME_INFO &f)
{
    if (!m_haveKey || !m_h264Ready || f.nEncodeType == kEncodeNoDecoder)
        return;
    if (!EnsurePictureBuffer() || m_picture.empty())
        return;
    const int r = m_h264.decode(f.pPayload, static_cast<int>(f.nLength), m_picture.data(),
                                static_cast<int>(m_picture.size()), f.nDecoderMode,
                                f.nSubType == CHUNK_SIEVE_VIDEO_KEY ? 1 : 0);
    if (r < 0) {
        m_h264.reset();
        m_haveKey = false;
        m_width = 0;
        m_height = 0;
        m_located = false;
    } else if (r == 1) {
        m_located = true;
    }
}

void CPlayGraph::DecodeAudio(const H264_FRAME_INFO &f)
{
    if (m_fixedRate)
        return;
    // A paused port holds the feeding thread here, so the stream is not read on. start and stop
    // release it within one step of 15 ms.
    while (m_paused && m_running) {
        if (m_stepping)
            return;
        std::this_thread::sleep_for(kPausedAudioWait);
    }
    if (f.nLength < 1 || f.nLength > kMaxAudioPayload)
        return;
    const SourceMode mode = m_sourceMode;
    const bool realTime = mode == SourceMode::kRealTimeStream;
    FifoBuffer &queue = m_render.sound();
    if (realTime) {
        // A sound thread that falls far behind a live stream starts afresh.
        if (queue.chunkCount() < 3) {
            m_soundCounter = 0;
        } else if (++m_soundCounter > 30) {
            // Reached at the 31st sound frame in a row that finds three or more chunks waiting. A
            // single frame that finds fewer starts the count again.
            queue.reset();
            m_soundCounter = 0;
        }
    }
    Demux(f);
    if (m_activeDecoder != &m_audio)
        return;
    const int bits = f.nBitsPerSample;
    const int rate = f.nSampleRate;
    const int n = m_audio.decode(f.pPayload, static_cast<int>(f.nLength), m_sound.data(),
                                 kSoundBufferBytes, f.nEncodeType, bits);
    // With sound switched off the samples are dropped. A source that is not real-time and has
    // shown no key frame yet still passes them on, zeroed but of the same length.
    if (!m_decAudio && !m_direct) {
        if (realTime || m_firstKeySeen)
            return;
        if (n > 0)
            std::memset(m_sound.data(), 0, static_cast<std::size_t>(n));
    }
    if (n < 1 || n > kSoundBufferBytes)
        return;
    // Streams play sound through the queue and its thread; files and direct graphs go on to
    // Deliver below.
    if ((mode == SourceMode::kFileLikeStream || realTime) && !m_direct) {
        m_render.StartSoundThread();
        const H264AVFrame unit{m_sound.data(), bits, rate, n};
        // A live stream drops sound that finds no room. A file-like one waits 45 ms and tries up
        // to three times, 15 ms apart, so it holds the thread for 90 ms at most before the sound
        // is lost.
        if (queue.write(unit) || mode != SourceMode::kFileLikeStream)
            return;
        std::this_thread::sleep_for(kSoundRetryFirst);
        for (int i = 0; i < 3 && m_running; ++i) {
            if (queue.write(unit))
                return;
            std::this_thread::sleep_for(kSoundRetry);
        }
        return;
    }
    Deliver(m_sound.data(), n, kDecodedSound, bits, rate);
}

void CPlayGraph::SetOverlay(const H264_FRAME_INFO &f)
{
    TextOverlay &o = m_overlays[f.nSubType == kAuxFirstOverlay ? 0 : 1];
    // An empty or oversized payload, or a decoder mode of 0, switches the overlay off. The size
    // limit also keeps the copy below inside glyphs.
    if (f.nLength < 1 || f.nLength > kMaxOverlayBytes || !f.nDecoderMode || !f.pPayload) {
        o.enabled = false;
        return;
    }
    std::memcpy(o.glyphs, f.pPayload, static_cast<std::size_t>(f.nLength));
    o.bytes = static_cast<int>(f.nLength);
    o.count = f.nCharCount;
    // In an overlay frame the width and height fields carry the position of the text, not a size.
    o.column = f.nWidth;
    o.row = f.nHeight;
    o.enabled = true;
}

// Each glyph is 16 x 16 pixels, 32 bytes: a 16-bit word per row, high byte
// first; bit k of a row belongs to the pixel at column + 16 i + 16 - k, and a
// clear bit inverts that pixel's luma. Glyphs beyond the payload and pixels
// outside the picture are left out.
void CPlayGraph::Deinterlace(unsigned char *y, int width, int height)
{
    if (!y || width <= 0 || height <= 0)
        return;
    for (const TextOverlay &o : m_overlays) {
        if (!o.enabled)
            continue;
        // Only whole glyphs count: 70 bytes hold two, whatever the frame's own count says.
        const int count = std::min(o.count, o.bytes / 32);
        for (int i = 0; i < count; ++i) {
            const unsigned char *glyph = o.glyphs + 32 * i;
            for (int r = 0; r < 16; ++r) {
                // Computed in 64 bits, since the position comes from the stream and could overflow
                // an int.
                const long long row = static_cast<long long>(o.row) + r;
                if (row < 0 || row >= height)
                    continue;
                const int word = glyph[2 * r] << 8 | glyph[2 * r + 1];
                for (int k = 0; k < 16; ++k) {
                    // The highest bit is the leftmost pixel: with column 8 and i = 1, k = 15 gives
                    // 25 and k = 0 gives 40.
                    const long long col = static_cast<long long>(o.column) + 16LL * i + 16 - k;
                    if (col < 0 || col >= width || (word >> k & 1))
                        continue;
                    unsigned char &p = y[row * width + col];
                    // Inverting keeps the text readable on light and dark ground: 16 becomes 239.
                    // Only the Y plane changes.
                    p = static_cast<unsigned char>(255 - p);
                }
            }
        }
    }
}

GraphFactory &GraphFactory::Instance()
{
    static GraphFactory factory;
    return factory;
}

GraphFactory::~GraphFactory()
{
    // Graphs still in use are not in the list and are not deleted here.
    for (CPlayGraph *g : m_idle)
        delete g;
}

// Prefers the graph returned last and makes a new one only when none is idle, outside the mutex.
// The pointer's deleter puts the graph back into the pool instead of deleting it, so the factory
// has to outlive the pointers it gives out.
std::shared_ptr<CPlayGraph> GraphFactory::getObject()
{
    CPlayGraph *graph = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            graph = m_idle.back();
            m_idle.pop_back();
        }
    }
    if (!graph) {
        try {
            graph = new CPlayGraph;
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }
    try {
        return std::shared_ptr<CPlayGraph>(graph, [this](CPlayGraph *g) { returnObject(g); });
    } catch (const std::bad_alloc &) {
        returnObject(graph);
        return nullptr;
    }
}

void GraphFactory::returnObject(CPlayGraph *graph)
{
    // The last holder may be one of the graph's own threads, returning from
    // a host callback: the graph is never deleted here.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Runs as a shared_ptr's deleter, which must not throw, so a list that cannot grow ends in a
    // log line.
    try {
        m_idle.push_back(graph);
    } catch (const std::bad_alloc &) {
        DebugLog("a play graph could not go back to the pool");
    }
}

} // namespace framedeck
