/*
 * Gives the program one object for its accounts, devices, groups, per-channel caches, logs and
 * settings. A login sets the user's name and folder first and then loads the data, because the
 * account and settings calls pass that folder on. Device and group changes go to both the
 * in-memory lists and the device XML, and removing a device also clears the data kept under its
 * id. ApplySettings and the settings getters share m_sysConfig under m_settingsMutex.
 */
#include "DataCenter.h"

#include "AppPaths.h"
#include "FixedText.h"
#include "LazyInstance.h"
#include "SettingsFiles.h"
#include "UserPassword.h"

#include <QFileInfo>

// The front's calls: each forwards to the part with that job, or does what
// spans several. The loading at login and the user's other files are in
// DataCenterLogin.cpp.

namespace {

CLazyInstance<CDataCenter> g_dataCenter;

} // namespace

CDataCenter *CDataCenter::Instance()
{
    return g_dataCenter.Get([] { return new CDataCenter; });
}

// Destroys the instance taken out of the holder, which runs the thread shutdown in the destructor.
// Pointers got from Instance earlier must not be used afterwards.
void CDataCenter::UnInstance()
{
    delete g_dataCenter.Take();
}

// Members are initialised in the order of their declaration, so m_accounts has to be declared
// ahead of m_userList and m_userInfo, which are built from it.
CDataCenter::CDataCenter() : m_userList(m_accounts.List()), m_userInfo(m_accounts.Info())
{
    LoadServerDefaults(m_sysConfig);
}

CDataCenter::~CDataCenter()
{
    // This body runs before the members are destroyed, so the threads stop while the objects they
    // work on still exist. The log's file thread also has to end before its database is closed.
    m_userDevXml.StopSaveThread();
    m_adminDevXml.StopSaveThread();
    m_logDb.StopRemoveFileThread();
    m_logDb.UninitSqlDataBase();
}

// Sets the user that later calls work for. A name that gives no folder name returns false before
// anything is changed, so the former user stays in place.
bool CDataCenter::SetUser(const QString &name)
{
    QString folderName;
    if (!CAppPaths::UserFolderName(name, &folderName))
        return false;
    // From here on the user is known by the folder name, not by the text typed; the rights checks
    // and the log use this form.
    m_userName = folderName;
    m_userDir = CAppPaths::UserFolder(name);
    m_logDb.SetUserName(m_userName);
    return true;
}

// --- Users and rights --------------------------------------------------------

int CDataCenter::LoginUser(const QString &name, const QString &password, int *loadStatus)
{
    // The check comes before SetUser: when it fails, its code is returned and the current user
    // name and folder stay as they were.
    const int checked = VerifyUserPassword(name, password);
    if (checked != USER_PASSWORD_OK)
        return checked;
    return LoginCheckedUser(name, loadStatus);
}

// Does no password check of its own; the caller must have done it, as LoginUser does.
int CDataCenter::LoginCheckedUser(const QString &name, int *loadStatus)
{
    if (!SetUser(name))
        return USER_NOT_FOUND;
    // A load problem does not fail the login. The result is still USER_PASSWORD_OK, and only a
    // caller that passes loadStatus learns of the problem.
    const int status = ReadAllXmlInfo();
    if (loadStatus)
        *loadStatus = status;
    return USER_PASSWORD_OK;
}

int CDataCenter::ReadUserInfo() { return m_accounts.ReadInfo(m_userDir); }
int CDataCenter::ReadUserListInfo() { return m_accounts.ReadList(m_userDir); }
int CDataCenter::SaveUserListInfo() { return m_accounts.SaveList(m_userDir); }

int CDataCenter::SaveUserInfo2File(bool rememberPassword)
{
    return m_accounts.SaveInfo(m_userDir, rememberPassword);
}

// The log table goes by user name and the list by id, so the name is looked up while the user is
// still listed. With an unknown id no table is deleted.
void CDataCenter::DelUserInfo(int64_t id)
{
    XMLUser user;
    if (m_userList.FindUser(id, user) == 0)
        m_logDb.DelUserTable(QString::fromUtf8(FixedText::Get(user.UserName)));
    m_userList.DelUser(id);
}

