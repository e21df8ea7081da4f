/*
 * Carries configuration reads and writes, record searches and log queries to the device as request
 * and reply exchanges. A call fills a parameter block, points it at a receivedata_s on its own
 * stack and opens a channel. The reply callback copies the answer into that slot and sets its
 * event, while Await blocks the caller, closes the channel and turns the slot into 0 or an error.
 * GetDevConfig and SetDevConfig first look the id up and follow its route, which for some ids
 * joins several exchanges into one record. Two threads use the slot, so the channel must be closed
 * before its owner returns.
 */
#include "session/DeviceConfig.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ConfigIds.h"
#include "protocol/ErrorMap.h"
#include "protocol/UserRecords.h"
#include "session/AnswerWait.h"
#include "session/ChannelParams.h"
#include "session/DvrChannel.h"
#include "session/DvrDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Reads wait this long whatever the caller asked for.
constexpr int kReadWait_ms = 8000;
// Writes made for a composite record.
constexpr int kCompositeWriteWait_ms = 2000;
// Applies to one request of FindDVRLog, which takes no wait from its caller.
constexpr int kLogPageWait_ms = 10000;

// The general record is put together from several device records: 32 bytes of device time at 0, 12
// bytes at 32, a text of up to 64 at 44, 8 bytes at 108 and 76 bytes at 116, and 116 + 76 gives
// the 192. GetGeneral and SetGeneral both depend on these offsets.
constexpr uint32_t kGeneralSize = 192;
constexpr uint32_t kChannelModeSubType = 73;
constexpr uint32_t kChannelModeSize = 2184;
constexpr uint32_t kRecordScheduleSubType = 3;
constexpr uint32_t kRecordScheduleEntry = 1360;
// A request for all channels moves the whole table, 64 * 1360 = 87040 bytes, however many channels
// the device has.
constexpr uint32_t kRecordScheduleEntries = 64;
constexpr uint32_t kRecordModeOffset = 12;

// A search time, from either form of the API's times.
template <class Time>
QueryTime ToQueryTime(const Time &t)
{
    QueryTime q;
    q.year = static_cast<uint32_t>(t.year);
    q.month = static_cast<uint32_t>(t.month);
    q.day = static_cast<uint32_t>(t.day);
    q.hour = static_cast<uint32_t>(t.hour);
    q.minute = static_cast<uint32_t>(t.minute);
    q.second = static_cast<uint32_t>(t.second);
    return q;
}

} // namespace

Cdeviceconfig::Cdeviceconfig(ReplyWait wait) : m_wait(std::move(wait)) {}

// Waits for the slot, then closes the channel: once closed, no callback can
// touch the slot any more.
int Cdeviceconfig::Await(CDvrChannel *channel, receivedata_s &slot, int wait_ms, bool checkResult,
                         const RequestKind &kind)
{
    // A negative wait counts as 0; cast to unsigned long as it is, it would become a huge one.
    CAnswerWait answer(channel, slot.event, std::max(wait_ms, 0), kind);
    const int waited = answer.Wait(static_cast<unsigned long>(std::max(wait_ms, 0)), m_wait);
    KQ_LIB::ResetEventEx(slot.event);
    // Logged out meanwhile: the wait ended with the device's connections.
    const bool loggedOut = waited != 0 && channel->Device() && channel->Device()->Closed();
    // A late reply may still write to the slot up to this close, so the slot is judged after it.
    // The reference is dropped even when the close fails, and the channel must not be used from
    // then on.
    const bool closed = channel->channel_close();
    channel->channel_decRef();
    if (!closed)
        return NET_SDK_ERR_CLOSE_CHANNEL;
    // The order of the tests decides which error wins: a failed close hides a timeout, a timeout
    // hides whatever a late reply left in the slot, and a refusal hides tooLong. A reply that the
    // device marked as good but that did not fit therefore ends as NET_SDK_ERR_INVALID_ARG.
    if (waited != 0)
        return loggedOut ? NET_SDK_ERR_INVALID_HANDLE : NET_SDK_ERR_TIMEOUT;
    if (slot.result == -1)
        return NET_SDK_ERR_NO_RESULT;
    if (checkResult && slot.result != kDeviceOk)
        return static_cast<int>(MapDeviceError(slot.result));
    return slot.tooLong ? NET_SDK_ERR_INVALID_ARG : 0;
}

