/*
 * Runs one port's playback: a read thread takes blocks from the data source and feeds the decode
 * graph, which hands pictures and sound back through OnDecoded to the display stage. Seeks and
 * resets are left in atomic pending values that PlayProc takes at the start of its next pass, so
 * the source is repositioned on the read thread. The state value steers both sides: playing reads
 * blocks, locating reads up to a target frame, and stopped ends the loop. Input and frame seeks
 * are refused until Start has succeeded. The end of a file is reported from a second thread.
 */
#include "Player.h"

#include "Callback.h"
#include "DataManager.h"
#include "Display.h"
#include "PlayManager.h"
#include "VMFFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

namespace framedeck {

namespace {

// Keeps a source whose reads fail from being retried in a tight loop.
constexpr auto kReadFailedWait = std::chrono::milliseconds(10);
// Also sets how often a file that gave no bytes is looked at again, and so how soon its end is
// noticed.
constexpr auto kNothingReadWait = std::chrono::milliseconds(5);
// A stream's reader is woken by the host's input, a reset and the re-arming
// of the source-buffer callback; this only bounds the sleep. Polling instead
// cost every open live port about 200 wake-ups a second, whatever the
// stream's rate.
constexpr auto kStreamIdleWait = std::chrono::milliseconds(100);
// Shared by all players and loaded afresh for each idle sleep, so a change counts from the next
// sleep on.
std::atomic<std::chrono::milliseconds::rep> g_streamIdleWaitMs{kStreamIdleWait.count()};
// Only bounds the sleep: ReportFileEnd pokes the thread, so a callback does not wait this long.
constexpr auto kFileEndIdleWait = std::chrono::seconds(1);

// The deadline is on the steady clock, so setting the system's time neither stretches nor cuts the
// wait.
bool Sleep(CLoopControl &control, std::uint64_t run, std::chrono::milliseconds wait)
{
    return control.WaitUntil(run, std::chrono::steady_clock::now() + wait);
}

// Looked up again at each use, and the result may be null, so callers test it first.
CCallback *Callbacks(long port)
{
    return g_PlayManage.GetCallback(static_cast<unsigned long>(port));
}

bool Enabled(long port, int kind)
{
    CCallback *cb = Callbacks(port);
    return cb && cb->GetCBStatus(kind);
}

} // namespace

// Before C++17 a static constexpr array indexed at run time needs this definition outside the
// class; later standards accept it as redundant.
constexpr int CPlayer::kSpeeds[9];

void CPlayer::SetStreamIdleWait(std::chrono::milliseconds wait)
{
    // Zero and negative waits select the default, so an idle stream's loop cannot be made to spin.
    g_streamIdleWaitMs = wait.count() > 0 ? wait.count() : kStreamIdleWait.count();
}

// The timer type follows from the port number: port 15 gets 1, port 16 gets 2.
CPlayer::CPlayer(long port, std::shared_ptr<CDataManager> source,
                 std::shared_ptr<CDisplay> display, std::shared_ptr<CPlayGraph> graph)
    : m_port(port), m_timerType(port >= 0 && port <= 15 ? 1 : 2), m_source(std::move(source)),
      m_display(std::move(display)), m_graph(std::move(graph))
{
    // Sized once, here. Both kinds of read are limited to kReadBlock, so the read thread can use
    // the buffer without a lock or a resize.
    m_readBuffer.resize(kReadBlock);
}

CPlayer::~CPlayer()
{
    // The loop functions own a reference to the player, so destruction starts only after they have
    // let go of it. The read thread is stopped before the record file it writes to is closed.
    m_readThread.Stop();
    m_fileEndThread.Stop();
    m_snapshot.Clear();
    StopDataRecord();
}

// Decides how positions are expressed: by frame number with an index, otherwise by share of the
// file or by the graph's clock.
bool CPlayer::Indexed()
{
    return m_source && m_source->IsIndexCreated();
}

std::int64_t CPlayer::TotalFrames()
{
    return m_source ? m_source->GetTotalFrames() : 0;
}

// What happens depends on the state: a playing or locating port goes back to normal speed, a fresh
// one is set up in full, and a stopped one is refused. A player is therefore started once and does
// not come back after Stop.
int CPlayer::Start(void *window)
{
    if (!m_source || !m_source->IsOpen()) {
        g_PlayManage.SetLastError(static_cast<unsigned long>(m_port), PLAY_SDK_ERR_NOT_READY);
        return 0;
    }
    const int state = m_state;
    if (state == kPlaying || state == kLocating) {
        // Back to normal speed and out of single steps; a seek in progress
        // finishes first.
        m_speedIndex = kNormalSpeed;
        m_graph->changeRate(kSpeeds[kNormalSpeed]);
        // The exchange reads and clears the flag in one step, so the graph is restarted only when
        // single steps had been holding it.
        if (m_stepping.exchange(false))
            m_graph->start();
        return 1;
    }
    if (state != kNeverStarted)
        return 0;
    m_stepping = false;
    m_display->Init(window);
    DecodeOption option;
    option.port = m_port;
    option.bufferCount = m_bufferCount;
    // Tells live from file-like streams only; for a file the source's own kind decides.
    const int openMode = g_PlayManage.GetStreamOpenMode(static_cast<unsigned long>(m_port));
    if (m_source->Kind() == CDataManager::kFile)
        option.sourceMode = SourceMode::kFile;
    else if (openMode == PLAY_SDK_STREAM_LIVE)
        option.sourceMode = SourceMode::kRealTimeStream;
    else
        option.sourceMode = SourceMode::kFileLikeStream;
    // Worked out once per start, so the decode callback and its type have to be set before playing
    // to count here.
    option.direct = Enabled(m_port, PLAY_SDK_CB_DECODE) && m_display->GetDecType() == PLAY_SDK_DEC_CB_BOTH;
    option.window = window;
    // Live video is taken whatever piles up, so that a burst reaches every
    // reader of the stream whole; the newest bytes are played. The talk port
    // and file-like streams hold their sender back instead.
    m_takesEveryBlock = option.sourceMode == SourceMode::kRealTimeStream && m_port != PLAY_SDK_TALK_PORT;
    m_speedIndex = kNormalSpeed;
    // The graph gets a weak reference, so that player and graph do not keep each other alive.
    m_graph->init(option, weak_from_this());
    m_graph->start();
    // A pause or sound request made before the first start is held in its flag and applied now
    // that the graph has been set up.
    if (m_paused)
        m_graph->pause();
    if (m_sound)
        m_graph->SetDecAudio(1);
    m_source->ReOpen();
    ForgetReadSpans();
    // Set after the source is reopened, because InputData accepts blocks from here on, and before
    // the thread starts, because GetAVData reads nothing in the never-started state.
    m_state = kPlaying;
    int rc = -1;
    try {
        // The closure's copy of this pointer keeps the player alive for as long as the thread's
        // function exists.
        std::shared_ptr<CPlayer> self = shared_from_this();
        rc = m_readThread.Start(
            [self](CLoopControl &control, std::uint64_t run) { self->PlayProc(control, run); });
    } catch (const std::bad_alloc &) {
        rc = -1;
    }
    if (rc != 0) {
        // The state becomes stopped, not never-started, so a failed start is final for this
        // player.
        m_state = kStopped;
        m_graph->stop();
        return 0;
    }
    return 1;
}

int CPlayer::Stop()
{
    // The state goes first: Delivering turns false, InputData refuses blocks and PlayProc leaves
    // at its next check. RealStop and the display's Close come after the wait for the read thread,
    // which uses both.
    m_state = kStopped;
    m_graph->stop();
    m_paused = false;
    m_readThread.Stop();
    m_fileEndThread.Stop();
    m_graph->RealStop();
    m_snapshot.Clear();
    m_display->Close();
    return 1;
}

int CPlayer::Pause(int value)
{
    if (value == 1) {
        m_graph->pause();
        m_paused = true;
    } else {
        // Ending a pause during single steps leaves the graph standing; Start is the call that
        // ends the steps.
        if (!m_stepping)
            m_graph->start();
        m_paused = false;
    }
    return 1;
}

// Moves one entry up kSpeeds. From normal speed, index 4 (25) goes to index 5 (50), which is
// double speed; index 8 (200, eight times normal) is the top and gives 0.
int CPlayer::PlayFast()
{
    const int index = m_speedIndex;
    if (index >= 8)
        return 0;
    m_speedIndex = index + 1;
    m_graph->changeRate(kSpeeds[index + 1]);
    return 1;
}

// Moves one entry down: from index 4 (25) to index 3 (12), about half speed. Index 0 gives 0.
int CPlayer::PlaySlow()
{
    const int index = m_speedIndex;
    if (index <= 0)
        return 0;
    m_speedIndex = index - 1;
    m_graph->changeRate(kSpeeds[index - 1]);
    return 1;
}

int CPlayer::PlayOnebyone()
{
    // Stays set until Start clears it. Meanwhile GetAVData reports no file end and leaves the
    // graph standing after a seek.
    m_stepping = true;
    return m_graph->stepGo() == 0 ? 1 : 0;
}

// There is no backward decoding: the previous picture is reached by a seek, so at frame 10 it asks
// for frame 9. That needs an index, and frame 0 has nothing before it.
int CPlayer::PlayBackOne()
{
    if (!Indexed())
        return 0;
    const std::int64_t current = m_display->GetCurFrameNum();
    if (current <= 0)
        return 0;
    m_graph->pause();
    m_stepping = true;
    return SetCurrentFrameNum(current - 1);
}

// Only posts the request, so 1 means accepted, not shown. A second call before the read thread's
// next pass replaces the first.
int CPlayer::SetCurrentFrameNum(std::int64_t n)
{
    const int state = m_state;
    if (!m_source || state == kNeverStarted || state == kStopped || !Indexed() || n < 0
        || n >= m_source->GetTotalFrames())
        return 0;
    // Comes before the frame is posted; the other way round this reset could land after the read
    // thread had begun loading the target.
    m_graph->reset(2);
    m_pendingFrame = n;
    return 1;
}

int CPlayer::SetPlayPos(float x)
{
    // NaN compares false with everything, so it would slip through the range tests below and reach
    // the integer conversion.
    if (!m_source || !m_graph || std::isnan(x))
        return 0;
    const std::int64_t total = m_source->GetTotalFrames();
    if (!Indexed() || total == 0) {
        m_graph->reset(2);
        // Without usable frame numbers a position outside 0 to 1 is clamped, whereas the indexed
        // path below refuses it.
        m_pendingPos = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
        return 1;
    }
    const double wanted = static_cast<double>(total) * x;
    if (wanted < 0.0 || wanted > static_cast<double>(total))
        return 0;
    // With 200 frames, 0.5 gives frame 100. A position of 1.0 gives 200, one past the end, and is
    // taken back to 199.
    std::int64_t frame = static_cast<std::int64_t>(wanted);
    if (frame == total)
        frame = total - 1;
    return SetCurrentFrameNum(frame);
}

// Tries the best knowledge first: the frame number with an index, then a seek still waiting, then
// the place of the picture on show, and last the point the source has been read to, which runs
// ahead of the picture.
float CPlayer::GetPlayPos()
{
    const std::int64_t total = m_source->GetTotalFrames();
    // Frames say where an indexed file is, whatever its length in seconds
    // (a file shorter than a second has none).
    if (Indexed() && total > 0) {
        const std::int64_t current = GetCurFrameNum();
        // Frame 50 of 200 gives 0.25. The last frame, 199, gives 0.995, so this path stays just
        // below 1.
        return current <= 0 ? 0.0f : static_cast<float>(static_cast<double>(current) / total);
    }
    const float pending = m_pendingPos;
    if (pending >= 0.0f)
        return pending;
    float shown = 0.0f;
    if (ShownPosition(&shown))
        return shown;
    return m_source->GetPos();
}

void CPlayer::NoteReadSpan(float from, int length)
{
    // Has to run after the read and before parseData: the source already stands behind the block
    // while the graph's count still stands before it.
    const std::int64_t bytes = m_graph->BytesParsed();
    std::lock_guard<std::mutex> lock(m_spanMutex);
    // Full blocks of 64 KiB make 4096 entries cover 256 MiB of reading before the oldest is given
    // up.
    if (m_spans.size() >= kMaxReadSpans)
        m_spans.pop_front();
    m_spans.push_back(ReadSpan{bytes, length, from, m_source->GetPos()});
}

void CPlayer::ForgetReadSpans()
{
    // The pictures in flight are dropped: the next one parsed is the next shown.
    std::lock_guard<std::mutex> lock(m_spanMutex);
    m_spans.clear();
    // With 120 pictures shown and 150 frames parsed this is -30. The next picture shown, number
    // 121, then maps to frame 151, the next one parsed.
    m_shownMinusParsed = m_display->GetPlayedFrames() - m_graph->VideoFramesParsed();
}

// Goes from the shown picture to its video frame, from there to the parsed byte count, and then to
// the noted block holding that byte. False means that one of these links is missing and the caller
// needs another source.
bool CPlayer::ShownPosition(float *position)
{
    if (m_source->Kind() != CDataManager::kFile)
        return false;
    const std::int64_t shown = m_display->GetPlayedFrames();
    std::int64_t bytes = 0;
    if (shown <= 0 || !m_graph->VideoFrameBytes(shown - m_shownMinusParsed, &bytes))
        return false;
    std::lock_guard<std::mutex> lock(m_spanMutex);
    // The block the picture's frame ended in; blocks before it are done with.
    while (m_spans.size() > 1 && m_spans[1].bytesBefore < bytes)
        m_spans.pop_front();
    // The first block kept starts at or after this byte, so the block that held the picture is no
    // longer known.
    if (m_spans.empty() || m_spans.front().bytesBefore >= bytes)
        return false;
    const ReadSpan &span = m_spans.front();
    // Places the byte within its block in proportion: 32768 bytes into a block of 65536 that
    // covers 0.20 to 0.30 gives 0.25. The cap keeps a count beyond the block from leaving its
    // range.
    const double share = span.length > 0
        ? std::min(1.0, static_cast<double>(bytes - span.bytesBefore) / static_cast<double>(span.length))
        : 1.0;
    *position = static_cast<float>(span.from + (span.to - span.from) * share);
    return true;
}

int CPlayer::SetPlayTime(std::int64_t ms)
{
    if (m_state == kNeverStarted || !m_source)
        return 0;
    // The file's length is in whole seconds, so a 10 second file accepts 0 to 10000 ms.
    const std::int64_t durationMs = m_source->GetFileTotalTime() * 1000;
    if (ms < 0 || ms > durationMs)
        return 0;
    if (!Indexed()) {
        // Without an index the time is only remembered for the played-time calls; the read thread
        // is not asked to move.
        m_playedOverride = ms;
        return 1;
    }
    const std::int64_t total = m_source->GetTotalFrames();
    std::int64_t frame;
    if (ms == durationMs) {
        frame = total - 1;
    } else {
        PLAY_SDK_FRAME_POS key{};
        int rate = 0;
        if (!m_source->GetKeyFramePos(ms, 2, &key, &rate))
            return 0;
        // Keeps the divisor below between 10 and 1000 ms per frame, so it cannot become zero.
        if (rate < 1 || rate > 100)
            rate = 25;
        // Counts on from the key frame. If it is frame 250 at 10000 ms and the rate is 25, a
        // request for 10200 ms is 200 / 40 = 5 frames later, frame 255.
        frame = key.frame_num + (ms - key.time_ms) / (1000 / rate);
        if (frame == total)
            --frame;
    }
    // Makes GetPlayedTimeEX answer with the requested time while the seek runs; GetAVData clears
    // it once the frame is located.
    m_playedOverride = ms;
    return SetCurrentFrameNum(frame);
}

std::int64_t CPlayer::GetPlayedTime()
{
    if (!m_source)
        return -1;
    if (Indexed())
        return m_source->GetPlayedTime(GetCurFrameNum() + 1, true);
    const std::int64_t override = m_playedOverride;
    // Turns milliseconds into seconds. Zero stands for no override, so the graph's clock is used
    // then.
    return (override ? override : m_graph->GetCurTimeEx()) / 1000;
}

std::int64_t CPlayer::GetPlayedTimeEX()
{
    // The override comes before the index here, so a seek shows at once. With an index the rest is
    // in whole seconds: 7 becomes 7000.
    if (const std::int64_t override = m_playedOverride)
        return override;
    if (Indexed())
        return GetPlayedTime() * 1000;
    return m_graph->GetCurTimeEx();
}

std::int64_t CPlayer::GetCurFrameNum()
{
    if (!m_display)
        return -1;
    // Without an index the number of pictures shown stands in for the frame number.
    return Indexed() ? m_display->GetCurFrameNum() : m_display->GetPlayedFrames();
}

std::int64_t CPlayer::GetPlayedFrames()
{
    return m_display ? m_display->GetPlayedFrames() : -1;
}

int CPlayer::GetFrameRate()
{
    return m_graph->getRate();
}

int CPlayer::GetFileRate()
{
    return m_graph->getFileRate();
}

std::int64_t CPlayer::GetCurTimeStamp()
{
    return m_graph->GetCurTimeStamp();
}

void CPlayer::GetTimeStr(std::int32_t out[6])
{
    m_graph->GetTimeStr(out);
}

bool CPlayer::GetLastFrame(std::vector<unsigned char> &picture, int &width, int &height)
{
    return m_graph->GetLastFrame(picture, width, height);
}

int CPlayer::FixRate(int fps)
{
    return m_graph->FixRate(fps) == 0 ? 1 : 0;
}

int CPlayer::SetImgBufCount(int n)
{
    if (n < 0)
        return 0;
    // Handed to the graph in Start, so it has to be set before playing.
    m_bufferCount = n;
    return 1;
}

int CPlayer::SetDecAudio(int on)
{
    // Remembered so that Start and InputAudioData can switch sound decoding on again later.
    m_sound = on != 0;
    m_graph->SetDecAudio(on);
    if (on)
        m_display->OpenSound();
    return 1;
}

int CPlayer::InputData(const unsigned char *data, unsigned long length)
{
    // Blocks are also refused while a seek is being located, since only the playing state passes.
    if (m_state != kPlaying)
        return 0;
    const int taken = m_source->InputData(data, length,
                                          m_takesEveryBlock ? CDataManager::WhenFull::DropOldest
                                                            : CDataManager::WhenFull::Refuse);
    // Poked after the block is stored, so the woken reader finds it.
    if (taken)
        m_readThread.Poke();
    return taken;
}

int CPlayer::InputVideoData(const unsigned char *data, unsigned long length)
{
    // Goes to the graph directly and not through SetDecAudio, which would overwrite the host's
    // choice in m_sound.
    m_graph->SetDecAudio(0);
    m_graph->SetDecVideo(1);
    return InputData(data, length);
}

int CPlayer::InputAudioData(const unsigned char *data, unsigned long length)
{
    m_graph->SetDecVideo(0);
    if (m_sound)
        m_graph->SetDecAudio(1);
    return InputData(data, length);
}

int CPlayer::ResetBufferRemain()
{
    m_graph->reset(2);
    // The unread bytes are dropped by PlayProc, not here, so they do not vanish in the middle of
    // that thread's read.
    m_pendingReset = 3;
    m_lastRead = 0;
    m_readThread.Poke();
    return 1;
}

int CPlayer::ResetBuffer(int kind)
{
    const bool stream = m_source->Kind() == CDataManager::kStream;
    switch (kind) {
    case 1:
        if (stream) {
            m_graph->reset(2);
            m_pendingReset = 0;
            m_readThread.Poke();
        }
        return 1;
    case 2:
        return 0;
    case 3: {
        // Taken before the reset throws the pictures away. With 8 waiting at frame 100 a file's
        // frame number moves on to 108, counting the skipped pictures as passed.
        const int waiting = m_graph->GetImgCount();
        m_graph->reset(1);
        if (!stream && waiting > 0)
            m_display->SetCurFrameNum(this, m_display->GetCurFrameNum() + waiting);
        return waiting >= 0 ? 1 : 0;
    }
    default:
        return 1;
    }
}

std::int64_t CPlayer::GetSourceBufferRemain()
{
    return m_source ? m_source->GetBufferRemain() : 0;
}

std::int64_t CPlayer::GetBufferValue(int kind)
{
    if (kind == 1 || kind == 2)
        return m_source->GetBuffSize();
    if (kind == 3) {
        const int waiting = m_graph->GetImgCount();
        return waiting > 0 ? waiting : 0;
    }
    return 0;
}

int CPlayer::SetDecCBType(int type)
{
    return m_display->SetDecCBType(type) ? 1 : 0;
}

int CPlayer::SetDisplayType(int type)
{
    return m_display->SetDisplayType(type) ? 1 : 0;
}

int CPlayer::GetDisplayType()
{
    return m_display ? m_display->GetDisplayType() : -1;
}

int CPlayer::SetCoefficient(int gain)
{
    return m_display->SetCoefficient(gain) ? 1 : 0;
}

int CPlayer::RefreshPlay()
{
    return m_state == kPlaying ? m_display->Show() : 0;
}

int CPlayer::ReFreshEx(int)
{
    std::vector<unsigned char> picture;
    int w = 0, h = 0;
    // The copy is not used further; it only proves that there is a picture to show again.
    if (!m_graph->GetLastFrame(picture, w, h))
        return 0;
    m_display->ShowRegion();
    return 1;
}

int CPlayer::GetPictureSize(long *width, long *height)
{
    *width = m_display->GetPicWidth();
    *height = m_display->GetPicHeight();
    return 1;
}

// Converts the host's scale to the stored one. A 64 for each gives brightness 0, contrast 128,
// saturation 64 and hue 64 * 45 / 16 - 180 = 0, the same as the initial values.
void CPlayer::SetColor(int brightness, int contrast, int saturation, int hue)
{
    m_brightness = brightness * 4 - 256;
    m_contrast = contrast * 2;
    m_saturation = saturation;
    m_hue = hue * 45 / 16 - 180;
}

void CPlayer::GetColor(int *brightness, int *contrast, int *saturation, int *hue)
{
    if (brightness)
        *brightness = (m_brightness + 256) / 4;
    if (contrast)
        *contrast = m_contrast / 2;
    if (saturation)
        *saturation = m_saturation;
    // Undoes the conversion in SetColor: a stored 45 gives (720 + 2880) / 45 = 80. A null pointer
    // skips its value.
    if (hue)
        *hue = (m_hue * 16 + 2880) / 45;
}

int CPlayer::StartDataRecord(const char *path, int type)
{
    if (!m_source)
        return 0;
    // GetAVData writes under the same lock, so a record file is not replaced or closed in the
    // middle of a block.
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_recordType = type;
    if (type != 0)
        return 1;
    if (!path || !*path)
        return 0;
    VMF_FreeFile(m_record);
    m_record = VMF_CreateFile();
    if (m_record && m_record->Open(path, "w"))
        return 1;
    // Leaves the pointer null after a failed open, which GetAVData takes as not recording.
    VMF_FreeFile(m_record);
    m_record = nullptr;
    return 0;
}

int CPlayer::StopDataRecord()
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    VMF_FreeFile(m_record);
    m_record = nullptr;
    m_recordType = 0;
    return 1;
}

