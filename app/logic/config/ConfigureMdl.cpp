/*
 * Carries out configuration, PTZ and device-search messages by calling the vendor plug-in of the
 * addressed device. DealWithOneRequest picks a handler, which checks its input, calls the plug-in,
 * updates the data center where a copy is kept there, and sends the ack through Answer. A handler
 * returns 0 once it has answered or parked the request, and -1 when it failed without answering.
 * Requests that need a login first are parked and resumed in DealWithOneResponse. Searches run on
 * helper threads that use this object, so they are waited for before it goes.
 */
#include "ConfigureMdl.h"

#include "DataCenter.h"
#include "FixedText.h"
#include "LoginInText.h"
#include "LoginInfo.h"
#include "SDKManager.h"

#include <ConfigCodes.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string.h>
#include <vector>

namespace {


// Configuration codes.
constexpr long kCodeChannelNames = CFG_CHANNEL_NAMES;
constexpr long kCodeDecoderDivision = CFG_DECODER_DIVISION;
constexpr long kCodeEncodeAbility = CFG_SVAC;
constexpr long kCodeNetwork = CFG_NETWORK;
constexpr long kCodeDigitalChannels = CFG_DIGITAL_CHANNELS;
constexpr long kCodeEncodeFormat = CFG_ENCODE_FORMAT;
constexpr int kConfigWaitMs = 1000;

constexpr size_t kDivisionSize = sizeof(RQ_CFG_DECODER_DIVISION);
constexpr size_t kEncodeFormatSize = sizeof(RQ_CFG_ENCODE_FORMAT);
constexpr size_t kEncodeAbilitySize = sizeof(RQ_CFG_SVAC);

// The digital-channel record of code 49: a 64-bit size, then 32 entries.
constexpr size_t kDigitalRecordSize = sizeof(RQ_CFG_DIGITAL_CHANNELS);
constexpr size_t kDigitalHeader = offsetof(RQ_CFG_DIGITAL_CHANNELS, entries);
constexpr size_t kDigitalEntrySize = sizeof(RQ_CFG_DIGITAL_ENTRY);
constexpr int kDigitalChannels = CFG_CHANNEL_ENTRIES;
// How many remote devices an entry lists (64-bit).
constexpr size_t kRemoteDeviceCount = 104;
// The first remote device of an entry, and its fields.
constexpr size_t kRemoteDevice = 112;
// Counted from the start of the remote device, not of the entry: the port lies at 112 + 104 = 216
// in the entry. The address ends at 36 + 64 = 100, which leaves four bytes before the 64-bit port.
constexpr size_t kRemoteEnable = 0;
constexpr size_t kRemoteAddress = 36;
constexpr size_t kRemoteAddressSize = 64;
constexpr size_t kRemotePort = 104;
constexpr size_t kRemoteUser = 112;
constexpr size_t kRemotePassword = 144;
constexpr size_t kRemoteTextSize = 32;
constexpr size_t kRemoteProtocol = 176;
constexpr size_t kRemoteChannel = 184;
constexpr size_t kRemoteField216 = 216;

constexpr size_t kOverNetBlockSize = 144;
constexpr int kOverNetWaitMs = 10000;

// The SVAC decode entry of a channel.
constexpr size_t kSvacDevice = 0;
// Offsets into the set's bytes: a 64-bit device id at 0, a 32-bit channel at 8 and a one-byte
// switch at 276.
constexpr size_t kSvacChannel = 8;
constexpr size_t kSvacEnable = 276;

constexpr int kLoginModule = MODULE_LOGIN_DEVICE;

// Writes a value at a byte offset, with memcpy so that the address need not be aligned for T. T
// decides how many bytes are overwritten, so callers spell it out: a plain 0 would be deduced as
// int and clear only four bytes of a 64-bit field. The offset is not checked against the buffer.
template <class T>
void Put(void *base, size_t offset, T value)
{
    std::memcpy(static_cast<unsigned char *>(base) + offset, &value, sizeof value);
}

// The counterpart of Put: it copies the bytes out rather than casting the pointer, for the same
// alignment reason.
template <class T>
T Get(const void *base, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char *>(base) + offset, sizeof value);
    return value;
}

// A zero-terminated copy of a text field.
template <size_t N>
std::string TextField(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its last byte without a terminator is still read
    // within its bounds.
    return std::string(field, strnlen(field, N));
}

// Copies a text into a cleared field, keeping room for its terminator.
void PutText(void *base, size_t offset, size_t size, const char *text, size_t textSize)
{
    char *field = static_cast<char *>(base) + offset;
    std::memset(field, 0, size);
    // A 32-byte field takes at most 31 characters, and the zeros from memset end them. The source
    // is bounded by its own textSize. The field size has to be at least 1, or size - 1 wraps
    // around.
    std::memcpy(field, text, std::min(strnlen(text, textSize), size - 1));
}