// The reply is copied straight into the caller's buffer from the callback, so on a timeout the
// buffer may still have been filled before the close. Callers that must not show such leftovers
// clear it themselves, as GetDevConfig does.
int Cdeviceconfig::QueryConfig(CDvrDevice *device, uint16_t command, uint32_t subType, int channel,
                               unsigned char *buffer, uint32_t length, int *returnedLength,
                               bool wait, int wait_ms)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    if (!buffer || !returnedLength)
        return NET_SDK_ERR_INVALID_ARG;
    *returnedLength = 0;
    receivedata_s slot;
    slot.buffer = buffer;
    slot.capacity = length;
    slot.returnedLength = returnedLength;
    afk_search_channel_param_s param;
    param.callback = QueryConfigFunc;
    // Without a wait the callback gets no slot and returns at once; the slot lives on this stack
    // frame, which is gone soon after the request is sent.
    param.user = wait ? &slot : nullptr;
    param.channel = channel;
    param.querySubType = kQueryConfig;
    param.command = command;
    param.configSubType = subType;
    CDvrChannel *opened = device->device_open_channel(kKindQuery, &param);
    if (!opened)
        return NET_SDK_ERR_OPEN_CHANNEL;
    if (!wait) {
        // Nobody waits for the reply: the channel has nothing left to do.
        opened->channel_close();
        opened->channel_decRef();
        return 0;
    }
    const RequestKind kind{command, subType, channel};
    const int result = Await(opened, slot, wait_ms, true, kind);
    // Failed reads are not noted, so the device learns of a command, sub-type and channel here
    // only after it has answered them with success.
    if (result == 0)
        device->NoteAnsweredRead(kind);
    return result;
}

int Cdeviceconfig::SetupConfig(CDvrDevice *device, uint16_t command, uint32_t subType, int channel,
                               const uint8_t *data, uint32_t length, int wait_ms)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    // kCmdNoDataWrite is the one command that may go out without a record. With null data the
    // length sent is 0, whatever the caller passed.
    if ((!data || length == 0) && command != kCmdNoDataWrite)
        return NET_SDK_ERR_INVALID_ARG;
    receivedata_s slot;
    afk_config_channel_param_s param;
    param.callback = SetupConfigFunc;
    param.user = &slot;
    param.channel = channel;
    param.command = command;
    param.subType = subType;
    param.data = data;
    param.length = data ? length : 0;
    CDvrChannel *opened = device->device_open_channel(kKindConfig, &param);
    if (!opened)
        return NET_SDK_ERR_OPEN_CHANNEL;
    return Await(opened, slot, wait_ms, true, RequestKind{command, subType, channel});
}

