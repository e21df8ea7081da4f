/*
 * Carries out device commands that need one control request each, and runs upgrades that go on
 * after the call returns. A command puts a reply slot on its stack, opens a control channel whose
 * callback fills the slot, waits, and closes the channel before the slot goes out of scope. An
 * upgrade asks first in the same way, then hands the file to a channel of its own and is kept in
 * m_upgrades under a handle. m_mutex guards that list and the handle counter; records are taken
 * off the list under it and closed after it is released.
 */
#include "session/DevControl.h"

#include "session/AnswerWait.h"
#include "session/ControlReply.h"
#include "session/DvrDevice.h"
#include "session/DvrUpgradeChannel.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace {

// These bound the wait for the answer only; the wait begins once device_open_channel has returned.
constexpr int kKeyFrameWait_ms = 2000;
constexpr int kSerialReadWait_ms = 2000;
constexpr int kSerialWriteWait_ms = 5000;
constexpr int kSnapshotWait_ms = 8000;
constexpr int kUpgradeWait_ms = 8000;

// Writes the file whole under a temporary name, then renames it.
bool WriteFileAtomically(const std::string &path, const char *data, int size)
{
    // Beside the target, so that the rename stays within one file system.
    const std::string temporary = path + ".part";
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    // fclose writes out what is still buffered, so a full disk may show only here. The file is
    // closed even when the write failed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

// One running upgrade. The list shares ownership, while the channel holds only a raw pointer as
// its user value; whoever unlists a record must therefore keep its own UpgradePtr until the
// channel is closed.
struct CDevControl::Upgrade {
    long handle = 0;
    CDvrDevice *device = nullptr; // a reference while listed
    CDvrChannel *channel = nullptr;
    NET_SDK_UpgradeCallBack callback = nullptr;
    long user = 0;
    // 0 until the first event, then 2 while under way, 1 when finished, 3 when failed. Atomic, as
    // UpgradeFunc sets it without taking m_mutex.
    std::atomic<int> state{0};
};

CDevControl::~CDevControl()
{
    Uninit();
}

int CDevControl::MakeKeyFrame(CDvrDevice *device, int channel, int stream)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    receivedata_s slot;
    afk_control_channel_param_s param;
    param.callback = ControlSignalOnlyFunc;
    param.user = &slot;
    param.channel = channel;
    param.kind = kControlKeyFrame;
    param.value[0] = static_cast<uint32_t>(stream);
    CDvrChannel *request = device->device_open_channel(kKindControl, &param);
    if (!request)
        return NET_SDK_ERR_OPEN_CHANNEL;
    // No result is required: the callback stores 100 for whatever answer comes, so only a missing
    // one fails.
    return AwaitControl(request, slot, kKeyFrameWait_ms, false, m_wait);
}

int CDevControl::SerialRead(CDvrDevice *device, int portType, char *buffer, int capacity, int *length)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if (!buffer || !length || capacity <= 0)
        return NET_SDK_ERR_INVALID_ARG;
    // Gathered in a local, so the caller's length stays untouched when the read fails.
    int received = 0;
    receivedata_s slot;
    slot.buffer = reinterpret_cast<unsigned char *>(buffer);
    slot.capacity = static_cast<uint32_t>(capacity);
    slot.returnedLength = &received;
    afk_control_channel_param_s param;
    param.callback = SnapPictureFunc;
    param.user = &slot;
    param.kind = portType == NET_SDK_SERIAL_PORT1 ? kControlSerialReadPort1 : kControlSerialRead;
    param.value[0] = static_cast<uint32_t>(capacity);
    CDvrChannel *request = device->device_open_channel(kKindControl, &param);
    if (!request)
        return NET_SDK_ERR_OPEN_CHANNEL;
    // SnapPictureFunc marks success with 0, not with the device's 100, so AwaitControl must not
    // judge the result; that is done below.
    const int waited = AwaitControl(request, slot, kSerialReadWait_ms, false, m_wait);
    if (waited != 0)
        return waited;
    if (slot.result != 0)
        return NET_SDK_ERR_NO_RESULT;
    *length = received;
    return 0;
}

