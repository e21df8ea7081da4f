/*
 * Gives each interface test its own temporary run-time tree, freshly made singletons and fake
 * seams, and offers the test helpers to find widgets, send mouse input and take pictures.
 * InstallEnvironment() registers a test listener: its start handler builds the state in g_test,
 * its end handler takes everything down and compares the shared staged folders with their state at
 * the start. Fakes take queued answers and record what was asked, and a missing answer fails the
 * test. Lookup misses arrive through hooks and either fail the test or collect while an
 * ExpectMisses is alive. TreePath(), TreeFile() and Seams() refer to the running test only.
 */
#include "TreeCopy.h"
#include "UiHarness.h"

#include "AppPaths.h"
#include "AppStyle.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PasswordHash.h"
#include "PlaybackDataCenter.h"
#include "StoryageManager.h"
#include "ViewPane.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace ui {

namespace {

// The folders of a test's tree that are links to the copy the build stages
// (tests/support/CMakeLists.txt), rather than copied for every test.
const char *const kStagedFolders[] = {"Resources", "Language"};

QString StagedFolder(const char *name)
{
    return QStringLiteral(WD_UI_TREE_DIR "/") + QLatin1String(name);
}

// Every file and folder of the staged copy with its size and time of change,
// which a write, a new file or a removal through a test's links alters.
std::vector<std::string> StagedState()
{
    // Entries stay in the order the iterator yields them, unsorted, and OnTestEnd compares the two
    // lists position by position.
    std::vector<std::string> state;
    for (const char *name : kStagedFolders) {
        // The folder itself comes first, so adding or removing something directly in it shows in
        // its own time of change.
        QStringList paths{StagedFolder(name)};
        QDirIterator it(paths.front(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        for (const QString &path : paths) {
            struct stat st = {};
            const QByteArray native = QFile::encodeName(path);
            // lstat describes a link itself, not its target. An unreadable path still gets an
            // entry, so it shows up as a difference instead of dropping out of the list.
            if (::lstat(native.constData(), &st) != 0) {
                state.push_back(native.toStdString() + " cannot be read");
                continue;
            }
            state.push_back(native.toStdString() + " " + std::to_string(st.st_size) + " bytes, changed " +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
        }
    }
    return state;
}

// The memory of the device tree's rows made through the seam, which the next
// row deleted may leave to the next one made (ReuseNextDeletedRow). GUI
// thread.
struct RowMemory
{
    // Armed by ReuseNextDeletedRow() and cleared by the deletion that leaves its block.
    bool keepNext = false;
    // Raw memory of a row whose destructor has run, owned here until a new row takes it or Clear()
    // frees it.
    void *kept = nullptr;
    std::size_t size = 0;

    // Run at the end of each test, so that neither a kept block nor an unused request reaches the
    // next test.
    void Clear()
    {
        keepNext = false;
        if (kept)
            ::operator delete(std::exchange(kept, nullptr));
    }
};

RowMemory &RowMemoryOfTests()
{
    static RowMemory memory;
    return memory;
}

// Its own operator new and delete route the storage of a row through RowMemory. The virtual
// destructor of QTreeWidgetItem makes a delete through a base pointer come here too.
class ReusedRow final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    static void *operator new(std::size_t size)
    {
        RowMemory &memory = RowMemoryOfTests();
        // The block fits only a request of the same size. Exchanging the pointer for null hands it
        // out once.
        if (memory.kept && memory.size == size)
            return std::exchange(memory.kept, nullptr);
        return ::operator new(size);
    }
    static void operator delete(void *row, std::size_t size)
    {
        RowMemory &memory = RowMemoryOfTests();
        // One block is kept at a time: while one is waiting, a further deletion frees its memory
        // as usual and leaves keepNext armed.
        if (memory.keepNext && !memory.kept) {
            memory.keepNext = false;
            memory.kept = row;
            memory.size = size;
            return;
        }
        ::operator delete(row);
    }
};

// The state of the running test.
struct TestState
{
    // Declared first and so destroyed last: the folder is removed after the fakes are gone.
    QTemporaryDir tree;
    FakeSeams seams;
    std::vector<std::string> staged; // StagedState() as the test began
};
// Set from OnTestStart to the end of OnTestEnd, null otherwise.
std::unique_ptr<TestState> g_test;
// The palette before the first test styled the application.
QPalette g_plainPalette;

// Guards g_expecting and g_misses, as lookups may miss on any thread.
std::mutex g_missMutex;
// The number of ExpectMisses alive; above zero, misses are collected.
int g_expecting = 0;
QStringList g_misses;

// The inner block releases the lock before the failure is reported, so the test framework is not
// called with the mutex held.
void ReportMiss(const QString &what)
{
    {
        std::lock_guard<std::mutex> lock(g_missMutex);
        if (g_expecting > 0) {
            g_misses << what;
            return;
        }
    }
    ADD_FAILURE() << "lookup miss: " << what.toStdString();
}

// ExpectMisses::Misses() returns this whole sentence, so the key abc is listed as: no text for the
// key "abc".
void LanguageMiss(const QString &key)
{
    ReportMiss(QStringLiteral("no text for the key \"%1\"").arg(key));
}

void SkinMiss(const QString &fileName, const QString &key)
{
    ReportMiss(QStringLiteral("the skin file %1 lacks %2").arg(fileName, key));
}

using wdtest::CopyTree;

bool LinkStagedFolders(const QString &root)
{
    for (const char *name : kStagedFolders) {
        if (!QFile::link(StagedFolder(name), root + QLatin1Char('/') + QLatin1String(name)))
            return false;
    }
    return true;
}

// The language the tests run in: the test language, unless WD_UI_LANGUAGE
// names a staged one (the gallery's pictures are taken in English).
QString HarnessLanguage()
{
    const QString named = qEnvironmentVariable("WD_UI_LANGUAGE");
    return named.isEmpty() ? QStringLiteral("Test") : named;
}

void ResetSingletons()
{
    CInitLanguage::UnInstace();
    CGlobalAppData::UnInstance();
    CDataCenter::UnInstance();
    CPlaybackDataCenter::Uninstance();
    CStoryageManager::Uninstance();
}

// The seams hold a plain pointer to the fakes, so null must be installed before the test state
// that owns them is destroyed.
void InstallSeams(FakeSeams *seams)
{
    CSeams::SetMessageBox(seams);
    CSeams::SetMenu(seams);
    CSeams::SetFiles(seams);
    CSeams::SetClock(seams);
    CSeams::SetSound(seams);
    CSeams::SetDesktop(seams);
    CSeams::SetProcesses(seams);
    CSeams::SetThreads(seams);
    CSeams::SetCopyWatch(seams);
    CSeams::SetTreeRows(seams);
}

// Builds the run-time tree of one test and points the application at it.
class Environment : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_test = std::make_unique<TestState>();
        g_test->seams.now = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        const QString root = g_test->tree.path();
        // The steps stop at the first failure. Test.ini is looked for first because a symbolic
        // link can be made to a folder that does not exist.
        const bool made = g_test->tree.isValid() && QFileInfo(StagedFolder("Language") + "/Test.ini").isFile() &&
                          LinkStagedFolders(root) && QDir(root).mkpath(QStringLiteral("bin")) &&
                          QDir(root).mkpath(QStringLiteral("User"));
        // A failed assertion leaves this handler here, with staged still empty; OnTestEnd then
        // skips its comparison.
        ASSERT_TRUE(made) << "the tree of the interface tests (build the wd_ui_tree target, " WD_UI_TREE_DIR
                             ") cannot be linked into "
                          << root.toStdString();
        g_test->staged = StagedState();
        QFile config(root + QStringLiteral("/User/Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Basic]\nLanguage=" + HarnessLanguage().toUtf8() + "\n");
        // Closed before the language is initialised below, so that the text has left the file's
        // buffer by then.
        config.close();

        // No button held and the pointer away from where windows appear.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        QCursor::setPos(QPoint(799, 799));
        CAppPaths::SetAppDir(root + QStringLiteral("/bin"));
        // libViewPane finds its skin on its own, from the same folder.
        CViewPane::SetAppDir(root + QStringLiteral("/bin"));
        // Comes after both folders are set, so that instances made from here on find this test's
        // tree.
        ResetSingletons();
        CInitLanguage::Instance()->Init(QString());
        ASSERT_TRUE(CInitLanguage::Instance()->SetCurInterfaceSolution(QString())) << "no language " << HarnessLanguage().toStdString();
        CInitLanguage::SetMissHook(&LanguageMiss);
        CGlobalAppData::SetSkinMissHook(&SkinMiss);
        // The application's own style sheet and palette, as the program applies them.
        g_plainPalette = QApplication::palette();
        AppStyle::Apply(*qApp);
        InstallSeams(&g_test->seams);
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Widgets a test left behind, and rows deleted later, go first.
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->deleteLater();
        // No event loop runs between tests, so the deferred deletions are carried out here, while
        // the seams and singletons that destructors may use still stand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->setStyleSheet(QString());
        QApplication::setPalette(g_plainPalette);
        InstallSeams(nullptr);
        RowMemoryOfTests().Clear();
        CInitLanguage::SetMissHook(nullptr);
        CGlobalAppData::SetSkinMissHook(nullptr);
        ResetSingletons();
        CAppPaths::SetAppDir(QString());
        CViewPane::SetAppDir(QString());
        if (g_test && !g_test->staged.empty()) {
            const std::vector<std::string> now = StagedState();
            // Finds the first position where the lists differ, or the end of the shorter one. For
            // a file removed directly under Resources, the first difference is the entry of
            // Resources itself, whose time of change moved.
            const auto first = std::mismatch(g_test->staged.begin(), g_test->staged.end(), now.begin(), now.end());
            if (first.first != g_test->staged.end() || first.second != now.end())
                ADD_FAILURE() << "the test changed the staged tree all tests share through their links (call "
                                 "ui::OwnCopyOfTree() before changing Resources/ or Language/): "
                              << (first.first != g_test->staged.end() ? *first.first : "nothing") << " is now "
                              << (first.second != now.end() ? *first.second : "gone");
        }
        // Deletes the temporary tree and the fakes, which is possible only now that the seams are
        // uninstalled and the staged state has been compared.
        g_test.reset();
        std::lock_guard<std::mutex> lock(g_missMutex);
        g_expecting = 0;
        g_misses.clear();
    }
};

} // namespace

namespace {

// The handler that was in place before QuietMessages, which passes on to it every message it does
// not drop.
QtMessageHandler g_defaultMessages = nullptr;

// The offscreen platform says this for every top-level window it lays out.
void QuietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    g_defaultMessages(type, context, message);
}

} // namespace

