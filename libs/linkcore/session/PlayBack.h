#pragma once
// Playback of a device's recordings, by time range or by file: the data
// come in on the device's file connection, wait in a flow-control buffer
// that pauses and resumes the device, and a delivery thread per playback
// hands them to the caller in blocks or as parsed frames. Results are 0 or
// a negative SDK error code.

#include <LinkCore.h>

#include "session/SessionList.h"

#include <memory>

class CDvrChannel;
class CDvrDevice;

class CPlayBack {
public:
    CPlayBack() = default;
    ~CPlayBack();
    CPlayBack(const CPlayBack &) = delete;
    CPlayBack &operator=(const CPlayBack &) = delete;

    // The playback handle, or 0 with error set.
    long PlayBackByTime(CDvrDevice *device, const NET_SDK_FINDINFO &find, NET_SDK_PlayBackDataCallBack data,
                        long user, NET_SDK_PosCallBack pos, long posUser, int &error);
    long PlayBackByName(CDvrDevice *device, const NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                        NET_SDK_PlayBackDataCallBack data, long user, int &error);
    long PlayBackByName_Ex(CDvrDevice *device, const NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                           NET_SDK_PlayBackFrameCallBack frames, long user, int &error);

    // Once it has returned no callback of the playback runs (see LinkCore.h).
    int StopPlayBack(long handle);
    int PausePlayBack(long handle, bool pause);
    // direction 1 faster, any other slower, by level.
    int FastPlayBack(long handle, int direction, int level);
    int SeekPlayBack(long handle, unsigned value, bool byPercent);
    int PlayBackControl(long handle, long code, long value);

    // Stops every playback of the device (its logout).
    int CloseChannelOfDevice(CDvrDevice *device);

    struct Session;

private:
    long ByName(CDvrDevice *device, const NET_SDK_FILE_DATA *file, NET_SDK_PosCallBack pos,
                NET_SDK_PlayBackDataCallBack data, NET_SDK_PlayBackFrameCallBack frames, long user,
                int &error);
    long Start(const std::shared_ptr<Session> &session, CDvrDevice *device, int &error);
    // Runs body(session, channel) under the session's operation lock; -10003
    // for a handle not found or stopped.
    template <class Body>
    int WithChannel(long handle, Body body);

    CSessionList<Session> m_sessions;
};