// The device of a request with its NetSDK plug-in.
struct Device
{
    CDeviceRef info;
    // Stays null when the device is unknown or no plug-in is found for its vendor; Usable covers
    // both cases.
    CNetSDKMoudle *plugin = nullptr;

    explicit Device(int64_t devId) : info(CDataCenter::Instance()->GetDevcInfo(devId))
    {
        if (info)
            plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(info->vendor));
    }
    bool Usable() const { return info && plugin; }
    // Dereferences info, so it may be called only after Usable has returned true. Handlers that
    // need a session treat 0 as not logged in.
    long Login() const { return static_cast<long>(info->loginHandle); }
};

Qon_PtzCfgParam ListParam()
{
    // Value-initialised, so the fields other than listRequest go out as zero.
    Qon_PtzCfgParam param{};
    param.listRequest = 1;
    return param;
}

// Overwrites a buffer that held a password before it is freed.
class WipedBuffer
{
public:
    // Sized once and never resized, so no reallocation can leave an unwiped copy of the bytes
    // behind.
    explicit WipedBuffer(size_t size) : m_bytes(size, 0) {}
    ~WipedBuffer() { explicit_bzero(m_bytes.data(), m_bytes.size()); }
    WipedBuffer(const WipedBuffer &) = delete;
    WipedBuffer &operator=(const WipedBuffer &) = delete;
    unsigned char *data() { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// The login record a request carries; wiped when it goes.
class LoginRecord
{
public:
    // Takes the login from the offset where CConfigureHandle::SendWithLogin put it. It is copied
    // because a place inside a char array need not be aligned for LOGININFO.
    explicit LoginRecord(const Inner_Msg &msg) { std::memcpy(&m_login, msg.text + kLoginInText, sizeof m_login); }
    ~LoginRecord() { explicit_bzero(&m_login, sizeof m_login); }
    // Not copyable, so that the password is not duplicated by passing the record around.
    LoginRecord(const LoginRecord &) = delete;
    LoginRecord &operator=(const LoginRecord &) = delete;
    LOGININFO *operator->() { return &m_login; }

private:
    LOGININFO m_login;
};

} // namespace

CConfigureMdl::CConfigureMdl(CProcessBase *hub) : CProcessBase(hub, false)
{
    // Each thread is tied for good to the argument slot of the same index. StartSearch fills that
    // slot before a run, so only its address matters here.
    for (int i = 0; i < kSearchSlots; ++i)
        m_search[static_cast<size_t>(i)].SetThreadProcess(SearchThreadFunc, &m_searchArgs[static_cast<size_t>(i)]);
}

CConfigureMdl::~CConfigureMdl()
{
    // The threads read m_searchArgs and call SendSearchResult on this object, so they have to end
    // before its members are destroyed.
    StopHelperThreads(ThreadsLeftBehind::Budget(-1));
}

bool CConfigureMdl::StopHelperThreads(const ThreadsLeftBehind::Budget &budget)
{
    bool ended = true;
    // Wait stands before && so that it runs for each thread. With ended first, one thread that did
    // not end would short-circuit the waits for the rest.
    for (CMyThread &thread : m_search)
        ended = budget.Wait(thread) && ended;
    return ended;
}

// Sends the ack of a request that was carried out. The result for success differs by message:
// digital channels, the link wall and reading the screen division answer 1, the other handlers 0.
// Receivers compare with these values, so they must not be unified on one side only.
void CConfigureMdl::Answer(const Logic_Msg &request, int result, int32_t param)
{
    Logic_Msg ack;
    CreateMsgAck(request, ack, result);
    // Set after CreateMsgAck, so that nothing it fills in can replace the value.
    ack.msg.param = param;
    SendMsg(ack);
}

// Maps a message type to its handler. Types that share a handler are told apart again inside it,
// so a new case added to a group also needs its branch there. A type without a case returns -1.
int CConfigureMdl::DealWithOneRequest(Logic_Msg &msg)
{
    switch (msg.msg.type) {
    case MSG_QUERY_DEV_POINT:
    case MSG_QUERY_DEV_CRUISE:
        return DealPtzList(msg);
    case MSG_ADD_DEV_POINT:
    case MSG_DEL_DEV_POINT:
        return DealPresetChange(msg);
    case MSG_ADD_CRUISE_POINT:
    case MSG_DEL_CRUISE_POINT:
    case MSG_CLEAR_CRUISE:
        return DealCruiseChange(msg);
    case MSG_PTZ_DIRECTION:
    case MSG_PTZ_CAMERA:
        return DealPtzMove(msg);
    case MSG_PTZ_FUNCTION_EXTERN:
    case MSG_GET_ENCODE_CONFIG:
        return DealParkable(msg);
    case MSG_GET_DEV_CONFIG:
    case MSG_SET_DEV_CONFIG:
        return DealDevConfig(msg);
    case MSG_GET_CHANNEL_NAME:
        return DealChannelName(msg);
    case MSG_GET_DIGI_CH_TOUR:
    case MSG_SET_DIGI_CH_TOUR:
        return DealDigitalChannels(msg);
    case MSG_SET_LINK_WALL:
        return DealLinkWall(msg);
    case MSG_GET_DECODE_SCREEN_DIV:
    case MSG_SET_DECODE_SCREEN_DIV:
        return DealScreenDivision(msg);
    case MSG_IO_CONTROL:
        return DealIoControl(msg);
    case MSG_SET_DEV_NET_INFO:
        return DealNetInfo(msg);
    case MSG_OVERNET_SET_DEV_NET_INFO:
        return DealOverNetInfo(msg);
    default:
        return -1;
    }
}

// Notifies get no ack here, so a type that is not handled is ignored rather than reported as a
// failure.
int CConfigureMdl::DealWithOneNotify(Logic_Msg &msg)
{
    if (msg.msg.type == MSG_SYN_DEVICE_TIME)
        DealSynTime(msg.msg.devId);
    else if (msg.msg.type == MSG_SEARCH_DEVICE)
        SearchDevices();
    return 0;
}

// Picks up a request that DealParkable set aside while its device logged in. The handlers are
// called directly and not through DealParkable, so a device that still counts as offline cannot
// send the request round the login loop again.
int CConfigureMdl::DealWithOneResponse(Logic_Msg &response, Logic_Msg &)
{
    if (response.msg.type != MSG_LOGIN_DEVICE)
        return 0;
    Logic_Msg parked;
    // The key went out with the login request and comes back in its answer, which is how the
    // waiting request is found.
    if (PopOriginalMsg(response.msg.parkKey, parked) != 0)
        return -1;
    const int32_t login = response.msg.result;
    // Results 0 and 1 both let the request go on. With another result its sender gets a failure
    // ack instead of being left waiting.
    if (login != 0 && login != 1) {
        AnswerAutomatically(parked, -1);
        return 0;
    }
    int result = 0;
    if (parked.msg.type == MSG_PTZ_FUNCTION_EXTERN)
        result = DealPtzFunction(parked);
    else if (parked.msg.type == MSG_GET_ENCODE_CONFIG)
        result = DealEncodeConfig(parked);
    else
        return 0;
    // A handler that fails has not answered, so the parked request gets its failure ack here.
    if (result != 0)
        AnswerAutomatically(parked, result);
    return 0;
}

// --- PTZ ------------------------------------------------------------------

int CConfigureMdl::DealPtzList(const Logic_Msg &msg)
{
    // Reads the channel's preset or cruise list from the device into the data center. The ack
    // carries no list: the receiver finds it in the store under the same ChannelKey.
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    const int channel = msg.msg.channel;
    const std::string key = ChannelKey(msg.msg.devId, channel);
    Qon_PtzCfgParam param = ListParam();
    CDataCenter *store = CDataCenter::Instance();
    if (msg.msg.type == MSG_QUERY_DEV_POINT) {
        auto presets = std::make_unique<RQ_PTZ_PRESET_SCHEDULE>();
        // Cleared so that entries the plug-in leaves untouched read as zero.
        std::memset(presets.get(), 0, sizeof *presets);
        if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), channel, PtzCommand::ListPresets, &param, presets.get(), 1, false))
            return -1;
        store->AddPreset(key, *presets);
    } else {
        auto tours = std::make_unique<RQ_PTZ_TOUR_SCHEDULE>();
        std::memset(tours.get(), 0, sizeof *tours);
        if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), channel, PtzCommand::ListCruises, &param, tours.get(), 1, false))
            return -1;
        // Replaces every cruise the channel had.
        store->AddTourPreset(key, tours.get());
    }
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealPresetChange(const Logic_Msg &msg)
{
    // The device is changed first and the stored list only when that worked, so a failed call
    // leaves the store as it was.
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    const int channel = msg.msg.channel;
    const std::string key = ChannelKey(msg.msg.devId, channel);
    // Adding sends this record to the device and stores it. Deleting sends just the number in
    // param.value2, and the record then only tells the store which preset to drop.
    RQ_PRESET_INFO preset{};
    preset.channel = static_cast<uint16_t>(channel);
    preset.preset = static_cast<uint8_t>(msg.msg.value);
    Qon_PtzCfgParam param{};
    param.value2 = msg.msg.value;
    CDataCenter *store = CDataCenter::Instance();
    if (msg.msg.type == MSG_ADD_DEV_POINT) {
        preset.speed = static_cast<uint8_t>(msg.msg.param);
        preset.stayTime = static_cast<uint8_t>(msg.msg.param2);
        FixedText::Copy(preset.name, msg.msg.text, strnlen(msg.msg.text, sizeof msg.msg.text));
        if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), channel, PtzCommand::AddPreset, &param, &preset, 1, false))
            return -1;
        store->AddPreset(key, &preset);
    } else {
        if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), channel, PtzCommand::DeletePreset, &param, nullptr, 1, false))
            return -1;
        store->DelPreset(key, &preset);
        // The preset also goes from the stored cruises, which would otherwise still list a stop
        // that no longer exists.
        store->DelTourPreset(key, &preset);
    }
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealCruiseChange(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    const int channel = msg.msg.channel;
    const std::string key = ChannelKey(msg.msg.devId, channel);
    const int cruise = msg.msg.param;
    const int presetNumber = msg.msg.param2;
    Qon_PtzCfgParam param{};
    param.value1 = cruise;
    // The dispatcher sends three types here, so whatever is neither an add nor a delete is a
    // clear, which needs only the cruise number.
    PtzCommand command = PtzCommand::ClearCruise;
    if (msg.msg.type == MSG_ADD_CRUISE_POINT) {
        command = PtzCommand::AddCruisePoint;
        param.value2 = presetNumber;
        param.value3 = msg.msg.value;
        param.reserved24 = msg.msg.value2;
        param.reserved32 = msg.msg.value3;
    } else if (msg.msg.type == MSG_DEL_CRUISE_POINT) {
        command = PtzCommand::DeleteCruisePoint;
        param.value2 = presetNumber;
        param.reserved32 = msg.msg.value3;
    }
    if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), channel, command, &param, nullptr, 1, false))
        return -1;

    CDataCenter *store = CDataCenter::Instance();
    // Repeats the change for the data center once the device has accepted it. Starting from zero
    // leaves the name empty when the preset is not in the stored list.
    RQ_PTZ_TOUR_PRESET point{};
    point.channel = static_cast<uint16_t>(channel);
    point.tour = static_cast<uint16_t>(cruise);
    point.preset.channel = static_cast<uint16_t>(channel);
    point.preset.preset = static_cast<uint8_t>(presetNumber);
    if (msg.msg.type == MSG_ADD_CRUISE_POINT) {
        // The cruise shows the preset as the preset list names it.
        if (const RQ_PRESET_INFO *known = store->GetPresetInfo(key, presetNumber))
            std::memcpy(point.preset.name, known->name, sizeof point.preset.name);
        store->AddTourPreset(key, &point);
    } else if (msg.msg.type == MSG_DEL_CRUISE_POINT) {
        store->DelTourPreset(key, &point, -1);
    } else {
        // Clearing drops the cruise by its number, so the point built above is not used.
        store->DelTour(key, cruise);
    }
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealPtzMove(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    Qon_PtzCfgParam param{};
    // A direction puts param2 in both values, a camera command only in the second: a param2 of 5
    // gives 5 and 5, or 0 and 5.
    if (msg.msg.type == MSG_PTZ_DIRECTION)
        param.value1 = msg.msg.param2;
    param.value2 = msg.msg.param2;
    // Starting and stopping use the same command number; a non-zero value2 makes it the stop.
    param.stop = msg.msg.value2 != 0;
    if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), msg.msg.channel, FromInt<PtzCommand>(msg.msg.param), &param, nullptr, 0, false))
        return -1;
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealParkable(const Logic_Msg &msg)
{
    // Runs the request at once when the device is online. Otherwise it is set aside, the login
    // module is asked to log the device in, and DealWithOneResponse carries on from there.
    if (CDataCenter::Instance()->GetDevStatus(msg.msg.devId) != DEV_STATUS_ONLINE) {
        Logic_Msg login;
        login.msg.type = MSG_LOGIN_DEVICE;
        login.msg.kind = LOGIC_MSG_REQUEST;
        login.msg.devId = msg.msg.devId;
        // This key is what ties the login answer to the parked request, so it has to be in the
        // message before it is sent.
        login.msg.parkKey = PushOriginalMsg(msg);
        login.src = MODULE_CONFIGURE;
        login.dst = kLoginModule;
        SendMsg(login);
        // The request is neither done nor failed yet: 0 without an ack, because the answer follows
        // when the login has ended.
        return 0;
    }
    return msg.msg.type == MSG_PTZ_FUNCTION_EXTERN ? DealPtzFunction(msg) : DealEncodeConfig(msg);
}

