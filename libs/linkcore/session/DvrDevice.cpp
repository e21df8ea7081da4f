/*
 * Owns the connections of a device session and the register of its open channels, and picks the
 * reads that test whether the device still answers. Opening a channel gives it a new request id,
 * registers it and then sends its frame; a reply finds it again by kind and key. Closing stops
 * checks, heartbeat and connections before it wakes the waiting callers, and the destructor
 * deletes the connections before it releases channels. The check state under m_checkMutex records
 * which reads are awaited, given up or answered, so that a check avoids a read the device already
 * owes.
 */
#include "session/DvrDevice.h"

#include "protocol/ByteOrder.h"
#include "protocol/CommandCodes.h"
#include "protocol/ConfigRecords.h"
#include "request/PackSenddata.h"
#include "session/DvrConfigChannel.h"
#include "session/DvrSearchChannel.h"
#include "session/ReplyDispatcher.h"
#include "transport/TcpSocket.h"

#include <mortar/ReadWriteMutexLock.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace {

int ClampedChannelCount(const DvrDeviceInfo &info)
{
    // Added in 64 bits so that large counts reach the cap: in 32 bits 0xFFFFFFFF plus 2 would wrap
    // to 1.
    const uint64_t total = static_cast<uint64_t>(info.words[1]) + info.words[7];
    return static_cast<int>(std::min<uint64_t>(total, CDvrDevice::kMaxChannels));
}

// The reads a check may be, in the order they are tried: reads of every
// login, which change nothing. The first is asked too when the device
// answered none of them.
constexpr RequestKind kCheckReadKinds[] = {
    {kCmdDeviceInfo, 0, -1},
    {kCmdChannelNameRead, 36, -1},
};

} // namespace

CDvrDevice::CDvrDevice(long handle, const DvrDeviceInfo &info, CTcpSocket *mainConnection,
                       const char *address, int port, const char *user,
                       DisconnectCallback callback, void *callbackUser)
    : m_handle(handle), m_info(info), m_main(mainConnection), m_disconnectCallback(callback),
      m_disconnectUser(callbackUser), m_address(address ? address : ""), m_port(port),
      m_channelCount(ClampedChannelCount(info))
{
    if (user)
        std::strncpy(m_user, user, sizeof m_user - 1);
    // One empty entry per channel number. The table size is the bound that GetChannel and
    // RegisterChannel test a number against, so a device with 0 channels has no valid number.
    m_live.entries.assign(static_cast<size_t>(m_channelCount), nullptr);
    m_download.entries.assign(static_cast<size_t>(m_channelCount), nullptr);
    m_playback.entries.assign(static_cast<size_t>(m_channelCount), nullptr);
    KQ_LIB::CreateEventEx(m_replyEvent, 1, 0);
}

CDvrDevice::~CDvrDevice()
{
    StopHeartbeatThread();
    // Connections first: their threads may be delivering to a channel.
    std::vector<CTcpSocket *> connections;
    {
        std::lock_guard<std::mutex> lock(m_subConnMutex);
        for (CTcpSocket *&sub : m_liveSubConn) {
            connections.push_back(sub);
            sub = nullptr;
        }
        connections.push_back(std::exchange(m_downloadSubConn, nullptr));
        connections.push_back(std::exchange(m_talkSubConn, nullptr));
    }
    connections.push_back(m_main);
    for (CTcpSocket *connection : connections) {
        if (connection) {
            // Detached before the disconnect, so that the teardown made here is not reported back
            // to this device through the connection's callbacks.
            Detach(connection);
            connection->Disconnect();
            delete connection;
        }
    }
    // Out of the query list before the list lets go of its entries.
    EndChecks();
    // Registration takes no reference of its own. A channel still found here was not closed, so
    // the reference it was created with, which its closer would have released, is released now.
    for (ChannelTable *table : {&m_live, &m_download, &m_playback})
        for (CDvrChannel *&channel : table->entries)
            if (CDvrChannel *c = std::exchange(channel, nullptr))
                c->channel_decRef();
    for (ChannelList *list : {&m_query, &m_config, &m_control}) {
        for (CDvrChannel *channel : list->entries)
            channel->channel_decRef();
        list->entries.clear();
    }
    for (ChannelSlot *slot : {&m_upgrade, &m_alarm, &m_talk, &m_reserved})
        if (CDvrChannel *c = std::exchange(slot->entry, nullptr))
            c->channel_decRef();
    if (m_snapshot)
        m_snapshot->channel_decRef();
    KQ_LIB::CloseEventEx(m_replyEvent);
}