bool CDataCenter::IsManagerUser() const { return COperatorAccounts::IsManager(m_userName); }

// Answers for the current user, as SetUser stored it, and not for a name given by the caller.
bool CDataCenter::GetPower(User_Right right) const
{
    return m_accounts.HasRight(m_userName, right);
}

int CDataCenter::VerifyUserPassword(const QString &user, const QString &password)
{
    return m_accounts.VerifyPassword(user, password, m_userDir);
}

int CDataCenter::SetUserPassword(const QString &user, const QString &password)
{
    return m_accounts.SetPassword(user, password, m_userDir);
}

// Works on the record passed in, without the user folder that the overload by name hands on.
int CDataCenter::SetUserPassword(XMLUserInfo &record, const QString &password)
{
    return COperatorAccounts::SetPassword(record, password);
}

int CDataCenter::RememberLogin(const QString &user) { return m_accounts.RememberLogin(user, m_userDir); }

bool CDataCenter::RememberLoginChosen()
{
    return COperatorAccounts::RememberLoginChosen();
}

int CDataCenter::ForgetRememberedLogin(const QString &user)
{
    return m_accounts.ForgetRememberedLogin(user, m_userDir);
}

int CDataCenter::VerifyRememberedLogin(const QString &user)
{
    return m_accounts.VerifyRememberedLogin(user, m_userDir);
}

// --- Devices -----------------------------------------------------------------

int64_t CDataCenter::AddDevInfo(_DEVICE_INFO *info, bool)
{
    // The result tells three cases apart: -1 for a null record or a group the tree does not have,
    // 0 for a device that already exists, otherwise the new device's id.
    if (!info || !m_groups.Has(info->groupId))
        return -1;
    // The texts are terminated in a copy, so the caller's record stays as it is except for the id
    // written back at the end.
    _DEVICE_INFO copy = *info;
    CDeviceList::TerminateTexts(copy);
    // Login type 2 identifies a device by its mac, the others by address and port together: one
    // address with ports 8000 and 8001 makes two devices.
    const bool duplicate = copy.loginType == 2
        ? m_userDevXml.ISDeviceExistByMacSerial(copy.mac)
        : m_userDevXml.ISDeviceExistByIPPORT(copy.address, copy.port);
    if (duplicate)
        return 0;
    copy.refCount = 0;
    // The id is read from copy after this call, so the node has to be added before the id is
    // handed back and before the device enters the list.
    m_userDevXml.AddXmlDeviceNode(copy);
    info->id = copy.id;
    m_devices.Insert(copy);
    m_userDevXml.SaveSoon();
    return copy.id;
}

// Replaces the fields of a listed device and then its XML node. Only the DeviceInfoFields part of
// info is taken.
int CDataCenter::EditDevInfo(int64_t id, const _DEVICE_INFO *info)
{
    if (!info)
        return -1;
    DeviceInfoFields record = *info;
    CDeviceList::TerminateTexts(record);
    // The id argument decides which device is meant; an id inside info that differs is
    // overwritten.
    record.id = id;
    // A password typed again replaces the one the stored text no longer gives.
    if (!FixedText::Get(record.password).isEmpty())
        record.passwordUnreadable = false;
    // The list is changed first, so an id it does not know returns -1 before the XML is touched.
    if (!m_devices.Replace(id, record))
        return -1;
    m_userDevXml.UpDataXmlDeviceNode(id, record);
    return 0;
}

// Changes the record in the device list only. OnUpdateDevXml is the call that carries a listed
// device's fields over to its XML node.
int CDataCenter::UpdateDevFields(int64_t id, const std::function<void(DeviceInfoFields &)> &change)
{
    return m_devices.Update(id, change) ? 0 : -1;
}

// Returns 0 for an unknown id too, so the result does not tell whether a device was removed. A
// save is requested only when the XML call reports 0.
int CDataCenter::DelDevInfo(int64_t id)
{
    m_devices.Remove(id);
    DelDataInfoOnDev(id);
    if (m_userDevXml.DealXmlDeviceNode(id) == 0)
        m_userDevXml.SaveSoon();
    return 0;
}

