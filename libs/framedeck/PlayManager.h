#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace framedeck {

class CCallback;

constexpr int kPortCount = 100;

inline bool PortValid(unsigned long port)
{
    return port < static_cast<unsigned long>(kPortCount);
}

// The library's one port registry: per-port settings and last errors, the
// capability and version words, the callback registries and the BMP writer.
class CPlayManager
{
public:
    static constexpr std::int64_t kVersion = 202753; // 0x31801

    CPlayManager();
    ~CPlayManager();
    CPlayManager(const CPlayManager &) = delete;
    CPlayManager &operator=(const CPlayManager &) = delete;

    // Fluency as the decode graph reads it: 8 minus the level 1..7 (default 4).
    int GetFluency(unsigned long port) const;
    bool SetFluencyLevel(unsigned long port, int level);
    int GetPicQuality(unsigned long port) const;
    bool SetPicQuality(unsigned long port, int quality);
    // 0 real-time stream, non-zero file-like stream.
    int GetStreamOpenMode(unsigned long port) const;
    bool SetStreamOpenMode(unsigned long port, int mode);

    // Last error codes: 2 an object is missing, 6 the port's objects could not
    // be created. Ports of 100 and above record nothing and read 0.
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

private:
    std::array<std::atomic<int>, kPortCount> m_fluency;
    std::array<std::atomic<int>, kPortCount> m_picQuality;
    std::array<std::atomic<int>, kPortCount> m_streamOpenMode;
    std::array<std::atomic<int>, kPortCount> m_lastError;
    std::array<std::atomic<CCallback *>, kPortCount> m_callbacks;
    std::mutex m_createLock;
    int m_caps = 127;
};

extern CPlayManager g_PlayManage;

} // namespace framedeck