int CDvrDevice::device_AddRef()
{
    return m_refs.tryRef();
}

// On true the caller holds a reference and has to return it with device_DecRef. The error is
// written only on failure, for a null device as for one already being destroyed.
bool CDvrDevice::TakeRef(CDvrDevice *device, int &error)
{
    if (device && device->device_AddRef())
        return true;
    error = NET_SDK_ERR_INVALID_HANDLE;
    return false;
}

int CDvrDevice::device_DecRef()
{
    const int count = m_refs.deref();
    if (count == 0)
        delete this;
    return count;
}

// TableOf, ListOf and SlotOf split the kinds between them: tables indexed by channel number, lists
// searched by request id, and slots for a single channel. A kind belongs to one of the three at
// most, so callers try them in turn, and a kind unknown to all of them ends as not found or not
// registered.
CDvrDevice::ChannelTable *CDvrDevice::TableOf(int kind)
{
    switch (kind) {
    case kKindLive:
        return &m_live;
    case kKindDownload:
        return &m_download;
    case kKindPlayback:
        return &m_playback;
    default:
        return nullptr;
    }
}

CDvrDevice::ChannelList *CDvrDevice::ListOf(int kind)
{
    switch (kind) {
    case kKindQuery:
        return &m_query;
    case kKindConfig:
        return &m_config;
    case kKindControl:
        return &m_control;
    default:
        return nullptr;
    }
}

CDvrDevice::ChannelSlot *CDvrDevice::SlotOf(int kind)
{
    switch (kind) {
    case kKindUpgrade:
        return &m_upgrade;
    case kKindAlarm:
        return &m_alarm;
    case kKindTalk:
        return &m_talk;
    case kKindReserved:
        return &m_reserved;
    default:
        return nullptr;
    }
}

// Hands out the channel with a reference the caller must release, or null. The reference is taken
// while the lock is held: removechannel needs the same lock for writing, so a closer cannot unlink
// and delete the channel between the find and the count. A channel whose count has already reached
// 0 is treated as absent.
CDvrChannel *CDvrDevice::GetChannel(int kind, uint32_t key, uint32_t subType)
{
    CDvrChannel *found = nullptr;
    if (ChannelTable *table = TableOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(table->lock, false);
        if (key < table->entries.size())
            found = table->entries[key];
        if (found && !found->channel_addRef())
            found = nullptr;
    } else if (ChannelList *list = ListOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(list->lock, false);
        for (CDvrChannel *channel : list->entries) {
            bool match;
            // A control reply with key 42 belongs to request 41. The subtraction is unsigned, so
            // key 0 matches the request id 0xFFFFFFFF and the match survives a wrapped counter.
            if (kind == kKindControl) // a control reply carries the request id plus one
                match = channel->RequestId() == key - 1;
            else if (kind == kKindQuery)
                match = channel->RequestId() == key &&
                        static_cast<uint32_t>(channel->QuerySubType()) == subType;
            else
                match = channel->RequestId() == key;
            if (match && channel->channel_addRef()) {
                found = channel;
                break;
            }
        }
    } else if (ChannelSlot *slot = SlotOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(slot->lock, false);
        found = slot->entry;
        if (found && !found->channel_addRef())
            found = nullptr;
    }
    return found;
}

bool CDvrDevice::device_channel_is_opened(int kind, int channelNumber)
{
    {
        // An entry in the reserved slot makes every kind count as open. This is the part
        // device_open_channel relies on: it passes channel number -1, which skips the live lookup
        // below.
        KQ_LIB::CReadWriteMutexLock lock(m_reserved.lock, false);
        if (m_reserved.entry)
            return true;
    }
    if (kind != kKindLive || channelNumber < 0)
        return false;
    CDvrChannel *open = GetChannel(kKindLive, static_cast<uint32_t>(channelNumber), 0);
    if (!open)
        return false;
    // The reference was taken only to look, so it is returned at once; otherwise the channel could
    // not be deleted after its close.
    open->channel_decRef();
    return true;
}

