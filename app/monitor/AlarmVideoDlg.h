#pragma once

#include "MonitorPeers.h"
#include "controls/TitleDialog.h"

#include <QDateTime>
#include <QString>

#include "ViewPane.h"

class QTimer;
struct XMLAlarmPolicy;

// The alarm pop-up video window: nine alarm panes that show the channels an
// alarm linkage names, each for its stay time, with the linkage's presets,
// snapshots, sound and TV-wall outputs.
//
// GUI thread only: the monitor handle queues its calls here, and the calls
// check the thread. The alarm pane records are shared with the message
// thread and read and written under each record's lock.
class CAlarmVideoDlg : public CTitleDialog, public IAlarmVideoPopup
{
    Q_OBJECT
public:
    static constexpr int kAlarmPanes = 9;

    explicit CAlarmVideoDlg(QWidget *parent = nullptr);
    ~CAlarmVideoDlg() override;

    // 0, or -1 when the linkage has no settings or its device is unknown.
    int DealWithAlarmLinkResult(const Alarm_Link_Info &info);
    void DealWithAlarmLink(const Alarm_Link_Info &info) override { DealWithAlarmLinkResult(info); }
    // Device, channel, stay time (s), alarm pane, snapshot flag, text (may be
    // null), record type.
    void OpenAlarmLinkVideoInside(long devId, int channel, int stayTime, int wndNo, bool capture,
                                  const char *text, int recordType) override;
    // A policy's channel with the record type of an alarm type.
    void OpenAlarmLinkVideoInside(int alarmType, const XMLAlarmPolicy &policy, int wndNo, bool capture,
                                  const char *text, int recordType);
    void CloseAlarmLinkVideoInside(int wndNo);
    void CaptureAlarmLinkVideoPic(const XMLAlarmPolicy &policy, const char *text, int alarmType);
    // The snapshot folder's file for a policy's channel at time; empty when
    // no folder is set or the name would leave it.
    QString GetCaptureName(const QString &prefix, const QString &suffix, const XMLAlarmPolicy &policy,
                           const QDateTime &time);
    // Queries the pane's drawing widget; always 0.
    long GetHWnd(int wndNo);
    void StopTimer();

    // The pane container (tests look at its panes).
    CViewPane *Container() const { return m_container; }
    // The title key of an alarm type; null for a type without one.
    static const char *AlarmTypeKey(int alarmType);
    // The record type that goes with an open or a snapshot of an alarm type;
    // start for a type without one.
    static int RecordTypeOf(int alarmType, int start);
    // The alarm sound file.
    static QString SoundFile();

signals:
    void sig_playSound(int alarmType);
    void sig_setWndTitle(int wndNo, QString title);
    void sig_refreshWnd(int wndNo);

public slots:
    void slot_timerOut();
    void slot_OnWndBtnClicked(int wndNo, Btn_type_EX type);
    void slot_SetMessage(int wndNo, int wndType, QString text);
    void slot_SetWindTitle(int wndNo, int wndType, QString text);
    void slot_resetWnd(int wndNo);
    void slot_setActiveWnd(int wndNo);
    void slot_playSound(int alarmType);
    void onLinkWallResponse(bool ok);

private:
    CViewPane *m_container = nullptr;
    QTimer *m_expiry = nullptr;
};
