/*
 * Cuts a stream of captured sound into blocks of one fixed size and hands each, encoded behind a
 * header, to the caller's send function. Push collects the bytes, keeps an unfinished block in
 * m_pending and passes complete ones to SendBlock. All frames are built in the one m_frame buffer,
 * so a receiver that needs the bytes after its send has returned must copy them.
 */
#include "TalkFramer.h"

#include "talk/G711.h"

#include <playdeck/PlayApi.h>

#include <algorithm>

#include <cstdint>
#include <cstring>

CTalkFramer::CTalkFramer(int codingType, int bitsPerSample)
    : m_codingType(codingType), m_bits(bitsPerSample), m_blockBytes(BlockSamples(codingType) * 2)
{
    static_assert(1024 * 2 <= kMaxPayloadBytes, "a 16-bit block fits one frame");
}

size_t CTalkFramer::BlockSamples(int codingType)
{
    switch (codingType) {
    case 2: return 960;
    case 3:
    case 4: return 320;
    default: return 1024;
    }
}

int CTalkFramer::TalkPort(int codingType)
{
    return codingType == 0 ? PLAYAPI_TALK_PORT : PLAYAPI_SDK_TALK_PORT;
}

void CTalkFramer::Push(const char *data, size_t length, const Send &send)
{
    if (!data || length == 0)
        return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    size_t used = 0;
    if (!m_pending.empty()) {
        // Tops up the waiting block first, which keeps the samples in order. With A-law blocks of
        // 1920 bytes, 1900 waiting and 100 new, 20 complete the block and the other 80 end up in
        // m_pending.
        const size_t take = std::min(m_blockBytes - m_pending.size(), length);
        m_pending.insert(m_pending.end(), bytes, bytes + take);
        used = take;
        if (m_pending.size() < m_blockBytes)
            return;
        SendBlock(m_pending.data(), send);
        m_pending.clear();
    }
    for (; length - used >= m_blockBytes; used += m_blockBytes)
        SendBlock(bytes + used, send);
    m_pending.assign(bytes + used, bytes + length);
}

void CTalkFramer::SendBlock(const unsigned char *pcm, const Send &send)
{
    m_frame.fill(0);
    auto *payload = reinterpret_cast<unsigned char *>(m_frame.data() + kHeaderBytes);
    const size_t samples = m_blockBytes / 2;
    size_t payloadBytes = 0;
    unsigned char codec = 0;
    unsigned long count = 0;
    switch (m_codingType) {
    case 2:
        g711a_Encode(pcm, payload, m_blockBytes, &count);
        payloadBytes = count;
        codec = CODEC_ALAW;
        break;
    case 4:
        g711u_Encode(pcm, payload, m_blockBytes, &count);
        payloadBytes = count;
        codec = CODEC_ULAW;
        break;
    case 0:
    case 1:
        if (m_bits == 16) {
            std::memcpy(payload, pcm, m_blockBytes);
            payloadBytes = m_blockBytes;
            codec = CODEC_PCM16;
        } else {
            // Unsigned 8-bit: the high byte of each sample, offset by 128.
            for (size_t i = 0; i < samples; ++i)
                payload[i] = static_cast<unsigned char>(pcm[2 * i + 1] ^ 0x80);
            payloadBytes = samples;
            codec = CODEC_PCM8;
        }
        break;
    default:
        // Coding type 3 ends here: it has a block length but no encoder.
        send(m_frame.data(), 0);
        return;
    }
    // A 16-bit PCM block has 2048 (0x0800) payload bytes, so its two length bytes are 00 08.
    const unsigned char header[kHeaderBytes] = {0x00, 0x00, 0x01, 0xF0, codec, 0x02,
                                                static_cast<unsigned char>(payloadBytes & 0xFF),
                                                static_cast<unsigned char>(payloadBytes >> 8)};
    std::memcpy(m_frame.data(), header, sizeof header);
    send(m_frame.data(), payloadBytes + kHeaderBytes);
}