// Links the channel without taking a reference. It fails for a channel number outside the table,
// for a table entry or slot already in use and for an unknown kind; lists take each channel given
// to them and do not look for duplicates.
bool CDvrDevice::RegisterChannel(CDvrChannel *channel)
{
    if (!channel)
        return false;
    const int kind = channel->Kind();
    if (ChannelTable *table = TableOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(table->lock, true);
        const int number = channel->ChannelNumber();
        if (number < 0 || static_cast<size_t>(number) >= table->entries.size() ||
            table->entries[static_cast<size_t>(number)])
            return false;
        table->entries[static_cast<size_t>(number)] = channel;
        return true;
    }
    if (ChannelList *list = ListOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(list->lock, true);
        list->entries.push_back(channel);
        return true;
    }
    if (ChannelSlot *slot = SlotOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(slot->lock, true);
        if (slot->entry)
            return false;
        slot->entry = channel;
        return true;
    }
    return false;
}

void CDvrDevice::removechannel(CDvrChannel *channel)
{
    if (!channel)
        return;
    const int kind = channel->Kind();
    // A live or talk channel's connection leaves its slot before the channel
    // leaves its table: an opening that finds the channel gone finds no old
    // connection to reuse either.
    CTcpSocket *dropped = TakeSubConnection(channel);
    // Entries are compared by pointer, so a late or repeated removal leaves a newer channel in the
    // same place alone. Only the link goes: the caller still has its reference to release.
    if (ChannelTable *table = TableOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(table->lock, true);
        for (CDvrChannel *&entry : table->entries)
            if (entry == channel)
                entry = nullptr;
    } else if (ChannelList *list = ListOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(list->lock, true);
        list->entries.remove(channel);
    } else if (ChannelSlot *slot = SlotOf(kind)) {
        KQ_LIB::CReadWriteMutexLock lock(slot->lock, true);
        if (slot->entry == channel)
            slot->entry = nullptr;
    }
    // Closed outside the locks: its thread may be delivering to this device.
    if (dropped) {
        Detach(dropped);
        dropped->Disconnect();
        delete dropped;
    }
}

// Takes over the channel's first reference. On success the same pointer comes back with it; on
// failure the channel has been released here and null is returned, so the caller must not touch it
// again.
CDvrChannel *CDvrDevice::RegisterAndSend(CDvrChannel *channel, const std::vector<uint8_t> &frame)
{
    // Registered before the request leaves: a fast device cannot answer into
    // the void.
    if (!RegisterChannel(channel)) {
        channel->channel_decRef();
        return nullptr;
    }
    if (!SendFrame(this, frame)) {
        channel->channel_close();
        channel->channel_decRef();
        return nullptr;
    }
    return channel;
}

CDvrChannel *CDvrDevice::OpenQuery(const afk_search_channel_param_s &param)
{
    switch (param.querySubType) {
    case kQueryByName:
        // With 16 channels this accepts 0 to 15 and, beside them, 255.
        if (!(param.channel == 255 || (param.channel >= 0 && param.channel < m_channelCount)))
            return nullptr;
        break;
    case kQueryLog:
    case kQueryConfig:
    case kQueryByTime:
    case kQueryRemoteSearch:
        break;
    default:
        return nullptr;
    }
    auto *channel = new (std::nothrow) CDvrSearchChannel(this, param);
    if (!channel)
        return nullptr;
    // The same id goes into the channel's keys and into the frame; the reply is matched to the
    // channel by it.
    const uint32_t id = NextRequestId();
    const uint32_t session = SessionId();
    channel->SetKeys(param.channel, id, param.querySubType);
    Frame frame;
    switch (param.querySubType) {
    case kQueryByName:
        frame = CPackSenddata::BuildFindRecordByName(session, id, param.channel, param.recordType,
                                                     param.start, param.end);
        break;
    case kQueryLog:
        frame = CPackSenddata::BuildQueryLog(session, id, param.logType, param.logPosition,
                                             param.start, param.end);
        break;
    case kQueryConfig:
        frame = CPackSenddata::BuildQueryConfig(session, id, param.command, param.configSubType,
                                                param.channel);
        break;
    case kQueryByTime:
        frame = CPackSenddata::BuildFindRecordByTime(session, id, param.channel, param.recordType,
                                                     param.start, param.end, param.finalWord);
        break;
    // The first switch has refused unknown sub-types, so only kQueryRemoteSearch arrives here. A
    // new sub-type must be added to both switches, or it would be sent as a device search.
    default:
        frame = CPackSenddata::BuildSearchDevice(session, id, param.searchProtocol);
        break;
    }
    return RegisterAndSend(channel, frame);
}