// Clears the group's devices from memory together with their cached data. The XML is not touched
// here; RemoveOrgInfo deals with it through the group's node.
int CDataCenter::RemoveDevByOrgID(int64_t groupId)
{
    for (int64_t id : m_devices.RemoveGroup(groupId))
        DelDataInfoOnDev(id);
    return 0;
}

// Works from a copy of the listed fields, and does nothing when the device is no longer in the
// list.
void CDataCenter::OnUpdateDevXml(int64_t id)
{
    DeviceInfoFields record;
    if (m_devices.Fields(id, record))
        m_userDevXml.UpDataXmlDeviceNode(id, record);
}

// Returns 2 for another vendor, 1 for another way of connecting or logging in, and 0 when these
// agree. The vendor is tested first, so 2 wins when both differ. A change of the device's name
// alone gives 0.
int CDataCenter::CheckDeviceDifferent(const _DEVICE_INFO &a, const _DEVICE_INFO &b)
{
    if (a.vendor != b.vendor)
        return 2;
    const auto differ = [](const auto &x, const auto &y) { return FixedText::Get(x) != FixedText::Get(y); };
    if (a.loginType != b.loginType)
        return 1;
    // Which fields count depends on the login type: address and port for 0 and 1, the mac for 2,
    // the address alone for 3. A port changed from 8000 to 8001 thus gives 1 under type 0 but does
    // not count under type 3.
    if ((a.loginType == 0 || a.loginType == 1) && (differ(a.address, b.address) || a.port != b.port))
        return 1;
    if (a.loginType == 2 && differ(a.mac, b.mac))
        return 1;
    if (a.loginType == 3 && differ(a.address, b.address))
        return 1;
    if (differ(a.userName, b.userName) || differ(a.password, b.password))
        return 1;
    return 0;
}

// Calls saveFile directly and returns its result, where AddDevInfo and DelDevInfo request the save
// through SaveSoon.
int CDataCenter::SoonSaveDevInfo() { return m_userDevXml.saveFile(); }

_DEVICE_INFO *CDataCenter::GetDevcInfo(int64_t id) { return m_devices.Get(id); }
_DEVICE_INFO *CDataCenter::GetDevcInfobyLoginID(int64_t loginHandle) { return m_devices.ByLoginHandle(loginHandle); }
_DEVICE_INFO *CDataCenter::GetDevcInfobyIPPort(const QString &key) { return m_devices.ByConnection(key); }
_DEVICE_INFO *CDataCenter::GetDevcInfobySerioID(const QString &key) { return m_devices.BySerial(key); }
_DEVICE_INFO *CDataCenter::GetDevcInfobyLTP2PID(const QString &key) { return m_devices.ByCloudId(key); }
_DEVICE_INFO *CDataCenter::GetFirstDevInfo() { return m_devices.First(); }
_DEVICE_INFO *CDataCenter::GetNextDevInfo() { return m_devices.Next(); }

// The address in info is the search key, and it is then overwritten with the address found. On -1
// info is untouched; on success fields not copied below, such as the id and the group, keep the
// caller's values.
int CDataCenter::GetSearchDeviceByIP(_DEVICE_INFO &info)
{
    Qon_DevSearchInfo found;
    if (!m_searchResults.FindByAddress(FixedText::Get(info.address), found))
        return -1;
    FixedText::Copy(info.name, FixedText::Get(found.name));
    FixedText::Copy(info.address, FixedText::Get(found.ip));
    FixedText::Copy(info.userName, FixedText::Get(found.userName));
    FixedText::Copy(info.password, FixedText::Get(found.password));
    info.port = found.port;
    FixedText::Copy(info.mac, FixedText::Get(found.mac));
    info.devType = found.deviceType;
    info.vendor = found.vendor;
    return 0;
}

// Puts a loaded record into the list alone; unlike AddDevInfo it checks for no duplicate and adds
// no XML node.
bool CDataCenter::StoreLoadedDevice(const _DEVICE_INFO &info) { return m_devices.Insert(info); }
void CDataCenter::StoreLoadedGroup(const ORGINFO &org) { m_groups.Store(org); }

