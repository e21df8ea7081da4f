/*
 * Passes pictures or sound units from writers to a reader through a pool of equal chunks. Writers
 * either borrow a chunk, fill it without the lock and queue it, or have their unit copied in; the
 * reader copies the oldest unit out. Chunk indices, not bytes, move between the free and data
 * rings under the pool's mutex. A separate mutex guards just the pool pointer, so each operation
 * takes its own reference first and then works on that pool. Replaced pools are marked retired,
 * which wakes waiters and makes late chunks drop.
 */
#include "FifoBuffer.h"

#include "OSLayer.h"

#include <cstring>
#include <new>

namespace framedeck {

namespace {

// A ring of node indices of fixed capacity: the free list or the data list.
class IndexRing
{
public:
    // The capacity must cover every index that can be inside at once. Both rings get the chunk
    // count, and an index sits in at most one ring, so push needs no overflow check.
    void init(int capacity)
    {
        m_items.assign(static_cast<std::size_t>(capacity), 0);
        m_head = m_size = 0;
    }
    void clear() { m_head = m_size = 0; }
    bool empty() const { return m_size == 0; }
    int size() const { return m_size; }
    // Takes the oldest index. There is no check for an empty ring, so callers test empty() first.
    int pop()
    {
        const int index = m_items[m_head];
        m_head = (m_head + 1) % static_cast<int>(m_items.size());
        --m_size;
        return index;
    }
    void push(int index)
    {
        // The slot after the newest entry, wrapped round. With capacity 4, head 3 and size 2 the
        // entries sit in slots 3 and 0, and the new one goes to (3 + 2) % 4 = 1.
        m_items[(m_head + m_size) % static_cast<int>(m_items.size())] = index;
        ++m_size;
    }

private:
    std::vector<int> m_items;
    int m_head = 0;
    int m_size = 0;
};

} // namespace

struct FifoBuffer::Pool
{
    enum State : unsigned char { kFree, kWriting, kQueued, kLast };
    struct Node
    {
        int width = 0;
        int height = 0;
        int length = 0;
        State state = kFree;
    };

    Pool(std::unique_ptr<unsigned char[]> b, int n, int s) : bytes(std::move(b)), count(n), size(s)
    {
        nodes.resize(static_cast<std::size_t>(n));
        free.init(n);
        data.init(n);
        Rebuild();
    }

    unsigned char *Chunk(int index) const
    {
        return bytes.get() + static_cast<std::size_t>(index) * static_cast<std::size_t>(size);
    }
    // Every chunk not held by a writer becomes free; writers' chunks of the
    // earlier generation are not queued when they come back.
    void Rebuild()
    {
        free.clear();
        data.clear();
        for (int i = 0; i < count; ++i) {
            if (nodes[i].state != kWriting) {
                nodes[i].state = kFree;
                free.push(i);
            }
        }
        last = -1;
        ++generation;
    }
    void Free(int index)
    {
        nodes[index].state = kFree;
        free.push(index);
    }
    // The last frame counts because the next picture read gives its chunk back. It is not in the
    // free ring yet, so a caller must still check that ring before popping.
    int FreeForWriters() const { return free.size() + (last >= 0 ? 1 : 0); }

    std::mutex mutex;
    std::condition_variable dataReady;
    const std::unique_ptr<unsigned char[]> bytes;
    const int count;
    const int size;
    std::vector<Node> nodes;
    IndexRing free;
    IndexRing data;
    // Index of the picture read or set last, -1 when there is none. Its chunk is in neither ring.
    int last = -1;
    // Raised by each Rebuild. A chunk borrowed at generation 1 and handed in after a reset, at
    // generation 2, no longer matches and is not queued.
    std::uint64_t generation = 0;
    // Set once, under the mutex, when the queue lets go of this pool; it is never cleared.
    bool retired = false;
};

FifoBuffer::WriteChunk &FifoBuffer::WriteChunk::operator=(WriteChunk &&other) noexcept
{
    if (this != &other) {
        // The chunk held so far has to go back first, or its index would stay in the writing state
        // and be lost to the pool.
        Release();
        m_pool = std::move(other.m_pool);
        m_data = other.m_data;
        m_size = other.m_size;
        m_index = other.m_index;
        m_generation = other.m_generation;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_index = -1;
    }
    return *this;
}

void FifoBuffer::WriteChunk::Release()
{
    if (m_pool) {
        std::lock_guard<std::mutex> lock(m_pool->mutex);
        // After a reset the node is still in the writing state, since Rebuild passes over it, so
        // this is where it rejoins the free ring. A retired pool needs no chunks back.
        if (!m_pool->retired && m_pool->nodes[m_index].state == Pool::kWriting)
            m_pool->Free(m_index);
    }
    // Done outside the locked block because this may be the last reference, and destroying the
    // pool destroys its mutex.
    m_pool.reset();
    m_data = nullptr;
    m_size = 0;
    m_index = -1;
}

FifoBuffer::FifoBuffer(Kind kind) : m_kind(kind) {}

FifoBuffer::~FifoBuffer()
{
    clear();
}

std::shared_ptr<FifoBuffer::Pool> FifoBuffer::Current()
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    return m_pool;
}