// The read thread's loop. Each pass serves waiting requests in a fixed order, reset, position,
// frame, and then reads and parses at most one block. With several waiting, the frame seek comes
// last and decides where reading goes on.
void CPlayer::PlayProc(CLoopControl &control, std::uint64_t run)
{
    while (control.Running(run) && m_state != kStopped) {
        // Counted before anything is looked at: a wake-up that comes after it
        // ends the sleep of this pass.
        const std::uint64_t pokes = control.Pokes();
        // The exchange takes and clears the request in one step, so one posted while this is being
        // served is kept for the next pass.
        const int reset = m_pendingReset.exchange(-1);
        if (reset >= 0) {
            m_source->ResetRemainData();
            m_graph->reset(reset);
            m_lastRead = 0;
            ForgetReadSpans();
        }
        const float position = m_pendingPos.exchange(-1.0f);
        if (position >= 0.0f) {
            m_graph->reset(0);
            m_source->SetPos(position);
            // After a seek the file can reach its end again, and that end is to be reported anew.
            m_endReported = false;
            ForgetReadSpans();
        }
        const std::int64_t frame = m_pendingFrame.exchange(-1);
        if (frame >= 0) {
            m_targetFrame = frame;
            m_source->SetCurrentFrameNum(frame);
            // Reading is bounded by the end of the target frame; GetAVData takes a read without
            // bytes as the sign that the target is reached.
            m_source->SetEndPos(m_source->GetFrameEndPos(frame));
            m_graph->reset(0);
            int playing = kPlaying;
            // A plain store could overwrite a stop made meanwhile and keep the loop alive. Finding
            // the locating state is fine: a new seek has replaced the one in progress.
            if (!m_state.compare_exchange_strong(playing, kLocating) && playing != kLocating)
                break;
            m_graph->SetIfFrameUsed(0);
            m_endReported = false;
        }
        if (CCallback *cb = Callbacks(m_port)) {
            if (cb->GetCBStatus(PLAY_SDK_CB_SOURCE_BUF) && Delivering())
                cb->ProcessSourceBuf(static_cast<unsigned long>(m_source->GetBufferRemain()));
        }
        // The host may have stopped the port from the callback above.
        if (!control.Running(run))
            break;
        const bool unindexedFile =
            m_source->Kind() == CDataManager::kFile && !(Indexed() && m_source->GetTotalFrames() > 0);
        // Taken before the read, so that it marks where the block starts in the file.
        const float from = unindexedFile ? m_source->GetPos() : 0.0f;
        const int n = GetAVData(control, run, pokes);
        m_lastRead = n;
        if (n > 0) {
            if (unindexedFile)
                NoteReadSpan(from, n);
            m_graph->parseData(m_readBuffer.data(), n);
        }
    }
}

