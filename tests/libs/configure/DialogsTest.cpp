// The library's dialogs, language lookup and skin reading, in one program
// with the application's own dialogs of the same names: each behaves as its
// side expects (drag band, key handling) over the shared code; and the shared
// picture button as the library's skin configures it (enabled signal).
#include "ConfTestTree.h"
#include "MessageBoxFit.h"
#include "frame/MultiLanguage.h"
#include "ModalSeam.h"
#include "PageAudit.h"
#include "PictureButton.h"
#include "ProgramStyle.h"
#include "SkinParse.h"

// Both sides have headers of these names: each is named by its folder.
#include "../../../libs/configure/frame/TipsDlg.h"
#include "../../../libs/configure/frame/TitleDialog.h"

// The application's dialogs of the same class names.
#include "../../../app/controls/Seams.h"
#include "../../../app/controls/TipsDlg.h"
#include "../../../app/controls/TitleDialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Presses at (60, pressY), moves by 30 to the right and 20 down, and returns how far the window
// went: (30, 20) if the press took hold of it, (0, 0) if not.
template <typename Dialog>
QPoint DragFrom(Dialog &dialog, int pressY)
{
    dialog.resize(300, 200);
    dialog.move(100, 100);
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Read after the window is exposed, since showing it may place it elsewhere than at the
    // requested (100, 100).
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(60, pressY));
    QTest::mouseMove(&dialog, QPoint(90, pressY + 20));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(90, pressY + 20));
    return dialog.pos() - start;
}

// Answers a modal box by running a step on the shown dialog, then returning
// what the dialog ended with.
template <typename Base>
struct ConfStepRunner : Base {
    // May be empty; the dialog is then only shown and left open.
    std::function<void(QDialog &)> step;
    // Uses show() instead of a nested event loop, so the step runs straight through and a dialog
    // that ignores it can't block the test.
    int Exec(QDialog &dialog) override
    {
        // A value that neither accept (1) nor reject (0) sets, so an old result can't pass for an
        // answer.
        dialog.setResult(-1);
        dialog.show();
        if (step)
            step(dialog);
        // -1 means the step left the box open, which keeps an ignored key apart from a cancel,
        // whose result is 0.
        return dialog.isVisible() ? -1 : dialog.result();
    }
};

} // namespace

// Two classes of one name, told apart by namespace, are dragged from the same heights.
TEST(ConfDialogs, EachTitleDialogDragsFromItsOwnBand)
{
    // Heights on both sides of each edge: the library's band covers 0 to 22 and the application's
    // 0 to 49, so 23 and 49 move only the application's dialog and 50 moves neither.
    const struct {
        int pressY;
        bool libraryDrags;
        bool appDrags;
    } cases[] = {{0, true, true},   {22, true, true},   {23, false, true},
                 {49, false, true}, {50, false, false}, {60, false, false}};
    for (const auto &c : cases) {
        // New dialogs for each height, so no drag state or position carries over.
        wdconf::CTitleDialog library;
        CTitleDialog app;
        EXPECT_EQ(DragFrom(library, c.pressY), c.libraryDrags ? QPoint(30, 20) : QPoint()) << c.pressY;
        EXPECT_EQ(DragFrom(app, c.pressY), c.appDrags ? QPoint(30, 20) : QPoint()) << c.pressY;
    }
}

// Checks the bare dialog, its empty title at first and its content area without margins or
// spacing, and then the way its close slot ends exec().
TEST(ConfDialogs, LibraryTitleDialogIsFramelessAndCloseEndsExecWithZero)
{
    wdconf::CTitleDialog dialog;
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.title(), QString());
    dialog.setTitle(QStringLiteral("Weekly"));
    EXPECT_EQ(dialog.title(), QStringLiteral("Weekly"));
    EXPECT_EQ(dialog.contentLayout()->contentsMargins(), QMargins());
    EXPECT_EQ(dialog.contentLayout()->spacing(), 0);

    // Queued before exec() and run by its event loop; called directly, the slot would act before
    // the loop exists. Should it not close the dialog, exec() wouldn't return.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.slot_Closewindow(); });
    EXPECT_EQ(dialog.exec(), 0);
}

