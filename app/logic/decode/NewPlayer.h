#pragma once

#include "DecodeChannel.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>

class CWndInfo;

// The software renderer of the decode ports: one CWndInfo per window record.
// Created on the GUI thread by the first Instance() (the main window's
// set-up), which also hands it to the decode manager; never destroyed while
// the program runs. Window changes are done by its slots on the GUI thread
// (queued from other threads, each holding a reference to the record);
// pictures are converted on the caller's thread. The window map is guarded,
// and a window in use by a picture outlives its removal until that picture
// is done.
class NewPlayer : public QObject, public IWndRenderer
{
    Q_OBJECT
public:
    static NewPlayer *Instance();

    void addWindow(_WNDINFO *wnd) override;
    void play(_WNDINFO *wnd) override;
    void pause(_WNDINFO *wnd, int flag) override;
    // 0, or -1 for a window the player does not know.
    int stop(_WNDINFO *wnd) override;
    void removeWindow(_WNDINFO *wnd) override;
    int SetDataWidthHeight(_WNDINFO *wnd, int width, int height) override;
    // 0 when the window took the picture, 1 otherwise.
    int inputData(_WNDINFO *wnd, const char *picture, int size) override;
    void SetDisplayRegion(_WNDINFO *wnd, QPoint from, QPoint to, bool on) override;
    void RectangleRegion(_WNDINFO *wnd, QPoint from, QPoint to) override;

    // The number of windows (tests).
    int WindowCount();

signals:
    void sig_addWindow(_WNDINFO *wnd);
    void sig_PlayWnd(_WNDINFO *wnd);
    void sig_RemovWindow(_WNDINFO *wnd);
    void sig_PauseWnd(_WNDINFO *wnd);

private slots:
    void slot_AddWindow(_WNDINFO *wnd);
    void slot_PlayWnd(_WNDINFO *wnd);
    void slot_RemWindow(_WNDINFO *wnd);
    void slot_PauseWnd(_WNDINFO *wnd);

private:
    NewPlayer();
    std::shared_ptr<CWndInfo> Find(_WNDINFO *wnd);

    std::mutex m_mutex;
    std::map<_WNDINFO *, std::shared_ptr<CWndInfo>> m_windows;
};
