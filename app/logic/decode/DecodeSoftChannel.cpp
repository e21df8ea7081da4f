/*
 * Runs a decode port on a play plug-in: an operation looks up the plug-in of the stored play type
 * and calls it with this channel's own port number. Open and OpenFile set that type first, and the
 * later calls follow it. Decoded pictures come back through DisPlayCallback, which hands them to
 * the channel's windows. Where a call needs a plug-in and finds none, it returns false or zero.
 */
#include "DecodeSoftChannel.h"

#include "DecodeManager.h"
#include "LogicLog.h"
#include "SDKManager.h"

#include <QByteArray>

#include <cstring>

namespace {

constexpr unsigned long kStreamBufferBytes = 7680000;
constexpr size_t kPathBytes = 256;

// Given to the plug-in when a file is opened; there is nothing to do here when it is called.
void FileRefDone(unsigned long, unsigned long)
{
}

} // namespace

void DisPlayCallback(long, char *picture, long size, long width, long height, long, long, long user)
{
    if (!user)
        return;
    // The integer must have been made from a CDecodeChannel pointer, as Open does, since it is
    // turned back into exactly that type. This needs a long as wide as a pointer.
    reinterpret_cast<CDecodeChannel *>(user)->PaintpictureEx(picture, size, width, height);
}

// Takes the family from the number before the first underscore of the file name:
// "/rec/2_cam_1.dat" gives "2" and so family 2. Directories are cut off first, so an underscore in
// them does not matter. "cam_1.dat" and "7.dat" do not yield a whole number and fall back to Own.
PluginFamily CDecodeSoftChannel::FamilyOfFile(const char *path)
{
    if (!path)
        return PluginFamily::Own;
    const char *slash = std::strrchr(path, '/');
    QByteArray name(slash ? slash + 1 : path);
    const int underscore = name.indexOf('_');
    if (underscore >= 0)
        name.truncate(underscore);
    bool ok = false;
    const int family = name.toInt(&ok, 10);
    return ok ? FromInt<PluginFamily>(family) : PluginFamily::Own;
}

CPlaySDKModule *CDecodeSoftChannel::Plugin() const
{
    // Looked up on each call and never stored, so changing m_playType is all it takes to move the
    // port to another plug-in.
    return CSDKManager::Exists() ? CSDKManager::Instance()->GetPlaySDK(m_playType.load())
                                 : nullptr;
}

// Serves the plug-in functions that take only the port and return a bool; the member pointer names
// which one to call.
bool CDecodeSoftChannel::PortCall(bool (CPlaySDKModule::*call)(long)) const
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && (plugin->*call)(m_port);
}

void CDecodeSoftChannel::ResolveType(PluginFamily family)
{
    const int type = CSDKManager::Exists() ? CSDKManager::Instance()->GetPlaySDKType(family) : -1;
    // A family without a PlaySDK type uses its own number as the type: family 7 without a mapping
    // gives type 7.
    m_playType = type == -1 ? ToInt(family) : type;
}

bool CDecodeSoftChannel::Open(int, PluginFamily family, bool live)
{
    ResolveType(family);
    if (m_opened)
        return true;
    CPlaySDKModule *plugin = Plugin();
    if (!plugin)
        return false;
    // Cleared before the open, because pictures arrive on a plug-in thread and one may come before
    // the open returns; clearing it later could wipe out that picture's mark.
    m_pictureShown = false;
    const unsigned long mode = live ? PLAYAPI_STREAM_LIVE : PLAYAPI_STREAM_PLAYBACK;
    const bool ok = plugin->PlayApi_OpenStreamEx(m_port, kStreamBufferBytes, mode, DisPlayCallback, 1,
                                                 reinterpret_cast<long>(static_cast<CDecodeChannel *>(this)));
    if (ok) {
        m_opened = true;
        SetPausable(!live);
    }
    return ok;
}

bool CDecodeSoftChannel::Close(int)
{
    // Closing a port that is not open counts as success and does not touch the plug-in.
    if (!m_opened)
        return true;
    CPlaySDKModule *plugin = Plugin();
    // After a refused close m_opened stays true, so a later Close tries again.
    if (!plugin || !plugin->PlayApi_CloseStream(m_port))
        return false;
    m_opened = false;
    return true;
}

