#pragma once

#include "ChannelCache.h"
#include "CruiseCache.h"
#include "DeviceList.h"
#include "DeviceLiveState.h"
#include "DeviceReports.h"
#include "GroupTree.h"
#include "LanSearchResults.h"
#include "LogWriteSearch.h"
#include "OperatorAccounts.h"
#include "PresetCache.h"
#include "SdkFamilies.h"
#include "StoreRecords.h"
#include "SvacDecodeSet.h"
#include "SystemConfig.h"
#include "UserRight.h"
#include "XMLAlarmLink.h"
#include "XMLDeviceInfo.h"
#include "XMLDriveManage.h"
#include "XMLMonitorScheme.h"
#include "XmlBackUpManager.h"
#include "XmlBackupPeriodTimeManager.h"

#include <KQSDKRecords.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The process-wide store of watchdesk: the logged-in user's devices and
// device groups, per-device live state and caches, the settings, the user's
// files (users, alarm linkage, tour plans, backup plans) and the log database.
//
// It is the front of small parts with one job and one lock each (the
// accessors below name them); its calls forward to them and do what spans
// several: a device removed leaves its caches, a group removed takes its
// devices along, a login loads every part. New code may use a part directly.
//
// Any thread may call it. Device records are handed out with a counted
// reference (see StoreRecords.h): release every non-null record a lookup
// returns. A stored record is never written while others may read it: a
// change replaces it by an edited copy, so a holder keeps the values it was
// handed until it releases them, and a new lookup returns the new values.
// No part calls another while holding its lock, nor holds it across a file
// or a device wait, so the parts' locks never nest; a function a
// CChannelCache runs under its lock touches only the value it is given.
//
// Results are 0 for success and -1 for "not found" unless said otherwise.

namespace tinyxml2 { class XMLDocument; }

// The root element of preview.xml.
constexpr char kPreviewRootElement[] = "preview";

// What the loading at login has to tell the operator (ReadAllXmlInfo).
enum LoginLoadStatus : int {
    LOGIN_LOAD_OK = 0,
    LOGIN_LOAD_DATABASE_ERROR = 1,  // the log database could not be opened
    LOGIN_LOAD_FILES_DAMAGED = 2,   // a file could not be read (AtomicFile::DamageReportsSince)
    // devices whose stored password no key reads (DevicesWithUnreadablePasswords)
    LOGIN_LOAD_PASSWORDS_UNREADABLE = 4,
};

class CDataCenter
{
public:
    // The store, created on the first call from whichever thread comes first.
    static CDataCenter *Instance();
    // Destroys the store (a later Instance() makes a fresh one); no other
    // thread may use it any more.
    static void UnInstance();

    CDataCenter(const CDataCenter &) = delete;
    CDataCenter &operator=(const CDataCenter &) = delete;

    // Sets the logged-in user: m_userName (lower-cased), m_userDir, the
    // user's folder, and the user of the log database. False, and nothing
    // set, when the name cannot name a folder.
    bool SetUser(const QString &name);

