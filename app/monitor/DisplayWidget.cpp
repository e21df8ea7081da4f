/*
 * Hosts the grid of live video panes and turns what the user does on them into requests to
 * CMonitorHandle. Signals of the CViewPane container arrive in the slots here, which mostly copy
 * the pane's shared CPlayWndInfo through View, check the copy and then act on it. Results go back
 * to the container as button states, marks, titles and messages. The pane blocks belong to
 * CGlobalAppData and are locked for short reads and writes, with the lock released before the
 * container or the handle is called. A timer retries waiting panes and stops itself once a retry
 * reports nothing left to do.
 */
#include "DisplayWidget.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LivePageHost.h"
#include "MonitorHandle.h"
#include "PageHost.h"
#include "PtzRequest.h"
#include "SafeFileName.h"
#include "SnapshotFile.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "TraceLog.h"
#include "WindowTokens.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QMenu>
#include <QTimer>
#include <optional>

namespace {

// The container is built with this many panes, and loops over the panes run to it; how many are on
// screen is a separate number, set by setPageNum.
constexpr int kPanes = 64;
// The window kind that slot_SetMessage and slot_SetWindTitle accept; a message or title for
// another kind is dropped.
constexpr int kLiveKind = 0;
constexpr int kReconnectMs = 1000;

// Values of funcMode. A pane can also hold -1, which is set when panes are closed from the menu.
enum MouseFunction { kNone = 0, kPtzSimulation = 1, kRegionZoom = 2 };
// Stored as each action's data, so the choice is recognised by number and not by its translated
// text.
enum MenuId { kMenuPtz = 2, kMenuRegion = 3, kMenuClose = 4, kMenuCloseAll = 5, kMenuRecord = 6 };

// The PTZ command of a mouse gesture on a pane (1 to 10); none for others.
std::optional<PtzCommand> GestureCommand(int gesture)
{
    using C = PtzCommand;
    // The order is the gesture numbering: gesture 1 is Up at index 0, 5 is UpLeft at index 4, and
    // 10 is ZoomOut at index 9.
    static const C commands[] = {C::Up,       C::Down,       C::Left,     C::Right,  C::UpLeft,
                                 C::DownLeft, C::UpRight, C::DownRight, C::ZoomIn, C::ZoomOut};
    // Keeps the index below inside the array, whose ten entries must match this range.
    if (gesture < 1 || gesture > 10)
        return std::nullopt;
    return commands[gesture - 1];
}

// A copy of one pane's state taken at a single moment. It stays valid to read after the lock is
// gone, but does not follow later changes to the pane.
struct PaneView
{
    // False only when the pane number has no block; a pane that exists but shows nothing has this
    // true and live false.
    bool exists = false;
    bool live = false;
    int64_t devId = 0;
    int channel = 0;
    int streamType = 0;
    int openKind = 0;
    bool recording = false;
    bool audio = false;
    int function = -1;
    WindowToken window; // the drawing label's
    void *videoHandle = nullptr;
};

PaneView View(int pane)
{
    PaneView v;
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return v;
    // Held until the copy is complete, so the fields belong together. It is released on return,
    // which lets callers open a dialog or lock the block again.
    auto lock = info->Lock();
    v.exists = true;
    v.live = info->state == CPlayWndInfo::STATE_LIVE;
    v.devId = info->devId;
    v.channel = info->channel;
    v.streamType = info->streamType;
    v.openKind = info->openKind;
    v.recording = info->recording != 0;
    v.audio = info->audioOn != 0;
    v.function = info->funcMode;
    v.window = WindowToken::FromHandle(info->window);
    v.videoHandle = info->videoHandle;
    return v;
}

// A pane as the monitor handle's requests name it.
CMonitorHandle::PaneChannel Requested(int pane, const PaneView &v)
{
    CMonitorHandle::PaneChannel p;
    p.pane = pane;
    p.window = v.window;
    p.devId = v.devId;
    p.channel = v.channel;
    p.streamType = v.streamType;
    return p;
}

} // namespace