bool CDecodeSoftChannel::OpenFile(int, int, char *path)
{
    // The plug-in takes the path from a 256-byte buffer; a longer path is
    // refused rather than cut to another file's name.
    if (!path)
        return false;
    // strnlen reads at most 256 bytes, even when the path has no end within them. The longest path
    // accepted has 255 bytes, which leaves the last byte of the zeroed copy as its terminator.
    const size_t length = strnlen(path, kPathBytes);
    if (length >= kPathBytes) {
        qCWarning(lcLogic) << "decode port" << m_port << "refuses a file path of 256 bytes or more";
        return false;
    }
    char copy[kPathBytes] = {};
    std::memcpy(copy, path, length);
    // The type must be resolved before Plugin() is asked, because the file's name decides which
    // plug-in opens it.
    ResolveType(FamilyOfFile(copy));
    CPlaySDKModule *plugin = Plugin();
    if (!plugin)
        return false;
    SetPausable(true);
    m_pictureShown = false;
    // Files of the undisplayed type get no picture callback, so this open brings no pictures to
    // the windows and m_pictureShown stays false.
    const bool ok = plugin->PlayApi_OpenFileEx(m_port, copy, FileRefDone,
                                               m_playType == PlaySdkType::kUndisplayedFiles ? nullptr : DisPlayCallback,
                                               static_cast<CDecodeChannel *>(this));
    m_opened = ok;
    return ok;
}

bool CDecodeSoftChannel::CloseFile(int)
{
    CPlaySDKModule *plugin = Plugin();
    if (!plugin)
        return false;
    const bool ok = plugin->PlayApi_CloseFile(m_port);
    // Unlike Close, this marks the port closed whatever the plug-in answers; the answer still goes
    // to the caller.
    m_opened = false;
    return ok;
}

bool CDecodeSoftChannel::StartPreview(void *window)
{
    CPlaySDKModule *plugin = Plugin();
    if (!plugin)
        return false;
    // Only types that draw for themselves get the window; the others get null. The renderer's
    // windows are set playing only after the plug-in has started.
    if (!plugin->PlayApi_StartPlay(m_port, PlaySdkType::DrawsInWindow(m_playType) ? window : nullptr))
        return false;
    ForEachWindow([](IWndRenderer &renderer, _WNDINFO *wnd) { renderer.play(wnd); });
    return true;
}

bool CDecodeSoftChannel::StopPreview(int, bool)
{
    CPlaySDKModule *plugin = Plugin();
    if (!plugin)
        return false;
    // Called without the channel mutex, since a picture callback on the plug-in thread may need
    // that mutex to finish.
    const bool ok = plugin->PlayApi_StopPlay(m_port);
    // The windows go even when the plug-in reports a failed stop, so a new preview needs them
    // added again.
    RemoveAll();
    m_paused = false;
    return ok;
}

bool CDecodeSoftChannel::InputData(int, const unsigned char *data, unsigned long length, unsigned long type)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_InputData(m_port, data, length, type);
}

bool CDecodeSoftChannel::PlaySound(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_PlaySound);
}

bool CDecodeSoftChannel::StopSound(int)
{
    // Stops the sound by port number, whereas the static StopSound silences every loaded plug-in.
    return PortCall(&CPlaySDKModule::PlayApi_StopSoundShare);
}

bool CDecodeSoftChannel::CapturePicture(int, const char *path, int pictureType)
{
    CPlaySDKModule *plugin = Plugin();
    // The plug-in function takes a non-const path, hence the cast; a null path is refused before
    // the call.
    return plugin && path && plugin->PlayApi_CatchPic(m_port, const_cast<char *>(path), pictureType);
}

bool CDecodeSoftChannel::SetColor(int, int brightness, int contrast, int saturation, int hue)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_SetColor(m_port, 0, brightness, contrast, saturation, hue);
}

bool CDecodeSoftChannel::GetColor(int, int &brightness, int &contrast, int &saturation, int &hue)
{
    CPlaySDKModule *plugin = Plugin();
    if (!plugin)
        return false;
    // The plug-in writes longs, so the values pass through a local array. Without a plug-in the
    // caller's values stay as they were; after a failed call they still receive what the array
    // holds, which is zero where nothing was written.
    long values[4] = {0, 0, 0, 0};
    const bool ok = plugin->PlayApi_GetColor(m_port, 0, &values[0], &values[1], &values[2], &values[3]);
    brightness = static_cast<int>(values[0]);
    contrast = static_cast<int>(values[1]);
    saturation = static_cast<int>(values[2]);
    hue = static_cast<int>(values[3]);
    return ok;
}