CDvrChannel *CDvrDevice::OpenConfigWrite(const afk_config_channel_param_s &param)
{
    if (param.type != 5)
        return nullptr;
    auto *channel = new (std::nothrow) CDvrConfigChannel(this, param);
    if (!channel)
        return nullptr;
    const uint32_t id = NextRequestId();
    channel->SetKeys(param.channel, id, -1);
    ConfigWriteRequest request;
    request.session = SessionId();
    request.requestId = id;
    request.command = param.command;
    request.subType = param.subType;
    request.channel = param.channel;
    request.data = param.data;
    request.length = param.length;
    request.deviceChannels = m_channelCount;
    const Frame frame = BuildConfigWrite(request);
    // An empty frame means the write could not be built. The channel is not registered yet, so
    // releasing its reference is enough and no close is needed.
    if (frame.empty()) {
        channel->channel_decRef();
        return nullptr;
    }
    return RegisterAndSend(channel, frame);
}

// The kind alone decides what param is cast to, and nothing checks it: the caller must pass the
// structure that belongs to the kind. Null is returned for a missing param, an unknown kind or an
// occupied reserved slot.
CDvrChannel *CDvrDevice::device_open_channel(int kind, void *param)
{
    if (!param || device_channel_is_opened(kind, -1))
        return nullptr;
    switch (kind) {
    case kKindQuery:
        return OpenQuery(*static_cast<const afk_search_channel_param_s *>(param));
    case kKindConfig:
        return OpenConfigWrite(*static_cast<const afk_config_channel_param_s *>(param));
    case kKindLive:
        return OpenLive(*static_cast<afk_media_channel_param_s *>(param));
    case kKindControl:
        return OpenControl(*static_cast<const afk_control_channel_param_s *>(param));
    case kKindTalk:
        return OpenTalk(*static_cast<afk_talk_channel_param_s *>(param));
    case kKindAlarm:
        return OpenAlarm(*static_cast<const afk_alarm_channel_param_s *>(param));
    case kKindDownload:
    case kKindPlayback:
        return OpenFileChannel(kind, *static_cast<const afk_download_channel_param_s *>(param));
    default:
        return nullptr;
    }
}

AudioInFormatConfig CDvrDevice::TalkFormat() const
{
    std::lock_guard<std::mutex> lock(m_talkFormatMutex);
    return m_talkFormat;
}

void CDvrDevice::SetTalkFormat(const AudioInFormatConfig &format)
{
    std::lock_guard<std::mutex> lock(m_talkFormatMutex);
    m_talkFormat = format;
}