// Each side has its own runner, so a box that asked the wrong one would meet the wrong step.
TEST(ConfDialogs, MessageBoxesAnswerThroughTheirOwnSeamsAndKeys)
{
    ConfStepRunner<wdconf::IConfModalRunner> libraryRunner;
    ConfStepRunner<IModalRunner> appRunner;
    wdconf::SetConfModalRunner(&libraryRunner);
    CSeams::SetMessageBox(&appRunner);

    // The returned function keeps its own copy of the key code, since it runs after this call has
    // ended.
    const auto key = [](int code) {
        return [code](QDialog &dialog) { QTest::keyClick(&dialog, static_cast<Qt::Key>(code)); };
    };
    // The cast holds because the library's runner is given only library boxes in this test.
    const auto clickOk = [](QDialog &dialog) {
        static_cast<wdconf::TipsDlg &>(dialog).OkButton()->click();
    };
    const auto clickCancel = [](QDialog &dialog) {
        static_cast<wdconf::TipsDlg &>(dialog).CancelButton()->click();
    };
    // The library's box leaves keys to the dialog: Escape cancels. The
    // application's ignores it, so the box stays up.
    const struct {
        const char *name;
        std::function<void(QDialog &)> libraryStep;
        int library;
    } cases[] = {
        {"ok", clickOk, 1},
        {"cancel", clickCancel, 0},
        {"escape", key(Qt::Key_Escape), 0},
    };
    for (const auto &c : cases) {
        // A fresh box per case, so neither a result nor a hidden button is left over.
        wdconf::TipsDlg box;
        libraryRunner.step = c.libraryStep;
        EXPECT_EQ(box.ExecWithStyle(QStringLiteral("text"), QStringLiteral("Prompt"), false, wdconf::TIPS_WARNING),
                  c.library)
            << c.name;
        EXPECT_EQ(box.title(), QStringLiteral("Prompt"));
        EXPECT_TRUE(box.TextLabel()->wordWrap());
    }
    {
        TipsDlg box;
        // Expected to be ignored: the box is still visible after the key, so the runner reports -1
        // where the library's box gives 0.
        appRunner.step = key(Qt::Key_Escape);
        EXPECT_EQ(box.ExecWithStyle(QStringLiteral("text"), QString(), true, wdkit::TIPS_WARNING), -1);
    }
    {
        wdconf::TipsDlg box;
        // With no step the box stays open after ExecWithStyle(), so its buttons can be looked at.
        libraryRunner.step = nullptr;
        box.ExecWithStyle(QStringLiteral("text"), QString(), true, wdconf::TIPS_NO_ICON);
        // isHidden() tells that the button itself was hidden; isVisible() would also be false if
        // the window weren't shown.
        EXPECT_TRUE(box.CancelButton()->isHidden());
        box.hide();
    }
    // Both runners are locals, so the seams must let go of them before the test returns.
    wdconf::SetConfModalRunner(nullptr);
    CSeams::SetMessageBox(nullptr);
}

// The library's box takes the same form as the program's: it grows with its
// text, every line whole and clear of the buttons, and the box on the screen.
TEST(ConfDialogs, MessageBoxGrowsWithItsText)
{
    // As the program shows it: in the program's style, for this test only.
    const ProgramStyle style;
    // Without a style sheet the sizes measured below wouldn't be those of the program, so the test
    // stops here.
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    ConfStepRunner<wdconf::IConfModalRunner> runner;
    wdconf::SetConfModalRunner(&runner);
    for (const msgbox::FitCase &c : msgbox::FitCases()) {
        SCOPED_TRACE(c.what);
        bool looked = false;
        // A failed assertion in here leaves only the step. The box then stays open, Exec() returns
        // -1 and the comparison with 1 below fails too.
        runner.step = [&](QDialog &dialog) {
            looked = true;
            auto &box = static_cast<wdconf::TipsDlg &>(dialog);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            const QLabel *tips = box.TextLabel();
            // heightForWidth() is the height the wrapped text needs at the label's present width;
            // a lower label would cut off lines.
            EXPECT_GE(tips->height(), tips->heightForWidth(tips->width())) << "the text is cut";
            msgbox::ExpectFits(box, c);
            const QStringList faults = pageaudit::Faults(box);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            // Ends the box with 1, the value expected from ExecWithStyle().
            box.OkButton()->click();
        };
        wdconf::TipsDlg box;
        EXPECT_EQ(box.ExecWithStyle(c.message, QStringLiteral("Prompt"), false, wdconf::TIPS_WARNING), 1);
        // Proves that the runner was reached, so the checks inside the step did take place.
        EXPECT_TRUE(looked);
    }
    wdconf::SetConfModalRunner(nullptr);
}

