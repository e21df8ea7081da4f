/*
 * Supplies a port with bytes from one source at a time: a file, or a ring buffer that InputData
 * fills. Open takes an index given beforehand or recognises the framing and scans for one, then
 * leaves the read position at the data start; Read advances that position, and the seeks move it
 * by fraction or, through the index, by frame. SetIndexInfo may come before Open, so closing a
 * source and clearing the index are separate steps. m_mutex guards the shared state; the Locked
 * methods, the Find helpers, EntryTimeMs and MotionAt expect the caller to hold it.
 */
#include "DataManager.h"

#include "FileWindow.h"
#include "OSLayer.h"
#include "VMFFile.h"

#include <chunksieve/Framing.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace framedeck {

namespace {

constexpr std::size_t kTypeScanBytes = 2 * 1024 * 1024;
constexpr std::size_t kTypeScanMinBytes = 4 * 1024;
constexpr std::int64_t kHeadCheckAt = 176;
// A file still being written keeps playing once it has grown by more than this.
constexpr std::int64_t kGrowthBytes = 2048;

void FreeFile(CVMFFile *file)
{
    // The pointer type is the CVMFFile interface, while Open creates a CVMFFileImpl, so the
    // deleter casts back before deleting.
    delete static_cast<CVMFFileImpl *>(file);
}

std::int64_t NonNegative(std::int64_t v)
{
    return v < 0 ? 0 : v;
}

} // namespace

CDataManager::CDataManager(long port) : m_port(port), m_file(nullptr, &FreeFile) {}

CDataManager::~CDataManager() = default;

void CDataManager::SetIndexReadyHook(IndexReadyHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_indexReady = std::move(hook);
}

void CDataManager::ClearIndexLocked()
{
    // m_dataEnd is left alone on purpose of order: Open sets it from the file's length before it
    // may clear the index, and the scan that follows still needs it.
    m_entries.clear();
    m_entrySeconds.clear();
    m_header = IndexHeader{};
    m_indexBuilt = false;
    m_beginSeconds = m_endSeconds = 0;
    m_duration = 0;
}

void CDataManager::CloseLocked()
{
    // The index survives this. Open calls it first and must still find an index that SetIndexInfo
    // left for the new file.
    m_file.reset();
    m_ring.clear();
    // clear alone would keep the capacity, so the ring's memory would stay allocated.
    m_ring.shrink_to_fit();
    m_ringRead = m_ringWaiting = 0;
    m_ringGap = false;
    m_kind = kNone;
    m_readPos = m_endPos = 0;
}

