/*
 * Captures talk sound in one fixed format and pushes it through m_device to a callback. Open and
 * Close go through RunOnOwner to the thread that owns the object, where the slot functions set up
 * and take down the sound source. The source is the test input when one is set, otherwise the
 * default input device. m_collecting marks a running capture: it refuses a second open and turns a
 * repeated close into nothing.
 */
#include "AudioCollection.h"

#include "LazyInstance.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

CLazyInstance<CAudioCollection> g_audioCollection;

QAudioFormat TalkFormat()
{
    // One channel of 2-byte samples at 8,000 a second makes 16,000 bytes a second.
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

CAudioCollection *CAudioCollection::Instance()
{
    return g_audioCollection.Get([] { return new CAudioCollection; });
}

void CAudioCollection::UnInstance()
{
    delete g_audioCollection.Take();
}

CAudioCollection::CAudioCollection() = default;

CAudioCollection::~CAudioCollection()
{
    // Called directly and not through RunOnOwner, so the object has to be destroyed on its owning
    // thread.
    slot_CloseAudioRecord();
}

bool CAudioCollection::RunOnOwner(const std::function<bool()> &work)
{
    // Without this shortcut the owning thread would wait out the full time for an event that only
    // it can process.
    if (QThread::currentThread() == thread())
        return work();
    struct State
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        bool result = false;
    };
    // Shared with the queued call, which may be processed after a caller that timed out has
    // returned.
    auto state = std::make_shared<State>();
    QMetaObject::invokeMethod(
        this,
        [state, work] {
            // Held while work runs, so a timeout cannot fall in the middle of it: the caller needs
            // this mutex to leave its wait. Work that starts after 9.9 s and takes 1 s still
            // delivers its result, while work not started by 10 s finds abandoned set and is
            // skipped.
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->abandoned)
                return;
            state->result = work();
            state->finished = true;
            state->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->done.wait_for(lock, std::chrono::milliseconds(kOwnerWaitMs), [&] { return state->finished; })) {
        state->abandoned = true;
        return false;
    }
    return state->result;
}

bool CAudioCollection::OpenAudioRecord(QMyIODevice::AudioCallback callback, long, long, long, long, void *user)
{
    return RunOnOwner([=] { return slot_OpenAudioRecord(callback, user); });
}

void CAudioCollection::CloseAudioRecord()
{
    RunOnOwner([this] {
        slot_CloseAudioRecord();
        return true;
    });
}

bool CAudioCollection::slot_OpenAudioRecord(QMyIODevice::AudioCallback callback, void *user)
{
    if (m_collecting)
        return false;
    // The device is open and has its callback before a source starts, so the first block already
    // reaches the caller.
    m_device.open(QIODevice::ReadWrite | QIODevice::Truncate);
    m_device.SetAudioCallBack(callback, user);
    if (m_testInput) {
        connect(m_testInput, &QIODevice::readyRead, this, &CAudioCollection::slot_ReadTestInput);
        m_collecting = true;
        return true;
    }
    const QAudioFormat format = TalkFormat();
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull() || !input.isFormatSupported(format)) {
        qWarning("Talk: no sound input that records 8 kHz mono 16-bit");
        m_device.SetAudioCallBack(nullptr, nullptr);
        m_device.close();
        return false;
    }
    m_input = new QAudioSource(input, format, this);
    m_input->start(&m_device);
    if (m_input->error() != QAudio::NoError) {
        qWarning("Talk: the sound input does not start");
        delete m_input;
        m_input = nullptr;
        m_device.SetAudioCallBack(nullptr, nullptr);
        m_device.close();
        return false;
    }
    m_collecting = true;
    return true;
}

void CAudioCollection::slot_CloseAudioRecord()
{
    if (!m_collecting)
        return;
    // Cleared before the source stops, so blocks pushed during the stop are not delivered.
    m_device.SetAudioCallBack(nullptr, nullptr);
    if (m_input) {
        m_input->stop();
        delete m_input;
        m_input = nullptr;
    }
    if (m_testInput)
        disconnect(m_testInput, &QIODevice::readyRead, this, &CAudioCollection::slot_ReadTestInput);
    m_collecting = false;
    m_device.close();
}

void CAudioCollection::slot_ReadTestInput()
{
    if (!m_testInput || !m_collecting)
        return;
    const QByteArray block = m_testInput->readAll();
    if (!block.isEmpty())
        m_device.write(block);
}
