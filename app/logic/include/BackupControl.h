#pragma once

#include <QObject>

// The main window's announcement that the outside backup program's state
// (CGlobalAppData's runtime backupState) may have changed, for the pages below
// it in the link order. The main window owns one and emits it on the GUI
// thread.
class CBackupEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void sig_BackStatusChange();
};

// What the pages ask of the main window about the outside backup program,
// which it drives over its backup link (CClient). GUI thread.
class IBackupControlHost
{
public:
    virtual ~IBackupControlHost() = default;
    // A backup command by number: 0 and 2 start, 1 pauses timed recording,
    // 3 stops, 4 restarts; others do nothing.
    virtual void slot_SendBackUpProgress(int command) = 0;
    // Where the state changes are announced; lives as long as the host.
    virtual CBackupEvents *BackupEvents() = 0;
};
