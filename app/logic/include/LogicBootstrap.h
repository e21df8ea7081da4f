#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class CAppMsgDispatch;
class CLogicMdl;
class IAlarmMsgReceiver;
class ILogicTips;

// The start and stop order of the logic engine, shared by the main window
// and the headless driver:
//   start: the application message thread, the plug-ins of the catalogue,
//   the decode channels, the picture renderer, the talk capture, the hub
//   with its modules, the application callback, then a login request (203)
//   for every device;
//   stop: the alarm handle, the hub, the talk capture, the message thread,
//   the decode channels, and the plug-ins last.
// Start and Stop run on the GUI thread (the renderer and the talk capture
// belong to it).
class CLogicBootstrap
{
public:
    // How long a stop waits for the logic's threads, unless told otherwise.
    static constexpr int kStopWaitMs = 5000;

    // Steps a caller may replace; an empty step does the default: 80 decode
    // channels, the software renderer, and the decode channels deleted.
    struct Steps
    {
        // Without a createRenderer step: a renderer set before (a test's or
        // a benchmark's) stays, and only the software renderer is made.
        bool keepRenderer = false;
        std::function<void()> createDecodeChannels;
        std::function<void()> createRenderer;
        std::function<void()> destroyDecodeChannels;
        // After the hub exists and the application callback is registered,
        // before the devices are announced.
        std::function<void(CLogicMdl *)> hubCreated;
        // Seconds since 1970 as the playback module's streams read them
        // (stalls, position reports); empty: the system clock. A test that
        // moves its clock wakes a stream with WakePlaybackStream.
        std::function<int64_t()> playbackClock;
        // How long the stop waits for each group of threads, the alarm
        // handle's, then the hub's with its modules'.
        int stopWaitMs = DefaultStopWaitMs();
    };

    // The stop wait of Steps made from now on; tests on a loaded machine
    // raise it so that a slow but ending thread is not left behind.
    static int DefaultStopWaitMs();
    static void SetDefaultStopWaitMs(int ms);
    // The logic threads a stop could not wait for that may still run; while
    // any does, nothing they may read is freed.
    static int ThreadsLeftRunning();
    // Frees the hubs a stop left to such threads whose threads have all
    // ended since; how many hubs are still kept.
    static int ReapLeftBehind();
    // For the program's end: waits without limit for every thread a stop left
    // running, then frees what was kept for them (the alarm handle, the hubs,
    // the decode channels) and uninitialises and unloads the plug-ins kept
    // loaded, so that nothing the logic started runs after it. Nothing when
    // no stop left a thread.
    static void EndLeftBehind();
    // The requests a module of the running hub (MODULE_* of LogicMsg.h)
    // holds until a plug-in answers them; 0 while no hub runs. For tests and
    // diagnostics.
    static size_t HeldRequests(int32_t moduleId);
    // Wakes the running hub's playback stream of a device channel to look
    // at its clock again and returns once it has, with what it found handed
    // on; false when no such stream runs. For tests that move the clock of
    // Steps::playbackClock.
    static bool WakePlaybackStream(int64_t devId, int channel);

    // The alarm handle, started by the first call: on a thread of its own it
    // looks every alarm (notify 2) up in the alarm linkage settings and
    // queues what it finds for the application (AppReceivers.h). Start hands
    // it the alarms and Stop ends it; StopAlarms ends it without a limit.
    static IAlarmMsgReceiver *Alarms();
    static void StopAlarms();

    // tips: where the catalogue's warning goes (a modal box in the main
    // window, a printed line when headless); may be null.
    CLogicBootstrap(CAppMsgDispatch &dispatch, ILogicTips *tips);
    CLogicBootstrap(CAppMsgDispatch &dispatch, ILogicTips *tips, Steps steps);
    // Stop().
    ~CLogicBootstrap();
    CLogicBootstrap(const CLogicBootstrap &) = delete;
    CLogicBootstrap &operator=(const CLogicBootstrap &) = delete;

    // Runs the start order; the hub. A second call returns the running hub.
    CLogicMdl *Start();
    // Runs the stop order; nothing when not started. Threads that do not end
    // within the stop wait are left running and keep the plug-ins loaded.
    void Stop();
    // Sends MSG_ADD_DEVICE for every device of the store.
    void AnnounceAllDevices();

    CLogicMdl *Hub() const { return m_hub; }

private:
    // Hands alarms to the alarm handle, which the first alarm creates.
    class CAlarmForwarder;


    CAppMsgDispatch &m_dispatch;
    ILogicTips *m_tips;
    Steps m_steps;
    CLogicMdl *m_hub = nullptr;
    std::unique_ptr<CAlarmForwarder> m_alarms;
};
