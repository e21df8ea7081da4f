#pragma once

#include <QString>
#include <QTime>
#include <cstdint>

// The client's settings, held by CDataCenter as one block (m_sysConfig) and
// kept in the global and the per-user "Config.ini". Members are read and
// edited in place; CDataCenter::saveSettings writes them back.

struct basic_config_t
{
    QString Language = QStringLiteral("English");
    bool AutoStart = false;
    bool AutoLogin = false;
    bool StartRecordPlan = false;
    bool RecoverPreview = false;
};

// The DDNS server account. Host and account defaults come from the shipped
// server defaults (see LoadServerDefaults), not from the program.
struct arsp_config_t
{
    QString ServerIP;
    int32_t ServerPort = 15000;
    QString LoginName;
    QString LoginPwd;             // plain in memory; encrypted in the file
};

// The P2P server account.
struct p2p_config_t
{
    QString ServerIP;
    int32_t ServerPort = 8000;
    QString LoginName;
    QString LoginPwd;             // plain in memory; encrypted in the file
    int32_t Reserved = 3;         // not stored
};

struct alarm_config_t
{
    bool Sound = false;
    QString SoundFile;
    bool PopDialog = false;       // a linkage opens the alarm video pop-up
    bool PopEmap = false;         // a linkage opens the e-map
    int32_t WindowsCount = 0;
    bool AcceptAll = false;       // list and log every alarm start
};

struct storage_config_t
{
    QString PicturePath;          // snapshots
    QString HandleRecordPath;     // manual recordings
    QString RemoteRecordPath;     // recordings downloaded from devices
    QString BackupRecordPath;
    int32_t MiniLimitSpace = 1;   // MB free before old recordings go
    int32_t HandlePackInterval = 0; // minutes per local recording file; 0: 30
    int32_t PicBMP = 0;           // snapshot format: 0 JPEG, else BMP
    int32_t RecordType = 0;       // recording format: 0 raw H.264, else AVI
    bool isCover = false;         // disk short of space: remove old recordings (true) or stop
    int32_t TimePackInterval = 15;
    bool isTimeCover = false;
};

struct SYSTEM_CONFIG
{
    basic_config_t basic;
    arsp_config_t arsp;
    p2p_config_t p2p;
    alarm_config_t alarm;
    uint32_t isCheck = 0;         // bit 0: daily device time check; bit d: on weekday d (1 Monday)
    QTime CheckTime = QTime(0, 0);
    storage_config_t storage;
    int32_t AlarmLogSaveTime = 0; // days
    int32_t SystemLogSaveTime = 0; // days
    int32_t BackupPort = 9800;    // the backup program's TCP port on the loopback address
};

// Fills the DDNS and P2P server hosts and the DDNS default account from
// "<Resources>/ServerDefaults.ini"; what the file lacks stays as it is.
void LoadServerDefaults(SYSTEM_CONFIG &config);
