/*
 * Keeps the running talks as records in one list, at most one for a device. StartTalk lists its
 * record as opening, then opens the talk channel and sends the control request without the lock,
 * and at last makes the talk usable or takes it out again. TalkSendData and StopTalk pass over a
 * record still opening. A talk ends in two steps: its record leaves the list, then Close shuts the
 * channel and drops the device reference. Device audio comes in through TalkFunc, which gets the
 * record as a raw pointer.
 */
#include "session/Talk.h"

#include "session/ControlReply.h"
#include "session/DvrDevice.h"
#include "session/DvrTalkChannel.h"
#include "session/FamilyList.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kTalkWait_ms = 5000;

} // namespace

// The talk channel holds a plain pointer to this, so a shared reference must be kept until the
// channel is closed.
struct CTalk::Record {
    long handle = 0;
    CDvrDevice *device = nullptr; // a reference while the talk lives
    CDvrChannel *channel = nullptr;
    NET_SDK_VoiceDataCallBack callback = nullptr;
    long user = 0;
    bool opening = true;   // under the talk mutex
    bool abandoned = false; // its device logged out while it started
};

CTalk::~CTalk()
{
    CloseAll();
}

long CTalk::StartTalk(CDvrDevice *device, NET_SDK_VoiceDataCallBack callback, long user, int *error)
{
    int ignored;
    int &failure = error ? *error : ignored;
    // Cleared first, because a device that already talks and a control request that cannot be
    // opened both leave it at 0.
    failure = 0;
    if (!CDvrDevice::TakeRef(device, failure))
        return 0;
    auto record = std::make_shared<Record>();
    record->device = device;
    record->callback = callback;
    record->user = user;
    {
        // The start's waits run outside the lock: one device's start never
        // holds up the others' talk.
        std::lock_guard<std::mutex> lock(m_mutex);
        // The test and the insertion share one lock, so two starts for the same device cannot both
        // pass. Records still opening count too.
        if (std::any_of(m_talks.begin(), m_talks.end(), [device](const RecordPtr &r) { return r->device == device; })) {
            device->device_DecRef();
            return 0;
        }
        // Handles start at 1, which leaves 0 free to mean failure.
        record->handle = m_nextHandle++;
        m_talks.push_back(record);
    }

    afk_talk_channel_param_s talk;
    talk.callback = TalkFunc;
    // Audio may arrive before StartTalk returns, so handle, callback and user are filled in before
    // the channel is opened.
    talk.user = record.get();
    record->channel = device->device_open_channel(kKindTalk, &talk);
    if (!record->channel) {
        failure = talk.error == NET_SDK_ERR_NO_MEMORY ? NET_SDK_ERR_NO_MEMORY : NET_SDK_ERR_OPEN_CHANNEL;
    } else {
        receivedata_s slot;
        afk_control_channel_param_s request;
        request.callback = ControlStoreResultFunc;
        request.user = &slot;
        request.kind = kControlTalk;
        CDvrChannel *control = device->device_open_channel(kKindControl, &request);
        // Any answer starts the talk; a request that could not be opened counts as started.
        if (control)
            failure = AwaitControl(control, slot, kTalkWait_ms, false);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Settled in one locked step: afterwards the talk is either usable by its handle or out of
        // the list. Removing a record that is no longer listed does nothing.
        record->opening = false;
        if (failure == 0 && record->abandoned)
            failure = NET_SDK_ERR_INVALID_HANDLE;
        if (failure != 0)
            m_talks.remove(record);
    }
    if (failure != 0) {
        Close(*record);
        return 0;
    }
    return record->handle;
}

// Call it without m_mutex held: channel_close waits for a running callback, and one that calls
// TalkSendData would wait for that mutex in turn. The channel goes first, while the reference
// still keeps the device. Clearing the pointers makes a later second call do nothing.
void CTalk::Close(Record &record)
{
    if (record.channel) {
        record.channel->channel_close();
        record.channel->channel_decRef();
        record.channel = nullptr;
    }
    if (record.device) {
        record.device->device_DecRef();
        record.device = nullptr;
    }
}

int CTalk::TalkSendData(long handle, const char *data, long length)
{
    // The longest block accepted is 2147483647 - 20 = 2147483627 bytes, so the cast to int below
    // loses nothing.
    if (!data || length <= 0 || length > INT32_MAX - 20)
        return NET_SDK_ERR_INVALID_ARG;
    RecordPtr record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const RecordPtr &r : m_talks)
            if (r->handle == handle && !r->opening)
                record = r;
    }
    if (!record)
        return NET_SDK_ERR_INVALID_HANDLE;
    CDvrTalkChannel::AudioBlock block{reinterpret_cast<const uint8_t *>(data), static_cast<int>(length)};
    return record->channel->channel_set_info(0, &block) ? static_cast<int>(length) : 0;
}

int CTalk::StopTalk(long handle)
{
    RecordPtr record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_talks.begin(), m_talks.end(),
                               [handle](const RecordPtr &r) { return r->handle == handle && !r->opening; });
        if (it == m_talks.end())
            return -1;
        record = *it;
        // Erased under the lock, so of two stops for one handle only one closes the talk and the
        // other gets -1.
        m_talks.erase(it);
    }
    Close(*record);
    return 0;
}

int CTalk::SetTalkMode(CDvrDevice *device, const NET_SDK_AudioInFormatConfig *format)
{
    if (!device || !format)
        return NET_SDK_ERR_INVALID_ARG;
    AudioInFormatConfig config;
    for (int i = 0; i < 4; ++i)
        config.value[i] = format->value[i];
    device->SetTalkFormat(config);
    return 0;
}

void CTalk::CloseChannelOfDevice(CDvrDevice *device)
{
    for (const RecordPtr &record : TakeEntriesOfDevice(m_mutex, m_talks, device))
        Close(*record);
}

void CTalk::CloseAll()
{
    CloseChannelOfDevice(nullptr);
}

int CTalk::TalkFunc(CDvrChannel *, unsigned char *data, int length, int *, void *user)
{
    auto *record = static_cast<Record *>(user);
    if (!record || !data || length <= 0)
        return -1;
    // The channel's close waits for this call, so the record is still there.
    if (record->callback)
        record->callback(record->handle, reinterpret_cast<char *>(data), length, 1, record->user);
    return 0;
}
