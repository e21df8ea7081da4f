/*
 * Checks the message box through its real modal loop: what each key and button returns, which
 * kinds show the warning picture, how the title behaves over several runs, and where the button
 * texts and pictures come from. RunBox is the centre of it: it queues a callback that works the
 * box from inside ExecWithStyle and hands back the result. Tests that need skin or language files
 * write them into a temporary application tree first and only then create the dialog. The language
 * object is a singleton shared by the tests, so those that depend on it reset it themselves.
 */
#include "AppPaths.h"
#include "InitLanguage.h"
#include "SkinFiles.h"
#include "controls/TipsDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include "TempAppTree.h"
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Finds a widget by its object name and type. The callers use the result without a null check, so
// these names must stay equal to those in the dialog's form.
template <typename T>
T *Child(QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

QToolButton *OkButton(TipsDlg &dlg) { return Child<QToolButton>(dlg, "m_OKBtn"); }
QToolButton *CancelButton(TipsDlg &dlg) { return Child<QToolButton>(dlg, "m_CancelBtn"); }

// The search starts at the title bar because the dialog has other labels, such as m_Tips and
// m_lbPic, that a search from the top could return.
QLabel *TitleLabel(TipsDlg &dlg)
{
    return Child<QFrame>(dlg, "titlebar")->findChild<QLabel *>();
}

// Runs the box with ExecWithStyle; once it is up and active, `drive` acts on
// it as the operator would. A box still open after 5 s ends with -1.
int RunBox(TipsDlg &dlg, const QString &message, const QString &title, bool okOnly, wdkit::TIPSTYPE kind,
        const std::function<void()> &drive)
{
    // ExecWithStyle blocks, so the operator's part has to be queued before it. The zero timer
    // fires once the box's own event loop runs, and naming dlg as context cancels it if the dialog
    // is gone.
    QTimer::singleShot(0, &dlg, [&dlg, drive] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        drive();
    });
    // This timer is not stopped when the box closes, only when dlg is destroyed. A dialog used for
    // several runs must therefore finish them all within 5 s of the first.
    QTimer::singleShot(5000, &dlg, [&dlg] { dlg.done(-1); });
    return dlg.ExecWithStyle(message, title, okOnly, kind);
}

