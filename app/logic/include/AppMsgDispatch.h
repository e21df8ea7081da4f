#pragma once

#include "AppReceivers.h"
#include "LogicMsg.h"

#include <MyThread.h>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

class CGlobalAppData;
class CLogicMdl;

// The application's end of the logic messages, owned by the main window:
// the callback through which the hub hands messages for the application to
// the application queue, the application message thread that drains that
// queue and routes every answer and notification to the receiver that waits
// for it (AppReceivers.h), the one send path SendLogicMsg, and the alarm
// and operation rows of the alarm panel and the ticker.
//
// A message for a receiver that is not set is dropped (an alarm-link record
// it names is destroyed). Receivers may be set and cleared from any thread;
// once a setter returns, the receiver it replaced is not being called and
// will not be called again. A setter waits only for a call of the receiver
// it replaces that is running on another thread (receivers only queue work
// and never wait for a device), never for other receivers; from inside a
// receiver it does not wait. The signals are emitted on the message thread;
// their receivers on the GUI thread get them queued, in order.
class CAppMsgDispatch : public QObject
{
    Q_OBJECT

public:
    explicit CAppMsgDispatch(QObject *parent = nullptr);
    // Stops the message thread.
    ~CAppMsgDispatch() override;

    // The hub that SendLogicMsg hands messages to; null drops them (before
    // the logic starts and after it stopped).
    void SetLogicMdl(CLogicMdl *hub);

    void SetMonitorHandle(IMonitorHandleReceiver *receiver);
    void SetAlarmReceiver(IAlarmMsgReceiver *receiver);
    void SetPtzPanel(IPtzPanelReceiver *receiver);
    void SetRemoteConfig(IRemoteConfigReceiver *receiver);
    void SetConfigureHandle(IConfigureHandleReceiver *receiver);
    void SetDeviceManagePage(IDeviceManageReceiver *receiver);
    void SetPlaybackPage(IPlaybackPageReceiver *receiver);
    // Null: notification 8 goes to CDataCenter::OnUpdateDevXml.
    void SetDeviceFile(IDeviceFileReceiver *receiver);

    // The hub's callback (its thread): with a non-null user pointer, queues a
    // copy of msg in the application queue. Always 0.
    static int LogicCallBack(Inner_Msg &msg, void *user);

    // The one way from the user interface to the logic; any thread. A request
    // first takes a fresh sequence number (written into msg.seq) and a copy
    // (without secrets) is kept until its answer arrives.
    void SendLogicMsg(Inner_Msg &msg);

    // Routes one message; 0. Runs on the message thread.
    int DealWithOneMsg(Inner_Msg &msg);
    // An alarm row / an operation row, announced by the row signals.
    void InsertAlarmInfo(const Inner_Msg &msg);
    void InsertOperateInfo(const Inner_Msg &msg);

    // Starts the message thread (false when it already runs); it waits for
    // messages on the application queue of app (CGlobalAppData::Instance()
    // when null), which must outlive StopMsgThread.
    bool StartMsgThread(CGlobalAppData *app = nullptr);
    // Stops the message thread and waits for it without limit. Messages
    // still queued are not handled.
    void StopMsgThread();

signals:
    void sig_InsertAlarmInfo(long rowId);
    void sig_InsertOperateInfo(long rowId, QString text);
    void sig_SetAudioVoice(int volume);
    // pane, container (0 live, 1 alarm pop-up), text.
    void sig_SetWndMessage(int pane, int container, QString text);

private:
    static unsigned long MsgThreadFunc(void *user);
    void DealWithNotify(Inner_Msg &msg);
    void DealWithResponse(Inner_Msg &response);
    void OnAudioVoice(const Inner_Msg &msg);
    void OnNeedDecodePassword(const Inner_Msg &msg);
    template <class Receiver>
    void Set(Receiver *&slot, Receiver *receiver);
    // Calls fn with the receiver in slot, unless none is set: false then.
    template <class Receiver, class Fn>
    bool Call(Receiver *const &slot, Fn &&fn);

    std::shared_mutex m_hubMutex;
    CLogicMdl *m_hub = nullptr;

    // Guards the receiver slots and the calls in flight; never held across a
    // receiver's call.
    std::mutex m_receiverMutex;
    std::condition_variable m_callEnded;
    // The receivers being called (slot and receiver), one entry per call.
    std::vector<std::pair<const void *, const void *>> m_calls;
    IMonitorHandleReceiver *m_monitor = nullptr;
    IAlarmMsgReceiver *m_alarm = nullptr;
    IPtzPanelReceiver *m_ptz = nullptr;
    IRemoteConfigReceiver *m_remoteConfig = nullptr;
    IConfigureHandleReceiver *m_configure = nullptr;
    IDeviceManageReceiver *m_deviceManage = nullptr;
    IPlaybackPageReceiver *m_playback = nullptr;
    IDeviceFileReceiver *m_deviceFile = nullptr;

    CGlobalAppData *m_app = nullptr;
    std::atomic<bool> m_bStopMsgThread{false};
    CMyThread m_msgThread;
};
