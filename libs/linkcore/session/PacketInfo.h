#pragma once
// A frame cut by the frame parser as the frame callbacks of live streams and
// playbacks receive it.

#include <LinkCore.h>

#include <chunksieve/ChunkSieve.h>

// Zeroes packet and fills it from the parser's frame description.
void FillPacketInfo(const H264_FRAME_INFO &frame, NET_SDK_PACKET_INFO_EX &packet);
