// The device group page on the main window: its messages, adding a group
// under the selected one through the name dialog, and deleting a group with
// its sub-groups and devices, the logged-in ones logging out at the device
// simulator.

#include "AppTree.h"
#include "DevSimProcess.h"
#include "GroupAddDialog.h"
#include "GroupManagerWidget.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "PictureButton.h"
#include "WindowRecords.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace apptest;

namespace group_page_test {

CLanguageManage *GroupTestLanguage()
{
    return CLanguageManage::Instance();
}

// Expected texts go through the same lookup by key as the window's, so the checks don't depend on
// fixed wording. Keys must be plain Latin-1, since they are widened byte by byte.
QString Text(const char *key)
{
    return ui::TestText(QString::fromLatin1(key));
}

// How the operator answers the name dialog once it is up.
struct NameEntry {
    // Each character goes in as its own key event, so a limit the edit applies per key cuts the
    // text exactly where it fills up.
    QString typed;  // typed key by key
    QString pasted; // then pasted from the clipboard
    bool ok = true; // OK, else the title bar's close button
    QString shown;  // what the edit held when the operator was done
    QString title;  // the dialog's title bar
    bool opened = false;
};

// The window of the operator who logs in (the administrator unless
// Arrange() says otherwise), before each test.
class GroupPage : public ::testing::Test {
protected:
    // GoogleTest runs TearDown() even when an assertion here fails, so later members may still be
    // null then. Arrange() comes before OpenWindow() because the login uses the user and password
    // it may have set. The ASSERT_NO_FATAL_FAILURE wrapper is needed because a failed ASSERT
    // inside Arrange() returns only from Arrange().
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_NO_FATAL_FAILURE(Arrange());
        OpenWindow();
    }
    // Hook for what must exist before the login: an extra operator, or a running simulator. The
    // window and page are still null here.
    virtual void Arrange() {}
    void TearDown() override
    {
        // The page was built on the window's pointer, and each has its own unique_ptr, so the page
        // has to go while the window still stands.
        page.reset();
        if (window)
            window->close();
        window.reset();
    }

