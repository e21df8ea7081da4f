#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

struct Prompt_Info;

// One notice line of the alarm ticker. Beside the entry's id it keeps what
// the entry held when the line was made, so that a line whose id the
// registry has since handed to a newer entry expires instead of following it.
struct STATICITEM {
    char szText[256] = {}; // UTF-8, NUL-terminated
    quint32 nInfoID = 0;
    int bValid = 0;        // 1 while the line is to be shown
    qint64 tTime = 0;      // the entry's event time, seconds since 1970
    quint64 lDeviceID = 0;
    quint8 nChannel = 0;
    quint8 nAlarmType = 0;
};

// The ring of the ticker's latest notice lines. GUI thread.
class CRollingPool
{
public:
    // Lines kept when the capacity given is 0.
    static constexpr int kDefaultCapacity = 5;
    // A line stops being shown this long after its entry's event time.
    static constexpr qint64 kShowSeconds = 120;

    explicit CRollingPool(int capacity = kDefaultCapacity);
    ~CRollingPool();
    CRollingPool(const CRollingPool &) = delete;
    CRollingPool &operator=(const CRollingPool &) = delete;

    // Stores a line for entry: text for an operation line, the text built
    // from the entry for an alarm. It becomes the next line looked at.
    void insetMessage(const Prompt_Info *entry, QString text);
    // The next line to show, or null when none is valid. A line found
    // expired (clock seam) is still returned this once.
    STATICITEM *GetNextItem();

    QString GetAlarmInfoString(const Prompt_Info *entry) const;
    static QString GetAlarmTypeString(int type);

    int Count() const { return m_items.size(); }

private:
    bool StillShown(const STATICITEM &item) const;
    void Step() { m_nCurIndex = (m_nCurIndex + 1) % m_items.size(); }

    QVector<STATICITEM *> m_items;
    int m_nCurIndex = 0; // always a valid index of m_items
    int m_capacity;
};
