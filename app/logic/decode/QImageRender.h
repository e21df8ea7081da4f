#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>

#include <memory>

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

// Converts each picture at full size into a 24-bit buffer (blue, green, red;
// rows of width x 3 bytes) and hands it to the label as a QImage that shares
// the buffer. A buffer is written again only after every image made from it
// has gone, the label's included, so the label never paints a picture that
// is being written. The caller serialises init, clean and render.
class QImageRender : public QObject, public VideoRender
{
    Q_OBJECT
public:
    explicit QImageRender(QObject *parent = nullptr);
    ~QImageRender() override;

    // With connect, the signals go to the widget's slot_BufferChange(QImage)
    // and update(); the widget is a QObject pointer passed as void *. Announces a white picture of the size.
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

signals:
    void sig_DataBufferChange(const QImage &picture);
    void sig_RefreshWnd();

private:
    class Pool;
    int m_index = 0;
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<Pool> m_pool;
    bool m_rectangle = false;
    QPoint m_from;
    QPoint m_to;
};
