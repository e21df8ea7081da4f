/*
 * Shows live video for alarms on a fixed set of panes and closes each one when its time is up. One
 * alarm's linkage is worked through policy by policy: a pane is opened or its stay is restarted, a
 * picture may be taken, a preset called and a decoder linked. What a pane currently shows is kept
 * in pane records shared through CGlobalAppData and read here under each record's own lock, while
 * opening and closing go through CMonitorHandle. A repeating timer checks the same records against
 * the clock. Alarm handling and opening refuse to run off the GUI thread.
 */
#include "AlarmVideoDlg.h"

#include "AlarmLinkQueue.h"
#include "AppClock.h"
#include "AppPaths.h"
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MonitorHandle.h"
#include "PlayWndInfo.h"
#include "SafeFileName.h"
#include "SnapshotFile.h"
#include "Seams.h"
#include "WindowTokens.h"
#include "XMLAlarmPolicy.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kAlarmVideoExpiryMs = 1000;
// Both values are fallbacks for alarm types outside 0 to 3. Such an alarm opens its video with 11,
// the same as type 0, but takes its picture with 0.
constexpr int kAlarmOpenRecordStart = 11;
constexpr int kAlarmCaptureRecordStart = 0;

} // namespace

CAlarmVideoDlg::CAlarmVideoDlg(QWidget *parent) : CTitleDialog(parent)
{
    setObjectName(QStringLiteral("CAlarmVideoDlg"));
    setTitle(Tr("Alarm.Alarm video"));
    resize(768, 576);

    m_container = new CViewPane(this, WND_TYPE_ALARM, kAlarmPanes);
    m_container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bodyLayout()->addWidget(m_container);
    m_container->SetShowWndNo(kAlarmPanes);

    CGlobalAppData *app = CGlobalAppData::Instance();
    // A pane without a window is skipped. The record stores the handle that WindowTokens gives for
    // the widget, under the same index that policies use as their window number.
    for (int i = 0; i < kAlarmPanes; ++i)
        if (QWidget *hwnd = m_container->GetHWND(i))
            app->SetPlayAlarmWndHwnd(WindowTokens::Register(hwnd).Handle(), nullptr, i);

    m_expiry = new QTimer(this);
    m_expiry->setInterval(kAlarmVideoExpiryMs);
    connect(m_expiry, &QTimer::timeout, this, &CAlarmVideoDlg::slot_timerOut);
    connect(this, &CAlarmVideoDlg::sig_playSound, this, &CAlarmVideoDlg::slot_playSound);
    connect(m_container, &CViewPane::sig_OnWndBtnClick, this, &CAlarmVideoDlg::slot_OnWndBtnClicked);
    // The main window's sig_SetWndMessage and sig_SetWndTitle are connected
    // by the main window, which knows its own signals.
    m_expiry->start();
}

CAlarmVideoDlg::~CAlarmVideoDlg()
{
    // The main window's shutdown has closed the videos and taken down the
    // handles and the pane records before its children go: touching them
    // here would bring them back.
    StopTimer();
}

// Returns the translation key, not the translated text. Other types give null, so the caller has
// to test the result before translating it.
const char *CAlarmVideoDlg::AlarmTypeKey(int alarmType)
{
    switch (alarmType) {
    case 0:
        return QT_TR_NOOP("Alarm.AlarmSensor");
    case 1:
        return QT_TR_NOOP("Alarm.Motion");
    case 2:
        return QT_TR_NOOP("Alarm.Shelter");
    case 3:
        return QT_TR_NOOP("Alarm.Lost");
    default:
        return nullptr;
    }
}

// The mapping does not follow the order of the alarm types: 2 gives 16 and 3 gives 15. The start
// value counts only for types outside 0 to 3; for type 1 the result is 12 whatever start is.
int CAlarmVideoDlg::RecordTypeOf(int alarmType, int start)
{
    switch (alarmType) {
    case 0:
        return 11;
    case 1:
        return 12;
    case 2:
        return 16;
    case 3:
        return 15;
    default:
        return start;
    }
}

QString CAlarmVideoDlg::SoundFile()
{
    const QDir resources(CAppPaths::ResourcesDir());
    const QString folder = resources.exists() ? resources.absolutePath() : QString();
    return folder + QStringLiteral("/sound/alarmsound.wav");
}

