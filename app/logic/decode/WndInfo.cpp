#include "WndInfo.h"

#include "DecodeChannel.h"

#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>

namespace {

size_t FrameBytes(int width, int height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}

} // namespace

CWndInfo::CWndInfo(_WNDINFO *wnd, QObject *label) : m_wnd(wnd), m_label(label), m_last(FrameBytes(352, 288))
{
    // The record stays while this object may still filter the label's
    // events: its deletion is deferred, the port's release is not.
    WndInfoAddRef(m_wnd);
    // Queued: the timer belongs to the GUI thread, and the emitter holds the mutex.
    connect(this, &CWndInfo::sig_StartTimer, this, &CWndInfo::Slot_StartTimer, Qt::QueuedConnection);
    connect(this, &CWndInfo::sig_StopTimer, this, &CWndInfo::Slot_StopTimer, Qt::QueuedConnection);
}

CWndInfo::~CWndInfo()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_timer)
        killTimer(m_timer);
    delete m_render;
    m_render = nullptr;
    WndInfoRelease(m_wnd);
}

int CWndInfo::State()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

void CWndInfo::SendStartTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QObject *label = m_label.data();
    if (!m_render && m_renderEnable && label) {
        m_render = new QImageRender(this);
        m_render->init(0, label, m_width, m_height, true);
        // Pictures are converted at the size the label shows them; a window
        // that is no widget gets them whole. The logic reaches widgets by name.
        if (label->isWidgetType()) {
            const QSize size = label->property("size").toSize();
            m_render->SetViewSize(size.width(), size.height());
            label->installEventFilter(this);
        }
    }
    m_state = 1;
}

void CWndInfo::TogglePause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == 1) {
        m_state = 2;
        emit sig_StartTimer();
    } else if (m_state == 2) {
        m_state = 1;
        emit sig_StopTimer();
    }
}

void CWndInfo::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    emit sig_StopTimer();
    m_state = 0;
}

void CWndInfo::SetSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state != 1 || (width == m_width && height == m_height) || width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    m_last.assign(FrameBytes(width, height), 0);
}

void CWndInfo::InputData(const char *picture, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!picture || size <= 0)
        return;
    m_lastKept = m_wnd->pausable.load(std::memory_order_relaxed);
    if (m_lastKept)
        std::memcpy(m_last.data(), picture, std::min(static_cast<size_t>(size), m_last.size()));
    RenderData(picture, size);
}

bool CWndInfo::RenderData(const char *picture, int size)
{
    if (!m_render)
        return false;
    // A picture of another size than the window's (it changed while paused)
    // would be read past its end.
    if (m_state == 0 || !picture || size <= 0 || static_cast<size_t>(size) < FrameBytes(m_width, m_height))
        return true;
    auto *y = reinterpret_cast<unsigned char *>(const_cast<char *>(picture));
    const size_t luma = static_cast<size_t>(m_width) * m_height;
    _RECT *region = m_region.right && m_region.bottom ? &m_region : nullptr;
    m_render->render(y, y + luma, y + luma * 5 / 4, m_width, m_height, region);
    return true;
}

void CWndInfo::SetRegion(const _RECT &region)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_region = region;
}

bool CWndInfo::RendererSize(int &width, int &height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_render)
        return false;
    m_render->GetPicWidthHeight(width, height);
    return true;
}

QPoint CWndInfo::PictureSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QPoint(m_width, m_height);
}

void CWndInfo::SetDrawTangleInfo(bool on, QPoint from, QPoint to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_render)
        m_render->SetDrawTangleInfo(on, from, to);
}

void CWndInfo::Slot_StartTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_timer)
        m_timer = startTimer(1000);
}

void CWndInfo::Slot_StopTimer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

bool CWndInfo::eventFilter(QObject *watched, QEvent *event)
{
    // GUI thread, as m_render's creation and deletion: no lock needed to read it.
    if (event->type() == QEvent::Resize && m_render && watched == m_label) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        m_render->SetViewSize(size.width(), size.height());
    }
    return QObject::eventFilter(watched, event);
}

void CWndInfo::timerEvent(QTimerEvent *event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (event->timerId() == m_timer && m_lastKept)
        RenderData(m_last.data(), static_cast<int>(m_last.size()));
}
