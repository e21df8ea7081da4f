/*
 * Tests the frameless-style dialog base with its own title bar: dragging by the top band, the
 * close button, the title, and the look taken from skin files, then a message dialog built on the
 * same bar. Drag tests work on a dialog that is merely shown and compare window positions before
 * and after synthetic mouse events. Tests of exec queue their checks on a timer beforehand, since
 * exec blocks, with a second timer that ends a stuck dialog with -1. For the look, skin files are
 * written before the dialog is created, and the result is checked both as style text and as drawn
 * pixels.
 */
#include "MessageDialog.h"
#include "SkinFiles.h"
#include "TempAppTree.h"
#include "controls/TitleDialog.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QLabel *DialogTitleLabel(QDialog &dialog)
{
    return dialog.findChild<QFrame *>(QStringLiteral("titlebar"))->findChild<QLabel *>();
}

// Goes through the title bar, as the title lookup does, so tool buttons in a dialog's body cannot
// be picked up by mistake. A missing title bar is not handled.
QToolButton *CloseButton(QDialog &dialog)
{
    return dialog.findChild<QFrame *>(QStringLiteral("titlebar"))->findChild<QToolButton *>();
}

// A dialog shown at a known place on the offscreen screen.
struct ShownDialog {
    CTitleDialog dialog;
    ShownDialog()
    {
        dialog.resize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
};

} // namespace

// The title bar is only 23 pixels high, so the presses at 30 and 49 fall on the body and still
// drag. Row 50 is the first outside the band.
TEST(TitleDialog, DragsOnlyFromTheBandNearTheTop)
{
    const struct { int pressY; bool drags; } cases[] = {
        {2, true},    // title bar
        {30, true},   // top rows of the body
        {49, true},
        {50, false},
        {150, false},
    };
    for (const auto &c : cases) {
        ShownDialog shown;
        CTitleDialog &dialog = shown.dialog;
        // Positions are compared with this one, not with (100, 100), so the test does not depend
        // on where the window really landed.
        const QPoint start = dialog.pos();
        QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(60, c.pressY));
        QTest::mouseMove(&dialog, QPoint(90, c.pressY + 20));
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(90, c.pressY + 20));
        EXPECT_EQ(dialog.pos(), c.drags ? start + QPoint(30, 20) : start) << "press at y " << c.pressY;
    }
}

TEST(TitleDialog, OnlyTheLeftButtonStartsAndEndsADrag)
{
    ShownDialog shown;
    CTitleDialog &dialog = shown.dialog;
    const QPoint start = dialog.pos();

    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(60, 10));
    QTest::mouseMove(&dialog, QPoint(70, 10));
    EXPECT_EQ(dialog.pos(), start);
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(70, 10));

    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(60, 10));
    // A right click in the middle of a left drag must neither end it nor move its origin. The move
    // from (60, 10) to (70, 15) therefore still shifts the window by (10, 5).
    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(60, 10));
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(60, 10));
    QTest::mouseMove(&dialog, QPoint(70, 15));
    EXPECT_EQ(dialog.pos(), start + QPoint(10, 5));

    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(60, 10));
    // Read after the release, so that the next move is judged from where the window was dropped;
    // without a held button it must stay there.
    const QPoint dropped = dialog.pos();
    QTest::mouseMove(&dialog, QPoint(90, 40));
    EXPECT_EQ(dialog.pos(), dropped);
}

TEST(TitleDialog, CloseButtonEndsExecRejected)
{
    CTitleDialog dialog;
    dialog.setTitle(QStringLiteral("Title"));
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(DialogTitleLabel(dialog)->text(), QStringLiteral("Title"));
        QTest::mouseClick(CloseButton(dialog), Qt::LeftButton);
    });
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
    // Rejected is 0 and the fallback timer gives -1, so a close button that did nothing cannot
    // pass for one that works.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TitleDialog, HiddenCloseButtonLeavesTheTitleAlone)
{
    ShownDialog shown;
    CTitleDialog &dialog = shown.dialog;
    dialog.setTitle(QStringLiteral("Only the title"));
    dialog.ShowCloseBtn(false);
    QApplication::processEvents();
    // Hiding the button must not let the bar shrink; it keeps its height of 23 with only the title
    // in it.
    EXPECT_EQ(dialog.findChild<QFrame *>(QStringLiteral("titlebar"))->height(), 23);
    EXPECT_FALSE(CloseButton(dialog)->isVisible());
    EXPECT_TRUE(DialogTitleLabel(dialog)->isVisible());
    dialog.ShowCloseBtn(true);
    EXPECT_TRUE(CloseButton(dialog)->isVisible());
}

