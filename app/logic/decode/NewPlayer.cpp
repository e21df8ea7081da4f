/*
 * Keeps the map from window records to their CWndInfo objects and passes the decode ports'
 * requests on to them. Adding, playing, pausing and removing go through one queue, which the GUI
 * thread drains in order. Stopping, sizes, pictures and regions skip the queue and act on the
 * caller's thread, on a window looked up under the lock. A window therefore exists only once its
 * Add has been applied; until then those direct calls find nothing.
 */
#include "NewPlayer.h"

#include "DecodeManager.h"
#include "LazyInstance.h"
#include "LogicLog.h"
#include "WindowTokens.h"
#include "WndInfo.h"

#include <algorithm>

namespace {
// Never destroyed: decode ports may hold its windows until the process ends.
CLazyInstance<NewPlayer> g_player;
} // namespace

NewPlayer *NewPlayer::Instance()
{
    return g_player.Get([] {
        auto *made = new NewPlayer;
        CDecodeManager::SetRenderer(made);
        return made;
    });
}

NewPlayer::NewPlayer()
{
    // Direct when the change is asked on the GUI thread, queued otherwise.
    connect(this, &NewPlayer::sig_WindowsChanged, this, &NewPlayer::slot_ApplyWindowChanges);
}

// Returns a shared copy, so the caller can use the window after the lock is released even if it is
// removed from the map meanwhile.
std::shared_ptr<CWndInfo> NewPlayer::Find(_WNDINFO *wnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_windows.find(wnd);
    return found == m_windows.end() ? nullptr : found->second;
}

int NewPlayer::WindowCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_windows.size());
}

void NewPlayer::PostWindowChange(WindowChange change, _WNDINFO *wnd)
{
    // The record must not be freed, and its address reused, before the
    // change is applied.
    WndInfoAddRef(wnd);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.push_back({change, wnd});
    }
    // Emitted after the lock is released: on the GUI thread the slot runs inside this call and
    // takes the same non-recursive mutex.
    emit sig_WindowsChanged();
}

void NewPlayer::slot_ApplyWindowChanges()
{
    // One run empties the queue, so a later signal for a change already applied finds nothing and
    // returns.
    for (;;) {
        PendingWindowChange next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_changes.empty())
                return;
            next = m_changes.front();
            m_changes.pop_front();
        }
        // Applied with the mutex free, because the cases below lock it themselves.
        ApplyWindowChange(next.change, next.wnd);
        WndInfoRelease(next.wnd);
    }
}

void NewPlayer::ApplyWindowChange(WindowChange change, _WNDINFO *wnd)
{
    switch (change) {
    case WindowChange::Add: {
        // The label may have gone while the change waited: a token is never
        // reused, so a label found is the one the port was given.
        QObject *label = WindowTokens::Find(WindowToken::FromHandle(wnd->hWnd));
        if (!label) {
            qCDebug(lcLogic) << "a window's label went before the window was added";
            break;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second Add for a record already in the map changes nothing.
        if (!m_windows.count(wnd)) {
            // Deleted on the GUI thread, whichever thread lets go last.
            auto *info = new CWndInfo(wnd, label);
            m_windows.emplace(wnd, std::shared_ptr<CWndInfo>(info, [](CWndInfo *made) { made->deleteLater(); }));
            // Tied to the window object: no drop once it is deleted, when the
            // record's address may belong to another window.
            connect(label, &QObject::destroyed, info, [this, wnd, info] { DropWindow(wnd, info); });
        }
        break;
    }
    case WindowChange::Play:
        if (const std::shared_ptr<CWndInfo> info = Find(wnd)) {
            if (info->State() != 1)
                info->SendStartTimer();
        }
        break;
    case WindowChange::Remove: {
        // Declared outside the locked block, so the map's reference is let go after the mutex is
        // released.
        std::shared_ptr<CWndInfo> info;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_windows.find(wnd);
            if (found != m_windows.end()) {
                info = std::move(found->second);
                m_windows.erase(found);
            }
        }
        break;
    }
    case WindowChange::Pause:
        if (const std::shared_ptr<CWndInfo> info = Find(wnd)) {
            qCDebug(lcLogic) << "slot_PauseWnd last state" << info->State();
            info->TogglePause();
        }
        break;
    }
}