// The text starts at word 8 and may fill the remaining words except their last byte, so one
// without a terminator still ends inside the record. The output needs room for the terminator: 10
// characters fit a capacity of 11, while a capacity of 10 gives an empty string and -1.
int CDvrDevice::DeviceText(char *out, size_t capacity) const
{
    if (!out || capacity == 0)
        return -1;
    const char *text = reinterpret_cast<const char *>(&m_info.words[8]);
    const size_t field = sizeof m_info.words - 8 * sizeof m_info.words[0];
    const size_t length = strnlen(text, field - 1);
    if (length >= capacity) {
        out[0] = '\0';
        return -1;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return static_cast<int>(length);
}

bool CDvrDevice::SendFrame(CDvrDevice *device, const std::vector<uint8_t> &frame)
{
    return device && CPackSenddata::Send(device->MainTransport(), frame);
}

void CDvrDevice::SendHeartbeat()
{
    if (m_main)
        m_main->Heartbeat();
}

void CDvrDevice::SetKeepLifePacket()
{
    if (!m_main)
        return;
    const Frame frame = CPackSenddata::BuildKeepAlive(SessionId());
    m_main->SetKeepLife(frame.data(), static_cast<int>(frame.size()), 20);
}

void CDvrDevice::Detach(CTcpSocket *connection)
{
    if (connection)
        connection->SetCallBack(nullptr, nullptr, nullptr, nullptr);
}

// Disconnects the connections but neither deletes them nor empties their slots; that is left to
// removechannel and the destructor. Afterwards it sets the results and events that callers may be
// waiting on, so that they do not sit out their timeouts on a closed device.
void CDvrDevice::device_close()
{
    EndChecks();
    StopHeartbeatThread();
    std::vector<CTcpSocket *> connections;
    {
        std::lock_guard<std::mutex> lock(m_subConnMutex);
        for (CTcpSocket *sub : m_liveSubConn)
            connections.push_back(sub);
        connections.push_back(m_downloadSubConn);
        connections.push_back(m_talkSubConn);
    }
    connections.push_back(m_main);
    for (CTcpSocket *connection : connections) {
        if (connection) {
            Detach(connection);
            connection->Disconnect();
        }
    }
    // The flag first: a claim that resets the event after this still sees it.
    m_closed.store(true);
    SetSubConnResult(-1);
    SetTalkResult(-1);
    KQ_LIB::SetEventEx(m_replyEvent);
    // WatchClose tests the closed flag under this mutex. A watcher is therefore either in the list
    // by now and gets its event set, or comes later and is refused; none is missed in between.
    std::lock_guard<std::mutex> lock(m_closeWatchMutex);
    for (KQ_LIB::COSEvent *event : m_closeWatchers)
        KQ_LIB::SetEventEx(*event);
}

// Only the address of the event is kept, so it must outlive its entry. On false nothing was added,
// and the caller has to treat the device as closed without waiting.
bool CDvrDevice::WatchClose(KQ_LIB::COSEvent &event)
{
    std::lock_guard<std::mutex> lock(m_closeWatchMutex);
    if (m_closed.load())
        return false;
    m_closeWatchers.push_back(&event);
    return true;
}

// Once this returns device_close no longer touches the event through this entry, so its owner may
// destroy it. An event that was not added is ignored.
void CDvrDevice::UnwatchClose(KQ_LIB::COSEvent &event)
{
    std::lock_guard<std::mutex> lock(m_closeWatchMutex);
    auto found = std::find(m_closeWatchers.begin(), m_closeWatchers.end(), &event);
    if (found != m_closeWatchers.end())
        m_closeWatchers.erase(found);
}

// Called with m_checkMutex held. Without exact the channel is ignored: a channel name read for
// channel 3 counts as the same kind of read when something is owed, but only one with channel -1
// shows that the check's own read gets answered.
CDvrDevice::CheckRead *CDvrDevice::CheckReadOf(const RequestKind &kind, bool exact)
{
    static_assert(std::size(kCheckReadKinds) == kCheckReads, "one state per read");
    for (size_t i = 0; i < kCheckReads; ++i) {
        const RequestKind &read = kCheckReadKinds[i];
        if (read.command == kind.command && read.subType == kind.subType && (!exact || read.channel == kind.channel))
            return &m_checkReads[i];
    }
    return nullptr;
}

// Pairs with EndOwed. While the count is above 0 AskStillAnswering does not choose this read, as a
// second one could hang behind the first.
void CDvrDevice::BeginOwed(const RequestKind &kind)
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    if (CheckRead *read = CheckReadOf(kind, false))
        ++read->waiting;
}

void CDvrDevice::EndOwed(const CDvrChannel &channel, const RequestKind &kind, bool answered, uint64_t token)
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    if (CheckRead *read = CheckReadOf(kind, false)) {
        --read->waiting;
        read->givenUp = !answered;
    }
    // Remembered for each kind of request, not just for the check reads, because a late answer to
    // any of them shows that the device still answers.
    if (!answered && !m_checksEnded)
        RememberGivenUpLocked({channel.Kind(), channel.RequestId(), kind, token});
}

void CDvrDevice::RememberGivenUpLocked(const GivenUp &given)
{
    const uint64_t key = GivenUpKey(given.kind, given.requestId);
    // The same id again after the counter wrapped: the older one can no
    // longer be told apart.
    const auto same = m_givenUpByKey.find(key);
    if (same != m_givenUpByKey.end())
        ForgetGivenUpLocked(same->second);
    // The list is in order of age, so its front is the oldest. Dropping that one first keeps the
    // size at kMaxGivenUp or below after the insertion.
    if (m_givenUp.size() >= kMaxGivenUp)
        ForgetGivenUpLocked(m_givenUp.begin());
    m_givenUp.push_back(given);
    m_givenUpByKey.emplace(key, std::prev(m_givenUp.end()));
    m_givenUpCount.store(m_givenUp.size());
}

