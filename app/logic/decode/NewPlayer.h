#pragma once

#include "DecodeChannel.h"

#include <QObject>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

class CWndInfo;

// The software renderer of the decode ports: one CWndInfo per window record.
// A record's label is looked up by its token on the GUI thread as each change
// is applied: a label destroyed by then gets no window, and one destroyed
// later takes its window with it (a late Remove finds none).
// Created on the GUI thread by the first Instance() (the main window's
// set-up), which also hands it to the decode manager; never destroyed while
// the program runs. Window changes are done on the GUI thread, in the order
// they were asked (queued from other threads under the player's lock, each
// holding a reference to the record);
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
    // Window changes wait in the queue (GUI thread: applied at once).
    void sig_WindowsChanged();

private slots:
    void slot_ApplyWindowChanges();

private:
    NewPlayer();
    std::shared_ptr<CWndInfo> Find(_WNDINFO *wnd);

    enum class WindowChange { Add, Play, Remove, Pause };
    struct PendingWindowChange
    {
        WindowChange change;
        _WNDINFO *wnd; // holds a reference until applied
    };
    // Queues a change for the GUI thread with a reference to the record.
    void PostWindowChange(WindowChange change, _WNDINFO *wnd);
    void ApplyWindowChange(WindowChange change, _WNDINFO *wnd);
    // GUI thread: the window's label is being destroyed.
    void DropWindow(_WNDINFO *wnd, const CWndInfo *info);

    std::mutex m_mutex;
    std::map<_WNDINFO *, std::shared_ptr<CWndInfo>> m_windows;
    // Changes not yet applied, oldest first. The records travel through this
    // queue rather than as signal arguments, so the GUI thread takes each one
    // under the lock its poster released after making it.
    std::deque<PendingWindowChange> m_changes;
};