bool CDecodeSoftChannel::Fast(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_PlayFast);
}

bool CDecodeSoftChannel::Slow(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_PlaySlow);
}

bool CDecodeSoftChannel::Pause(int, bool pause)
{
    CPlaySDKModule *plugin = Plugin();
    if (!plugin || !plugin->PlayApi_PlayPause(m_port, pause ? 1 : 0))
        return false;
    // Changed only after the plug-in has accepted the call, so a refusal leaves both this state
    // and the windows as they were.
    m_paused = pause;
    // The renderer toggles; types that draw themselves pause in the plug-in.
    const int flag = PlaySdkType::DrawsInWindow(m_playType) ? 0 : 1;
    ForEachWindow([flag](IWndRenderer &renderer, _WNDINFO *wnd) { renderer.pause(wnd, flag); });
    qCDebug(lcLogic) << "PlayApi_PlayPause---the param--" << (pause ? "true" : "false");
    return true;
}

bool CDecodeSoftChannel::SetPlayPos(int, float position)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_SetPlayPos(m_port, position);
}

float CDecodeSoftChannel::GetPlayPos(int)
{
    CPlaySDKModule *plugin = Plugin();
    // Without a plug-in the position reads 0.0, which a caller cannot tell from the start of the
    // file.
    return plugin ? plugin->PlayApi_GetPlayPos(m_port) : 0.0f;
}

bool CDecodeSoftChannel::PlayOneByOne(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_PlayOneByOneForhead);
}

bool CDecodeSoftChannel::PlayOneByOneBack(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_PlayOneByOneBack);
}

unsigned long CDecodeSoftChannel::GetBufferValue(int, int kind)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin ? plugin->PlayApi_GetBufferValue(m_port, static_cast<unsigned long>(kind)) : 0;
}

unsigned long CDecodeSoftChannel::GetSourceBufferRemain(int)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin ? plugin->PlayApi_GetSourceBufferRemain(m_port) : 0;
}

bool CDecodeSoftChannel::ResetSourceBuffer(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_ResetSourceBuffer);
}

bool CDecodeSoftChannel::ResetBuffer(int)
{
    CPlaySDKModule *plugin = Plugin();
    // The second reset runs only if the first succeeded, and true means that both did.
    return plugin && plugin->PlayApi_ResetBuffer(m_port, 3) && plugin->PlayApi_ResetBuffer(m_port, 1);
}

bool CDecodeSoftChannel::RefreshPlay(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_RefreshPlay);
}

bool CDecodeSoftChannel::QueryPlayInfo(int, int kind, char *buffer, int size, int *returned)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_QueryInfo(m_port, kind, buffer, size, returned);
}

bool CDecodeSoftChannel::StartRecord(int, char *path, int format)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && path && plugin->PlayApi_StartDataRecord(m_port, path, format);
}

bool CDecodeSoftChannel::StopRecord(int)
{
    return PortCall(&CPlaySDKModule::PlayApi_StopDataRecord);
}

bool CDecodeSoftChannel::SetAudioVolumn(int, unsigned long volume)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_SetVolume(m_port, static_cast<long>(volume));
}

unsigned short CDecodeSoftChannel::GetAudioVolume(int)
{
    CPlaySDKModule *plugin = Plugin();
    // A volume of 0 can also mean that there is no plug-in.
    return plugin ? plugin->PlayApi_GetVolume(m_port) : 0;
}

bool CDecodeSoftChannel::SetPlayParam(int, long kind, void *data)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_SetParam(m_port, kind, data);
}

bool CDecodeSoftChannel::SetFileEndCallBack(int, void (*callback)(unsigned long, unsigned long), unsigned long user)
{
    CPlaySDKModule *plugin = Plugin();
    return plugin && plugin->PlayApi_SetFileEndCallBack(m_port, callback, static_cast<long>(user));
}

bool CDecodeSoftChannel::SetNeedDecodePasswordCallback(int, void (*callback)(long, long, void *), void *user)
{
    CPlaySDKModule *plugin = Plugin();
    // The callback gets user back as its last argument, so the two must match: CDecodeManager's
    // callback casts it to a CDecodeManager.
    return plugin && plugin->PlayApi_SetNeedDecodePasswordCallbackFun(m_port, callback, user);
}