// --- Group tree ----------------------------------------------------------------

int64_t CDataCenter::AddOrgInfo(ORGINFO &org)
{
    // The name is terminated before it goes to the XML and the tree.
    FixedText::Terminate(org.name);
    // The XML node comes first: if it cannot be added, the tree stays unchanged and the two do not
    // drift apart.
    if (!m_userDevXml.AddXmlORGNode(org))
        return -1;
    m_groups.Add(org);
    return org.id;
}

int CDataCenter::EditOrgInfo(const ORGINFO &org)
{
    bool renamed = false;
    // The XML node is updated only when the edit succeeded and changed the name. The result is 0
    // in every case, also for a group that could not be edited.
    if (m_groups.Edit(org, renamed) && renamed) {
        ORGINFO record = org;
        FixedText::Terminate(record.name);
        m_userDevXml.UpDataXmlORGNode(record);
    }
    return 0;
}

// Removes a group from the tree along with the devices of each group the tree reports as removed.
// With removeFromFile false the XML is left alone and the result is 0.
int CDataCenter::RemoveOrgInfo(uint64_t id, bool removeFromFile)
{
    const auto groupId = static_cast<int64_t>(id);
    int result = 0;
    ORGINFO group;
    // This has to be settled before m_groups.Remove below, since it reads the group from the tree.
    // Id 0 counts as top without a lookup; an id the tree does not know counts as not top.
    const bool top = groupId == 0 || (m_groups.Get(groupId, group) == 0 && CGroupTree::IsTop(group));
    if (removeFromFile)
        result = m_userDevXml.DealXmlORGNode(groupId, !top);
    for (int64_t emptied : m_groups.Remove(groupId))
        RemoveDevByOrgID(emptied);
    return result;
}

int CDataCenter::GetOrgInfo(uint64_t id, ORGINFO &org) { return m_groups.Get(static_cast<int64_t>(id), org); }
int CDataCenter::ReadFirstOrgInfo(ORGINFO &org) { return m_groups.First(org); }
int CDataCenter::ReadNextOrgInfo(ORGINFO &org) { return m_groups.Next(org); }
bool CDataCenter::GroupFindByName(const QString &name) { return m_groups.HasName(name); }

int CDataCenter::GetDevVecByOrgID(int64_t groupId, std::vector<int64_t> &ids)
{
    return m_devices.IdsInGroup(groupId, ids) ? 0 : -1;
}

// Appends the devices of the group's whole subtree to out. An unknown group returns -1 and leaves
// out as it was.
int CDataCenter::GetAllGroupDevice(int64_t groupId, std::vector<__SIMPLE_DEV> &out)
{
    std::vector<int64_t> groups;
    if (!m_groups.Subtree(groupId, groups))
        return -1;
    const size_t first = out.size();
    m_devices.ListGroups(groups, out);
    // The status comes from m_liveState and is filled in for the new entries only: if out held 3
    // devices and 5 were added, these are indexes 3 to 7.
    for (size_t i = first; i < out.size(); ++i)
        out[i].status = m_liveState.Status(out[i].devId);
    return 0;
}

// --- Device status and per-device data -----------------------------------------

void CDataCenter::SetDevStatus(int64_t devId, DEV_STATUS status) { m_liveState.SetStatus(devId, status); }
DEV_STATUS CDataCenter::GetDevStatus(int64_t devId) { return m_liveState.Status(devId); }
void CDataCenter::DelDevStatus(int64_t devId) { m_liveState.RemoveStatus(devId); }

void CDataCenter::SetDevChanStatus(int64_t devId, const __CHANEL_STATUS &status)
{
    // Reaches only channels that already have a state in the cache and creates none. Keys are
    // matched with their colon, so device 12 covers "12:0" but not "123:0".
    m_chnStatus.EditDevice(devId, [&](__CHANEL_STATUS &state) { state = status; });
}