    // --- Login -----------------------------------------------------------
    // Logs an operator in: checks the password against the operator's
    // userinfo.xml first, then sets the user and runs ReadAllXmlInfo, whose
    // result goes to loadStatus when given.
    // USER_PASSWORD_OK, USER_NOT_FOUND or USER_PASSWORD_WRONG (UserPassword.h);
    // a refused login reads, prunes and writes nothing. GUI thread.
    int LoginUser(const QString &name, const QString &password, int *loadStatus = nullptr);
    // The second half of LoginUser, for a caller that checked the password
    // itself (VerifyUserPassword, on a thread of its own): sets the user and
    // loads. USER_PASSWORD_OK, or USER_NOT_FOUND when the name names no folder.
    int LoginCheckedUser(const QString &name, int *loadStatus = nullptr);
    // Fills the store from the user's folder (SetUser first): groups and
    // devices from data.xml, alarm linkage, the device file's save thread,
    // tour plans, users, backup plans, settings (with Basic/RecoverPreview on,
    // a preview.xml that cannot be read is set aside; so is a TVWall.xml that
    // cannot be read or holds more monitors than a wall may), then the log
    // database.
    // Returns LoginLoadStatus bits; the caller shows LOGIN_LOAD_DATABASE_ERROR
    // as "System.Database Error" and LOGIN_LOAD_FILES_DAMAGED with the files
    // the loading reported. Damaged files are reported in the log and set
    // aside. GUI thread.
    // LoadFor::Check reads the same and changes nothing, for a tool that
    // writes only once it knows the tree takes its change: damaged files and
    // the password key are reported and left as found, nothing is saved and
    // the databases are not opened (nor made).
    enum class LoadFor { Session, Check };
    int ReadAllXmlInfo(LoadFor purpose = LoadFor::Session);
    // The devices (name, or address without one) the last loading found with
    // a stored password that no key of this installation reads, for which
    // ReadAllXmlInfo returns LOGIN_LOAD_PASSWORDS_UNREADABLE; each is named in
    // the log too. They are not logged in until their passwords are typed
    // again or the right key is back.
    QStringList DevicesWithUnreadablePasswords() const { return m_unreadablePasswordDevices; }
    // Reads the preview file (PreviewFilePath) into doc: 0, or -102 when it is
    // missing or holds no live view kept at quit. One that cannot be read, or
    // whose root element is not kPreviewRootElement, is set aside and reported.
    int LoadPreviewFile(tinyxml2::XMLDocument &doc) const;
    // The logged-in user's preview.xml (the live view kept at quit); empty
    // while nobody is logged in.
    QString PreviewFilePath() const;
    // The logged-in user's TVWall.xml (the TV-wall layout); empty while nobody
    // is logged in.
    QString TVWallFilePath() const;
    // The groups / devices of the logged-in user; for another user than the
    // administrator from the administrator's records.
    void ReadAllOrgInfoFromXml();
    void ReaAllDevInfoFormXMl();
    // The administrator's groups / devices into the admin maps.
    void ReadAllAdminOrgInfoFromXml();
    void ReadAllAdminDevFromXML();
    // Stores every group below groupId (user file into the group map / admin
    // file into the admin group map) and appends the ids of its direct
    // children to children.
    void ReadSubOrgInfoFromXml(int64_t groupId, std::vector<int64_t> &children);
    void ReadSubAdminOrgInfoFromXml(int64_t groupId, std::vector<int64_t> &children);

    // --- Users and rights ------------------------------------------------
    // The logged-in user's userinfo.xml / the userlist.xml of the user's
    // folder into m_userInfo / m_userList; 0 whatever the load gave.
    int ReadUserInfo();
    int ReadUserListInfo();
    // Writes m_userList to the user folder's userlist.xml: 0; -101 nobody is
    // logged in; -102 not written.
    int SaveUserListInfo();
    // Writes m_userInfo to the user folder's userinfo.xml (creating the
    // folder). Then, in the global Config.ini: for a system manager with
    // rememberPassword set, a new remembered-login token "Login/PW" (its hash
    // in m_userInfo and the file); otherwise "Login/RemeberPW" false. 0; -1 the User folder is missing (userinfo.xml
    // is written); -101 nobody is logged in; -102 a file was not written.
    int SaveUserInfo2File(bool rememberPassword);
    // Drops the user's log tables when the list has the id, and removes the
    // id from m_userList (the file is written by SaveUserListInfo).
    void DelUserInfo(int64_t id);
    // Whether the logged-in user is the administrator ("admin", any case).
    bool IsManagerUser() const;
    // The administrator holds every right but RIGHT_DECODE_CTRL; otherwise
    // (and for that right) bit right of m_userInfo.UserPower.
    bool GetPower(User_Right right) const;

