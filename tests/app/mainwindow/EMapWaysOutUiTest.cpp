// The e-map editor's unsaved change at every way out of it, through the whole
// program: the Business list, a return from another tab, logout, restart,
// quit and a close of the window. Each asks once, before any other question,
// with the tab drawn selected that belongs to the page shown; Yes keeps the
// maps across a restart, No leaves map.info byte for byte and drops them,
// whatever the editor showed: a map, none, or an added one still loading.

#include "AppTree.h"
#include "BusManagePage.h"
#include "EMapEditPage.h"
#include "EditMapSources.h"
#include "MapInfoFile.h"
#include "MapScene.h"
#include "MapView.h"
#include "MonitorTaskList.h"
#include "MyApplication.h"
#include "MyToolBox.h"
#include "OperatorPicture.h"
#include "PictureButton.h"
#include "PictureReadOrder.h"
#include "RunWithWindow.h"
#include "SpoiltPlace.h"
#include "SystemManagePage.h"
#include "ToolBoxItem.h"
#include "ui_EditMapSources.h"
#include "ui_EMapEditPage.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace apptest;

namespace {

const char *const kMainTabs[] = {"tabpage_Monitor",   "tabpage_PlayBack",       "tabpage_PersonnelManage",
                                 "tabpage_DevManage", "tabpage_BusinessManage", "tabpage_SystemManage"};

enum class Way { BusinessList, ReturnFromLive, Logout, Restart, Quit, WindowClosed };

// What the editor shows when it asks. Two maps are added after the saved
// one; unless the saved map is shown, the second is still being read then.
enum class Shown { SavedMap, Nothing, AddedStillLoading };

struct WayOut
{
    Way way;
    // The answer to the map question.
    bool yes;
    // No to the way's own question too (logout, restart, quit): the program
    // stays open with what the editor holds.
    bool wayDeclined;
    Shown shown;
};

bool HasOwnQuestion(Way way)
{
    return way == Way::Logout || way == Way::Restart || way == Way::Quit;
}

std::string RowName(const WayOut &row)
{
    static const char *const ways[] = {"BusinessList", "ReturnFromLive", "Logout",
                                       "Restart",      "Quit",           "WindowClosed"};
    static const char *const shown[] = {"", "NothingShown", "AddedStillLoadingShown"};
    return std::string(ways[static_cast<int>(row.way)]) + (row.yes ? "Yes" : "No")
        + (row.wayDeclined ? "WayDeclined" : "") + shown[static_cast<int>(row.shown)];
}

std::string WayName(const ::testing::TestParamInfo<WayOut> &info)
{
    return RowName(info.param);
}

void PrintTo(const WayOut &row, std::ostream *out)
{
    *out << RowName(row);
}

// At every way out: Yes and No with a saved map shown, the way going on; No
// with nothing shown and with an added map shown while it loads, the way's
// own question declined where it has one; and that with a saved map shown.
std::vector<WayOut> WaysOut()
{
    std::vector<WayOut> rows;
    for (const Way way :
         {Way::BusinessList, Way::ReturnFromLive, Way::Logout, Way::Restart, Way::Quit, Way::WindowClosed}) {
        const bool declined = HasOwnQuestion(way);
        rows.push_back({way, true, false, Shown::SavedMap});
        rows.push_back({way, false, false, Shown::SavedMap});
        if (declined)
            rows.push_back({way, false, true, Shown::SavedMap});
        for (const Shown shown : {Shown::Nothing, Shown::AddedStillLoading})
            rows.push_back({way, false, declined, shown});
    }
    return rows;
}

QString T(const char *key)
{
    return ui::TestText(QString::fromUtf8(key));
}

const char *const kMapQuestion = "Tip.The map setting has changed,do you want to save now?";

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every box the program runs, answered by the test's seam, with what the
// window draws and shows as it comes.
class WatchedBoxes : public IModalRunner
{
public:
    struct Seen
    {
        QString text;
        QStringList checkedTabs;
        QWidget *page = nullptr;
    };
    std::vector<Seen> seen;
    // Runs once, while the first e-map question is open.
    std::function<void()> whileMapAsked;