// The seconds of every entry and of the begin and end, kept beside them:
// searches by time compare them often, converting calendar time is slow, and
// it is then done once, when the index is made, not on the play threads.
void CDataManager::CommitIndexLocked()
{
    m_entrySeconds.resize(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_entrySeconds[i] = PackedToSeconds(m_entries[i].packedTime);
    m_beginSeconds = PackedToSeconds(PackedTime(m_header.begin));
    m_endSeconds = PackedToSeconds(PackedTime(m_header.end));
    // An end earlier than the begin counts as a duration of 0, not a negative one.
    m_duration = NonNegative(m_endSeconds - m_beginSeconds);
}

std::int64_t CDataManager::BeginSeconds() const
{
    return m_beginSeconds;
}

std::int64_t CDataManager::EndSeconds() const
{
    return m_endSeconds;
}

bool CDataManager::IndexFitsFileLocked() const
{
    if (m_header.dataStart >= m_dataEnd)
        return false;
    for (const IndexEntry &e : m_entries) {
        // Compares the size with the room left instead of adding offset and size, which could
        // overflow. With a data end of 1000, offset 900 and size 100 fit, size 101 does not.
        if (e.offset > m_dataEnd || e.size > m_dataEnd - e.offset)
            return false;
    }
    return true;
}

// Recognises the file's framing from its first bytes: sets the file type,
// the data start and the operator. False when not even 4 KiB can be read
// into memory.
bool CDataManager::DetectType(CVMFFile &file, std::int64_t size)
{
    // Tries the one fixed place first: a start code at byte 176 settles the type from 180 bytes
    // and spares the long scan.
    unsigned char head[kHeadCheckAt + 4];
    file.SeekFromBegin(0);
    if (file.Read(head, sizeof head) == static_cast<int>(sizeof head) && head[176] == 0
        && head[177] == 0 && head[178] == 1
        && (head[179] == 0xFD || head[179] == 0xF0 || head[179] == 0xFB || head[179] == 0xFC)) {
        m_header.dataStart = kHeadCheckAt;
        m_header.fileType = kFileStartCodes;
        m_operator = &m_newOperator;
        return true;
    }
    std::vector<unsigned char> bytes;
    std::size_t want = kTypeScanBytes;
    for (;;) {
        try {
            bytes.resize(std::min<std::size_t>(want, static_cast<std::size_t>(size)));
            break;
        } catch (const std::bad_alloc &) {
            // Short of memory, the scan settles for half as much each time, and gives up below 4
            // KiB.
            want /= 2;
            if (want < kTypeScanMinBytes)
                return false;
        }
    }
    file.SeekFromBegin(0);
    std::size_t got = 0;
    // Read may return fewer bytes than asked, so it is repeated until the buffer is full or the
    // file ends. Only the got bytes are searched.
    while (got < bytes.size()) {
        const int r = file.Read(bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    std::int64_t mpeg4At = -1, audioAt = -1;
    std::uint32_t window = 0;
    for (std::size_t i = 0; i < got; ++i) {
        // window holds the last four bytes with the oldest on top, so a code that matches at index
        // i began at i - 3. Bytes 00 00 01 FD at the very start match at i = 3 and give position
        // 0.
        window = window << 8 | bytes[i];
        if (i < 3)
            continue;
        const std::int64_t at = static_cast<std::int64_t>(i) - 3;
        int type = kFileUnknown;
        switch (window) {
        // B6 and F0 are only remembered, at their first place, because a later code may still
        // settle the type; the codes that set a type end the scan.
        case 0x000001B6:
            if (mpeg4At < 0)
                mpeg4At = std::max<std::int64_t>(0, at - 45);
            break;
        case 0x000001F0:
            if (audioAt < 0)
                audioAt = at;
            break;
        case 0x000001F2:
            type = kFileF2;
            break;
        case 0x000001FA:
        case 0x000001FB:
        case 0x000001FC:
        case 0x000001FD:
            type = kFileStartCodes;
            break;
        case 0x3026B275:
            type = kFileAsfMpeg4;
            break;
        case 0x4A464156: // "JFAV"
            type = kFileJfav;
            break;
        default:
            break;
        }
        if (type != kFileUnknown) {
            m_header.fileType = type;
            m_header.dataStart = at;
            break;
        }
    }
    // A remembered F0 was met before the code that ended the scan, so the data begins there: with
    // F0 at 40 and FD at 900, the start is 40, and the sound ahead of the first picture is kept.
    if (audioAt >= 0)
        m_header.dataStart = audioAt;
    // B6 decides only when no other code set a type, and the data then starts at 0 whatever F0
    // said.
    if (m_header.fileType == kFileUnknown && mpeg4At >= 0) {
        m_header.fileType = kFileAsfMpeg4;
        m_header.dataStart = 0;
    }
    // A file that matched nothing still succeeds, with its type unknown and the same operator as
    // the start-code types.
    m_operator = m_header.fileType == kFileJfav ? static_cast<IFileOperator *>(&m_stdOperator)
                                                : &m_newOperator;
    return true;
}

int CDataManager::Open(const char *path)
{
    bool notify = false;
    IndexReadyHook hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A null or overlong path is refused before CloseLocked, so the source in use stays open.
        // The refusals further down leave the port without a source.
        if (!path || std::strlen(path) > kMaxPath)
            return 0;
        CloseLocked();
        m_path = path;
        std::unique_ptr<CVMFFile, void (*)(CVMFFile *)> file(new (std::nothrow) CVMFFileImpl,
                                                             &FreeFile);
        if (!file || !file->Open(path, "r"))
            return 0;
        const std::int64_t size = file->GetLength();
        if (size < kMinFileSize || size > kMaxFileSize)
            return 0;
        m_dataEnd = size;
        // The hook is copied while the lock is held so that it can be fired after the lock is
        // gone. enabled, however, runs under the lock and must not call back into this object.
        hook = m_indexReady;
        const bool callback = hook.enabled && hook.enabled();

        if (m_indexBuilt) {
            // An index given beforehand replaces the scan, when it fits the file.
            if (IndexFitsFileLocked()) {
                // Nothing is detected on this path: the file type and data start are those of the
                // given header.
                m_operator = &m_newOperator;
                CommitIndexLocked();
                m_file = std::move(file);
                m_kind = kFile;
                m_readPos = m_header.dataStart;
                notify = callback;
            } else {
                DebugLog("index given for port %ld does not fit %s: scanning", m_port, path);
                ClearIndexLocked();
            }
        }
        if (m_kind != kFile) {
            ClearIndexLocked();
            if (!DetectType(*file, size))
                return 0;
            IndexScan scan;
            scan.dataStart = m_header.dataStart;
            scan.dataEnd = m_dataEnd;
            // Close calls EndCreateIndex on both operators, so scanning has to be allowed again
            // before each new scan.
            m_operator->AllowCreateIndex();
            try {
                if (m_operator->CreateIndex(path, scan) == 0) {
                    m_entries = std::move(scan.entries);
                    m_header.totalFrames = scan.totalFrames;
                    m_header.begin = scan.begin;
                    m_header.end = scan.end;
                    m_dataEnd = scan.dataEnd;
                    CommitIndexLocked();
                    // Frame and time seeks need the host to have asked for the
                    // index (an index-ready callback); the entries stay either way.
                    m_indexBuilt = callback;
                    notify = callback;
                } else {
                    // Without an index the file still opens and plays. The data end may shrink to
                    // where the scan got, but not below the data start: with a start of 176 and a
                    // scan end of 100 it becomes 176.
                    m_dataEnd = std::min(m_dataEnd, std::max(scan.dataEnd, m_header.dataStart));
                }
            } catch (const std::bad_alloc &) {
                ClearIndexLocked();
            }
            m_file = std::move(file);
            m_kind = kFile;
            m_readPos = m_header.dataStart;
            m_file->SeekFromBegin(m_readPos);
        }
    }
    // Fired after the lock is released, since the host may ask this object for the index from
    // within the hook.
    if (notify && hook.fire)
        hook.fire();
    return kFileOpened;
}

int CDataManager::Close()
{
    // A scan in progress (an open on another thread) stops at its next frame.
    m_stdOperator.EndCreateIndex();
    m_newOperator.EndCreateIndex();
    // Open holds the mutex for its whole scan. Taking it before the two calls above would mean
    // waiting for the scan to finish before asking it to stop.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kFile)
        return 0;
    CloseLocked();
    ClearIndexLocked();
    return 1;
}

int CDataManager::OpenStream(unsigned long size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A size out of range leaves the current source as it is. A failed allocation below leaves
    // none, because the old source is closed by then.
    if (size < kMinRing || size > kMaxRing)
        return 0;
    CloseLocked();
    ClearIndexLocked();
    try {
        m_ring.assign(size, 0);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    m_kind = kStream;
    return 1;
}

int CDataManager::CloseStream()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kStream)
        return 0;
    CloseLocked();
    return 1;
}

int CDataManager::InputData(const unsigned char *data, unsigned long length, WhenFull whenFull)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t size = m_ring.size();
    if (m_kind != kStream || !data || length == 0)
        return 0;
    // The first test keeps oversized input apart; the second compares free room and cannot wrap,
    // as m_ringWaiting never exceeds size. Refuse leaves the ring untouched.
    if (length > size || size - m_ringWaiting < length) {
        if (whenFull == WhenFull::Refuse)
            return 0;
        // Input as large as the ring replaces everything, and only its last size bytes are kept.
        if (length >= size) {
            data += length - size;
            length = static_cast<unsigned long>(size);
            m_ringRead = m_ringWaiting = 0;
        } else {
            // Drops just enough of the oldest bytes. With size 100, read position 10, 80 waiting
            // and 30 new bytes, 10 are dropped, leaving the position at 20 and 70 waiting.
            const std::size_t drop = m_ringWaiting + length - size;
            m_ringRead = (m_ringRead + drop) % size;
            m_ringWaiting -= drop;
        }
        m_ringGap = true;
    }
    // The write may wrap. In the case of position 20 and 70 waiting, it starts at 90: 10 bytes go
    // to the end of the ring and the other 20 to its front.
    const std::size_t at = (m_ringRead + m_ringWaiting) % size;
    const std::size_t first = std::min<std::size_t>(length, size - at);
    std::memcpy(m_ring.data() + at, data, first);
    std::memcpy(m_ring.data(), data + first, length - first);
    m_ringWaiting += length;
    return 1;
}