int Cdeviceconfig::GetDevConfig(CDvrDevice *device, unsigned long id, int channel, char *buffer,
                                unsigned long length, unsigned long *returned, int wait)
{
    // The size is narrowed to 32 bits below. Where unsigned long has 64 bits, a length of
    // 0x1000000C0 would shrink to 192 and pass the size test of the general record. The buffer is
    // cleared before the device is checked, so a null device also leaves it zeroed.
    if (!buffer || !returned || length > 0xFFFFFFFFul)
        return NET_SDK_ERR_INVALID_ARG;
    *returned = 0;
    std::memset(buffer, 0, length);
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    const ConfigIdInfo *info = FindConfigId(id);
    if (!info || info->read.route == ConfigRoute::Refused)
        return -1;
    auto *bytes = reinterpret_cast<unsigned char *>(buffer);
    const auto size = static_cast<uint32_t>(length);
    int got = 0;
    int result;
    // The fixed-size routes want the exact size, not just enough room. The composite ones,
    // UserInfo and General, report the full size after a waited success, because no single reply
    // covers the whole record; the other routes report the length of the one reply. Without a wait
    // the returned length stays 0.
    switch (info->read.route) {
    case ConfigRoute::UserInfo:
        if (size != sizeof(NET_SDK_USER_MANAGER_INFO))
            return NET_SDK_ERR_INVALID_ARG;
        result = GetUserInfo(device, reinterpret_cast<NET_SDK_USER_MANAGER_INFO *>(buffer), wait != 0);
        got = result == 0 && wait ? static_cast<int>(size) : 0;
        break;
    case ConfigRoute::General:
        if (size != kGeneralSize)
            return NET_SDK_ERR_INVALID_ARG;
        result = GetGeneral(device, channel, bytes, wait != 0);
        got = result == 0 && wait ? static_cast<int>(size) : 0;
        break;
    case ConfigRoute::ChannelMode:
        if (size != kChannelModeSize)
            return NET_SDK_ERR_INVALID_ARG;
        // This record is asked for with channel -1, so the caller's channel has no effect on this
        // route.
        result = QueryConfig(device, kCmdConfigRead, kChannelModeSubType, -1, bytes, size, &got, wait != 0,
                             kReadWait_ms);
        break;
    case ConfigRoute::Ability: {
        uint16_t command = 0;
        uint32_t subType = 0;
        result = CheckAbilityMsg(id, size, command, subType);
        // A size or id that the check rejects goes back to the caller before anything is sent.
        if (result != 0)
            return result;
        result = QueryConfig(device, command, subType, channel, bytes, size, &got, wait != 0, kReadWait_ms);
        break;
    }
    default: {
        uint16_t command = 0;
        uint32_t subType = 0;
        result = CheckConfigMsg(id, size, channel, command, subType, false);
        if (result != 0)
            return result;
        result = QueryConfig(device, command, subType, channel, bytes, size, &got, wait != 0, kReadWait_ms);
        break;
    }
    }
    // A composite read may fail after some of its parts have arrived. Clearing the buffer again
    // keeps a half-filled record from reaching the caller.
    if (result != 0) {
        std::memset(buffer, 0, length);
        return result;
    }
    *returned = static_cast<unsigned long>(got);
    return 0;
}

// wait_ms counts on the default route alone; the general and channel mode records use
// kCompositeWriteWait_ms. Unlike a read, a write has no form that returns without waiting.
int Cdeviceconfig::SetDevConfig(CDvrDevice *device, unsigned long id, int channel, const char *data,
                                unsigned long length, int wait_ms)
{
    // Id 91 may come without data here; SetupConfig still decides by the command whether that is
    // allowed.
    if (!data && id != 91)
        return -1;
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    const ConfigIdInfo *info = FindConfigId(id);
    if (!info || info->write.route == ConfigRoute::Refused)
        return -1;
    if (length > 0xFFFFFFFFul)
        return NET_SDK_ERR_INVALID_ARG;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    const auto size = static_cast<uint32_t>(length);
    switch (info->write.route) {
    case ConfigRoute::General:
        if (size != kGeneralSize)
            return NET_SDK_ERR_INVALID_ARG;
        return SetGeneral(device, channel, bytes);
    case ConfigRoute::ChannelMode:
        if (size != kChannelModeSize)
            return NET_SDK_ERR_INVALID_ARG;
        return SetupConfig(device, kCmdConfigWrite, kChannelModeSubType, -1, bytes, size,
                           kCompositeWriteWait_ms);
    default: {
        uint16_t command = 0;
        uint32_t subType = 0;
        const int checked = CheckConfigMsg(id, size, channel, command, subType, true);
        if (checked != 0)
            return checked;
        return SetupConfig(device, command, subType, channel, bytes, size, wait_ms);
    }
    }
}