// The host, when given, becomes the Qt parent, while the host page's slots are still looked up on
// the parent argument.
CDisplayWidget::CDisplayWidget(QWidget *parent, QWidget *host) : QWidget(host ? host : parent)
{
    setObjectName(QStringLiteral("CDisplayWidget"));
    m_reconnect = new QTimer(this);
    m_reconnect->setInterval(kReconnectMs);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->setSizeConstraint(QLayout::SetMaximumSize);

    // Before the container: its toolbar takes its texts when it is built.
    CViewPane::SetLanguageFile(CInitLanguage::Instance()->GetCurrentLanguageFilePath());
    m_container = new CViewPane(this, WND_TYPE_LIVE, kPanes);
    m_layout->addWidget(m_container, 0, 0);
    setPageNum(4);
    // With no pane to show, this disables the toolbar buttons.
    refreshWndStatus(nullptr);

    CGlobalAppData *app = CGlobalAppData::Instance();
    // Registers a window for every pane the container returns a widget for, not just the four
    // shown at first, so panes revealed by a larger layout already have their handle.
    for (int i = 0; i < kPanes; ++i)
        if (QWidget *hwnd = m_container->GetHWND(i))
            app->SetPlayWndHwnd(WindowTokens::Register(hwnd).Handle(), nullptr, i);

    // The active pane and volume signals go to the page that hosts this widget; the other
    // container signals are handled in this class.
    ConnectToHost<ILivePageHost>(m_container, &CViewPane::sig_activeWnd, parent,
                                 &ILivePageHost::slot_onActiveWnd);
    connect(m_container, &CViewPane::sig_OnWndBtnClick, this, &CDisplayWidget::slot_OnWndBtnClicked);
    connect(m_container, &CViewPane::sig_OnRightMouseClick, this, &CDisplayWidget::slot_OnRBtnWnd);
    connect(m_container, &CViewPane::sig_SendPtzCommand, this, &CDisplayWidget::slot_OnPTZSend);
    connect(m_container, &CViewPane::sig_RectanglePoint, this, &CDisplayWidget::slot_RectanglePoint);
    connect(m_container, &CViewPane::sig_ChangeWnd, this, &CDisplayWidget::slot_ExchangeDisplay);
    connect(m_container, &CViewPane::sig_SelectRegion, this, &CDisplayWidget::slot_RealRange);
    connect(m_container, &CViewPane::sig_wndNumberChanged, this, &CDisplayWidget::onWndNumberChanged);
    ConnectToHost<ILivePageHost>(m_container, &CViewPane::sig_VoiceChanged, parent,
                                 &ILivePageHost::slot_setDecVoice);
    connect(m_container, &CViewPane::sig_DbClickWnd, this, &CDisplayWidget::slot_DbClickWnd);
    connect(m_reconnect, &QTimer::timeout, this, &CDisplayWidget::slot_TimerOut);
}

CDisplayWidget::~CDisplayWidget()
{
    // The timer is a child object and is deleted only after this body has run, so it is stopped
    // here first.
    m_reconnect->stop();
}

void CDisplayWidget::StartReconnectTime()
{
    // Queued, so the timer is started in the thread this widget lives in; a QTimer cannot be
    // started from another thread.
    QMetaObject::invokeMethod(this, &CDisplayWidget::slot_startReconnectTimer, Qt::QueuedConnection);
}

bool CDisplayWidget::ReconnectRunning() const
{
    return m_reconnect->isActive();
}

void CDisplayWidget::setPageNum(int count)
{
    // The container and wndCount must agree on the number of panes shown. onWndNumberChanged does
    // the same job for changes the container reports.
    m_container->SetShowWndNo(count);
    CGlobalAppData::Instance()->wndCount = count;
}

void CDisplayWidget::onWndNumberChanged(int count)
{
    CGlobalAppData::Instance()->wndCount = count;
}

void CDisplayWidget::slot_setActiveWnd(int pane)
{
    m_container->SetActiveWnd(pane);
}

void CDisplayWidget::slot_resetWnd(int pane)
{
    m_container->ResetWnd(pane);
}

