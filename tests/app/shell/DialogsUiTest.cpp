// The version dialog and the tip pop-up.

#include "GlobalAppData.h"
#include "TipMessageWidget.h"
#include "UiHarness.h"
#include "VersionDlg.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Takes the first QToolButton below the child named titlebar, so the close button must stay the
// first one there.
QToolButton *TitleCloseButton(QWidget *dialog)
{
    return ui::Find(dialog, QStringLiteral("titlebar"))->findChild<QToolButton *>();
}

// Shows the version text; once the dialog is up, drive acts on it. A dialog
// still open after 5 s is closed so that a failing test ends.
int ShowVersion(VersionDlg &dialog, const QString &text, const std::function<void()> &drive)
{
    // Queued before ShowVersionInfo, because the zero timer needs the event loop that runs while
    // the dialog is open; queued after that call it would come too late to drive anything.
    QTimer::singleShot(0, &dialog, [&dialog, drive] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        drive();
    });
    // The dialog is the timer's context object, so destroying it cancels the timer. The result -1
    // is neither Accepted (1) nor Rejected (0), so a dialog closed this way fails the caller's
    // check.
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
    dialog.ShowVersionInfo(text);
    return dialog.result();
}

} // namespace

TEST(VersionDlg, ShowsTheTextUnderTheTranslatedTitleUntilOk)
{
    VersionDlg dialog;
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    QLabel *info = ui::Find<QLabel>(&dialog, QStringLiteral("m_versionInfo"));
    QToolButton *ok = ui::Find<QToolButton>(&dialog, QStringLiteral("m_OKBtn"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(info->text(), QStringLiteral("tips"));
    EXPECT_EQ(ok->text(), ui::TestText(QStringLiteral("OK")));

    const QString text = QStringLiteral("Version 1.0\n\tBuild 42, a text long enough to wrap inside the label");
    const int result = ShowVersion(dialog, text, [&] {
        EXPECT_EQ(info->text(), text);
        EXPECT_TRUE(info->wordWrap());
        EXPECT_EQ(info->geometry(), QRect(90, 10, 231, 101));
        EXPECT_EQ(ok->geometry(), QRect(320, 120, 81, 31));
        // The text holds one newline and so fills two lines even unwrapped; only a height above
        // two lines shows that the label wrapped it at its width of 231.
        EXPECT_GT(info->heightForWidth(231), info->fontMetrics().height() * 2) << "wraps";
        const QLabel *title = ui::Find(&dialog, QStringLiteral("titlebar"))->findChild<QLabel *>();
        EXPECT_EQ(title->text(), ui::TestText(QStringLiteral("ZEB3 Version Information")));
        EXPECT_FALSE(ui::IsBlank(ui::Screenshot(dialog, QStringLiteral("gallery"), QStringLiteral("version-dialog"))));
        ui::Click(ok, QPoint(10, 10));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());

    // A fresh dialog, so the Accepted left in the first one cannot be mistaken for the answer to
    // the title bar's button.
    VersionDlg closed;
    EXPECT_EQ(ShowVersion(closed, QStringLiteral("v"), [&] { ui::Click(TitleCloseButton(&closed), QPoint(5, 5)); }),
              QDialog::Rejected);
}

namespace {

// A pop-up as the main window makes it: text set, moved to the bottom-right
// corner of the available area, shown. Its own timer is stopped: the test
// ticks it.
struct Tip
{
    // Owned here until the widget deletes itself on closing; the QPointer then turns null, and the
    // delete in the destructor does nothing.
    QPointer<CTipMessageWidget> tip = new CTipMessageWidget;
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    int closes = 0;
    // Stays -1 until finished is emitted, which tells a pop-up that is still open from one closed
    // with 0.
    int result = -1;
    explicit Tip(const QString &text = QStringLiteral("/rec/2024/cam1.avi"), bool expose = false)
    {
        QTimer *timer = tip->findChild<QTimer *>();
        EXPECT_TRUE(timer && timer->isActive());
        // At 100 ms a tick, 10 ticks stand for a second: the rise takes 20 ticks and the closing
        // comes at tick 60.
        EXPECT_EQ(timer->interval(), 100);
        timer->stop();
        // Both lambdas capture this without a context object. That holds because the widget never
        // outlives the Tip, whose destructor deletes it while the counters still exist.
        QObject::connect(tip.data(), &CTipMessageWidget::sig_TipMessageClose, [this] { ++closes; });
        QObject::connect(tip.data(), &QDialog::finished, [this](int r) { result = r; });
        tip->SetMessage(text);
        tip->move(area.bottomRight());
        if (expose) {
            // The tests that use the mouse need the pop-up within the screen, not starting at its
            // corner.
            EXPECT_TRUE(ui::ShowAt(*tip, area.right() - 300, area.bottom() - 200));
        } else {
            tip->show();
        }
    }
    ~Tip() { delete tip.data(); }
    void Ticks(int n)
    {
        // The pointer is checked before each tick, since the widget may have been deleted in
        // between.
        for (int i = 0; i < n && tip; ++i)
            tip->slot_TimerOut();
    }
    bool Gone()
    {
        // A widget with WA_DeleteOnClose is only scheduled for deletion when it closes. Asking for
        // DeferredDelete events by type carries the deletion out now, without returning to an
        // event loop, so read the widget's state before calling this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tip.isNull();
    }
    QTextEdit *Text() const { return ui::Find<QTextEdit>(tip, QStringLiteral("textEdit")); }
};

} // namespace

TEST(TipMessage, RisesATwentiethOfItsHeightATickForTwoSeconds)
{
    Tip t;
    const QSize size = t.tip->size();
    const int step = size.height() / 20;
    // With a step of 0 the position checks below would pass without any rise.
    ASSERT_GT(step, 0);
    for (int tick = 1; tick <= 20; ++tick) {
        t.Ticks(1);
        // The first tick already shifts the pop-up left by its full width; after that only y
        // changes, by one step a tick.
        EXPECT_EQ(t.tip->pos(), QPoint(t.area.right() - size.width(), t.area.bottom() - tick * step)) << tick;
    }
    // Risen by its height rounded down to a multiple of 20, then it stays.
    const QPoint top = t.tip->pos();
    // For example, a height of 115 gives a step of 5 and a final rise of 100.
    EXPECT_EQ(t.area.bottom() - top.y(), size.height() / 20 * 20);
    // Makes 50 ticks in all, short of the 60 at which the pop-up closes.
    t.Ticks(30);
    EXPECT_EQ(t.tip->pos(), top);
}

TEST(TipMessage, ClosesAfterSixSecondsUnlessThePointerRestsOnIt)
{
    {
        Tip t;
        t.Ticks(59);
        EXPECT_TRUE(t.tip->isVisible());
        EXPECT_EQ(t.closes, 0);
        t.Ticks(1);
        EXPECT_EQ(t.closes, 1);
        EXPECT_FALSE(t.tip->isVisible());
        // Running out of time ends with Accepted, while the close button and opening the folder
        // end with 0.
        EXPECT_EQ(t.result, QDialog::Accepted);
        EXPECT_TRUE(t.Gone());
    }
    {
        // The pointer enters at second 5 and leaves at second 9.
        Tip t;
        t.Ticks(50);
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(t.tip, &enter);
        // Tick 90 is well past the limit of 60, so only the pointer keeps the pop-up open.
        t.Ticks(40);
        EXPECT_TRUE(t.tip->isVisible());
        EXPECT_EQ(t.closes, 0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(t.tip, &leave);
        // One tick is enough after the pointer leaves: the time spent under it has counted, and
        // the six seconds do not start again.
        t.Ticks(1);
        EXPECT_EQ(t.closes, 1);
        EXPECT_TRUE(t.Gone());
    }
}

TEST(TipMessage, TheTextIsALinkToItsFolder)
{
    Tip t(QStringLiteral("/rec/2024/cam1.avi"), true);
    QTextEdit *text = t.Text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("/rec/2024/cam1.avi"));
    EXPECT_EQ(text->geometry(), QRect(0, 30, 300, 80));
    QTextCursor at(text->document());
    // charFormat describes the character before the cursor, so the cursor steps past the first one
    // to read its format.
    at.movePosition(QTextCursor::NextCharacter);
    EXPECT_TRUE(at.charFormat().fontUnderline());
    // The skin's highlighted text colour: a plain blue would not read on the
    // dark pop-up.
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(CGlobalAppData::Instance()->Skin().sideItemSelColor));
    EXPECT_EQ(at.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const QWidget *panel = ui::Find(t.tip, QStringLiteral("CTipMessageWidget"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->styleSheet().startsWith(QLatin1String("QWidget#CTipMessageWidget{border:1px;")));
    EXPECT_TRUE(t.tip->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(ui::IsBlank(ui::Screenshot(*t.tip, QStringLiteral("gallery"), QStringLiteral("tip-message"))));

    // Selecting a word with the mouse opens the folder and closes the pop-up.
    ui::DoubleClick(text->viewport(), QPoint(20, 8));
    EXPECT_EQ(ui::Seams().opened, QStringList{"/rec/2024"});
    EXPECT_TRUE(t.Gone());
}

TEST(TipMessage, FolderOfTheTextIsAlwaysAnAbsolutePath)
{
    // The text is cut at its last slash and made absolute against the current directory. Without a
    // slash the whole text is kept, so notes.txt opens as a path ending in notes.txt; a slash in
    // first place leaves the root.
    const struct {
        const char *text;
        QString opened;
    } cases[] = {
        {"notes.txt", QDir::current().absoluteFilePath(QStringLiteral("notes.txt"))},
        {"rec/a.avi", QDir::current().absoluteFilePath(QStringLiteral("rec"))},
        {"/a.avi", QStringLiteral("/")},
        {"/rec/", QStringLiteral("/rec")},
    };
    for (const auto &c : cases) {
        // The seam keeps adding to its list, so each case starts from an empty one.
        ui::Seams().opened.clear();
        Tip t(QLatin1String(c.text));
        t.tip->slot_OpenUrl();
        EXPECT_EQ(ui::Seams().opened, QStringList{c.opened}) << c.text;
        EXPECT_EQ(t.result, 0);
        EXPECT_TRUE(t.Gone());
    }
}

// A folder the desktop does not open is told once, in the program's box,
// naming the folder, after the notice has closed; one it opens is not.
TEST(TipMessage, AFolderTheDesktopDoesNotOpenIsToldOnce)
{
    // The failing case comes first, which leaves openSucceeds true when the loop ends.
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "the desktop opens it" : "the desktop does not open it");
        ui::Seams().opened.clear();
        ui::Seams().boxes.clear();
        ui::Seams().openSucceeds = opens;
        if (!opens)
            ui::Seams().boxAnswers = {QDialog::Accepted};
        Tip t(QStringLiteral("/rec/2024/cam1.avi"), true);
        ui::DoubleClick(t.Text()->viewport(), QPoint(20, 8));
        EXPECT_EQ(ui::Seams().opened, QStringList{"/rec/2024"});
        EXPECT_TRUE(t.Gone());
        // The box comes only after the click has returned, so the test waits for it.
        if (!opens)
            ASSERT_TRUE(QTest::qWaitFor([] { return !ui::Seams().boxes.empty(); }))
                << "the operator was not told";
        // Delivers what is still posted, so that a second box, or one after a successful opening,
        // would be seen by the checks below.
        QCoreApplication::sendPostedEvents();
        if (opens) {
            EXPECT_TRUE(ui::Seams().boxes.empty());
            continue;
        }
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(
            ui::Seams().boxes[0].text,
            ui::TestText(QStringLiteral("Tip.The desktop could not open the folder %1.")).arg("/rec/2024"));
        EXPECT_EQ(ui::Seams().boxes[0].title, ui::TestText(QStringLiteral("System.Prompt")));
    }
}

TEST(TipMessage, TheCloseButtonClosesAtOnce)
{
    Tip t(QStringLiteral("/rec/x.avi"), true);
    ui::Click(TitleCloseButton(t.tip), QPoint(5, 5));
    // The close signal is sent for the button as well as for the timeout.
    EXPECT_EQ(t.closes, 1);
    EXPECT_EQ(t.result, 0);
    EXPECT_TRUE(ui::Seams().opened.isEmpty());
    EXPECT_TRUE(t.Gone());
}
