/*
 * Keeps the set of windows that show one decode port's pictures, and passes window changes and
 * decoded pictures on to the renderer. A window record starts with one reference, which the map
 * holds until removal; the renderer, when there is one, is told to stop and remove the window
 * before that reference is dropped. Pictures and region calls reach the windows through
 * ForEachWindow, under the mutex that also guards adding and removing.
 */
#include "DecodeChannel.h"

#include "DecodeManager.h"
#include "SDKManager.h"

#include <cstdint>

void WndInfoAddRef(_WNDINFO *info)
{
    // Relaxed order is enough: the caller already holds a reference, so the record cannot go away
    // during the increment.
    info->refs.fetch_add(1, std::memory_order_relaxed);
}

void WndInfoRelease(_WNDINFO *info)
{
    // fetch_sub returns the count before the subtraction: with two holders the first release sees
    // 2 and keeps the record, the second sees 1 and deletes it. The acquire-release order makes
    // the other holders' writes visible before the delete.
    if (info->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete info;
}

CDecodeChannel::~CDecodeChannel()
{
    // The renderer forgets the windows too, or it would keep them under
    // addresses a later window may take.
    RemoveAll();
}

void CDecodeChannel::SetPausable(bool pausable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pausable = pausable;
    for (auto &entry : m_windows)
        entry.second->pausable = pausable;
}

void CDecodeChannel::ForEachWindow(const std::function<void(IWndRenderer &, _WNDINFO *)> &fn)
{
    IWndRenderer *renderer = CDecodeManager::Renderer();
    if (!renderer)
        return;
    // fn runs with the mutex held, so it must not call a method of this channel that locks it
    // again; std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &entry : m_windows)
        fn(*renderer, entry.second);
}

void CDecodeChannel::AddHWnd(void *widget, void *)
{
    IWndRenderer *renderer = CDecodeManager::Renderer();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!widget || m_windows.count(widget))
        return;
    _WNDINFO *wnd = new _WNDINFO(widget);
    // Set before the renderer learns of the window, so that it starts with the port's current
    // setting.
    wnd->pausable = m_pausable;
    m_windows.emplace(widget, wnd);
    if (renderer) {
        renderer->addWindow(wnd);
        renderer->play(wnd);
    }
}

int CDecodeChannel::RemoveHWnd(void *widget, void *)
{
    IWndRenderer *renderer = CDecodeManager::Renderer();
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_windows.find(widget);
    if (found != m_windows.end()) {
        _WNDINFO *wnd = found->second;
        m_windows.erase(found);
        if (renderer) {
            renderer->stop(wnd);
            renderer->removeWindow(wnd);
        }
        WndInfoRelease(wnd);
    }
    return static_cast<int>(m_windows.size());
}

void CDecodeChannel::RemoveAll()
{
    IWndRenderer *renderer = CDecodeManager::Renderer();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &entry : m_windows) {
        if (renderer) {
            renderer->stop(entry.second);
            renderer->removeWindow(entry.second);
        }
        WndInfoRelease(entry.second);
    }
    m_windows.clear();
}

bool CDecodeChannel::IsHWndExist(void *widget)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windows.count(widget) != 0;
}

int CDecodeChannel::HWndSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_windows.size());
}

void CDecodeChannel::DrawRectangle(void *widget, QPoint from, QPoint to)
{
    ForEachWindow([&](IWndRenderer &renderer, _WNDINFO *wnd) {
        if (wnd->hWnd == widget)
            renderer.RectangleRegion(wnd, from, to);
    });
}

void CDecodeChannel::RegionEnlarge(void *widget, QPoint from, QPoint to, bool on)
{
    ForEachWindow([&](IWndRenderer &renderer, _WNDINFO *wnd) {
        if (wnd->hWnd == widget)
            renderer.SetDisplayRegion(wnd, from, to, on);
    });
}

bool CDecodeChannel::StopSound()
{
    if (!CSDKManager::Exists())
        return false;
    CSDKManager *manager = CSDKManager::Instance();
    SDKCursor cursor;
    bool any = false;
    for (CPlaySDKModule *module = manager->GetFirstPlaySDK(cursor); module; module = manager->GetNextPlaySDK(cursor)) {
        // The result of the stop call is not looked at; true says only that a plug-in was found.
        module->PlayApi_StopSound();
        any = true;
    }
    return any;
}

void CDecodeChannel::PaintpictureEx(const char *picture, long size, long width, long height)
{
    // The plug-in's picture is read as width x height x 3 / 2 bytes of YV12
    // further on; a picture shorter than its size says is dropped.
    if (!picture || width <= 0 || height <= 0 || width > 16384 || height > 16384
        || size < width * height * 3 / 2 || size > INT32_MAX)
        return;
    // Past the check, a 352 x 288 picture has at least 152064 bytes. The 16384 limits keep the
    // product at 402653184 or less, which fits a 32-bit int.
    m_pictureShown = true;
    ForEachWindow([&](IWndRenderer &renderer, _WNDINFO *wnd) {
        WndInfoAddRef(wnd);
        // The size goes first, because inputData carries only a byte count.
        renderer.SetDataWidthHeight(wnd, static_cast<int>(width), static_cast<int>(height));
        renderer.inputData(wnd, picture, static_cast<int>(size));
        WndInfoRelease(wnd);
    });
}