// The flag is set under the mutex so that a waiter cannot miss it between testing its condition
// and going to sleep.
void FifoBuffer::Retire(std::shared_ptr<Pool> pool)
{
    if (!pool)
        return;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->retired = true;
    }
    pool->dataReady.notify_all();
}

// Pictures ignore length: 352 x 288 gives 101376 x 3 / 2 = 152064 bytes. Sound ignores width and
// height, which carry its format.
std::size_t FifoBuffer::UnitBytes(int width, int height, int length) const
{
    if (m_kind == kPictures)
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
    return static_cast<std::size_t>(length);
}

// The new pool is built before any lock is taken, then swapped in. A bad count or size, or a
// failed allocation, still removes the old pool and leaves the queue without one.
int FifoBuffer::init(int count, int size)
{
    std::shared_ptr<Pool> pool;
    if (count > 0 && size > 0) {
        const std::size_t total = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
        std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[total]);
        try {
            if (bytes)
                pool = std::make_shared<Pool>(std::move(bytes), count, size);
        } catch (const std::bad_alloc &) {
            pool.reset();
        }
    }
    std::shared_ptr<Pool> old;
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        old = std::move(m_pool);
        m_pool = pool;
    }
    Retire(std::move(old));
    m_emptyMark = false;
    return pool ? 0 : -1;
}

int FifoBuffer::resize(int size)
{
    // Without a pool count() is 0, so init fails and the queue stays uninitialised.
    return init(count(), size);
}

void FifoBuffer::reset()
{
    if (std::shared_ptr<Pool> pool = Current()) {
        std::lock_guard<std::mutex> lock(pool->mutex);
        pool->Rebuild();
    }
    m_emptyMark = false;
}

void FifoBuffer::clear()
{
    std::shared_ptr<Pool> old;
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        old = std::move(m_pool);
    }
    Retire(std::move(old));
}

FifoBuffer::WriteChunk FifoBuffer::GetNextWritePos()
{
    WriteChunk chunk;
    std::shared_ptr<Pool> pool = Current();
    if (!pool)
        return chunk;
    std::lock_guard<std::mutex> lock(pool->mutex);
    // With one free chunk and a last frame the sum is 2 and the chunk is lent; with one free chunk
    // and no last frame it is refused.
    if (pool->free.empty() || pool->FreeForWriters() < 2)
        return chunk;
    const int index = pool->free.pop();
    pool->nodes[index].state = Pool::kWriting;
    chunk.m_data = pool->Chunk(index);
    chunk.m_size = pool->size;
    chunk.m_index = index;
    chunk.m_generation = pool->generation;
    // The lock refers to the mutex inside the pool, which the chunk now keeps alive.
    chunk.m_pool = std::move(pool);
    return chunk;
}

int FifoBuffer::write(WriteChunk &chunk, int width, int height, int length)
{
    if (!chunk)
        return 0;
    // A reference of its own keeps the pool alive for the notify below, after the chunk has given
    // up its own.
    const std::shared_ptr<Pool> pool = chunk.m_pool;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        const bool current = !pool->retired && pool->generation == chunk.m_generation;
        const std::size_t bytes = UnitBytes(width, height, length);
        if (current && width > 0 && height > 0 && length >= 0
            && bytes <= static_cast<std::size_t>(pool->size)) {
            Pool::Node &node = pool->nodes[chunk.m_index];
            node.width = width;
            node.height = height;
            node.length = length;
            node.state = Pool::kQueued;
            pool->data.push(chunk.m_index);
            queued = true;
        }
        // Once queued, the index belongs to the data ring. Without this, Release could free it
        // after a reader returned it and another writer borrowed it.
        if (queued)
            chunk.m_pool.reset();
    }
    chunk.Release();
    if (queued)
        pool->dataReady.notify_one();
    return queued ? 1 : 0;
}