int CDataManager::Read(unsigned char *buffer, int size, bool *afterGap)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (afterGap)
        *afterGap = false;
    if (!buffer || size <= 0)
        return 0;
    if (m_kind == kStream) {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), m_ringWaiting);
        // The gap mark is handed over only together with bytes, so a read from an empty ring does
        // not use it up. A caller that passes no afterGap still clears it.
        if (n > 0) {
            if (afterGap)
                *afterGap = m_ringGap;
            m_ringGap = false;
        }
        const std::size_t first = std::min(n, m_ring.size() - m_ringRead);
        std::memcpy(buffer, m_ring.data() + m_ringRead, first);
        std::memcpy(buffer + first, m_ring.data(), n - first);
        m_ringRead = (m_ringRead + n) % m_ring.size();
        m_ringWaiting -= n;
        return static_cast<int>(n);
    }
    // Results differ by cause: -3 means no source is open, -1 a failed seek or read, and 0 that
    // there is nothing to read now.
    if (m_kind != kFile)
        return -3;
    if (m_readPos >= m_dataEnd) {
        const std::int64_t length = m_file->GetLength();
        // At the end, the file's length is asked again. With a data end of 10000, a length of
        // 12048 still counts as the end, while 12049 moves the data end there and reading goes on.
        if (length - m_dataEnd <= kGrowthBytes)
            return 0;
        m_dataEnd = length;
    }
    // m_readPos is the true position, not the file's own: seeks change only m_readPos, and
    // GetFrameEndPos works on the same file object.
    if (!m_file->SeekFromBegin(m_readPos))
        return -1;
    const int want = static_cast<int>(std::min<std::int64_t>(size, m_dataEnd - m_readPos));
    const int got = m_file->Read(buffer, static_cast<unsigned>(want));
    if (got <= 0)
        return -1;
    m_readPos += got;
    return got;
}

