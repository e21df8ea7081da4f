#pragma once

#include "PluginCodes.h"

#include <QPoint>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// One window at a decode port: the token of a pane's drawing label
// (WindowToken::Handle; never its pointer, which only the GUI thread may
// hold) and a reference count. Whoever hands the record to another thread
// adds a reference first; the receiver releases it; the last release deletes
// it.
struct _WNDINFO
{
    explicit _WNDINFO(void *widget) : hWnd(widget) { }
    void *const hWnd;
    std::atomic<int32_t> refs{1};
    // Whether the port may pause (a file or playback stream): the renderer
    // then keeps a copy of each picture, to draw the last one again at a new
    // size while paused. A live port never pauses, and its copies would cost
    // a picture's bytes each time.
    std::atomic<bool> pausable{true};
};
void WndInfoAddRef(_WNDINFO *info);
void WndInfoRelease(_WNDINFO *info);

// What a decode channel asks of the picture renderer, which shows the
// pictures of a port in its windows. Every call may come from any thread;
// the renderer takes its own references for work it defers.
class IWndRenderer
{
public:
    virtual ~IWndRenderer() = default;
    virtual void addWindow(_WNDINFO *wnd) = 0;
    virtual void play(_WNDINFO *wnd) = 0;
    // A non-zero flag toggles playing and paused; 0 changes nothing.
    virtual void pause(_WNDINFO *wnd, int flag) = 0;
    virtual int stop(_WNDINFO *wnd) = 0;
    virtual void removeWindow(_WNDINFO *wnd) = 0;
    virtual int SetDataWidthHeight(_WNDINFO *wnd, int width, int height) = 0;
    // A planar YV12 picture, readable during the call only.
    virtual int inputData(_WNDINFO *wnd, const char *picture, int size) = 0;
    virtual void SetDisplayRegion(_WNDINFO *wnd, QPoint from, QPoint to, bool on) = 0;
    virtual void RectangleRegion(_WNDINFO *wnd, QPoint from, QPoint to) = 0;
};

// A numbered decode port: a play plug-in's port of the same number and the
// windows that show its pictures. The first int argument of the plug-in
// operations is ignored (callers pass 0): a channel works on its own port.
//
// The window map is guarded by the channel mutex, so a picture never reaches
// a window that is being removed. The other fields belong to the module that
// owns the port.
class CDecodeChannel
{
public:
    explicit CDecodeChannel(int port) : m_port(port) { }
    // Removes every window, from the renderer too; frees nothing in the plug-in.
    virtual ~CDecodeChannel();
    CDecodeChannel(const CDecodeChannel &) = delete;
    CDecodeChannel &operator=(const CDecodeChannel &) = delete;

    int Port() const { return m_port; }
    bool IsOpened() const { return m_opened; }
    int PlaySDKType() const { return m_playType; }
    bool IsRecording() const { return m_recording; }
    void SetRecording(bool recording) { m_recording = recording; }
    // Whether a decoded picture has reached the port's windows since the
    // stream or file was opened (any thread).
    bool HasShownPicture() const { return m_pictureShown; }

    // Adds a window by its label's token (one already there is left alone);
    // the native handle is ignored.
    virtual void AddHWnd(void *widget, void *handle);
    // Removes a window; the number of windows left.
    virtual int RemoveHWnd(void *widget, void *handle);
    virtual void RemoveAll();
    virtual bool IsHWndExist(void *widget);
    virtual int HWndSize();
    virtual void DrawRectangle(void *widget, QPoint from, QPoint to);
    virtual void RegionEnlarge(void *widget, QPoint from, QPoint to, bool on);

    virtual bool Open(int, PluginFamily family, bool live) = 0;
    virtual bool Close(int) = 0;
    virtual bool OpenFile(int, int, char *path) = 0;
    virtual bool CloseFile(int) = 0;
    virtual bool StartPreview(void *window) = 0;
    virtual bool StopPreview(int, bool) = 0;
    virtual bool InputData(int, const unsigned char *data, unsigned long length, unsigned long type) = 0;
    virtual bool PlaySound(int) = 0;
    virtual bool StopSound(int) = 0;
    virtual bool CapturePicture(int, const char *path, int pictureType) = 0;
    virtual bool SetColor(int, int brightness, int contrast, int saturation, int hue) = 0;
    virtual bool GetColor(int, int &brightness, int &contrast, int &saturation, int &hue) = 0;
    virtual bool Fast(int) = 0;
    virtual bool Slow(int) = 0;
    virtual bool Pause(int, bool pause) = 0;
    virtual bool SetPlayPos(int, float position) = 0;
    virtual float GetPlayPos(int) = 0;
    virtual bool PlayOneByOne(int) = 0;
    virtual bool PlayOneByOneBack(int) = 0;
    virtual unsigned long GetBufferValue(int, int kind) = 0;
    virtual unsigned long GetSourceBufferRemain(int) = 0;
    virtual bool ResetSourceBuffer(int) = 0;
    virtual bool ResetBuffer(int) = 0;
    virtual bool RefreshPlay(int) = 0;
    virtual bool QueryPlayInfo(int, int kind, char *buffer, int size, int *returned) = 0;
    virtual bool StartRecord(int, char *path, int format) = 0;
    virtual bool StopRecord(int) = 0;
    virtual bool SetAudioVolumn(int, unsigned long volume) = 0;
    virtual unsigned short GetAudioVolume(int) = 0;
    virtual bool SetPlayParam(int, long kind, void *data) = 0;
    virtual bool SetFileEndCallBack(int, void (*callback)(unsigned long, unsigned long), unsigned long user) = 0;
    virtual bool SetNeedDecodePasswordCallback(int, void (*callback)(long, long, void *), void *user) = 0;

    // Silences every loaded play plug-in; false when none is loaded.
    static bool StopSound();

    // One decoded picture for every window of the port (plug-in thread).
    void PaintpictureEx(const char *picture, long size, long width, long height);

protected:
    // Calls fn(renderer, window) for every window under the channel mutex;
    // nothing without a renderer.
    void ForEachWindow(const std::function<void(IWndRenderer &, _WNDINFO *)> &fn);
    // Whether the port's stream may pause, for its windows now and later.
    void SetPausable(bool pausable);

    const int m_port;
    std::atomic<bool> m_opened{false};
    std::atomic<int> m_playType{0};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_pictureShown{false};

private:
    std::mutex m_mutex;
    std::map<void *, _WNDINFO *> m_windows;
    bool m_pausable = true; // under m_mutex
};
