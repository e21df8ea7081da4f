#pragma once

#include <atomic>

namespace framedeck {

// The video and sound back-ends. On this platform pictures and sound leave the
// library only through the host's callbacks, so the back-ends output nothing;
// they keep the open/write/close shape so a port runs the same path with or
// without an output device.
class CRenderManager
{
public:
    // Accepts the picture and reports that nothing was drawn.
    int RenderVideo(const unsigned char *, int, int) { return -1; }
    int OpenSound(int, int, int)
    {
        m_soundOpen = true;
        return 1;
    }
    // 1 when sound is open (the samples are taken and dropped), 0 otherwise.
    int WriteSound(const unsigned char *, int) { return m_soundOpen ? 1 : 0; }
    int SetVolume(int) { return 0; }
    int GetVolume() const { return -1; }
    int EnumerateScreens() const { return 0; }
    void Close() {}

private:
    std::atomic<bool> m_soundOpen{false};
};

} // namespace framedeck