int CDataManager::ReadOneFrame(unsigned char *buffer, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // SetEndPos must come first: closing a source sets m_endPos to 0, and nothing is read until it
    // lies beyond the read position. A frame larger than the buffer comes in several calls.
    const std::int64_t end = std::min(m_endPos, m_dataEnd);
    if (m_kind != kFile || !buffer || size <= 0 || m_readPos >= end)
        return 0;
    if (!m_file->SeekFromBegin(m_readPos))
        return 0;
    const int want = static_cast<int>(std::min<std::int64_t>(size, end - m_readPos));
    const int got = m_file->Read(buffer, static_cast<unsigned>(want));
    if (got <= 0)
        return 0;
    m_readPos += got;
    return got;
}

void CDataManager::ReOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readPos = m_header.dataStart;
}

void CDataManager::SetPos(float x)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(x > 0.0f))
        x = 0.0f;
    if (x > 1.0f)
        x = 1.0f;
    const std::int64_t span = NonNegative(m_dataEnd - m_header.dataStart);
    // The product is taken in double because a float could not hold large offsets exactly. A start
    // of 176, an end of 1176 and x = 0.5 give 676, which may fall inside a frame.
    m_readPos = m_header.dataStart + static_cast<std::int64_t>(static_cast<double>(x) * span);
}

float CDataManager::GetPos()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t span = m_dataEnd - m_header.dataStart;
    if (m_dataEnd == 0 || span <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_readPos - m_header.dataStart) / span);
}

void CDataManager::SetEndPos(std::int64_t offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endPos = offset;
}

CDataManager::Found CDataManager::FindByFrame(std::int64_t value) const
{
    Found f;
    if (m_entries.empty())
        return f;
    // Each entry covers the frames up to the next one. With entries at 0, 25 and 50, frame 30
    // gives index 1. The last entry has no upper bound, so frame 60 gives index 2 with found
    // false; callers choose whether that will do.
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        if (m_entries[i].frame <= value && value < m_entries[i + 1].frame) {
            f.index = i;
            f.found = true;
            return f;
        }
    }
    f.index = m_entries.size() - 1;
    return f;
}

std::int64_t CDataManager::EntryTimeMs(std::size_t i) const
{
    return (m_entrySeconds[i] - BeginSeconds()) * 1000;
}