int CDevControl::SerialWrite(CDvrDevice *device, int portType, const char *data, int length)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if (!data || length <= 0 || length > 0x7FFFFFFF - 32)
        return NET_SDK_ERR_INVALID_ARG;
    receivedata_s slot;
    afk_control_channel_param_s param;
    param.callback = ControlStoreResultFunc;
    param.user = &slot;
    param.kind = portType == NET_SDK_SERIAL_PORT1 ? kControlSerialWritePort1 : kControlSerialWrite;
    param.data = reinterpret_cast<const uint8_t *>(data);
    param.length = static_cast<uint32_t>(length);
    CDvrChannel *request = device->device_open_channel(kKindControl, &param);
    if (!request)
        return NET_SDK_ERR_OPEN_CHANNEL;
    const int waited = AwaitControl(request, slot, kSerialWriteWait_ms, false, m_wait);
    if (waited != 0)
        return waited;
    // Any result word counts as written, even one other than 100; only an answer without one is an
    // error.
    return slot.result == -1 ? NET_SDK_ERR_NO_RESULT : 0;
}

// Collects a reply into the slot, for serial reads as well as snapshots. With last null, data is
// the whole reply; otherwise pieces are appended until one comes with *last equal to 1.
// returnedLength doubles as the fill position, so it must start at 0. The slot's result ends as 0
// for a complete reply and stays -1 otherwise.
int CDevControl::SnapPictureFunc(CDvrChannel *, unsigned char *data, int length, int *last, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    // Wakes the waiter at once, so a bad reply ends as a missing result and not as a timeout.
    auto fail = [slot] {
        slot->result = -1;
        slot->tooLong = true; // nothing more is gathered
        KQ_LIB::SetEventEx(slot->event);
        return -1;
    };
    // A finished or failed slot takes nothing more; a late piece would otherwise change the data
    // or the length after the waiter was woken.
    if (slot->tooLong || slot->result == 0)
        return -1;
    if (!slot->buffer || !slot->returnedLength || !data || length < 0)
        return fail();
    if (!last) {
        if (length == 0 || static_cast<uint32_t>(length) > slot->capacity)
            return fail();
        std::memcpy(slot->buffer, data, static_cast<size_t>(length));
        *slot->returnedLength = length;
        slot->result = 0;
        KQ_LIB::SetEventEx(slot->event);
        return 1;
    }
    const uint32_t gathered = static_cast<uint32_t>(*slot->returnedLength);
    // gathered never exceeds capacity, so the subtraction can't wrap. With capacity 100 and 60
    // gathered, a piece of 40 still fits and one of 41 fails the whole reply.
    if (static_cast<uint32_t>(length) > slot->capacity - gathered)
        return fail();
    std::memcpy(slot->buffer + gathered, data, static_cast<size_t>(length));
    *slot->returnedLength = static_cast<int>(gathered + static_cast<uint32_t>(length));
    if (*last != 1)
        return -1;
    // An empty last piece is fine after earlier data, but a reply with no bytes at all is a
    // failure.
    if (*slot->returnedLength == 0)
        return fail();
    slot->result = 0;
    KQ_LIB::SetEventEx(slot->event);
    return 1;
}

// Takes one picture into a new buffer that the caller then owns; size tells how much of it is
// filled. The device must not be null, which both callers check first. The steps of AwaitControl
// are written out here because EndSnapshot has to come between the wait and the close.
int CDevControl::Snapshot(CDvrDevice *device, int channel, std::unique_ptr<char[]> &picture, int &size)
{
    // A negative channel asks for a BMP, which gets a work buffer of its own size. The request
    // itself then goes to channel 0, and snapChannel keeps the -1 or -2.
    const int capacity = channel < 0 ? kBmpWorkBuffer : kJpegWorkBuffer;
    picture.reset(new (std::nothrow) char[static_cast<size_t>(capacity)]);
    if (!picture)
        return NET_SDK_ERR_NO_MEMORY;
    size = 0;
    receivedata_s slot;
    slot.buffer = reinterpret_cast<unsigned char *>(picture.get());
    slot.capacity = static_cast<uint32_t>(capacity);
    slot.returnedLength = &size;
    afk_control_channel_param_s param;
    param.callback = SnapPictureFunc;
    param.user = &slot;
    param.channel = channel < 0 ? 0 : channel;
    param.kind = kControlSnapshot;
    param.snapChannel = channel;
    CDvrChannel *request = device->device_open_channel(kKindControl, &param);
    if (!request)
        return NET_SDK_ERR_OPEN_CHANNEL;
    CAnswerWait answer(request, slot.event, kSnapshotWait_ms);
    const int waited = answer.Wait(kSnapshotWait_ms, m_wait);
    KQ_LIB::ResetEventEx(slot.event);
    // Called while this function still holds its reference, so request is a live channel here,
    // after a timeout too.
    device->EndSnapshot(request);
    request->channel_close();
    request->channel_decRef();
    if (waited != 0)
        return NET_SDK_ERR_TIMEOUT;
    return slot.result == 0 ? 0 : NET_SDK_ERR_NO_RESULT;
}

