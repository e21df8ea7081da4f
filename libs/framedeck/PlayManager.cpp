#include "PlayManager.h"

#include "Callback.h"
#include "OSLayer.h"
#include "PictureFile.h"
#include "YuvToRgb.h"

#include <cstring>
#include <new>
#include <vector>

namespace framedeck {

CPlayManager g_PlayManage;

namespace {

void PutLe16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(std::uint8_t *p, std::uint32_t v)
{
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

} // namespace

CPlayManager::CPlayManager()
{
    for (int i = 0; i < kPortCount; ++i) {
        m_fluency[i] = 4;
        m_picQuality[i] = 0;
        m_streamOpenMode[i] = 0;
        m_lastError[i] = 0;
        m_callbacks[i] = nullptr;
    }
    m_caps = 127 + (CPU_HasSSE() ? 128 : 0) + (CPU_HasMMX() ? 256 : 0);
    // The reaper joins threads the ports let go of; made first, it is
    // destroyed after the registry, whose ports may still hand it threads.
    CThreadReaper::Instance();
}

CPlayManager::~CPlayManager()
{
    for (auto &cb : m_callbacks)
        delete cb.exchange(nullptr);
}

int CPlayManager::GetFluency(unsigned long port) const
{
    return PortValid(port) ? m_fluency[port].load() : 0;
}

bool CPlayManager::SetFluencyLevel(unsigned long port, int level)
{
    if (!PortValid(port) || level < 1 || level > 7)
        return false;
    m_fluency[port] = 8 - level;
    return true;
}

int CPlayManager::GetPicQuality(unsigned long port) const
{
    return PortValid(port) ? m_picQuality[port].load() : 0;
}

bool CPlayManager::SetPicQuality(unsigned long port, int quality)
{
    if (!PortValid(port))
        return false;
    m_picQuality[port] = quality;
    return true;
}

int CPlayManager::GetStreamOpenMode(unsigned long port) const
{
    return PortValid(port) ? m_streamOpenMode[port].load() : 0;
}

bool CPlayManager::SetStreamOpenMode(unsigned long port, int mode)
{
    if (!PortValid(port))
        return false;
    m_streamOpenMode[port] = mode;
    return true;
}

void CPlayManager::SetLastError(unsigned long port, int code)
{
    if (PortValid(port))
        m_lastError[port] = code;
}

int CPlayManager::GetLastError(unsigned long port) const
{
    return PortValid(port) ? m_lastError[port].load() : 0;
}

CCallback *CPlayManager::GetCallback(unsigned long port) const
{
    return PortValid(port) ? m_callbacks[port].load() : nullptr;
}

CCallback *CPlayManager::EnsureCallback(unsigned long port)
{
    if (!PortValid(port))
        return nullptr;
    if (CCallback *cb = m_callbacks[port].load())
        return cb;
    std::lock_guard<std::mutex> lock(m_createLock);
    if (!m_callbacks[port].load())
        m_callbacks[port] = new (std::nothrow) CCallback(static_cast<long>(port));
    return m_callbacks[port].load();
}

int CPlayManager::BMPCapture(const unsigned char *picture, long long size, long width,
                             long height, const char *path)
{
    // Arguments are checked before the path is opened, so a refused call never
    // truncates an existing file.
    if (!path || !*path || !PictureArgsValid(picture, size, width, height))
        return 0;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t dataBytes = rowBytes * static_cast<std::size_t>(height);
    const std::size_t fileBytes = 54 + dataBytes;
    std::vector<std::uint8_t> file;
    try {
        file.assign(fileBytes, 0);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    std::uint8_t *h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    PutLe32(h + 2, static_cast<std::uint32_t>(fileBytes));
    PutLe32(h + 10, 54);
    PutLe32(h + 14, 40);
    PutLe32(h + 18, static_cast<std::uint32_t>(width));
    PutLe32(h + 22, static_cast<std::uint32_t>(height));
    PutLe16(h + 26, 1);
    PutLe16(h + 28, 24);
    Yuv420ToBgrBottomUp(picture, static_cast<int>(width), static_cast<int>(height), h + 54,
                        static_cast<int>(rowBytes));
    return WriteWholeFile(path, file.data(), file.size());
}

} // namespace framedeck
