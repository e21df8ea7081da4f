#ifndef WATCHDESK_MY_THREAD_H
#define WATCHDESK_MY_THREAD_H

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Lets the owner of a QThread wait until the thread has ended entirely.
// QThread::wait() returns at once for a thread that has already finished,
// having synchronised with it only through Qt's own locks, which
// ThreadSanitizer cannot see; waiting here as well orders everything the
// thread did, Qt's end-of-thread work included, before what the owner does
// next (such as destroying the thread object).
class CThreadEndSignal
{
public:
    CThreadEndSignal() : m_state(std::make_shared<State>()) {}
    CThreadEndSignal(const CThreadEndSignal &) = delete;
    CThreadEndSignal &operator=(const CThreadEndSignal &) = delete;

    // Called first in run(), on the thread itself.
    void Begin()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            ++m_state->running;
        }
        ThisThread().states.push_back(m_state);
    }

    // Blocks until every thread that called Begin has exited; returns at once
    // on such a thread itself.
    void WaitEnded()
    {
        for (const std::shared_ptr<State> &state : ThisThread().states)
            if (state == m_state)
                return;
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->ended.wait(lock, [this] { return m_state->running == 0; });
    }

    // Waits for thread, whose run() calls Begin, to end: up to timeout_ms
    // (-1: without limit), then as WaitEnded. True when it has ended; false
    // when the wait ran out, and at once on that thread itself.
    bool Join(QThread &thread, int timeout_ms)
    {
        if (QThread::currentThread() == &thread)
            return false;
        const bool ended = timeout_ms < 0 ? thread.wait() : thread.wait(static_cast<unsigned long>(timeout_ms));
        if (ended)
            WaitEnded();
        return ended;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable ended;
        int running = 0;
    };

    // Thread-local objects are destroyed when the thread exits, after QThread
    // has done its own end-of-thread work.
    struct Notices
    {
        std::vector<std::shared_ptr<State>> states;
        ~Notices()
        {
            for (const std::shared_ptr<State> &state : states) {
                std::lock_guard<std::mutex> lock(state->mutex);
                --state->running;
                state->ended.notify_all();
            }
        }
    };

    static Notices &ThisThread()
    {
        thread_local Notices notices;
        return notices;
    }

    std::shared_ptr<State> m_state;
};

// A thread that runs one plain procedure with a user pointer, shared by
// libKQSDK and watchdesk. Header-only and without signals, so neither needs
// moc for it. start(), wait() and isRunning() are QThread's.
class CMyThread : public QThread
{
public:
    typedef unsigned long (*ThreadProc)(void *user);

    explicit CMyThread(QObject *parent = nullptr) : QThread(parent) {}

    // The owner must have made its procedure return (it watches the owner's
    // own stop flag). Destroying a QThread that still runs aborts the
    // process, so this waits for the procedure rather than leaving it behind.
    ~CMyThread() override
    {
        if (isRunning()) {
            quit();
            wait();
        }
        m_end.WaitEnded();
    }

    CMyThread(const CMyThread &) = delete;
    CMyThread &operator=(const CMyThread &) = delete;

    // Stores the procedure and its user pointer for the next start().
    void SetThreadProcess(ThreadProc proc, void *user)
    {
        m_proc = proc;
        m_user = user;
    }

    // Sleeps the calling thread.
    static void mySleep(unsigned long ms) { QThread::msleep(ms); }

protected:
    void run() override
    {
        m_end.Begin();
        if (m_proc)
            m_proc(m_user);
    }

private:
    ThreadProc m_proc = nullptr;
    void *m_user = nullptr;
    CThreadEndSignal m_end;
};

#endif // WATCHDESK_MY_THREAD_H