int CConfigureMdl::DealPtzFunction(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    const PtzCommand command = FromInt<PtzCommand>(msg.msg.param);
    Qon_PtzCfgParam param{};
    // param2 goes into value2 for GotoPreset and into value1 for cruises, line scans, patterns and
    // auxiliaries. For the remaining commands it is not sent.
    switch (command) {
    case PtzCommand::GotoPreset:
        param.value2 = msg.msg.param2;
        break;
    case PtzCommand::Cruise:
        param.value1 = msg.msg.param2;
        // Cruise covers both directions: a value2 of 0 starts it and anything else stops it. The
        // stored state below depends on the same flag.
        param.stop = msg.msg.value2 != 0;
        break;
    case PtzCommand::SetScanLeft:
    case PtzCommand::SetScanRight:
    case PtzCommand::StartLineScan:
    case PtzCommand::StopLineScan:
    case PtzCommand::StartPatternRecording:
    case PtzCommand::StopPatternRecording:
    case PtzCommand::StartPattern:
    case PtzCommand::StopPattern:
    case PtzCommand::AuxiliaryOn:
    case PtzCommand::AuxiliaryOff:
        param.value1 = msg.msg.param2;
        break;
    default:
        break;
    }
    if (!device.plugin->KQRv_SendPtzCtrl(device.Login(), msg.msg.channel, command, &param, nullptr, 0, false))
        return -1;

    CDataCenter *store = CDataCenter::Instance();
    const std::string key = ChannelKey(msg.msg.devId, msg.msg.channel);
    // Read before it is changed, so that fields not set below keep their stored values. The device
    // id is written each time, which also covers a channel that had no station yet.
    _PTZ_Station station;
    store->GetPtzStation(key, station);
    station.devId = msg.msg.devId;
    // Keeps what the channel is doing: 1 line scan, 2 pattern, 3 cruise, 4 auto scan, 0 none of
    // these. Other commands, such as GotoPreset, leave the state alone.
    switch (command) {
    case PtzCommand::Cruise: station.state = param.stop ? 0 : 3; break;
    case PtzCommand::StartAutoScan: station.state = 4; break;
    case PtzCommand::StartLineScan: station.state = 1; break;
    case PtzCommand::StartPattern: station.state = 2; break;
    case PtzCommand::StopAutoScan:
    case PtzCommand::StopLineScan:
    case PtzCommand::StopPattern: station.state = 0; break;
    default: break;
    }
    store->SetPtzStation(key, station);
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealEncodeConfig(const Logic_Msg &msg)
{
    // Sets the channel's SVAC decode switch in the data center from two records read from the
    // device, its encode format and its ability. Both reads have to succeed, or the stored set
    // stays as it was.
    Device device(msg.msg.devId);
    if (!device.Usable() || device.Login() == 0)
        return -1;
    const int channel = msg.msg.channel;
    // Zeroed, so that bytes the plug-in does not fill in compare as 0 in the test below and leave
    // the switch off.
    unsigned char format[kEncodeFormatSize] = {};
    unsigned char ability[kEncodeAbilitySize] = {};
    if (!device.plugin->KQRv_GetDevConfig(device.Login(), kCodeEncodeFormat, channel, nullptr, format, kConfigWaitMs,
                                          sizeof format, false)
        || !device.plugin->KQRv_GetDevConfig(device.Login(), kCodeEncodeAbility, channel, nullptr, ability, -1,
                                             sizeof ability, false))
        return -1;
    CDataCenter *store = CDataCenter::Instance();
    __SVACREAL_DECODESET set;
    // A stored set is kept and only its switch is replaced below. When there is none, a new one is
    // started with its device and channel filled in.
    if (store->GetChannelSVACDecodeTye(static_cast<long>(msg.msg.devId), channel, set) != 0) {
        set = __SVACREAL_DECODESET();
        Put<int64_t>(set.data, kSvacDevice, msg.msg.devId);
        Put<int32_t>(set.data, kSvacChannel, channel);
    }
    // All three conditions have to hold. The values 8, 2 and 1 turn the switch on; 8, 10 and 1
    // leave it off, and so does an ability byte of 0.
    const bool svac = Get<int32_t>(format, 4) == 8 && Get<int32_t>(format, 8) != 10 && ability[136] != 0;
    set.data[kSvacEnable] = svac ? 1 : 0;
    store->AddChannelSVACDecodeTye(static_cast<long>(msg.msg.devId), channel, set);
    Answer(msg, 0);
    return 0;
}

// --- Configuration codes --------------------------------------------------

int CConfigureMdl::DealDevConfig(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    // Passes the call through for senders that know the code and its record: nothing is
    // interpreted or stored here. handle is the sender's own memory, written by a get and read by
    // a set.
    const Inner_Msg &m = msg.msg;
    // The size travels in channel and the channel in param.
    const unsigned long size = static_cast<unsigned long>(static_cast<uint32_t>(m.channel));
    bool done;
    if (m.type == MSG_GET_DEV_CONFIG)
        done = device.plugin->KQRv_GetDevConfig(device.Login(), static_cast<long>(m.value), m.param, m.handle2,
                                                m.handle, kConfigWaitMs, size, false);
    else
        done = device.plugin->KQRv_SetDevConfig(device.Login(), static_cast<long>(m.value), m.param, m.handle, size,
                                                false);
    if (!done)
        return -1;
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealChannelName(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable())
        return -1;
    auto names = std::make_unique<RQ_CHANNELNAME_CFG>();
    std::memset(names.get(), 0, sizeof *names);
    if (!device.plugin->KQRv_GetDevConfig(device.Login(), kCodeChannelNames, -1, nullptr, names.get(), kConfigWaitMs,
                                          sizeof *names, false))
        return -1;
    // The names go to the store as one block, and the ack only tells the receiver that they are
    // there.
    CDataCenter::Instance()->SetDevChannelName(static_cast<uint64_t>(msg.msg.devId), *names);
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealDigitalChannels(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable() || device.Login() == 0 || !msg.msg.handle)
        return -1;
    // -1 stands for all channels and 0 to 31 for one. The check also keeps the entry offset
    // computed below inside the record.
    const int64_t channel = msg.msg.value;
    if (channel < -1 || channel >= kDigitalChannels)
        return -1;
    auto *record = static_cast<unsigned char *>(msg.msg.handle);
    const int ch = static_cast<int>(channel);
    if (msg.msg.type == MSG_SET_DIGI_CH_TOUR) {
        if (!device.plugin->KQRv_SetDevConfig(device.Login(), kCodeDigitalChannels, ch, record, 0, false))
            return -1;
    } else if (ch == -1) {
        if (!device.plugin->KQRv_GetDevConfig(device.Login(), kCodeDigitalChannels, -1, nullptr, record,
                                              kConfigWaitMs, kDigitalRecordSize, false))
            return -1;
    } else {
        // One channel is read into a full-size scratch record and only its entry is moved over, so
        // the sender's other entries stay as they were. The scratch is wiped because an entry
        // holds a remote device's password.
        WipedBuffer scratch(kDigitalRecordSize);
        if (!device.plugin->KQRv_GetDevConfig(device.Login(), kCodeDigitalChannels, ch, nullptr, scratch.data(),
                                              kConfigWaitMs, scratch.size(), false))
            return -1;
        // The offset is the same in both buffers: channel 2 starts two entry sizes after the
        // header.
        const size_t entry = kDigitalHeader + kDigitalEntrySize * static_cast<size_t>(ch);
        std::memcpy(record + entry, scratch.data() + entry, kDigitalEntrySize);
    }
    Answer(msg, 1);
    return 0;
}

int CConfigureMdl::DealLinkWall(const Logic_Msg &msg)
{
    // Links a channel of a source device to a decoder channel. The decoder's record is read, the
    // first remote device of the channel's entry is filled with the source's address and login,
    // and the record is written back. Fields not touched here therefore keep the decoder's values.
    Device decoder(msg.msg.devId);
    CDeviceRef source(CDataCenter::Instance()->GetDevcInfo(msg.msg.value2));
    if (!decoder.Usable() || !source || decoder.Login() == 0)
        return -1;
    const int64_t channel = msg.msg.value;
    // One definite channel is needed, so the -1 that DealDigitalChannels accepts is refused here.
    if (channel < 0 || channel >= kDigitalChannels)
        return -1;
    const int ch = static_cast<int>(channel);
    WipedBuffer record(kDigitalRecordSize);
    if (!decoder.plugin->KQRv_GetDevConfig(decoder.Login(), kCodeDigitalChannels, ch, nullptr, record.data(),
                                           kConfigWaitMs, record.size(), false))
        return -1;
    unsigned char *entry = record.data() + kDigitalHeader + kDigitalEntrySize * static_cast<size_t>(ch);
    Put<int32_t>(entry, 0, 1);
    Put<int64_t>(entry, 16, 0);
    Put<int64_t>(entry, 32, 0);
    // A decoder channel with no remote device yet would drop the one filled
    // in here on its way to the device: it is listed from now on.
    if (Get<int64_t>(entry, kRemoteDeviceCount) < 1)
        Put<int64_t>(entry, kRemoteDeviceCount, 1);
    unsigned char *remote = entry + kRemoteDevice;
    Put<int32_t>(remote, kRemoteEnable, 1);
    PutText(remote, kRemoteAddress, kRemoteAddressSize, source->address, sizeof source->address);
    Put<int64_t>(remote, kRemotePort, source->port);
    PutText(remote, kRemoteUser, kRemoteTextSize, source->userName, sizeof source->userName);
    PutText(remote, kRemotePassword, kRemoteTextSize, source->password, sizeof source->password);
    Put<int64_t>(remote, kRemoteProtocol, 0);
    // The channel on the source device; the decoder's own channel is ch, which chose the entry.
    Put<int64_t>(remote, kRemoteChannel, msg.msg.value3);
    Put<int64_t>(remote, kRemoteField216, 0);
    if (!decoder.plugin->KQRv_SetDevConfig(decoder.Login(), kCodeDigitalChannels, ch, record.data(), 0, false))
        return -1;
    Answer(msg, 1);
    return 0;
}

int CConfigureMdl::DealScreenDivision(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    if (!device.Usable() || device.Login() == 0)
        return -1;
    // Read for both messages: a get answers from it, while a set changes only bytes 16 to 31 and
    // sends the rest back as it was read.
    unsigned char block[kDivisionSize] = {};
    if (!device.plugin->KQRv_GetDevConfig(device.Login(), kCodeDecoderDivision, -1, nullptr, block, kConfigWaitMs,
                                          sizeof block, false))
        return -1;
    if (msg.msg.type == MSG_GET_DECODE_SCREEN_DIV) {
        // The first integer travels in the ack's param, from which CConfigureHandle stores one or
        // four divisions.
        Answer(msg, 1, Get<int32_t>(block, 0));
        return 0;
    }
    const int screen = msg.msg.param;
    // The mode arrives in channel. Mode 1 selects the single screen named in param, and other
    // modes select all channels of the decoder.
    if (msg.msg.channel == 1) {
        if (screen < 0 || screen > 31)
            return -1;
        Put<int32_t>(block, 16, 0);
        // One bit per screen, so screen 3 gives the mask 8. The range check above keeps the shift
        // under 32, where it would become undefined.
        Put<uint32_t>(block, 20, 1u << screen);
        Put<int32_t>(block, 24, screen);
    } else {
        const int channels = std::clamp(device.info->channelCount, 0, 32);
        Put<int32_t>(block, 16, 2);
        // One bit per channel: 4 channels give 15 and none gives 0. A count of 32 is handled
        // apart, since shifting a 32-bit value by 32 is undefined.
        Put<uint32_t>(block, 20, channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1);
        Put<int32_t>(block, 24, 0);
    }
    Put<int32_t>(block, 28, 0);
    if (!device.plugin->KQRv_SetDevConfig(device.Login(), kCodeDecoderDivision, -1, block, sizeof block, false))
        return -1;
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealIoControl(const Logic_Msg &msg)
{
    Device device(msg.msg.devId);
    // Only I/O type 1 is handled; another type fails before the device is asked.
    if (!device.Usable() || msg.msg.value != 1)
        return -1;
    // Unpacks what SendIOControl packed: the output number from param and the switch state from
    // channel.
    struct
    {
        int32_t output;
        bool on;
    } control{msg.msg.param, msg.msg.channel != 0};
    if (!device.plugin->KQRv_IoControl(device.Login(), 1, &control, 4))
        return -1;
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealNetInfo(const Logic_Msg &msg)
{
    // Works without the data center: the device is reached with the login carried in the message,
    // in a session opened for this one change.
    LoginRecord login(msg.msg);
    CNetSDKMoudle *plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(login->family));
    if (!plugin)
        return -1;
    // Copied into strings because the fields may lack a terminator.
    std::string address = TextField(login->address);
    std::string user = TextField(login->userName);
    // Terminated even when the field is full.
    char password[sizeof login->password + 1] = {};
    std::memcpy(password, login->password, sizeof login->password);
    _Out_DevInfo info{};
    const long handle = plugin->KQRv_LoginDevice(address.data(), login->port, user.data(), password, info, 0);
    // Wiped before the handle is checked, so that this copy goes whether or not the login worked.
    explicit_bzero(password, sizeof password);
    if (handle == 0)
        return -1;
    RQ_NET_CONFIGURE record;
    std::memcpy(&record, msg.msg.text, sizeof record);
    // Size 1: only the address and the TCP port are applied.
    const bool done = plugin->KQRv_SetDevConfig(handle, kCodeNetwork, -1, &record, 1, false);
    // Logging out before the result is looked at closes the session on failure too.
    plugin->KQRv_Logout(handle);
    if (!done)
        return -1;
    Answer(msg, 0);
    return 0;
}

int CConfigureMdl::DealOverNetInfo(const Logic_Msg &msg)
{
    // Unlike DealNetInfo, this opens no session: of the login only the family is used, to choose
    // the plug-in, and the block is passed on as it came.
    LoginRecord login(msg.msg);
    CNetSDKMoudle *plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(login->family));
    if (!plugin)
        return -1;
    char block[kOverNetBlockSize];
    std::memcpy(block, msg.msg.text, sizeof block);
    const long sent = plugin->KQRV_SetConfigOverNet(1, -1, block, sizeof block, kOverNetWaitMs);
    // Both 0 and 1 are accepted as success; any other value fails the request.
    if (sent != 0 && sent != 1)
        return -1;
    Answer(msg, 0);
    return 0;
}

void CConfigureMdl::DealSynTime(int64_t devId)
{
    // There is no ack to fail, so a device that is unknown or not logged in is passed over
    // silently.
    Device device(devId);
    if (device.Usable() && device.Login() != 0)
        device.plugin->KQRv_SynDeviceTime(device.Login());
}

// --- LAN search -----------------------------------------------------------

void CConfigureMdl::SendSearchResult(int result, int channel, int param)
{
    // Called from the module's own code and from the search threads, so it works on a local
    // message only. Shared state added here would need a lock.
    Logic_Msg notify;
    notify.msg.type = MSG_SEARCH_RESULT;
    notify.msg.kind = LOGIC_MSG_NOTIFY;
    notify.msg.result = result;
    notify.msg.channel = channel;
    notify.msg.param = param;
    notify.src = MODULE_CONFIGURE;
    notify.dst = MODULE_APPLICATION;
    SendMsg(notify);
}

void CConfigureMdl::SearchDevices()
{
    CSDKManager *manager = CSDKManager::Instance();
    // The opening notice carries the number of plug-ins; its param of -1 sets it apart from the
    // later results, which carry a family.
    SendSearchResult(0, manager->GetNetSDKNum(), -1);

    // The standard-protocol family searches last, one family after the own
    // one: their searches would otherwise disturb each other's broadcasts.
    CNetSDKMoudle *last = nullptr;
    CNetSDKMoudle *afterOwn = nullptr;
    int ownSlot = -1;
    int slot = 0;
    // Gives a plug-in the next slot and returns it, or returns -1 after reporting the failure.
    // Either way one result follows for that plug-in, from here or from its thread. A slot whose
    // thread is still running is used up all the same, so the next plug-in tries the one after it.
    auto start = [&](CNetSDKMoudle *plugin) {
        const int taken = slot < kSearchSlots ? slot++ : -1;
        if (taken < 0 || m_search[static_cast<size_t>(taken)].isRunning()) {
            SendSearchResult(-1, 0, ToInt(plugin->Family()));
            return -1;
        }
        StartSearch(taken, plugin);
        return taken;
    };
    SDKCursor cursor;
    // ONVIF searches last, as it answers for devices the others find too;
    // family 5 waits for the own family's search.
    for (CNetSDKMoudle *plugin = manager->GetFirstNetSDK(cursor); plugin; plugin = manager->GetNextNetSDK(cursor)) {
        if (plugin->Family() == PluginFamily::Onvif) {
            last = plugin;
        } else if (plugin->Family() == PluginFamily::OtherMaker5) {
            afterOwn = plugin;
        } else {
            const int taken = start(plugin);
            if (plugin->Family() == PluginFamily::Own && taken >= 0)
                ownSlot = taken;
        }
    }
    int afterOwnSlot = -1;
    if (afterOwn) {
        // Blocks the calling thread until the own family's search is over. Without a slot for that
        // family there is nothing to wait for.
        if (ownSlot >= 0)
            m_search[static_cast<size_t>(ownSlot)].wait();
        afterOwnSlot = start(afterOwn);
    }
    // Started after the others; the wait is for the search of family 5, if that one got a slot.
    if (last) {
        if (afterOwnSlot >= 0)
            m_search[static_cast<size_t>(afterOwnSlot)].wait();
        start(last);
    }
}

void CConfigureMdl::StartSearch(int slot, CNetSDKMoudle *plugin)
{
    const size_t i = static_cast<size_t>(slot);
    // The thread has ended: its last run's argument is no longer read.
    m_search[i].wait();
    // Filled in before start, because the new thread copies the argument as its first step.
    m_searchArgs[i].module = this;
    m_searchArgs[i].plugin = plugin;
    // The search runs at the priority of the thread that asked for it.
    m_search[i].start(QThread::currentThread()->priority());
}

unsigned long CConfigureMdl::SearchThreadFunc(void *user)
{
    // Runs on a search thread. The argument is copied, and the findings go to the data center
    // rather than into the module.
    const SearchArg arg = *static_cast<SearchArg *>(user);
    std::vector<Qon_DevSearchInfo> found(kSearchEntries);
    std::memset(found.data(), 0, found.size() * sizeof(Qon_DevSearchInfo));
    int count = 0;
    const bool done = arg.plugin->KQRv_SearchDevice(found.data(), count, kSearchWaitMs);
    if (done) {
        CDataCenter *store = CDataCenter::Instance();
        // The count comes from the plug-in: clamping keeps a negative or too large number from
        // running the loop outside the array.
        const int used = std::clamp(count, 0, kSearchEntries);
        for (int i = 0; i < used; ++i) {
            // Copied field by field into a zeroed record, so that each text ends in a zero even if
            // the plug-in filled its field completely. A name keeps at most 31 characters.
            const Qon_DevSearchInfo &from = found[static_cast<size_t>(i)];
            Qon_DevSearchInfo clean{};
            PutText(clean.name, 0, 32, from.name, sizeof from.name);
            PutText(clean.ip, 0, sizeof clean.ip, from.ip, sizeof from.ip);
            PutText(clean.userName, 0, sizeof clean.userName, from.userName, sizeof from.userName);
            PutText(clean.password, 0, sizeof clean.password, from.password, sizeof from.password);
            PutText(clean.mac, 0, sizeof clean.mac, from.mac, sizeof from.mac);
            clean.port = from.port;
            clean.deviceType = from.deviceType;
            // Taken from the plug-in that found the device and not from its record, so it matches
            // the family the plug-in is looked up by later.
            clean.vendor = ToInt(arg.plugin->Family());
            clean.net = from.net;
            store->AddSearchDevice(clean);
        }
    }
    // Sent after the devices are stored, so the receiver finds them when it is told. A search that
    // worked but found nothing also reports 0.
    arg.module->SendSearchResult(done ? 0 : -1, 0, ToInt(arg.plugin->Family()));
    return 0;
}