// Call once, after the application object exists and before the tests run. The framework owns the
// appended listener and calls end handlers in reverse order, so failures added in OnTestEnd
// precede the default printer's result line.
void InstallEnvironment()
{
    g_defaultMessages = qInstallMessageHandler(&QuietMessages);
    SetNewPasswordHashRounds(kTestHashRounds);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Environment);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Only a note, since tests can run on another screen, but positions such as the parked pointer
    // at (799, 799) assume this size.
    if (screen && screen->geometry().size() != QSize(800, 800))
        std::fprintf(stderr, "note: the screen is %dx%d, not the offscreen 800x800\n", screen->geometry().width(),
                     screen->geometry().height());
}

QString TestText(const QString &key)
{
    // For the test language the text is built here without a lookup, so the expected value does
    // not depend on the code under test: the key OK gives OK between « and ».
    if (HarnessLanguage() != QLatin1String("Test"))
        return CInitLanguage::Instance()->ConvertString(key);
    return QStringLiteral("\u00AB%1\u00BB").arg(key);
}

QString TreePath()
{
    return g_test ? g_test->tree.path() : QString();
}

// For use inside a test: without one TreePath() is empty and the result would start at the root of
// the file system.
QString TreeFile(const QString &relative)
{
    return TreePath() + QLatin1Char('/') + relative;
}