void CDvrDevice::ForgetGivenUpLocked(std::list<GivenUp>::iterator given)
{
    // Under the lock, so that every reply noted after this is matched there.
    if (m_main)
        m_main->ForgetGivenUp(given->token, GivenUpKey(given->kind, given->requestId));
    // The map entry goes first: its key is computed from the list entry that the next line
    // destroys.
    m_givenUpByKey.erase(GivenUpKey(given->kind, given->requestId));
    m_givenUp.erase(given);
    m_givenUpCount.store(m_givenUp.size());
}

void CDvrDevice::NoteAnsweredRead(const RequestKind &kind)
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    if (CheckRead *read = CheckReadOf(kind, true))
        read->answered = true;
}

void CDvrDevice::NoteReply(int kind, uint32_t key)
{
    // A control reply carries the request id plus one.
    SettleGivenUp(kind, kind == kKindControl ? key - 1 : key, true);
}

void CDvrDevice::AnsweredAsGivenUp(const CDvrChannel &channel)
{
    // Its reply was noted already: no answer of its own.
    SettleGivenUp(channel.Kind(), channel.RequestId(), false);
}

void CDvrDevice::SettleGivenUp(int kind, uint32_t requestId, bool anyAnswer)
{
    // Tested without the mutex because replies pass through here: when nothing is given up or
    // forgotten, a reply costs no lock.
    if (m_givenUpCount.load() == 0 && !(anyAnswer && m_main && m_main->ForgottenGivenUp() != 0))
        return;
    std::lock_guard<std::mutex> lock(m_checkMutex);
    const uint64_t key = GivenUpKey(kind, requestId);
    const auto found = m_givenUpByKey.find(key);
    if (found == m_givenUpByKey.end()) {
        // Perhaps the late answer of a forgotten give-up; a reply to nothing
        // given up on settles nothing.
        if (anyAnswer && m_main && m_main->ForgottenGivenUp() != 0)
            m_main->ForgottenAnswer(key);
        return;
    }
    // A copy, since the list entry is erased below while its token is still needed at the end.
    const GivenUp late = *found->second;
    if (CheckRead *read = CheckReadOf(late.what, false))
        read->givenUp = false;
    if (CheckRead *read = CheckReadOf(late.what, true))
        read->answered = true;
    m_givenUp.erase(found->second);
    m_givenUpByKey.erase(found);
    m_givenUpCount.store(m_givenUp.size());
    // It settles the forgotten ones too.
    if (m_main)
        m_main->LateAnswer(late.token);
}

// Counts the running check as given up. Number 0 means there is none, and an answered check has
// already lowered its waiting count, so both are left alone. Without a stored channel there is no
// request id to recognise a late answer by, and only the state of the read changes.
void CDvrDevice::DropCheckLocked()
{
    if (m_check.number == 0 || m_check.answered)
        return;
    CheckRead &state = m_checkReads[m_check.read];
    --state.waiting;
    state.givenUp = true;
    if (m_check.channel)
        RememberGivenUpLocked({kKindQuery, m_check.channel->RequestId(), kCheckReadKinds[m_check.read],
                               m_main ? m_main->CheckGivenUp() : 0});
}

