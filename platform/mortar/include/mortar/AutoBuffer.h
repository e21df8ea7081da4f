#pragma once
// A reference-counted copy of some bytes, shared between a sender and the
// transport that writes it.

#include <mortar/AtomicCount.h>
#include <mortar/ReferableObj.h>

namespace KQ_LIB {

class CAutoBuffer {
public:
    // A copy of size bytes of data (zeroed when data is null); null when size is
    // negative or memory runs out.
    static CReferableObj<CAutoBuffer> CreateBuffer(int size, const char *data);

    char *GetBuf() { return m_data; }
    const char *GetBuf() const { return m_data; }
    int BufferSize() const { return m_size; }

    AtomicCount &RefCount() { return m_refs; }
    void Destroy();

private:
    CAutoBuffer() = default;
    ~CAutoBuffer();

    char *m_data = nullptr;
    int m_size = 0;
    AtomicCount m_refs{0};
};

} // namespace KQ_LIB
