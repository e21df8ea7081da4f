#pragma once

#include <QIODevice>

// The audio input's sink in push mode: every block written to it goes to a
// callback (data, length in bytes, user). Reading gives nothing.
class QMyIODevice : public QIODevice
{
    Q_OBJECT

public:
    typedef void (*AudioCallback)(const char *data, long length, void *user);

    explicit QMyIODevice(QObject *parent = nullptr) : QIODevice(parent) {}

    // Both non-null: blocks go to callback; otherwise they are dropped.
    void SetAudioCallBack(AudioCallback callback, void *user)
    {
        m_callback = callback;
        m_user = user;
    }

protected:
    qint64 readData(char *, qint64) override { return 0; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_callback && m_user && length > 0)
            m_callback(data, static_cast<long>(length), m_user);
        return length;
    }

private:
    AudioCallback m_callback = nullptr;
    void *m_user = nullptr;
};