// Gives each state a picture of its own colour and reads the state back from a drawn pixel.
TEST(ConfDialogs, PictureButtonRoutesTheEnabledStateThroughItsSignal)
{
    ConfTestTree tree;
    const char *const states[] = {"Normal", "Hover", "Click", "Disable"};
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 4; ++i) {
        const QString file = QStringLiteral("s%1.png").arg(i);
        // The red part tells the states apart: 10, 70, 130 and 190 for Normal, Hover, Click and
        // Disable.
        tree.WritePicture(QStringLiteral("Resources/buttons/") + file, QColor(10 + 60 * i, 100, 30));
        keys.emplace_back(QStringLiteral("Btn/") + QLatin1String(states[i]), file);
    }
    tree.WriteIni(QStringLiteral("Resources/buttons/PicSetting.Conf"), keys);

    CPictureButton button;
    button.resize(8, 8);
    tree.Skin()->SetBtnPicState(&button, QStringLiteral("Btn"), QStringLiteral("PicSetting.Conf"));
    QSignalSpy spy(&button, &CPictureButton::sig_enable);
    // Draws the button anew on each call and takes a pixel from the middle of its 8 by 8 area.
    const auto face = [&button] { return button.grab().toImage().pixelColor(4, 4); };
    EXPECT_EQ(face(), QColor(10, 100, 30));
    button.setEnabled(false);
    // An assertion, because the next line reads the first recorded signal.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    EXPECT_FALSE(button.isEnabled());
    // Red 190 is 10 + 60 * 3, the Disable picture.
    EXPECT_EQ(face(), QColor(190, 100, 30));
    button.setEnabled(true);
    // Enabling again sends one more signal, and the Normal picture returns.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(face(), QColor(10, 100, 30));
}

// The library's skin hands a checkable button a colour per state, the
// checked ones included; the shared button shows each state's own.
TEST(ConfDialogs, PictureButtonTakesEightColoursFromTheLibrarysSkin)
{
    ConfTestTree tree;
    // In the order of the ButtonState values: the loop at the end casts 0 to 7 to that type.
    const char *const states[] = {"Normal",      "Hover",      "Click",      "Disable",
                                  "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
    // Same order as the states above, and written to the file exactly as spelled here.
    const char *const fontKeys[] = {"FontNoraml",     "FontHover",       "FontClick",
                                    "FontDisable",    "FontCheckNormal", "FontCheckHover",
                                    "FontCheckClick", "FontCheckDisable"};
    std::vector<std::pair<QString, QString>> keys;
    for (int i = 0; i < 8; ++i) {
        const QString file = QStringLiteral("s%1.png").arg(i);
        tree.WritePicture(QStringLiteral("Resources/buttons/") + file, QColor(10 + 20 * i, 100, 30));
        keys.emplace_back(QStringLiteral("Btn/") + QLatin1String(states[i]), file);
        keys.emplace_back(QStringLiteral("Btn/") + QLatin1String(fontKeys[i]),
                          QStringLiteral("rgb(%1,0,0);").arg(i));
    }
    tree.WriteIni(QStringLiteral("Resources/buttons/PicSetting.Conf"), keys);

    CPictureButton button;
    // Set before the skin is applied, so that the button is given the checked states as well.
    button.setCheckable(true);
    button.resize(8, 8);
    tree.Skin()->SetBtnPicState(&button, QStringLiteral("Btn"), QStringLiteral("PicSetting.Conf"));
    for (int i = 0; i < 8; ++i) {
        // Puts the button into each state directly, without mouse or focus. The red part equals
        // the index, so a colour taken from another state is noticed.
        button.setBackGround(static_cast<CPictureButton::ButtonState>(i));
        EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("color:rgb(%1,0,0);").arg(i)))
            << i << " " << button.styleSheet().toStdString();
    }
}