// Returns the number of bytes put in the read buffer; zero or less means nothing to parse. It also
// does the loop's waiting, finishes a seek and notices the end of a file.
int CPlayer::GetAVData(CLoopControl &control, std::uint64_t run, std::uint64_t pokes)
{
    const int state = m_state;
    if (state == kPlaying) {
        bool afterGap = false;
        const int n = m_source->Read(m_readBuffer.data(), kReadBlock, &afterGap);
        // Told before the block is parsed, because its bytes do not continue those parsed last.
        if (afterGap)
            m_graph->BytesDropped();
        if (n > 0) {
            std::lock_guard<std::mutex> lock(m_recordMutex);
            if (m_record)
                m_record->Write(m_readBuffer.data(), static_cast<unsigned>(n));
            return n;
        }
        if (n < 0) {
            Sleep(control, run, kReadFailedWait);
            return 0;
        }
        if (m_source->Kind() == CDataManager::kStream) {
            // Hands over the count taken at the start of the pass, so a block that arrived between
            // the read and this sleep ends it at once.
            control.WaitUntil(run,
                              std::chrono::steady_clock::now()
                                  + std::chrono::milliseconds(g_streamIdleWaitMs.load()),
                              &pokes);
            return 0;
        }
        Sleep(control, run, kNothingReadWait);
        if (m_paused || m_stepping || m_source->Kind() != CDataManager::kFile)
            return 0;
        // A file has ended once its last picture has been shown: the host's
        // display callback for it has returned.
        if (m_graph->PicturesPending())
            return 0;
        // A clip stopped while its last frame was being written ends inside
        // that frame, which the parser holds back for bytes that never come.
        // Taken only on the way to the end, so that a file still being
        // written keeps its frames whole.
        if (!m_endReported) {
            m_graph->parseEnd();
            if (m_graph->PicturesPending())
                return 0;
        }
        // The exchange lets each end through once; a later seek clears the flag.
        if (!m_endReported.exchange(true) && Enabled(m_port, PLAY_SDK_CB_FILE_END))
            ReportFileEnd();
        return 0;
    }
    if (state == kLocating) {
        const int n = m_source->ReadOneFrame(m_readBuffer.data(), kReadBlock);
        if (n > 0)
            return n;
        // No more bytes up to the target's end: the picture decoded last is put on show before
        // normal reading resumes.
        ShowLocated();
        int locating = kLocating;
        // Goes back to playing only from locating, so a stop made meanwhile stays in force.
        m_state.compare_exchange_strong(locating, kPlaying);
        m_graph->SetIfFrameUsed(1);
        m_playedOverride = 0;
        if (!m_paused && !m_stepping)
            m_graph->start();
        return n;
    }
    return 0;
}