CDataManager::Found CDataManager::FindByTimeMs(std::int64_t ms) const
{
    Found f;
    if (m_entries.empty())
        return f;
    const std::int64_t begin = BeginSeconds();
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        // Times are whole seconds, so entries may share one. For entries at 0, 1, 1 and 2 seconds,
        // 1500 ms skips the first of the pair, whose span is empty, and gives index 2.
        if ((m_entrySeconds[i] - begin) * 1000 <= ms && ms < (m_entrySeconds[i + 1] - begin) * 1000) {
            f.index = i;
            f.found = true;
            return f;
        }
    }
    f.index = m_entries.size() - 1;
    return f;
}

std::int64_t CDataManager::SetCurrentFrameNum(std::int64_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kFile || !m_indexBuilt || n < 0 || n >= m_header.totalFrames)
        return -1;
    const Found f = FindByFrame(n);
    if (!f.found)
        return -1;
    // The position moves to the key frame at or before n, not to n itself, and its number is
    // returned so that the caller knows how many frames lie between.
    m_readPos = m_entries[f.index].offset;
    return m_entries[f.index].frame;
}

std::int64_t CDataManager::GetFrameEndPos(std::int64_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kFile)
        return 0;
    const IndexEntry *key = nullptr;
    // Unlike FindByFrame, this also serves frames after the last entry. From the key frame found,
    // the operator works out where frame n ends.
    for (const IndexEntry &e : m_entries) {
        if (e.frame <= n && (!key || e.frame >= key->frame))
            key = &e;
    }
    if (!key)
        return 0;
    return m_operator->GetFrameEndPos(*m_file, m_dataEnd, key->frame, key->offset, n);
}

// The entry a key-frame search by frame number (kind 1) or time (kind 2)
// lands on: 1 found, 0 for any other kind, -1 without a built index or for a
// frame number beyond the count.
int CDataManager::FindKeyFrameLocked(std::int64_t value, int kind, Found &f) const
{
    if (m_kind != kFile || !m_indexBuilt || m_entries.empty())
        return -1;
    if (kind == 1) {
        if (value < 0 || value > m_header.totalFrames)
            return -1;
        f = FindByFrame(value);
        return 1;
    }
    if (kind == 2) {
        f = FindByTimeMs(value);
        return 1;
    }
    return 0;
}

int CDataManager::GetKeyFramePos(std::int64_t value, int kind, PLAY_SDK_FRAME_POS *pos, int *rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Found f;
    // Another kind than 1 or 2 returns 1 with pos and rate unwritten, so a caller must give them a
    // starting value, as SetMDRange does.
    const int found = FindKeyFrameLocked(value, kind, f);
    if (found <= 0)
        return found == 0 ? 1 : 0;
    const IndexEntry &e = m_entries[f.index];
    if (pos)
        *pos = PLAY_SDK_FRAME_POS{e.offset, e.frame, EntryTimeMs(f.index)};
    if (rate)
        *rate = static_cast<int>(e.rate);
    return 1;
}

int CDataManager::GetNextKeyFramePos(std::int64_t value, int kind, PLAY_SDK_FRAME_POS *pos)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Found f;
    const int found = FindKeyFrameLocked(value, kind, f);
    if (found <= 0)
        return found == 0 ? 1 : 0;
    // The last key frame has no successor, so a value that lands on it gives 0.
    if (f.index + 1 >= m_entries.size())
        return 0;
    const IndexEntry &e = m_entries[f.index + 1];
    if (pos)
        *pos = PLAY_SDK_FRAME_POS{e.offset, e.frame, EntryTimeMs(f.index + 1)};
    return 1;
}

std::int64_t CDataManager::GetPlayedTime(std::int64_t value, bool byFrame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.empty())
        return 0;
    const std::int64_t begin = BeginSeconds();
    const std::int64_t whole = NonNegative(EndSeconds() - begin);
    if (byFrame) {
        const Found f = FindByFrame(value);
        if (!f.found)
            return whole;
        // Interpolates between two key frames. With frames 100 and 150 at 10 and 12 seconds after
        // the begin, frame 125 gives 10 + 25 * 2 / 50 = 11 seconds.
        const std::size_t i = f.index;
        const std::int64_t frames = m_entries[i + 1].frame - m_entries[i].frame;
        const std::int64_t seconds = m_entrySeconds[i + 1] - m_entrySeconds[i];
        // Wide enough for any frame numbers a given index may hold.
        const std::int64_t within =
            frames > 0 ? static_cast<std::int64_t>(static_cast<__int128>(value - m_entries[i].frame)
                                                   * seconds / frames)
                       : 0;
        return NonNegative(m_entrySeconds[i] - begin + within);
    }
    // Without byFrame, value is ignored and the read position decides, giving the time of the
    // entry it lies in. From the last entry on, the whole duration is returned.
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        if (m_entries[i].offset <= m_readPos && m_readPos < m_entries[i + 1].offset)
            return NonNegative(m_entrySeconds[i] - begin);
    }
    return m_readPos < m_entries.front().offset ? 0 : whole;
}