// Runs one text through all three parsers, which share the colon format but differ in what they do
// with odd input.
TEST(ConfSkin, ParsersTable)
{
    // Three parts are needed: "12" and ":" give the default colour 10,10,10 and leave the margins
    // alone. An empty part counts as 0, and a missing fourth margin becomes 0, not 7. A colour
    // keeps only the low eight bits, so 300 becomes 300 - 256 = 44, while the margin stays 300.
    const struct {
        const char *text;
        QRgb colour;
        const char *style;
        int margins[4]; // from 7,7,7,7
    } cases[] = {
        {"1:2:3", qRgb(1, 2, 3), "rgb(1,2,3);", {1, 2, 3, 0}},
        {"1:2:3:4", qRgb(1, 2, 3), "rgb(1,2,3);", {1, 2, 3, 4}},
        {"", qRgb(10, 10, 10), "rgb(10,10,10);", {7, 7, 7, 7}},
        {"12", qRgb(10, 10, 10), "rgb(10,10,10);", {7, 7, 7, 7}},
        {":", qRgb(10, 10, 10), "rgb(10,10,10);", {7, 7, 7, 7}},
        {":5:6", qRgb(0, 5, 6), "rgb(0,5,6);", {0, 5, 6, 0}},
        {"300:0:255", qRgb(44, 0, 255), "rgb(44,0,255);", {300, 0, 255, 0}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(wdconf::ParaseQStringToQRgb(text), c.colour) << c.text;
        EXPECT_EQ(wdconf::ParaseQStringToQString(text), QLatin1String(c.style)) << c.text;
        // Starting from 7 shows whether a margin was written or left untouched, which a start at 0
        // would hide.
        int m[4] = {7, 7, 7, 7};
        wdconf::ParaseQStringToMargins(text, m[0], m[1], m[2], m[3]);
        EXPECT_TRUE(std::equal(m, m + 4, c.margins)) << c.text;
    }
}

// Writes the three settings files, then asks the skin for each kind of value: colours, style
// sheets, icon paths, button sheets and the side widget's size.
TEST(ConfSkin, StyleDataReadsItsKeys)
{
    ConfTestTree tree;
    tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                  {{QStringLiteral("Config_SEG/SideContentMargin"), QStringLiteral("1:2:3:4")},
                   {QStringLiteral("Config_SEG/SideWidth"), QStringLiteral("210")},
                   {QStringLiteral("BOLDER/bordercolor"), QStringLiteral("9:8:7")},
                   {QStringLiteral("RemoteConf/main_toolBtn"), QStringLiteral("QWidget{color:red;}")}});
    tree.WriteIni(QStringLiteral("Resources/icons/IconSetting.Conf"),
                  {{QStringLiteral("MainWnd/Warning_tip"), QStringLiteral("warn.png")}});
    tree.WriteIni(QStringLiteral("Resources/buttons/PicSetting.Conf"),
                  {{QStringLiteral("Cfg_channel_chk/Normal"), QStringLiteral("n.png")},
                   {QStringLiteral("Cfg_channel_chk/Hover"), QStringLiteral("h.png")},
                   {QStringLiteral("Cfg_channel_chk/Check"), QStringLiteral("c.png")},
                   {QStringLiteral("Cfg_channel_chk/Click"), QStringLiteral("k.png")},
                   {QStringLiteral("Cfg_channel_chk/Disable"), QStringLiteral("d.png")},
                   {QStringLiteral("Cfg_channel_chk/CheckDisable"), QStringLiteral("cd.png")},
                   {QStringLiteral("Cfg_channel_chk/FontNormal"), QStringLiteral("1:2:3")},
                   {QStringLiteral("Cfg_channel_chk/FontHover"), QStringLiteral("4:5:6")}});
    wdconf::CGlobalConfData *skin = tree.Skin();
    // The paths are static members, so they are copied only after Skin() has been called for this
    // tree.
    const QString icons = wdconf::CGlobalConfData::m_PicPath;
    const QString buttons = wdconf::CGlobalConfData::m_BtnPicPath;
    // With an empty path the comparisons below would still match, as both sides would lack the
    // same folder.
    ASSERT_FALSE(icons.isEmpty());
    EXPECT_EQ(skin->BorderColorText(), QStringLiteral("rgb(9,8,7);"));
    EXPECT_EQ(skin->GetUIStyleSheet(QStringLiteral("RemoteConf/main_toolBtn"), QStringLiteral("OEMStyle.conf")),
              QStringLiteral("QWidget{color:red;}"));
    EXPECT_EQ(skin->GetUIStyleSheet(QStringLiteral("RemoteConf/none"), QStringLiteral("OEMStyle.conf")), QString());
    EXPECT_EQ(skin->GetIconPath(QStringLiteral("Warning_tip"), QStringLiteral("MainWnd")), icons + QStringLiteral("/warn.png"));
    // An unknown icon name still gives the folder and a slash; only an empty name gives an empty
    // path.
    EXPECT_EQ(skin->GetIconPath(QStringLiteral("none"), QStringLiteral("MainWnd")), icons + QStringLiteral("/"));
    EXPECT_EQ(skin->GetIconPath(QString(), QStringLiteral("MainWnd")), QString());

    // With true the pressed state takes the Check picture, c.png; with false, checked further
    // down, it takes the Click one, k.png.
    const QString sheet = skin->GetBtnPicStyleSheet(QStringLiteral("Cfg_channel_chk"), true, QStringLiteral("PicSetting.Conf"));
    const QString b = buttons + QLatin1Char('/');
    // The pressed and checked states use the hover colour, the disabled ones the normal colour.
    // Each "%1" is replaced by the same folder, and "1:2:3" arrives as "rgb(1,2,3);".
    EXPECT_EQ(sheet,
              QStringLiteral(" QToolButton{background-image:url(%1n.png);color:rgb(1,2,3);}"
                             "QToolButton:hover{background-image:url(%1h.png);color:rgb(4,5,6);}"
                             "QToolButton:pressed{background-image:url(%1c.png);color:rgb(4,5,6);}"
                             "QToolButton:disabled{background-image:url(%1d.png);color:rgb(1,2,3);}"
                             "QToolButton:checked{background-image:url(%1c.png);color:rgb(4,5,6);}"
                             "QToolButton:checked:disabled{background-image:url(%1cd.png);color:rgb(1,2,3);}")
                  .arg(b));
    EXPECT_TRUE(skin->GetBtnPicStyleSheet(QStringLiteral("Cfg_channel_chk"), false, QStringLiteral("PicSetting.Conf"))
                    .contains(QStringLiteral("pressed{background-image:url(%1k.png)").arg(b)));

    QWidget side;
    QVBoxLayout layout(&side);
    skin->SetSideWidgetSizeMargin(&side, &layout);
    // Minimum and maximum are both 210, so the width is fixed.
    EXPECT_EQ(side.minimumWidth(), 210);
    EXPECT_EQ(side.maximumWidth(), 210);
    EXPECT_EQ(layout.contentsMargins(), QMargins(1, 2, 3, 4));
}

