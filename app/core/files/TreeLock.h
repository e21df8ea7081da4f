#pragma once

#include <QByteArray>
#include <QString>

// One program at a time on a run-time tree: an advisory lock (flock) on
// User/tree.lock of the tree CAppPaths points at. The system gives the lock
// back when its holder ends, however it ends, so a lock left by a program
// that died, or whose process number now belongs to another, never stops the
// next start. While held, the file names its holder ("<program> <pid>"); it
// is removed when the lock is given back, and a User/ folder made only for it
// goes with it when it stayed empty. One object per program; not shared
// between threads.
class CTreeLock
{
public:
    enum class State {
        NotTaken,
        Held,        // this program holds the tree
        Busy,        // another program holds it (HolderProgram, HolderPid)
        Unavailable, // no lock can be made, a read-only tree (Problem)
    };

    // program: the name the file gives for this holder.
    explicit CTreeLock(QString program);
    ~CTreeLock();
    CTreeLock(const CTreeLock &) = delete;
    CTreeLock &operator=(const CTreeLock &) = delete;

    // Takes the lock, trying again for up to waitMs while another program
    // holds it (a restart waits for the program that is ending). Writes
    // nothing unless it returns Held.
    State Take(int waitMs = 0);
    // Gives the lock back (the destructor does too).
    void Release();
    State Current() const { return m_state; }

    // The holder found by the last Take that returned Busy: its program and
    // process number, or an empty name and 0 when the file did not tell.
    QString HolderProgram() const { return m_holderProgram; }
    qint64 HolderPid() const { return m_holderPid; }
    // What the system said when Take returned Unavailable.
    QString Problem() const { return m_problem; }

    // The tree as messages name it (its root), and the lock file's path.
    static QString TreeRoot();
    static QString LockFile();

private:
    State TryOnce();

    QString m_program;
    State m_state = State::NotTaken;
    int m_fd = -1;
    QByteArray m_path;  // the file held
    QByteArray m_users; // User/ when this lock made it

    QString m_holderProgram;
    qint64 m_holderPid = 0;
    QString m_problem;
};
