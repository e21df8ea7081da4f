/*
 * Joins one device stream to one decode port. OpenVideo picks a port, opens its channel and starts
 * the stream; frames then arrive on the plug-in's thread in RealDataCallBack, which turns its gate
 * token back into the session and feeds the channel. The other operations look the channel up
 * through m_port each time and give up without one. A running stream is ended by StopStream, which
 * shuts off the stream, the gate and the recording before ResetInfo forgets the port they depend
 * on.
 */
#include "RealPlaySession.h"

#include "AppClock.h"
#include "CallbackGate.h"
#include "DataCenter.h"
#include "DecodeChannel.h"
#include "DecodeManager.h"
#include "FixedText.h"
#include "LogicLog.h"
#include "SDKManager.h"
#include "SafeFileName.h"
#include "SvacPlayParams.h"

#include <QDir>


namespace {

// The file name and the folder each travel in a 256-byte field of the
// recording's stop notification.
constexpr int kRecordFieldBytes = 256;

} // namespace

// An empty clock is replaced by the application clock, so Now() can call m_clock without testing
// it.
CRealPlaySession::CRealPlaySession(long devId, int channel, Clock clock)
    : m_devId(devId), m_channel(channel), m_clock(clock ? std::move(clock) : Clock(CAppClock::Now))
{
}

CRealPlaySession::~CRealPlaySession()
{
    // Handle 0 means that no stream was started, or that it was stopped already, so there is
    // nothing to give back.
    if (m_playHandle != 0)
        CloseVideo(nullptr, nullptr);
}

QDateTime CRealPlaySession::Now() const
{
    return m_clock();
}

CDecodeChannel *CRealPlaySession::DecodeChannel() const
{
    CDecodeManager *manager = CDecodeManager::Instance();
    // Relaxed order is enough: the data callback takes nothing but this number from the session
    // and publishes nothing through it.
    return manager ? manager->Channel(m_port.load(std::memory_order_relaxed)) : nullptr;
}

// Serves AddHWnd and the colour and region calls, which need an open port. The recording, sound
// and snapshot calls are content with a channel that exists.
CDecodeChannel *CRealPlaySession::OpenedChannel() const
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->IsOpened() ? channel : nullptr;
}

int CRealPlaySession::OpenVideo(void *pane, void *nativeWindow, int)
{
    CDecodeManager *manager = CDecodeManager::Instance();
    int port = -1;
    if (manager->GetFreeDecPort(port) != 0)
        return kOpenFailed;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_devId));
        if (!device)
            return kOpenFailed;
        // Family and login handle are copied because StopStream needs the same pair to end the
        // stream, long after this reference to the device record is gone.
        m_family = FromInt<PluginFamily>(device->vendor);
        m_loginHandle = static_cast<long>(device->loginHandle);
    }
    CNetSDKMoudle *sdk = CSDKManager::Instance()->GetNetSDK(m_family);
    CDecodeChannel *channel = manager->Channel(port);
    if (!channel || !sdk)
        return kOpenFailed;

    // The pane is attached before the preview starts. Both are undone below if the stream cannot
    // be started, so a failed open leaves no port number and no gate behind.
    channel->AddHWnd(pane, nativeWindow);
    if (!channel->Open(0, m_family, true) || !channel->StartPreview(nativeWindow)) {
        channel->Close(0);
        channel->StopPreview(0, true);
        return kOpenFailed;
    }
    // Stored only for a port this session opened: a failed open keeps none,
    // so that its later calls cannot reach a port another session takes.
    m_port.store(port, std::memory_order_relaxed);

    // Gate and port must both be set before the start call: the plug-in may deliver the first
    // frame on its own thread before that call returns, and the callback needs the two to find the
    // channel.
    m_gate = CCallbackGate::Open(this);
    long error = 0;
    const long handle = sdk->KQRv_StartRealPlay(m_loginHandle, m_channel, m_streamType, nullptr, RealDataCallBack,
                                                m_gate, error);
    if (handle != 0) {
        m_playHandle = handle;
        // The port is marked as taken only once the stream runs; StopStream makes the matching
        // call with true.
        manager->SetDecPort(port, false);
        return 0;
    }
    CCallbackGate::Close(m_gate);
    m_gate = 0;
    channel->Close(0);
    channel->StopPreview(0, true);
    m_port.store(-1, std::memory_order_relaxed);
    const int code = static_cast<int>(error);
    // No handle is a failure, whatever the plug-in wrote.
    return code != 0 ? code : kOpenFailed;
}

