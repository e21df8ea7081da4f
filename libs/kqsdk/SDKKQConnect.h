#pragma once
// The plug-in's single adapter object: the application's callbacks, the
// live-stream table, the per-device alarm state and the record search.

#include <KQSDK.h>
#include <LinkCore.h>
#include <MyThread.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CSDKKQConnect
{
public:
    // The adapter, created on first use; callers keep the pointer for the
    // length of their call.
    static std::shared_ptr<CSDKKQConnect> Instance();
    // Stops libLinkCore and the record search, then drops the adapter.
    static void Destroy();

    ~CSDKKQConnect();

    bool Init(int32_t family);
    int32_t Family() const { return m_family.load(); }
    void SetMessageCallback(CALLBACK_TYPE type, void *callback, uint64_t user);
    int64_t Login(const char *address, int32_t port, const char *user, const char *password, _Out_DevInfo *info,
                  int32_t mode);
    bool Logout(int64_t login);

    // Live streams.
    int64_t StartRealPlay(int64_t login, int64_t channel, int32_t streamType, KQ_RealDataCallBack callback,
                          uint64_t user, int64_t *error);
    int64_t StopRealPlay(int64_t playHandle);

    // Talk, playback and download: the application's callbacks reach
    // libLinkCore through contexts that live until the stream's stop.
    int64_t StartTalk(int64_t login, KQ_TalkDataCallBack callback, uint64_t user);
    bool StopTalk(int64_t talkHandle);
    int64_t StartPlayback(int64_t login, NET_SDK_FINDINFO *find, KQ_PosCallBack pos, KQ_PlayBackDataCallBack data,
                          uint64_t user);
    bool StopPlayback(int64_t playbackHandle);
    int64_t StartDownload(int64_t login, NET_SDK_FILE_DATA *file, const char *path, KQ_PosCallBack pos,
                          uint64_t user);
    bool StopDownload(int64_t downloadHandle);

    // Record search on the query thread.
    int64_t QueryRecordFile(const RQ_QUERY_RECORD *request, KQ_RecordQueryCallBack callback, uint64_t user);

    // The firmware outcome of a device for the encode records: true for new
    // firmware. Read once per login.
    bool NewEncodeFirmware(int64_t login);

    // Called by libLinkCore (user value: the adapter).
    static bool MessCallBack(long login, char *data, unsigned long length, long user);
    static void DisConnectBackCallFunc(long login, char *address, long port, unsigned long user);
    static int KQCallBackRealData(long handle, const NET_SDK_PACKET_INFO_EX *frame, unsigned long user);

    // One step of the alarm translation, for the delivery thread.
    void DeviceMsgCallback(int64_t login, const char *state, unsigned long length);

    struct StreamContext
    {
        KQ_PosCallBack pos = nullptr;
        KQ_PlayBackDataCallBack data = nullptr;
        KQ_TalkDataCallBack talk = nullptr;
        uint64_t user = 0;
    };

private:
    CSDKKQConnect();

    using AlarmStatus = std::array<uint8_t, 192>;
    struct LiveEntry
    {
        KQ_RealDataCallBack callback = nullptr;
        uint64_t user = 0;
    };
    struct Search;
    static unsigned long QueryRecordFileThread(void *search);
    void Shutdown();

    std::mutex m_liveMutex;
    std::map<int64_t, LiveEntry> m_live;

    std::mutex m_alarmMutex;
    std::map<int64_t, AlarmStatus> m_alarms;

    std::mutex m_queryMutex;
    std::unique_ptr<CMyThread> m_queryThread;
    // Threads of earlier searches, ended or still in their callbacks.
    std::vector<std::unique_ptr<CMyThread>> m_endingQueries;
    std::atomic<bool> m_searching{false}; // from an accepted request until its callback is called
    std::atomic<bool> m_stopping{false};

    std::mutex m_callbackMutex;
    KQ_DeviceMsgCallBack m_messCallback = nullptr;
    uint64_t m_messUser = 0;
    KQ_DisConnectCallBack m_disconnectCallback = nullptr;
    uint64_t m_disconnectUser = 0;

    std::mutex m_streamMutex;
    std::map<int64_t, std::unique_ptr<StreamContext>> m_talks, m_playbacks, m_downloads;

    std::mutex m_firmwareMutex;
    std::map<int64_t, bool> m_newFirmware;

    std::atomic<int32_t> m_family{0};
};
