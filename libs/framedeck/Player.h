#pragma once

#include "FrameDeck.h"
#include "LoopThread.h"
#include "PlayGraph.h"
#include "PlayerLink.h"
#include "SnapshotRequest.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

class CDataManager;
class CDisplay;

// A port's play controller: its read thread pulls blocks from the data source
// into the decode graph; the control calls turn into state the read thread
// and the graph act on; decoded units go through OnDecoded (the decode hook)
// to the output stage.
//
// Lifetime: the player is shared. Its read thread and file-end thread hold it
// until they end, and the graph's threads hold it while they are in the hook,
// so a host callback that stops the port (and drops the registry's hold) never
// leaves a thread running on freed state. Once Stop has returned no host
// callback of this player starts; from another thread it has also waited for
// those in progress (up to kThreadStopWaitMs each).
class CPlayer final : public IPlayerLink,
                public IGraphSink,
                public std::enable_shared_from_this<CPlayer>
{
public:
    static constexpr int kReadBlock = 65536;
    // Blocks read that a position in a file without index is looked up in.
    static constexpr std::size_t kMaxReadSpans = 4096;
    // Frames shown for every 25 of the stream; index 4 is normal speed.
    static constexpr int kSpeeds[9] = {1, 3, 6, 12, 25, 50, 100, 150, 200};
    static constexpr int kNormalSpeed = 4;

    enum State { kNeverStarted = -1, kStopped = 0, kPlaying = 1, kLocating = 3 };

    // How long an idle stream's read thread sleeps when nothing wakes it (0:
    // the default, 100 ms), for every player. Only tests set it: a long one
    // shows that what the reader must act on wakes it.
    static void SetStreamIdleWait(std::chrono::milliseconds wait);

    CPlayer(long port, std::shared_ptr<CDataManager> source, std::shared_ptr<CDisplay> display,
            std::shared_ptr<CPlayGraph> graph);
    ~CPlayer();
    CPlayer(const CPlayer &) = delete;
    CPlayer &operator=(const CPlayer &) = delete;

    // Starts playing, or resumes normal play: 1 / 0 (error 2 without an open
    // file or stream).
    int Start(void *window);
    int Stop();
    int Pause(int value);
    int PlayFast();
    int PlaySlow();
    int PlayOnebyone();
    int PlayBackOne();
    int PlayBack() { return 1; }
    int SetCurrentFrameNum(std::int64_t n);
    int SetPlayPos(float x);
    float GetPlayPos();
    int SetPlayTime(std::int64_t ms);
    std::int64_t GetPlayedTime();
    std::int64_t GetPlayedTimeEX();
    std::int64_t GetCurFrameNum();
    std::int64_t GetPlayedFrames();
    int GetFrameRate();
    int GetFileRate();
    std::int64_t GetCurTimeStamp();
    void GetTimeStr(std::int32_t out[6]);
    bool GetLastFrame(std::vector<unsigned char> &picture, int &width, int &height);
    int FixRate(int fps);
    int SetImgBufCount(int n);
    int GetImgBufCount() const { return m_bufferCount; }
    int SetDecAudio(int on);
    // While playing: a real-time video port takes every block (making room
    // by dropping the oldest unread bytes); any other port refuses a block
    // that does not fit. 1 taken, 0 not.
    int InputData(const unsigned char *data, unsigned long length);
    int InputVideoData(const unsigned char *data, unsigned long length);
    int InputAudioData(const unsigned char *data, unsigned long length);
    int ResetBufferRemain();
    int ResetBuffer(int kind);
    std::int64_t GetSourceBufferRemain();
    std::int64_t GetBufferValue(int kind);
    int SetDecCBType(int type);
    int SetDisplayType(int type);
    int GetDisplayType();
    int SetCoefficient(int gain);
    int RefreshPlay();
    int ReFreshEx(int region);
    int GetPictureSize(long *width, long *height);
    void SetColor(int brightness, int contrast, int saturation, int hue);
    void GetColor(int *brightness, int *contrast, int *saturation, int *hue);
    int StartDataRecord(const char *path, int type);
    int StopDataRecord();
    // The source-buffer callback was armed again: the read thread looks at
    // the buffer now rather than when its sleep ends.
    void SourceBufArmed() { m_readThread.Poke(); }
    std::int64_t TimerType() const { return m_timerType; }
    void SetTimerType(std::int64_t type) { m_timerType = type; }

    // IPlayerLink
    std::int64_t PlayedTimeMs() override { return GetPlayedTimeEX(); }
    int PlayRate() override { return GetFrameRate(); }
    std::int64_t TotalFrames() override;
    CSnapshotRequest *SnapshotRequest() override { return &m_snapshot; }
    bool Delivering() override { return m_state > kStopped; }

    // IGraphSink: the decode hook.
    int OnDecoded(long port, unsigned char *data, int length, int type, int a, int b) override;
    void OnDemux(const H264_FRAME_INFO &frame) override;
    std::int64_t SourceWaiting() override { return GetSourceBufferRemain(); }

private:
    void PlayProc(CLoopControl &control, std::uint64_t run);
    // pokes: the wake-ups counted at the start of the pass; one made since
    // ends an idle stream's sleep.
    int GetAVData(CLoopControl &control, std::uint64_t run, std::uint64_t pokes);
    void ShowLocated();
    void ReportFileEnd();
    void FileEndLoop(CLoopControl &control, std::uint64_t run);
    void precess(int width, int height);
    bool Indexed();

    const long m_port;
    std::atomic<std::int64_t> m_timerType;
    std::atomic<int> m_state{kNeverStarted};
    std::shared_ptr<CDataManager> m_source;
    std::shared_ptr<CDisplay> m_display;
    std::shared_ptr<CPlayGraph> m_graph;
    std::vector<unsigned char> m_readBuffer;
    std::atomic<int> m_lastRead{0};
    std::atomic<int> m_bufferCount{6};
    // A real-time video stream: set when playing starts.
    std::atomic<bool> m_takesEveryBlock{false};

    std::atomic<int> m_brightness{0};
    std::atomic<int> m_contrast{128};
    std::atomic<int> m_saturation{64};
    std::atomic<int> m_hue{0};

    std::atomic<std::int64_t> m_pendingFrame{-1};
    std::atomic<std::int64_t> m_targetFrame{-1};
    std::atomic<float> m_pendingPos{-1.0f};
    std::atomic<int> m_pendingReset{-1};
    std::atomic<int> m_speedIndex{kNormalSpeed};
    std::atomic<bool> m_sound{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stepping{false};
    std::atomic<bool> m_endReported{false};
    std::atomic<std::int64_t> m_playedOverride{0};

    // Where in a file without index the pictures read lie: per block read,
    // the graph's parsed bytes before it, its length and the part of the
    // file it covered. Read thread and callers; bounded.
    struct ReadSpan {
        std::int64_t bytesBefore;
        std::int64_t length;
        float from, to;
    };
    void NoteReadSpan(float from, int length);
    void ForgetReadSpans();
    bool ShownPosition(float *position);
    std::mutex m_spanMutex;
    std::deque<ReadSpan> m_spans;
    // Pictures shown less video frames parsed: a shown picture's frame.
    std::atomic<std::int64_t> m_shownMinusParsed{0};

    std::mutex m_recordMutex;
    ::CVMFFile *m_record = nullptr;
    std::atomic<int> m_recordType{0};

    CSnapshotRequest m_snapshot;
    CLoopThread m_readThread;
    CLoopThread m_fileEndThread;
    std::atomic<int> m_fileEndsPending{0};
};

} // namespace framedeck
