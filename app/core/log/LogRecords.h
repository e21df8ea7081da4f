#pragma once

#include <QString>
#include <QtGlobal>

// Records that carry alarm and operation-log rows in memory.

// nAlarmType of an entry that is an operation-log line rather than an alarm.
constexpr quint8 PROMPT_OPERATION_LINE = 10;

// One alarm or operation entry. Handed out and reused by the prompt registry.
struct Prompt_Info {
    quint32 nInfoID = 0;    // registry id
    quint64 lDeviceID = 0;  // device of the alarm
    quint8 nChannel = 0;    // 0-based channel
    quint8 nAlarmType = 0;  // EnumAlarmtype, or PROMPT_OPERATION_LINE
    quint8 bAlarm = 0;      // 1 when made for an alarm notification
    quint8 bDealed = 0;     // 0 while registered, 1 once the registry released it
    qint64 tTime = 0;       // time of the event, seconds since 1970 (UTC)
};

// One operation-log line: its entry (whose tTime is the line's time) and text.
struct SysInfo {
    Prompt_Info *pInfo = nullptr;
    char szInfo[256] = {};  // UTF-8, NUL-terminated
};

// Conditions of an alarm search.
struct __QueryLogParam {
    QString strUser;        // whose tables; empty = the logged-in user
    qint64 nDevID = 0;      // 0 any device, > 0 one device, < 0 fails the search
    int nChannel = -1;      // -1 any channel
    int nAlarmType = 0;     // one alarm type
    qint64 tBegin = 0;      // window start, included (seconds since 1970)
    qint64 tEnd = 0;        // window end, excluded
    int nMaxCount = 100;    // most rows returned
};