bool OwnCopyOfTree()
{
    if (!g_test)
        return false;
    for (const char *name : kStagedFolders) {
        const QString path = TreeFile(QLatin1String(name));
        // Removing the path deletes the link, not the staged folder behind it. A folder already
        // copied is no link any more, so a second call leaves it and the test's changes alone.
        if (QFileInfo(path).isSymLink() && (!QFile::remove(path) || !CopyTree(StagedFolder(name), path)))
            return false;
    }
    return true;
}

void ReloadSkin()
{
    CGlobalAppData::UnInstance();
}

// A failed assertion returns from this function only; the calling test goes on with the failure
// recorded.
void UseLanguage(const QString &name)
{
    QFile config(TreeFile(QStringLiteral("User/Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("[Basic]\nLanguage=" + name.toUtf8() + "\n");
    config.close();
    CInitLanguage::UnInstace();
    CInitLanguage::Instance()->Init(QString());
    ASSERT_TRUE(CInitLanguage::Instance()->SetCurInterfaceSolution(QString()))
        << "no language " << name.toStdString();
}

ExpectMisses::ExpectMisses()
{
    std::lock_guard<std::mutex> lock(g_missMutex);
    // Only the outermost object clears the list. With two nested, the count goes 0, 1, 2 and the
    // inner one adds to the misses the outer one has collected.
    if (g_expecting++ == 0)
        g_misses.clear();
}

ExpectMisses::~ExpectMisses()
{
    std::lock_guard<std::mutex> lock(g_missMutex);
    --g_expecting;
}

// Returns a copy made under the lock, as other threads may still be adding misses.
QStringList ExpectMisses::Misses() const
{
    std::lock_guard<std::mutex> lock(g_missMutex);
    return g_misses;
}

// The reference is good until the running test ends; the next test has another object.
FakeSeams &Seams()
{
    static FakeSeams outside; // outside a test (never used by the harness's own tests)
    return g_test ? g_test->seams : outside;
}

// The dialog is not shown: its texts are read from the labels by object name, and the next queued
// answer becomes its result.
int FakeSeams::Exec(QDialog &dialog)
{
    Box box;
    if (const auto *text = dialog.findChild<QLabel *>(QStringLiteral("m_Tips")))
        box.text = text->text();
    if (const auto *bar = dialog.findChild<QWidget *>(QStringLiteral("titlebar")))
        if (const auto *title = bar->findChild<QLabel *>())
            box.title = title->text();
    const auto *cancel = dialog.findChild<QWidget *>(QStringLiteral("m_CancelBtn"));
    // isHidden() tells whether the button was hidden explicitly; isVisible() would be false for
    // every child of a dialog that is not shown.
    box.cancelShown = cancel && !cancel->isHidden();
    // Recorded before the answer is looked up, so an unanswered box is listed too.
    boxes.push_back(box);
    if (boxAnswers.empty()) {
        ADD_FAILURE() << "a message box no test answers: " << box.text.toStdString();
        return QDialog::Rejected;
    }
    const int answer = boxAnswers.front();
    boxAnswers.pop_front();
    // Lets callers that read result() see the answer. Unlike accept() or reject(), this emits no
    // signal.
    dialog.setResult(answer);
    return answer;
}

int ShownBoxes::Exec(QDialog &dialog)
{
    if (const auto *text = dialog.findChild<QLabel *>(QStringLiteral("m_Tips")))
        texts << text->text();
    // Queued before exec() and run by the dialog's own event loop. With the dialog as context, the
    // call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [this, &dialog] {
        if (QTest::qWaitForWindowExposed(&dialog)) {
            faults << pageaudit::Faults(dialog);
            if (look)
                look(dialog);
        } else {
            faults << QStringLiteral("the box is not shown");
        }
        // Reached on both branches, as exec() would not return otherwise.
        dialog.accept();
    });
    return dialog.exec();
}

// The menu does not open, and the chosen action is returned without being triggered. Only the
// menu's own actions are searched, not those of submenus.
QAction *FakeSeams::Exec(QMenu &menu, const QPoint &)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text();
    menus.push_back(texts);
    if (menuChoices.empty()) {
        ADD_FAILURE() << "a menu no test answers: " << texts.join(QStringLiteral(", ")).toStdString();
        return nullptr;
    }
    const QString choice = menuChoices.front();
    menuChoices.pop_front();
    // Must come before the search: an empty choice would match a separator, whose text is empty as
    // well.
    if (choice.isEmpty())
        return nullptr;
    for (QAction *action : menu.actions())
        if (action->text() == choice || action->objectName() == choice)
            return action;
    ADD_FAILURE() << "the menu has no action " << choice.toStdString() << ": "
                  << texts.join(QStringLiteral(", ")).toStdString();
    return nullptr;
}

