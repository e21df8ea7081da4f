#pragma once

#include "PictureSink.h"

#include <QImage>
#include <QLabel>
#include <QString>

// The drawing label of a video surface: the widget the application's
// renderer paints through. Over its fill colour it shows, in this order, a
// message (red, centred, one eighth of its height), the current picture
// (scaled to the label and drawn 2 pixels in from its top-left corner, so it
// covers the message), or, with neither, a background picture placed the
// same way. GUI thread only; the renderer reaches it through queued signals
// (include/ViewPane.h describes the hand-over) as its IPictureSink.
class QMyLabel : public QLabel, public IPictureSink {
    Q_OBJECT
    Q_INTERFACES(IPictureSink)
public:
    explicit QMyLabel(QWidget *parent = nullptr);

    // Shows text as the message; an equal text changes nothing.
    void setMessage(const QString &text);
    // Loads the background picture from path when such a file exists.
    void setBackGroundImage(const QString &path);

public slots:
    // The picture to show from now on; a null image leaves the label without
    // one. The label keeps a shared copy, so the pixels live as long as it
    // may paint them. Repaints.
    void slot_BufferChange(const QImage &picture) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QImage m_scaled; // m_picture at the label's size
    QString m_message;
    QImage m_background;
};
