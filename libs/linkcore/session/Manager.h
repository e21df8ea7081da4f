#pragma once
// The one SDK object: the list of logged-in devices, the login, the routine
// thread (disconnect and alarm delivery) and the heartbeat thread.

#include "session/DeviceConfig.h"
// Live video, PTZ, talk, alarms, device control, playback and download.
#include "session/AlarmCenter.h"
#include "session/AlarmDeal.h"
#include "session/AlarmQueue.h"
#include "session/DevControl.h"
#include "session/Download.h"
#include "session/PlayBack.h"
#include "session/PtzControl.h"
#include "session/RealPlay.h"
#include "session/Talk.h"

#include <LinkCore.h>

#include <mortar/OSEvent.h>
#include <mortar/OSThread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

class CDvrDevice;
class CTcpSocket;
struct LoginReply;

class CManager {
public:
    // threadStopWait_ms bounds the wait for each of its threads to end once
    // no application callback runs on it any more.
    explicit CManager(unsigned long threadStopWait_ms = 10000);
    ~CManager();
    CManager(const CManager &) = delete;
    CManager &operator=(const CManager &) = delete;

    // 0 on success (also when already started: the callback is replaced),
    // negative when a thread could not be started.
    int Init(NET_SDK_DisConnectCallBack callback, unsigned long user);
    // Stops the threads, logs every device out. Once it has returned no
    // application callback runs: it waits for one that is running, unless it
    // is called from inside that callback (which then is the last). Returns 1.
    int Uninit();
    bool IsInitialised() const { return m_initialised.load(); }

    // 1, or -10002 (nothing changed) for 0 or a value above INT_MAX.
    int SetConnectTime(unsigned long wait_ms, unsigned long tries);
    int SetMessCallBack(NET_SDK_MessCallBack callback, unsigned long user);

    // The login; the new device's handle, or 0 with *error and the last error
    // set.
    long Login_Dev(const char *address, unsigned short port, const char *user,
                          const char *password, NET_SDK_DEVICEINFO *info, int *error, int flags,
                          int wait_ms, int tries);
    // -1 when the handle is not a listed device; else 0, with a reference on
    // the device in *device when it is not null (release it with EndDeviceUse).
    int IsDeviceValid(long handle, CDvrDevice **device, std::string *address, int *port);
    void EndDeviceUse(CDvrDevice *device);
    // 0, or -10003 for a handle that is not logged in. Once it has returned no
    // application callback for the device runs (as Uninit).
    int Logout_Dev(long handle);
    // See NET_SDK_RefuseLogins. Returns 1.
    int RefuseLogins(bool refuse);
    int ClearAlarm(long handle);
    // Fills info from the device (a 396-byte read). 0 or the read's error.
    int GetDeviceInfo(CDvrDevice *device, NET_SDK_DEVICEINFO *info);
    // One pass of the heartbeat thread: keep-alives of the listed TCP devices.
    int AllSendHeartBeat();
    // Queues a device's 44-byte alarm state for the message callback; the
    // queue is bounded per device and merges what could not be seen (see
    // CAlarmQueue).
    void QueueAlarm(long handle, const char *state);
    const CAlarmQueue &AlarmQueue() const { return m_alarmQueue; }

    static long GetLastError();
    static void SetLastError(long error);

    Cdeviceconfig &DeviceConfig() { return m_deviceConfig; }
    CPlayBack &PlayBack() { return m_playBack; }
    CDownLoad &DownLoad() { return m_download; }

    // ---- Live video, PTZ, talk, alarms and device control.
    CRealPlay &RealPlay() { return m_realPlay; }
    CPtzControl &Ptz() { return m_ptz; }
    CTalk &Talk() { return m_talk; }
    CAlarmDeal &AlarmDeal() { return m_alarmDeal; }
    CAlarmCenter &AlarmCenter() { return m_alarmCenter; }
    CDevControl &DevControl() { return m_devControl; }

private:
    // What a thread of one Init is started with (owned by the thread).
    struct ThreadStart {
        CManager *manager;
        unsigned int generation;
    };