int FifoBuffer::write(const H264AVFrame &unit)
{
    std::shared_ptr<Pool> pool = Current();
    if (!pool || unit.length < 0)
        return 0;
    if (m_kind == kPictures && (unit.width <= 0 || unit.height <= 0))
        return 0;
    const std::size_t bytes = UnitBytes(unit.width, unit.height, unit.length);
    if (bytes > static_cast<std::size_t>(pool->size) || (bytes && !unit.data))
        return 0;
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        // Unlike GetNextWritePos, this may take the very last free chunk.
        if (pool->retired || pool->free.empty())
            return 0;
        const int index = pool->free.pop();
        if (bytes)
            std::memcpy(pool->Chunk(index), unit.data, bytes);
        Pool::Node &node = pool->nodes[index];
        node.width = unit.width;
        node.height = unit.height;
        node.length = unit.length;
        node.state = Pool::kQueued;
        pool->data.push(index);
    }
    pool->dataReady.notify_one();
    return 1;
}

int FifoBuffer::read(H264AVFrame &node, std::vector<unsigned char> &buffer)
{
    std::shared_ptr<Pool> pool = Current();
    if (!pool)
        return 0;
    std::lock_guard<std::mutex> lock(pool->mutex);
    if (pool->retired)
        return 0;
    if (pool->data.empty()) {
        // Only an empty queue sets the mark; a missing or retired pool leaves it as it was.
        m_emptyMark = true;
        return 0;
    }
    m_emptyMark = false;
    const int index = pool->data.pop();
    const Pool::Node &unit = pool->nodes[index];
    const std::size_t bytes = UnitBytes(unit.width, unit.height, unit.length);
    if (buffer.size() < bytes) {
        try {
            buffer.resize(bytes);
        } catch (const std::bad_alloc &) {
            DebugLog("FifoBuffer vframe->context new error");
            // The unit is already off the data ring, so it is dropped here and its chunk goes
            // back.
            pool->Free(index);
            return 0;
        }
    }
    if (bytes)
        std::memcpy(buffer.data(), pool->Chunk(index), bytes);
    node.data = buffer.data();
    node.width = unit.width;
    node.height = unit.height;
    node.length = unit.length;
    if (m_kind == kPictures) {
        // The picture just shown stays intact until the next one is.
        if (pool->last >= 0)
            pool->Free(pool->last);
        pool->last = index;
        pool->nodes[index].state = Pool::kLast;
    } else {
        pool->Free(index);
    }
    return 1;
}

bool FifoBuffer::waitForData(std::chrono::milliseconds timeout)
{
    std::shared_ptr<Pool> pool = Current();
    if (!pool)
        return false;
    std::unique_lock<std::mutex> lock(pool->mutex);
    // The predicate also ends the wait on retirement, and the final test turns that case into
    // false.
    return pool->dataReady.wait_for(lock, timeout, [&pool] {
        return pool->retired || !pool->data.empty();
    }) && !pool->retired;
}

int FifoBuffer::chunkCount()
{
    std::shared_ptr<Pool> pool = Current();
    if (!pool)
        return 0;
    std::lock_guard<std::mutex> lock(pool->mutex);
    return pool->data.size();
}

int FifoBuffer::size()
{
    std::shared_ptr<Pool> pool = Current();
    return pool ? pool->size : 0;
}

int FifoBuffer::count()
{
    std::shared_ptr<Pool> pool = Current();
    return pool ? pool->count : 0;
}

bool FifoBuffer::GetLastFrame(std::vector<unsigned char> &picture, int &width, int &height)
{
    std::shared_ptr<Pool> pool = Current();
    if (!pool)
        return false;
    std::lock_guard<std::mutex> lock(pool->mutex);
    if (pool->last < 0)
        return false;
    const Pool::Node &node = pool->nodes[pool->last];
    const std::size_t bytes = UnitBytes(node.width, node.height, node.length);
    try {
        picture.assign(pool->Chunk(pool->last), pool->Chunk(pool->last) + bytes);
    } catch (const std::bad_alloc &) {
        return false;
    }
    width = node.width;
    height = node.height;
    return true;
}

bool FifoBuffer::SetLastFrame(const unsigned char *picture, int width, int height)
{
    std::shared_ptr<Pool> pool = Current();
    if (!pool || !picture || width <= 0 || height <= 0 || m_kind != kPictures)
        return false;
    const std::size_t bytes = UnitBytes(width, height, 0);
    if (bytes > static_cast<std::size_t>(pool->size))
        return false;
    std::lock_guard<std::mutex> lock(pool->mutex);
    // An existing last frame is overwritten in place; a free chunk is taken only when there is
    // none.
    if (pool->last < 0) {
        if (pool->free.empty())
            return false;
        pool->last = pool->free.pop();
        pool->nodes[pool->last].state = Pool::kLast;
    }
    std::memcpy(pool->Chunk(pool->last), picture, bytes);
    Pool::Node &node = pool->nodes[pool->last];
    node.width = width;
    node.height = height;
    node.length = static_cast<int>(bytes);
    return true;
}

} // namespace framedeck
