#pragma once

#include <QApplication>
#include <QString>

class CTreeLock;
class QLocalServer;

// The application object with the single-instance guard: a local socket in
// $XDG_RUNTIME_DIR (when that folder is the user's and nobody else may write
// to it; otherwise in a folder of the user's own, owner-only) named from the
// user id and the canonical run-time tree root, reachable by that user only. A plain second start hands over to the
// running instance (which comes forward) and ends; any other start goes on
// to the tree's lock (TakeTree), and listens as the guard once it holds the
// tree. GUI thread.
class CMyApplication : public QApplication
{
    Q_OBJECT
public:
    // Runs the guard check; HandedOver() tells whether this start must end.
    CMyApplication(int &argc, char **argv);

    // True when another instance runs and this plain start has handed over:
    // main ends at once with kHandedOverExitCode.
    bool HandedOver() const { return m_bHandedOver; }
    // Listens as the guard of the tree; once this start holds the tree.
    void Listen();

    // After the guard: takes the tree's lock for this run. A restart (an
    // argument "-Auto") waits up to restartWaitMs for the instance that is
    // ending to give the tree back. Returns 0 to go on, also on a tree where
    // no lock can be made (told in the diagnostic log); 1 when another
    // program holds the tree, once the operator was told which (a box, and
    // the standard error), having written nothing; 1 as well when the lock
    // file's place holds what takes no lock and cannot be moved aside, once
    // the operator was told the file, what stands there and what to do.
    static int TakeTree(CTreeLock &lock, const QStringList &arguments, int restartWaitMs = kRestartWaitMs);
    // The guard's socket path for the tree whose program folder is appDir;
    // empty when no folder fit for it can be found or made (a folder whose
    // path leaves no room for a socket's name is unfit).
    static QString GuardName(const QString &appDir);
    // The name under which a program of the account uid listens, its guard's
    // folder being folder.
    static QString GuardName(const QString &appDir, const QString &folder, uint uid);

    static constexpr int kHandedOverExitCode = 123;
    static constexpr int kRestartExitCode = 773;
    static constexpr const char *kRestartArgument = "-Auto";
    static constexpr int kRestartWaitMs = 10000;
    // Set (to anything) by a program that starts watchdesk and restarts it
    // itself on the restart code, as scripts/run does: main then starts no
    // detached copy, so that the caller keeps following the running instance.
    static constexpr const char *kParentRestartsVariable = "WD_PARENT_RESTARTS";

signals:
    void resetApp(QString word);

public slots:
    void newLocalSocketConnection();

private:
    QString m_guardName;
    QLocalServer *m_server = nullptr;
    bool m_bHandedOver = false;
};