void CPlayer::ShowLocated()
{
    int width = 0, height = 0;
    unsigned char *picture = m_graph->GetLocateFrameData(width, height);
    if (!picture || width <= 0 || height <= 0)
        return;
    // The size is settled first, so the display has the right dimensions when the picture arrives.
    precess(width, height);
    m_display->ReciveYUV(this, m_port, picture, width, height, 0);
    m_display->SetCurFrameNum(this, m_targetFrame);
}

// The file-end callback runs on a thread of its own (started at the first
// end), so the host may stop or close the port from it.
void CPlayer::ReportFileEnd()
{
    // Counted before the thread is woken or started, so the loop finds the work. Ends are counted
    // one by one and not merged.
    ++m_fileEndsPending;
    if (m_fileEndThread.running()) {
        m_fileEndThread.Poke();
        return;
    }
    try {
        std::shared_ptr<CPlayer> self = shared_from_this();
        m_fileEndThread.Start(
            [self](CLoopControl &control, std::uint64_t run) { self->FileEndLoop(control, run); });
    } catch (const std::bad_alloc &) {
        DebugLog("no thread for the file end of port %ld", m_port);
    }
}

void CPlayer::FileEndLoop(CLoopControl &control, std::uint64_t run)
{
    std::uint64_t pokes = control.Pokes();
    while (control.Running(run)) {
        if (m_fileEndsPending > 0) {
            --m_fileEndsPending;
            CCallback *cb = Callbacks(m_port);
            // The end is used up even when the port is stopping; the host just does not hear of
            // it.
            if (cb && Delivering())
                cb->ProcessFileEnd();
            continue;
        }
        control.WaitUntil(run, std::chrono::steady_clock::now() + kFileEndIdleWait, &pokes);
    }
}