int CDataManager::SetMDRange(std::int64_t begin, std::int64_t end, int kind,
                             const PLAY_SDK_RECT &rect)
{
    PLAY_SDK_FRAME_POS first{}, last{};
    // Both lookups take the mutex themselves, so it is locked only afterwards. The range widens to
    // key frames: with these at 0, 25, 50 and 75, 30 to 40 becomes 25 to 50.
    if (!GetKeyFramePos(begin, kind, &first, nullptr) || !GetNextKeyFramePos(end, kind, &last))
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mdBegin = first.frame_num;
    m_mdEnd = last.frame_num;
    m_mdRect = rect;
    return 1;
}

int CDataManager::SetMDThreShold(unsigned long threshold)
{
    // Cells are single bytes, so a threshold of 256 or more could never be reached; 0 matches
    // every cell.
    if (threshold >= 256)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mdThreshold = threshold;
    return 1;
}

// Looks at the motion data that follows key frame e: true with the value of
// the first cell of the rectangle at or above the threshold.
bool CDataManager::MotionAt(CVMFFile &file, const IndexEntry &e, unsigned long *value) const
{
    using namespace framing;
    CFileWindow window(file, m_dataEnd);
    unsigned char key[kKeyHeaderBSize], motion[kMotionHeaderBSize];
    if (window.Read(e.offset, key, sizeof key) != static_cast<int>(sizeof key)
        || !HasStartCodeB(key) || key[3] != kCodeKey)
        return false;
    // The motion header follows the key frame's header and payload, whose length is read from byte
    // 12. The sum is 64-bit, so a large length cannot wrap it.
    const std::int64_t at = e.offset + static_cast<std::int64_t>(sizeof key) + ReadLe32(key + 12);
    if (window.Read(at, motion, sizeof motion) != static_cast<int>(sizeof motion)
        || !HasStartCodeB(motion) || motion[3] != kCodeMotion)
        return false;
    // The length is capped while still unsigned. Converted first, a huge value could turn
    // negative, and uncapped it could overrun cells.
    const int want = static_cast<int>(std::min<std::uint32_t>(ReadLe32(motion + 12), kMaxMotionBytes));
    unsigned char cells[kMaxMotionBytes];
    const int got = want > 0 ? window.Read(at + static_cast<std::int64_t>(sizeof motion), cells, want) : 0;
    const int perRow = key[6] / 2;
    if (got <= 0 || perRow <= 0)
        return false;
    // The rectangle in cells of 16 x 16 pixels, within the cells read.
    const int rows = got / perRow;
    // Only whole rows that were read count, so a short read narrows the search instead of using
    // unset cells.
    const int left = std::max(0, m_mdRect.left) / 16;
    const int top = std::max(0, m_mdRect.top) / 16;
    if (m_mdRect.right <= m_mdRect.left || m_mdRect.bottom <= m_mdRect.top || rows <= 0)
        return false;
    // The right and bottom edges are exclusive: a right of 32 ends at cell 1, a right of 33 at
    // cell 2. Both are also held within the grid.
    const int right = std::min((m_mdRect.right - 1) / 16, perRow - 1);
    const int bottom = std::min((m_mdRect.bottom - 1) / 16, rows - 1);
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            const unsigned char v = cells[r * perRow + c];
            if (v >= m_mdThreshold) {
                *value = v;
                return true;
            }
        }
    }
    return false;
}