// Reads the three lists one after another and lets ParseListInfo put each into the same info. Each
// read has its own wait of 8000 ms, so an unresponsive device can hold the caller for much longer
// than a single read. The first failure ends the run.
int Cdeviceconfig::GetUserInfo(CDvrDevice *device, NET_SDK_USER_MANAGER_INFO *info, bool wait)
{
    struct List {
        uint16_t command;
        uint32_t scratch;
        int kind;
    } lists[] = {
        {kCmdRightList, 10240, kRightList},
        {kCmdGroupList, 20000, kGroupList},
        {kCmdUserList, 24000, kUserList},
    };
    for (const List &list : lists) {
        // Each list arrives in its raw form in a scratch buffer sized for that list; got tells the
        // parser how much of it is real.
        std::vector<unsigned char> scratch(list.scratch);
        int got = 0;
        const int result =
            QueryConfig(device, list.command, 0, -1, scratch.data(), list.scratch, &got, wait, kReadWait_ms);
        if (result != 0)
            return result;
        if (ParseListInfo(list.kind, scratch.data(), got, info) < 0)
            return -1;
    }
    return 0;
}

// Fills the record from three reads: sub-type 33 for bytes 32 to 115, sub-type 34 for 116 to 191
// and the device time for 0 to 31. With waits of 8000 ms each, they can take up to 24000 ms in
// all, apart from closing the channels. The caller must pass 192 zeroed bytes.
int Cdeviceconfig::GetGeneral(CDvrDevice *device, int channel, unsigned char *record, bool wait)
{
    unsigned char scratch[kGeneralSize] = {};
    int got = 0;
    int result =
        QueryConfig(device, kCmdConfigRead, 33, channel, scratch, sizeof scratch, &got, wait, kReadWait_ms);
    if (result != 0)
        return result;
    std::memcpy(record + 32, scratch + 32, 12);
    // The text is copied up to its first null, so bytes behind it stay zero in the record. strnlen
    // stops at 64, which keeps a text without a null inside its field.
    std::memcpy(record + 44, scratch + 44, strnlen(reinterpret_cast<char *>(scratch + 44), 64));
    std::memcpy(record + 108, scratch + 108, 8);
    result = QueryConfig(device, kCmdConfigRead, 34, channel, record + 116, 76, &got, wait, kReadWait_ms);
    if (result != 0)
        return result;
    return QueryConfig(device, kCmdDeviceTime, 0, channel, record, 32, &got, wait, kReadWait_ms);
}

// Writes the record back as two device records and leaves out the time in bytes 0 to 31, so
// changing it there has no effect.
int Cdeviceconfig::SetGeneral(CDvrDevice *device, int channel, const unsigned char *record)
{
    // Sub-type 33 is written without the 32 leading bytes that its read has. Offsets therefore
    // shift down by 32: 32 becomes 0, 44 becomes 12 and 108 becomes 76, and 12 + 64 + 8 gives 84
    // bytes.
    unsigned char first[84] = {};
    std::memcpy(first, record + 32, 12);
    std::memcpy(first + 12, record + 44, strnlen(reinterpret_cast<const char *>(record + 44), 64));
    std::memcpy(first + 76, record + 108, 8);
    const int result =
        SetupConfig(device, kCmdConfigWrite, 33, channel, first, sizeof first, kCompositeWriteWait_ms);
    // A failed first write is the answer: the second must not hide it.
    if (result != 0)
        return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return SetupConfig(device, kCmdConfigWrite, 34, channel, record + 116, 76, kCompositeWriteWait_ms);
}

int Cdeviceconfig::SetRecordMode(CDvrDevice *device, int channel, int mode)
{
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    // The schedule is read whole and written back whole, so that changing the mode leaves its
    // other bytes as the device sent them. A negative channel stands for the table of all
    // channels.
    const uint32_t size = channel < 0 ? kRecordScheduleEntry * kRecordScheduleEntries : kRecordScheduleEntry;
    std::vector<unsigned char> schedule(size);
    int got = 0;
    int result = QueryConfig(device, kCmdConfigRead, kRecordScheduleSubType, channel, schedule.data(), size,
                             &got, true, kReadWait_ms);
    if (result != 0)
        return result;
    const uint32_t entries = channel < 0
        ? std::min<uint32_t>(static_cast<uint32_t>(device->ChannelCount()), kRecordScheduleEntries)
        : 1;
    // The table may have room for more channels than the device has; entries beyond its channel
    // count go back unchanged. For the third channel, i = 2, the mode lands at 2 * 1360 + 12 =
    // 2732.
    for (uint32_t i = 0; i < entries; ++i)
        WriteLe32(schedule.data() + i * kRecordScheduleEntry + kRecordModeOffset,
                  static_cast<uint32_t>(mode));
    return SetupConfig(device, kCmdConfigWrite, kRecordScheduleSubType, channel, schedule.data(), size,
                       kCompositeWriteWait_ms);
}

