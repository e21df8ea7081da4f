// Records a port's live stream to a file the play SDK opens and indexes:
// from the first key frame on, a "ZADO" framed stream behind the "JFAV" file
// head its files begin with, a start-code framed stream as it comes.
#ifndef WD_PLAYDECK_STREAMRECORDER_H
#define WD_PLAYDECK_STREAMRECORDER_H

#include "KeyFrameFinder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace playdeck {

class CStreamRecorder {
public:
    CStreamRecorder() = default;
    ~CStreamRecorder();
    CStreamRecorder(const CStreamRecorder &) = delete;
    CStreamRecorder &operator=(const CStreamRecorder &) = delete;

    // Creates (or replaces) path; a recording already running is ended first.
    // False when the file cannot be created.
    bool Start(const char *path);
    // The stream's next bytes, on the thread that feeds the port.
    void Write(const std::uint8_t *data, std::size_t length);
    // Ends the recording: false when none ran or a write failed.
    bool Stop();
    bool Active() const { return m_active.load(std::memory_order_acquire); }

private:
    bool CloseLocked();
    bool Put(const void *data, std::size_t length);

    mutable std::mutex m_mutex;
    std::atomic<bool> m_active{false};
    std::FILE *m_file = nullptr;
    bool m_started = false;
    bool m_failed = false;
    CKeyFrameFinder m_finder;
    std::vector<std::uint8_t> m_from;
};

} // namespace playdeck

#endif
