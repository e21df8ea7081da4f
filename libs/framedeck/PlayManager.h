#pragma once

#include "OSLayer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace framedeck {

class CCallback;
class CDataManager;
class CDisplay;
class CPlayer;

constexpr int kPortCount = 100;

inline bool PortValid(unsigned long port)
{
    return port < static_cast<unsigned long>(kPortCount);
}

// A window message a host asked for; stored only (nothing posts messages here).
struct MessageRegistration
{
    int enabled = 0;
    std::uint64_t window = 0;
    std::uint32_t message = 0;
};

// The library's one port registry: per-port settings and last errors, the
// capability and version words, the callback registries and the BMP writer;
// the ports handed out, each port's objects (player, data source, output
// stage) and its lock, and who plays sound.
//
// A port's objects are shared: a call takes its own hold on the object it
// uses, so a stop or close on another thread never frees it underneath.
class CPlayManager
{
public:
    static constexpr std::int64_t kVersion = 202753; // 0x31801
    static constexpr int kTimerTypeOneLimit = 16;

    CPlayManager();
    ~CPlayManager();
    CPlayManager(const CPlayManager &) = delete;
    CPlayManager &operator=(const CPlayManager &) = delete;

    // Fluency as the decode graph reads it: 8 minus the level 1..7 (default 4).
    int GetFluency(unsigned long port) const;
    bool SetFluencyLevel(unsigned long port, int level);
    int GetPicQuality(unsigned long port) const;
    bool SetPicQuality(unsigned long port, int quality);
    // The port's PLAY_SDK_STREAM_* mode; PLAY_SDK_STREAM_LIVE for a port of
    // 100 or above.
    int GetStreamOpenMode(unsigned long port) const;
    bool SetStreamOpenMode(unsigned long port, int mode);

    // PLAY_SDK_ERR_* codes. Ports of 100 and above record nothing and read 0.
    void SetLastError(unsigned long port, int code);
    int GetLastError(unsigned long port) const;

    int GetCaps() const { return m_caps; }
    std::int64_t GetVersion() const { return kVersion; }

    // The port's callback registry, or null before the first callback setter.
    CCallback *GetCallback(unsigned long port) const;
    // Creates the registry when missing; null only for an invalid port.
    CCallback *EnsureCallback(unsigned long port);

    // Writes a planar 4:2:0 picture as a 24-bit BMP. 1 written, 0 failed.
    int BMPCapture(const unsigned char *picture, long long size, long width, long height,
                   const char *path);

    // Hands out the lowest free port of 1..99 (port 0 is never handed out).
    bool GetPort(unsigned long *port);
    bool FreePort(unsigned long port);

    // The port's lock (recursive), for ports 0..99. It is never held while
    // the library waits for one of the port's threads.
    RecursiveMutex &PortLock(unsigned long port);

    // The port's objects, or null.
    std::shared_ptr<CPlayer> Player(unsigned long port);
    std::shared_ptr<CDataManager> Source(unsigned long port);
    std::shared_ptr<CDisplay> Display(unsigned long port);
    // Creates the port's missing data source, output stage, message
    // registrations and player, in that order. False (error 6) when one of
    // them cannot be made; false without an error for an invalid port.
    bool CheckPort(unsigned long port);
    // Takes the data source out of the table.
    std::shared_ptr<CDataManager> TakeSource(unsigned long port);
    // Takes the player out of the table, clears the port's decode callback
    // and its share of the sound; null when there is none.
    std::shared_ptr<CPlayer> DetachPlayer(unsigned long port);
    // Stops and removes the port's player: its result, or 0 with error 2
    // when there is none. Waits for the port's threads (not the caller's own)
    // without holding the port lock.
    int StopPort(unsigned long port);
    void SetMessage(unsigned long port, bool fileEnd, std::uint64_t window, std::uint32_t message);

    // Sound is played by one port exclusively or shared by a list of ports.
    int PlaySound(unsigned long port);
    int StopSound();
    int PlaySoundShare(unsigned long port);
    int StopSoundShare(unsigned long port);

    // At most 16 ports in timer type 1 (the count starts at 16).
    int SetTimerType(unsigned long port, std::int64_t type);

private:
    struct PortSlot
    {
        RecursiveMutex lock;
        std::mutex tables; // guards the pointers below
        std::shared_ptr<CPlayer> player;
        std::shared_ptr<CDataManager> source;
        std::shared_ptr<CDisplay> display;
        std::unique_ptr<MessageRegistration> fileEndMsg;
        std::unique_ptr<MessageRegistration> sizeChangeMsg;
    };

    void RemoveFromShareList(long port);

    std::array<PortSlot, kPortCount> m_ports;
    std::mutex m_allocMutex;
    std::array<bool, kPortCount> m_allocated{};
    std::mutex m_soundMutex;
    long m_soundOwner = -1;
    std::vector<long> m_shareList;
    std::mutex m_timerMutex;
    int m_timerOneCount = kTimerTypeOneLimit;

    std::array<std::atomic<int>, kPortCount> m_fluency;
    std::array<std::atomic<int>, kPortCount> m_picQuality;
    std::array<std::atomic<int>, kPortCount> m_streamOpenMode;
    std::array<std::atomic<int>, kPortCount> m_lastError;
    std::array<std::atomic<CCallback *>, kPortCount> m_callbacks;
    std::mutex m_createLock;
    int m_caps = 127;
};

} // namespace framedeck

// The one port registry, exported under this name (FrameDeck.map).
extern framedeck::CPlayManager g_PlayManage;
