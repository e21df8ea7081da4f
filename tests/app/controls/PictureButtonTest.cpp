/*
 * Checks which picture and text colour a CPictureButton shows while it is hovered, pressed,
 * checked, disabled and resized. The fixture writes one plain-coloured file per state, so the
 * colour found in the button's background tells which state is on show. The tests hand events
 * straight to the button and read the result back through Shown(), the style sheet or the size.
 * The last test takes pictures, text colours and size from a skin file instead, through
 * SetBtnPicState().
 */
#include "GlobalAppData.h"
#include "PictureButton.h"
#include "SkinFiles.h"
#include "StateColours.h"
#include "TempAppTree.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Eight one-colour pictures, state i in colour Colour(i).
const auto Colour = StateColour;

class PictureButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes Google Test skip the test body, so no test runs against
        // missing pictures.
        ASSERT_TRUE(m_dir.isValid());
        for (int i = 0; i < 8; ++i) {
            // The position in the list is the state number, so the order of appending matters. The
            // skin test copies the files under these same names.
            m_pictures << m_dir.filePath(QStringLiteral("state%1.png").arg(i));
            // 8 by 8 is smaller than the buttons in the tests, so a picture that was not scaled
            // can be told from one that was.
            ASSERT_TRUE(WriteSkinPicture(m_pictures.last(), Colour(i), QSize(8, 8)));
        }
    }

    // The state whose picture fills the button's background, or -1.
    static int Shown(const CPictureButton &button) { return StateShown(button); }

    static void Enter(CPictureButton &button)
    {
        // The event is made by hand and delivered at once by sendEvent(), so the result does not
        // depend on where the real pointer is.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &event);
    }

    static void Leave(CPictureButton &button)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&button, &event);
    }

    // Press and release hit the same point inside the button, which Qt needs to count them as a
    // click and toggle a checkable button.
    static void Click(CPictureButton &button)
    {
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    // Google Test builds a new fixture for each test, and this folder is deleted with it, so
    // pictures do not carry over between tests.
    QTemporaryDir m_dir;
    QStringList m_pictures;
};

} // namespace

