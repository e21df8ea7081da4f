#pragma once

#include "Reason.h"

#include <QByteArray>
#include <QString>

// One program at a time on a run-time tree: an advisory lock (flock) on
// User/tree.lock of the tree CAppPaths points at. The system gives the lock
// back when its holder ends, however it ends, so a lock left by a program
// that died, or whose process number now belongs to another, never stops the
// next start. While held, the file names its holder ("<program> <pid>"); it
// is removed when the lock is given back. A User/ folder made for it stays.
// What stands in the file's place and takes no lock (a folder, a link, a file
// of another account or one this account may not open) is moved aside as a
// damaged file (AtomicFile::SetAsideDamaged), but never while a program may
// hold it: a file of this account that its mode keeps closed gets its mode
// back, and another account's file is first tried for the lock on a
// descriptor open for reading. One object per program; not shared between
// threads.
class CTreeLock
{
public:
    enum class State {
        NotTaken,
        Held,        // this program holds the tree
        Busy,        // another program holds it (HolderProgram, HolderPid)
        Unavailable, // the tree cannot be written (read-only, or a User/ this account may not write): Problem
        Blocked,     // what stands in the file's place takes no lock and stays there: Found
    };

    // program: the name the file gives for this holder.
    explicit CTreeLock(QString program);
    ~CTreeLock();
    CTreeLock(const CTreeLock &) = delete;
    CTreeLock &operator=(const CTreeLock &) = delete;

    // Takes the lock, trying again for up to waitMs while another program
    // holds it (a restart waits for the program that is ending). Writes
    // nothing unless it returns Held, but for mending the file's place (what
    // stood there moved aside, or its mode given back).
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
    // What Take found in the file's place when it returned Blocked, and why
    // it stays there.
    CReason Found() const { return m_found; }
    // Whether a Take of this lock made User/.
    bool MadeUserFolder() const { return m_madeUsers; }

    // The tree as messages name it (its root), and the lock file's path.
    static QString TreeRoot();
    static QString LockFile();

private:
    State TryOnce();
    // After the file at path could not be opened (error) in a User/ this
    // account may write: NotTaken once what stood there was mended (its mode
    // given back, or moved aside) or changed meanwhile, to be tried again;
    // else Busy or Blocked.
    State Mend(const QByteArray &users, const QByteArray &path, int error, bool *modeGivenBack);

    QString m_program;
    State m_state = State::NotTaken;
    int m_fd = -1;
    QByteArray m_path; // the file held
    bool m_madeUsers = false;

    QString m_holderProgram;
    qint64 m_holderPid = 0;
    QString m_problem;
    CReason m_found;
};
