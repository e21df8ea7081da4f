#include "QImageRender.h"

#include "PictureSink.h"
#include "YV12ToRGB24.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

// Buffers of one picture size. Images hold a lease on the pool, so a buffer
// returns when its last image goes, on whichever thread that happens.
class QImageRender::Pool
{
public:
    explicit Pool(size_t bytes) : m_bytes(bytes) { }
    size_t Bytes() const { return m_bytes; }

    unsigned char *Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty())
            return new unsigned char[m_bytes];
        unsigned char *buffer = m_free.back();
        m_free.pop_back();
        return buffer;
    }
    void Give(unsigned char *buffer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A label holds one picture, one waits for the GUI thread and one is
        // being converted; more spare buffers than that would only sit there.
        if (m_free.size() < 4)
            m_free.push_back(buffer);
        else
            delete[] buffer;
    }
    ~Pool()
    {
        for (unsigned char *buffer : m_free)
            delete[] buffer;
    }

private:
    const size_t m_bytes;
    std::mutex m_mutex;
    std::vector<unsigned char *> m_free;
};

namespace {

struct Lease
{
    std::shared_ptr<void> pool; // keeps the pool alive
    void (*give)(void *pool, unsigned char *buffer);
    unsigned char *buffer;
    // Made on the converting thread, ended on the GUI thread: the pair of
    // accesses shows the hand-over to tools that cannot see Qt's own.
    std::atomic<bool> made{false};
};

void EndLease(void *info)
{
    Lease *lease = static_cast<Lease *>(info);
    lease->made.load(std::memory_order_acquire);
    lease->give(lease->pool.get(), lease->buffer);
    delete lease;
}

} // namespace

QImageRender::QImageRender(QObject *parent) : QObject(parent) { }

QImageRender::~QImageRender()
{
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_waiting = QImage();
        m_waits = false;
    }
    // A queued hand-over dies with this object, so the label hears it here.
    emit sig_DataBufferChange(QImage());
    m_pool.reset();
}

int QImageRender::init(int index, void *widget, int width, int height, bool connect)
{
    m_index = index;
    if (connect && widget) {
        QObject *label = static_cast<QObject *>(widget);
        if (qobject_cast<IPictureSink *>(label)) {
            const auto show = [label](const QImage &picture) {
                // Asked again at each picture: a label being destroyed is no
                // longer a sink.
                if (auto *sink = qobject_cast<IPictureSink *>(label))
                    sink->slot_BufferChange(picture);
            };
            QObject::connect(this, &QImageRender::sig_DataBufferChange, label, show);
        }
    }
    m_width = width;
    m_height = height;
    m_pool.reset();
    Post(QImage());
    return 0;
}

int QImageRender::clean()
{
    Post(QImage());
    m_pool.reset();
    return 0;
}

void QImageRender::SetViewSize(int width, int height)
{
    const uint64_t w = static_cast<uint32_t>(std::max(width, 0));
    const uint64_t h = static_cast<uint32_t>(std::max(height, 0));
    m_view.store(w << 32 | h, std::memory_order_relaxed);
}

QSize QImageRender::OutputSize(int width, int height) const
{
    const uint64_t view = m_view.load(std::memory_order_relaxed);
    const int w = static_cast<int>(view >> 32);
    const int h = static_cast<int>(view & 0xffffffffu);
    if (w <= 0 || h <= 0)
        return QSize(width, height);
    return QSize(std::min(w, width), std::min(h, height));
}

int QImageRender::render(unsigned char *y, unsigned char *second, unsigned char *third, int width, int height,
                         _RECT *)
{
    if (!y || !second || !third || width <= 0 || height <= 0 || (width | height) & 1)
        return 0;
    if (width != m_width || height != m_height) {
        clean();
        init(m_index, nullptr, width, height, false);
    }
    const QSize out = OutputSize(width, height);
    const int stride = out.width() * 4;
    const size_t bytes = static_cast<size_t>(stride) * out.height();
    if (!m_pool || m_pool->Bytes() != bytes)
        m_pool = std::make_shared<Pool>(bytes);
    unsigned char *buffer = m_pool->Take();
    YV12ToRGB32Sampled(buffer, stride, out.width(), out.height(), y, third, second, width, width / 2, width, height);
    auto *lease = new Lease{m_pool, [](void *pool, unsigned char *b) { static_cast<Pool *>(pool)->Give(b); }, buffer};
    lease->made.store(true, std::memory_order_release);
    Post(QImage(buffer, out.width(), out.height(), stride, QImage::Format_RGB32, EndLease, lease));
    return 0;
}

void QImageRender::Post(const QImage &picture)
{
    bool queue;
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_waiting = picture;
        m_waits = true;
        queue = !m_handOver;
        m_handOver = true;
    }
    if (queue)
        QMetaObject::invokeMethod(this, &QImageRender::HandOver, Qt::QueuedConnection);
}

void QImageRender::HandOver()
{
    QImage picture;
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_handOver = false;
        if (!m_waits)
            return;
        picture = std::move(m_waiting);
        m_waiting = QImage();
        m_waits = false;
    }
    emit sig_DataBufferChange(picture);
}

void QImageRender::SetDrawTangleInfo(bool on, QPoint from, QPoint to)
{
    m_rectangle = on;
    m_from = from;
    m_to = to;
}

void QImageRender::GetPicWidthHeight(int &width, int &height)
{
    width = m_width;
    height = m_height;
}