// A 176 x 128 picture counts as 176 x 120.
void CPlayer::precess(int width, int height)
{
    if (width == 176 && height == 128)
        height = 120;
    // Called for each decoded picture, so an unchanged size returns early.
    if (width == m_display->GetPicWidth() && height == m_display->GetPicHeight())
        return;
    // Updated before the callback, so a host that asks for the picture size from it gets the new
    // one.
    m_display->SetWidthHeight(width, height);
    CCallback *cb = Callbacks(m_port);
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_SIZE_CHANGE) && Delivering())
        cb->ProcessEncChange();
}

// For pictures the last two arguments are width and height; for sound they are passed on to the
// display as they came.
int CPlayer::OnDecoded(long port, unsigned char *data, int length, int type, int a, int b)
{
    if (port < 0 || port > 100 || !Delivering())
        return 0;
    if (type == kDecodedSound) {
        // Sound only at normal speed.
        if (m_speedIndex != kNormalSpeed)
            return 0;
        if (length)
            m_display->RecivePCM(this, port, data, length, a, b);
        return 1;
    }
    if (type == kDecodedPicture) {
        if (!length || !data) {
            m_display->ReciveYUV(this, port, nullptr, 0, 0, 1);
            return 0;
        }
        precess(a, b);
        m_display->ReciveYUV(this, port, data, a, b, 1);
    }
    return 0;
}

void CPlayer::OnDemux(const H264_FRAME_INFO &frame)
{
    CCallback *cb = Callbacks(m_port);
    // The cast relies on both frame structures having the same layout, so a change to one has to
    // be made in the other.
    if (cb && cb->GetCBStatus(PLAY_SDK_CB_DEMUX) && Delivering())
        cb->ProcessDemux(reinterpret_cast<const PLAY_SDK_VIDEO_FRAME_INFO *>(&frame));
}

} // namespace framedeck
