#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

// One queued unit. Pictures: width and height in pixels, planar 4:2:0 of
// width x height x 3 / 2 bytes. Sound: width = bits per sample, height =
// sample rate, length = bytes.
struct H264AVFrame
{
    unsigned char *data = nullptr;
    int width = 0;
    int height = 0;
    int length = 0;
};

// A fixed pool of equal chunks cut from one allocation, with a free list and a
// data list: no allocation per frame. Every chunk belongs to exactly one
// holder at a time: the free list, a writer (WriteChunk), the data list, or
// the last frame (the picture read last, kept intact for snapshots until the
// next read). Chunk bytes leave the queue only as copies made under its lock
// (read, GetLastFrame) or through a WriteChunk, which keeps the pool's memory
// alive even when the queue is cleared or re-sized meanwhile.
class FifoBuffer
{
    struct Pool;

public:
    enum Kind { kPictures, kSound };

    // A chunk held by a writer until it is queued with write() or given up
    // (destroyed), which returns it to the free list. A chunk whose queue was
    // reset, cleared or re-sized meanwhile is dropped instead of queued.
    class WriteChunk
    {
    public:
        WriteChunk() = default;
        ~WriteChunk() { Release(); }
        WriteChunk(WriteChunk &&other) noexcept { *this = std::move(other); }
        WriteChunk &operator=(WriteChunk &&other) noexcept;
        WriteChunk(const WriteChunk &) = delete;
        WriteChunk &operator=(const WriteChunk &) = delete;

        explicit operator bool() const { return m_data != nullptr; }
        unsigned char *data() const { return m_data; }
        int size() const { return m_size; }
        void Release();

    private:
        friend class FifoBuffer;
        std::shared_ptr<Pool> m_pool;
        unsigned char *m_data = nullptr;
        int m_size = 0;
        int m_index = -1;
        std::uint64_t m_generation = 0;
    };

    explicit FifoBuffer(Kind kind);
    ~FifoBuffer();
    FifoBuffer(const FifoBuffer &) = delete;
    FifoBuffer &operator=(const FifoBuffer &) = delete;

    // count chunks of size bytes; 0, or -1 when the pool cannot be allocated
    // (the queue is then uninitialised).
    int init(int count, int size);
    // clear, then init with the same count and the new size.
    int resize(int size);
    // Empties the queue over the same pool; the last frame is forgotten and
    // chunks held by writers are dropped when they come back.
    void reset();
    // Frees the pool (once no writer holds a chunk of it).
    void clear();

    // A free chunk for a writer, while at least two chunks are free (the last
    // frame counting as free); an empty WriteChunk otherwise.
    WriteChunk GetNextWritePos();
    // Queues the unit a writer decoded into its chunk. 1 queued; 0 when the
    // chunk no longer belongs to this queue's current pool or the unit does
    // not fit it (the chunk then goes back or is dropped).
    int write(WriteChunk &chunk, int width, int height, int length);
    // Queues a copy of a unit in a buffer of the caller's. 1 queued, 0 when no
    // chunk is free or the unit does not fit a chunk.
    int write(const H264AVFrame &node);
    // Takes the oldest unit into buffer (grown as needed) and describes it in
    // node (node.data = buffer.data()). 1 read, 0 when empty or out of memory.
    int read(H264AVFrame &node, std::vector<unsigned char> &buffer);
    // Waits up to timeout for a queued unit; true when one is queued.
    bool waitForData(std::chrono::milliseconds timeout);

    int chunkCount();
    int size();
    int count();

    // Set when a read found the queue empty, cleared by a read that found a
    // unit (and by init and reset). Returns it and clears it.
    bool TakeEmptyMark() { return m_emptyMark.exchange(false); }

    void setlock(int open) { m_lockOpen = open; }
    int getlock() const { return m_lockOpen; }
    // Copies the last frame; false when there is none since init or reset.
    bool GetLastFrame(std::vector<unsigned char> &picture, int &width, int &height);
    // Makes a copy of a picture (a located one) the last frame; false when it
    // does not fit a chunk or no chunk is free.
    bool SetLastFrame(const unsigned char *picture, int width, int height);

private:
    std::shared_ptr<Pool> Current();
    void Retire(std::shared_ptr<Pool> pool);
    std::size_t UnitBytes(int width, int height, int length) const;

    const Kind m_kind;
    std::mutex m_poolMutex; // guards m_pool, the pointer
    std::shared_ptr<Pool> m_pool;
    std::atomic<int> m_lockOpen{1};
    std::atomic<bool> m_emptyMark{false};
};

} // namespace framedeck