// Covers a tree with gaps: no icons folder, no border colour and a margin that can't be split.
TEST(ConfSkin, MissingFolderAndMarginWithoutColonLeaveDefaults)
{
    ConfTestTree tree;
    tree.WriteIni(QStringLiteral("Resources/OEMStyle.conf"),
                  {{QStringLiteral("Config_SEG/SideContentMargin"), QStringLiteral("5")}});
    // Removed before Skin() is called, so the skin finds no icon folder and its path stays empty.
    QDir(tree.Path(QStringLiteral("Resources/icons"))).removeRecursively();
    wdconf::CGlobalConfData *skin = tree.Skin();
    EXPECT_TRUE(wdconf::CGlobalConfData::m_PicPath.isEmpty());
    QWidget side;
    QVBoxLayout layout(&side);
    // Values other than 0, so it shows that the layout is written to: the unusable "5" ends in
    // margins of 0, not in the old 9.
    layout.setContentsMargins(9, 9, 9, 9);
    // A null widget is accepted, and the layout still gets its margins.
    skin->SetSideWidgetSizeMargin(nullptr, &layout);
    EXPECT_EQ(layout.contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(skin->BorderColorText(), QStringLiteral("rgb(10,10,10);"));
}

// The file name is kept for the whole process, so the test resets it before and after its own use.
TEST(ConfLanguage, FirstNonEmptyFileStaysAndMissingKeysShowThemselves)
{
    ConfTestTree tree;
    QFile first(tree.Path(QStringLiteral("first.lng")));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    // Has one usable entry and one with an empty value, which is to be treated like a missing one.
    first.write("[String]\nPrompt=Hinweis\nEmpty=\n");
    first.close();
    wdconf::ResetConfigureLanguageForTest();
    EXPECT_EQ(wdconf::CMultiLanguage::ConvertString(QStringLiteral("Prompt")), QStringLiteral("Prompt"));
    // An empty name doesn't take the place, so the next call can still set the file; the third
    // name then comes too late, and "Prompt" is still translated.
    wdconf::CMultiLanguage::SetIniFileName(QString());
    wdconf::CMultiLanguage::SetIniFileName(first.fileName());
    wdconf::CMultiLanguage::SetIniFileName(tree.Path(QStringLiteral("other.lng")));
    EXPECT_EQ(wdconf::CMultiLanguage::ConvertString(QStringLiteral("Prompt")), QStringLiteral("Hinweis"));
    EXPECT_EQ(wdconf::CMultiLanguage::ConvertString(QStringLiteral("Empty")), QStringLiteral("Empty"));
    EXPECT_EQ(wdconf::CMultiLanguage::ConvertString(QStringLiteral("Missing.Key")), QStringLiteral("Missing.Key"));
    // Lets go of the file, so later tests get their keys back untranslated.
    wdconf::ResetConfigureLanguageForTest();
}
