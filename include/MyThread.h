#ifndef WATCHDESK_MY_THREAD_H
#define WATCHDESK_MY_THREAD_H

#include <QThread>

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
        if (m_proc)
            m_proc(m_user);
    }

private:
    ThreadProc m_proc = nullptr;
    void *m_user = nullptr;
};

#endif // WATCHDESK_MY_THREAD_H
