// The skin's picture buttons: state pictures through mouse, check and
// enable changes, font colours, style-sheet mode, and the icon button.

#include "PaneTestUtil.h"
#include "PictureIcon.h"
#include "StateColours.h"
#include "VideoPicButton.h"

#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The index is the state number the tests compare with, and it also names the picture: state 2,
// Click, is s2.png. The checked states repeat the order of the first four at an offset of 4, so
// CheckClick is 6. Reordering the names would shift the expected numbers throughout the tests.
const char *const kKeys[] = {"Normal",      "Hover",      "Click",      "Disable",
                             "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};

// State i's picture is one colour.
const auto Colour = StateColour;

class PicButtonTest : public ::testing::Test {
protected:
    // Writes three groups into one settings file. All has eight pictures, Plain stops after state
    // 3, and Fonts has a single picture but four text colours. A failed ASSERT here ends SetUp,
    // and the test body is then not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_tree.isValid());
        std::vector<std::pair<QString, QString>> keys;
        for (int i = 0; i < 8; ++i) {
            const QString file = QStringLiteral("s%1.png").arg(i);
            // The files are 8 x 8 while the buttons are 24 x 24, so a texture of the button's size
            // can come only from scaling.
            ASSERT_TRUE(
                m_tree.WritePicture(QStringLiteral("Resources/buttons/") + file, Colour(i), QSize(8, 8)));
            keys.emplace_back(QStringLiteral("All/") + QLatin1String(kKeys[i]), file);
            if (i < 4)
                keys.emplace_back(QStringLiteral("Plain/") + QLatin1String(kKeys[i]), file);
        }
        keys.emplace_back(QStringLiteral("Fonts/Normal"), QStringLiteral("s0.png"));
        keys.emplace_back(QStringLiteral("Fonts/FontNormal"), QStringLiteral("#000001"));
        keys.emplace_back(QStringLiteral("Fonts/FontHover"), QStringLiteral("#000002"));
        keys.emplace_back(QStringLiteral("Fonts/FontClick"), QStringLiteral("#000003"));
        keys.emplace_back(QStringLiteral("Fonts/FontDisable"), QStringLiteral("#000004"));
        // The file has to exist before a test calls Button(), which hands its name to the new
        // button.
        ASSERT_TRUE(m_tree.WriteIni(QStringLiteral("Resources/buttons/PicSetting.Conf"), keys));
        m_host.resize(100, 60);
        m_host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }

    // A shown button of 24 x 24 with the pictures of group.
    CVideoPicButton *Button(const char *group, bool checkable, bool styleSheetMode = false)
    {
        // The host is the parent and deletes the button, so the tests keep a plain pointer and
        // free nothing.
        auto *button = new CVideoPicButton(&m_host);
        // Size and checkable flag are set before the pictures, because the tests expect the first
        // picture to be there, at the button's size, as soon as Button() returns.
        button->setGeometry(10, 10, 24, 24);
        button->setCheckable(checkable);
        button->show();
        button->SetBtnPicState(QLatin1String(group), styleSheetMode, false,
                               QStringLiteral("PicSetting.Conf"));
        return button;
    }

    // The state whose picture fills the button's background, or -1.
    static int Shown(const CVideoPicButton *button) { return StateShown(*button); }

    // The absolute, cleaned path, spelled as the style sheet is expected to spell it.
    QString Picture(int state) const
    {
        return m_tree.path(QStringLiteral("Resources/buttons/s%1.png").arg(state));
    }

    // Declared before the host, so destroyed after it: the buttons are gone before the tree resets
    // the skin and removes its files.
    PaneSkinTree m_tree;
    QWidget m_host;
};

} // namespace

// Walks through the four unchecked states: 0 at rest, 1 under the mouse, 2 pressed, 3 disabled.
TEST_F(PicButtonTest, PlainButtonFollowsTheMouseAndItsEnabledState)
{
    CVideoPicButton *button = Button("Plain", false);
    EXPECT_EQ(Shown(button), 0);
    EXPECT_EQ(button->palette().brush(QPalette::Active, button->backgroundRole()).texture().size(),
              QSize(24, 24))
        << "scaled to the button";
    SendEnter(button);
    EXPECT_EQ(Shown(button), 1);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(button), 2);
    // Released with the mouse still over the button, so it goes back to hover (1) and not to
    // normal (0).
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(button), 1);
    SendLeave(button);
    EXPECT_EQ(Shown(button), 0);
    button->setEnabled(false);
    EXPECT_EQ(Shown(button), 3);
    SendEnter(button);
    EXPECT_EQ(Shown(button), 3) << "no hover while disabled";
    // The enter event sent while the button was disabled leaves no trace: enabling gives the
    // normal picture, not hover.
    button->setEnabled(true);
    EXPECT_EQ(Shown(button), 0);

    // Dragged out while pressed: the pressed picture stays.
    SendEnter(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    SendLeave(button);
    EXPECT_EQ(Shown(button), 2);
    // The same release gave hover further up. The leave event in between makes the difference, so
    // the button now falls back to normal.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(button), 0);
}

