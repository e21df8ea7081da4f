#include "viewpane/MyLabel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

#include <vector>

namespace {

// picture at size, nearest pixel, in the painter's own 32-bit format: a
// renderer's 24-bit picture would otherwise be converted whole at every
// paint before it is scaled down.
QImage ScaledForPainting(const QImage &picture, const QSize &size)
{
    const bool rgb = picture.format() == QImage::Format_RGB888;
    const bool bgr = picture.format() == QImage::Format_BGR888;
    if ((!rgb && !bgr) || size.isEmpty())
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    QImage scaled(size, QImage::Format_RGB32);
    const int sw = picture.width();
    const int sh = picture.height();
    std::vector<int> columns(static_cast<size_t>(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<qint64>(x) * sw / size.width()) * 3;
    const int r = rgb ? 0 : 2;
    const int b = rgb ? 2 : 0;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *src =
            picture.constScanLine(static_cast<int>(static_cast<qint64>(y) * sh / size.height()));
        auto *dst = reinterpret_cast<QRgb *>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uchar *pixel = src + columns[static_cast<size_t>(x)];
            dst[x] = qRgb(pixel[r], pixel[1], pixel[b]);
        }
    }
    return scaled;
}

// Every pane of every page shows the same skin picture: it is decoded once
// for each version of the file and shared. GUI thread, as the labels.
QImage SharedBackground(const QFileInfo &file)
{
    struct Decoded
    {
        QDateTime modified;
        qint64 size = -1;
        QImage picture;
    };
    static QHash<QString, Decoded> decoded;
    Decoded &entry = decoded[file.absoluteFilePath()];
    if (entry.size != file.size() || entry.modified != file.lastModified()) {
        entry.picture.load(file.absoluteFilePath());
        entry.size = file.size();
        entry.modified = file.lastModified();
    }
    return entry.picture;
}

} // namespace

QMyLabel::QMyLabel(QWidget *parent) : QLabel(parent) { }

void QMyLabel::slot_BufferChange(const QImage &picture)
{
    m_picture = picture;
    m_scaled = QImage();
    // A picture covers the label but for its first two rows and columns:
    // those are filled here, not the whole label under every picture.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture.isNull());
    update();
}

void QMyLabel::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    update();
}

void QMyLabel::setBackGroundImage(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists())
        m_background = SharedBackground(file);
}

void QMyLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pictures are scaled to the whole label and start 2 pixels in, so their
    // last two columns and rows fall outside it.
    const QRect target(2, 2, width(), height());
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QBrush fill = palette().brush(backgroundRole());
        painter.fillRect(QRect(0, 0, width(), 2), fill);
        painter.fillRect(QRect(0, 2, 2, height() - 2), fill);
    }
    if (!m_message.isEmpty()) {
        QFont font = painter.font();
        if (height() / 8 > 0)
            font.setPixelSize(height() / 8);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    }
    if (!m_picture.isNull()) {
        if (m_picture.format() == QImage::Format_RGB32 && m_picture.width() <= target.width()
            && m_picture.height() <= target.height()) {
            // The painter's own pixels, at the label's size or scaled up
            // straight into the window: one pass, no copy kept.
            painter.drawImage(target, m_picture);
        } else {
            if (m_scaled.size() != target.size())
                m_scaled = ScaledForPainting(m_picture, target.size());
            painter.drawImage(target.topLeft(), m_scaled);
        }
    } else if (m_message.isEmpty() && !m_background.isNull())
        painter.drawImage(target, m_background);
}
