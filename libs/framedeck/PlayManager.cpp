/*
 * Keeps a fixed table of 100 port slots and hands out shared holds on each slot's player, data
 * source and display. CheckPort fills a slot, the lookups copy a pointer out of it, and
 * DetachPlayer and StopPort empty it again. Three levels of locking run through it: the port lock
 * orders whole operations, a slot's tables mutex covers the pointers alone, and one mutex covers
 * who plays sound. Plain per-port settings are atomics and need no lock. A player is moved out of
 * its slot before it is stopped, so the wait for its threads holds none of these locks.
 */
#include "PlayManager.h"

#include "Callback.h"
#include "DataManager.h"
#include "Display.h"
#include "OSLayer.h"
#include "PictureFile.h"
#include "Player.h"
#include "YuvToRgb.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

// Built while the library loads, so the constructor runs before any host call. The attribute
// exports the symbol even when the build hides symbols by default.
__attribute__((visibility("default"))) framedeck::CPlayManager g_PlayManage;

namespace framedeck {

namespace {

void PutLe16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// PutLe16 keeps just the low 16 bits, so the whole value can be passed for the lower half. 304182
// (0x4A436) is stored as 36 A4 04 00.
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
        m_streamOpenMode[i] = PLAY_SDK_STREAM_LIVE;
        m_lastError[i] = 0;
        m_callbacks[i] = nullptr;
    }
    // A bit sum: 127 is always present, and with both SSE and MMX the word is 127 + 128 + 256 =
    // 511.
    m_caps = 127 + (CPU_HasSSE() ? 128 : 0) + (CPU_HasMMX() ? 256 : 0);
    // The reaper joins threads the ports let go of and the pool keeps idle
    // graphs; made first, they are destroyed after the registry, whose ports
    // may still hand them threads and graphs.
    CThreadReaper::Instance();
    GraphFactory::Instance();
}

CPlayManager::~CPlayManager()
{
    for (unsigned long port = 0; port < static_cast<unsigned long>(kPortCount); ++port) {
        std::shared_ptr<CPlayer> player;
        {
            std::lock_guard<std::mutex> lock(m_ports[port].tables);
            // Moving leaves the slot null, so a lookup from a thread still running finds no
            // player. The local hold keeps the object alive for Stop, called after the tables
            // mutex is released because those threads may need it.
            player = std::move(m_ports[port].player);
            m_ports[port].source.reset();
            m_ports[port].display.reset();
        }
        if (player)
            player->Stop();
    }
    // Deleted after the loop has stopped the players: GetCallback hands out raw pointers that do
    // not keep a registry alive.
    for (auto &cb : m_callbacks)
        delete cb.exchange(nullptr);
}

// Takes the first unmarked port from 1 up. With all 99 taken it returns false and leaves *port
// unchanged.
bool CPlayManager::GetPort(unsigned long *port)
{
    if (!port)
        return false;
    std::lock_guard<std::mutex> lock(m_allocMutex);
    for (int i = 1; i < kPortCount; ++i) {
        if (!m_allocated[i]) {
            m_allocated[i] = true;
            *port = static_cast<unsigned long>(i);
            return true;
        }
    }
    return false;
}

// Clears the mark alone; the slot's player, source and display are not touched. Freeing a port
// that was not handed out also returns true.
bool CPlayManager::FreePort(unsigned long port)
{
    if (!PortValid(port))
        return false;
    std::lock_guard<std::mutex> lock(m_allocMutex);
    m_allocated[port] = false;
    return true;
}

// Indexes without a range check, so the caller must have passed the port through PortValid first.
RecursiveMutex &CPlayManager::PortLock(unsigned long port)
{
    return m_ports[port].lock;
}

// The mutex covers only the pointer copy; the returned hold keeps the player alive afterwards.
// PlaySound and StopSound call this while holding m_soundMutex, so the tables mutex must never be
// held while taking m_soundMutex.
std::shared_ptr<CPlayer> CPlayManager::Player(unsigned long port)
{
    if (!PortValid(port))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_ports[port].tables);
    return m_ports[port].player;
}

std::shared_ptr<CDataManager> CPlayManager::Source(unsigned long port)
{
    if (!PortValid(port))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_ports[port].tables);
    return m_ports[port].source;
}

std::shared_ptr<CDisplay> CPlayManager::Display(unsigned long port)
{
    if (!PortValid(port))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_ports[port].tables);
    return m_ports[port].display;
}