    static void DisConnect(CDvrDevice *device, void *manager);
    static unsigned long RoutineThreadProc(void *start);
    static unsigned long HeartbeatThreadProc(void *start);
    int StartThread(KQ_LIB::COSThread &thread, KQ_LIB::ThreadProc proc);
    void RoutineLoop(unsigned int generation);
    // Logs the alarm states each device had merged or dropped since the last
    // report, at most once a second.
    void ReportAlarmDrops();
    void HeartbeatLoop(unsigned int generation);
    bool Stopping(unsigned int generation) const { return m_generation.load() != generation; }
    // Ends a thread within the bound, or hands it to the reaper at once
    // (handOver: it is running an application callback).
    void StopThread(KQ_LIB::COSThread &thread, bool handOver);
    // Under the lifecycle lock; true when called outside an application callback.
    bool UninitLocked();
    int LogoutDevice(long handle, bool waitForCallback);

    // Application callbacks run through this gate, one at a time: a callback
    // starts only while its device is listed and the SDK is not stopping,
    // and a stop waits for the callback that is running (see Uninit).
    bool BeginDelivery(unsigned int generation, long handle, std::string *address, int *port);
    void EndDelivery();
    // Waits until no callback runs (for handle, or any when 0), except one
    // on the calling thread itself.
    void WaitForDeliveries(long handle);
    // A login under way, which RefuseLogins ends: its connection while it
    // connects and waits for the answer, then the handle of its device while
    // it reads the device information. Guarded by m_loginsMutex.
    struct LoginUnderWay {
        CTcpSocket *connection = nullptr;
        long handle = 0;
        bool ended = false;
        bool listed = false;
    };
    // Lists the login; false (not listed) while logins are refused.
    bool BeginLogin(LoginUnderWay &login);
    // Unlists it; true when RefuseLogins ended it.
    bool EndLogin(LoginUnderWay &login);
    // Sets what RefuseLogins reaches; false, nothing set, once the login was
    // ended (a null connection or a 0 handle is always set).
    bool SetLoginConnection(LoginUnderWay &login, CTcpSocket *connection);
    bool SetLoginHandle(LoginUnderWay &login, long handle);
    bool LoginEnded(LoginUnderWay &login);
    // The connecting half of the login: a connected, logged-in main connection
    // (TCP, or a P2P channel to a cloud ID).
    CTcpSocket *ConnectAndLogin(const std::string &ip, unsigned short port, bool p2p,
                                const char *userUtf8, const char *password, int wait_ms,
                                int tries, LoginReply &reply, int &error, LoginUnderWay &login);

    const unsigned long m_threadStopWait_ms;
    std::atomic<bool> m_initialised{false};
    std::mutex m_lifecycleMutex; // serialises Init and Uninit
    std::atomic<unsigned int> m_generation{0}; // changed under m_deliveryMutex

    std::mutex m_deliveryMutex;
    std::condition_variable m_deliveryEnded;
    bool m_delivering = false;
    long m_deliveringHandle = 0;
    std::thread::id m_deliveringThread;

    std::mutex m_deviceListMutex;
    std::list<CDvrDevice *> m_devices;
    std::atomic<long> m_nextHandle{1};

    std::mutex m_disconnectQueueMutex;
    std::list<long> m_disconnectQueue;
    CAlarmQueue m_alarmQueue;

    std::mutex m_callbackMutex; // guards the callbacks and their user values
    NET_SDK_DisConnectCallBack m_disconnectCallback = nullptr;
    unsigned long m_disconnectUser = 0;
    NET_SDK_MessCallBack m_messCallback = nullptr;
    unsigned long m_messUser = 0;

    std::mutex m_loginsMutex;
    std::list<LoginUnderWay *> m_logins;
    bool m_refusingLogins = false;

    std::atomic<int> m_connectWait_ms{5000};
    std::atomic<int> m_connectTries{3};

    KQ_LIB::COSThread m_routineThread;
    KQ_LIB::COSThread m_heartbeatThread;
    KQ_LIB::COSEvent m_disconnectEvent; // automatic reset
    KQ_LIB::COSEvent m_exitEvent;       // manual reset
    KQ_LIB::COSEvent m_alarmEvent;      // automatic reset

    Cdeviceconfig m_deviceConfig;

    // ---- Live video, PTZ, talk, alarms, device control, playback, download.
    // Closes what the families hold of a device that is logging out.
    void CloseFamilies(CDvrDevice *device);
    static void AlarmSink(void *manager, long handle, const char *state);
    CRealPlay m_realPlay;
    CPtzControl m_ptz;
    CTalk m_talk;
    CAlarmDeal m_alarmDeal{AlarmSink, this};
    CAlarmCenter m_alarmCenter;
    CDevControl m_devControl;
    CPlayBack m_playBack;
    CDownLoad m_download{m_deviceConfig};
};

extern CManager g_Manager;
