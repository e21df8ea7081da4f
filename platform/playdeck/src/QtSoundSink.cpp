// A port's sound on the default audio output, through QAudioSink in push mode.
#include "SoundSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>

namespace playdeck {

namespace {

class CQtSoundSink : public ISoundSink {
public:
    bool Start() override
    {
        // Qt Multimedia finds its back-end only in a process with an application object.
        if (!QCoreApplication::instance())
            return false;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(8000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_output = m_sink->start();
        if (!m_output || m_sink->error() != QAudio::NoError) {
            m_output = nullptr;
            m_sink.reset();
            return false;
        }
        return true;
    }

    std::size_t Write(const char *pcm, std::size_t bytes) override
    {
        if (!m_output)
            return bytes;
        const qsizetype room = m_sink->bytesFree();
        const qsizetype n = room < qsizetype(bytes) ? room & ~qsizetype(1) : qsizetype(bytes);
        if (n <= 0)
            return 0;
        const qint64 written = m_output->write(pcm, n);
        // An output that fails on a write is given up: its sound is dropped.
        if (written < 0) {
            Stop();
            return bytes;
        }
        return std::size_t(written);
    }

    void Stop() override
    {
        if (m_sink)
            m_sink->stop();
        m_output = nullptr;
        m_sink.reset();
    }

    ~CQtSoundSink() override { Stop(); }

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_output = nullptr;
};

} // namespace

std::unique_ptr<ISoundSink> MakeQtSoundSink(unsigned long)
{
    return std::make_unique<CQtSoundSink>();
}

} // namespace playdeck