QString CDataCenter::GetDevChannelName(uint64_t devId, int channel) { return m_reports.ChannelName(devId, channel); }
int CDataCenter::GetDisplaySplit(uint64_t devId) { return m_liveState.DisplaySplit(devId); }
void CDataCenter::SetDisplaySplit(uint64_t devId, int split) { m_liveState.SetDisplaySplit(devId, split); }

// Shared by DelDevInfo and RemoveDevByOrgID once the device has left the list. A new cache whose
// entries should end with their device needs its own line here.
void CDataCenter::DelDataInfoOnDev(int64_t devId)
{
    m_liveState.ForgetDevice(devId);
    m_reports.ForgetDevice(static_cast<uint64_t>(devId));
    m_chnStatus.EraseDevice(devId);
    m_presets.ForgetDevice(devId);
    m_cruises.ForgetDevice(devId);
    m_ptzStations.EraseDevice(devId);
}

// --- PTZ presets and cruises -----------------------------------------------------

void CDataCenter::AddPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    // A null pointer is ignored and reported to nobody; the other preset and cruise calls that
    // take a pointer do the same.
    if (preset)
        m_presets.Add(key, *preset);
}

void CDataCenter::AddPreset(std::string key, const RQ_PTZ_PRESET_SCHEDULE &schedule) { m_presets.Add(key, schedule); }

void CDataCenter::EditPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    if (preset)
        m_presets.Edit(key, *preset);
}

void CDataCenter::DelPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    // Only the number in the record picks the preset; its other fields are not looked at.
    if (preset)
        m_presets.Remove(key, preset->preset);
}

bool CDataCenter::GetPresetInfo(std::string key, RQ_PTZ_PRESET_SCHEDULE &schedule)
{
    return m_presets.Get(key, schedule);
}

RQ_PRESET_INFO *CDataCenter::GetPresetInfo(std::string key, int number)
{
    // The old signature hands out a writable pointer; callers only read it.
    return const_cast<RQ_PRESET_INFO *>(m_presets.Find(key, number));
}

bool CDataCenter::IsPresetGet(std::string key) { return m_presets.Fetched(key); }
void CDataCenter::ClearAllPreset() { m_presets.Clear(); }

void CDataCenter::AddTourPreset(std::string key, const RQ_PTZ_TOUR_PRESET *point)
{
    if (point)
        m_cruises.Add(key, point->tour, point->preset);
}

void CDataCenter::AddTourPreset(std::string key, const RQ_PTZ_TOUR_SCHEDULE *schedule)
{
    // Takes the place of all cruises of the channel, while the overload above appends a single
    // point to one cruise. A null schedule does not mark the channel as fetched, but an empty one
    // does.
    if (schedule)
        m_cruises.Replace(key, *schedule);
}

void CDataCenter::DelTourPreset(std::string key, const RQ_PRESET_INFO *preset)
{
    if (preset)
        m_cruises.RemovePreset(key, preset->preset);
}

void CDataCenter::DelTourPreset(std::string key, const RQ_PTZ_TOUR_PRESET *point, int index)
{
    // The preset number matters only with index -1; any other index picks the point by its
    // position.
    if (point)
        m_cruises.RemovePoint(key, point->tour, point->preset.preset, index);
}

void CDataCenter::DelTour(std::string key, int tour) { m_cruises.RemoveTour(key, tour); }
// After this IsTourGet is false and the cruises count as not yet read, whereas DelTour leaves the
// channel fetched even when its last cruise goes.
void CDataCenter::DelChannelTour(std::string key) { m_cruises.RemoveChannel(key); }
void CDataCenter::GetTourPreset(std::string key, int tour, RQ_TOUR_INFO &info) { m_cruises.Get(key, tour, info); }

int CDataCenter::GetTourPreset(std::string key, int tour, std::vector<RQ_PRESET_INFO *> &entries)
{
    return m_cruises.Get(key, tour, entries);
}

bool CDataCenter::IsTourGet(std::string key) { return m_cruises.Fetched(key); }
void CDataCenter::ClearAllTourInfo() { m_cruises.Clear(); }

