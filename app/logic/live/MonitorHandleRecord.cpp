// Local recordings and snapshots of live panes, and the index of the files
// they make.
#include "MonitorHandle.h"

#include "DataCenter.h"
#include "DeviceTypes.h"
#include "DiskPaths.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MainWindowHost.h"
#include "MonitorHandleShared.h"
#include "PlayWndInfo.h"
#include "RealPlayMdl.h"
#include "ResultCodes.h"
#include "StoryageManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

using MonitorHandleShared::StatusLineChannel;

namespace {

// Stopped recordings this small hold no picture and are deleted.
constexpr qint64 kEmptyRecordBytes = 1024;

// The disk is full and old recordings may not be removed.
constexpr int kDiskFullKept = 1;

// Whether a manual recording may start: 0; kDiskFullKept; -1 no recording
// folder is set; -2 its volume cannot be queried, or is still full after
// old recordings were removed (waited for).
int RecordDiskState()
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    if (storage.HandleRecordPath.isEmpty())
        return -1;
    // The recording makes its folder; until the first one it may not exist,
    // and a missing folder has no volume to ask.
    QDir().mkpath(storage.HandleRecordPath);
    int space = CheckDiskFreeSpace(storage.HandleRecordPath, 1);
    if (space == -2) {
        if (!storage.isCover)
            return kDiskFullKept;
        CStoryageManager::Instance()->StartFileRemoveThread(1, true);
        space = CheckDiskFreeSpace(storage.HandleRecordPath, 1);
    }
    return space == 0 ? 0 : -2;
}

} // namespace

void CMonitorHandle::StartLocalRecord(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    // The storage copy leaves the recording format out: read it from the settings.
    const int recordType = CDataCenter::Instance()->GetSettings().storage.RecordType;
    Inner_Msg start = NewInnerMsg(MSG_START_LOCAL_RECORD, LOGIC_MSG_REQUEST, 0);
    {
        auto lock = pane->Lock();
        start.devId = pane->devId;
        start.channel = pane->channel;
        start.parkKey = static_cast<uint32_t>(pane->wndNo);
    }
    start.param = recordType == 1 ? 1 : 0;
    Send(start);
}

int CMonitorHandle::SwitchLocalRecord(int wndNo)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wndNo);
    if (!pane)
        return 0;
    int64_t devId;
    int channel;
    {
        auto lock = pane->Lock();
        if (pane->state != CPlayWndInfo::STATE_LIVE)
            return 0;
        devId = pane->devId;
        channel = pane->channel;
    }
    if (CDataCenter::Instance()->GetLocalRecord(CRealPlayMdl::ChannelKey(devId, channel))) {
        Inner_Msg stop = NewInnerMsg(MSG_STOP_LOCAL_RECORD, LOGIC_MSG_REQUEST, devId);
        stop.channel = channel;
        stop.parkKey = static_cast<uint32_t>(wndNo);
        Send(stop);
        return 0;
    }
    // A full disk that may not be cleared is a failure here, never success.
    const int disk = RecordDiskState();
    if (disk != 0)
        return disk == kDiskFullKept ? -2 : disk;
    StartLocalRecord(pane);
    return 0;
}

int CMonitorHandle::StartAllLocalRecord()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
        CPlayWndInfo *pane = app->GetPlayWndInfo(i);
        {
            auto lock = pane->Lock();
            if (pane->state != CPlayWndInfo::STATE_LIVE || pane->recording)
                continue;
        }
        const int disk = RecordDiskState();
        if (disk == kDiskFullKept)
            continue;
        if (disk != 0)
            return disk;
        StartLocalRecord(pane);
    }
    return 0;
}

void CMonitorHandle::StopAllLocalRecord()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < CGlobalAppData::kLivePanes; ++i) {
        CPlayWndInfo *pane = app->GetPlayWndInfo(i);
        Inner_Msg stop = NewInnerMsg(MSG_STOP_LOCAL_RECORD, LOGIC_MSG_REQUEST, 0);
        {
            auto lock = pane->Lock();
            if (pane->state != CPlayWndInfo::STATE_LIVE)
                continue;
            stop.devId = pane->devId;
            stop.channel = pane->channel;
        }
        if (!CDataCenter::Instance()->GetLocalRecord(CRealPlayMdl::ChannelKey(stop.devId, stop.channel)))
            continue;
        stop.parkKey = static_cast<uint32_t>(i);
        Send(stop);
    }
}

int CMonitorHandle::CapturePicture(int wndNo, const char *name, int format)
{
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wndNo);
    if (!pane)
        return 0;
    Inner_Msg shot = NewInnerMsg(MSG_CAPTURE_PICTURE, LOGIC_MSG_NOTIFY, 0);
    {
        auto lock = pane->Lock();
        if (pane->streamOpen != CPlayWndInfo::STREAM_PLAYING)
            return 0;
        shot.devId = pane->devId;
        shot.channel = pane->channel;
        shot.param2 = pane->openKind;
    }
    shot.param = 14;
    shot.value = format;
    if (name)
        FixedText::Copy(shot.text, name);
    Send(shot);
    return 1;
}