    // The password calls of every dialog; none shows or takes the stored
    // form. Results are UserPasswordResult values.
    //
    // Checks password against <User>/<user>/userinfo.xml. A match with the
    // reversible text of an older file replaces it by a hash (in the file and,
    // for the logged-in user, in m_userInfo). A mismatch writes nothing.
    // Any thread, while no other call of the store runs: the check is slow by
    // design.
    int VerifyUserPassword(const QString &user, const QString &password);
    // Stores a hash of password in <User>/<user>/userinfo.xml (and in
    // m_userInfo for the logged-in user). USER_PASSWORD_TOO_LONG, nothing
    // written, above kMaxUserPasswordBytes.
    int SetUserPassword(const QString &user, const QString &password);
    // The same on a record not yet written (a new account).
    static int SetUserPassword(XMLUserInfo &record, const QString &password);
    // Remembers the login of user for the next start: "Login/PW" of the
    // global Config.ini (kept readable by the owner only) gets a new random
    // token, the user's userinfo.xml its hash; an earlier token logs in no more.
    int RememberLogin(const QString &user);
    // No remembered token of user logs in any more (see RememberLogin).
    int ForgetRememberedLogin(const QString &user);
    // COperatorAccounts::RememberLoginChosen.
    static bool RememberLoginChosen();
    // Checks the remembered "Login/PW" for user against the hash in the
    // user's file. A reversible text written by an older version is checked
    // as a password and replaced by a token; any other text logs in no one.
    int VerifyRememberedLogin(const QString &user);

    // --- Files of the logged-in user -------------------------------------
    // alarmlink.xml into m_alarmLink (under m_alarmLinkMutex); 0 whatever the
    // load gave.
    int ReadAlarmXmlInfo();
    // Writes m_alarmLink to alarmlink.xml under m_alarmLinkMutex: 0; -101
    // nobody is logged in; -102 not written (the model keeps the change).
    int SaveAlarmXmlInfo();
    // Whether m_alarmLink has that source; takes m_alarmLinkMutex.
    bool ISAlarmSourceExist(int64_t deviceId, int channel, int channelType);
    // backup.xml and backupPeriod.xml into the two backup plan models; 0.
    int ReadStorageInfo();

    // The log database (alarms and operations). Its calls run on the thread
    // that opened it: the GUI thread, at login.
    CLogWriteSearch &LogDatabase() { return m_logDb; }

    // --- Devices ---------------------------------------------------------
    // Adds a device to the store and to the user's device file. Returns the
    // new id (also written into info), 0 when a device with the same address
    // and port (for login type 2: the same MAC/serial) is in the file, -1
    // when the group is unknown.
    int64_t AddDevInfo(_DEVICE_INFO *info, bool unused = false);
    // Replaces a stored device by the new contents (holders keep the record
    // they hold; lookups return the new one) and rewrites its file element at
    // once. -1 when another device has the same connection key (address and
    // port, serial, or cloud ID by login type). A record that holds a
    // password is no longer one whose stored password is unreadable.
    int EditDevInfo(int64_t id, const _DEVICE_INFO *info);
    // Changes fields of a stored device in memory only, the way EditDevInfo
    // replaces it (what a login reports: handle, channel counts, version).
    // change runs on a copy without the store's locks; the id stays. 0, or -1
    // for an unknown id.
    int UpdateDevFields(int64_t id, const std::function<void(DeviceInfoFields &)> &change);
    // Removes a device, its per-device data and its file element.
    int DelDevInfo(int64_t id);
    // Removes from memory every device of the group (not of its sub-groups).
    int RemoveDevByOrgID(int64_t groupId);
    // Rewrites the device's file element from its record and writes the file.
    void OnUpdateDevXml(int64_t id);
    // 2 when the vendor families differ; 1 when the connection differs
    // (login type, address/port, serial or cloud ID, user, password); else 0.
    static int CheckDeviceDifferent(const _DEVICE_INFO &a, const _DEVICE_INFO &b);
    // Writes the user's device file now: 0, -101, -102.
    int SoonSaveDevInfo();

    // Lookups; each returns the record with a reference, or null. Each costs
    // about one ordered-map search.
    _DEVICE_INFO *GetDevcInfo(int64_t id);
    _DEVICE_INFO *GetDevcInfobyLoginID(int64_t loginHandle);
    // key: "<address>:<port>" with the port in unsigned decimal.
    _DEVICE_INFO *GetDevcInfobyIPPort(const QString &key);
    // Login type 2 by MAC/serial, compared on the key's first 32 bytes.
    _DEVICE_INFO *GetDevcInfobySerioID(const QString &key);
    // Login type 3 by cloud ID, compared on the key's first 32 bytes.
    _DEVICE_INFO *GetDevcInfobyLTP2PID(const QString &key);
    // Ascending id order; one cursor for the whole store.
    _DEVICE_INFO *GetFirstDevInfo();
    _DEVICE_INFO *GetNextDevInfo();
    // Fills info from the first LAN search result whose IP is info's address.
    int GetSearchDeviceByIP(_DEVICE_INFO &info);

