#pragma once
// Voice talk: at most one talk per device, audio both ways over the device's
// talk sub-connection.

#include <LinkCore.h>

#include <list>
#include <memory>
#include <mutex>

class CDvrChannel;
class CDvrDevice;

class CTalk {
public:
    CTalk() = default;
    ~CTalk();
    CTalk(const CTalk &) = delete;
    CTalk &operator=(const CTalk &) = delete;

    // The talk handle; 0 when the device already talks (last error left
    // alone), else 0 with *error: -10005, -11200, -10006, or the claim's error.
    long StartTalk(CDvrDevice *device, NET_SDK_VoiceDataCallBack callback, long user, int *error);
    // The bytes sent; 0 not sent; -10003 unknown handle; -10002 no data.
    int TalkSendData(long handle, const char *data, long length);
    // 0, or -1 for an unknown handle.
    int StopTalk(long handle);
    // 0, or -10002 for a null format.
    static int SetTalkMode(CDvrDevice *device, const NET_SDK_AudioInFormatConfig *format);
    // Ends the talk of a device (of every device for null).
    void CloseChannelOfDevice(CDvrDevice *device);
    void CloseAll();

    // The talk channel's data callback: one block of device audio.
    static int TalkFunc(CDvrChannel *channel, unsigned char *data, int length, int *result, void *talk);

private:
    struct Record;
    using RecordPtr = std::shared_ptr<Record>;
    static void Close(Record &record);

    std::mutex m_mutex;
    std::list<RecordPtr> m_talks;
    long m_nextHandle = 1;
};
