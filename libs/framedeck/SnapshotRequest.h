#pragma once

#include "OSLayer.h"

#include <mutex>
#include <string>

namespace framedeck {

// A snapshot asked for before a picture was shown: the next picture that
// reaches the display callback is written to the path, and the asker waits
// for the event.
class CSnapshotRequest
{
public:
    static constexpr std::size_t kMaxPath = 2047;

    CSnapshotRequest();
    ~CSnapshotRequest();
    CSnapshotRequest(const CSnapshotRequest &) = delete;
    CSnapshotRequest &operator=(const CSnapshotRequest &) = delete;

    // Resets the event and files the request; false for a missing path or one
    // longer than kMaxPath.
    bool Arm(const char *path, bool bmp);
    // Waits for the writer; true when the file was written in time.
    bool Wait(unsigned timeoutMs);
    void Clear();
    // Takes the pending request (clearing it); false when none is pending.
    bool Take(std::string &path, bool &bmp);
    void Signal();

private:
    std::mutex m_mutex;
    std::string m_path;
    bool m_pending = false;
    bool m_bmp = false;
    COSEvent m_event;
};

} // namespace framedeck