    // Used while loading the user's files: stores a heap copy of a record
    // with one reference (the map's). False when the id is already stored.
    bool StoreLoadedDevice(const _DEVICE_INFO &info);
    // Stores a group as read, children list included, replacing any entry.
    void StoreLoadedGroup(const ORGINFO &org);

    // --- Group tree ------------------------------------------------------
    // Adds a group under its parent (file element and children list). Returns
    // the id (an id of 0 is assigned and written into org), or -1.
    int64_t AddOrgInfo(ORGINFO &org);
    // Stores the tree item; a changed name is renamed in memory and in the file.
    int EditOrgInfo(const ORGINFO &org);
    // Removes the group's sub-groups and devices, and the group unless it is
    // the top (CGroupTree::IsTop); with removeFromFile also their file elements.
    int RemoveOrgInfo(uint64_t id, bool removeFromFile);
    int GetOrgInfo(uint64_t id, ORGINFO &org);
    // Ascending id order; one cursor for the whole store.
    int ReadFirstOrgInfo(ORGINFO &org);
    int ReadNextOrgInfo(ORGINFO &org);
    bool GroupFindByName(const QString &name);
    // Appends the ids of the group's own devices; -1 when it has none.
    int GetDevVecByOrgID(int64_t groupId, std::vector<int64_t> &ids);
    // Appends the devices of the group, then of its sub-groups in order.
    int GetAllGroupDevice(int64_t groupId, std::vector<__SIMPLE_DEV> &out);

    // --- Device status and per-device data -------------------------------
    void SetDevStatus(int64_t devId, DEV_STATUS status);
    // DEV_STATUS_LOGGED_OUT for a device without a status.
    DEV_STATUS GetDevStatus(int64_t devId);
    void DelDevStatus(int64_t devId);
    // Sets the state on every channel of the device that has one.
    void SetDevChanStatus(int64_t devId, const __CHANEL_STATUS &status);
    // The name of channel 0-31 from the device's channel-name table; empty
    // without a table or for another channel number.
    QString GetDevChannelName(uint64_t devId, int channel);
    // A TV-wall decoder's screen division while it is online, else 0.
    int GetDisplaySplit(uint64_t devId);
    void SetDisplaySplit(uint64_t devId, int split);
    // Forgets the device's status, talk formats, channel names, channel
    // states, presets, cruises and PTZ states.
    void DelDataInfoOnDev(int64_t devId);

    // --- PTZ presets and cruises, per channel key ------------------------
    // Pointers the caches hand out are their own entries: valid until the
    // entry is changed or removed, so use them at once.
    void AddPreset(std::string key, const RQ_PRESET_INFO *preset);
    void AddPreset(std::string key, const RQ_PTZ_PRESET_SCHEDULE &schedule);
    void EditPreset(std::string key, const RQ_PRESET_INFO *preset);
    void DelPreset(std::string key, const RQ_PRESET_INFO *preset);
    bool GetPresetInfo(std::string key, RQ_PTZ_PRESET_SCHEDULE &schedule);
    RQ_PRESET_INFO *GetPresetInfo(std::string key, int number);
    bool IsPresetGet(std::string key);
    void ClearAllPreset();

    void AddTourPreset(std::string key, const RQ_PTZ_TOUR_PRESET *point);
    void AddTourPreset(std::string key, const RQ_PTZ_TOUR_SCHEDULE *schedule);
    // Removes the preset from every cruise of the channel.
    void DelTourPreset(std::string key, const RQ_PRESET_INFO *preset);
    // index -1: the first entry of the point's preset; else the entry at index.
    void DelTourPreset(std::string key, const RQ_PTZ_TOUR_PRESET *point, int index);
    void DelTour(std::string key, int tour);
    void DelChannelTour(std::string key);
    // Copies the cruise into a zeroed record (at most 64 entries).
    void GetTourPreset(std::string key, int tour, RQ_TOUR_INFO &info);
    int GetTourPreset(std::string key, int tour, std::vector<RQ_PRESET_INFO *> &entries);
    bool IsTourGet(std::string key);
    void ClearAllTourInfo();

