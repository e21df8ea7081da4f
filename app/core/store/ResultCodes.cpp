/*
 * Reduces error numbers to a small set of result codes and turns those codes into translated
 * texts. A converter passes its message's code to TextOf, which scans a constant table of
 * translation keys and translates the key it finds; ConvertMsgResult chooses the converter by
 * message type. For example, SDK error -10005 becomes -5, which the open-video table shows as a
 * network time-out. The tables hold keys and Tr runs on each call, so no translated text is kept
 * between calls.
 */
#include "ResultCodes.h"

#include "InitLanguage.h"
#include "LogicMsg.h"

namespace {

// Keys of the tables are marked with QT_TR_NOOP so that the language file
// generator finds them.
struct CodeText
{
    int code;
    const char *key;
};

// The translation of the key of code, or of fallback for a code not listed.
template <size_t N>
QString TextOf(const CodeText (&table)[N], int code, const char *fallback)
{
    // Starting from the fallback means an unlisted code still yields a text. The scan stops at the
    // first match, so a second row with the same code would have no effect.
    const char *key = fallback;
    for (const CodeText &row : table) {
        if (row.code == code) {
            key = row.key;
            break;
        }
    }
    return Tr(key);
}

const char kUnknownError[] = QT_TR_NOOP("Tip.Unknown error!");

} // namespace

void ExChangeErrorCode(int sdkError, int &result)
{
    // Set before the switch so that an unlisted error leaves -1 and not whatever the caller's
    // variable held.
    result = -1;
    switch (sdkError) {
    case 0:
        result = 0;
        break;
    case -10005: // network time-out of the device SDK
        result = -5;
        break;
    case -11200:
        result = -11;
        break;
    case -11202:
        result = -12;
        break;
    case -11204:
        result = -13;
        break;
    default:
        break;
    }
}

void ExChangeExceptionCode(int exceptionCode, int &result)
{
    // Both bounds count as inside: 1 and 6 give -1, while 0 and 7 give -2. Of the two,
    // ConvertVideoException lists just -1; -2 ends at its fallback text.
    result = exceptionCode >= 1 && exceptionCode <= 6 ? -1 : -2;
}

QString ConvertOpenVideoResult(const Inner_Msg &msg)
{
    static const CodeText table[] = {
        {0, QT_TR_NOOP("Tip.Success!")},
        {-1, kUnknownError},
        {-3, QT_TR_NOOP("Tip.The device is not online!")},
        {-5, QT_TR_NOOP("Tip.Network time out")},
        {-7, QT_TR_NOOP("Tip.Can't find the device!")},
        {-11, QT_TR_NOOP("Tip.Error Happens When Open Channel")},
        {-12, QT_TR_NOOP("Tip.Connect Camera Failed!")},
        {-13, QT_TR_NOOP("Tip.The digi channel has not connected!")},
        {-14, QT_TR_NOOP("Tip.Camera Is Opened")},
    };
    return TextOf(table, msg.param, kUnknownError);
}

QString ConvertVideoException(const Inner_Msg &msg)
{
    static const CodeText table[] = {{-1, QT_TR_NOOP("Tip.Rtsp error!")}};
    return TextOf(table, msg.param, kUnknownError);
}

QString ConvertPlaybackNotify()
{
    return Tr("Tip.Playback or download error!");
}

QString ConvertPlaybackNotify(const Inner_Msg &)
{
    return ConvertPlaybackNotify();
}

QString ConvertPlaybackAck(int result)
{
    static const CodeText table[] = {
        {-10, QT_TR_NOOP("Tip.The channel is opened!")},
        {-9, QT_TR_NOOP("Tip.Open file failed!")},
        {-8, QT_TR_NOOP("Tip.No power!")},
        {-7, QT_TR_NOOP("Tip.The device is removed!")},
    };
    // The table has rows for failures only: 0 would get the unknown-error text here, whereas the
    // open-video table has a row for it.
    return TextOf(table, result, kUnknownError);
}

QString ConvertPlaybackAck(const Inner_Msg &msg)
{
    return ConvertPlaybackAck(msg.result);
}

QString ConvertCaptureNotify(const Inner_Msg &msg)
{
    static const CodeText table[] = {
        {-8, QT_TR_NOOP("Tip.Capture error:No power!")},
        {-7, QT_TR_NOOP("Tip.Capture error:The device is removed!")},
        {-6, QT_TR_NOOP("Tip.Capture error:Login device failed!")},
        {kCaptureNoPicture, QT_TR_NOOP("Tip.Capture error:No picture yet!")},
        {-2, QT_TR_NOOP("Tip.Capture error:Disk full!")},
    };
    return TextOf(table, msg.result, QT_TR_NOOP("Tip.Capture error:Unknown error!"));
}

QString ConvertMsgResult(const Inner_Msg &msg)
{
    // The type has to be settled before the code is read, because one number differs in meaning
    // between tables: -7 is a device that can't be found for open-video results, but a removed
    // device for captures and playback answers.
    switch (msg.type) {
    case MSG_OPEN_VIDEO_RESULT:
        return ConvertOpenVideoResult(msg);
    case MSG_VIDEO_EXCEPTION:
        return ConvertVideoException(msg);
    case MSG_PLAYBACK_RUNTIME:
        return ConvertPlaybackNotify(msg);
    case MSG_CAPTURE_RESULT:
        return ConvertCaptureNotify(msg);
    case MSG_START_PLAYBACK:
        return ConvertPlaybackAck(msg);
    default:
        return QString();
    }
}

void TranslateAlarmTypeToRecordType(int alarmType, int &recordType, bool picture)
{
    switch (alarmType) {
    case 0:
        recordType = picture ? 11 : 1;
        break;
    case 1:
        recordType = picture ? 12 : 2;
        break;
    case 2:
        // Without picture the output is not written, here and for type 3, so the caller must give
        // recordType a value before the call.
        if (picture)
            recordType = 16;
        break;
    case 3:
        if (picture)
            recordType = 15;
        break;
    default:
        break;
    }
}

void TranslateRecordTypetoAlarmType(int recordType, int &alarmType)
{
    // Undoes the mapping above but loses the picture flag: 1 and 11 both lead back to alarm type
    // 0.
    switch (recordType) {
    case 1:
    case 11:
        alarmType = 0;
        break;
    case 2:
    case 12:
        alarmType = 1;
        break;
    case 16:
        alarmType = 2;
        break;
    case 15:
        alarmType = 3;
        break;
    default:
        break;
    }
}
