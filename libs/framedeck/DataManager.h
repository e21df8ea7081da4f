#pragma once

#include "FileOperator.h"
#include "FrameDeck.h"
#include "IndexInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace framedeck {

// A port's data source: a recorded file with its key-frame index, or the ring
// buffer between the host's PLAY_SDK_InputData and the port's read thread.
// Every operation may be called from any thread: one mutex guards the file,
// the index and the ring, and no host callback runs under it.
class CDataManager
{
public:
    enum SourceKind { kNone = -1, kFile = 0, kStream = 1 };
    static constexpr std::size_t kMaxPath = 515;
    static constexpr std::int64_t kMinFileSize = 1025;
    static constexpr std::int64_t kMaxFileSize = 4294967294LL;
    static constexpr unsigned long kMinRing = 51200;
    static constexpr unsigned long kMaxRing = 102400000;
    static constexpr int kMaxMotionBytes = 2048;

    // The port's index-ready callback: enabled() tells whether one is
    // registered, fire() calls it.
    struct IndexReadyHook
    {
        std::function<bool()> enabled;
        std::function<void()> fire;
    };

    explicit CDataManager(long port);
    ~CDataManager();
    CDataManager(const CDataManager &) = delete;
    CDataManager &operator=(const CDataManager &) = delete;

    void SetIndexReadyHook(IndexReadyHook hook);

    // What Open gives for a file it opened.
    static constexpr int kFileOpened = 3;
    // Opens a recorded file: recognises its framing and builds its index
    // (unless an index blob was given before). kFileOpened, or 0 on failure.
    // The index-ready callback runs on the caller's thread before it returns.
    int Open(const char *path);
    // File sources only: 1, else 0.
    int Close();
    // A ring of size bytes (kMinRing..kMaxRing); the header is not used. 1 / 0.
    int OpenStream(unsigned long size);
    // Stream sources only: 1, else 0.
    int CloseStream();
    // What the ring does with a block that does not fit.
    enum class WhenFull {
        // Takes nothing: the caller keeps the block and offers it again.
        Refuse,
        // Drops the oldest unread bytes to make room; of a block longer than
        // the ring, its newest bytes are kept.
        DropOldest
    };
    // Appends to the ring: 1, or 0 (nothing taken) when there is no ring,
    // length is 0, or the block does not fit and whenFull is Refuse.
    int InputData(const unsigned char *data, unsigned long length, WhenFull whenFull = WhenFull::Refuse);

    // One block for the read thread: bytes copied; 0 when nothing waits (or
    // at the end of a file); -1 when the file cannot be read; -3 without a
    // file or stream. With afterGap: whether stream bytes were dropped just
    // before these (since the last read).
    int Read(unsigned char *buffer, int size, bool *afterGap = nullptr);
    // A file's bytes from the read position up to the end position (at most
    // size); 0 at or past it.
    int ReadOneFrame(unsigned char *buffer, int size);
    // The read position back to the start of the data.
    void ReOpen();
    // Seek by byte proportion (0.0..1.0 of the data) and where reading is.
    void SetPos(float x);
    float GetPos();
    void SetEndPos(std::int64_t offset);

    // Moves the read position to the key frame at or before frame n: its
    // frame number, or -1 (no built index, n not below the frame count, no
    // key frame for it).
    std::int64_t SetCurrentFrameNum(std::int64_t n);
    // The file offset just past frame n; 0 without a key frame at or before
    // it, 0 or -1 when the data end first.
    std::int64_t GetFrameEndPos(std::int64_t n);
    // The key frame at or before (GetKeyFramePos) or after (GetNext...) a
    // frame number (kind 1) or a time in milliseconds from the begin (kind 2).
    // 1 written (any other kind: 1, nothing written); 0 without a built index,
    // for a frame number above the frame count or no following key frame.
    int GetKeyFramePos(std::int64_t value, int kind, PLAY_SDK_FRAME_POS *pos, int *rate);
    int GetNextKeyFramePos(std::int64_t value, int kind, PLAY_SDK_FRAME_POS *pos);
    // Seconds from the begin time to frame `value` (byFrame) or to the read
    // position; 0 without entries.
    std::int64_t GetPlayedTime(std::int64_t value, bool byFrame);

