// The exported KQRv_* / KQRV_* functions: each checks its arguments, keeps
// exceptions inside and hands the work to the adapter.

#include <KQSDK.h>

#include "ConfigTranslate.h"
#include "kqsdk/LanSearch.h"
#include "NetTimes.h"
#include "PtzTranslate.h"
#include "SDKKQConnect.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <exception>

namespace {

// Runs work and turns an exception thrown inside it into the caller's failed value, so that none
// crosses the C interface into the application. Result is deduced from failed unless it is spelled
// out: the functions that return handles write NoThrow<int64_t>, since a plain 0 would make Result
// an int and cut a 64-bit handle down.
template <typename Result, typename Work>
Result NoThrow(Result failed, Work work)
{
    try {
        return work();
    } catch (const std::exception &) {
        return failed;
    } catch (...) {
        return failed;
    }
}

// All bits set marks a seek position as not given; KQRv_SeekPlayBack tests both of its positions
// against it.
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

} // namespace

extern "C" {

bool KQRv_InitSDK(int32_t family)
{
    return NoThrow(false, [&] { return CSDKKQConnect::Instance()->Init(family); });
}

void KQRv_UnInitSDK(void)
{
    // NoThrow returns what the work returns, so work without a result of its own ends in a dummy
    // 0.
    NoThrow(0, [] {
        CSDKKQConnect::Destroy();
        return 0;
    });
}

void KQRv_SetMessageCallback(CALLBACK_TYPE type, void *callback, uint64_t user)
{
    NoThrow(0, [&] {
        CSDKKQConnect::Instance()->SetMessageCallback(type, callback, user);
        return 0;
    });
}

int64_t KQRv_LoginDevice(const char *address, int32_t port, const char *user, const char *password,
                         _Out_DevInfo *info, int32_t mode)
{
    return NoThrow<int64_t>(0, [&] { return CSDKKQConnect::Instance()->Login(address, port, user, password, info, mode); });
}

bool KQRv_Logout(int64_t login)
{
    return NoThrow(false, [&] { return CSDKKQConnect::Instance()->Logout(login); });
}

void KQRv_RefuseLogins(bool refuse)
{
    NoThrow(0, [&] { return NET_SDK_RefuseLogins(refuse ? 1 : 0); });
}

bool KQRv_SynDeviceTime(int64_t login)
{
    // Needs no initial value: the conversion clears the whole structure before it fills in the
    // local calendar time.
    NET_SDK_SYSTEM_TIME now;
    kq::LongToNetSDKSystemTime(static_cast<int64_t>(std::time(nullptr)), &now);
    return NET_SDK_SetDevConfig(login, 45, -1, reinterpret_cast<char *>(&now), sizeof now, 2000) > 0;
}

bool KQRv_IoControl(int64_t, RQ_IO_TYPE, void *, int32_t)
{
    // No request is carried out; every type gets the same answer.
    return false;
}

bool KQRV_InitP2PServerAddress(const char *, int32_t, const char *, const char *, int32_t type)
{
    // The answer rests on type alone: 3 gives false, every other value true. The address and the
    // other texts are neither read nor kept.
    return type != 3;
}

int64_t KQRv_StartRealPlay(int64_t login, int64_t channel, int32_t streamType, void *, KQ_RealDataCallBack callback,
                           uint64_t user, int64_t *error)
{
    return NoThrow<int64_t>(0, [&] {
        return CSDKKQConnect::Instance()->StartRealPlay(login, channel, streamType, callback, user, error);
    });
}

int64_t KQRv_StopRealPlay(int64_t playHandle, int64_t, int64_t)
{
    return NoThrow<int64_t>(0, [&] { return CSDKKQConnect::Instance()->StopRealPlay(playHandle); });
}

bool KQRv_MakeKeyFrame(int64_t login, int32_t channel, int32_t streamType)
{
    // Stream types up to 1 ask for stream 0 and higher ones for stream 1, so 0 and 1 both give 0
    // while 2 gives 1.
    return NET_SDK_MakeKeyFrame(login, channel, streamType > 1 ? 1 : 0) != 0;
}

int64_t KQRv_StartTalk(int64_t login, const RQ_TALKDECODE_INFO *, KQ_TalkDataCallBack callback, uint64_t user)
{
    return NoThrow<int64_t>(0, [&] { return CSDKKQConnect::Instance()->StartTalk(login, callback, user); });
}

int64_t KQRv_SendTalkData(int64_t talkHandle, const char *data, uint64_t length)
{
    // The library takes the length as a signed long; a larger value would turn negative in the
    // cast, so it is refused before anything is sent.
    if (length > uint64_t(LONG_MAX))
        return 0;
    return NET_SDK_VoiceComSendData(talkHandle, data, static_cast<long>(length)) ? 1 : 0;
}

bool KQRv_StopTalk(int64_t talkHandle, int64_t)
{
    return NoThrow(false, [&] { return CSDKKQConnect::Instance()->StopTalk(talkHandle); });
}

bool KQRv_SendPtzCtrl(int64_t login, int32_t channel, int64_t command, const Qon_PtzCfgParam *param, void *, uint64_t,
                      bool)
{
    // PTZCommandTrans takes the parameters by reference, so null has to be turned away here.
    if (!param)
        return false;
    kq::PtzCall call;
    // An unknown command ends here and nothing reaches the device; call holds usable values only
    // after a true result.
    if (!kq::PTZCommandTrans(command, *param, &call))
        return false;
    return NET_SDK_PTZControl(login, channel, call.command, call.value1, call.value2, call.value3, call.stop) != 0;
}

int64_t KQRv_QueryRecrodFile(const RQ_QUERY_RECORD *request, KQ_RecordQueryCallBack callback, uint64_t user)
{
    // Failure is -1 here, unlike the 0 of the handle functions, because QueryRecordFile returns 0
    // for an accepted search. The records themselves arrive later, through the callback on the
    // search's own thread.
    return NoThrow<int64_t>(-1, [&] { return CSDKKQConnect::Instance()->QueryRecordFile(request, callback, user); });
}

int64_t KQRv_PlaybackByTime(int64_t login, int32_t channel, int64_t start, int64_t end, KQ_PosCallBack pos,
                            KQ_PlayBackDataCallBack data, uint64_t user, int64_t)
{
    // Value-initialised, so the fields not set below, the record type among them, go out as zero.
    NET_SDK_FINDINFO find{};
    find.channel = channel;
    kq::LongToNetSDKTime(start, &find.start);
    kq::LongToNetSDKTime(end, &find.end);
    return NoThrow<int64_t>(0, [&] { return CSDKKQConnect::Instance()->StartPlayback(login, &find, pos, data, user); });
}

int64_t KQRv_PlaybackByRecordFile(int64_t login, int32_t channel, const RQ_RECORD_INFO *record, KQ_PosCallBack pos,
                                  KQ_PlayBackDataCallBack data, uint64_t user)
{
    if (!record)
        return 0;
    // Plays the record's time span rather than the file by its name. The channel comes from the
    // argument, not from the record.
    return KQRv_PlaybackByTime(login, channel, record->startTime, record->endTime, pos, data, user, 0);
}

bool KQRv_PlaybackControl(int64_t playbackHandle, int32_t command, int32_t value, int64_t, int32_t)
{
    // Command 1 is sent as 3 and every other command as 4, with value passed along unchanged.
    return NET_SDK_PlayBackControl(playbackHandle, command == 1 ? 3 : 4, value) != 0;
}

bool KQRv_PausePlayback(int64_t playbackHandle, int64_t, int32_t, bool pause)
{
    // Pausing is control 0 and resuming control 1; neither uses the value, which is sent as 0.
    return NET_SDK_PlayBackControl(playbackHandle, pause ? 0 : 1, 0) != 0;
}

// Takes one position, given through either argument while the other holds kNoPosition. With A
// absent and B 5000, control 2 is sent with 5000. Giving both is refused, as nothing would tell
// which one counts.
bool KQRv_SeekPlayBack(int64_t playbackHandle, uint32_t positionA, uint32_t positionB, int64_t, int32_t)
{
    if (positionA != kNoPosition && positionB != kNoPosition)
        return false;
    const uint32_t position = positionA == kNoPosition ? positionB : positionA;
    // When both positions are absent, position still holds the marker; it is sent as -1 and not as
    // 4294967295.
    const long value = position == kNoPosition ? -1L : static_cast<long>(position);
    return NET_SDK_PlayBackControl(playbackHandle, 2, value) != 0;
}

bool KQRv_StopPlayback(int64_t playbackHandle, int64_t, int32_t)
{
    return NoThrow(false, [&] { return CSDKKQConnect::Instance()->StopPlayback(playbackHandle); });
}

int64_t KQRv_DownLoadByRecordFile(int64_t login, int32_t, const RQ_RECORD_INFO *record, const char *localPath,
                                  KQ_PosCallBack pos, uint64_t user)
{
    if (!record || !localPath)
        return 0;
    NET_SDK_FILE_DATA file;
    // The record fills only some of the fields; clearing first keeps stack leftovers out of the
    // others and supplies the end of the name copied below.
    std::memset(&file, 0, sizeof file);
    // The channel is taken from the record, and the channel argument is ignored.
    file.channel = record->channel;
    file.size = static_cast<int>(static_cast<uint32_t>(record->fileSize));
    // Copies one byte less than the field holds, so the last byte stays zero and the name is
    // terminated even when it fills the field.
    std::memcpy(file.name, record->fileName, sizeof file.name - 1);
    kq::LongToNetSDKSystemTime(record->startTime, &file.start);
    kq::LongToNetSDKSystemTime(record->endTime, &file.end);
    return NoThrow<int64_t>(0, [&] {
        return CSDKKQConnect::Instance()->StartDownload(login, &file, localPath, pos, user);
    });
}

bool KQRv_StopDownLoad(int64_t downloadHandle, int64_t, int32_t)
{
    return NoThrow(false, [&] { return CSDKKQConnect::Instance()->StopDownload(downloadHandle); });
}

bool KQRv_GetDevConfig(int64_t login, int64_t code, int32_t channel, void *in, void *out, int32_t wait_ms,
                       uint64_t outSize, bool passThrough)
{
    return NoThrow(false, [&] {
        auto adapter = CSDKKQConnect::Instance();
        // The application's code is translated in kq::GetConfig; an exception from there, or from
        // fetching the adapter, comes back as false like an ordinary failure.
        return kq::GetConfig(*adapter, login, code, channel, in, out, wait_ms, outSize, passThrough);
    });
}

bool KQRv_SetDevConfig(int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size, bool passThrough)
{
    return NoThrow(false, [&] {
        auto adapter = CSDKKQConnect::Instance();
        return kq::SetConfig(*adapter, login, code, channel, buffer, size, passThrough);
    });
}

bool KQRv_SearchDevice(Qon_DevSearchInfo *results, int32_t *count, uint64_t wait_ms)
{
    // The adapter supplies only its family, which ends up as the vendor of each entry found.
    return NoThrow(false, [&] { return kq::SearchDevice(CSDKKQConnect::Instance()->Family(), results, count, wait_ms); });
}

int64_t KQRV_SetConfigOverNet(uint64_t, int32_t, const char *block, uint64_t size, int32_t)
{
    // The command, the channel of -1 and the wait are fixed; only the block and its size come from
    // the caller, and the library's result is returned as it is.
    return NET_SDK_SetConfigOverNet(20, -1, block, size, 10000);
}

} // extern "C"
