#pragma once

#include "StoreRecords.h"
#include "TalkFramer.h"

#include <KQSDKRecords.h>
#include <playdeck/PlayApi.h>

#include <atomic>
#include <cstdint>
#include <memory>

// One two-way voice talk with a device: the microphone's sound is framed and
// sent through the device's NetSDK plug-in, the device's sound is played on
// a talk decode port (CTalkFramer::TalkPort).
//
// Start and stop run on the talk module's thread. Captured blocks arrive on
// the capture object's thread, received blocks on the plug-in's talk thread;
// once StopTalk returns neither reaches the session.
class CDevTalkSession
{
public:
    CDevTalkSession(int64_t devId, int codingType);
    // StopTalk.
    ~CDevTalkSession();
    CDevTalkSession(const CDevTalkSession &) = delete;
    CDevTalkSession &operator=(const CDevTalkSession &) = delete;

    // Opens the capture, the talk port and the plug-in's talk, in that order;
    // false (with whatever it opened closed again) when the device is not
    // online, has no talk format or refuses.
    bool StartTalk();
    // Closes what StartTalk opened. Always true.
    bool StopTalk();

    int64_t DevId() const { return m_devId; }
    int Port() const { return m_port; }

    // The capture's callback; user is the session's capture token.
    static void CollectionDataCallback(const char *data, long length, void *user);
    // The plug-in's received-audio callback; user is the session's talk token.
    static void TalkDataCallback(unsigned long talkHandle, const unsigned char *data, unsigned long length,
                                 unsigned char dataType, unsigned long user);

private:
    void DealCollectionDataCallback(const char *data, long length);

    const int64_t m_devId;
    const int m_codingType;
    int m_port = PLAYAPI_TALK_PORT;
    DeviceInfoFields m_device;
    RQ_TALKDECODE_INFO m_format{};
    std::atomic<long> m_talkHandle{0};
    std::unique_ptr<CTalkFramer> m_framer;
    unsigned long m_captureToken = 0;
    unsigned long m_talkToken = 0;
    bool m_captureOpen = false;
    bool m_portOpen = false;
};
