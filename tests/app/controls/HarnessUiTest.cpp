// The user-interface harness itself: a fresh tree and fresh singletons per
// test, the test language, lookup misses failing the test, the seams, the
// finding and screenshot helpers.

#include "AppPaths.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "UiHarness.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Each of the two tests below expects none of the other's traces.
void FreshTreeAndState()
{
    // Called by two tests, this leaves a marker file behind and expects none on entry. Whichever
    // test runs second would find the first one's marker if they shared a tree.
    const QString marker = ui::TreeFile(QStringLiteral("User/marker"));
    EXPECT_FALSE(QFile::exists(marker));
    // Opening for writing creates the file; the temporary QFile closes it again at the end of the
    // statement, leaving it empty.
    QFile(marker).open(QIODevice::WriteOnly);
    EXPECT_EQ(CGlobalAppData::Instance()->activeWnd.load(), 0);
    // The same trap for the singleton: 5 is left behind, and the other test expects 0.
    CGlobalAppData::Instance()->activeWnd = 5;

    EXPECT_EQ(CAppPaths::AppDir(), ui::TreeFile(QStringLiteral("bin")));
    EXPECT_TRUE(QFile::exists(ui::TreeFile(QStringLiteral("Resources/OEMStyle.conf"))));
    EXPECT_TRUE(QFile::exists(ui::TreeFile(QStringLiteral("Resources/buttons/PicSetting.Conf"))));
    EXPECT_TRUE(QFile::exists(ui::TreeFile(QStringLiteral("Language/English.ini"))));
    // The test language puts a text's key between guillemets, so a caption that went through the
    // lookup can be told from one written straight into the code.
    EXPECT_EQ(CInitLanguage::Instance()->ConvertString(QStringLiteral("OK")), QStringLiteral("\u00ABOK\u00BB"));
    // TestText builds the same string without the lookup, which gives other tests their expected
    // value.
    EXPECT_EQ(ui::TestText(QStringLiteral("OK")), QStringLiteral("\u00ABOK\u00BB"));
}

} // namespace

TEST(Harness, EachTestHasAFreshTreeAndFreshSingletons)
{
    FreshTreeAndState();
}

// The second run of the same check gives the first one its meaning: alone, either test would pass
// without any reset between tests.
TEST(Harness, EachTestHasAFreshTreeAndFreshSingletonsAgain)
{
    FreshTreeAndState();
}