// Returns -1 before anything has been played, opened or sent when called off the GUI thread,
// without a linkage or for an unknown device. Otherwise it returns 0, even if a policy named a
// pane that has no record.
int CAlarmVideoDlg::DealWithAlarmLinkResult(const Alarm_Link_Info &info)
{
    if (!OnGuiThread("CAlarmVideoDlg::DealWithAlarmLink"))
        return -1;
    if (!info.linkage)
        return -1;
    QString title;
    {
        // The device reference ends with this block, so it is not held while the policies are
        // carried out.
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(info.devId));
        if (!device)
            return -1;
        title = tr(FixedText::TextOr(device->name, device->address).toUtf8().constData()) + tr(":");
    }
    if (const char *key = AlarmTypeKey(info.alarmType))
        title += QStringLiteral("[%1]").arg(Tr(key));

    // The handle frees the linkage after this call: work on a copy.
    const XMLAlarmType &linkage = *info.linkage;
    const std::vector<XMLAlarmPolicy> policies = linkage.policies();
    if (linkage.m_sound != 0)
        emit sig_playSound(info.alarmType);
    const bool capture = linkage.m_capture != 0;
    const int openRecord = RecordTypeOf(info.alarmType, kAlarmOpenRecordStart);
    const int captureRecord = RecordTypeOf(info.alarmType, kAlarmCaptureRecordStart);

    CGlobalAppData *app = CGlobalAppData::Instance();
    for (const XMLAlarmPolicy &policy : policies) {
        // Without a pane record the video, the preset and the title are skipped, but the decoder
        // link further down still runs.
        if (CPlayWndInfo *pane = app->GetPlayAlarmWndInfo(policy.m_window)) {
            const auto devId = static_cast<int64_t>(policy.m_deviceId);
            // The choice is made under the pane's lock and carried out of the block, so the lock
            // is free again before the calls into CMonitorHandle and the title signal.
            enum { Idle, Same, Other } shows;
            {
                auto lock = pane->Lock();
                if (pane->state == CPlayWndInfo::STATE_IDLE) {
                    shows = Idle;
                } else if (pane->IsOpenChannel(devId, policy.m_channel)) {
                    shows = Same;
                    qDebug() << "The alarm wnd is open and is same with the one that you want to open";
                    // Restarts the stay instead of reopening the video. Opened at second 100 with
                    // a stay of 30, the pane would expire after 130; a repeat at 120 with the same
                    // stay moves that to after 150.
                    pane->openTime = CAppClock::Seconds();
                    pane->stayTime = policy.m_stayTime;
                } else {
                    shows = Other;
                }
            }
            if (shows == Same) {
                // A running video needs its picture requested here; in the other branch the
                // capture flag travels with the opening.
                if (capture)
                    CMonitorHandle::Instance()->CaptureAlarmPicture(devId, policy.m_channel, captureRecord);
            } else {
                // Opening closes what the pane shows first.
                OpenAlarmLinkVideoInside(static_cast<long>(devId), policy.m_channel, policy.m_stayTime,
                                         policy.m_window, capture, nullptr, openRecord);
            }
            if (policy.m_preset != 0)
                CMonitorHandle::Instance()->GotoPreset(devId, policy.m_channel, policy.m_preset);
            emit sig_setWndTitle(policy.m_window, title);
        }
        if (policy.m_decoder != 0)
            CConfigureHandle::Instance()->DealLinkWall(static_cast<unsigned long>(policy.m_deviceId),
                                                       static_cast<unsigned int>(policy.m_channel),
                                                       static_cast<unsigned long>(policy.m_decoder),
                                                       static_cast<unsigned int>(policy.m_decoderChannel));
    }
    return 0;
}

void CAlarmVideoDlg::OpenAlarmLinkVideoInside(long devId, int channel, int stayTime, int wndNo, bool capture,
                                              const char *text, int recordType)
{
    if (!OnGuiThread("CAlarmVideoDlg::OpenAlarmLinkVideoInside"))
        return;
    // Closing has to come first: both calls use the same pane number, so the reverse order would
    // close the video just opened.
    CloseAlarmLinkVideoInside(wndNo);
    CMonitorHandle::Instance()->OpenAlarmVideo(devId, channel, stayTime, wndNo, capture, text, recordType);
}

// The pane comes from wndNo, not from the policy's own window, and recordType is used only if the
// alarm type has no record type of its own.
void CAlarmVideoDlg::OpenAlarmLinkVideoInside(int alarmType, const XMLAlarmPolicy &policy, int wndNo, bool capture,
                                              const char *text, int recordType)
{
    OpenAlarmLinkVideoInside(static_cast<long>(policy.m_deviceId), policy.m_channel, policy.m_stayTime, wndNo,
                             capture, text, RecordTypeOf(alarmType, recordType));
}