int CRealPlaySession::CloseVideo(void *pane, void *second)
{
    if (pane) {
        CDecodeChannel *channel = DecodeChannel();
        if (!channel)
            return 0;
        // Other panes may still show the stream, so it goes on until the count reaches 0. With
        // panes A and B attached, closing A returns 1 and closing B stops the stream and returns
        // 0.
        const int left = channel->RemoveHWnd(pane, second);
        if (left != 0)
            return left;
        StopStream();
        return 0;
    }
    // Fetched before StopStream, which resets m_port to -1; a lookup afterwards would no longer
    // find the channel whose panes have to be removed.
    CDecodeChannel *channel = DecodeChannel();
    StopStream();
    if (channel)
        channel->RemoveAll();
    return 0;
}

// The order matters: the source is stopped first, then the gate, then the recording, then the
// channel. ResetInfo comes last because the steps before it still need the handles, the family and
// the port.
void CRealPlaySession::StopStream()
{
    CDecodeChannel *channel = DecodeChannel();
    if (CNetSDKMoudle *sdk = CSDKManager::Instance()->GetNetSDK(m_family)) {
        if (m_playHandle != 0)
            sdk->KQRv_StopRealPlay(m_playHandle, m_loginHandle, m_channel);
    }
    // Whatever the plug-in did, no frame reaches this session from here on.
    if (m_gate != 0) {
        CCallbackGate::Close(m_gate);
        m_gate = 0;
    }
    // A recording must not take in the next stream of this port.
    if (m_recording)
        StopLocalRecord();
    if (channel) {
        channel->StopPreview(0, true);
        channel->Close(0);
    }
    const int port = m_port.load(std::memory_order_relaxed);
    if (port >= 0 && port < CDecodeManager::kLivePorts)
        CDecodeManager::Instance()->SetDecPort(port, true);
    ResetInfo();
}

// Returns the session to its unopened state. The stream type goes back to 0 too, so it has to be
// set again before the next open. The recording's file, folder and times are kept, so they can
// still be read after the stream has ended.
void CRealPlaySession::ResetInfo()
{
    m_playHandle = 0;
    m_streamType = 0;
    m_recording = false;
    m_port.store(-1, std::memory_order_relaxed);
    m_loginHandle = 0;
    m_family = PluginFamily::Own;
}

void CRealPlaySession::AddHWnd(void *pane, void *nativeWindow)
{
    if (CDecodeChannel *channel = OpenedChannel())
        channel->AddHWnd(pane, nativeWindow);
}

// Either pane may be null to skip its half. Unlike CloseVideo, this never stops the stream, even
// when the detached pane was the last one.
void CRealPlaySession::ReplaceViewPane(void *detach, void *attach)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return;
    if (detach)
        channel->RemoveHWnd(detach, nullptr);
    if (attach)
        channel->AddHWnd(attach, nullptr);
}

bool CRealPlaySession::IsHWndExist(void *pane)
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->IsHWndExist(pane);
}

int CRealPlaySession::WndSize()
{
    CDecodeChannel *channel = DecodeChannel();
    return channel ? channel->HWndSize() : 0;
}

bool CRealPlaySession::StartLocalRecord(int format)
{
    if (format == -1)
        format = m_recordFormat;
    m_recordFormat = format;
    // Read once, so that the time in the file name and m_recordStart are the same second.
    const QDateTime now = Now();

    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    const QString folder = storage.HandleRecordPath;
    // Set before the checks below, so a refused start changes the folder but leaves the file name
    // and start time of the previous recording.
    m_recordFolder = folder;
    if (!folder.isEmpty())
        QDir().mkpath(folder);

    QString name;
    {
        CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_devId));
        if (!device)
            return false;
        const QDate date = now.date();
        const QTime time = now.time();
        // Vendor 1, device name Gate and channel 0 at 14:07:09 on 5 March 2024 give
        // 01_Gate_1_20240305_140709.h264. The channel is counted from 1 in the name, and the
        // device name is first made fit for a file name.
        name = QString::asprintf("%02d_", device->vendor)
            + SafeFileComponent(FixedText::Text(device->name))
            + QString::asprintf("_%d_%04d%02d%02d_%02d%02d%02d", m_channel + 1, date.year(), date.month(),
                                date.day(), time.hour(), time.minute(), time.second())
            + (format == 1 ? QStringLiteral(".avi") : QStringLiteral(".h264"));
    }
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    const QString path = FilePathInside(folder, name);
    // Name and folder are checked separately because each has its own field in the notification;
    // the joined path may be longer than one field.
    if (path.isEmpty() || !FitsTextField(name, kRecordFieldBytes) || !FitsTextField(folder, kRecordFieldBytes)) {
        qCWarning(lcLogic) << "local recording refused: the file name or folder does not fit";
        return false;
    }
    QByteArray utf8 = path.toUtf8();
    m_recording = channel->StartRecord(0, utf8.data(), format);
    if (m_recording) {
        m_recordFile = name;
        m_recordStart = now.toSecsSinceEpoch();
    }
    return m_recording;
}

