#pragma once
// A plain socket reader of a recording from the device simulator: a client
// that speaks the protocol itself (login on a control connection, one data
// connection for the record stream) and reads each download's frames with
// recv, walking their headers. The yardstick for the playback benchmarks.

#include "protocol/ByteOrder.h"
#include "protocol/FrameHeader.h"
#include "protocol/Md5.h"
#include "request/PackSenddata.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace plainreader {

inline int Connect(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        std::abort();
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

inline bool ReadAll(int fd, uint8_t *out, size_t n)
{
    while (n > 0) {
        const ssize_t got = recv(fd, out, n, 0);
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// One frame's header and payload into buffer; false at the connection's end.
inline bool ReadFrame(int fd, DvrFrameHeader &header, std::vector<uint8_t> &buffer)
{
    uint8_t head[kFrameHeaderSize];
    if (!ReadAll(fd, head, sizeof head))
        return false;
    DecodeFrameHeader(head, sizeof head, header);
    buffer.resize(header.length);
    return ReadAll(fd, buffer.data(), header.length);
}

inline void Send(int fd, const Frame &frame)
{
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
        std::abort();
}

// Logged in as admin/123456 with the data connection of one record file
// open; each Download() asks for the whole file and counts its bytes.
class Reader
{
public:
    Reader(uint16_t port, const NET_SDK_FILE_DATA &file) : m_file(file)
    {
        m_control = Connect(port);
        unsigned char digest[8] = {};
        MD5Encrypt(reinterpret_cast<const signed char *>("123456"), digest);
        Send(m_control, CPackSenddata::BuildLogin("admin", digest));
        DvrFrameHeader header;
        if (!ReadFrame(m_control, header, m_payload) || m_payload.size() < 20)
            std::abort();
        m_session = ReadLe32(m_payload.data() + 16);
        m_data = Connect(port);
        Send(m_data, CPackSenddata::BuildSubDownload(m_session, m_file, false, 0));
        if (!ReadFrame(m_data, header, m_payload))
            std::abort();
    }
    ~Reader()
    {
        close(m_data);
        close(m_control);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    size_t Download()
    {
        Send(m_control, CPackSenddata::BuildDownload(m_session, m_requestId++, 0, 0, 0, 0, m_file));
        size_t bytes = 0;
        DvrFrameHeader header;
        for (;;) {
            if (!ReadFrame(m_data, header, m_payload))
                std::abort();
            if (header.subType != 0)
                return bytes;
            bytes += m_payload.size();
        }
    }

private:
    NET_SDK_FILE_DATA m_file;
    std::vector<uint8_t> m_payload;
    int m_control = -1;
    int m_data = -1;
    uint32_t m_session = 0;
    uint32_t m_requestId = 1;
};

} // namespace plainreader
