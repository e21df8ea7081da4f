#pragma once

// The playback day bar: one colour per second of the day, grey where nothing
// was recorded.
constexpr int kDaySeconds = 86400;
constexpr unsigned int kNoRecording = 0x80808080u;
