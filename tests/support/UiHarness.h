#pragma once

// The user-interface test harness (linked by tests added with UI_MAIN).
//
// Every test runs in a fresh temporary run-time tree (Resources/ with the
// generated skin, Language/ with the generated files and the test language,
// User/Config.ini selecting it), styled by the tree's
// application style sheet as the program is, with the application's
// singletons rebuilt from that tree (libViewPane's skin read from it too) and
// the seams of Seams.h replaced by FakeSeams. The test language gives every
// key the text TestText(key), so a test sees that a text was translated. A translation key or a skin key that
// the tree lacks fails the test at the lookup, unless an ExpectMisses is alive.
//
// Resources/ and Language/ are links to one read-only copy the build stages
// (build/tests/ui-tree): a test that changes them, or hands its tree to another
// account, first calls OwnCopyOfTree(). A test that changed the staged copy
// through the links fails.
//
// Widgets are real and run on the offscreen platform, whose screen is 800 x 800.

#include "PageAudit.h"
#include "Seams.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("no date"));
}

namespace ui {

// Rounds of the password hashes the programs' own code makes under the harness
// and the helpers store: a login checks a hash at the rounds it records, and
// the shipped count costs about a second of CPU per login or new password.
// PasswordHashTest and the set-up program's own runs keep the shipped count.
constexpr int kTestHashRounds = 1000;

// The text the test language gives a key (with WD_UI_LANGUAGE naming a
// staged language, the text of that language).
QString TestText(const QString &key);

// The root of the current test's run-time tree, and a path inside it.
QString TreePath();
QString TreeFile(const QString &relative);

// Replaces the current test's links to the staged Resources/ and Language/ by
// copies of its own; false when a copy fails.
bool OwnCopyOfTree();

// Rebuilds the application state (CGlobalAppData), so that it reads the skin
// files again after a test changed them in its tree.
void ReloadSkin();

// Switches the current test to a staged language ("English", "Chinese") for
// what is made from then on, as the tree's Config.ini selects it.
void UseLanguage(const QString &name);

// While alive, lookup misses are collected here instead of failing the test.
class ExpectMisses
{
public:
    ExpectMisses();
    ~ExpectMisses();
    ExpectMisses(const ExpectMisses &) = delete;
    ExpectMisses &operator=(const ExpectMisses &) = delete;
    // "key" for a translation, "file: key" for the skin.
    QStringList Misses() const;
};

// The fake clock's time. The test sets and reads it as a QDateTime; the
// program's threads read it through FakeSeams::Now() meanwhile.
class FakeNow
{
public:
    FakeNow &operator=(const QDateTime &time)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_time = time;
        return *this;
    }
    QDateTime Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_time;
    }
    operator QDateTime() const { return Get(); }
    QDateTime addSecs(qint64 seconds) const { return Get().addSecs(seconds); }
    QDateTime addDays(qint64 days) const { return Get().addDays(days); }
    QDate date() const { return Get().date(); }
    qint64 toSecsSinceEpoch() const { return Get().toSecsSinceEpoch(); }

private:
    mutable std::mutex m_mutex;
    QDateTime m_time;
};