void CMonitorHandle::ShowRecordIcon(int64_t devId, int channel, int image)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device || !m_main)
        return;
    if (DeviceType::IsIpCamera(device->devType))
        m_main->SetDevImage(device->treeItemToken.Load(), image, true);
    else
        m_main->SetChannelImage(device->treeItemToken.Load(), channel, image, false, false);
}

void CMonitorHandle::IndexFile(int64_t devId, int channel, int recordType, bool picture, int64_t start,
                               int64_t end, const QString &path)
{
    CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(devId));
    if (!device)
        return;
    const QByteArray utf8 = path.toUtf8();
    // The index keeps 256 bytes of path: a longer one would name another file.
    if (utf8.size() >= static_cast<int>(sizeof(RQ_RECORD_INFO::fileName)))
        return;
    RQ_RECORD_INFO record{};
    record.deviceId = static_cast<uint64_t>(devId);
    record.flag = picture ? 1 : 0;
    record.recordType = static_cast<uint8_t>(recordType);
    record.channel = static_cast<uint8_t>(channel & 0xff);
    record.startTime = start;
    record.endTime = end;
    std::memcpy(record.fileName, utf8.constData(), static_cast<size_t>(utf8.size()));
    std::memcpy(record.address, device->address, sizeof device->address < 64 ? sizeof device->address : 64);
    record.fileSize = QFileInfo(path).size() / 1024;
    CStoryageManager::Instance()->WriteRecordFile(record);
}

void CMonitorHandle::OnNotifyLocalRecordStop(Inner_Msg &msg)
{
    const int reason = msg.param;
    const bool recording = reason == 1 || reason > 3;
    CDataCenter::Instance()->SetLocalRecord(CRealPlayMdl::ChannelKey(msg.devId, msg.channel), recording);
    int image = 0;
    if (CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(msg.devId, msg.channel)) {
        int wndNo;
        {
            auto lock = pane->Lock();
            pane->recording = recording ? 1 : 0;
            wndNo = pane->wndNo;
            image = pane->state == CPlayWndInfo::STATE_LIVE ? (recording ? 1 : 0) + 2 : 0;
        }
        if (m_main) {
            m_main->SetWndBtnState(wndNo, 1, recording ? 1 : 0);
            m_main->FreshRtMonitorInfo(wndNo);
            if (!recording)
                m_main->ShowStatusLine(
                    Tr("Tip.Recording stopped: %1").arg(StatusLineChannel(msg.devId, msg.channel)));
        }
    }
    const QString name = QString::fromUtf8(msg.text, static_cast<qsizetype>(qstrnlen(msg.text, 256)));
    const QString folder = QString::fromUtf8(msg.text + 256, static_cast<qsizetype>(qstrnlen(msg.text + 256, 256)));
    const QFileInfo file(folder + QLatin1Char('/') + name);
    if (!name.isEmpty() && file.isFile()) {
        if (file.size() <= kEmptyRecordBytes)
            QFile::remove(file.filePath());
        else
            IndexFile(msg.devId, msg.channel, 4, false, msg.value, msg.value2, file.filePath());
    }
    // Also after a video exception (reason 3): the recording has ended, and
    // an icon left on would say otherwise.
    ShowRecordIcon(msg.devId, msg.channel, image);
}

void CMonitorHandle::OnNotifyCapturePicResult(Inner_Msg &msg)
{
    if (msg.result != 0) {
        if (m_main)
            m_main->ShowStatusLine(ConvertCaptureNotify(msg));
        // The operator's own snapshot (kind 14) says why nothing was saved,
        // on the pane he took it from: the active one when it shows the
        // channel, else the first that does.
        if (msg.param != 14 || !m_main)
            return;
        CGlobalAppData *app = CGlobalAppData::Instance();
        int wndNo = -1;
        auto showsChannel = [&](int i) {
            CPlayWndInfo *pane = app->GetPlayWndInfo(i);
            if (!pane)
                return false;
            auto lock = pane->Lock();
            return pane->state == CPlayWndInfo::STATE_LIVE && pane->devId == msg.devId
                && pane->channel == msg.channel;
        };
        if (showsChannel(app->activeWnd))
            wndNo = app->activeWnd;
        for (int i = 0; i < CGlobalAppData::kLivePanes && wndNo < 0; ++i)
            wndNo = showsChannel(i) ? i : -1;
        if (wndNo >= 0)
            m_main->SetWndMessage(wndNo, 0, ConvertMsgResult(msg));
        return;
    }
    const QString path = FixedText::Text(msg.text);
    if (!QFileInfo(path).isFile())
        return;
    if (m_main)
        m_main->ShowStatusLine(Tr("Tip.Snapshot saved: %1").arg(QDir::toNativeSeparators(path)));
    const int recordType = msg.param == 15 || msg.param == 16 ? 11 : msg.param;
    IndexFile(msg.devId, msg.channel, recordType, true, msg.value, msg.value, path);
}