    // Motion search over the motion data after the key frames (framing B).
    int SetMDRange(std::int64_t begin, std::int64_t end, int kind, const PLAY_SDK_RECT &rect);
    int SetMDThreShold(unsigned long threshold);
    // The frame number of the first key frame after (direction non-zero) or
    // before start whose motion reaches the threshold in a cell of the
    // rectangle, with that cell's value in *value; 0 for none.
    std::int64_t GetMDPosition(int direction, std::int64_t start, unsigned long *value);

    // The index as a blob: *length gets the needed length; copied (1) only
    // into a buffer of at least that length; 0 otherwise or for a stream.
    int GetIndexInfo(unsigned char *buffer, unsigned long *length);
    // Takes an index blob instead of a scan: 1, or 0 when it is malformed
    // (length, order of frames, times and offsets) or an index exists.
    int SetIndexInfo(const unsigned char *blob, unsigned long length);

    std::int64_t GetTotalFrames();
    std::int64_t GetFileTotalTime();
    bool IsIndexCreated();
    // Stream only, else 0.
    std::int64_t GetBuffSize();
    std::int64_t GetBufferRemain();
    void ResetRemainData();

    SourceKind Kind();
    bool IsOpen() { return Kind() != kNone; }
    // What the type check and the scan found, for tests and the fuzz target.
    IndexHeader Header();
    std::int64_t DataEnd();
    std::vector<IndexEntry> Entries();

private:
    struct Found
    {
        std::size_t index = 0;
        bool found = false;
    };

    void CloseLocked();
    void ClearIndexLocked();
    bool DetectType(CVMFFile &file, std::int64_t size);
    bool IndexFitsFileLocked() const;
    void CommitIndexLocked();
    // Entry i (not the last) with key(i) <= value < key(i + 1), else the last.
    Found FindByFrame(std::int64_t value) const;
    Found FindByTimeMs(std::int64_t ms) const;
    int FindKeyFrameLocked(std::int64_t value, int kind, Found &f) const;
    std::int64_t EntryTimeMs(std::size_t i) const;
    std::int64_t BeginSeconds() const;
    std::int64_t EndSeconds() const;
    bool MotionAt(CVMFFile &file, const IndexEntry &e, unsigned long *value) const;

    const long m_port;
    std::mutex m_mutex;
    IndexReadyHook m_indexReady;

    std::unique_ptr<CVMFFile, void (*)(CVMFFile *)> m_file;
    std::string m_path;
    SourceKind m_kind = kNone;
    std::int64_t m_dataEnd = 0;
    IndexHeader m_header;
    std::vector<IndexEntry> m_entries;
    std::vector<std::int64_t> m_entrySeconds;
    std::int64_t m_beginSeconds = 0;
    std::int64_t m_endSeconds = 0;
    bool m_indexBuilt = false;
    std::int64_t m_duration = 0;
    StdStreamFileOpr m_stdOperator;
    NewStreamFileOpr m_newOperator;
    IFileOperator *m_operator = &m_newOperator;
    std::int64_t m_readPos = 0;
    std::int64_t m_endPos = 0;

    PLAY_SDK_RECT m_mdRect{0, 0, 0, 0};
    std::int64_t m_mdBegin = 0;
    std::int64_t m_mdEnd = 0;
    unsigned long m_mdThreshold = 0;

    std::vector<unsigned char> m_ring;
    std::size_t m_ringRead = 0;
    std::size_t m_ringWaiting = 0;
    // Bytes were dropped after the last one read.
    bool m_ringGap = false;
};

} // namespace framedeck
