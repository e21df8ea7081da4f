#pragma once

// Alarm type codes of the logic engine, as the alarm log stores them.
enum EnumAlarmtype {
    ALARM_INPUT = 0,
    ALARM_MOTION = 1,
    ALARM_VIDEO_BLIND = 2,
    ALARM_VIDEO_LOSS = 3,
    ALARM_DISK_FULL = 4,
    ALARM_DISK_ERROR = 5,
    ALARM_SOUND = 6,
    ALARM_DISCONNECT = 7,
};