void CDisplayWidget::ResetWnd(int pane)
{
    m_container->ResetWnd(pane);
}

QWidget *CDisplayWidget::GetHWND(int pane) const
{
    return m_container->GetHWND(pane);
}

void CDisplayWidget::SetWndRecord(int pane, bool on)
{
    m_container->SetWndBtnState(pane, BTN_RECORD, on ? 1 : 0);
    m_container->SetWndRecord(pane, on);
}

void CDisplayWidget::SetWndAudio(int pane, bool on)
{
    m_container->SetWndBtnState(pane, BTN_AUDIO, on ? 1 : 0);
}

void CDisplayWidget::setVoice(int value)
{
    // The container shows a volume only for the pane it names as active; the
    // value arrives for the active pane.
    m_container->SetVoiceValue(m_container->ActiveIndex(), value);
}

void CDisplayWidget::slot_SetWndBtnState(int pane, Btn_type_EX type, int state)
{
    m_container->SetWndBtnState(pane, type, state);
    // The toolbar shows the active pane's state; the pane its own mark.
    if (type == BTN_RECORD)
        m_container->SetWndRecord(pane, state != 0);
}

void CDisplayWidget::slot_SetMessage(int pane, int wndKind, QString text)
{
    if (wndKind == kLiveKind)
        m_container->SetMessage(pane, text);
}

void CDisplayWidget::slot_SetWindTitle(int pane, int wndKind, QString text)
{
    if (wndKind != kLiveKind)
        return;
    m_container->SetTitle(pane, text);
    // A title comes with every open and swap: the recording mark follows the
    // stream the pane shows now.
    if (CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane)) {
        bool recording;
        {
            auto lock = info->Lock();
            // The recording flag counts only while the pane is live, so a flag left on a pane
            // without live video shows no mark.
            recording = info->state == CPlayWndInfo::STATE_LIVE && info->recording != 0;
        }
        m_container->SetWndRecord(pane, recording);
    }
}

void CDisplayWidget::slot_SetFunctionParam(int pane, int mode)
{
    SetMouseFunction(pane, mode);
}

// Keeps the container's mode and the block's funcMode equal. Later decisions read funcMode back
// through View, so a mode set only in the container would break the menu's check mark and the
// double click. A pane without a block changes neither.
void CDisplayWidget::SetMouseFunction(int pane, int mode)
{
    CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
    if (!info)
        return;
    m_container->SetFunctionParam(pane, mode);
    auto lock = info->Lock();
    info->funcMode = mode;
}

void CDisplayWidget::refreshWndStatus(CPlayWndInfo *pane)
{
    if (!pane) {
        m_container->SetToolBtnEnable(false, false);
        return;
    }
    int wndNo;
    bool hasAudio;
    bool audio;
    bool recording;
    {
        // The fields are copied in one locked step, and the container is updated from the copies
        // after the lock is released.
        auto lock = pane->Lock();
        wndNo = pane->wndNo;
        hasAudio = pane->belowBound != 0;
        audio = pane->audioOn != 0;
        recording = pane->recording != 0;
    }
    m_container->SetToolBtnEnable(true, hasAudio);
    m_container->SetWndBtnState(wndNo, BTN_AUDIO, audio ? 1 : 0);
    m_container->SetWndBtnState(wndNo, BTN_RECORD, recording ? 1 : 0);
    m_container->SetWndRecord(wndNo, recording);
    // An empty text clears whatever message the pane still showed.
    m_container->SetMessage(wndNo, QString());
}

