#pragma once

#include <cstdint>

// One target linked to an alarm: a channel shown in an alarm pane, optionally
// on a preset, and optionally put on a TV-wall decoder channel.
struct XMLAlarmPolicy
{
    std::uint64_t m_deviceId = 0;
    std::int16_t m_channel = 0;        // from 0
    std::int16_t m_preset = 0;         // 0 none, 1-256
    std::int16_t m_window = 0;         // alarm pane 0-8
    std::int32_t m_stayTime = 0;       // seconds
    std::uint64_t m_decoder = 0;       // device id of the decoder, 0 none
    std::int16_t m_decoderChannel = 0; // -1 none
};