int CDataCenter::SetPtzStation(std::string key, const _PTZ_Station &station)
{
    m_ptzStations.Set(key, station);
    return 0;
}

int CDataCenter::GetPtzStation(std::string key, _PTZ_Station &station)
{
    // The value is copied while the cache holds its lock. On -1 the caller's station keeps what it
    // had.
    return m_ptzStations.View(key, [&](const _PTZ_Station &stored) { station = stored; }) ? 0 : -1;
}

// --- Device caches ---------------------------------------------------------------

void CDataCenter::SetSDKFacInfo(int vendor, const _SDK_ENABEL &info) { m_sdkFamilies.Set(vendor, info); }
int CDataCenter::GetSDKFacInfo(int vendor, _SDK_ENABEL &info) { return m_sdkFamilies.Get(vendor, info); }
int CDataCenter::GetFirstSDKFac(_SDK_ENABEL &info) { return m_sdkFamilies.First(info); }
int CDataCenter::GetNetxtSDKFac(_SDK_ENABEL &info) { return m_sdkFamilies.Next(info); }

void CDataCenter::AddChannelSVACDecodeTye(long devId, int channel, const __SVACREAL_DECODESET &set)
{
    m_svac.Set(ChannelKey(devId, channel), set);
}

int CDataCenter::GetChannelSVACDecodeTye(long devId, int channel, __SVACREAL_DECODESET &set)
{
    return m_svac.View(ChannelKey(devId, channel), [&](const __SVACREAL_DECODESET &stored) { set = stored; }) ? 0 : -1;
}

int CDataCenter::SetLocalRecord(std::string key, bool recording)
{
    m_localRecords.Set(key, recording);
    return 0;
}

// A channel with no stored flag reads as not recording.
bool CDataCenter::GetLocalRecord(std::string key) { return m_localRecords.Get(key).value_or(false); }

// Starts the walk that GetNextLocalRecord continues. Once either call has returned -1, further
// Next calls also return -1 until First begins again.
int CDataCenter::GetFirstLocalRecord(bool &recording, std::string &key)
{
    return m_localRecords.First(key, recording) ? 0 : -1;
}

int CDataCenter::GetNextLocalRecord(bool &recording, std::string &key)
{
    return m_localRecords.Next(key, recording) ? 0 : -1;
}

void CDataCenter::SetDevChannelName(uint64_t devId, const RQ_CHANNELNAME_CFG &names) { m_reports.SetChannelNames(devId, names); }
int CDataCenter::GetDevChannelName(uint64_t devId, RQ_CHANNELNAME_CFG &names) { return m_reports.ChannelNames(devId, names); }
void CDataCenter::SetDevAccTalkFormat(uint64_t devId, const RQ_TALKFORMAT_LIST &formats) { m_reports.SetTalkFormats(devId, formats); }
int CDataCenter::GetDevAccTalkFormat(uint64_t devId, RQ_TALKFORMAT_LIST &formats) { return m_reports.TalkFormats(devId, formats); }

int CDataCenter::GetDevTalkTypeInfo(uint64_t devId, RQ_TALK_CODING_TYPE type, RQ_TALKDECODE_INFO &format)
{
    return m_reports.TalkFormat(devId, type, format);
}

void CDataCenter::SetChnStatus(std::string key, const __CHANEL_STATUS &status) { m_chnStatus.Set(key, status); }

bool CDataCenter::GetChnStatus(std::string key, __CHANEL_STATUS &status)
{
    // False means no state was ever stored or it was erased, and status is then left unchanged.
    return m_chnStatus.View(key, [&](const __CHANEL_STATUS &stored) { status = stored; });
}

// --- LAN search results ------------------------------------------------------------

void CDataCenter::ClearSearchDevice() { m_searchResults.Clear(); }
void CDataCenter::AddSearchDevice(const Qon_DevSearchInfo &info) { m_searchResults.Add(info); }
int CDataCenter::GetFirstSearchDevice(Qon_DevSearchInfo &info, long vendor) { return m_searchResults.First(info, vendor); }
int CDataCenter::GetNestSearchDevice(Qon_DevSearchInfo &info, long vendor) { return m_searchResults.Next(info, vendor); }
int CDataCenter::GetSearchDeviceByIP2(Qon_DevSearchInfo &info) { return m_searchResults.FindByIp(info); }