std::int64_t CDataManager::GetMDPosition(int direction, std::int64_t start, unsigned long *value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kFile || !m_indexBuilt || m_entries.empty())
        return 0;
    // The search reads through its own file object and leaves m_file alone. The mutex stays held
    // meanwhile, so Read on another thread waits.
    CVMFFileImpl file;
    if (!file.Open(m_path.c_str(), "r"))
        return 0;
    unsigned long found = 0;
    if (direction) {
        start = std::max(start, m_mdBegin);
        for (const IndexEntry &e : m_entries) {
            if (e.frame > m_mdEnd)
                break;
            // Strictly after start, so passing the last result back in continues with the next key
            // frame that has motion.
            if (e.frame > start && MotionAt(file, e, &found)) {
                if (value)
                    *value = found;
                return e.frame;
            }
        }
    } else {
        start = std::min(start, m_mdEnd);
        for (std::size_t i = m_entries.size() - 1; i >= 1; --i) {
            const IndexEntry &e = m_entries[i];
            if (e.frame < m_mdBegin)
                break;
            if (e.frame < start && MotionAt(file, e, &found)) {
                if (value)
                    *value = found;
                return e.frame;
            }
        }
    }
    return 0;
}

int CDataManager::GetIndexInfo(unsigned char *buffer, unsigned long *length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kFile || !length)
        return 0;
    // The header takes one record of the same size as an entry, so 10 entries need 11 records. The
    // length is written even when the call then returns 0, which lets a caller ask for it with a
    // null buffer.
    const unsigned long needed = static_cast<unsigned long>(kIndexRecordBytes * (1 + m_entries.size()));
    const unsigned long given = *length;
    *length = needed;
    if (!buffer || given < needed)
        return 0;
    std::vector<unsigned char> blob;
    try {
        WriteIndexBlob(m_header, m_entries, blob);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    std::memcpy(buffer, blob.data(), blob.size());
    return 1;
}

int CDataManager::SetIndexInfo(const unsigned char *blob, unsigned long length)
{
    // Parsed and checked in local variables before the lock is taken, so a refused blob changes
    // nothing in the object.
    IndexHeader header;
    std::vector<IndexEntry> entries;
    if (!ReadIndexBlob(blob, length, header, entries))
        return 0;
    // Every value is checked before use: offsets, frames and times in order,
    // nothing negative, every frame within the count.
    if (header.totalFrames < 0 || header.dataStart < 0)
        return 0;
    std::int64_t previousSeconds = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IndexEntry &e = entries[i];
        const std::int64_t seconds = PackedToSeconds(e.packedTime);
        // Framing A keeps no frame count: its entries only need to be in order.
        if (e.offset < header.dataStart || e.size < 0 || e.rate < 0 || e.frame < 0
            || (header.totalFrames > 0 && e.frame > header.totalFrames))
            return 0;
        // Equal neighbours are accepted; only a step backwards is refused, because the searches
        // rely on ascending entries.
        if (i > 0 && (e.offset < entries[i - 1].offset || e.frame < entries[i - 1].frame
                      || seconds < previousSeconds))
            return 0;
        previousSeconds = seconds;
    }
    if (PackedToSeconds(PackedTime(header.end)) < PackedToSeconds(PackedTime(header.begin)))
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries already in place are never replaced; they have to be cleared first, as Close does
    // for a file.
    if (!m_entries.empty())
        return 0;
    m_header = header;
    m_entries.swap(entries);
    // With no file open there is nothing to compare against, and Open makes this check itself
    // later.
    if (m_kind == kFile && !IndexFitsFileLocked()) {
        ClearIndexLocked();
        return 0;
    }
    CommitIndexLocked();
    m_indexBuilt = true;
    return 1;
}

std::int64_t CDataManager::GetTotalFrames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_header.totalFrames;
}

std::int64_t CDataManager::GetFileTotalTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kind == kFile ? m_duration : 0;
}

bool CDataManager::IsIndexCreated()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_indexBuilt;
}

std::int64_t CDataManager::GetBuffSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kind == kStream ? static_cast<std::int64_t>(m_ring.size()) : 0;
}

std::int64_t CDataManager::GetBufferRemain()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kind == kStream ? static_cast<std::int64_t>(m_ringWaiting) : 0;
}

void CDataManager::ResetRemainData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_kind != kStream)
        return;
    m_ringRead = m_ringWaiting = 0;
    m_ringGap = false;
    // The type is forgotten along with the bytes, as the data that comes next may be framed
    // differently.
    m_header.fileType = kFileUnknown;
}

CDataManager::SourceKind CDataManager::Kind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kind;
}

IndexHeader CDataManager::Header()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_header;
}

std::int64_t CDataManager::DataEnd()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataEnd;
}

std::vector<IndexEntry> CDataManager::Entries()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returned as a copy, so the caller can walk it without the lock while another thread closes
    // or reopens the source.
    return m_entries;
}

} // namespace framedeck