int Cdeviceconfig::QueryRecordFileByName(CDvrDevice *device, const NET_SDK_FINDINFO &find,
                                         NET_SDK_FILE_DATA *files, int capacity, int *count, int wait_ms)
{
    // count is set to 0 before the device is checked, so a failed call never leaves an old count
    // behind.
    if (!files || !count || capacity < 1)
        return NET_SDK_ERR_INVALID_ARG;
    *count = 0;
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    receivedata_s slot;
    slot.buffer = reinterpret_cast<unsigned char *>(files);
    slot.capacity = static_cast<uint32_t>(capacity) * sizeof(NET_SDK_FILE_DATA);
    slot.count = count;
    afk_search_channel_param_s param;
    param.callback = QueryRecordFileInfoFunc;
    param.user = &slot;
    param.channel = find.channel;
    param.querySubType = kQueryByName;
    param.recordType = static_cast<uint32_t>(find.recordType);
    param.start = ToQueryTime(find.start);
    param.end = ToQueryTime(find.end);
    CDvrChannel *opened = device->device_open_channel(kKindQuery, &param);
    if (!opened)
        return NET_SDK_ERR_OPEN_CHANNEL;
    const int result = Await(opened, slot, wait_ms, true);
    // More files than the caller has room for: the count tells how many.
    return slot.tooLong ? NET_SDK_ERR_NO_RESULT : result;
}

// Callers describe what to look for in param; the callback and its slot are set here and replace
// whatever param held. The reply may be shorter than out, and the rest then stays zero.
int Cdeviceconfig::Search(CDvrDevice *device, afk_search_channel_param_s &param, void *out, uint32_t size,
                          int wait_ms)
{
    if (!out)
        return NET_SDK_ERR_INVALID_ARG;
    std::memset(out, 0, size);
    if (!device)
        return NET_SDK_ERR_INVALID_HANDLE;
    int got = 0;
    receivedata_s slot;
    slot.buffer = static_cast<unsigned char *>(out);
    slot.capacity = size;
    slot.returnedLength = &got;
    param.callback = QueryConfigFunc;
    param.user = &slot;
    CDvrChannel *opened = device->device_open_channel(kKindQuery, &param);
    if (!opened)
        return NET_SDK_ERR_OPEN_CHANNEL;
    const int result = Await(opened, slot, wait_ms, true);
    if (result != 0)
        std::memset(out, 0, size);
    return result;
}

int Cdeviceconfig::QueryRecordFileByTime(CDvrDevice *device, const NET_SDK_SearchByTime &find,
                                         NET_SDK_SearchByTimeResult *out, int wait_ms)
{
    afk_search_channel_param_s param;
    param.channel = find.channel;
    param.querySubType = kQueryByTime;
    param.recordType = static_cast<uint32_t>(find.recordType);
    param.start = ToQueryTime(find.start);
    param.end = ToQueryTime(find.end);
    param.finalWord = static_cast<uint32_t>(find.condition);
    return Search(device, param, out, sizeof *out, wait_ms);
}

int Cdeviceconfig::QueryLog(CDvrDevice *device, const NET_SDK_LogSearchCondition &condition,
                            NET_SDK_LogList *list, int wait_ms)
{
    afk_search_channel_param_s param;
    param.querySubType = kQueryLog;
    param.logType = static_cast<uint32_t>(condition.type);
    param.logPosition = static_cast<uint32_t>(condition.position);
    param.start = ToQueryTime(condition.start);
    param.end = ToQueryTime(condition.end);
    return Search(device, param, list, sizeof *list, wait_ms);
}

