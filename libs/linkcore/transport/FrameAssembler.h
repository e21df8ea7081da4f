#pragma once
// The receive buffer of one connection: bytes go in as they arrive, whole
// frames come out. Bounded at kFrameSizeLimit bytes; thread-safe.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CFrameAssembler {
public:
    // requireStartByte: a buffer that does not begin with 0xFF has lost its
    // alignment and is emptied.
    explicit CFrameAssembler(bool requireStartByte);

    // Appends as many of the bytes as fit and returns that count. The buffer
    // never holds a complete frame that could be taken, so when the caller
    // takes frames between appends there is always room for at least one byte.
    int Append(const char *data, int length);
    // Copies the next whole frame into buffer and returns its length; 0 when
    // none is complete yet. A frame of capacity bytes or more empties the
    // buffer (it could never be delivered), and so does a lost alignment.
    int TakeFrame(char *buffer, int capacity);
    void Clear();
    size_t Unread() const;
    // Since when the frame still incomplete has waited (LinkNowMs): from its
    // first byte, or from when the frame before it was taken and its delivery
    // returned; -1 when no frame is begun.
    int64_t PartialSince_ms() const;

private:
    mutable std::mutex m_mutex;
    std::vector<char> m_buffer;
    size_t m_write = 0;
    size_t m_read = 0;
    int64_t m_partialSince_ms = -1;
    bool m_tookFrame = false; // the last TakeFrame returned a frame
    bool m_requireStart;
};
