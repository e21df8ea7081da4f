// The sound, colour, talk and PTZ requests for a live pane.
#include "MonitorHandle.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "PlayWndInfo.h"
#include "RealPlayMdl.h"

namespace {

// Device and channel are read under one lock, so they belong together even if the pane is being
// changed. The pane must not be null, and its lock must not be held by the caller.
Inner_Msg PaneMsg(int32_t type, CPlayWndInfo *pane)
{
    Inner_Msg msg = NewInnerMsg(type, LOGIC_MSG_NOTIFY, 0);
    auto lock = pane->Lock();
    msg.devId = pane->devId;
    msg.channel = pane->channel;
    return msg;
}

} // namespace

void CMonitorHandle::OpenAudio(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    Inner_Msg msg = PaneMsg(MSG_OPEN_AUDIO, pane);
    Send(msg);
}

void CMonitorHandle::GetVoice(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    Inner_Msg msg = PaneMsg(MSG_GET_VOICE, pane);
    Send(msg);
}

void CMonitorHandle::SetVoice(CPlayWndInfo *pane, int level)
{
    if (!pane)
        return;
    Inner_Msg msg = PaneMsg(MSG_SET_VOICE, pane);
    // The level travels in param.
    msg.param = level;
    Send(msg);
}

void CMonitorHandle::GetColor(CPlayWndInfo *pane)
{
    if (!pane)
        return;
    {
        // The block releases the lock before PaneMsg takes it again. A pane whose stream is closed
        // has no picture to ask about.
        auto lock = pane->Lock();
        if (pane->streamOpen == CPlayWndInfo::STREAM_CLOSED)
            return;
    }
    Inner_Msg msg = PaneMsg(MSG_GET_COLOR, pane);
    Send(msg);
}

void CMonitorHandle::SetColor(int brightness, int contrast, int saturation, int hue)
{
    // Unlike its neighbours, this takes no pane: the colours go to whichever pane is active.
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(CGlobalAppData::Instance()->activeWnd);
    if (!pane)
        return;
    {
        auto lock = pane->Lock();
        if (pane->streamOpen == CPlayWndInfo::STREAM_CLOSED)
            return;
    }
    Inner_Msg msg = PaneMsg(MSG_SET_COLOR, pane);
    msg.param = brightness;
    msg.param2 = contrast;
    // Saturation and hue borrow parkKey and seq, which have no parking or sequence meaning in this
    // message.
    msg.parkKey = static_cast<uint32_t>(saturation);
    msg.seq = static_cast<uint32_t>(hue);
    Send(msg);
}

void CMonitorHandle::StartDevTalk(long devId, int codingType)
{
    Inner_Msg msg = NewInnerMsg(MSG_START_TALK, LOGIC_MSG_REQUEST, devId);
    // The coding type travels in the channel field.
    msg.channel = codingType;
    // Set before sending, so that a failed answer, which clears it in OnLogicMsgAck, cannot be
    // overtaken by this line.
    CGlobalAppData::Instance()->talkDevId = devId;
    Send(msg);
}

void CMonitorHandle::StopDevTalk(long devId)
{
    Inner_Msg msg = NewInnerMsg(MSG_STOP_TALK, LOGIC_MSG_REQUEST, devId);
    // Cleared at once, without waiting for the answer.
    CGlobalAppData::Instance()->talkDevId = 0;
    Send(msg);
}

// Works on the active pane, and only while it is live. The switch chooses the message type and
// fills the parameters; a command it does not list, such as AddPreset or StopAutoScan, is not
// sent.
void CMonitorHandle::SendPTZCOmmand(PtzCommand command, int value, int speed)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    CPlayWndInfo *pane = app->GetPlayWndInfo(app->activeWnd);
    if (!pane)
        return;
    Inner_Msg msg = NewInnerMsg(0, LOGIC_MSG_REQUEST, 0);
    {
        auto lock = pane->Lock();
        if (pane->state != CPlayWndInfo::STATE_LIVE)
            return;
        msg.devId = pane->devId;
        msg.channel = pane->channel;
    }
    // Speed 0 stands for the speed set in the application.
    if (speed == 0)
        speed = app->ptzSpeed;
    _PTZ_Station station;
    const bool hasStation =
        CDataCenter::Instance()->GetPtzStation(CRealPlayMdl::ChannelKey(msg.devId, msg.channel), station) == 0;
    // A channel without a station record counts as state 0, so the three toggles below send their
    // start command.
    const int stationState = hasStation ? station.state : 0;
    using C = PtzCommand;
    switch (command) {
    case C::Up: case C::Down: case C::Left: case C::Right:
    case C::UpLeft: case C::UpRight: case C::DownLeft: case C::DownRight:
        msg.type = MSG_PTZ_DIRECTION;
        msg.param = ToInt(command);
        msg.param2 = speed;
        msg.value2 = value;
        break;
    case C::ZoomIn: case C::ZoomOut: case C::FocusNear: case C::FocusFar: case C::IrisOpen: case C::IrisClose:
        msg.type = MSG_PTZ_CAMERA;
        msg.param = ToInt(command);
        msg.param2 = speed;
        msg.value2 = value;
        break;
    case C::GotoPreset:
        // Only value 0 goes to the preset, so a button event with another value does not send the
        // command again.
        if (value != 0)
            return;
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(C::GotoPreset);
        msg.param2 = app->ptzPreset;
        break;
    case C::Cruise:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(C::Cruise);
        msg.param2 = app->ptzCruise;
        msg.value2 = value;
        break;
    case C::Wiper:
    case C::Light:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        // Value 0 switches the auxiliary on, any other value off. Light with value 0 becomes
        // AuxiliaryOn (53) with auxiliary 2.
        msg.param = ToInt(value == 0 ? C::AuxiliaryOn : C::AuxiliaryOff);
        msg.param2 = command == C::Wiper ? 1 : 2;
        break;
    case C::StartAutoScan:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        // One button starts and stops: state 4 means the auto scan is running, so StopAutoScan
        // (41) is sent, otherwise StartAutoScan (40). Line scan does the same with state 1 and
        // pattern with state 2.
        msg.param = ToInt(stationState == 4 ? C::StopAutoScan : C::StartAutoScan);
        break;
    case C::StartLineScan:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(stationState == 1 ? C::StopLineScan : C::StartLineScan);
        msg.param2 = 1;
        break;
    case C::StartPattern:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(stationState == 2 ? C::StopPattern : C::StartPattern);
        msg.param2 = 1;
        break;
    case C::SetScanLeft: case C::SetScanRight: case C::StopLineScan: case C::StartPatternRecording:
    case C::StopPatternRecording: case C::StopPattern: case C::AuxiliaryOn: case C::AuxiliaryOff:
        msg.type = MSG_PTZ_FUNCTION_EXTERN;
        msg.param = ToInt(command);
        msg.param2 = 1;
        break;
    default:
        // The type is still 0 here, so the message must not reach Send.
        return;
    }
    Send(msg);
}
