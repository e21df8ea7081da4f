/*
 * Converts the frame header between its struct and its 20 wire bytes, field by field, so neither
 * struct padding nor the host's byte order matters.
 */
#include "protocol/FrameHeader.h"

#include "protocol/ByteOrder.h"

// out must have room for 20 bytes.
void EncodeFrameHeader(const DvrFrameHeader &header, uint8_t *out)
{
    out[0] = header.start;
    out[1] = header.reserved;
    out[2] = header.flag2;
    out[3] = header.flag3;
    WriteLe32(out + 4, header.session);
    WriteLe32(out + 8, header.requestId);
    out[12] = header.channel;
    out[13] = header.subType;
    WriteLe16(out + 14, header.command);
    WriteLe32(out + 16, header.length);
}

bool DecodeFrameHeader(const uint8_t *data, size_t size, DvrFrameHeader &header)
{
    // Checked before any read; on failure header keeps its former values. Start byte and length
    // field are left for the caller to judge.
    if (!data || size < static_cast<size_t>(kFrameHeaderSize))
        return false;
    header.start = data[0];
    header.reserved = data[1];
    header.flag2 = data[2];
    header.flag3 = data[3];
    header.session = ReadLe32(data + 4);
    header.requestId = ReadLe32(data + 8);
    header.channel = data[12];
    header.subType = data[13];
    header.command = ReadLe16(data + 14);
    header.length = ReadLe32(data + 16);
    return true;
}