// Objects already in the slot are kept, so calling it again on a complete port creates nothing.
// The player comes last because its constructor takes the source and the display.
bool CPlayManager::CheckPort(unsigned long port)
{
    if (!PortValid(port))
        return false;
    PortSlot &slot = m_ports[port];
    // There is no guard object for this lock. Each path below must reach UnLock at the end; an
    // early return would leave the port locked.
    slot.lock.Lock();
    bool complete = false;
    try {
        std::lock_guard<std::mutex> lock(slot.tables);
        if (!slot.source) {
            slot.source = std::make_shared<CDataManager>(static_cast<long>(port));
            // The lambdas look the registry up when they run, so one created after the source is
            // found too.
            slot.source->SetIndexReadyHook(CDataManager::IndexReadyHook{
                [this, port] {
                    CCallback *cb = GetCallback(port);
                    return cb && cb->GetCBStatus(PLAY_SDK_CB_FILE_REF);
                },
                [this, port] {
                    if (CCallback *cb = GetCallback(port))
                        cb->ProcessFileRef();
                }});
        }
        if (!slot.display)
            slot.display = std::make_shared<CDisplay>(static_cast<long>(port));
        if (!slot.sizeChangeMsg)
            slot.sizeChangeMsg.reset(new MessageRegistration);
        if (!slot.fileEndMsg)
            slot.fileEndMsg.reset(new MessageRegistration);
        if (!slot.player) {
            // A null graph throws nothing: the player simply stays null, and the check below turns
            // that into a failure.
            if (std::shared_ptr<CPlayGraph> graph = GraphFactory::Instance().getObject())
                slot.player = std::make_shared<CPlayer>(static_cast<long>(port), slot.source,
                                                        slot.display, std::move(graph));
        }
        complete = slot.player != nullptr;
    } catch (const std::bad_alloc &) {
        complete = false;
    }
    if (!complete) {
        SetLastError(port, PLAY_SDK_ERR_CREATE);
        // The guard inside the try block has been released by now, so locking this mutex again
        // does not deadlock. The display stays in the slot for the next attempt.
        std::lock_guard<std::mutex> lock(slot.tables);
        slot.source.reset();
        slot.sizeChangeMsg.reset();
        slot.fileEndMsg.reset();
        slot.player.reset();
    }
    slot.lock.UnLock();
    return complete;
}

std::shared_ptr<CDataManager> CPlayManager::TakeSource(unsigned long port)
{
    if (!PortValid(port))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_ports[port].tables);
    return std::move(m_ports[port].source);
}

// The caller holds m_soundMutex. A port that is not in the list is ignored.
void CPlayManager::RemoveFromShareList(long port)
{
    const auto it = std::find(m_shareList.begin(), m_shareList.end(), port);
    if (it != m_shareList.end())
        m_shareList.erase(it);
}

std::shared_ptr<CPlayer> CPlayManager::DetachPlayer(unsigned long port)
{
    if (!PortValid(port))
        return nullptr;
    std::shared_ptr<CPlayer> player;
    {
        std::lock_guard<std::mutex> lock(m_ports[port].tables);
        // Whoever moves the pointer out owns the shutdown: of two concurrent calls, one gets the
        // player and the other null.
        player = std::move(m_ports[port].player);
    }
    if (!player)
        return nullptr;
    if (CCallback *cb = GetCallback(port)) {
        player->SetDecCBType(PLAY_SDK_DEC_CB_BOTH);
        cb->SetDecCallBack(nullptr);
    }
    player->SetDecAudio(0);
    // Taken only after the tables mutex is released, which keeps the lock order the sound methods
    // rely on.
    std::lock_guard<std::mutex> lock(m_soundMutex);
    RemoveFromShareList(static_cast<long>(port));
    if (m_soundOwner == static_cast<long>(port))
        m_soundOwner = -1;
    return player;
}

int CPlayManager::StopPort(unsigned long port)
{
    if (!PortValid(port))
        return 0;
    std::shared_ptr<CPlayer> player;
    {
        // The port lock spans the detach but not Stop, whose wait could otherwise block on a
        // thread that wants this lock.
        RecursiveMutex &portLock = PortLock(port);
        portLock.Lock();
        player = DetachPlayer(port);
        portLock.UnLock();
    }
    if (!player) {
        SetLastError(port, PLAY_SDK_ERR_NOT_READY);
        return 0;
    }
    return player->Stop();
}

void CPlayManager::SetMessage(unsigned long port, bool fileEnd, std::uint64_t window,
                              std::uint32_t message)
{
    if (!PortValid(port))
        return;
    std::lock_guard<std::mutex> lock(m_ports[port].tables);
    MessageRegistration *reg =
        (fileEnd ? m_ports[port].fileEndMsg : m_ports[port].sizeChangeMsg).get();
    // Registrations exist only once CheckPort has made them; before that the request is dropped
    // silently.
    if (reg) {
        reg->window = window;
        reg->message = message;
        reg->enabled = 1;
    }
}

