#ifndef WATCHDESK_PICTURESINK_H
#define WATCHDESK_PICTURESINK_H

/*
 * What a pane's drawing label (CViewPane::GetHWND) offers a renderer, which
 * sees the label only as a QObject: it asks for this interface with
 * qobject_cast<IPictureSink *>, which works across the library's boundary,
 * and connects its picture signal to a call of it with the label as the
 * receiver, so that from another thread the call is queued to the label's.
 * GUI thread.
 */

#include <QObject>

class QImage;

class IPictureSink {
public:
    virtual ~IPictureSink() = default;
    /* The picture to show from now on; a null image drops the picture, and
     * the label shows its message or its background again. The label keeps a
     * shared copy, so the pixels live as long as it may paint them. Repaints. */
    virtual void slot_BufferChange(const QImage &picture) = 0;
};

#define WATCHDESK_PICTURESINK_IID "watchdesk.PictureSink/1"
Q_DECLARE_INTERFACE(IPictureSink, WATCHDESK_PICTURESINK_IID)

#endif