    int Exec(QDialog &dialog) override
    {
        Seen box;
        if (const auto *label = dialog.findChild<QLabel *>(QStringLiteral("m_Tips")))
            box.text = label->text();
        if (g_mainDlg) {
            for (const char *tab : kMainTabs)
                if (ui::Find<QToolButton>(g_mainDlg, QString::fromLatin1(tab))->isChecked())
                    box.checkedTabs << QString::fromLatin1(tab);
            box.page = g_mainDlg->CurrentPage();
        }
        seen.push_back(box);
        if (box.text == T(kMapQuestion) && whileMapAsked) {
            const std::function<void()> during = std::move(whileMapAsked);
            whileMapAsked = nullptr;
            during();
        }
        return ui::Seams().Exec(dialog);
    }
};

class EMapWayOut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_TRUE(m_pictures.isValid());
        for (const char *name : {"floor1.png", "floor2.png", "floor3.png"}) {
            QImage plan(400, 300, QImage::Format_RGB32);
            plan.fill(QColor(90, 110, 80));
            ASSERT_TRUE(plan.save(m_pictures.filePath(QString::fromLatin1(name))));
        }
        CSeams::SetMessageBox(&m_boxes);
    }
    void TearDown() override { CSeams::SetMessageBox(&ui::Seams()); }

    // One run of the program, logged in by itself; act runs once its window
    // shows and must end the run, or returns false to end it as failed.
    static int Run(const std::function<bool()> &act)
    {
        bool acted = false;
        const int code = RunAsAdminActingOnTheWindow(
            [&] {
                if (!act())
                    QCoreApplication::exit(-1);
            },
            &acted);
        EXPECT_TRUE(acted) << "the window did not show";
        return code;
    }

    static void Click(QAbstractButton *button) { ui::Click(button, button->rect().center()); }
    static void ClickTab(const char *tab) { Click(ui::Find<QToolButton>(g_mainDlg, QString::fromLatin1(tab))); }
    static void ClickClose() { Click(ui::Find<CPictureButton>(g_mainDlg, QStringLiteral("closeBtn"))); }

    static bool PicturesRead()
    {
        if (!WaitFor([] { return OperatorPicture::ReadsPending() == 0; }, 120000))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

    // The Business tab with its e-map entry open; null on a failure.
    static CEMapEditPage *OpenEditor()
    {
        ClickTab("tabpage_BusinessManage");
        auto *page = g_mainDlg->findChild<CBusManagePage *>();
        if (!page)
            return nullptr;
        for (int i = 0; page->pageType(i) >= 0; ++i)
            if (page->pageType(i) == CBusManagePage::TOOL_EMAP)
                page->toolBox()->setCurrentItem(i);
        return page->emapPage() && page->emapPage()->isVisible() ? page->emapPage() : nullptr;
    }

    // Adds a map the way the operator does: browse, name, OK.
    void AddMap(CEMapEditPage *editor, const char *picture, const char *name)
    {
        editor->setSourceDialogRunner([&](CEditMapSources &dialog) {
            ui::Seams().fileAnswers.push_back(m_pictures.filePath(QString::fromLatin1(picture)));
            dialog.form()->browse->click();
            dialog.form()->mapName->setText(QString::fromUtf8(name));
            dialog.form()->ok->click();
            return dialog.result();
        });
        editor->form()->newMapSource->click();
    }

    static QStringList Listed(CEMapEditPage *editor)
    {
        QStringList names;
        const QListWidget *list = editor->form()->mapSourceList;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    QTemporaryDir m_pictures;
    WatchedBoxes m_boxes;
};

class EMapWaysOut : public EMapWayOut, public ::testing::WithParamInterface<WayOut>
{
protected:
    // Where the map question is asked: the tab drawn selected and the page
    // shown.
    struct Asked
    {
        QString tab;
        QWidget *page = nullptr;
    };

    // A saved map (shown or not), then two unsaved adds, the editor showing
    // what the row says; saved holds map.info as the first Save wrote it, and
    // held the reads of the pictures added last where the row says. Null on
    // a failure.
    CEMapEditPage *StageTheChange(const WayOut &row, QString &mapInfo, QByteArray &saved,
                                  std::optional<wdtest::PictureReadOrder> &held)
    {
        CEMapEditPage *editor = OpenEditor();
        if (!editor) {
            ADD_FAILURE() << "no e-map editor";
            return nullptr;
        }
        AddMap(editor, "floor1.png", "Floor 1");
        QListWidget *list = editor->form()->mapSourceList;
        if (!PicturesRead() || list->count() != 1) {
            ADD_FAILURE() << "the first map is not listed";
            return nullptr;
        }
        if (row.shown == Shown::SavedMap)
            emit list->itemActivated(list->item(0));
        editor->form()->saveBtn->click();
        mapInfo = CMapInfoFile::DefaultPath();
        saved = ReadFile(mapInfo);
        AddMap(editor, "floor2.png", "Floor 2");
        if (row.shown != Shown::SavedMap) {
            if (!PicturesRead())
                return nullptr;
            held.emplace();
        }
        AddMap(editor, "floor3.png", "Floor 3");
        if (row.shown == Shown::AddedStillLoading)
            emit list->itemActivated(list->item(2));
        if ((row.shown == Shown::SavedMap && !PicturesRead()) || !editor->isMapChanged()
            || Listed(editor).size() != 3) {
            ADD_FAILURE() << "the adds are not listed and marked";
            return nullptr;
        }
        const CMapScene *scene = editor->mapView()->currentScene();
        const int shownBefore[] = {10001, 0, 10003};
        if ((scene ? scene->m_nMapId : 0) != shownBefore[static_cast<int>(row.shown)]
            || (scene && scene->isLoading() != (row.shown == Shown::AddedStillLoading))) {
            ADD_FAILURE() << "the editor does not show what the row says";
            return nullptr;
        }
        return editor;
    }

    // The row's way out, taken with the editor's change unsaved.
    Asked TakeTheWayOut(const WayOut &row)
    {
        switch (row.way) {
        case Way::BusinessList:
            return ByTheBusinessList();
        case Way::ReturnFromLive:
            return ByReturningFromLive();
        case Way::Logout:
            return ByLogout(row.wayDeclined);
        case Way::Restart:
            return ByRestart(row.wayDeclined);
        case Way::Quit:
            return ByQuit(row.wayDeclined);
        case Way::WindowClosed:
            return ByClosingTheWindow();
        }
        return {};
    }

    // A guard: this way asked before, and recovered on No.
    static Asked ByTheBusinessList()
    {
        auto *business = g_mainDlg->findChild<CBusManagePage *>();
        for (CToolBoxItem *header : business->toolBox()->findChildren<CToolBoxItem *>())
            if (header->widget() == business->taskList())
                Click(header);
        return {QStringLiteral("tabpage_BusinessManage"), business};
    }

    Asked ByReturningFromLive()
    {
        auto *business = g_mainDlg->findChild<CBusManagePage *>();
        ClickTab("tabpage_Monitor");
        // The tab activated again while the question is open asks nothing
        // more.
        m_boxes.whileMapAsked = [] {
            ui::Find<QToolButton>(g_mainDlg, QStringLiteral("tabpage_BusinessManage"))->click();
        };
        ClickTab("tabpage_BusinessManage");
        return {QStringLiteral("tabpage_BusinessManage"), business};
    }

    static Asked ByLogout(bool declined)
    {
        auto *business = g_mainDlg->findChild<CBusManagePage *>();
        ui::Seams().boxAnswers.push_back(declined ? 0 : 1);
        ui::Seams().menuChoices = {T("LoginOut")};
        Click(ui::Find<CPictureButton>(g_mainDlg, QStringLiteral("m_KeyMenu")));
        return {QStringLiteral("tabpage_BusinessManage"), business};
    }

    static Asked ByRestart(bool declined)
    {
        {
            // The test language's own name has no text.
            ui::ExpectMisses misses;
            ClickTab("tabpage_SystemManage");
        }
        auto *settings = g_mainDlg->findChild<CSystemManagePage *>();
        ui::Seams().boxAnswers.push_back(declined ? 0 : 1);
        Click(ui::Find<QToolButton>(settings, QStringLiteral("m_btnRestart")));
        return {QStringLiteral("tabpage_SystemManage"), settings};
    }

    static Asked ByQuit(bool declined)
    {
        ClickTab("tabpage_Monitor");
        const Asked asked{QStringLiteral("tabpage_Monitor"), g_mainDlg->CurrentPage()};
        ui::Seams().boxAnswers.push_back(declined ? 0 : 1);
        ClickClose();
        return asked;
    }

    static Asked ByClosingTheWindow()
    {
        ClickTab("tabpage_Monitor");
        const Asked asked{QStringLiteral("tabpage_Monitor"), g_mainDlg->CurrentPage()};
        g_mainDlg->close();
        return asked;
    }
};

// No, whatever the editor shows, brings it back to map.info: where the
// program stays open (a way that does not end it, or one whose own question
// is then declined) the editor lists the saved map alone, shows the saved map
// it showed or none, a Save there leaves map.info byte for byte, and the next
// way out asks nothing about the map. Guards among the No rows: a saved map
// or an added one shown, which went back to the file before too, and a
// closed window or a way going on, which ends the program whatever the
// editor holds.
TEST_P(EMapWaysOut, AsksOnceBeforeAnyOtherQuestionUnderTheTabOfThePageShown)
{
    const WayOut row = GetParam();
    const bool stays = row.way == Way::BusinessList || row.way == Way::ReturnFromLive || row.wayDeclined;
    QString mapInfo;
    QByteArray saved;
    QByteArray savedAgain;
    QStringList listedAfter;
    int shownAfter = -1;
    bool markedAfter = true;
    QString tabAsked;
    QWidget *pageAsked = nullptr;
    // Holds the reads of the pictures added last until the way out has run.
    std::optional<wdtest::PictureReadOrder> held;
    const int code = Run([&] {
        CEMapEditPage *editor = StageTheChange(row, mapInfo, saved, held);
        if (!editor)
            return false;
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {row.yes ? 1 : 0};
        const Asked asked = TakeTheWayOut(row);
        tabAsked = asked.tab;
        pageAsked = asked.page;
        held.reset();
        if (!stays) {
            if (g_mainDlg && g_mainDlg->isVisible()) {
                ADD_FAILURE() << "the way out did not end the program";
                return false;
            }
            return true;
        }
        // Still running: what the editor holds now, a Save of it, then a
        // quit that asks about nothing more.
        if (!PicturesRead())
            return false;
        editor = OpenEditor();
        if (!editor) {
            ADD_FAILURE() << "the e-map editor does not open again";
            return false;
        }
        listedAfter = Listed(editor);
        const CMapScene *after = editor->mapView()->currentScene();
        shownAfter = after ? after->m_nMapId : 0;
        markedAfter = editor->isMapChanged();
        if (!row.yes) {
            editor->form()->saveBtn->click();
            savedAgain = ReadFile(mapInfo);
        }
        ui::Seams().boxAnswers.push_back(1);
        ClickClose();
        return true;
    });

    const bool restarts = !row.wayDeclined && (row.way == Way::Logout || row.way == Way::Restart);
    EXPECT_EQ(code, restarts ? CMyApplication::kRestartExitCode : 0);
    QStringList asked;
    for (const WatchedBoxes::Seen &box : m_boxes.seen)
        asked << box.text;
    // The map question, the way's own question, and the quit's when the
    // program stayed open.
    QStringList expected{T(kMapQuestion)};
    if (row.way == Way::Logout)
        expected << T("Tip.Are you sure to Logout?");
    else if (row.way == Way::Restart || row.way == Way::Quit)
        expected << T("Tip.Are you sure to Shutdown?");
    if (stays)
        expected << T("Tip.Are you sure to Shutdown?");
    ASSERT_EQ(asked.mid(asked.size() - expected.size()), expected) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked.count(T(kMapQuestion)), 1);
    const WatchedBoxes::Seen &mapBox = m_boxes.seen[m_boxes.seen.size() - expected.size()];
    EXPECT_EQ(mapBox.checkedTabs, QStringList{tabAsked});
    EXPECT_EQ(mapBox.page, pageAsked);
    EXPECT_TRUE(ui::Seams().boxAnswers.empty()) << "a question was not asked";

    const QStringList all{QStringLiteral("Floor 1"), QStringLiteral("Floor 2"), QStringLiteral("Floor 3")};
    if (stays) {
        EXPECT_EQ(listedAfter, row.yes ? all : QStringList{QStringLiteral("Floor 1")});
        EXPECT_EQ(shownAfter, row.shown == Shown::SavedMap ? 10001 : 0);
        EXPECT_FALSE(markedAfter);
        if (!row.yes) {
            EXPECT_EQ(savedAgain.toStdString(), saved.toStdString()) << "the Save after No wrote what was declined";
        }
    }
    if (!row.yes) {
        EXPECT_EQ(ReadFile(mapInfo), saved) << "map.info changed";
        return;
    }
    // The next start lists the three maps.
    QStringList listedNext;
    m_boxes.seen.clear();
    ui::Seams().boxes.clear();
    EXPECT_EQ(Run([&] {
                  CEMapEditPage *editor = OpenEditor();
                  if (!editor || !PicturesRead())
                      return false;
                  listedNext = Listed(editor);
                  ui::Seams().boxAnswers = {1};
                  ClickClose();
                  return true;
              }),
              0);
    EXPECT_EQ(listedNext, all);
}

