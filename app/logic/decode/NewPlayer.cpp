#include "NewPlayer.h"

#include "DecodeManager.h"
#include "LogicLog.h"
#include "WndInfo.h"

#include <algorithm>

NewPlayer *NewPlayer::Instance()
{
    static NewPlayer *const player = [] {
        auto *made = new NewPlayer;
        CDecodeManager::SetRenderer(made);
        return made;
    }();
    return player;
}

NewPlayer::NewPlayer()
{
    connect(this, &NewPlayer::sig_addWindow, this, &NewPlayer::slot_AddWindow);
    connect(this, &NewPlayer::sig_PlayWnd, this, &NewPlayer::slot_PlayWnd);
    connect(this, &NewPlayer::sig_RemovWindow, this, &NewPlayer::slot_RemWindow);
    connect(this, &NewPlayer::sig_PauseWnd, this, &NewPlayer::slot_PauseWnd);
}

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

void NewPlayer::addWindow(_WNDINFO *wnd)
{
    WndInfoAddRef(wnd);
    emit sig_addWindow(wnd);
}

void NewPlayer::slot_AddWindow(_WNDINFO *wnd)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_windows.count(wnd)) {
            // Deleted on the GUI thread, whichever thread lets go last.
            m_windows.emplace(wnd, std::shared_ptr<CWndInfo>(new CWndInfo(wnd), [](CWndInfo *info) {
                                  info->deleteLater();
                              }));
        }
    }
    WndInfoRelease(wnd);
}

void NewPlayer::play(_WNDINFO *wnd)
{
    WndInfoAddRef(wnd);
    emit sig_PlayWnd(wnd);
}

void NewPlayer::slot_PlayWnd(_WNDINFO *wnd)
{
    if (const std::shared_ptr<CWndInfo> info = Find(wnd)) {
        if (info->State() != 1)
            info->SendStartTimer();
    }
    WndInfoRelease(wnd);
}

void NewPlayer::removeWindow(_WNDINFO *wnd)
{
    WndInfoAddRef(wnd);
    emit sig_RemovWindow(wnd);
}

void NewPlayer::slot_RemWindow(_WNDINFO *wnd)
{
    std::shared_ptr<CWndInfo> info;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_windows.find(wnd);
        if (found != m_windows.end()) {
            info = std::move(found->second);
            m_windows.erase(found);
        }
    }
    info.reset();
    WndInfoRelease(wnd);
}

void NewPlayer::pause(_WNDINFO *wnd, int flag)
{
    if (!flag)
        return;
    // A reference as for the others: the record must not be freed, and its
    // address reused, before the slot looks it up.
    WndInfoAddRef(wnd);
    emit sig_PauseWnd(wnd);
}

void NewPlayer::slot_PauseWnd(_WNDINFO *wnd)
{
    if (const std::shared_ptr<CWndInfo> info = Find(wnd)) {
        qCDebug(lcLogic) << "slot_PauseWnd last state" << info->State();
        info->TogglePause();
    }
    WndInfoRelease(wnd);
}

int NewPlayer::stop(_WNDINFO *wnd)
{
    const std::shared_ptr<CWndInfo> info = Find(wnd);
    if (!info)
        return -1;
    info->Stop();
    return 0;
}

int NewPlayer::SetDataWidthHeight(_WNDINFO *wnd, int width, int height)
{
    if (const std::shared_ptr<CWndInfo> info = Find(wnd))
        info->SetSize(width, height);
    return 0;
}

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
    if (!on) {
        info->SetRegion(_RECT{0, 0, 0, 0});
        return;
    }
    int renderWidth = 0, renderHeight = 0;
    if (!info->RendererSize(renderWidth, renderHeight) || renderWidth <= 0 || renderHeight <= 0)
        return;
    const QPoint picture = info->PictureSize();
    const auto scale = [](int value, int pictureSide, int renderSide) {
        return static_cast<int>(static_cast<int64_t>(std::max(value, 0)) * pictureSide / renderSide);
    };
    info->SetRegion(_RECT{scale(from.x(), picture.x(), renderWidth), scale(from.y(), picture.y(), renderHeight),
                          scale(to.x(), picture.x(), renderWidth), scale(to.y(), picture.y(), renderHeight)});
}

void NewPlayer::RectangleRegion(_WNDINFO *wnd, QPoint from, QPoint to)
{
    const std::shared_ptr<CWndInfo> info = Find(wnd);
    if (info && info->State() != 0)
        info->SetDrawTangleInfo(from != to, from, to);
}
