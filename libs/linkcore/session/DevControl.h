#pragma once
// One-shot device commands that wait for the device's answer: key frame,
// serial read and write, snapshots into a buffer or a file; and firmware
// upgrades, which run on a thread of their own.

#include <LinkCore.h>

#include "session/ChannelParams.h"

#include <list>
#include <memory>
#include <mutex>

class CDvrChannel;
class CDvrDevice;

class CDevControl {
public:
    static constexpr int kJpegWorkBuffer = 0x20000;
    static constexpr int kBmpWorkBuffer = 0x300000;

    // wait stands in for the real wait on the device's answers when given.
    explicit CDevControl(ReplyWait wait = nullptr) : m_wait(std::move(wait)) {}
    ~CDevControl();
    CDevControl(const CDevControl &) = delete;
    CDevControl &operator=(const CDevControl &) = delete;

    // Each returns 0 or the SDK error (see LinkCore.h).
    int MakeKeyFrame(CDvrDevice *device, int channel, int stream);
    int SerialRead(CDvrDevice *device, int portType, char *buffer, int capacity, int *length);
    int SerialWrite(CDvrDevice *device, int portType, const char *data, int length);
    int CatchPicInBuffer(CDvrDevice *device, int channel, char *buffer, int capacity, int *length);
    int CatchPic(CDvrDevice *device, int channel, const char *path);

    // The upgrade handle, or 0 with *error set.
    long StartUpgrade(CDvrDevice *device, int type, const char *path, NET_SDK_UpgradeCallBack callback,
                      long user, int *error);
    int GetUpgradeState(long handle);
    // 0, -10003 unknown handle, -11201 not closed.
    int StopUpgrade(long handle);
    void CloseChannelOfDevice(CDvrDevice *device);
    void Uninit();

    // Collects a snapshot or serial answer into the slot: one answer, or the
    // packets of a BMP snapshot up to the empty last one.
    static int SnapPictureFunc(CDvrChannel *channel, unsigned char *data, int length, int *last, void *slot);

private:
    struct Upgrade;
    using UpgradePtr = std::shared_ptr<Upgrade>;
    static void UpgradeFunc(void *upgrade, int event, int value1, int value2);
    static bool Close(Upgrade &upgrade);
    // Takes a picture into a work buffer: 0 with *picture and *size, or the error.
    int Snapshot(CDvrDevice *device, int channel, std::unique_ptr<char[]> &picture, int &size);

    std::mutex m_mutex;
    std::list<UpgradePtr> m_upgrades;
    long m_nextHandle = 1;
    const ReplyWait m_wait;
};