int CDevControl::CatchPicInBuffer(CDvrDevice *device, int channel, char *buffer, int capacity, int *length)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if (!buffer || !length || capacity < 0 || channel < -2)
        return NET_SDK_ERR_INVALID_ARG;
    std::unique_ptr<char[]> picture;
    int size = 0;
    const int taken = Snapshot(device, channel, picture, size);
    if (taken != 0)
        return taken;
    // The picture is taken in full before its size is known, so a buffer that is too small costs a
    // whole request and gets nothing copied.
    if (size > capacity)
        return NET_SDK_ERR_BUFFER_SMALL;
    std::memcpy(buffer, picture.get(), static_cast<size_t>(size));
    *length = size;
    return 0;
}

int CDevControl::CatchPic(CDvrDevice *device, int channel, const char *path)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if (!path || !*path || channel < -2)
        return NET_SDK_ERR_INVALID_ARG;
    std::string name = path;
    const char *extension = channel < 0 ? ".bmp" : ".jpg";
    // The ending must match exactly, case included. For channel 0, "a.jpg" stays as it is, while
    // "a.png" becomes "a.png.jpg" and "a.JPG" becomes "a.JPG.jpg".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.compare(dot, std::string::npos, extension) != 0)
        name += extension;
    std::unique_ptr<char[]> picture;
    int size = 0;
    const int taken = Snapshot(device, channel, picture, size);
    if (taken != 0)
        return taken;
    return WriteFileAtomically(name, picture.get(), size) ? 0 : NET_SDK_ERR_SNAPSHOT_FILE;
}

// Returns a handle, or 0 with the reason in error. The device must first accept the request with
// result 100; only then are a device reference taken, the upgrade channel registered and the
// record listed. Each failure after that point has to give back what was taken so far.
long CDevControl::StartUpgrade(CDvrDevice *device, int type, const char *path, NET_SDK_UpgradeCallBack callback,
                               long user, int *error)
{
    int ignored;
    int &failure = error ? *error : ignored;
    failure = 0;
    if (!device) {
        failure = NET_SDK_ERR_INVALID_HANDLE;
        return 0;
    }
    if (!path || !*path) {
        failure = NET_SDK_ERR_INVALID_ARG;
        return 0;
    }
    // Opened only to measure it, before the device is asked, so an unreadable path fails without
    // any request being sent. The channel is given the path, not this file.
    std::FILE *file = std::fopen(path, "rb");
    long size = -1;
    if (file) {
        if (std::fseek(file, 0, SEEK_END) == 0)
            size = std::ftell(file);
        std::fclose(file);
    }
    if (size < 0 || size > 0x7FFFFFFF) {
        failure = NET_SDK_ERR_SNAPSHOT_FILE;
        return 0;
    }

    receivedata_s slot;
    afk_control_channel_param_s param;
    param.callback = ControlStoreResultFunc;
    param.user = &slot;
    param.kind = kControlUpgrade;
    param.value[0] = static_cast<uint32_t>(type);
    CDvrChannel *request = device->device_open_channel(kKindControl, &param);
    if (!request) {
        failure = NET_SDK_ERR_OPEN_CHANNEL;
        return 0;
    }
    failure = AwaitControl(request, slot, kUpgradeWait_ms, true, m_wait);
    if (failure != 0)
        return 0;

    auto upgrade = std::make_shared<Upgrade>();
    // The upgrade outlives this call, so it needs its own device reference; Close gives it back.
    if (!CDvrDevice::TakeRef(device, failure))
        return 0;
    upgrade->device = device;
    upgrade->callback = callback;
    upgrade->user = user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        upgrade->handle = m_nextHandle++;
    }
    CDvrUpgradeChannel::Params params;
    params.callback = UpgradeFunc;
    params.user = upgrade.get();
    params.path = path;
    params.fileSize = static_cast<uint64_t>(size);
    auto *channel = new (std::nothrow) CDvrUpgradeChannel(device, params);
    if (!channel || !device->RegisterChannel(channel)) {
        failure = channel ? NET_SDK_ERR_OPEN_CHANNEL : NET_SDK_ERR_NO_MEMORY;
        // The channel was not registered, so it is deleted directly; delete on null does nothing.
        delete channel;
        device->device_DecRef();
        return 0;
    }
    upgrade->channel = channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_upgrades.push_back(upgrade);
    }
    // The record is already listed, so StopUpgrade can undo everything: it unlists, closes the
    // channel and drops both references.
    if (!channel->channel_set_info(0, nullptr)) {
        StopUpgrade(upgrade->handle);
        failure = NET_SDK_ERR_NO_MEMORY;
        return 0;
    }
    return upgrade->handle;
}