namespace {

// The files below a folder, by their paths relative to it.
QStringList FilesBelow(const QString &root)
{
    QStringList files;
    // Hidden files are asked for as well, since QDir::Files by itself leaves them out and a copy
    // lacking them would pass for complete.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted before two folders are compared. The
    // paths are relative for the same reason: "buttons/PicSetting.Conf" reads alike in both.
    files.sort();
    return files;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a text of its own, so that it is not mistaken for an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Resources/ and Language/ are the staged copy all tests share, until a test
// takes copies of its own: the same files, which it changes without touching
// the shared ones.
TEST(Harness, TheStagedFoldersAreSharedUntilATestTakesItsOwnCopy)
{
    // The link targets are noted before the test takes its copies, because afterwards the tree no
    // longer leads to the shared folders. Entry 0 is Resources and entry 1 is Language.
    QStringList shared;
    for (const QString &folder : {QStringLiteral("Resources"), QStringLiteral("Language")}) {
        const QFileInfo link(ui::TreeFile(folder));
        ASSERT_TRUE(link.isSymLink()) << folder.toStdString();
        shared << link.symLinkTarget();
    }
    const QString style = QStringLiteral("/OEMStyle.conf");
    // These are the shared file's bytes before any change, kept for the comparison after the
    // test's own copy has been written to.
    const QByteArray staged = FileBytes(shared[0] + style);
    ASSERT_FALSE(staged.isEmpty());

    ASSERT_TRUE(ui::OwnCopyOfTree());
    for (int i = 0; i < 2; ++i) {
        const QString own = ui::TreeFile(i == 0 ? QStringLiteral("Resources") : QStringLiteral("Language"));
        EXPECT_FALSE(QFileInfo(own).isSymLink()) << own.toStdString();
        EXPECT_EQ(FilesBelow(own), FilesBelow(shared[i]));
    }
    // Two empty folders would also compare equal above; a file known by name shows that the copy
    // has contents.
    EXPECT_TRUE(QFileInfo::exists(ui::TreeFile(QStringLiteral("Language/Test.ini"))));
    QFile ownStyle(ui::TreeFile(QStringLiteral("Resources") + style));
    // Append mode keeps the staged text in front, so the change ends up as the last bytes of the
    // file.
    ASSERT_TRUE(ownStyle.open(QIODevice::Append));
    const QByteArray change("\n[Changed]\nkey=1\n");
    ASSERT_EQ(ownStyle.write(change), change.size());
    // Closing flushes the buffered text to disk, where the checks below read it through another
    // QFile.
    ownStyle.close();
    EXPECT_EQ(FileBytes(shared[0] + style), staged);
    EXPECT_TRUE(ui::OwnCopyOfTree()) << "a second call keeps the copies";
    // Had the second call copied the folders again, the appended section would be gone.
    EXPECT_TRUE(FileBytes(ui::TreeFile(QStringLiteral("Resources") + style)).endsWith(change));
}

TEST(Harness, LookupMissesFailTheTest)
{
    // EXPECT_NONFATAL_FAILURE passes when its statement raises exactly one non-fatal failure
    // containing the given text. It thus proves both that a miss is reported and that the message
    // names the key.
    EXPECT_NONFATAL_FAILURE(CInitLanguage::Instance()->ConvertString(QStringLiteral("Tip.No such text")),
                            "no text for the key \"Tip.No such text\"");
    EXPECT_NONFATAL_FAILURE(
        CGlobalAppData::Instance()->GetIconPath(QStringLiteral("nothing"), QStringLiteral("MainWnd")),
        "IconSetting.Conf lacks MainWnd/nothing");
    EXPECT_NONFATAL_FAILURE(CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/MultiView/None"),
                                                                        QStringLiteral("OEMStyle.conf")),
                            "OEMStyle.conf lacks /MultiView/None");

    // While this object is in scope, misses are collected in it and do not fail the test.
    ui::ExpectMisses misses;
    CInitLanguage::Instance()->ConvertString(QStringLiteral("Tip.Expected"));
    int width = 0;
    int height = 0;
    CGlobalAppData::Instance()->GetBtnPicStyleSheet(QStringLiteral("NoGroup"), width, height, false, false,
                                                    QStringLiteral("PicSetting.Conf"));
    // One miss comes from the text and the other four from the picture group, whose first missing
    // key is Normal.
    EXPECT_EQ(misses.Misses().size(), 5);
    EXPECT_EQ(misses.Misses().value(0), QStringLiteral("no text for the key \"Tip.Expected\""));
    EXPECT_EQ(misses.Misses().value(1), QStringLiteral("the skin file PicSetting.Conf lacks NoGroup/Normal"));
}

TEST(Harness, MessageBoxesAreAnsweredByTheTest)
{
    // The answers are used up in order, one for each box: the first is accepted, the second
    // rejected.
    ui::Seams().boxAnswers = {QDialog::Accepted, QDialog::Rejected};
    TipsDlg first;
    EXPECT_EQ(first.ExecWithStyle(QStringLiteral("Delete it?"), QStringLiteral("Prompt"), false, wdkit::TIPS_WARNING),
              QDialog::Accepted);
    TipsDlg second;
    EXPECT_EQ(second.ExecWithStyle(QStringLiteral("Done."), QString(), true, wdkit::TIPS_NO_ICON), QDialog::Rejected);
    // Every box is recorded with what it showed. The count is asserted because the lines below
    // index the list.
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[0].text, QStringLiteral("Delete it?"));
    EXPECT_EQ(ui::Seams().boxes[0].title, QStringLiteral("Prompt"));
    // The third argument of ExecWithStyle works the other way round from cancelShown: false shows
    // the cancel button, true leaves it out.
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
    EXPECT_FALSE(ui::Seams().boxes[1].cancelShown);
    EXPECT_EQ(first.findChild<QToolButton *>(QStringLiteral("m_OKBtn"))->text(), ui::TestText(QStringLiteral("OK")));

    TipsDlg unexpected;
    // Both answers are spent by now, so a further box fails the test and its text appears in the
    // message.
    EXPECT_NONFATAL_FAILURE(unexpected.ExecWithStyle(QStringLiteral("Surprise"), QString(), true, wdkit::TIPS_WARNING),
                            "a message box no test answers: Surprise");
}