// All three kinds of dialog draw on the one queue fileAnswers, so answers are queued in the order
// the dialogs come, whatever their kind.
QString FakeSeams::NextFile(const QString &kind, const QString &caption, const QString &dir,
                            const QString &filter)
{
    pickers.push_back({kind, caption, dir, filter});
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "a file dialog no test answers: " << caption.toStdString();
        return QString();
    }
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString FakeSeams::ExistingDirectory(QWidget *, const QString &caption, const QString &dir, QFileDialog::Options)
{
    return NextFile(QStringLiteral("directory"), caption, dir);
}

QString FakeSeams::OpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    return NextFile(QStringLiteral("open"), caption, dir, filter);
}

QString FakeSeams::SaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    return NextFile(QStringLiteral("save"), caption, dir, filter);
}

bool FakeSeams::Open(const QString &absolutePath)
{
    opened << absolutePath;
    return openSucceeds;
}

bool FakeSeams::StartDetached(const QString &program, const QStringList &arguments)
{
    // Program a with arguments b and c is recorded as the list a, b, c, also when the answer is
    // failure.
    started.push_back(QStringList{program} + arguments);
    return startSucceeds;
}

void FakeSeams::Start(std::function<void()> work)
{
    // The thread holds its own share of the counter and does not use this object, so it may
    // outlive the fakes.
    std::shared_ptr<std::atomic<int>> running = m_threadsRunning;
    // Counted before the thread exists, so ThreadsRunning() cannot read zero between this call and
    // the start of the work.
    ++*running;
    std::thread([running, work = std::move(work)] {
        work();
        --*running;
    }).detach();
}

