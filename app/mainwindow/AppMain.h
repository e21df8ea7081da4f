#pragma once

#include <QString>

class CTreeLock;
class QApplication;

// What main does once the application object exists and this start has not
// handed over to a running instance: the title, the codecs and style sheet,
// the login dialog, then the main window and the event loop. Returns the
// process exit code: 0 when the login is not accepted or after an ordinary
// close; the restart code after a logout or restart, once the process seam
// was asked to start the program again with the restart argument.
// app is the guarded application object in the program. With treeLock
// (the program's), the run takes the tree first (CMyApplication::TakeTree):
// a tree another program holds ends the run with its code before the login;
// then the guard listens. A User/ the lock made is, to the login, a folder
// missing at the start. The lock is given back by its owner, after the
// application object has stopped listening.
int RunApplication(QApplication &app, CTreeLock *treeLock = nullptr);

// The end of the application's work, before the application object goes:
// waits without limit for every thread a bounded close left running, then
// frees what the close kept for them and the stores, whose threads (the log
// purge, the device file's saves, the recording removal) end with them. The
// program and its picture tools call it last, so that nothing they started
// runs after the application has ended.
void EndApplicationWork();

// The login dialog's style sheet: the background picture of Resources.
QString LoginDialogStyleSheet();