    void OpenWindow()
    {
        // Pointers from CDataCenter::Instance() must not be carried across this call; everything
        // below fetches the instance again.
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(loginUser, loginPassword), USER_PASSWORD_OK);
        window = std::make_unique<CMainWidget>(GroupTestLanguage());
        window->resize(1280, 800);
        window->show();
        // For other operators top keeps its default values, so tests running as them must not use
        // top.id.
        if (loginUser == QStringLiteral("admin")) {
            ASSERT_EQ(CDataCenter::Instance()->ReadFirstOrgInfo(top), 0);
        }
    }
    // The page, built from the store as it is now, inside the window.
    void OpenPage()
    {
        // Groups a test wants to find in the tree from the start have to be added before this
        // call.
        page = std::make_unique<CGroupManagerWidget>(window.get());
        page->show();
    }

    // Gives the new group's id; the tests take anything above 0 as success. AddDevice() below
    // signals failure with 0 instead.
    int64_t AddGroup(const char *name, int64_t parent) { return AddGroupThroughWindow(*window, name, parent); }
    long AddDevice(const char *name, int64_t group, uint16_t port)
    {
        return AddSimDeviceThroughWindow(*window, name, group, port);
    }

    // Finds a tree item by its path of names from the top group, such as "top/site/hall", or
    // returns null when a step is missing. Needs OpenPage() first. A name containing a slash can't
    // be reached, and among siblings with equal names the first wins. Look items up again after a
    // deletion instead of keeping the pointer.
    QTreeWidgetItem *Item(const QString &path) const
    {
        const QStringList names = path.split(QLatin1Char('/'));
        QTreeWidget *tree = page->GroupTree();
        if (tree->topLevelItemCount() != 1 || tree->topLevelItem(0)->text(0) != names.front())
            return nullptr;
        QTreeWidgetItem *item = tree->topLevelItem(0);
        // Each round goes down one level. With "top/site/gone", the first round finds "site", the
        // second leaves next null, and the null result ends the walk.
        for (int n = 1; n < names.size() && item; ++n) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == names[n])
                    next = item->child(i);
            item = next;
        }
        return item;
    }
    // Direct children only, in tree order. The item must not be null, so pass Item() results only
    // for paths known to exist.
    static QStringList Children(const QTreeWidgetItem *item)
    {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }
    // Sets the current item without a mouse click. On an unknown path the assertion leaves only
    // this helper: the caller runs on with the old selection.
    void Select(const QString &path)
    {
        QTreeWidgetItem *item = Item(path);
        ASSERT_NE(item, nullptr) << path.toStdString();
        page->GroupTree()->setCurrentItem(item);
    }

    // Clicks the add button and answers the name dialog with entry.
    void ClickAdd(NameEntry &entry)
    {
        // The answer has to be queued before the click: the dialog is modal, so the click does not
        // return until it is closed. The timer then fires inside the dialog's own event loop.
        // Without a name dialog on top the callback leaves entry untouched, and opened stays
        // false.
        QTimer::singleShot(0, [&entry] {
            auto *dialog = qobject_cast<CGroupAddDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            entry.opened = true;
            if (auto *title = ui::Find<QWidget>(dialog, QStringLiteral("titlebar"))->findChild<QLabel *>())
                entry.title = title->text();
            auto *edit = ui::Find<QLineEdit>(dialog, QStringLiteral("m_edGroupName"));
            edit->setFocus();
            // Key by key with the key's text, as a keyboard of any language types.
            for (const QChar letter : entry.typed)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
            // Pasting after the typing puts the whole clipboard text in as one insertion, so the
            // edit judges it as a piece, unlike the keys before.
            if (!entry.pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(entry.pasted);
                QTest::keySequence(edit, QKeySequence::Paste);
            }
            // Read while the dialog is still up, as the click that follows can close it.
            entry.shown = edit->text();
            if (entry.ok)
                QTest::mouseClick(ui::Find(dialog, QStringLiteral("m_btnOK")), Qt::LeftButton);
            else
                ui::Find<QWidget>(dialog, QStringLiteral("titlebar"))->findChild<QToolButton *>()->click();
        });
        QTest::mouseClick(ui::Find(page.get(), QStringLiteral("m_btnAdd")), Qt::LeftButton);
    }

    // Waits until the simulator saw the device's connection close.
    bool WaitForClose(const char *device)
    {
        // The trailing space ends the name, so waiting for "cam1" is not satisfied by a line about
        // "cam10".
        const std::string needle = std::string("dev=") + device + " ";
        return WaitFor([&] {
            // The trace is read afresh on each try and from its start, so a close that happened
            // before the call counts too. rfind with position 0 tests that the line begins with
            // CLOSE.
            for (const std::string &line : sim.TraceLines())
                if (line.rfind("CLOSE", 0) == 0 && line.find(needle) != std::string::npos)
                    return true;
            return false;
        });
    }

    // The administrator's stored device file as text, or an empty string if it can't be opened. A
    // check that something is absent therefore also passes on a missing file and needs a check for
    // something present beside it.
    static QString DeviceFile()
    {
        QFile file(CAppPaths::UserFolder(QStringLiteral("admin")) + QStringLiteral("/data.xml"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declared first and so destroyed last: the simulator outlives the window and page, even
    // without TearDown()'s resets.
    DevSimProcess sim;
    std::unique_ptr<CMainWidget> window;
    std::unique_ptr<CGroupManagerWidget> page;
    ORGINFO top;
    QString loginUser = QStringLiteral("admin");
    QString loginPassword = kAdminPassword;
};

// An operator with every right but device management.
class GroupPageOfAGuard : public GroupPage {
protected:
    void Arrange() override
    {
        loginUser = QStringLiteral("guard");
        loginPassword = QStringLiteral("pw-guard");
        // All bits set but the device management one. If that right were bit 3, the value would be
        // 0x7ffffff7; the mask clears the top bit, which keeps the number from going negative.
        ASSERT_TRUE(AddOperator(loginUser, ~(1 << RIGHT_DEVICE_MANAGE) & 0x7fffffff, loginPassword));
    }
};

// Three simulated cameras to add.
class GroupPageWithCameras : public GroupPage {
protected:
    void Arrange() override
    {
        // Started before the window opens; the ports are asked for by these names later, when the
        // devices are added.
        ASSERT_TRUE(sim.Start({"--device", "cam1", "--device", "cam2", "--device", "cam3"})) << sim.LastError();
    }
};

TEST_F(GroupPage, MessagesAndTheNameDialog)
{
    // Serves twice: it is the group selected in the cases below, and its name is the duplicate in
    // the last one.
    ASSERT_GT(AddGroup("site", top.id), 0);
    OpenPage();
    const QString topName = page->GroupTree()->topLevelItem(0)->text(0);
    const QString blanks = QStringLiteral("   ");
    // 63 bytes, the longest name the edit takes. One more letter makes 64 and is dropped.
    const QString longest(63, QLatin1Char('a'));

    struct Case {
        const char *what;
        bool select;
        bool deleting;
        QString typed;
        QString pasted;
        bool ok;
        const char *text; // the message, or null for none
        const char *title;
        // Null, not merely empty, means nothing is added.
        QString added; // the new item under "site", if any
    };
    // The cases share one page and store, so groups added by earlier ones stay under "site". The
    // limit counts bytes: 31 two-byte letters make 62, and a 32nd would make 64, so it is refused.
    // The paste would bring 60 bytes to 64 and is refused whole, not cut to the three letters that
    // would fit.
    const Case cases[] = {
        {"add without a selection",
         false,
         false,
         {},
         {},
         true,
         "Tip.Please select the father group!",
         "Prompt",
         {}},
        {"delete without a selection",
         false,
         true,
         {},
         {},
         true,
         "Tip.Please select the group to delete!",
         "Prompt",
         {}},
        {"empty name",
         true,
         false,
         {},
         {},
         true,
         "Tip.Group name should not be empty!",
         "Dev.Dev manage",
         {}},
        {"cancelled name dialog", true, false, QStringLiteral("gone"), {}, false, nullptr, nullptr, {}},
        {"a name of blanks", true, false, blanks, {}, true, nullptr, nullptr, blanks},
        {"64 bytes typed", true, false, longest + QLatin1Char('b'), {}, true, nullptr, nullptr, longest},
        {"32 two-byte letters typed",
         true,
         false,
         QString(32, QChar(0xe9)),
         {},
         true,
         nullptr,
         nullptr,
         QString(31, QChar(0xe9))},
        {"a paste past 63 bytes", true, false, QString(60, QLatin1Char('c')), QStringLiteral("dddd"), true,
         nullptr, nullptr, QString(60, QLatin1Char('c'))},
        {"a name another group has",
         true,
         false,
         QStringLiteral("site"),
         {},
         true,
         "Tip.Add Group error!",
         "Dev.Dev manage",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Recorded boxes pile up across cases; clearing them lets the count below stand for this
        // case alone.
        ui::Seams().boxes.clear();
        // Drops the selection left by the previous case, which the cases without a selection
        // depend on.
        page->GroupTree()->setCurrentItem(nullptr);
        if (c.select)
            Select(topName + QStringLiteral("/site"));
        const QStringList before = Children(Item(topName + QStringLiteral("/site")));
        NameEntry entry;
        entry.typed = c.typed;
        entry.pasted = c.pasted;
        entry.ok = c.ok;
        if (c.text)
            ui::Seams().boxAnswers = {QDialog::Accepted};
        if (c.deleting)
            QTest::mouseClick(ui::Find(page.get(), QStringLiteral("m_btnDel")), Qt::LeftButton);
        else
            ClickAdd(entry);
        // Without a selection the name dialog never opens.
        EXPECT_EQ(entry.opened, c.select);
        if (c.text) {
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, Text(c.text));
            EXPECT_EQ(ui::Seams().boxes[0].title, Text(c.title));
            EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
        } else {
            EXPECT_TRUE(ui::Seams().boxes.empty());
        }
        QStringList after = Children(Item(topName + QStringLiteral("/site")));
        // The stored name must equal what the edit showed, not what was typed. A new group is
        // appended, so taking the last name off leaves a list comparable with the one from before.
        // Cases that add nothing go straight to that comparison.
        if (!c.added.isNull()) {
            EXPECT_EQ(entry.shown, c.added);
            ASSERT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(after.takeLast(), c.added);
            EXPECT_TRUE(CDataCenter::Instance()->GroupFindByName(c.added));
        }
        EXPECT_EQ(after, before);
    }
}

TEST_F(GroupPageOfAGuard, WithoutTheDeviceRightAddAndDeleteDoNothing)
{
    OpenPage();
    // With the right, each click would answer with its message (above).
    NameEntry entry;
    ClickAdd(entry);
    QTest::mouseClick(ui::Find(page.get(), QStringLiteral("m_btnDel")), Qt::LeftButton);
    EXPECT_FALSE(entry.opened);
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

// Builds "site" with "hall" and "yard" through the page, puts devices at both levels, then deletes
// three times: cancelled, confirmed on "site", and confirmed on the top group. "other" and its
// device show that the second deletion stays within the selected branch.
TEST_F(GroupPageWithCameras, AddUnderTheSelectedGroupAndDeleteWithSubGroupsAndDevices)
{
    const int64_t site = AddGroup("site", top.id);
    const int64_t other = AddGroup("other", top.id);
    ASSERT_GT(site, 0);
    ASSERT_GT(other, 0);
    OpenPage();
    const QString topName = page->GroupTree()->topLevelItem(0)->text(0);
    QSignalSpy selected(page.get(), &CGroupManagerWidget::sig_selOrg);
    page->GroupTree()->expandAll(); // the build leaves every item folded

    // Two sub-groups added on the page, under the pressed group.
    for (const char *name : {"hall", "yard"}) {
        QTreeWidgetItem *siteItem = Item(topName + QStringLiteral("/site"));
        ASSERT_NE(siteItem, nullptr);
        // The rectangle is in viewport coordinates, so the click goes to the viewport, not the
        // tree widget. A row under a folded parent has no usable rectangle, hence the expansion
        // above.
        const QRect row = page->GroupTree()->visualItemRect(siteItem);
        QTest::mouseClick(page->GroupTree()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        NameEntry entry;
        entry.typed = QString::fromLatin1(name);
        ClickAdd(entry);
        ASSERT_TRUE(entry.opened);
        EXPECT_EQ(entry.title, ui::TestText(QStringLiteral("Dev.Add Group")));
    }
    // How many signals the clicks cause is left open; only the last one's group id is pinned.
    ASSERT_GE(selected.size(), 1);
    EXPECT_EQ(selected.last().at(0).toULongLong(), static_cast<qulonglong>(site));
    EXPECT_EQ(Children(Item(topName + QStringLiteral("/site"))),
              (QStringList{QStringLiteral("hall"), QStringLiteral("yard")}));
    // The store has them where the page shows them.
    int64_t hall = -1, yard = -1;
    for (QTreeWidgetItem *item :
         {Item(topName + QStringLiteral("/site/hall")), Item(topName + QStringLiteral("/site/yard"))}) {
        ORGINFO group;
        ASSERT_EQ(CDataCenter::Instance()->GetOrgInfo(
                      static_cast<uint64_t>(CGroupManagerWidget::GroupIdOf(item)), group),
                  0);
        // The conditional picks the variable to assign: the id matching the "hall" item goes to
        // hall, the other to yard. Both start at -1, so one left unassigned fails the checks after
        // the loop.
        EXPECT_EQ(group.parentId, site);
        (group.id == CGroupManagerWidget::GroupIdOf(Item(topName + QStringLiteral("/site/hall"))) ? hall
                                                                                                  : yard) =
            group.id;
    }
    ASSERT_GT(hall, 0);
    ASSERT_GT(yard, 0);

    // Five devices below "site": three logged in at the simulator, two that
    // nobody answers; and one in another group.
    const long cam1 = AddDevice("cam1", site, sim.Port("cam1"));
    // Each sub-group gets one device that logs in and one that doesn't, so the deletion has to
    // handle both kinds below the selected group, not just directly in it.
    const long cam2 = AddDevice("cam2", hall, sim.Port("cam2"));
    const long cam3 = AddDevice("cam3", yard, sim.Port("cam3"));
    const long dead1 = AddDevice("dead1", hall, 1);
    const long dead2 = AddDevice("dead2", yard, 2);
    const long kept = AddDevice("kept", other, 3);
    for (long id : {cam1, cam2, cam3, dead1, dead2, kept})
        ASSERT_NE(id, 0);
    // Logins finish in the background. All three must be online before the deletion, or there
    // would be no connection whose closing could be awaited later.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (long id : {cam1, cam2, cam3})
                if (CDataCenter::Instance()->GetDevStatus(id) != DEV_STATUS_ONLINE)
                    return false;
            return true;
        },
        60000))
        << "the simulated devices did not log in";
    // The file must have held the devices once; otherwise their absence after the deletion would
    // prove nothing.
    ASSERT_TRUE(WaitFor([] { return DeviceFile().contains(QStringLiteral("dead2")); }));

    // A cancelled confirmation changes nothing.
    Select(topName + QStringLiteral("/site"));
    ui::Seams().boxAnswers = {QDialog::Rejected};
    QTest::mouseClick(ui::Find(page.get(), QStringLiteral("m_btnDel")), Qt::LeftButton);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(
        ui::Seams().boxes[0].text,
        Text("Tip.The Operation will delete all the sub group and device,make sure you want't to delete!"));
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
    EXPECT_NE(Item(topName + QStringLiteral("/site/yard")), nullptr);
    // Still online, so nothing is logged out before the operator confirms.
    EXPECT_EQ(CDataCenter::Instance()->GetDevStatus(cam1), DEV_STATUS_ONLINE);

    // Forgets the signals from the earlier selections, so the count of one below belongs to the
    // deletion: one signal with the id of "site", though three groups go.
    selected.clear();
    ui::Seams().boxAnswers = {QDialog::Accepted};
    QTest::mouseClick(ui::Find(page.get(), QStringLiteral("m_btnDel")), Qt::LeftButton);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].at(0).toULongLong(), static_cast<qulonglong>(site));
    EXPECT_EQ(Item(topName + QStringLiteral("/site")), nullptr);
    EXPECT_EQ(Children(Item(topName)), QStringList{QStringLiteral("other")});
    // The sub-groups are checked by id in the store, as a vanished tree item alone would not show
    // that they are gone there.
    for (int64_t id : {site, hall, yard}) {
        ORGINFO gone;
        EXPECT_NE(CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(id), gone), 0);
    }
    for (long id : {cam1, cam2, cam3, dead1, dead2}) {
        CDeviceRef gone(CDataCenter::Instance()->GetDevcInfo(id));
        EXPECT_FALSE(gone) << id;
    }
    CDeviceRef stays(CDataCenter::Instance()->GetDevcInfo(kept));
    EXPECT_TRUE(stays);
    for (const char *device : {"cam1", "cam2", "cam3"})
        EXPECT_TRUE(WaitForClose(device)) << device << " was not logged out";
    // The file follows at the store's next save; make that save now.
    ASSERT_EQ(CDataCenter::Instance()->SoonSaveDevInfo(), 0);
    const QString file = DeviceFile();
    for (const char *gone : {"\"cam", "\"dead", "\"hall\"", "\"yard\"", "\"site\""})
        EXPECT_FALSE(file.contains(QString::fromLatin1(gone))) << gone;
    // Also proves that the file was readable, without which the absence checks above would pass on
    // an empty text.
    EXPECT_TRUE(DeviceFile().contains(QStringLiteral("kept")));

    // The top group stays with its item; everything below it goes.
    Select(topName);
    ui::Seams().boxAnswers = {QDialog::Accepted};
    QTest::mouseClick(ui::Find(page.get(), QStringLiteral("m_btnDel")), Qt::LeftButton);
    ASSERT_NE(Item(topName), nullptr);
    EXPECT_TRUE(Children(Item(topName)).isEmpty());
    ORGINFO stillTop;
    EXPECT_EQ(CDataCenter::Instance()->GetOrgInfo(static_cast<uint64_t>(top.id), stillTop), 0);
    // An empty reference means no device is left at all, so "kept" went with its group this time.
    CDeviceRef none(CDataCenter::Instance()->GetFirstDevInfo());
    EXPECT_FALSE(none);
    ASSERT_EQ(CDataCenter::Instance()->SoonSaveDevInfo(), 0);
    // The top group's entry carries its id as the ID attribute; finding it also shows that the
    // file was read, which the next check relies on.
    EXPECT_TRUE(DeviceFile().contains(QStringLiteral("<Org ID=\"%1\"").arg(top.id)));
    EXPECT_FALSE(DeviceFile().contains(QStringLiteral("other")));
}

} // namespace group_page_test