void CAlarmVideoDlg::CloseAlarmLinkVideoInside(int wndNo)
{
    if (CMonitorHandle::Instance()->CloseAlarmVideo(wndNo))
        qDebug("CAlarmVideoDlg::CloseAlarmLinkVideoInside  %d\n", wndNo);
}

void CAlarmVideoDlg::CaptureAlarmLinkVideoPic(const XMLAlarmPolicy &policy, const char *, int alarmType)
{
    CMonitorHandle::Instance()->CaptureAlarmPicture(static_cast<int64_t>(policy.m_deviceId), policy.m_channel,
                                                    RecordTypeOf(alarmType, kAlarmCaptureRecordStart));
}

// Returns an empty string when there is no snapshot folder. The channel is written counting from
// one: prefix P, device D, channel 0 and suffix S give P[D][1_time]S.bmp, with the time as
// fourteen digits.
QString CAlarmVideoDlg::GetCaptureName(const QString &prefix, const QString &suffix, const XMLAlarmPolicy &policy,
                                       const QDateTime &time)
{
    const QString device = SnapshotFile::DeviceName(static_cast<int64_t>(policy.m_deviceId)).value_or(QString());
    const QString folder = SnapshotFile::Folder();
    if (folder.isEmpty())
        return QString();
    // The texts and the device name come from outside: each is made safe,
    // and the whole stays inside the snapshot folder.
    const QString name = QStringLiteral("%1[%2][%3_%4]%5.bmp")
                             .arg(SafeFileComponent(prefix), SafeFileComponent(device))
                             .arg(policy.m_channel + 1)
                             .arg(time.toString(QStringLiteral("yyyyMMddhhmmss")), SafeFileComponent(suffix));
    return FilePathInside(folder, name);
}

long CAlarmVideoDlg::GetHWnd(int wndNo)
{
    (void)m_container->GetHWND(wndNo);
    return 0;
}

void CAlarmVideoDlg::StopTimer()
{
    if (m_expiry && m_expiry->isActive())
        m_expiry->stop();
}

void CAlarmVideoDlg::slot_timerOut()
{
    const int64_t now = CAppClock::Seconds();
    CGlobalAppData *app = CGlobalAppData::Instance();
    for (int i = 0; i < kAlarmPanes; ++i) {
        CPlayWndInfo *pane = app->GetPlayAlarmWndInfo(i);
        if (!pane)
            continue;
        bool expired;
        {
            auto lock = pane->Lock();
            // Only panes opened by an alarm expire, and an openTime of 0 never does. The
            // comparison is strict: opened at 100 with a stay of 10, a pane survives the check at
            // 110 and is closed at 111.
            expired = pane->openKind == CPlayWndInfo::OPEN_BY_ALARM && pane->openTime != 0
                && now - pane->openTime > pane->stayTime;
        }
        // The close runs after the pane's lock has been released.
        if (expired)
            CloseAlarmLinkVideoInside(i);
    }
}

void CAlarmVideoDlg::slot_OnWndBtnClicked(int wndNo, Btn_type_EX type)
{
    if (type == BTN_CLOSE)
        CloseAlarmLinkVideoInside(wndNo);
}

void CAlarmVideoDlg::slot_SetMessage(int wndNo, int wndType, QString text)
{
    // Messages for other window types are ignored, and the range check keeps a foreign pane number
    // away from the container.
    if (wndType == 1 && wndNo >= 0 && wndNo < kAlarmPanes)
        m_container->SetMessage(wndNo, text);
}

void CAlarmVideoDlg::slot_SetWindTitle(int wndNo, int wndType, QString text)
{
    if (wndType == 1 && wndNo >= 0 && wndNo < kAlarmPanes)
        m_container->SetTitle(wndNo, text);
}

void CAlarmVideoDlg::slot_resetWnd(int wndNo)
{
    if (wndNo >= 0 && wndNo < kAlarmPanes)
        m_container->ResetWnd(wndNo);
}

void CAlarmVideoDlg::slot_setActiveWnd(int wndNo)
{
    if (wndNo >= 0 && wndNo < kAlarmPanes)
        m_container->SetActiveWnd(wndNo);
}

// The alarm type is ignored: every alarm plays the same file.
void CAlarmVideoDlg::slot_playSound(int)
{
    CSeams::Sound().Play(SoundFile());
}

void CAlarmVideoDlg::onLinkWallResponse(bool ok)
{
    qDebug() << (ok ? "Link successfully" : "Link failed");
}