// Turns channel events into the state that GetUpgradeState reports and the value pair the host
// callback gets. Sending passes both values on; finished gives (0, -1) and failed (0, -2). Device
// progress sets the first value to -1, so a second value of 40 arrives as (-1, 40).
void CDevControl::UpgradeFunc(void *user, int event, int value1, int value2)
{
    auto *upgrade = static_cast<Upgrade *>(user);
    if (!upgrade)
        return;
    // The channel's close waits for this call, so the record is still there.
    switch (event) {
    case CDvrUpgradeChannel::kSending:
        upgrade->state.store(2);
        break;
    case CDvrUpgradeChannel::kFinished:
        upgrade->state.store(1);
        value1 = 0;
        value2 = -1;
        break;
    case CDvrUpgradeChannel::kFailed:
        upgrade->state.store(3);
        value1 = 0;
        value2 = -2;
        break;
    case CDvrUpgradeChannel::kDeviceProgress:
        upgrade->state.store(2);
        value1 = -1;
        break;
    default:
        return;
    }
    if (upgrade->callback)
        upgrade->callback(upgrade->device->Handle(), upgrade->handle, value1, value2, upgrade->user);
}

int CDevControl::GetUpgradeState(long handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const UpgradePtr &upgrade : m_upgrades)
        if (upgrade->handle == handle)
            return upgrade->state.load();
    return NET_SDK_ERR_INVALID_HANDLE;
}

// The channel goes first: its close waits for a running UpgradeFunc, which still uses the device,
// so the device reference may be dropped only afterwards. Fields are nulled, so a second call does
// nothing and returns true.
bool CDevControl::Close(Upgrade &upgrade)
{
    bool closed = true;
    if (upgrade.channel) {
        closed = upgrade.channel->channel_close();
        upgrade.channel->channel_decRef();
        upgrade.channel = nullptr;
    }
    if (upgrade.device) {
        upgrade.device->device_DecRef();
        upgrade.device = nullptr;
    }
    return closed;
}

// Finding and erasing are one step under the lock, so of two stops for the same handle one closes
// it and the other gets the invalid-handle error.
int CDevControl::StopUpgrade(long handle)
{
    UpgradePtr upgrade;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_upgrades.begin(); it != m_upgrades.end(); ++it) {
            if ((*it)->handle == handle) {
                upgrade = *it;
                m_upgrades.erase(it);
                break;
            }
        }
    }
    if (!upgrade)
        return NET_SDK_ERR_INVALID_HANDLE;
    // Without m_mutex: the close waits for a running host callback, and one that calls
    // GetUpgradeState would need the lock, leaving both stuck.
    return Close(*upgrade) ? 0 : NET_SDK_ERR_CLOSE_CHANNEL;
}

void CDevControl::CloseChannelOfDevice(CDvrDevice *device)
{
    // Matches are moved to a local list first, which keeps the records alive while they are closed
    // outside the lock.
    std::list<UpgradePtr> closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_upgrades.begin(); it != m_upgrades.end();) {
            if ((*it)->device == device) {
                closing.push_back(*it);
                it = m_upgrades.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const UpgradePtr &upgrade : closing)
        Close(*upgrade);
}

void CDevControl::Uninit()
{
    std::list<UpgradePtr> closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The swap leaves the member list empty, so the destructor's call after an explicit Uninit
        // finds nothing to close.
        closing.swap(m_upgrades);
    }
    for (const UpgradePtr &upgrade : closing)
        Close(*upgrade);
}
