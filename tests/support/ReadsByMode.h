#pragma once
// Root opens any file whatever its mode, an operator does not. These take
// that power from the test where it would hide a file of mode 000: from the
// calling thread (capabilities belong to a thread), or from the programs a
// thread of its own starts. Nothing to do when the test does not run as root.

#include <QProcess>
#include <QThread>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wdtest {

// While it lives, the calling thread opens files as their modes allow.
class ThreadReadsByMode
{
public:
    ThreadReadsByMode()
    {
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
        m_ok = m_lowered;
    }
    ~ThreadReadsByMode()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ThreadReadsByMode(const ThreadReadsByMode &) = delete;
    ThreadReadsByMode &operator=(const ThreadReadsByMode &) = delete;

    // False when root could not give the power up.
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
    bool m_ok = false;
};

// Runs start (given a QProcess to start and wait for) on a thread whose
// programs open files as their modes allow: the thread gives the power up
// for good, and ends. False when root could not give it up.
template <class Start>
bool RunProgramReadingByMode(Start start)
{
    bool ok = true;
    QThread *thread = QThread::create([&] {
        if (::geteuid() == 0) {
            // A program root starts has what the bounding and inheritable
            // sets of the starting thread allow.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            ok = ::syscall(SYS_capget, &header, data) == 0;
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
                ok = ok && ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) == 0;
                data[CAP_TO_INDEX(cap)].inheritable &= ~CAP_TO_MASK(cap);
                data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
            }
            ok = ok && ::syscall(SYS_capset, &header, data) == 0;
        }
        if (ok) {
            QProcess process;
            start(process);
        }
    });
    thread->start();
    thread->wait();
    delete thread;
    return ok;
}

} // namespace wdtest