// True only when the user accepts; any other way of leaving the box counts as a refusal, and
// callers keep the video open.
bool CDisplayWidget::AskStopRecording()
{
    TipsDlg box;
    return box.ExecWithStyle(Tr("Tip.This operation will stop local record,continue or not?"),
                             Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == QDialog::Accepted;
}

// Only -1 and -2 bring up a warning; every other result, success included, returns silently.
void CDisplayWidget::ShowRecordResult(int result)
{
    QString text;
    if (result == -2)
        text = Tr("Tip.There is no enough disk space!");
    else if (result == -1)
        text = Tr("Tip.The directory is not exist!");
    else
        return;
    TipsDlg::Warn(nullptr, text);
}

void CDisplayWidget::slot_OnWndBtnClicked(int pane, Btn_type_EX type)
{
    CMonitorHandle *handle = CMonitorHandle::Instance();
    switch (type) {
    case BTN_CLOSE:
        // The question comes only for a recording pane, and a refusal leaves both the video and
        // the recording as they are.
        if (View(pane).recording && !AskStopRecording())
            return;
        handle->CloseVideobyWnd(pane, 1);
        break;
    case BTN_RECORD:
        // This button starts recording without naming a pane, while the menu's record entry
        // switches a single one.
        ShowRecordResult(handle->StartAllLocalRecord());
        break;
    case BTN_STOP_ALL_RECORD:
        handle->StopAllLocalRecord();
        break;
    case BTN_CAPTURE: {
        int format = 0;
        // Also fills in format. The name is empty when the pane is not live, its device has no
        // name to give or there is no snapshot folder, and then nothing is captured.
        const QString name = GetFileName(pane, 0, format);
        if (!name.isEmpty())
            handle->CapturePicture(pane, name.toUtf8().constData(), format);
        break;
    }
    case BTN_AUDIO:
        Audio(pane);
        break;
    default:
        break;
    }
}

// A click has three outcomes: a live pane with sound on is silenced, a live silent pane takes over
// the sound if no talk is running, and otherwise the button just goes back to off. For example,
// with pane 1 sounding, a click on pane 3 stops the sound, opens it for pane 3 and clears the flag
// and button of pane 1.
void CDisplayWidget::Audio(int pane)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    CPlayWndInfo *info = app->GetPlayWndInfo(pane);
    if (!info)
        return;
    const PaneView v = View(pane);
    CPlayWndInfo *partner = nullptr;
    {
        // Read in a lock of its own, as the snapshot does not carry the partner and View has
        // already released its lock.
        auto lock = info->Lock();
        partner = info->partner;
    }
    CMonitorHandle *handle = CMonitorHandle::Instance();
    if (v.live && v.audio) {
        CMonitorHandle::StopSound();
        {
            auto lock = info->Lock();
            info->audioOn = 0;
        }
        m_container->SetWndBtnState(pane, BTN_AUDIO, 0);
        if (partner) {
            m_container->SetWndBtnState(partner->wndNo, BTN_AUDIO, 0);
            handle->FreshRtMonitorInfo(partner->wndNo);
        }
        handle->FreshRtMonitorInfo(pane);
        return;
    }
    // A nonzero talkDevId keeps the pane's sound from being opened.
    if (v.live && app->talkDevId == 0) {
        CMonitorHandle::StopSound();
        {
            auto lock = info->Lock();
            info->audioOn = 1;
        }
        if (partner) {
            // Taken after the first pane's lock is released, not inside it, so two panes that name
            // each other as partner cannot deadlock here.
            auto lock = partner->Lock();
            partner->audioOn = 1;
        }
        handle->OpenAudio(info);
        handle->GetVoice(info);
        // Leaves sound marked on for the clicked pane and its partner alone among the live panes.
        // Panes that are not live keep their flag and button.
        for (int i = 0; i < kPanes; ++i) {
            CPlayWndInfo *other = app->GetPlayWndInfo(i);
            if (!other)
                continue;
            if (other == info || other == partner) {
                m_container->SetWndBtnState(i, BTN_AUDIO, 1);
                if (other == info)
                    handle->FreshRtMonitorInfo(i);
                continue;
            }
            bool live;
            {
                auto lock = other->Lock();
                live = other->state == CPlayWndInfo::STATE_LIVE;
                if (live)
                    other->audioOn = 0;
            }
            if (live)
                m_container->SetWndBtnState(i, BTN_AUDIO, 0);
        }
        return;
    }
    // Reached when the pane is not live or a talk is running: no sound was opened, so the button
    // must not stay on.
    m_container->SetWndBtnState(pane, BTN_AUDIO, 0);
    handle->FreshRtMonitorInfo(pane);
}

