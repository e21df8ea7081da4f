#pragma once

#include "MyIODevice.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QAudioSource;

// The microphone capture for talk: one capture at a time, 8,000 Hz mono
// signed 16-bit little-endian, delivered in push mode to a callback on the
// thread that owns this object (which must run an event loop; the main
// window creates it on the GUI thread).
//
// Open and Close may be called from any thread: from another thread they
// wait until the owning thread has run them; on the owning thread they run
// at once.
class CAudioCollection : public QObject
{
    Q_OBJECT

public:
    static CAudioCollection *Instance();
    static void UnInstance();

    // Where capture reads from instead of the default input device (tests;
    // null: the device). Set on the owning thread while no capture runs. The
    // device is read whenever it announces data.
    void SetTestInput(QIODevice *input) { m_testInput = input; }

    // Starts capture into callback(data, bytes, user). The sample format is
    // fixed whatever bits, rate and block length are asked for. False when a
    // capture already runs or there is no input that supports the format
    // (no microphone).
    bool OpenAudioRecord(QMyIODevice::AudioCallback callback, long bits, long rate, long blockLength, long reserved,
                         void *user);
    // Stops capture; once it returns the callback is not called again.
    void CloseAudioRecord();
    bool IsCollection() const { return m_collecting.load(); }

    // How long a call from another thread waits for the owning thread; a
    // call that did not run by then is dropped (an open reads as refused).
    static constexpr int kOwnerWaitMs = 10000;

private:
    CAudioCollection();
    ~CAudioCollection() override;

    bool slot_OpenAudioRecord(QMyIODevice::AudioCallback callback, void *user);
    void slot_CloseAudioRecord();
    void slot_ReadTestInput();
    // Runs work on the owning thread and returns its result, or false when
    // it did not run within kOwnerWaitMs.
    bool RunOnOwner(const std::function<bool()> &work);

    QMyIODevice m_device;
    QAudioSource *m_input = nullptr;
    QPointer<QIODevice> m_testInput;
    std::atomic<bool> m_collecting{false};
};
