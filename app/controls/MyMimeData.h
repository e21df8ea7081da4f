#pragma once

#include <QMimeData>
#include <QStringList>

// The drag payload of the system's own drags: it answers to the format
// "mydata" and carries a pointer to the dragged item, or the item's own
// number, which only a receiver in the same process may read, and only until
// the drop ends. "mydata" is in no format list and holds no bytes.
class MyMimeData : public QMimeData
{
    Q_OBJECT
public:
    MyMimeData();

    // True for "mydata" (exactly); otherwise QMimeData's answer for the data
    // stored (text/plain once a text is set).
    bool hasFormat(const QString &mimeType) const override;

    void *m_pItem = nullptr; // not owned
    // The dragged item's own number, never reused; 0 for none. A receiver
    // finds the item by it, never by an address.
    quint64 m_ticket = 0;

private:
    QStringList m_formats;
};