// Builds the full path of a snapshot from the device name, the channel counted from 1 and the
// time. Channel 0 of a device "Gate" gives a name starting with "Gate_", then the translated word
// for channel, "_1-" and the time, ending in .jpg when format is 0 and .bmp otherwise.
QString CDisplayWidget::GetFileName(int pane, int, int &format)
{
    const PaneView v = View(pane);
    if (!v.live)
        return QString();
    const std::optional<QString> device = SnapshotFile::DeviceName(v.devId);
    if (!device)
        return QString();
    // The copy leaves the picture format to the caller: it is read from the block.
    format = CDataCenter::Instance()->m_sysConfig.storage.PicBMP;
    const QString folder = SnapshotFile::Folder();
    if (folder.isEmpty())
        return QString();
    // Device and channel names come from outside: each part is made safe and
    // the whole stays inside the snapshot folder.
    const QString name = SafeFileComponent(tr(device->toUtf8().constData())) + QLatin1Char('_') +
        SafeFileComponent(QStringLiteral("%1_%2").arg(Tr("Dev.Channel")).arg(v.channel + 1)) +
        QLatin1Char('-') + CAppClock::Now().toString(QStringLiteral("yyyyMMdd_hhmmss")) +
        (format != 0 ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
    return FilePathInside(folder, name);
}

void CDisplayWidget::slot_OnRBtnWnd(int pane)
{
    const PaneView v = View(pane);
    if (!v.live)
        return;
    bool recording = false;
    {
        // The block ends the device reference's life before the menu opens, so it is not held
        // while the user decides.
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(v.devId));
        if (!device)
            return;
        // The entry's text follows the channel's recording state, looked up by device and channel,
        // and not the pane's own recording flag.
        recording = CDataCenter::Instance()->GetLocalRecord(ChannelKey(v.devId, v.channel));
    }
    QMenu menu(this);
    QAction *ptzAction = menu.addAction(Tr("Dis.Ptz simulate"));
    ptzAction->setCheckable(true);
    ptzAction->setChecked(v.function == kPtzSimulation);
    ptzAction->setData(kMenuPtz);
    menu.addAction(recording ? Tr("Dis.Stop Record") : Tr("Dis.Start Record"))->setData(kMenuRecord);
    menu.addSeparator();
    menu.addAction(Tr("Dis.Close Video"))->setData(kMenuClose);
    menu.addAction(Tr("Dis.Close All Video"))->setData(kMenuCloseAll);
    // Null means the menu was left without a choice, and nothing happens.
    if (QAction *chosen = CSeams::Menu().Exec(menu, QCursor::pos()))
        slot_OnMenuTriggered(chosen);
}

// Two null points are what slot_RealRange takes as a request for the full picture.
void CDisplayWidget::ZoomReset(int pane)
{
    slot_RealRange(pane, QPoint(0, 0), QPoint(0, 0));
}

void CDisplayWidget::slot_OnMenuTriggered(QAction *action)
{
    // The action carries only an entry id, so the pane worked on is the active one.
    const int pane = CGlobalAppData::Instance()->activeWnd;
    const PaneView v = View(pane);
    if (!action || !v.live)
        return;
    // Kept from before the change: SetMouseFunction overwrites funcMode, and the PTZ entry still
    // has to know whether region zoom was on.
    const int old = v.function;
    CMonitorHandle *handle = CMonitorHandle::Instance();
    switch (action->data().toInt()) {
    case kMenuPtz:
        if (old == kPtzSimulation) {
            SetMouseFunction(pane, kNone);
        } else {
            SetMouseFunction(pane, kPtzSimulation);
            // Leaving region zoom for PTZ would otherwise keep the picture enlarged with the mode
            // that controls it gone.
            if (old == kRegionZoom)
                ZoomReset(pane);
        }
        break;
    case kMenuRegion:
        if (old == kRegionZoom) {
            ZoomReset(pane);
            SetMouseFunction(pane, kNone);
        } else {
            SetMouseFunction(pane, kRegionZoom);
        }
        break;
    case kMenuClose:
        if (!v.recording || AskStopRecording())
            handle->CloseVideobyWnd(pane, 1);
        SetMouseFunction(pane, -1);
        break;
    case kMenuCloseAll:
        for (int i = 0; i < kPanes; ++i) {
            handle->CloseVideobyWnd(i, 1);
            SetMouseFunction(i, -1);
        }
        break;
    case kMenuRecord:
        ShowRecordResult(handle->SwitchLocalRecord(pane));
        break;
    default:
        break;
    }
}

