#pragma once

#include "PluginCodes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CDecodeChannel;
class IWndRenderer;

// The decode ports: 80 channels (0-63 live, 64 + window for playback),
// the hand-out of live ports and the talk ports (PLAYAPI_SDK_TALK_PORT and
// PLAYAPI_TALK_PORT), which have no channel. Created by the main window's
// set-up after the plug-ins are loaded and deleted by its closing work;
// channels are never created or deleted in between.
class CDecodeManager
{
public:
    static constexpr int kMaxChannels = 80;
    static constexpr int kLivePorts = 64;

    static CDecodeManager *Instance();
    // Destroys the manager; while a thread the close left running may still
    // be in a port, it is kept instead, until EndKept.
    static void UnInstance();
    // Destroys the managers UnInstance kept; once no such thread runs.
    static void EndKept();

    // The renderer the channels show their windows' pictures through (null:
    // none yet). It outlives every channel that may call it.
    static void SetRenderer(IWndRenderer *renderer);
    static IWndRenderer *Renderer();

    CDecodeManager(const CDecodeManager &) = delete;
    CDecodeManager &operator=(const CDecodeManager &) = delete;

    // Makes ports 0 .. n - 1 available, creating the channels not yet made;
    // false for n outside 0-80, nothing changed.
    bool CreateDecodeChannels(int count);
    int ChannelCount() const { return m_count; }
    // The channel of a port, or null when the port is outside 0 .. count - 1.
    CDecodeChannel *Channel(int port) const;

    // The lowest free live port (not taken by this call): 0, or -1 when all
    // 64 are taken.
    int GetFreeDecPort(int &port);
    // Marks a live port free (true) or taken (false): 0, or -1 for a port
    // outside 0-63.
    int SetDecPort(int port, bool free);

    // Talk ports: a stream port on the plug-in of the family's PlaySDK type
    // that plays sound; false for a family without one.
    bool OpenTalkPort(int port, PluginFamily family);
    bool CloseTalkPort(int port, PluginFamily family);
    bool InputTalkData(int port, PluginFamily family, const unsigned char *data, unsigned long length,
                       unsigned long type);

    // Registered with the play plug-ins; user is the manager.
    static void NeedPasswordCallback(long port, long code, void *user);
    // Notify 13 for a port of 0-79, the same code once in 11 seconds.
    void OnNeedPasswordCallback(long port, long code);
    // Seconds since 1970 for the notice memory (tests advance their own).
    void SetClock(std::function<int64_t()> clock);

private:
    CDecodeManager();
    ~CDecodeManager();
    class CPlaySDKModule *TalkPlugin(PluginFamily family) const;

    std::array<CDecodeChannel *, kMaxChannels> m_channels{};
    std::atomic<int> m_count{0};
    std::mutex m_portMutex;
    std::array<bool, kLivePorts> m_portFree;
    std::mutex m_noticeMutex;
    std::array<int, kMaxChannels> m_lastCode{};
    std::array<int64_t, kMaxChannels> m_lastNotice{};
    std::function<int64_t()> m_clock;
};
