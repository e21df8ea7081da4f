#pragma once

// Rights of an operator: bit n of XMLUserInfo::UserPower grants right n.
enum User_Right {
    RIGHT_MONITOR_PLAN = 0,   // tour plans
    RIGHT_PLAYBACK = 1,
    RIGHT_PTZ_CTRL = 2,
    RIGHT_BACKUP = 3,
    RIGHT_DEVICE_MANAGE = 4,
    RIGHT_DECODE_CTRL = 5,    // TV wall; the administrator too needs the bit
    RIGHT_ALARM_LINK = 6,
    RIGHT_EMAP = 7,
};