int CDataCenter::ChangeSearchDeviceOverNetInfo(const char *oldIp, const RQ_CONFIG_NET_COMMON *net)
{
    return m_searchResults.ChangeOverNet(oldIp, net);
}

int CDataCenter::ChangeSearchDeviceNetInfo(const char *oldIp, const RQ_NET_CONFIGURE &net)
{
    return m_searchResults.ChangeNet(oldIp, net);
}

// --- Settings ------------------------------------------------------------------------

int CDataCenter::initSettings()
{
    CSettingsFiles::Read(m_sysConfig, m_userDir);
    // The retention days reach the log only once a user folder is set; without one, only the
    // settings are read.
    if (!m_userDir.isEmpty())
        m_logDb.SetRetentionDays(m_sysConfig.AlarmLogSaveTime, m_sysConfig.SystemLogSaveTime);
    return 1;
}

// Returns 1 for success and 0 for failure, as ApplySettings does, unlike the device calls, where 0
// is success.
int CDataCenter::saveSettings()
{
    m_logDb.SetRetentionDays(m_sysConfig.AlarmLogSaveTime, m_sysConfig.SystemLogSaveTime);
    return CSettingsFiles::Save(m_sysConfig, m_userDir) ? 1 : 0;
}

// Makes config the current settings and writes them to the files. With globalKeys false, the
// values listed below keep their current setting whatever config holds.
int CDataCenter::ApplySettings(const SYSTEM_CONFIG &config, bool globalKeys)
{
    SYSTEM_CONFIG written;
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        SYSTEM_CONFIG next = config;
        // If BackupPort is 8000 now and config says 9000, 8000 stays. Reading the old values and
        // storing the new ones under one lock keeps another ApplySettings from changing them in
        // between.
        if (!globalKeys) {
            next.basic.Language = m_sysConfig.basic.Language;
            next.basic.AutoStart = m_sysConfig.basic.AutoStart;
            next.basic.AutoLogin = m_sysConfig.basic.AutoLogin;
            next.arsp = m_sysConfig.arsp;
            next.p2p = m_sysConfig.p2p;
            next.storage.RecordType = m_sysConfig.storage.RecordType;
            next.BackupPort = m_sysConfig.BackupPort;
        }
        m_sysConfig = next;
        // The copy into m_sysConfig must come first, because next is given up here. The local copy
        // lets the save below work on a fixed state after the lock is released.
        written = std::move(next);
    }
    // The files are written outside the lock: readers never wait on the disk.
    m_logDb.SetRetentionDays(written.AlarmLogSaveTime, written.SystemLogSaveTime);
    // A result of 0 means the files were not saved; the new settings are already in force in
    // memory and are not taken back.
    return CSettingsFiles::Save(written, m_userDir, globalKeys) ? 1 : 0;
}

// Hands out a copy made under the lock, so changing it has no effect on the store until it is
// passed to ApplySettings.
SYSTEM_CONFIG CDataCenter::GetSettings() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_sysConfig;
}

alarm_config_t CDataCenter::GetAlarmConfig() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_sysConfig.alarm;
}

long CDataCenter::GetStorageConfig(storage_config_t &config)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    const storage_config_t &s = m_sysConfig.storage;
    // Only these fields are filled in. Others in the structure, such as RecordType, keep what the
    // caller had there.
    config.PicturePath = s.PicturePath;
    config.HandleRecordPath = s.HandleRecordPath;
    config.RemoteRecordPath = s.RemoteRecordPath;
    config.BackupRecordPath = s.BackupRecordPath;
    config.MiniLimitSpace = s.MiniLimitSpace;
    config.HandlePackInterval = s.HandlePackInterval;
    config.isCover = s.isCover;
    config.TimePackInterval = s.TimePackInterval;
    config.isTimeCover = s.isTimeCover;
    return 0;
}
