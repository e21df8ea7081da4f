#pragma once
// The flow-control buffer of a playback: the device's data go in on the
// receiving thread, the delivery thread takes them out. The device is paused
// when the buffer fills to the high mark and resumed once no more than the
// low mark is left unread. Callers may hold the device paused too (one bit
// each); it is resumed only when no bit is left.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CNetPlayBackBuffer {
public:
    // Sends the device's pause (true) or resume (false); false when it could
    // not be sent. Called with the buffer's lock held, in the order of the
    // buffer's changes of state.
    using PauseFunction = std::function<bool(bool pause)>;

    // Bits of Pause and Resume; bit 0 is the buffer's own.
    enum PauseId { kFull = 0, kSeek = 1, kCaller = 2 };

    static constexpr uint32_t kCapacity = 0x500000;
    static constexpr uint32_t kHighMark = 0x200000;
    static constexpr uint32_t kLowMark = 0x80000;

    explicit CNetPlayBackBuffer(PauseFunction pause, uint32_t capacity = kCapacity,
                                uint32_t highMark = kHighMark, uint32_t lowMark = kLowMark);

    // Appends the bytes. When they do not fit (the device did not stop at
    // the high mark), waits until the reader has made room, so that nothing
    // is lost; false only for no data or once Abort was called.
    bool AddData(const uint8_t *data, int length);
    // Copies up to length unread bytes without consuming them; their count.
    // *generation names the buffer's contents for DecDataLength.
    int GetData(uint8_t *out, int length, uint64_t *generation);
    // Consumes bytes GetData gave; ignored when a Reset came in between.
    void DecDataLength(int length, uint64_t generation);
    uint32_t GetSize() const;

    // Hold or release the device for a caller; the result of the pause or
    // resume sent (true when none had to be sent).
    bool Pause(PauseId id);
    bool Resume(PauseId id);
    bool IsPaused(PauseId id) const;
    // Drops every byte (a seek).
    void Reset();
    // Ends every wait of AddData and refuses data from now on.
    void Abort();

private:
    void Compact();
    // Pauses at the high mark, resumes at the low mark.
    void StateCheck();

    const PauseFunction m_pause;
    const uint32_t m_capacity, m_high, m_low;
    mutable std::mutex m_mutex;
    std::condition_variable m_space;
    std::vector<uint8_t> m_data;
    uint32_t m_read = 0;
    uint32_t m_end = 0;
    uint32_t m_bits = 0;
    uint64_t m_generation = 0;
    bool m_aborted = false;
};
