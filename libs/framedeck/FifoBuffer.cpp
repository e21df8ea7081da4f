#include "FifoBuffer.h"

#include "OSLayer.h"

#include <cstring>
#include <new>

namespace framedeck {

namespace {

inline std::size_t PictureBytes(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2;
}

} // namespace

void FifoBuffer::IndexList::init(int capacity)
{
    m_items.assign(static_cast<std::size_t>(capacity), 0);
    m_head = m_size = 0;
}

int FifoBuffer::IndexList::pop()
{
    const int index = m_items[m_head];
    m_head = (m_head + 1) % static_cast<int>(m_items.size());
    --m_size;
    return index;
}

void FifoBuffer::IndexList::push(int index)
{
    m_items[(m_head + m_size) % static_cast<int>(m_items.size())] = index;
    ++m_size;
}

FifoBuffer::FifoBuffer(Kind kind) : m_kind(kind) {}

FifoBuffer::~FifoBuffer()
{
    clear();
}

unsigned char *FifoBuffer::Chunk(int index) const
{
    return m_pool.get() + static_cast<std::size_t>(index) * static_cast<std::size_t>(m_size);
}

void FifoBuffer::BuildFreeListLocked()
{
    m_free.init(m_count);
    m_data.init(m_count);
    for (int i = 0; i < m_count; ++i) {
        m_nodes[i] = H264AVFrame{Chunk(i), 0, 0, 0};
        m_free.push(i);
    }
    m_lastFrame = H264AVFrame{};
}

int FifoBuffer::init(int count, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pool.reset();
    m_count = m_size = 0;
    m_emptyMark = false;
    if (count <= 0 || size <= 0)
        return -1;
    const std::size_t total = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    m_pool.reset(new (std::nothrow) unsigned char[total]);
    if (!m_pool)
        return -1;
    try {
        m_nodes.assign(static_cast<std::size_t>(count), H264AVFrame{});
        m_count = count;
        m_size = size;
        BuildFreeListLocked();
    } catch (const std::bad_alloc &) {
        m_pool.reset();
        m_count = m_size = 0;
        return -1;
    }
    return 0;
}

int FifoBuffer::resize(int size)
{
    const int count = m_count;
    clear();
    return init(count, size);
}

void FifoBuffer::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pool)
        BuildFreeListLocked();
    m_lastFrame = H264AVFrame{};
}

void FifoBuffer::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pool.reset();
    m_nodes.clear();
    m_free.init(0);
    m_data.init(0);
    m_count = m_size = 0;
    m_lastFrame = H264AVFrame{};
}

unsigned char *FifoBuffer::GetNextWritePos()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pool || m_free.size() < 2)
        return nullptr;
    return m_nodes[m_free.front()].data;
}

int FifoBuffer::write(const H264AVFrame &node)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pool || m_free.empty() || node.length < 0)
            return 0;
        std::size_t bytes = static_cast<std::size_t>(node.length);
        if (m_kind == kPictures) {
            if (node.width <= 0 || node.height <= 0)
                return 0;
            bytes = PictureBytes(node.width, node.height);
        }
        // Whatever lands in a chunk must fit it: a picture of another size than
        // the pool was made for is refused, never written past the chunk.
        if (bytes > static_cast<std::size_t>(m_size))
            return 0;
        const int index = m_free.front();
        H264AVFrame &slot = m_nodes[index];
        if (node.data != slot.data) {
            if (!node.data && bytes)
                return 0;
            if (bytes)
                std::memmove(slot.data, node.data, bytes);
        }
        m_free.pop();
        slot.width = node.width;
        slot.height = node.height;
        slot.length = node.length;
        m_data.push(index);
    }
    m_dataReady.notify_one();
    return 1;
}

int FifoBuffer::read(H264AVFrame &node, std::vector<unsigned char> &buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pool || m_data.empty()) {
        m_emptyMark = true;
        return 0;
    }
    m_emptyMark = false;
    const int index = m_data.front();
    const H264AVFrame &slot = m_nodes[index];
    const std::size_t bytes = m_kind == kPictures ? PictureBytes(slot.width, slot.height)
                                                  : static_cast<std::size_t>(slot.length);
    if (buffer.size() < bytes) {
        try {
            buffer.resize(bytes);
        } catch (const std::bad_alloc &) {
            DebugLog("FifoBuffer vframe->context new error");
            return 0;
        }
    }
    m_data.pop();
    if (bytes)
        std::memcpy(buffer.data(), slot.data, bytes);
    node.data = buffer.data();
    node.width = slot.width;
    node.height = slot.height;
    node.length = slot.length;
    if (m_kind == kPictures)
        m_lastFrame = slot;
    m_free.push(index);
    return 1;
}

bool FifoBuffer::waitForData(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_dataReady.wait_for(lock, timeout, [this] { return !m_data.empty(); });
}

int FifoBuffer::chunkCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.size();
}

void FifoBuffer::setlock(int open)
{
    m_lockOpen = open;
}

int FifoBuffer::getlock() const
{
    return m_lockOpen;
}

H264AVFrame FifoBuffer::GetLastFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFrame;
}

void FifoBuffer::SetLastFrame(const H264AVFrame &frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastFrame = frame;
}

bool FifoBuffer::emptyMark() const
{
    return m_emptyMark;
}

void FifoBuffer::clearEmptyMark()
{
    m_emptyMark = false;
}

} // namespace framedeck