// Gives the port exclusive sound, and fails while any port shares sound. If port 3 owns it and
// port 5 asks, the owner becomes 5, then 3 is silenced and 5 switched on.
int CPlayManager::PlaySound(unsigned long port)
{
    std::shared_ptr<CPlayer> player = Player(port);
    if (!player)
        return 0;
    std::shared_ptr<CPlayer> previous;
    {
        std::lock_guard<std::mutex> lock(m_soundMutex);
        if (!m_shareList.empty())
            return 0;
        // A port that already owns the sound is not its own predecessor, so it is not switched off
        // and on again.
        if (m_soundOwner >= 0 && m_soundOwner != static_cast<long>(port))
            previous = Player(static_cast<unsigned long>(m_soundOwner));
        m_soundOwner = static_cast<long>(port);
    }
    if (previous)
        previous->SetDecAudio(0);
    player->SetDecAudio(1);
    return 1;
}

int CPlayManager::StopSound()
{
    std::shared_ptr<CPlayer> owner;
    {
        std::lock_guard<std::mutex> lock(m_soundMutex);
        if (!m_shareList.empty())
            return 0;
        // With no owner there is nothing to stop, which counts as success.
        if (m_soundOwner < 0)
            return 1;
        owner = Player(static_cast<unsigned long>(m_soundOwner));
        // DetachPlayer empties the slot before it clears the owner, so an owner without a player
        // can be seen here.
        if (!owner)
            return 0;
        m_soundOwner = -1;
    }
    owner->SetDecAudio(0);
    return 1;
}

// The reverse of PlaySound's rule: sharing is refused while one port owns the sound exclusively.
int CPlayManager::PlaySoundShare(unsigned long port)
{
    std::shared_ptr<CPlayer> player = Player(port);
    if (!player)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_soundMutex);
        if (m_soundOwner >= 0)
            return 0;
        // Each port is listed once, since RemoveFromShareList erases a single entry.
        if (std::find(m_shareList.begin(), m_shareList.end(), static_cast<long>(port))
            == m_shareList.end())
            m_shareList.push_back(static_cast<long>(port));
    }
    return player->SetDecAudio(1);
}

int CPlayManager::StopSoundShare(unsigned long port)
{
    std::shared_ptr<CPlayer> player = Player(port);
    if (!player)
        return 0;
    player->SetDecAudio(0);
    std::lock_guard<std::mutex> lock(m_soundMutex);
    RemoveFromShareList(static_cast<long>(port));
    return 1;
}

int CPlayManager::SetTimerType(unsigned long port, std::int64_t type)
{
    std::shared_ptr<CPlayer> player = Player(port);
    if (!player)
        return 0;
    // Held from reading the old type to setting the new one, so that the count and the player's
    // type change together.
    std::lock_guard<std::mutex> lock(m_timerMutex);
    const bool wasOne = player->TimerType() == 1;
    if (type == 1) {
        if (wasOne)
            return 1;
        if (m_timerOneCount >= kTimerTypeOneLimit)
            return 0;
        ++m_timerOneCount;
        player->SetTimerType(1);
        return 1;
    }
    if (wasOne)
        --m_timerOneCount;
    player->SetTimerType(type);
    return 1;
}

int CPlayManager::GetFluency(unsigned long port) const
{
    return PortValid(port) ? m_fluency[port].load() : 0;
}

bool CPlayManager::SetFluencyLevel(unsigned long port, int level)
{
    if (!PortValid(port) || level < 1 || level > 7)
        return false;
    // Reverses the scale: level 1 is stored as 7, level 7 as 1, and level 4 as 4, the default.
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
    return PortValid(port) ? m_streamOpenMode[port].load() : PLAY_SDK_STREAM_LIVE;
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
    // Checked again under the lock, because another thread may have created the registry after the
    // first look. If memory runs out null is stored and returned, and a later call tries again.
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
    if (!path || !*path || !Yuv420PictureValid(picture, size, width, height))
        return 0;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    // At 352 x 288 a row is 1056 bytes and the file 54 + 304128 = 304182.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t dataBytes = rowBytes * static_cast<std::size_t>(height);
    const std::size_t fileBytes = 54 + dataBytes;
    std::vector<std::uint8_t> file;
    try {
        // Zero filling also sets the header fields not written below, among them the compression
        // field, where 0 means uncompressed.
        file.assign(fileBytes, 0);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    std::uint8_t *h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    PutLe32(h + 2, static_cast<std::uint32_t>(fileBytes));
    // Pixels start after the 14-byte file header and the 40-byte info header.
    PutLe32(h + 10, 54);
    PutLe32(h + 14, 40);
    PutLe32(h + 18, static_cast<std::uint32_t>(width));
    // A positive height tells readers that the bottom row comes first, which is the order the
    // conversion below writes.
    PutLe32(h + 22, static_cast<std::uint32_t>(height));
    PutLe16(h + 26, 1);
    PutLe16(h + 28, 24);
    Yuv420ToBgrBottomUp(picture, static_cast<int>(width), static_cast<int>(height), h + 54,
                        static_cast<int>(rowBytes));
    return WriteWholeFile(path, file.data(), file.size());
}

} // namespace framedeck
