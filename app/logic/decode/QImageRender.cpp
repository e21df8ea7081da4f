#include "QImageRender.h"

#include "YV12ToRGB24.h"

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
        // A label holds one picture and queued signals a few more; more
        // spare buffers than that would only sit there.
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
    clean();
}

int QImageRender::init(int index, void *widget, int width, int height, bool connect)
{
    m_index = index;
    if (connect && widget) {
        QObject *label = static_cast<QObject *>(widget);
        QObject::connect(this, SIGNAL(sig_DataBufferChange(QImage)), label, SLOT(slot_BufferChange(QImage)));
        QObject::connect(this, SIGNAL(sig_RefreshWnd()), label, SLOT(update()));
    }
    m_width = width;
    m_height = height;
    m_pool = width > 0 && height > 0 ? std::make_shared<Pool>(static_cast<size_t>(width) * height * 3) : nullptr;
    if (m_pool) {
        QImage white(width, height, QImage::Format_BGR888);
        white.fill(Qt::white);
        emit sig_DataBufferChange(white);
    }
    return 0;
}

int QImageRender::clean()
{
    emit sig_DataBufferChange(QImage());
    m_pool.reset();
    return 0;
}

int QImageRender::render(unsigned char *y, unsigned char *second, unsigned char *third, int width, int height,
                         _RECT *)
{
    if (!y || !second || !third || width <= 0 || height <= 0 || (width | height) & 1)
        return 0;
    if (width != m_width || height != m_height || !m_pool) {
        clean();
        init(m_index, nullptr, width, height, false);
    }
    unsigned char *buffer = m_pool->Take();
    YV12ToRGB24DI_xme(buffer, width * 3, y, third, second, width, width / 2, static_cast<unsigned>(width), height);
    auto *lease = new Lease{m_pool, [](void *pool, unsigned char *b) { static_cast<Pool *>(pool)->Give(b); }, buffer};
    lease->made.store(true, std::memory_order_release);
    const QImage picture(buffer, width, height, static_cast<qsizetype>(width) * 3, QImage::Format_BGR888, EndLease,
                         lease);
    emit sig_DataBufferChange(picture);
    emit sig_RefreshWnd();
    return 0;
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
