#pragma once

#include "QImageRender.h"

#include <QObject>
#include <QPointer>

#include <mutex>
#include <vector>

struct _WNDINFO;

// One window of the player: picture size, play state (0 stopped, 1 playing,
// 2 paused), the last picture (of a port that may pause) and its renderer. Lives on the GUI thread,
// which creates the renderer, tells it the label's size as it changes, and
// repaints the last picture once a second while paused; pictures arrive on
// the play plug-ins' threads. The label is reached on the GUI thread only,
// and not once it is destroyed. The mutex covers all of it, the renderer's
// calls included, except the view size (the renderer keeps it atomically).
class CWndInfo : public QObject
{
    Q_OBJECT
public:
    // GUI thread; label: the window's live drawing label.
    CWndInfo(_WNDINFO *wnd, QObject *label);
    ~CWndInfo() override;

    int State();
    // GUI thread: creates the renderer when there is none, then plays.
    void SendStartTimer();
    // Playing <-> paused (with the repaint timer); a stopped window stays.
    void TogglePause();
    // Stopped: pictures are ignored, the timer stops.
    void Stop();
    // A playing window takes a new picture size.
    void SetSize(int width, int height);
    // Keeps the picture and renders it.
    void InputData(const char *picture, int size);
    void SetRegion(const _RECT &region);
    // The renderer's own picture size; false without a renderer.
    bool RendererSize(int &width, int &height);
    QPoint PictureSize();
    void SetDrawTangleInfo(bool on, QPoint from, QPoint to);

signals:
    void sig_StartTimer();
    void sig_StopTimer();

private slots:
    void Slot_StartTimer();
    void Slot_StopTimer();

protected:
    void timerEvent(QTimerEvent *event) override;
    // The label's resizes, for the renderer's view size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool RenderData(const char *picture, int size);

    _WNDINFO *const m_wnd;
    const QPointer<QObject> m_label; // GUI thread only
    std::mutex m_mutex;
    int m_width = 352;
    int m_height = 288;
    std::vector<char> m_last;
    bool m_lastKept = true; // m_last holds the last picture (a pausable port's)
    int m_state = 0;
    bool m_renderEnable = true;
    QImageRender *m_render = nullptr; // a child: deleted with this
    _RECT m_region{0, 0, 0, 0};
    int m_timer = 0;
};
