#pragma once
// An unnamed event: manual or automatic reset, waited on with a time-out.

#include <condition_variable>
#include <mutex>

namespace KQ_LIB {

constexpr unsigned long kInfinite = 0xFFFFFFFFul;

class COSEvent {
public:
    COSEvent() = default;
    COSEvent(const COSEvent &) = delete;
    COSEvent &operator=(const COSEvent &) = delete;

private:
    friend int CreateEventEx(COSEvent &, int, int);
    friend int SetEventEx(COSEvent &);
    friend int ResetEventEx(COSEvent &);
    friend int CloseEventEx(COSEvent &);
    friend int WaitForSingleObjectEx(COSEvent &, unsigned long);

    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_created = false;
    bool m_manualReset = false;
    bool m_signalled = false;
};

// (event, manual reset, initially signalled). 0 on success, negative when the
// event was already created.
int CreateEventEx(COSEvent &event, int manualReset, int initialState);
int SetEventEx(COSEvent &event);
int ResetEventEx(COSEvent &event);
int CloseEventEx(COSEvent &event);
// 0 when the event is (or becomes) signalled within timeout_ms, 1 on time-out,
// -1 for an event that was never created. An automatic-reset event is reset by
// the wait that sees it. 0 ms polls; kInfinite waits without limit.
int WaitForSingleObjectEx(COSEvent &event, unsigned long timeout_ms);

} // namespace KQ_LIB
