#pragma once

#include <QString>

struct Inner_Msg;

// Result codes of the logic engine's messages and the operator's texts for
// them, and the mapping between alarm types and record types.

// The result code for an error code of the device SDK: 0 for 0, -5 for a
// network time-out (-10005), -11/-12/-13 for -11200/-11202/-11204, else -1.
void ExChangeErrorCode(int sdkError, int &result);

// -1 for the video exception codes 1 to 6, -2 for any other.
void ExChangeExceptionCode(int exceptionCode, int &result);

// The translated text for a message: open-video results (3), video
// exceptions (6), playback notifies (7), capture results (14) and playback
// start answers (403); an empty text for any other type.
QString ConvertMsgResult(const Inner_Msg &msg);

// The converters ConvertMsgResult picks by type; each reads its own field.
QString ConvertOpenVideoResult(const Inner_Msg &msg);   // param
QString ConvertVideoException(const Inner_Msg &msg);    // param
QString ConvertPlaybackNotify(const Inner_Msg &msg);    // no field
QString ConvertPlaybackAck(const Inner_Msg &msg);       // result
QString ConvertCaptureNotify(const Inner_Msg &msg);     // result

// The same texts for a caller that holds the code rather than the message.
QString ConvertPlaybackNotify();
QString ConvertPlaybackAck(int result);

// Capture result (14) of a snapshot refused because its channel has shown no
// picture yet.
constexpr int kCaptureNoPicture = -4;

// Alarm types 0 alarm input, 1 motion, 2 video masking, 3 video loss. With
// picture set: 11, 12, 16, 15; without: 1, 2 and unchanged for 2 and 3. Any
// other alarm type leaves recordType unchanged.
void TranslateAlarmTypeToRecordType(int alarmType, int &recordType, bool picture);

// Record types 1 and 11 give 0, 2 and 12 give 1, 16 gives 2, 15 gives 3; any
// other leaves alarmType unchanged.
void TranslateRecordTypetoAlarmType(int recordType, int &alarmType);
