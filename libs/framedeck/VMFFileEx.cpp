#include "VMFFileEx.h"

#include <cstring>
#include <new>

namespace framedeck {

CVMFFileExImpl::~CVMFFileExImpl()
{
    if (m_fd >= 0)
        Close();
}

int CVMFFileExImpl::FlushCache()
{
    const unsigned n = m_cached;
    m_cached = 0;
    if (n == 0)
        return 0;
    return WriteAll(m_cache.data(), n) == static_cast<int>(n) ? 0 : -1;
}

int CVMFFileExImpl::Close()
{
    if (m_fd < 0)
        return -1;
    const int flushed = FlushCache();
    const int closed = CloseDescriptor();
    return flushed == 0 && closed == 0 ? 0 : -1;
}

int CVMFFileExImpl::Write(const void *data, unsigned size)
{
    if (m_cache.empty())
        return WriteAll(data, size);
    if (m_fd < 0 || (!data && size))
        return 0;
    const std::size_t cacheSize = m_cache.size();
    if (static_cast<std::size_t>(m_cached) + size < cacheSize) {
        std::memcpy(m_cache.data() + m_cached, data, size);
        m_cached += size;
        return static_cast<int>(size);
    }
    // A failed write-out is reported: the caller must not believe its data is
    // on its way to the file.
    if (FlushCache() != 0)
        return -1;
    if (size < cacheSize) {
        std::memcpy(m_cache.data(), data, size);
        m_cached = size;
        return static_cast<int>(size);
    }
    return WriteAll(data, size);
}

int CVMFFileExImpl::SetCacheSize(unsigned size)
{
    if (size == m_cache.size())
        return 0;
    // Cached bytes go to the file before the cache changes, so nothing written
    // is lost.
    if (m_fd >= 0 && FlushCache() != 0)
        return -1;
    m_cached = 0;
    try {
        std::vector<char>(size).swap(m_cache);
    } catch (const std::bad_alloc &) {
        std::vector<char>().swap(m_cache);
        return -1;
    }
    return 0;
}

} // namespace framedeck
