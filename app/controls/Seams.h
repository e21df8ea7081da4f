#pragma once

#include "AppClock.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QTreeWidgetItem;
class QWidget;

// What a test on a headless machine cannot do for real: answer a modal box,
// pick from a pop-up menu or a file dialog, wait for a date, hear a sound,
// look at the desktop or watch another program start. And what no real run
// lets a test choose: the moment a thread nothing waits for ends or a slow
// copy is half-way, and a new row at a deleted row's address. Each is a
// small interface; the real implementation is the default, and a test
// installs its own with CSeams::Set...(), a null restoring the real one.
//
// The program calls through CSeams instead of calling QDialog::exec,
// QMenu::exec, QFileDialog, the sound player, QDesktopServices or QProcess
// directly. GUI thread, but for the clock, the threads and the copy watch.
// The clock is the core's (AppClock.h), which the whole program reads as
// CAppClock::Now() from any thread: Clock() and SetClock() are that same
// clock, installed here beside the other seams.

// Runs a modal dialog that the caller has filled (the message box) and
// returns its result.
class IModalRunner
{
public:
    virtual ~IModalRunner() = default;
    virtual int Exec(QDialog &dialog) = 0;
};

// Runs a pop-up menu at a global position; the chosen action or null.
class IMenuRunner
{
public:
    virtual ~IMenuRunner() = default;
    virtual QAction *Exec(QMenu &menu, const QPoint &globalPos) = 0;
};

// The file and folder dialogs; an empty text when the operator cancels.
class IFilePicker
{
public:
    virtual ~IFilePicker() = default;
    virtual QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                      QFileDialog::Options options) = 0;
    virtual QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
};

// Plays a sound file once.
class ISoundPlayer
{
public:
    virtual ~ISoundPlayer() = default;
    virtual void Play(const QString &file) = 0;
};

// Opens a file or folder, given by its absolute path, in the desktop's
// default program (the file manager for a folder). Whether the desktop took
// the request: false at once where it has no program to hand it to (no
// xdg-open on Linux), which the caller tells.
class IDesktop
{
public:
    virtual ~IDesktop() = default;
    virtual bool Open(const QString &absolutePath) = 0;
};

// Starts a program that runs on its own.
class IProcessStarter
{
public:
    virtual ~IProcessStarter() = default;
    virtual bool StartDetached(const QString &program, const QStringList &arguments) = 0;
};

// Starts work on a thread of its own that nothing waits for: the e-map's
// placement of a picture, which a disk that does not answer may hold for
// ever. A test waits for such threads to end. Any thread.
class IThreadStarter
{
public:
    virtual ~IThreadStarter() = default;
    virtual void Start(std::function<void()> work) = 0;
};

// Told, on the copying thread, after each piece a copy that can be given up
// has written (the e-map's copy of a picture): the bytes copied and the
// file's size. A test holds the copy there, half-way, which no real disk
// lets it choose. Nothing for real.
class ICopyWatch
{
public:
    virtual ~ICopyWatch() = default;
    virtual void Copied(qint64 copied, qint64 size) = 0;
};

// Makes the rows of the live device tree, which the tree deletes with
// delete. Where the tree matches a row only by its token, a test has a new
// row take a deleted row's memory, which a normal run's allocator may do and
// the sanitizers' never do soon after. GUI thread.
class ITreeRows
{
public:
    virtual ~ITreeRows() = default;
    virtual QTreeWidgetItem *Make(const QStringList &texts) = 0;
};

class CSeams
{
public:
    static IModalRunner &MessageBox();
    static IMenuRunner &Menu();
    static IFilePicker &Files();
    static IClock &Clock();
    static ISoundPlayer &Sound();
    static IDesktop &Desktop();
    static IProcessStarter &Processes();
    static IThreadStarter &Threads();
    static ICopyWatch &CopyWatch();
    static ITreeRows &TreeRows();

    // The object stays the caller's and must outlive its use; null restores
    // the real implementation.
    static void SetMessageBox(IModalRunner *runner);
    static void SetMenu(IMenuRunner *runner);
    static void SetFiles(IFilePicker *picker);
    static void SetClock(IClock *clock);
    static void SetSound(ISoundPlayer *player);
    static void SetDesktop(IDesktop *desktop);
    static void SetProcesses(IProcessStarter *starter);
    static void SetThreads(IThreadStarter *starter);
    static void SetCopyWatch(ICopyWatch *watch);
    static void SetTreeRows(ITreeRows *rows);
};
