/*
 * Passes one snapshot request between threads: Arm files it under the mutex, Take empties the slot
 * so that one taker gets it, and Signal ends the asker's Wait.
 */
#include "SnapshotRequest.h"

#include <cstring>

namespace framedeck {

CSnapshotRequest::CSnapshotRequest()
{
    CreateEventEx(m_event, false, false);
}

CSnapshotRequest::~CSnapshotRequest()
{
    CloseEventEx(m_event);
}

bool CSnapshotRequest::Arm(const char *path, bool bmp)
{
    if (!path || !*path || std::strlen(path) > kMaxPath)
        return false;
    // The reset precedes m_pending = true; done later, it could wipe out the signal of a taker
    // that had already served this request.
    ResetEventEx(m_event);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    m_bmp = bmp;
    m_pending = true;
    return true;
}

bool CSnapshotRequest::Wait(unsigned timeoutMs)
{
    return WaitForSingleObjectEx(m_event, timeoutMs) == 0;
}

void CSnapshotRequest::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = false;
    m_path.clear();
}

bool CSnapshotRequest::Take(std::string &path, bool &bmp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pending)
        return false;
    m_pending = false;
    path.swap(m_path);
    m_path.clear();
    bmp = m_bmp;
    return true;
}

void CSnapshotRequest::Signal()
{
    SetEventEx(m_event);
}

} // namespace framedeck