// Yes whose save fails: the operator is told, and the program stays open with
// the change; the next way out asks again.
TEST_F(EMapWayOut, AFailedSaveKeepsTheProgramOpen)
{
    bool stayed = false;
    bool stillMarked = false;
    const int code = Run([&] {
        CEMapEditPage *editor = OpenEditor();
        if (!editor)
            return false;
        AddMap(editor, "floor1.png", "Floor 1");
        AddMap(editor, "floor2.png", "Floor 2");
        if (!PicturesRead())
            return false;
        {
            wdtest::SpoiltPlace place(wdtest::SaveCause::FolderInPlace, CMapInfoFile::DefaultPath());
            ui::Seams().boxAnswers = {1, 1};
            ClickTab("tabpage_Monitor");
            ClickClose();
            stayed = g_mainDlg && g_mainDlg->isVisible();
            stillMarked = editor->isMapChanged();
        }
        ui::Seams().boxAnswers = {1, 1};
        ClickClose();
        return true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(stillMarked);
    QStringList asked;
    for (const WatchedBoxes::Seen &box : m_boxes.seen)
        asked << box.text;
    ASSERT_EQ(asked.size(), 4) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked[0], T(kMapQuestion));
    const QString failed = T("Tip.The e-map could not be saved to %1: %2. The changes are kept.");
    EXPECT_TRUE(asked[1].startsWith(failed.section(QStringLiteral("%1"), 0, 0))) << asked[1].toStdString();
    EXPECT_EQ(asked.mid(2), QStringList({T(kMapQuestion), T("Tip.Are you sure to Shutdown?")}));
}

INSTANTIATE_TEST_SUITE_P(EMap, EMapWaysOut, ::testing::ValuesIn(WaysOut()), WayName);

} // namespace