// Picks a read under m_checkMutex, closes the check it replaces, sends the new one and then stores
// its channel under the mutex again. Closing and sending happen without the mutex: the answer
// callback takes it in CheckAnswered, and a close waits for that callback, so holding it would
// deadlock.
void CDvrDevice::AskStillAnswering(uint64_t check)
{
    constexpr size_t kNone = kCheckReads;
    size_t read = kNone;
    bool anyAnswerEnds = false;
    CDvrChannel *replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_checkMutex);
        if (m_checksEnded)
            return;
        for (size_t i = 0; i < kCheckReads && read == kNone; ++i) {
            const CheckRead &state = m_checkReads[i];
            // Silence says something about the device only for a read it has answered before and
            // does not owe to anyone now.
            if (state.answered && !state.givenUp && state.waiting == 0)
                read = i;
        }
        // None answered that the device does not owe now: the device
        // information, which any answer ends, unless it is owed too.
        if (read == kNone && m_checkReads[0].waiting == 0 && !m_checkReads[0].givenUp) {
            read = 0;
            anyAnswerEnds = true;
        }
        if (read != kNone) {
            // Must come before the channel is taken out of m_check, as it reads the request id of
            // the replaced check from there.
            DropCheckLocked();
            replaced = std::exchange(m_check.channel, nullptr);
            m_check = Check{check, read, false, nullptr};
            // Counted before the read is sent, so that an answer arriving during the send finds a
            // count to lower.
            ++m_checkReads[read].waiting;
        }
    }
    if (replaced) {
        replaced->channel_close();
        replaced->channel_decRef();
    }
    if (read == kNone) {
        // Nothing that could not hang with the rest: what was given up on
        // stays owed until the device answers another caller or it.
        m_main->NothingToAsk(check);
        return;
    }
    if (anyAnswerEnds)
        m_main->AnyAnswerEndsCheck(check);
    const RequestKind &kind = kCheckReadKinds[read];
    afk_search_channel_param_s param;
    param.callback = OnCheckAnswer;
    param.user = reinterpret_cast<void *>(static_cast<uintptr_t>(check));
    param.channel = kind.channel;
    param.querySubType = kQueryConfig;
    param.command = kind.command;
    param.configSubType = kind.subType;
    CDvrChannel *asked = device_open_channel(kKindQuery, &param);
    CDvrChannel *done = asked;
    {
        std::lock_guard<std::mutex> lock(m_checkMutex);
        // While the mutex was free a newer check may have replaced this one, or EndChecks may have
        // run. The new channel is then not stored, and it stays in done to be closed below.
        if (m_check.number == check) {
            if (!asked) {
                // Not sent: the check counts all the same, from when the
                // connection asked for it, so a device that cannot be asked
                // is dropped as one that does not answer.
                if (!m_check.answered)
                    --m_checkReads[read].waiting;
                // Back to number 0, so that the next check finds nothing to drop for a read that
                // was never sent.
                m_check = Check{};
            } else if (!m_checksEnded) {
                m_check.channel = asked;
                done = nullptr;
            }
        }
    }
    if (done) {
        done->channel_close();
        done->channel_decRef();
    }
}

int CDvrDevice::OnCheckAnswer(CDvrChannel *channel, unsigned char *, int, int *, void *user)
{
    // Whatever the device answers, refusals included, it answers.
    channel->Device()->CheckAnswered(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(user)));
    return 0;
}

void CDvrDevice::CheckAnswered(uint64_t check)
{
    {
        std::lock_guard<std::mutex> lock(m_checkMutex);
        // The number tells checks apart: a late answer to check 7 changes no state once check 8 is
        // current. The answered flag keeps a second answer from lowering the waiting count twice.
        // The connection is told the number in either case.
        if (m_check.number == check && !m_check.answered) {
            m_check.answered = true;
            CheckRead &state = m_checkReads[m_check.read];
            --state.waiting;
            state.givenUp = false;
            state.answered = true;
        }
    }
    m_main->CheckAnswered(check);
}

// May run twice, from device_close and from the destructor; the second run finds no channel left.
// A check being sent at this moment sees the flag when it comes to store its channel, and closes
// that channel itself.
void CDvrDevice::EndChecks()
{
    CDvrChannel *check;
    {
        std::lock_guard<std::mutex> lock(m_checkMutex);
        m_checksEnded = true;
        check = std::exchange(m_check.channel, nullptr);
    }
    // Waits for an answer being told on another thread.
    if (check) {
        check->channel_close();
        check->channel_decRef();
    }
}

// The device arrives as the callback's user value. It is marked offline before its owner is told,
// so the owner's callback already sees the new state. No connection or channel is closed here.
int CDvrDevice::OnDisconnect(int, int, void *device)
{
    auto *self = static_cast<CDvrDevice *>(device);
    if (!self)
        return 0;
    self->m_online.store(false);
    if (self->m_disconnectCallback)
        self->m_disconnectCallback(self, self->m_disconnectUser);
    return 0;
}