void FakeSeams::WatchCopy(std::function<void(qint64 copied, qint64 size)> watch)
{
    std::lock_guard<std::mutex> lock(m_copyWatchMutex);
    m_copyWatch = std::move(watch);
}

void FakeSeams::Copied(qint64 copied, qint64 size)
{
    std::function<void(qint64, qint64)> watch;
    {
        // The watch is copied under the lock and called without it, so it may itself call
        // WatchCopy(). A call under way can therefore still be running after WatchCopy() has
        // replaced it.
        std::lock_guard<std::mutex> lock(m_copyWatchMutex);
        watch = m_copyWatch;
    }
    if (watch)
        watch(copied, size);
}

void FakeSeams::ReuseNextDeletedRow()
{
    RowMemoryOfTests().keepNext = true;
}

QTreeWidgetItem *FakeSeams::Make(const QStringList &texts)
{
    // The class's operator new may return the block of the last kept row here; the caller owns the
    // row.
    return new ReusedRow(texts);
}

// Each name is searched among all descendants of the object found before it, and root's own name
// is not considered. The first match is final: if a/b is asked for and the first a has no b, the
// result is null even if another a has one.
QObject *FindObject(const QObject *root, const QString &path)
{
    const QObject *at = root;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        if (!at)
            return nullptr;
        at = at->findChild<QObject *>(name);
    }
    return const_cast<QObject *>(at);
}

QObject *FindObjectAnywhere(const QString &path)
{
    const QString first = path.section(QLatin1Char('/'), 0, 0);
    const QString rest = path.section(QLatin1Char('/'), 1);
    // For dlg/m_Tips, a top-level widget named dlg is searched for m_Tips and decides the result,
    // even when that is null. Other top-level widgets are searched for the whole path.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == first)
            return rest.isEmpty() ? top : FindObject(top, rest);
        if (QObject *found = FindObject(top, path))
            return found;
    }
    return nullptr;
}

namespace {

// Changes pos from the widget's coordinates to those of its window. A window that has not been
// created yet has no handle, hence the rule that it must be shown.
QWindow *WindowOf(QWidget *widget, QPoint *pos)
{
    QWidget *top = widget->window();
    *pos = widget->mapTo(top, *pos);
    return top->windowHandle();
}

} // namespace

void Press(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    QWindow *window = WindowOf(widget, &pos);
    QTest::mousePress(window, button, {}, pos);
}

void Release(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    QWindow *window = WindowOf(widget, &pos);
    QTest::mouseRelease(window, button, {}, pos);
}

void Click(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    QWindow *window = WindowOf(widget, &pos);
    QTest::mouseClick(window, button, {}, pos);
}

void DoubleClick(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    QWindow *window = WindowOf(widget, &pos);
    QTest::mouseDClick(window, button, {}, pos);
}

void MoveTo(QWidget *widget, QPoint pos)
{
    // With a button held the move goes to the window of the given widget as a test event instead,
    // as part of a drag.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        // The platform's cursor: it also sends the enter and leave events
        // that hover handling needs.
        QCursor::setPos(widget->mapToGlobal(pos));
        QCoreApplication::processEvents();
        return;
    }
    QWindow *window = WindowOf(widget, &pos);
    QTest::mouseMove(window, pos);
}

bool ShowAt(QWidget &widget, int x, int y)
{
    // Moved before it is shown, so that it first appears at its place.
    widget.move(x, y);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

QImage Screenshot(QWidget &widget, const QString &folder, const QString &name)
{
    const QImage image = widget.grab().toImage();
    const QString dir = QStringLiteral(WD_BUILD_DIR "/") + folder;
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // EXPECT records the failure and goes on, so the caller gets the picture even when it cannot
    // be saved.
    EXPECT_TRUE(QDir().mkpath(dir) && image.save(path)) << path.toStdString() << " cannot be written";
    return image;
}

} // namespace ui