TEST_F(PictureButtonTest, CheckableButtonFollowsHoverClicksAndLeaving)
{
    CPictureButton button;
    button.resize(40, 20);
    button.setCheckable(true);
    button.setStatePictures(m_pictures);
    EXPECT_EQ(Shown(button), CPictureButton::State_Normal);

    // The rows share one button, and each starts from the state the row before left, so they
    // cannot be reordered or run alone. For example, "click unchecks" expects Hover and unchecked
    // only because "release checks" had checked the button and "enter again" had put the pointer
    // on it.
    const struct {
        const char *step;
        std::function<void(CPictureButton &)> act;
        int shown;
        bool checked;
    } steps[] = {
        {"enter", Enter, CPictureButton::State_Hover, false},
        {"press",
         [](CPictureButton &b) { QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
         CPictureButton::State_Hover, false},
        {"release checks",
         [](CPictureButton &b) { QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
         CPictureButton::State_CheckHover, true},
        {"leave", Leave, CPictureButton::State_CheckNormal, true},
        {"enter again", Enter, CPictureButton::State_CheckHover, true},
        {"click unchecks", Click, CPictureButton::State_Hover, false},
        {"leave again", Leave, CPictureButton::State_Normal, false},
        {"press and leave",
         [](CPictureButton &b) {
             // No release follows, so the check mark stays off, and the press picture is what
             // remains after leaving. The button is still held down afterwards, which is why this
             // row stands last.
             Enter(b);
             QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
             Leave(b);
         },
         CPictureButton::State_Click, false},
    };
    for (const auto &step : steps) {
        step.act(button);
        EXPECT_EQ(Shown(button), step.shown) << step.step;
        EXPECT_EQ(button.isChecked(), step.checked) << step.step;
    }
}

TEST_F(PictureButtonTest, DisabledPictureHoldsUntilEnabled)
{
    for (bool checked : {false, true}) {
        CPictureButton button;
        button.resize(40, 20);
        // Qt sends a resize event at once only to a visible widget; a hidden one gets it when it
        // is shown. The resize further down needs it at once.
        button.show();
        button.setCheckable(true);
        button.setChecked(checked);
        button.setStatePictures(m_pictures);
        const int disabled = checked ? CPictureButton::State_CheckDisable : CPictureButton::State_Disable;
        button.setEnabled(false);
        EXPECT_EQ(Shown(button), disabled) << checked;
        // None of these three events may replace the disabled picture. The release comes without a
        // press before it.
        Enter(button);
        Leave(button);
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(Shown(button), disabled) << checked;
        // Puts the wrong picture on the disabled button on purpose, so that the resize has
        // something to correct.
        button.setBackGround(CPictureButton::State_Normal);
        // The width has to differ from 40, since setting the same size again causes no resize
        // event.
        button.resize(50, 20);
        EXPECT_EQ(Shown(button), disabled) << "a resize shows the disabled picture again";
        button.setEnabled(true);
        EXPECT_EQ(Shown(button), checked ? CPictureButton::State_CheckNormal : CPictureButton::State_Normal);
    }
}

TEST_F(PictureButtonTest, DisabledParentShowsOnlyAfterAResize)
{
    QWidget parent;
    auto *button = new CPictureButton(&parent);
    button->resize(40, 20);
    parent.show();
    button->setStatePictures(m_pictures);
    // The child becomes disabled through its parent, without a call of its own setEnabled(). The
    // test fixes that its picture stays Normal until the next resize.
    parent.setEnabled(false);
    EXPECT_EQ(Shown(*button), CPictureButton::State_Normal);
    button->resize(44, 20);
    EXPECT_EQ(Shown(*button), CPictureButton::State_Disable);
}

TEST_F(PictureButtonTest, PictureIsScaledToTheButtonAndShortListsAreIgnored)
{
    CPictureButton button;
    button.resize(40, 20);
    button.show();
    button.setStatePictures(m_pictures);
    button.resize(64, 30);
    // The texture has the button's new size, 64 by 30, and not the 8 by 8 of the file.
    EXPECT_EQ(button.palette().brush(QPalette::Active, button.backgroundRole()).texture().size(),
              QSize(64, 30));
    // 8 is the first number past the eight states 0 to 7. The Normal picture has to survive it.
    button.setBackGround(CPictureButton::ButtonState(8));
    EXPECT_EQ(Shown(button), CPictureButton::State_Normal) << "a state above 7 only repaints";

    CPictureButton shortList;
    // Three pictures are too few for eight states, so the whole list is refused and even Hover
    // shows none of them: Shown() gives -1.
    QStringList three = m_pictures.mid(0, 3);
    shortList.setStatePictures(three);
    shortList.setBackGround(CPictureButton::State_Hover);
    EXPECT_EQ(Shown(shortList), -1);
}

TEST_F(PictureButtonTest, TextColourOfTheStateCheckedFacesUseThePressColour)
{
    CPictureButton button;
    button.resize(40, 20);
    button.setCheckable(true);
    button.setStatePictures(m_pictures);
    // The order is normal, hover, press, disable. Each text ends in its own semicolon, because it
    // is pasted into the style rule as it is.
    QStringList fonts = {"rgb(1,1,1);", "rgb(2,2,2);", "rgb(3,3,3);", "rgb(4,4,4);"};
    button.setStateFonts(fonts);
    EXPECT_TRUE(button.styleSheet().isEmpty()) << "colours apply from the next change";
    const struct {
        CPictureButton::ButtonState state;
        const char *colour;
    } rows[] = {
        {CPictureButton::State_Normal, "rgb(1,1,1);"},
        {CPictureButton::State_Hover, "rgb(2,2,2);"},
        {CPictureButton::State_Click, "rgb(3,3,3);"},
        {CPictureButton::State_Disable, "rgb(4,4,4);"},
        {CPictureButton::State_CheckNormal, "rgb(3,3,3);"},
        {CPictureButton::State_CheckHover, "rgb(3,3,3);"},
        {CPictureButton::State_CheckClick, "rgb(3,3,3);"},
        {CPictureButton::State_CheckDisable, "rgb(3,3,3);"},
    };
    // setBackGround() is what writes the style sheet: Hover, for instance, gives "QToolButton{
    // border:0px;}QToolButton{color:rgb(2,2,2);}". CheckDisable takes the third colour, not the
    // fourth.
    for (const auto &row : rows) {
        button.setBackGround(row.state);
        EXPECT_EQ(
            button.styleSheet(),
            QStringLiteral("QToolButton{ border:0px;}QToolButton{color:%1}").arg(QLatin1String(row.colour)))
            << row.state;
    }
}

TEST_F(PictureButtonTest, SkinGivesPicturesFontsAndSize)
{
    TempAppTree tree{"User", "Resources/buttons"};
    ASSERT_TRUE(tree.isValid());
    std::vector<std::pair<QString, QString>> keys;
    const char *names[] = {"Normal",      "Hover",      "Click",      "Disable",
                           "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
    for (int i = 0; i < 8; ++i) {
        // Both groups name the same eight pictures, so they differ only in their size and font
        // keys.
        for (const char *group : {"Sized", "Tall"})
            keys.emplace_back(QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(names[i])),
                              QStringLiteral("state%1.png").arg(i));
        ASSERT_TRUE(QFile::copy(m_pictures[i],
                                tree.filePath(QStringLiteral("Resources/buttons/state%1.png").arg(i))));
    }
    keys.emplace_back("Sized/size", "30:18");
    keys.emplace_back("Sized/FontNormal", "255:0:0");
    // 300 does not fit a colour byte and comes out as 300 - 256 = 44, which the style sheet check
    // below expects.
    keys.emplace_back("Sized/FontPress", "0:0:300");
    keys.emplace_back("Tall/size", "0:30");
    ASSERT_TRUE(WriteSkinFile(tree.filePath("Resources/buttons/PicSetting.Conf"), keys));
    ScopedAppData appData;

    CPictureButton plain;
    plain.resize(20, 20);
    appData->SetBtnPicState(&plain, QStringLiteral("Sized"), QStringLiteral("PicSetting.Conf"));
    // Equal minimum and maximum sizes pin the button to 30 by 18, whatever size it had before.
    EXPECT_EQ(plain.minimumSize(), QSize(30, 18));
    EXPECT_EQ(plain.maximumSize(), QSize(30, 18));
    // Qt ignores setChecked() on a button that is not checkable, so the request for CheckNormal
    // leaves the Normal picture in place.
    plain.setChecked(true);
    plain.setBackGround(CPictureButton::State_CheckNormal);
    EXPECT_EQ(Shown(plain), CPictureButton::State_Normal) << "a plain button has no checked pictures";
    plain.setBackGround(CPictureButton::State_Click);
    EXPECT_EQ(plain.styleSheet(), QStringLiteral("QToolButton{ border:0px;}QToolButton{color:rgb(0,0,44);}"));

    CPictureButton checkable;
    checkable.setCheckable(true);
    checkable.resize(20, 20);
    appData->SetBtnPicState(&checkable, QStringLiteral("Tall"), QStringLiteral("PicSetting.Conf"));
    EXPECT_EQ(checkable.size(), QSize(20, 20)) << "a size of 0:30 is left alone";
    checkable.setChecked(true);
    EXPECT_EQ(Shown(checkable), CPictureButton::State_CheckNormal);
    EXPECT_TRUE(checkable.styleSheet().isEmpty()) << "no FontNormal: the fonts are left alone";
}