// condition is a copy, so moving its position does not show in the caller's. If a query fails,
// list is cleared again and holds no partial result.
int Cdeviceconfig::FindDVRLog(CDvrDevice *device, NET_SDK_LogSearchCondition condition, NET_SDK_LogList *list)
{
    constexpr int kPage = 128;
    if (!list)
        return NET_SDK_ERR_INVALID_ARG;
    std::memset(list, 0, sizeof *list);
    std::vector<NET_SDK_LogList> work(1);
    NET_SDK_LogList &page = work.front();
    for (;;) {
        const int result = QueryLog(device, condition, &page, kLogPageWait_ms);
        if (result != 0) {
            std::memset(list, 0, sizeof *list);
            return result;
        }
        const int room = kPage - list->count;
        // A page that reports more entries than list has room for is cut to that room, which keeps
        // the copy within the 128 entries.
        const int taken = std::min(page.count, room);
        std::memcpy(&list->entries[list->count], page.entries,
                    static_cast<size_t>(taken) * sizeof page.entries[0]);
        list->count += taken;
        if (list->count >= kPage || page.count < kPage || page.count == 0)
            return 0;
        condition.position = page.entries[page.count - 1].nextPosition;
    }
}

int Cdeviceconfig::SearchDeviceByRemote(CDvrDevice *device, int protocol,
                                        NET_SDK_SearchByRemote_DeviceAll *out, int wait_ms)
{
    afk_search_channel_param_s param;
    param.querySubType = kQueryRemoteSearch;
    param.searchProtocol = static_cast<uint32_t>(protocol);
    return Search(device, param, out, sizeof *out, wait_ms);
}

// Runs while the caller sits in Await. Returns 1 if the reply was taken and -1 if not, but with a
// slot it sets the event either way, so a reply that does not fit ends the wait at once instead of
// running into the timeout.
int Cdeviceconfig::QueryConfigFunc(CDvrChannel *, unsigned char *data, int length, int *result, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    slot->result = result ? *result : -1;
    int taken = -1;
    // The negative test must come first: cast to uint32_t, a length of -1 would become 4294967295.
    // An empty reply with data is taken and reports length 0.
    if (slot->buffer && data && length >= 0 && static_cast<uint32_t>(length) <= slot->capacity) {
        if (slot->returnedLength)
            *slot->returnedLength = length;
        std::memcpy(slot->buffer, data, static_cast<size_t>(length));
        taken = 1;
    } else if (length > 0) {
        slot->tooLong = true;
    }
    // The event is set last, since the waiting thread may read the slot as soon as it wakes.
    KQ_LIB::SetEventEx(slot->event);
    return taken;
}

int Cdeviceconfig::SetupConfigFunc(CDvrChannel *, unsigned char *data, int length, int *, void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    // A write is answered with a little-endian result code in the first four bytes. A shorter
    // answer leaves the slot's result as it was, and Await then judges that value.
    if (data && length >= 4)
        slot->result = static_cast<int>(ReadLe32(data));
    KQ_LIB::SetEventEx(slot->event);
    return 1;
}

int Cdeviceconfig::QueryRecordFileInfoFunc(CDvrChannel *, unsigned char *data, int length, int *result,
                                           void *user)
{
    auto *slot = static_cast<receivedata_s *>(user);
    if (!slot)
        return -1;
    slot->result = result ? *result : -1;
    int taken = -1;
    if (data && length >= 4) {
        const uint32_t files = ReadLe32(data);
        const uint32_t bytes = files * sizeof(NET_SDK_FILE_DATA);
        // The reply is a 32-bit number of files followed by their records, and its length must
        // match that number exactly or nothing is taken from it.
        if (static_cast<uint32_t>(length) - 4 == bytes) {
            // The count is stored before the room is checked, so the caller learns the number of
            // files even when they do not fit and none is copied.
            if (slot->count)
                *slot->count = static_cast<int>(files);
            if (bytes <= slot->capacity) {
                if (slot->buffer && bytes)
                    std::memcpy(slot->buffer, data + 4, bytes);
                taken = 1;
            } else {
                slot->tooLong = true;
            }
        }
    }
    KQ_LIB::SetEventEx(slot->event);
    return taken;
}
