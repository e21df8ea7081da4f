#include <mortar/AutoBuffer.h>

#include <cstring>
#include <new>

namespace KQ_LIB {

CReferableObj<CAutoBuffer> CAutoBuffer::CreateBuffer(int size, const char *data)
{
    if (size < 0)
        return {};
    CAutoBuffer *buffer = new (std::nothrow) CAutoBuffer;
    if (!buffer)
        return {};
    // One byte more than asked, so an empty buffer still has a valid pointer.
    buffer->m_data = new (std::nothrow) char[static_cast<size_t>(size) + 1];
    if (!buffer->m_data) {
        delete buffer;
        return {};
    }
    buffer->m_size = size;
    if (data)
        std::memcpy(buffer->m_data, data, static_cast<size_t>(size));
    else
        std::memset(buffer->m_data, 0, static_cast<size_t>(size));
    return CReferableObj<CAutoBuffer>(buffer);
}

void CAutoBuffer::Destroy()
{
    delete this;
}

CAutoBuffer::~CAutoBuffer()
{
    delete[] m_data;
}

} // namespace KQ_LIB