// The record may have been removed and added again since the connection was made; comparing the
// window object leaves the newer entry alone.
void NewPlayer::DropWindow(_WNDINFO *wnd, const CWndInfo *info)
{
    std::shared_ptr<CWndInfo> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_windows.find(wnd);
        if (found != m_windows.end() && found->second.get() == info) {
            dropped = std::move(found->second);
            m_windows.erase(found);
        }
    }
    if (dropped)
        dropped->Stop();
}

void NewPlayer::addWindow(_WNDINFO *wnd)
{
    PostWindowChange(WindowChange::Add, wnd);
}

void NewPlayer::play(_WNDINFO *wnd)
{
    PostWindowChange(WindowChange::Play, wnd);
}

void NewPlayer::removeWindow(_WNDINFO *wnd)
{
    PostWindowChange(WindowChange::Remove, wnd);
}

// A non-zero flag toggles, so a second such call resumes the window; zero does nothing.
void NewPlayer::pause(_WNDINFO *wnd, int flag)
{
    if (flag)
        PostWindowChange(WindowChange::Pause, wnd);
}

int NewPlayer::stop(_WNDINFO *wnd)
{
    const std::shared_ptr<CWndInfo> info = Find(wnd);
    if (!info)
        return -1;
    info->Stop();
    return 0;
}

// Returns 0 for an unknown window too; a known one takes the size only while it is playing.
int NewPlayer::SetDataWidthHeight(_WNDINFO *wnd, int width, int height)
{
    if (const std::shared_ptr<CWndInfo> info = Find(wnd))
        info->SetSize(width, height);
    return 0;
}

// 0 means the picture was passed on, not that it was drawn: a stopped window draws nothing.
int NewPlayer::inputData(_WNDINFO *wnd, const char *picture, int size)
{
    const std::shared_ptr<CWndInfo> info = Find(wnd);
    if (!info || !picture)
        return 1;
    info->InputData(picture, size);
    return 0;
}

void NewPlayer::SetDisplayRegion(_WNDINFO *wnd, QPoint from, QPoint to, bool on)
{
    const std::shared_ptr<CWndInfo> info = Find(wnd);
    if (!info || info->State() == 0)
        return;
    // With right and bottom at 0 the window passes its renderer no region.
    if (!on) {
        info->SetRegion(_RECT{0, 0, 0, 0});
        return;
    }
    int renderWidth = 0, renderHeight = 0;
    if (!info->RendererSize(renderWidth, renderHeight) || renderWidth <= 0 || renderHeight <= 0)
        return;
    const QPoint picture = info->PictureSize();
    // Maps renderer coordinates to picture coordinates: x = 100 with a renderer 352 wide and a
    // picture 704 wide gives 100 * 704 / 352 = 200. Negative values become 0, and the 64-bit
    // product cannot overflow.
    const auto scale = [](int value, int pictureSide, int renderSide) {
        return static_cast<int>(static_cast<int64_t>(std::max(value, 0)) * pictureSide / renderSide);
    };
    info->SetRegion(_RECT{scale(from.x(), picture.x(), renderWidth), scale(from.y(), picture.y(), renderHeight),
                          scale(to.x(), picture.x(), renderWidth), scale(to.y(), picture.y(), renderHeight)});
}

void NewPlayer::RectangleRegion(_WNDINFO *wnd, QPoint from, QPoint to)
{
    const std::shared_ptr<CWndInfo> info = Find(wnd);
    // Equal corners make an empty rectangle, which turns it off.
    if (info && info->State() != 0)
        info->SetDrawTangleInfo(from != to, from, to);
}
