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
// data list: no allocation per frame. Pictures are decoded straight into the
// chunk that GetNextWritePos offers; the chunk read last stays untouched until
// the next read, so it can be snapshotted (GetLastFrame).
class FifoBuffer
{
public:
    enum Kind { kPictures, kSound };

    explicit FifoBuffer(Kind kind);
    ~FifoBuffer();
    FifoBuffer(const FifoBuffer &) = delete;
    FifoBuffer &operator=(const FifoBuffer &) = delete;

    // count chunks of size bytes; 0, or -1 when the pool cannot be allocated
    // (the queue is then uninitialised).
    int init(int count, int size);
    // clear, then init with the same count and the new size.
    int resize(int size);
    // Empties both lists over the same pool; the last frame is forgotten.
    void reset();
    // Frees the pool.
    void clear();

    // The chunk the next write will take, while at least two chunks are free;
    // null otherwise.
    unsigned char *GetNextWritePos();
    // Queues a unit: a picture decoded into the chunk from GetNextWritePos is
    // taken as it is; other data is copied when it fits the chunk. 1 queued,
    // 0 when no chunk is free or the unit does not fit.
    int write(const H264AVFrame &node);
    // Takes the oldest unit into buffer (grown as needed) and describes it in
    // node (node.data = buffer.data()). 1 read, 0 when empty or out of memory.
    int read(H264AVFrame &node, std::vector<unsigned char> &buffer);
    // Waits up to timeout for a queued unit; true when one is queued.
    bool waitForData(std::chrono::milliseconds timeout);

    int chunkCount();
    int size() const { return m_size; }
    int count() const { return m_count; }

    void setlock(int open);
    int getlock() const;
    // The picture read last (data null when none since init or reset).
    H264AVFrame GetLastFrame();
    void SetLastFrame(const H264AVFrame &frame);
    bool emptyMark() const;
    void clearEmptyMark();

private:
    // A ring of node indices of fixed capacity: the free list or the data list.
    class IndexList
    {
    public:
        void init(int capacity);
        void clear() { m_head = m_size = 0; }
        bool empty() const { return m_size == 0; }
        int size() const { return m_size; }
        int front() const { return m_items[m_head]; }
        int pop();
        void push(int index);

    private:
        std::vector<int> m_items;
        int m_head = 0;
        int m_size = 0;
    };

    void BuildFreeListLocked();
    unsigned char *Chunk(int index) const;

    const Kind m_kind;
    std::unique_ptr<unsigned char[]> m_pool;
    int m_count = 0;
    int m_size = 0;
    std::vector<H264AVFrame> m_nodes;
    IndexList m_free;
    IndexList m_data;
    H264AVFrame m_lastFrame;
    std::mutex m_mutex;
    std::condition_variable m_dataReady;
    std::atomic<int> m_lockOpen{1};
    std::atomic<bool> m_emptyMark{false};
};

} // namespace framedeck
