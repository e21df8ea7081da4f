/*
 * Translates the parser's frame description into the packet that frame callbacks receive, folding
 * type and subtype into one frame kind.
 */
#include "session/PacketInfo.h"

#include <cstring>

namespace {

int FrameKind(const H264_FRAME_INFO &frame)
{
    if (frame.nType == CHUNK_SIEVE_FRAME_AUDIO)
        return NET_SDK_FRAME_AUDIO;
    if (frame.nType != CHUNK_SIEVE_FRAME_VIDEO)
        return NET_SDK_FRAME_OTHER;
    // The subtype counts for video only; an unknown one yields NET_SDK_FRAME_OTHER instead of an
    // error.
    switch (frame.nSubType) {
    case CHUNK_SIEVE_VIDEO_KEY:
        return NET_SDK_FRAME_VIDEO_KEY;
    case CHUNK_SIEVE_VIDEO_PREDICTED:
        return NET_SDK_FRAME_VIDEO_P;
    case CHUNK_SIEVE_VIDEO_BIDIRECTIONAL:
        return NET_SDK_FRAME_VIDEO_B;
    default:
        return NET_SDK_FRAME_OTHER;
    }
}

} // namespace

void FillPacketInfo(const H264_FRAME_INFO &frame, NET_SDK_PACKET_INFO_EX &packet)
{
    std::memset(&packet, 0, sizeof packet);
    packet.frameKind = FrameKind(frame);
    // Only pointers are stored here and in payload, so the packet is usable no longer than the
    // parser's memory behind the frame.
    packet.frame = frame.pHeader;
    // Counts from the start of the header to the end of the payload: a payload of 1000 bytes that
    // begins 16 bytes after the header gives 1016, while payloadLength stays 1000.
    packet.frameLength = static_cast<unsigned int>((frame.pPayload - frame.pHeader) + frame.nLength);
    packet.payload = frame.pPayload;
    packet.payloadLength = static_cast<int>(frame.nLength);
    packet.year = static_cast<int>(frame.nYear);
    packet.month = static_cast<int>(frame.nMonth);
    packet.day = static_cast<int>(frame.nDay);
    packet.hour = static_cast<int>(frame.nHour);
    packet.minute = static_cast<int>(frame.nMinute);
    packet.second = static_cast<int>(frame.nSecond);
    packet.timeStamp = static_cast<unsigned int>(frame.nTimeStamp);
    packet.frameSequence = frame.nFrameSeq;
    packet.frameRate = frame.nFrameRate;
    packet.width = static_cast<unsigned short>(frame.nWidth);
    packet.height = static_cast<unsigned short>(frame.nHeight);
}