// The key goes to whatever widget has the focus, as a real one would, so Tab followed by Return
// tests the focus order too. The assertion leaves only this helper; the test goes on.
void Key(Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

// Creates missing folders first, because QImage::save does not. The file format follows from the
// suffix of the path.
bool SavePicture(const QString &path, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

enum Step { PressReturn, PressEnter, PressEscape, PressTab, ClickOk, ClickCancel, ClickClose };

} // namespace

TEST(TipsDlg, OperatorAnswers)
{
    const struct {
        const char *what;
        bool okOnly;
        std::vector<Step> steps;
        int result;
    } cases[] = {
        {"Return on the focused OK", true, {PressReturn}, QDialog::Accepted},
        {"Enter on the focused OK", false, {PressEnter}, QDialog::Accepted},
        {"Escape is ignored", true, {PressEscape, ClickOk}, QDialog::Accepted},
        {"close button", true, {ClickClose}, QDialog::Rejected},
        {"Tab to Cancel, then Return", false, {PressTab, PressReturn}, QDialog::Rejected},
        {"click Cancel", false, {ClickCancel}, QDialog::Rejected},
        {"click OK", false, {ClickOk}, QDialog::Accepted},
    };
    for (const auto &c : cases) {
        TipsDlg dlg;
        // Starts as true so that the cases without an Escape pass the check after the run.
        bool stillOpenAfterEscape = true;
        const int result = RunBox(dlg, QStringLiteral("Message"), QString(), c.okOnly, wdkit::TIPS_WARNING, [&] {
            EXPECT_EQ(CancelButton(dlg)->isVisible(), !c.okOnly) << c.what;
            EXPECT_TRUE(OkButton(dlg)->hasFocus()) << c.what;
            for (Step step : c.steps) {
                switch (step) {
                case PressReturn: Key(Qt::Key_Return); break;
                case PressEnter: Key(Qt::Key_Enter); break;
                case PressEscape:
                    Key(Qt::Key_Escape);
                    // Pending events are handled before looking, so a close that was merely queued
                    // would show up as a hidden box.
                    QApplication::processEvents();
                    stillOpenAfterEscape = dlg.isVisible();
                    break;
                case PressTab: Key(Qt::Key_Tab); break;
                case ClickOk: QTest::mouseClick(OkButton(dlg), Qt::LeftButton); break;
                case ClickCancel: QTest::mouseClick(CancelButton(dlg), Qt::LeftButton); break;
                case ClickClose:
                    QTest::mouseClick(Child<QFrame>(dlg, "titlebar")->findChild<QToolButton *>(), Qt::LeftButton);
                    break;
                }
            }
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_TRUE(stillOpenAfterEscape) << c.what;
    }
}

TEST(TipsDlg, IconOnlyForWarningKinds)
{
    TempAppTree tree{"User", "Resources/icons"};
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(WriteSkinFile(tree.filePath("Resources/icons/IconSetting.Conf"),
                              {{"MainWnd/Warning_tip", "warning.png"}}));
    ASSERT_TRUE(SavePicture(tree.filePath("Resources/icons/warning.png"), Qt::yellow, QSize(48, 48)));
    ScopedAppData appData;

    // The last value lies outside the named kinds and must behave like the one without an icon.
    for (wdkit::TIPSTYPE kind : {wdkit::TIPS_WARNING, wdkit::TIPS_WARNING_1, wdkit::TIPS_WARNING_2, wdkit::TIPS_NO_ICON, wdkit::TIPSTYPE(7)}) {
        TipsDlg dlg;
        RunBox(dlg, QStringLiteral("Message"), QString(), true, kind, [&] {
            const QLabel *picture = Child<QLabel>(dlg, "m_lbPic");
            // The comparison relies on the enumeration's order: the three warning kinds come
            // first, and everything above TIPS_WARNING_2 has no picture.
            EXPECT_EQ(picture->pixmap().isNull(), kind > wdkit::TIPS_WARNING_2) << kind;
            EXPECT_TRUE(picture->text().isEmpty()) << kind;
            dlg.accept();
        });
    }
}

TEST(TipsDlg, TitleIsReplacedOnlyByANonEmptyOne)
{
    // One dialog serves all three runs on purpose, since what is tested is the state that it keeps
    // between them.
    TipsDlg dlg;
    RunBox(dlg, QStringLiteral("First"), QString(), true, wdkit::TIPS_WARNING, [&] {
        EXPECT_EQ(TitleLabel(dlg)->text(), QString());
        dlg.accept();
    });
    RunBox(dlg, QStringLiteral("Second"), QStringLiteral("Prompt"), true, wdkit::TIPS_WARNING, [&] {
        EXPECT_EQ(TitleLabel(dlg)->text(), QStringLiteral("Prompt"));
        dlg.accept();
    });
    // A second run shows the same form again: the title stays, Cancel stays hidden.
    RunBox(dlg, QStringLiteral("Third"), QString(), false, wdkit::TIPS_WARNING, [&] {
        EXPECT_EQ(TitleLabel(dlg)->text(), QStringLiteral("Prompt"));
        EXPECT_FALSE(CancelButton(dlg)->isVisible());
        EXPECT_EQ(Child<QLabel>(dlg, "m_Tips")->text(), QStringLiteral("Third"));
        dlg.accept();
    });
}

TEST(TipsDlg, ButtonsShowTranslatedTextsAndResourcePictures)
{
    TempAppTree tmp{"User", "Language"};
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    // Each state has a colour of its own, so a single pixel tells which picture a button has
    // drawn.
    ASSERT_TRUE(SavePicture(root + "/Resources/buttons/sys_bdbtn_normal.png", QColor(255, 0, 0), QSize(100, 31)));
    ASSERT_TRUE(SavePicture(root + "/Resources/buttons/sys_bdbtn_hover.png", QColor(0, 255, 0), QSize(100, 31)));
    ASSERT_TRUE(SavePicture(root + "/Resources/buttons/sys_bdbtn_press.png", QColor(0, 0, 255), QSize(100, 31)));
    QFile language(root + "/Language/German.ini");
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write("[Info]\nLanguage=German\n[String]\nOK=Jawohl\nCancel=Abbrechen\n");
    // Closing writes the buffered text to disk; it has to be there before Init and the solution
    // are read further down.
    language.close();
    QFile config(root + "/User/Config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Basic]\nLanguage=German\n");
    config.close();

    // The working directory holds no pictures: they must come from Resources.
    CInitLanguage::UnInstace();
    CInitLanguage::Instance()->Init(QString());
    ASSERT_TRUE(CInitLanguage::Instance()->SetCurInterfaceSolution(QString()));

    TipsDlg dlg;
    EXPECT_EQ(OkButton(dlg)->text(), QStringLiteral("Jawohl"));
    EXPECT_EQ(CancelButton(dlg)->text(), QStringLiteral("Abbrechen"));
    RunBox(dlg, QStringLiteral("Message"), QString(), false, wdkit::TIPS_WARNING, [&] {
        // Sample a corner, away from the button text.
        const QImage focused = OkButton(dlg)->grab().toImage();
        const QImage plain = CancelButton(dlg)->grab().toImage();
        // OK holds the focus and is drawn with the hover picture, green; Cancel has none and shows
        // the normal one, red.
        EXPECT_EQ(QColor(focused.pixel(2, 2)), QColor(0, 255, 0));
        EXPECT_EQ(QColor(plain.pixel(2, 2)), QColor(255, 0, 0));
        dlg.accept();
    });
    // The singleton outlives this test, and without this a later dialog would get the German
    // texts.
    CInitLanguage::UnInstace();
}

TEST(TipsDlg, WithoutALanguageTheButtonsShowTheirKeys)
{
    // With no solution loaded there is nothing to translate with, so the lookup keys themselves
    // appear on the buttons.
    CInitLanguage::UnInstace();
    TipsDlg dlg;
    EXPECT_EQ(OkButton(dlg)->text(), QStringLiteral("OK"));
    EXPECT_EQ(CancelButton(dlg)->text(), QStringLiteral("Cancel"));
}