// Checking moves the button to the second half of the pictures. A click that checks ends on 6 (4 +
// 2), leaving gives 4, entering again 5, and disabling 7.
TEST_F(PicButtonTest, CheckableButtonShowsTheCheckedPictures)
{
    CVideoPicButton *button = Button("All", true);
    EXPECT_EQ(Shown(button), 0);
    SendEnter(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(button->isChecked());
    EXPECT_EQ(Shown(button), 6) << "checked click until the mouse leaves";
    SendLeave(button);
    EXPECT_EQ(Shown(button), 4);
    SendEnter(button);
    EXPECT_EQ(Shown(button), 5);
    // The second click unchecks, and the button shows the click picture of the unchecked half, 2
    // rather than 6, until the mouse leaves.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(button->isChecked());
    EXPECT_EQ(Shown(button), 2);
    SendLeave(button);
    EXPECT_EQ(Shown(button), 0);
    button->setChecked(true);
    EXPECT_EQ(Shown(button), 6) << "a programmatic check shows the same";
    button->setEnabled(false);
    EXPECT_EQ(Shown(button), 7);
    // A new size needs the picture scaled anew. That must keep the current state and not fall back
    // to the normal picture.
    button->resize(30, 30);
    EXPECT_EQ(Shown(button), 7);
}

TEST_F(PicButtonTest, FourPicturesGiveCheckedStatesNone)
{
    CVideoPicButton *button = Button("Plain", true);
    SendEnter(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(button->isChecked());
    EXPECT_EQ(Shown(button), 1) << "the checked states have no picture, the last one stays";
    // Leaving a checked button asks for state 4, which a list of four (0 to 3) does not hold, so
    // even the hover picture stays.
    SendLeave(button);
    EXPECT_EQ(Shown(button), 1);
}

TEST_F(PicButtonTest, FontColoursReplaceTheStyleSheetInPaletteMode)
{
    CVideoPicButton *plain = Button("Plain", false);
    plain->setStyleSheet(QStringLiteral("QToolButton{border:0px;}"));
    SendEnter(plain);
    EXPECT_EQ(plain->styleSheet(), QStringLiteral("QToolButton{border:0px;}"))
        << "no fonts: the owner's sheet stays";

    // The colours are read after the first picture is shown.
    CVideoPicButton *button = Button("Fonts", false);
    EXPECT_TRUE(button->styleSheet().isEmpty());
    // Fonts has no hover or click picture, yet the colour still changes: the text colour of a
    // state does not depend on a picture for it.
    SendEnter(button);
    EXPECT_EQ(button->styleSheet(), QStringLiteral("QToolButton{ color:#000002}"));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->styleSheet(), QStringLiteral("QToolButton{ color:#000003}"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    button->setEnabled(false);
    EXPECT_EQ(button->styleSheet(), QStringLiteral("QToolButton{ color:#000004}"));
}

TEST_F(PicButtonTest, StyleSheetModeNamesThePictureOfTheState)
{
    // The mode is taken after the first picture is shown (as a brush).
    CVideoPicButton *button = Button("All", true, true);
    EXPECT_EQ(Shown(button), 0);
    EXPECT_TRUE(button->styleSheet().isEmpty());
    SendEnter(button);
    EXPECT_EQ(button->styleSheet(),
              QStringLiteral("QToolButton{background-image:url(") + Picture(1) + QStringLiteral(")}"));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->styleSheet(),
              QStringLiteral("QToolButton{background-image:url(") + Picture(6) + QStringLiteral(")}"));

    // Four colours serve eight states. After the leave event the button is in state 4, the checked
    // form of state 0, and takes the first colour, red. The colour stands before the picture in
    // the sheet.
    button->setStateFonts(
        {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("gray")});
    SendLeave(button);
    EXPECT_EQ(button->styleSheet(),
              QStringLiteral("QToolButton{ color:red;background-image:url(") + Picture(4) +
                  QStringLiteral(")}"));
}

// The first button never gets SetBtnPicState, so neither events nor a direct setBackGround may
// touch its palette or style sheet.
TEST_F(PicButtonTest, WithoutPicturesStatesChangeNothing)
{
    auto *button = new CVideoPicButton(&m_host);
    button->setGeometry(10, 10, 24, 24);
    button->show();
    const QBrush before = button->palette().brush(QPalette::Active, button->backgroundRole());
    SendEnter(button);
    button->setBackGround(CVideoPicButton::State_Click);
    button->setEnabled(false);
    EXPECT_EQ(button->palette().brush(QPalette::Active, button->backgroundRole()), before);
    EXPECT_TRUE(button->styleSheet().isEmpty());

    CVideoPicButton *plain = Button("Plain", false);
    plain->setBackGround(CVideoPicButton::State_CheckClick);
    EXPECT_EQ(Shown(plain), 0) << "a state the list does not hold";
}

TEST_F(PicButtonTest, IconButtonTakesThePictureSizeOrNone)
{
    // Width and height differ, so a swapped size would be noticed.
    ASSERT_TRUE(m_tree.WritePicture(QStringLiteral("Resources/icons/stop.png"), Qt::red, QSize(12, 10)));
    ASSERT_TRUE(
        m_tree.WriteIni(QStringLiteral("Resources/icons/IconSetting.Conf"), {{"ViewPane/stop", "stop.png"}}));
    // On the stack with the host as parent: it is destroyed at the end of the test, before the
    // host, and takes itself off the host's list of children.
    CPictureIcon icon(&m_host);
    icon.setPicIcon(QStringLiteral("stop"), false, QStringLiteral("IconSetting.Conf"));
    EXPECT_EQ(icon.iconSize(), QSize(12, 10));
    EXPECT_FALSE(icon.icon().isNull());

    // The settings file has no key for this name. The button must drop the earlier picture and its
    // size instead of keeping them.
    icon.setPicIcon(QStringLiteral("audio"), false, QStringLiteral("IconSetting.Conf"));
    EXPECT_EQ(icon.iconSize(), QSize(0, 0));
    EXPECT_TRUE(icon.icon().isNull());

    // With true as second argument the picture is named in the style sheet as a background image.
    icon.setPicIcon(QStringLiteral("stop"), true, QStringLiteral("IconSetting.Conf"));
    EXPECT_EQ(icon.styleSheet(),
              QStringLiteral("QToolButton{background-image:url(") +
                  m_tree.path(QStringLiteral("Resources/icons/stop.png")) + QStringLiteral(")}"));
}