// The seams as a test drives them. Answers are taken in order; a seam used
// with no answer left fails the test and answers as a cancel would.
class FakeSeams : public IModalRunner,
                  public IMenuRunner,
                  public IFilePicker,
                  public IClock,
                  public ISoundPlayer,
                  public IDesktop,
                  public IProcessStarter,
                  public IThreadStarter,
                  public ICopyWatch,
                  public ITreeRows
{
public:
    struct Box
    {
        QString text;      // the message label "m_Tips"
        QString title;     // the title bar's text
        bool cancelShown;  // "m_CancelBtn" not hidden
    };
    struct Picker
    {
        QString kind; // "directory", "open" or "save"
        QString caption;
        QString dir;
        QString filter; // the file types offered; none for a directory
    };

    // Message boxes: the results to answer, and every box run.
    std::deque<int> boxAnswers;
    std::vector<Box> boxes;
    // Menus: the text or object name of the action to choose ("" chooses
    // nothing), and the action texts of every menu run.
    std::deque<QString> menuChoices;
    std::vector<QStringList> menus;
    // File and folder dialogs: the paths to answer ("" cancels), and every ask.
    std::deque<QString> fileAnswers;
    std::vector<Picker> pickers;
    // The clock; a Monday morning unless a test sets it.
    FakeNow now;
    // Sounds played, paths the desktop was asked to open and whether it takes
    // them, programs started (program first, then its arguments) and what
    // starting answers.
    QStringList sounds;
    QStringList opened;
    bool openSucceeds = true;
    std::vector<QStringList> started;
    bool startSucceeds = true;

    int Exec(QDialog &dialog) override;
    QAction *Exec(QMenu &menu, const QPoint &globalPos) override;
    QString ExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                              QFileDialog::Options options) override;
    QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QDateTime Now() const override { return now.Get(); }
    void Play(const QString &file) override { sounds << file; }
    bool Open(const QString &absolutePath) override;
    bool StartDetached(const QString &program, const QStringList &arguments) override;

    // Threads started through the seam whose work has not ended. A test that
    // holds one waits for it before it ends: its watch and files go with it.
    int ThreadsRunning() const { return m_threadsRunning->load(); }
    void Start(std::function<void()> work) override;
    // Called on the copying thread as the copy goes; empty to end.
    void WatchCopy(std::function<void(qint64 copied, qint64 size)> watch);
    void Copied(qint64 copied, qint64 size) override;
    // The next row of the live device tree deleted leaves its memory to the
    // next row made, which so has the deleted row's address.
    void ReuseNextDeletedRow();
    QTreeWidgetItem *Make(const QStringList &texts) override;

private:
    QString NextFile(const QString &kind, const QString &caption, const QString &dir,
                     const QString &filter = QString());

    // Shared with the threads, which may end after the test.
    std::shared_ptr<std::atomic<int>> m_threadsRunning = std::make_shared<std::atomic<int>>(0);
    std::mutex m_copyWatchMutex;
    std::function<void(qint64, qint64)> m_copyWatch;
};

// The current test's fakes.
FakeSeams &Seams();

// A message box runner that shows each box as the program does, modal on its
// own event loop, keeps its text and what the page audit finds in it, lets
// look() see it, and answers OK. Install it with CSeams::SetMessageBox and
// put Seams() back after.
class ShownBoxes : public IModalRunner {
public:
    std::function<void(QDialog &)> look;
    QStringList texts;
    QStringList faults;

    int Exec(QDialog &dialog) override;
};

// The descendant of root with that object name (a "/"-separated path names
// one descendant inside the other), or null.
QObject *FindObject(const QObject *root, const QString &path);
template <typename T = QWidget>
T *Find(const QObject *root, const QString &path)
{
    return qobject_cast<T *>(FindObject(root, path));
}
// The same, searched from every top-level widget (the top-level itself
// included).
QObject *FindObjectAnywhere(const QString &path);
template <typename T = QWidget>
T *FindAnywhere(const QString &path)
{
    return qobject_cast<T *>(FindObjectAnywhere(path));
}

// Mouse input sent through the widget's window as the windowing system sends
// it, so that Qt picks the receiver (children, masks, grabs) and synthesises
// enter, leave and double-click events. pos is in the widget's coordinates;
// the widget's window must be shown.
void Press(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void Release(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void Click(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget *widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void MoveTo(QWidget *widget, QPoint pos);

// Runs work on the modal dialog of type T that the next action opens (ran
// tells whether it came); the dialog is shown before its event loop runs the
// queued call. A dialog the work leaves open is rejected, as it would hold
// the test for ever.
template <typename T>
void OnNextModal(bool &ran, std::function<void(T *)> work)
{
    ran = false;
    QTimer::singleShot(0, [&ran, work] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            ran = true;
            work(dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
}

// Shows a top-level widget at (x, y) and waits until it is exposed.
bool ShowAt(QWidget &widget, int x = 50, int y = 50);

// A picture of one colour (the page audit's check).
using pageaudit::IsBlank;
// Grabs the widget (shown or not) and writes it as build/<folder>/<name>.png;
// returns the picture. A picture that cannot be written fails the test.
QImage Screenshot(QWidget &widget, const QString &folder, const QString &name);

} // namespace ui
