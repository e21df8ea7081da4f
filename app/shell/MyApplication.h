#pragma once

#include <QApplication>
#include <QString>

class QLocalServer;

// The application object with the single-instance guard: a local socket in
// $XDG_RUNTIME_DIR (when that folder is the user's and nobody else may write
// to it; otherwise in a folder of the user's own, owner-only) named from the
// user id and the canonical run-time tree root, reachable by that user only. A plain second start hands over to the
// running instance (which comes forward) and ends; a start with "-Auto" (a
// restart) goes on and takes the guard over. GUI thread.
class CMyApplication : public QApplication
{
    Q_OBJECT
public:
    // Runs the guard check; HandedOver() tells whether this start must end.
    CMyApplication(int &argc, char **argv);

    // True when another instance runs and this plain start has handed over:
    // main ends at once with kHandedOverExitCode.
    bool HandedOver() const { return m_bHandedOver; }
    // The guard's socket path for the tree whose program folder is appDir;
    // empty when no folder fit for it can be found or made.
    static QString GuardName(const QString &appDir);

    static constexpr int kHandedOverExitCode = 123;
    static constexpr int kRestartExitCode = 773;
    static constexpr const char *kRestartArgument = "-Auto";
    // Set (to anything) by a program that starts watchdesk and restarts it
    // itself on the restart code, as scripts/run does: main then starts no
    // detached copy, so that the caller keeps following the running instance.
    static constexpr const char *kParentRestartsVariable = "WD_PARENT_RESTARTS";

signals:
    void resetApp(QString word);

public slots:
    void newLocalSocketConnection();

private:
    QLocalServer *m_server = nullptr;
    bool m_bHandedOver = false;
};