    int SetPtzStation(std::string key, const _PTZ_Station &station);
    int GetPtzStation(std::string key, _PTZ_Station &station);

    // --- Device caches ---------------------------------------------------
    void SetSDKFacInfo(int vendor, const _SDK_ENABEL &info);
    int GetSDKFacInfo(int vendor, _SDK_ENABEL &info);
    int GetFirstSDKFac(_SDK_ENABEL &info);
    int GetNetxtSDKFac(_SDK_ENABEL &info);

    void AddChannelSVACDecodeTye(long devId, int channel, const __SVACREAL_DECODESET &set);
    int GetChannelSVACDecodeTye(long devId, int channel, __SVACREAL_DECODESET &set);

    int SetLocalRecord(std::string key, bool recording);
    bool GetLocalRecord(std::string key);
    int GetFirstLocalRecord(bool &recording, std::string &key);
    int GetNextLocalRecord(bool &recording, std::string &key);

    void SetDevChannelName(uint64_t devId, const RQ_CHANNELNAME_CFG &names);
    int GetDevChannelName(uint64_t devId, RQ_CHANNELNAME_CFG &names);

    void SetDevAccTalkFormat(uint64_t devId, const RQ_TALKFORMAT_LIST &formats);
    int GetDevAccTalkFormat(uint64_t devId, RQ_TALKFORMAT_LIST &formats);
    // The device's format of that coding type, else its first format.
    int GetDevTalkTypeInfo(uint64_t devId, RQ_TALK_CODING_TYPE type, RQ_TALKDECODE_INFO &format);

    void SetChnStatus(std::string key, const __CHANEL_STATUS &status);
    bool GetChnStatus(std::string key, __CHANEL_STATUS &status);

    // --- LAN search results, by vendor family ----------------------------
    void ClearSearchDevice();
    void AddSearchDevice(const Qon_DevSearchInfo &info);
    int GetFirstSearchDevice(Qon_DevSearchInfo &info, long vendor);
    int GetNestSearchDevice(Qon_DevSearchInfo &info, long vendor);
    // Replaces info by the first result with the same IP text.
    int GetSearchDeviceByIP2(Qon_DevSearchInfo &info);
    // After a network change sent by broadcast: the result found under oldIp
    // takes the block and its address.
    int ChangeSearchDeviceOverNetInfo(const char *oldIp, const RQ_CONFIG_NET_COMMON *net);
    // After a network change of a logged-in device: the result found under
    // oldIp takes the new address and port.
    int ChangeSearchDeviceNetInfo(const char *oldIp, const RQ_NET_CONFIGURE &net);

    // --- Settings --------------------------------------------------------
    // Reads the global and the per-user Config.ini into m_sysConfig; 1.
    int initSettings();
    // Writes m_sysConfig into both files: 1, or 0 when a file could not be written.
    int saveSettings();
    // Replaces the settings with config under the settings lock, then writes
    // them: into both files, or with globalKeys false into the user's file
    // only, the global keys (language, login, servers, recording type) kept
    // as they stand. 1, or 0 when a file could not be written. GUI thread.
    int ApplySettings(const SYSTEM_CONFIG &config, bool globalKeys);
    // Copies of the settings, taken under the settings lock: what a thread
    // other than the GUI thread reads instead of m_sysConfig. Any thread.
    SYSTEM_CONFIG GetSettings() const;
    alarm_config_t GetAlarmConfig() const;
    // Copies the paths, space limit, intervals and cover flags under the
    // settings lock; 0. Any thread.
    long GetStorageConfig(storage_config_t &config);