TEST(Harness, MenusPickersAndTheClockAnswerAsScripted)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Open"));
    QAction *remove = menu.addAction(QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("actionRemove"));
    // A choice names an entry by its object name. The empty second choice stands for a menu closed
    // without choosing, so Exec returns null.
    ui::Seams().menuChoices = {QStringLiteral("actionRemove"), QString()};
    EXPECT_EQ(CSeams::Menu().Exec(menu, QPoint(10, 10)), remove);
    EXPECT_EQ(CSeams::Menu().Exec(menu, QPoint(10, 10)), nullptr);
    EXPECT_EQ(ui::Seams().menus.size(), 2u);
    // The record holds the captions of the entries, not the object names the choices use.
    EXPECT_EQ(ui::Seams().menus[0], (QStringList{"Open", "Remove"}));

    ui::Seams().fileAnswers = {QStringLiteral("/tmp/a.avi")};
    EXPECT_EQ(CSeams::Files().OpenFileName(nullptr, QStringLiteral("Select"), QStringLiteral("/tmp"),
                                           QStringLiteral("*.avi")),
              QStringLiteral("/tmp/a.avi"));
    // The one scripted file name went to the open dialog, so the save dialog finds none left and
    // fails with its title.
    EXPECT_NONFATAL_FAILURE(CSeams::Files().SaveFileName(nullptr, QStringLiteral("Save"), QString(), QString()),
                            "a file dialog no test answers: Save");

    EXPECT_EQ(CSeams::Clock().Now(), QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    // Weekdays run from 1 for Monday to 7 for Sunday, as in QDate::dayOfWeek(). The scripted start
    // is a Monday, and the moment set below a Sunday, which must give 7 and not 0.
    EXPECT_EQ(CSeams::Clock().Weekday(), 1);
    ui::Seams().now = QDateTime(QDate(2024, 1, 7), QTime(23, 59, 59));
    EXPECT_EQ(CSeams::Clock().Weekday(), 7);

    CSeams::Sound().Play(QStringLiteral("/alarm.wav"));
    CSeams::Desktop().Open(QStringLiteral("/rec"));
    // The start is told to fail, yet the attempt is recorded all the same, with the program first
    // and its arguments after it.
    ui::Seams().startSucceeds = false;
    EXPECT_FALSE(CSeams::Processes().StartDetached(QStringLiteral("watchdesk"), {QStringLiteral("-Auto")}));
    EXPECT_EQ(ui::Seams().sounds, QStringList{"/alarm.wav"});
    EXPECT_EQ(ui::Seams().opened, QStringList{"/rec"});
    ASSERT_EQ(ui::Seams().started.size(), 1u);
    EXPECT_EQ(ui::Seams().started[0], (QStringList{"watchdesk", "-Auto"}));
}

TEST(Harness, TheRealImplementationsAreTheDefault)
{
    // Setting a seam to null puts the real implementation back, which the checks below recognise
    // by its running clock and by processes that really start or fail.
    CSeams::SetClock(nullptr);
    CSeams::SetProcesses(nullptr);
    const QDateTime before = QDateTime::currentDateTime();
    // Time may pass between the two readings, so only the order is checked.
    EXPECT_GE(CSeams::Clock().Now(), before);
    EXPECT_EQ(CSeams::Clock().Weekday(), CSeams::Clock().Now().date().dayOfWeek());
    EXPECT_TRUE(CSeams::Processes().StartDetached(QStringLiteral("/bin/true"), {}));
    EXPECT_FALSE(CSeams::Processes().StartDetached(QStringLiteral("/nonexistent/program"), {}));
}

TEST(Harness, FindsWidgetsByObjectNameAndTakesScreenshots)
{
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    auto *panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("panel"));
    auto *label = new QLabel(QStringLiteral("Hello"), panel);
    label->setObjectName(QStringLiteral("m_label"));
    window.resize(120, 40);
    ASSERT_TRUE(ui::ShowAt(window));

    // A path names the object names on the way down, parted by slashes. A bare name also finds a
    // widget deeper down, and a path that leads nowhere gives null.
    EXPECT_EQ(ui::Find<QLabel>(&window, QStringLiteral("panel/m_label")), label);
    EXPECT_EQ(ui::Find<QLabel>(&window, QStringLiteral("m_label")), label);
    EXPECT_EQ(ui::Find<QLabel>(&window, QStringLiteral("panel/none")), nullptr);
    // FindAnywhere needs no starting widget, so its path may begin with the window's own name.
    EXPECT_EQ(ui::FindAnywhere<QLabel>(QStringLiteral("window/panel/m_label")), label);
    EXPECT_EQ(ui::FindAnywhere<QLabel>(QStringLiteral("m_label")), label);

    const QImage shot = ui::Screenshot(window, QStringLiteral("harness"), QStringLiteral("hello"));
    EXPECT_FALSE(ui::IsBlank(shot));
    // The two names passed to Screenshot become the folder and the file name below the build
    // directory.
    EXPECT_TRUE(QFile::exists(QStringLiteral(WD_BUILD_DIR "/harness/hello.png")));
    QImage plain(10, 10, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it can count as a picture of one
    // colour.
    plain.fill(Qt::white);
    EXPECT_TRUE(ui::IsBlank(plain));
}
