#pragma once
// Live streams: opens a channel's stream on a device, lets several callers
// share it, hands every packet to raw callbacks and, once a frame callback is
// set, every whole frame the parser cuts from the stream to frame callbacks.

#include "session/LiveSession.h"

#include <LinkCore.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class CDvrChannel;
class CDvrDevice;
class CDvrMediaChannel;

class CRealPlay {
public:
    CRealPlay() = default;
    ~CRealPlay();
    CRealPlay(const CRealPlay &) = delete;
    CRealPlay &operator=(const CRealPlay &) = delete;

    // The live handle, or 0 with *error set (see NET_SDK_RealPlay). wait_ms
    // 0 or less waits 5000 ms (10,000 ms for a P2P device in any case).
    long StartRealPlay(CDvrDevice *device, int channel, int streamType, int extra, int wait_ms, int *error);
    // 0, -10003 or -11201.
    int StopRealPlay(long handle);
    int PauseRealPlay(long handle, bool pause);
    int SetRealDataCallBack(long handle, NET_SDK_RealDataCallBack callback, long user);
    int SetRealDataCallBack_EX(long handle, NET_SDK_RealDataCallBackEx callback, unsigned long user);
    int DelRealDataCallBack(long handle, NET_SDK_RealDataCallBack callback);
    int DelRealDataCallBack_EX(long handle, NET_SDK_RealDataCallBackEx callback);
    // Closes every stream of the device (of every device for null), whatever
    // its callbacks and count. 0, or -11201 when one could not be closed.
    int CloseChannelOfDevice(CDvrDevice *device);
    // Closes every stream.
    void CloseAll();

    // The media channel's data callback: one stream packet.
    static int MonitorFunc(CDvrChannel *channel, unsigned char *data, int length, int *result, void *session);

    // Packets the parser could not take (the stream's frames were lost).
    uint64_t ParserLosses() const { return m_parserLosses.load(); }

private:
    struct Session;
    using SessionPtr = std::shared_ptr<Session>;

    SessionPtr FindLocked(long handle) const;
    SessionPtr Find(long handle) const;
    // Opens the media channel and asks for the stream: 0 or the SDK error.
    int Open(Session &session, int wait_ms);
    // Stops deliveries and closes the stream's channel: 0 or -11201.
    static int Close(Session &session);
    // Runs action on a listed session, under the list's lock or after it.
    template <class Action>
    int WithSession(long handle, bool underListLock, Action action);

    mutable std::mutex m_listMutex;
    std::condition_variable m_openEnded; // a session left its opening
    std::list<SessionPtr> m_sessions;
    std::atomic<long> m_nextHandle{1};
    std::atomic<uint64_t> m_parserLosses{0};
};
