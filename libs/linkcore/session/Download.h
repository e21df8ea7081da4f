#pragma once
// Downloads of a device's record files into local files: one file by name,
// or every file of a time range into a folder (one local file each, or all
// into one). Data come in on the device's file connection and are written
// as they are; the next file of a range is fetched on a thread of the
// download's own, never on the receiving thread. Results are 0 or a
// negative SDK error code.

#include <LinkCore.h>

#include "session/SessionList.h"

#include <memory>
#include <vector>

class CDvrDevice;
class Cdeviceconfig;

class CDownLoad {
public:
    explicit CDownLoad(Cdeviceconfig &config) : m_config(config) { }
    ~CDownLoad();
    CDownLoad(const CDownLoad &) = delete;
    CDownLoad &operator=(const CDownLoad &) = delete;

    // The download handle, or 0 with error set.
    long GetFileByName(CDvrDevice *device, const NET_SDK_FILE_DATA *file, const char *path,
                       NET_SDK_PosCallBack pos, long user, int &error);
    long GetFileByTime(CDvrDevice *device, const NET_SDK_FINDINFO &find, const char *folder, bool singleFile,
                       NET_SDK_PosCallBack pos, long user, bool asAvi, int &error);
    // Once it has returned no callback of the download runs.
    int StopGetFile(long handle);
    // 0 to 100, or -10003.
    int GetDownloadPos(long handle);
    int CloseChannelOfDevice(CDvrDevice *device);

    // The record files of a range, at most capacity, searched 64 at a time;
    // the first file starts and the last ends within the range. Empty with
    // error set when the search failed.
    std::vector<NET_SDK_FILE_DATA> SearchPlayBack(CDvrDevice *device, const NET_SDK_FINDINFO &find,
                                                  size_t capacity, int &error);

    struct Session;

private:
    // A session holding the device, or null with error set.
    std::shared_ptr<Session> NewSession(CDvrDevice *device, NET_SDK_PosCallBack pos, long user, int &error);
    long Begin(const std::shared_ptr<Session> &session, const char *path, int &error);

    Cdeviceconfig &m_config;
    CSessionList<Session> m_sessions;
};
