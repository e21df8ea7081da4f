/*
 * Routes calls to dialogs, menus, sound, desktop, processes, threads, the copy watch and tree rows
 * through replaceable objects. Each of these has a global Slot holding a real implementation and
 * an atomic pointer to an installed one; a CSeams getter returns the installed object if there is
 * one, else the real one. The clock has no Slot here: its getter and setter pass on to CAppClock.
 * Installing affects later getter calls, while a reference already handed out keeps pointing to
 * the earlier object.
 */
#include "Seams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSoundEffect>
#include <QTreeWidgetItem>
#include <QUrl>

#include <atomic>
#include <thread>

namespace {

class RealModalRunner : public IModalRunner
{
public:
    int Exec(QDialog &dialog) override { return dialog.exec(); }
};

class RealMenuRunner : public IMenuRunner
{
public:
    QAction *Exec(QMenu &menu, const QPoint &globalPos) override { return menu.exec(globalPos); }
};

class RealFilePicker : public IFilePicker
{
public:
    QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                              QFileDialog::Options options) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir, options);
    }
    QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
};

class RealSoundPlayer : public ISoundPlayer
{
public:
    void Play(const QString &file) override
    {
        // Made on first use and owned by the application, so that it goes
        // before the audio back end does.
        if (!m_effect)
            m_effect = new QSoundEffect(QCoreApplication::instance());
        // One effect serves every file, so a new sound takes the place of one still playing.
        m_effect->setSource(QUrl::fromLocalFile(file));
        m_effect->play();
    }

private:
    // Goes null when the application deletes the effect, so this global object is not left with a
    // dangling pointer.
    QPointer<QSoundEffect> m_effect;
};

class RealDesktop : public IDesktop
{
public:
    bool Open(const QString &absolutePath) override
    {
        // Building the URL from a local path keeps characters such as "#" part of the file name
        // instead of being read as URL syntax.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
    }
};

class RealProcessStarter : public IProcessStarter
{
public:
    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        // The result tells whether the program started, not how it ended.
        return QProcess::startDetached(program, arguments);
    }
};

class RealThreadStarter : public IThreadStarter
{
public:
    // Once detached the thread cannot be joined, so the work must own, or otherwise keep alive,
    // whatever it uses. An exception leaving the work would end the program.
    void Start(std::function<void()> work) override { std::thread(std::move(work)).detach(); }
};

class RealCopyWatch : public ICopyWatch
{
public:
    void Copied(qint64, qint64) override { }
};

class RealTreeRows : public ITreeRows
{
public:
    // The row has no parent yet: it belongs to the caller until it is put into a tree.
    QTreeWidgetItem *Make(const QStringList &texts) override { return new QTreeWidgetItem(texts); }
};

// The installed implementation of one seam, or the real one.
template <typename Interface, typename Real>
class Slot
{
public:
    Interface &Get()
    {
        // The pointer is loaded once, so the test and the use see the same value even if Set runs
        // on another thread in between. Acquire pairs with the release in Set: a thread that sees
        // the new pointer also sees the object as it was filled before installing.
        Interface *installed = m_installed.load(std::memory_order_acquire);
        return installed ? *installed : m_real;
    }
    // Does not wait for callers still using the previous object, so its owner must know they are
    // done before destroying it.
    void Set(Interface *object) { m_installed.store(object, std::memory_order_release); }

private:
    Real m_real;
    std::atomic<Interface *> m_installed{nullptr};
};

// These are built at program start, before main creates the application object, so the real
// implementations must not need Qt's application in their constructors.
Slot<IModalRunner, RealModalRunner> g_messageBox;
Slot<IMenuRunner, RealMenuRunner> g_menu;
Slot<IFilePicker, RealFilePicker> g_files;
Slot<ISoundPlayer, RealSoundPlayer> g_sound;
Slot<IDesktop, RealDesktop> g_desktop;
Slot<IProcessStarter, RealProcessStarter> g_processes;
Slot<IThreadStarter, RealThreadStarter> g_threads;
Slot<ICopyWatch, RealCopyWatch> g_copyWatch;
Slot<ITreeRows, RealTreeRows> g_treeRows;

} // namespace

IModalRunner &CSeams::MessageBox() { return g_messageBox.Get(); }
IMenuRunner &CSeams::Menu() { return g_menu.Get(); }
IFilePicker &CSeams::Files() { return g_files.Get(); }
IClock &CSeams::Clock() { return CAppClock::Get(); }
ISoundPlayer &CSeams::Sound() { return g_sound.Get(); }
IDesktop &CSeams::Desktop() { return g_desktop.Get(); }
IProcessStarter &CSeams::Processes() { return g_processes.Get(); }
IThreadStarter &CSeams::Threads() { return g_threads.Get(); }
ICopyWatch &CSeams::CopyWatch() { return g_copyWatch.Get(); }
ITreeRows &CSeams::TreeRows() { return g_treeRows.Get(); }

// After SetMessageBox(&fake), MessageBox() returns fake; after SetMessageBox(nullptr) it returns
// the real runner again. The other Slot setters work alike.
void CSeams::SetMessageBox(IModalRunner *runner) { g_messageBox.Set(runner); }
void CSeams::SetMenu(IMenuRunner *runner) { g_menu.Set(runner); }
void CSeams::SetFiles(IFilePicker *picker) { g_files.Set(picker); }
void CSeams::SetClock(IClock *clock) { CAppClock::Set(clock); }
void CSeams::SetSound(ISoundPlayer *player) { g_sound.Set(player); }
void CSeams::SetDesktop(IDesktop *desktop) { g_desktop.Set(desktop); }
void CSeams::SetProcesses(IProcessStarter *starter) { g_processes.Set(starter); }
void CSeams::SetThreads(IThreadStarter *starter) { g_threads.Set(starter); }
void CSeams::SetCopyWatch(ICopyWatch *watch) { g_copyWatch.Set(watch); }
void CSeams::SetTreeRows(ITreeRows *rows) { g_treeRows.Set(rows); }