void CDisplayWidget::slot_OnPTZSend(int, int gesture, int action)
{
    // Steering a camera with the mouse needs the PTZ right.
    if (!CDataCenter::Instance()->GetPower(RIGHT_PTZ_CTRL))
        return;
    // A gesture outside 1 to 10 has no command and is dropped.
    const std::optional<PtzCommand> command = GestureCommand(gesture);
    if (!command)
        return;
    CMonitorHandle::Instance()->SendPTZCOmmand(*command, action, 0);
}

void CDisplayWidget::slot_ExchangeDisplay(int source, int target)
{
    qCDebug(lcTrace) << "111 slot_ExchangeDisplay Src is" << source << "Dst is" << target;
    // Both panes are copied before the checks, and the same copies form the request. A live pane
    // may swap with an empty one, but two empty panes, a pane with itself or a pane whose openKind
    // is above 1 are refused.
    const PaneView a = View(source);
    const PaneView b = View(target);
    if (!a.exists || !b.exists || source == target || (!a.live && !b.live))
        return;
    if (a.openKind > 1 || b.openKind > 1)
        return;
    for (const PaneView *v : {&a, &b}) {
        if (!v->live)
            continue;
        // A live pane whose device is no longer found does not block the swap; only a known device
        // of the two families does.
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(v->devId));
        if (!device)
            continue;
        // Panes showing these families are not swapped.
        const PluginFamily family = FromInt<PluginFamily>(device->vendor);
        if (family == PluginFamily::OtherMaker4 || family == PluginFamily::OtherMaker9)
            return;
    }
    CMonitorHandle::Instance()->ExchangeVideo(Requested(source, a), Requested(target, b));
}

void CDisplayWidget::slot_RectanglePoint(int pane, QPoint start, QPoint current)
{
    const PaneView v = View(pane);
    if (!v.live)
        return;
    CMonitorHandle::Instance()->DrawRegion(Requested(pane, v), start, current);
}

void CDisplayWidget::slot_RealRange(int pane, QPoint start, QPoint end)
{
    const PaneView v = View(pane);
    if (!v.live)
        return;
    // A drag may end left of the pane, so a negative x counts as 0.
    const int endX = std::max(0, end.x());
    // Dragging leftwards restores the full picture: from x 100 to 40 resets, and so does 100 to
    // -5, which is compared as 0, while 40 to 100 enlarges. Two null points need their own test
    // because 0 is not greater than 0.
    const bool reset = start.x() > endX || (start.isNull() && end.isNull());
    CMonitorHandle::Instance()->EnlargeRegion(Requested(pane, v), start, end, reset);
}

void CDisplayWidget::slot_DbClickWnd(int pane)
{
    // Only region zoom is ended by a double click; a pane in another mode keeps it.
    if (View(pane).function != kRegionZoom)
        return;
    ZoomReset(pane);
    SetMouseFunction(pane, kNone);
}

void CDisplayWidget::slot_startReconnectTimer()
{
    // Starting a running QTimer restarts its interval, so requests coming faster than once a
    // second would keep putting the retry off.
    if (!m_reconnect->isActive())
        m_reconnect->start(kReconnectMs);
}

void CDisplayWidget::slot_TimerOut()
{
    // False ends the ticking; the next StartReconnectTime starts it again.
    if (!CMonitorHandle::Instance()->ReopenWaitingPanes())
        m_reconnect->stop();
}