    // --- The parts --------------------------------------------------------
    // Each holds memory only. A change that must reach the user's files, or
    // that spans parts (a device removed leaves its caches), goes through the
    // calls above; reads and per-part changes may use a part directly.
    CDeviceList &Devices() { return m_devices; }
    CGroupTree &Groups() { return m_groups; }
    CDeviceLiveState &LiveState() { return m_liveState; }
    CDeviceReports &Reports() { return m_reports; }
    CChannelCache<__CHANEL_STATUS> &ChannelStates() { return m_chnStatus; }
    CPresetCache &Presets() { return m_presets; }
    CCruiseCache &Cruises() { return m_cruises; }
    CChannelCache<_PTZ_Station> &PtzStates() { return m_ptzStations; }
    CChannelCache<__SVACREAL_DECODESET> &SvacSettings() { return m_svac; }
    CChannelCache<bool> &LocalRecords() { return m_localRecords; }
    CLanSearchResults &SearchResults() { return m_searchResults; }
    CSdkFamilies &SdkFamilies() { return m_sdkFamilies; }
    COperatorAccounts &Accounts() { return m_accounts; }

private:
    // Declared before the members below that refer to its records.
    COperatorAccounts m_accounts;

public:
    // The logged-in user: name lower-cased, and the user's folder.
    QString m_userName;
    QString m_userDir;
    // Written on the GUI thread only, and then under m_settingsMutex; other
    // threads read it through the copies above.
    SYSTEM_CONFIG m_sysConfig;
    // The administrator's device file and the logged-in user's.
    XMLDeviceInfo m_adminDevXml;
    XMLDeviceInfo m_userDevXml;
    // Tour plans; GUI thread.
    XMLMonitorScheme m_monitorScheme;
    // The TV wall's decoders: decoder device id to the wall monitor it is
    // placed on, replaced as a whole by the wall when it loads or saves its
    // layout. GUI thread only; a monitor deleted since reads as null.
    std::map<uint64_t, QPointer<QObject>> m_tvWallDecoders;
    // Alarm linkage. Take m_alarmLinkMutex around every use (it is
    // recursive, so a holder may call the wrappers above).
    XMLAlarmLink m_alarmLink;
    std::recursive_mutex m_alarmLinkMutex;
    // Backup plan (backup.xml, backupPeriod.xml); GUI thread.
    CXmlBackUpManager m_backUpManager;
    CXmlBackupPeriodTimeManager m_backupPeriod;
    // The user list and the logged-in user's record (held by Accounts()); GUI thread.
    XMLUserList &m_userList;
    XMLUserInfo &m_userInfo;
    // A list of drive paths; the store names no file for it.
    XMLDriveManage m_driveManage;

private:
    CDataCenter();
    ~CDataCenter();

    mutable std::mutex m_settingsMutex;

    bool IsAdminLogin() const;
    // Reads the groups below groupId into the map, or with none into the tree.
    void ReadSubGroups(XMLDeviceInfo &file, int64_t groupId, std::vector<int64_t> &children,
                       std::map<int64_t, ORGINFO> *into, std::vector<int64_t> &visited);
    bool LoadAdminFile();

    CDeviceList m_devices;
    CGroupTree m_groups;
    CDeviceLiveState m_liveState;
    CDeviceReports m_reports;
    CChannelCache<__CHANEL_STATUS> m_chnStatus;
    CPresetCache m_presets;
    CCruiseCache m_cruises;
    CChannelCache<_PTZ_Station> m_ptzStations;
    CChannelCache<__SVACREAL_DECODESET> m_svac;
    CChannelCache<bool> m_localRecords;
    CLanSearchResults m_searchResults;
    CSdkFamilies m_sdkFamilies;
    CLogWriteSearch m_logDb;

    // What the loading at login reads of the administrator's file for
    // another operator; GUI thread, during the loading only.
    std::map<int64_t, _DEVICE_INFO> m_adminDevices;
    std::map<int64_t, ORGINFO> m_adminGroups;
    // The administrator's device list was read whole in this loading; only
    // then are a user's device ids pruned against it.
    bool m_adminDeviceListWhole = false;
    // Set by the loading (DevicesWithUnreadablePasswords).
    QStringList m_unreadablePasswordDevices;
};
