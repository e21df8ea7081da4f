#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct _RECT
{
    int left;
    int top;
    int right;
    int bottom;
};

// Turns YV12 pictures into pixels a window's drawing label shows.
class VideoRender
{
public:
    virtual ~VideoRender() = default;
    virtual int init(int index, void *widget, int width, int height, bool connect) = 0;
    virtual int clean() = 0;
    virtual int render(unsigned char *y, unsigned char *second, unsigned char *third, int width, int height,
                       _RECT *region) = 0;
    virtual int resize() = 0;
    virtual void SetDrawTangleInfo(bool on, QPoint from, QPoint to) = 0;
    virtual void GetPicWidthHeight(int &width, int &height) = 0;
};

// Converts each picture into a buffer at the size its window shows it and
// hands it to the label as a QImage that shares the buffer, in 32-bit pixels
// (QImage::Format_RGB32), the painter's own. The view size (the label's, see
// SetViewSize) caps each side at the picture's own: a window as large as the
// picture or larger (a maximised or full-screen pane) gets the whole picture,
// which the label scales up as it draws it, a smaller one the same
// conversion sampled at its size in one pass (nearest pixel, as the label
// would scale the whole one down), which the label draws as it is.
// A buffer is written again only after every image made from it has gone,
// the label's included, so the label never paints a picture that is being
// written. Only the newest picture waits for the GUI thread: one not handed
// over yet is replaced by the next, so a busy GUI thread holds up no queue
// of pictures. The caller serialises init, clean and render; SetViewSize
// may come from any thread.
class QImageRender : public QObject, public VideoRender
{
    Q_OBJECT
public:
    explicit QImageRender(QObject *parent = nullptr);
    ~QImageRender() override;

    // With connect, the pictures go to the widget's IPictureSink (a widget
    // that is none gets nothing); the widget is a QObject pointer passed as
    // void *. Announces that there is no picture yet, so the label shows its
    // idle background until the first picture is decoded.
    int init(int index, void *widget, int width, int height, bool connect) override;
    // Announces that no picture is shown.
    int clean() override;
    // U is the third plane, V the second (YV12); the region is not used.
    // Odd sizes are refused: their planes do not lie where YV12 puts them.
    int render(unsigned char *y, unsigned char *second, unsigned char *third, int width, int height,
               _RECT *region) override;
    int resize() override { return 0; }
    void SetDrawTangleInfo(bool on, QPoint from, QPoint to) override;
    void GetPicWidthHeight(int &width, int &height) override;

    // The size the window shows pictures at, from the next picture on;
    // 0 x 0 (the default): the picture's own size.
    void SetViewSize(int width, int height);
    // The size render converts a width x height picture to.
    QSize OutputSize(int width, int height) const;

signals:
    void sig_DataBufferChange(const QImage &picture);

private:
    class Pool;
    // Any thread: picture becomes the one the label gets next.
    void Post(const QImage &picture);
    // GUI thread: hands the waiting picture to the label.
    void HandOver();

    int m_index = 0;
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<Pool> m_pool;
    std::atomic<uint64_t> m_view{0}; // width << 32 | height
    bool m_rectangle = false;
    QPoint m_from;
    QPoint m_to;

    std::mutex m_waitingMutex;
    QImage m_waiting;
    bool m_waits = false;     // a picture (null included) waits in m_waiting
    bool m_handOver = false;  // a HandOver is queued
};
