/*
 * Carries one talk in both directions. StartTalk copies the device record, gets the talk format,
 * opens the capture, the port and the plug-in's talk, and then publishes the handle in
 * m_talkHandle. Captured blocks pass through the framer to the plug-in, and received blocks go to
 * the decode manager's talk port. Both callbacks find the session through a gate token instead of
 * a pointer, and StopTalk uses the flags, tokens and handle to close just what is open.
 */
#include "DevTalkSession.h"

#include "AudioCollection.h"
#include "CallbackGate.h"
#include "DataCenter.h"
#include "DecodeManager.h"
#include "SDKManager.h"

CDevTalkSession::CDevTalkSession(int64_t devId, int codingType) : m_devId(devId), m_codingType(codingType) {}

CDevTalkSession::~CDevTalkSession()
{
    StopTalk();
}

bool CDevTalkSession::StartTalk()
{
    CDataCenter *store = CDataCenter::Instance();
    {
        CDeviceRef device(store->GetDevcInfo(m_devId));
        if (!device)
            return false;
        // The rest of the talk, StopTalk included, works from this copy and not from the store's
        // record.
        m_device = *device.get();
    }
    CNetSDKMoudle *plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(m_device.vendor));
    if (!plugin || store->GetDevStatus(m_devId) != DEV_STATUS_ONLINE)
        return false;
    if (store->GetDevTalkTypeInfo(static_cast<uint64_t>(m_devId), m_codingType, m_format) != 0)
        return false;
    m_port = CTalkFramer::TalkPort(m_codingType);
    // Made before the handle is published: the capture callback checks the handle first, so it
    // does not meet a null framer.
    m_framer = std::make_unique<CTalkFramer>(m_codingType, m_format.bitsPerSample);

    // One token for each direction, so StopTalk can shut off the microphone side while the
    // received side stays open until the plug-in has stopped.
    m_captureToken = CCallbackGate::Open(this);
    m_talkToken = CCallbackGate::Open(this);
    CAudioCollection *capture = CAudioCollection::Instance();
    m_captureOpen = capture->OpenAudioRecord(&CollectionDataCallback, m_format.bitsPerSample, m_format.sampleRate,
                                             static_cast<long>(CTalkFramer::BlockSamples(m_codingType)), 0,
                                             reinterpret_cast<void *>(m_captureToken));
    if (!m_captureOpen) {
        StopTalk();
        return false;
    }
    m_portOpen = CDecodeManager::Instance()->OpenTalkPort(m_port, FromInt<PluginFamily>(m_device.vendor));
    if (!m_portOpen) {
        // m_portOpen is false and m_talkHandle is 0 here, so StopTalk closes the capture and both
        // tokens and skips the rest.
        StopTalk();
        return false;
    }
    const long handle = plugin->KQRv_StartTalk(static_cast<long>(m_device.loginHandle), &m_format, &TalkDataCallback,
                                               m_talkToken);
    if (handle == 0) {
        StopTalk();
        return false;
    }
    // Published last: until then captured blocks are dropped, and received blocks that carry the
    // new handle do not match.
    m_talkHandle = handle;
    return true;
}

bool CDevTalkSession::StopTalk()
{
    // Whether or not the device is still in the store: what was opened is
    // closed, or the capture would stay taken.
    if (m_captureOpen) {
        CAudioCollection::Instance()->CloseAudioRecord();
        m_captureOpen = false;
    }
    if (m_captureToken) {
        CCallbackGate::Close(m_captureToken);
        m_captureToken = 0;
    }
    // Reads and clears in one step, so the plug-in is told to stop once, and received blocks with
    // this handle are already turned away by then.
    const long handle = m_talkHandle.exchange(0);
    if (handle != 0) {
        if (CNetSDKMoudle *plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(m_device.vendor)))
            plugin->KQRv_StopTalk(handle, 0);
    }
    if (m_talkToken) {
        CCallbackGate::Close(m_talkToken);
        m_talkToken = 0;
    }
    // Closed after the talk token, because received blocks are played on this port.
    if (m_portOpen) {
        CDecodeManager::Instance()->CloseTalkPort(m_port, FromInt<PluginFamily>(m_device.vendor));
        m_portOpen = false;
    }
    // Unlike a plain memset of memory that is not read again, explicit_bzero is not optimised
    // away.
    explicit_bzero(m_device.password, sizeof m_device.password);
    return true;
}

void CDevTalkSession::CollectionDataCallback(const char *data, long length, void *user)
{
    CCallbackGate::Entry entry(reinterpret_cast<unsigned long>(user));
    if (auto *session = static_cast<CDevTalkSession *>(entry.object()))
        session->DealCollectionDataCallback(data, length);
}

void CDevTalkSession::DealCollectionDataCallback(const char *data, long length)
{
    const long handle = m_talkHandle.load();
    if (handle == 0 || length <= 0)
        return;
    CNetSDKMoudle *plugin = CSDKManager::Instance()->GetNetSDK(FromInt<PluginFamily>(m_device.vendor));
    if (!plugin)
        return;
    // Every frame cut from this block goes out under the handle loaded above, even if m_talkHandle
    // changes meanwhile.
    m_framer->Push(data, static_cast<size_t>(length), [&](const char *frame, size_t bytes) {
        // A block the plug-in does not take is not reported.
        plugin->KQRv_SendTalkData(handle, const_cast<char *>(frame), bytes);
    });
}

void CDevTalkSession::TalkDataCallback(unsigned long talkHandle, const unsigned char *data, unsigned long length,
                                       unsigned char dataType, unsigned long user)
{
    CCallbackGate::Entry entry(user);
    auto *session = static_cast<CDevTalkSession *>(entry.object());
    if (!session || static_cast<long>(talkHandle) != session->m_talkHandle.load() || !data)
        return;
    CDecodeManager::Instance()->InputTalkData(session->m_port, FromInt<PluginFamily>(session->m_device.vendor),
                                              data, length, dataType);
}