TEST(TitleDialog, TakesItsLookFromTheSkinFiles)
{
    {
        // The inner block ends the bare tree and its data before the second tree is set up. With
        // no skin files the border falls back to rgb(10,10,10) and the close button has no
        // picture.
        TempAppTree bare;
        ScopedAppData appData;
        CTitleDialog plain;
        EXPECT_TRUE(plain.styleSheet().contains(QLatin1String("border: 1px solid rgb(10,10,10);")));
        EXPECT_TRUE(CloseButton(plain)->icon().pixmap(16).isNull());
    }

    TempAppTree tree{"User", "Resources/icons"};
    ASSERT_TRUE(tree.isValid());
    // The border colour is stored with colons: "1:2:3" has to come out as rgb(1,2,3). The two
    // backgrounds are complete style declarations and are used as they stand.
    ASSERT_TRUE(WriteSkinFile(tree.filePath("Resources/OEMStyle.conf"),
                              {{"BOLDER/bordercolor", "1:2:3"},
                               {"MultiView/POP_BKGround", "background-color:rgb(4,5,6);"},
                               {"MultiView/TITLE_POPBKGround", "background-color:rgb(7,8,9);"}}));
    ASSERT_TRUE(WriteSkinFile(tree.filePath("Resources/icons/IconSetting.Conf"),
                              {{"MainWnd/close_gray", "close.png"}}));
    ASSERT_TRUE(WriteSkinPicture(tree.filePath("Resources/icons/close.png"), Qt::red, QSize(16, 16)));
    ScopedAppData appData;

    CTitleDialog dialog;
    // The whole text is compared, doubled semicolon included, so any change to how the sheet is
    // put together shows here.
    EXPECT_EQ(dialog.styleSheet().toStdString(),
              "QDialog#CTitleDialog{border: 1px solid rgb(1,2,3);;border-radius:1px;background-color:rgb(4,5,6);}");
    EXPECT_TRUE(dialog.findChild<QFrame *>(QStringLiteral("titlebar"))->styleSheet().contains(QLatin1String("background-color:rgb(7,8,9);")));
    // What the operator sees: the body frame's border and background, the title bar's background.
    dialog.resize(200, 120);
    const QImage shot = dialog.grab().toImage();
    // Column 0 at row 80 is the one pixel border beside the body, column 100 the body itself, and
    // row 2 lies inside the title bar. Three different colours keep them apart.
    EXPECT_EQ(QColor(shot.pixel(0, 80)), QColor(1, 2, 3));
    EXPECT_EQ(QColor(shot.pixel(100, 80)), QColor(4, 5, 6));
    EXPECT_EQ(QColor(shot.pixel(100, 2)), QColor(7, 8, 9));
    EXPECT_EQ(CloseButton(dialog)->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

TEST(MessageDialog, ShowsItsMessageWhileModal)
{
    CMessageDialog dialog;
    dialog.ShowCloseBtn(false);
    dialog.SetMessage(QStringLiteral("Waiting for the backup program to quit..."));
    QTimer::singleShot(0, &dialog, [&dialog] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto *label = dialog.findChild<QLabel *>(QStringLiteral("m_labelText"));
        // This assertion leaves only the lambda, so accept is not reached. The dialog then stays
        // up until the 5 s timer ends it with -1, and the Accepted check fails too.
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QStringLiteral("Waiting for the backup program to quit..."));
        EXPECT_EQ(label->geometry(), QRect(70, 10, 251, 71));
        EXPECT_FALSE(CloseButton(dialog)->isVisible());
        dialog.accept();
    });
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}