void CRealPlaySession::StopLocalRecord()
{
    // Needs m_port, which is why StopStream calls this before ResetInfo.
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return;
    m_recording = false;
    m_recordEnd = Now().toSecsSinceEpoch();
    channel->StopRecord(0);
}

bool CRealPlaySession::CapturePicture(const char *path, int format)
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->CapturePicture(0, path, format);
}

bool CRealPlaySession::HasShownPicture() const
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->HasShownPicture();
}

bool CRealPlaySession::OpenSound()
{
    CDecodeChannel *channel = DecodeChannel();
    return channel && channel->PlaySound(0);
}

bool CRealPlaySession::GetVoice(int &level)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    const unsigned volume = channel->GetAudioVolume(0);
    // Scales 0 to 65535 down to tenths. SetVoice(5) sends 32765, which divides to 4 here, so the
    // increment brings it back to 5; the full 65535 gives 10 and is left alone.
    level = static_cast<int>(volume * 10 / 65535);
    if (level < 10)
        ++level;
    return true;
}

bool CRealPlaySession::SetVoice(int level)
{
    CDecodeChannel *channel = DecodeChannel();
    // 6553 is a tenth of 65535 rounded down, so level 10 gives 65530 and stays inside the 16-bit
    // range. Levels are expected to be 0 to 10; nothing here clamps them.
    return channel && channel->SetAudioVolumn(0, static_cast<unsigned long>(level) * 6553);
}

bool CRealPlaySession::GetColor(int &brightness, int &contrast, int &saturation, int &hue)
{
    CDecodeChannel *channel = OpenedChannel();
    return channel && channel->GetColor(0, brightness, contrast, saturation, hue);
}

bool CRealPlaySession::AdjustColor(int brightness, int contrast, int saturation, int hue)
{
    CDecodeChannel *channel = OpenedChannel();
    return channel && channel->SetColor(0, brightness, contrast, saturation, hue);
}

void CRealPlaySession::DrawRectangle(void *pane, QPoint from, QPoint to)
{
    if (CDecodeChannel *channel = OpenedChannel())
        channel->DrawRectangle(pane, from, to);
}

void CRealPlaySession::RegionEnlarge(void *pane, QPoint from, QPoint to, bool on)
{
    if (CDecodeChannel *channel = OpenedChannel())
        channel->RegionEnlarge(pane, from, to, on);
}

bool CRealPlaySession::ChangeShowType(int showType, const char *svacText, void *first, void *second)
{
    CDecodeChannel *channel = DecodeChannel();
    if (!channel)
        return false;
    SvacShowTypeParam mode(showType);
    SvacTextParam svac(svacText);
    // The pair of panes selects the action: first alone is detached, both together are attached,
    // and without first the panes stay as they are.
    if (first && !second)
        channel->RemoveHWnd(first, nullptr);
    else if (first && second)
        channel->AddHWnd(first, second);
    // Both parameter blocks are locals passed by pointer, so they must stay in scope until these
    // calls return.
    channel->SetPlayParam(0, kPlayParamSvacShowType, &mode);
    channel->SetPlayParam(0, kPlayParamSvacText, svac.block);
    return true;
}

// Runs on the plug-in's stream thread. The user value is the gate token given to the start call,
// not a session pointer, so a frame that comes after the gate was closed gets a null object and is
// dropped.
void CRealPlaySession::RealDataCallBack(unsigned long, unsigned long dataType, const unsigned char *data,
                                        unsigned long length, unsigned long user)
{
    if (user == 0)
        return;
    // The entry stays in scope until InputData has returned, so the session is held through the
    // gate for the whole frame.
    CCallbackGate::Entry entry(user);
    auto *session = static_cast<CRealPlaySession *>(entry.object());
    if (!session)
        return;
    if (CDecodeChannel *channel = session->DecodeChannel())
        channel->InputData(0, data, length, dataType);
}
