// The users page on the main window, as the administrator adminsetup made,
// with devices of the simulator: the cards, adding, modifying and deleting
// users, and the device assignment model the page ticks.

#include "AppTree.h"
#include "DevSimProcess.h"
#include "EMapDlg.h"
#include "LanguageManage.h"
#include "EventWait.h"
#include "MainWidget.h"
#include "PersonnelManagePage.h"
#include "PictureReadOrder.h"
#include "PictureButton.h"
#include "UserDeviceModel.h"
#include "UiHarness.h"
#include "UserInfoWidget.h"
#include "WindowRecords.h"
#include "XMLUserList.h"
#include "ui_EMapDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace apptest;

namespace users_page_test {

// Hands out the shared language object by pointer; the tests pass it to CMainWidget and never
// delete it.
CLanguageManage *UsersTestLanguage()
{
    return CLanguageManage::Instance();
}

// The key goes through fromLatin1, so a key literal has to stay plain Latin-1. Expected messages
// are looked up by key here rather than spelled out, which keeps the expectations in step with the
// interface language.
QString Text(const char *key)
{
    return ui::TestText(QString::fromLatin1(key));
}

QString UserFile(const QString &user, const char *file)
{
    return QDir(CAppPaths::UserDir()).filePath(user + QLatin1Char('/') + QLatin1String(file));
}

// A file that cannot be opened and an empty file both come back as an empty array. Where the
// difference matters, the tests ask QFileInfo::exists instead.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads the file from disk on every call, so the answer is what the page has saved and not what
// some object holds in memory. The walk ends at the first return value other than 0.
QStringList ListedUsers()
{
    XMLUserList list;
    list.loadFile(QFile::encodeName(UserFile(QStringLiteral("admin"), "userlist.xml")).constData());
    QStringList names;
    XMLUser user;
    for (int at = list.FirstUser(user); at == 0; at = list.NextUser(user))
        names << QString::fromUtf8(user.UserName);
    return names;
}

// Lists users in the administrator's userlist.xml; with a file, gives each an
// account (rights and password).
struct FixtureUser {
    // Read as UTF-8, both for the list entry and for the folder name.
    const char *name;
    // False leaves the user as a bare list entry without folder, userinfo.xml or password, and
    // rights is then not used.
    bool withFile;
    // A bit mask stored as UserPower: 3 sets bits 0 and 1, and 1 << 4 sets bit 4 alone.
    int rights;
};
// Shared by the fixture users that have a file, so a test can log in as one of them or check that
// the password survived an edit.
const QString kUserPassword = QStringLiteral("pw-of-a-user");

// Accounts are written inside the loop, the list after it, and the refused names last, as text in
// the saved file; a later saveFile would write over them. False means a file could not be written,
// and accounts written before that point stay on disk.
bool ListFixtureUsers(std::initializer_list<FixtureUser> users)
{
    XMLUserList list;
    const QByteArray listPath = QFile::encodeName(UserFile(QStringLiteral("admin"), "userlist.xml"));
    // Loading first keeps the entries already there. A second call in the same test adds to the
    // list: bob and carol stay when dave is listed again.
    list.loadFile(listPath.constData());
    QByteArray refused;
    for (const FixtureUser &user : users) {
        XMLUser entry;
        FixedText::Copy(entry.UserName, QByteArray(user.name));
        const int64_t id = list.AddUser(entry);
        // Each refused name adds one line ending in a newline, so counting newlines numbers them:
        // the first gets 100, the second 101. The name is escaped to stay inside its attribute,
        // and no account is made for it even if withFile is set.
        if (id < 0) {
            // A name the list refuses goes in as a hand-edited file would hold it.
            refused += QStringLiteral("<User UserID=\"%1\" UserName=\"%2\"/>\n")
                           .arg(100 + refused.count('\n'))
                           .arg(QString::fromUtf8(user.name).toHtmlEscaped())
                           .toUtf8();
            continue;
        }
        if (!user.withFile)
            continue;
        const QString folder = CAppPaths::UserFolder(QString::fromUtf8(user.name), true);
        XMLUserInfo info;
        // The account carries the id the list has just given, so the entry and userinfo.xml belong
        // to the same user.
        info.UserID = id;
        FixedText::Copy(info.UserName, QByteArray(user.name));
        info.UserPower = user.rights;
        // Only the hash goes into the file; tests log in with the plain kUserPassword. The round
        // count is the harness's own constant.
        FixedText::Copy(info.UserPassword, HashPassword(kUserPassword, ui::kTestHashRounds).toUtf8());
        // The empty folder is tested first because QDir takes an empty path as the working
        // directory, and userinfo.xml would land there.
        if (folder.isEmpty() ||
            info.saveFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("userinfo.xml"))).constData()) != 0)
            return false;
    }
    if (list.saveFile(listPath.constData()) != 0)
        return false;
    if (refused.isEmpty())
        return true;
    QByteArray text = ReadAll(QString::fromUtf8(listPath));
    // The refused entries go in just before the closing tag, after the entries the list wrote
    // itself.
    text.replace("</Userinfo>", refused + "</Userinfo>");
    QFile file(QString::fromUtf8(listPath));
    // The byte count is compared so that a short write counts as failure. Truncating drops the
    // earlier text before the new one is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Before each test: the users' files Arrange() writes, the administrator's
// login, the window, three cameras and the users page, unless the fixture
// leaves the cameras or the page out.
class UsersPage : public ::testing::Test {
protected:
    // The administrator is installed before Arrange(), which adds to his userlist.xml, and
    // Arrange() comes before the login and the window so that they find its files. A fatal failure
    // in a helper only leaves that helper, hence ASSERT_NO_FATAL_FAILURE around the steps that
    // others follow. OpenPage() is last and needs no wrapper: googletest skips the test body after
    // a fatal failure in SetUp.
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_NO_FATAL_FAILURE(Arrange());
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        if (withCameras) {
            ASSERT_NO_FATAL_FAILURE(AddCameras());
        }
        if (withPage)
            OpenPage();
    }
    // Overridden by fixtures that need more users or files. It runs while no window exists and
    // nobody has logged in for this test.
    virtual void Arrange() {}
    // The window is null if SetUp stopped early. It goes before the device model, because the
    // page's tree shows that model and must not outlive it.
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        CUserDeviceModel::UnInstance();
    }

    void OpenWindow()
    {
        // Drops a data center left by an earlier test or login, so that this login starts with a
        // new instance.
        CDataCenter::UnInstance();
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
        window = std::make_unique<CMainWidget>(UsersTestLanguage());
        window->resize(1280, 800);
        window->show();
        // Fills top, whose id is the parent for groups and cameras added later; AddCameras()
        // therefore needs OpenWindow() first.
        ASSERT_EQ(CDataCenter::Instance()->ReadFirstOrgInfo(top), 0);
    }
    // May be called again to return to the page after another one was shown. The visibility check
    // depends on OpenWindow() having shown the window, since a child of a hidden window is not
    // visible.
    void OpenPage()
    {
        window->intPagePersManage();
        page = window->findChild<CPersonnelManagePage *>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
    }

    int64_t AddGroup(const char *name, int64_t parent) { return AddGroupThroughWindow(*window, name, parent); }
    // Returns the new device's id, which the callers require to be above 0. The port is the one
    // the simulator reports for a camera, so the simulator has to be running before this is
    // called.
    long AddDevice(const char *name, int64_t group, uint16_t port)
    {
        return AddSimDeviceThroughWindow(*window, name, group, port);
    }
    // Three simulated cameras: cam1 in the top group, cam2 in hall below it,
    // cam3 in yard below hall.
    void AddCameras()
    {
        ASSERT_TRUE(sim.Start({"--device", "cam1", "--device", "cam2", "--device", "cam3"})) << sim.LastError();
        // Parents come first because each child needs its group's id. The finished tree reads
        // top[cam1,hall[cam2,yard[cam3]]], which gives every group level a camera of its own.
        hall = AddGroup("hall", top.id);
        yard = AddGroup("yard", hall);
        cam1 = AddDevice("cam1", top.id, sim.Port("cam1"));
        cam2 = AddDevice("cam2", hall, sim.Port("cam2"));
        cam3 = AddDevice("cam3", yard, sim.Port("cam3"));
        ASSERT_GT(cam1, 0);
        ASSERT_GT(cam2, 0);
        ASSERT_GT(cam3, 0);
    }

    template <typename T = QWidget>
    T *Get(const char *name) const
    {
        // A missing widget is recorded with EXPECT because googletest's ASSERT macros cannot be
        // used in a function that returns a value. The name is added to the message, and the
        // caller receives the null pointer.
        T *widget = ui::Find<T>(page, QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // QAbstractButton::click() runs directly connected slots before it returns, so a test can
    // check most results on the next line. It has no effect on a disabled button.
    void Click(const char *button) { Get<QAbstractButton>(button)->click(); }
    // The old text is cleared first, so repeated calls replace rather than append; an empty text
    // leaves the field empty. Key events are sent instead of setText() so that the field treats
    // the input as typed.
    void Type(const char *edit, const QString &text)
    {
        auto *line = Get<QLineEdit>(edit);
        line->clear();
        QTest::keyClicks(line, text);
    }
    // Compares the shown name exactly, so "bob" does not find "Bob". It walks the page's present
    // cards on each call and returns null if none matches, which is also how tests see that a card
    // has gone.
    CUserInfoWidget *Card(const QString &name) const
    {
        for (CUserInfoWidget *card : page->Cards())
            if (card->ShownName() == name)
                return card;
        return nullptr;
    }
    // Keeps the page's own order, which tests compare as a whole: the user added last is expected
    // first and the administrator at the end.
    QStringList CardNames() const
    {
        QStringList names;
        for (CUserInfoWidget *card : page->Cards())
            names << card->ShownName();
        return names;
    }
    // A left press on the card's header, as the operator activates a card.
    void Activate(CUserInfoWidget *card)
    {
        ASSERT_NE(card, nullptr);
        // Searched below the card and not below the page, because the other cards have a header of
        // the same name.
        QWidget *header = ui::Find(card, QStringLiteral("m_baseInfoWidget"));
        ASSERT_NE(header, nullptr);
        QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    // Clicks the check box of a tree row (by its text path from the top group).
    void ClickCheck(const QStringList &path)
    {
        auto *tree = Get<QTreeView>("m_deviceTree");
        CUserDeviceModel *model = CUserDeviceModel::Instance();
        // A row under a collapsed parent has no visible rectangle, so the whole tree is opened
        // before the position is asked for.
        tree->expandAll();
        // The walk starts at the top group, so an empty path means that group itself, and {"hall",
        // "yard", "cam3"} goes three levels down.
        QStandardItem *item = model->RootItem();
        for (const QString &name : path) {
            QStandardItem *next = nullptr;
            // Takes the first direct child with the wanted text. Once a name is not found, item
            // stays null, the remaining names are passed over, and the assertion after the loop
            // prints the path.
            for (int row = 0; item && row < item->rowCount() && !next; ++row)
                if (item->child(row)->text() == name)
                    next = item->child(row);
            item = next;
        }
        ASSERT_NE(item, nullptr) << path.join('/').toStdString();
        const QModelIndex index = item->index();
        // Scrolling precedes visualRect() because the rectangle depends on the scroll position,
        // and a row outside the viewport could not be clicked.
        tree->scrollTo(index);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualRect(index);
        // The style places the check box according to the parts a row has, so the option has to
        // name check box, icon and text for the computed box to match the drawn one.
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                           QStyleOptionViewItem::HasDisplay;
        // A view without an icon size of its own reports an invalid one; 16 by 16 then stands in
        // for the layout.
        option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        const Qt::CheckState before = item->checkState();
        // The click goes to the viewport because visualRect(), and with it the box, is in viewport
        // coordinates.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        // A changed state proves that the click met the box and reached the model. Without this, a
        // missed click would show up later as a puzzling device list.
        ASSERT_NE(item->checkState(), before) << path.join('/').toStdString();
    }

    bool withCameras = true;
    // Both flags are read in SetUp(), so a derived fixture sets them in its constructor, which
    // googletest runs earlier.
    bool withPage = true;
    // Declared before window, so it is destroyed after it.
    DevSimProcess sim;
    std::unique_ptr<CMainWidget> window;
    // Belongs to the window, so it must not be used after window.reset().
    CPersonnelManagePage *page = nullptr;
    ORGINFO top;
    // The group and camera ids stay 0 in fixtures that leave the cameras out.
    int64_t hall = 0;
    int64_t yard = 0;
    long cam1 = 0;
    long cam2 = 0;
    long cam3 = 0;
};

// bob and carol with their files, dave only listed; no cameras.
class UsersPageOfThree : public UsersPage {
protected:
    UsersPageOfThree() { withCameras = false; }
    void Arrange() override
    {
        // The order matters: the cards are expected newest first, as carol, bob, admin. Dave
        // stands between the two to show that an entry without a file leaves no gap.
        ASSERT_TRUE(ListFixtureUsers({{"bob", true, 3}, {"dave", false, 0}, {"carol", true, 0}}));
    }
};

// Bob with his file and no rights.
class UsersPageWithBob : public UsersPage {
protected:
    // The capital letter is deliberate: the add test tries "bob" beside this user and expects a
    // refusal.
    void Arrange() override { ASSERT_TRUE(ListFixtureUsers({{"Bob", true, 0}})); }
};

// bob holds the device management right, which the page cannot show.
class UsersPageWithADeviceManager : public UsersPage {
protected:
    void Arrange() override { ASSERT_TRUE(ListFixtureUsers({{"bob", true, 1 << 4}})); }
};

// The cameras without the page.
class UsersModel : public UsersPage {
protected:
    UsersModel() { withPage = false; }
};

// bob with his file and a photo, and a map on the e-map; no cameras, the
// page not yet open.
class UsersPageWithAPhoto : public UsersPage {
protected:
    UsersPageWithAPhoto()
    {
        withCameras = false;
        // The test opens the page itself, after it has shown the map viewer.
        withPage = false;
    }
    void Arrange() override
    {
        ASSERT_TRUE(ListFixtureUsers({{"bob", true, 0}}));
        ASSERT_TRUE(m_pictures.isValid());
        QImage photo(1600, 1200, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        ASSERT_TRUE(photo.save(m_pictures.filePath(QStringLiteral("bob.png"))));
        XMLUserInfo info;
        const QByteArray file = QFile::encodeName(UserFile(QStringLiteral("bob"), "userinfo.xml"));
        // Loads the file ListFixtureUsers() has just written and changes one field, so the id,
        // rights and password hash are kept.
        ASSERT_EQ(info.loadFile(file.constData()), 0);
        FixedText::Copy(info.PicturePath, QFile::encodeName(m_pictures.filePath(QStringLiteral("bob.png"))));
        ASSERT_EQ(info.saveFile(file.constData()), 0);
        // The maps go into the administrator's folder because he is the one who logs in.
        const QString maps = UserFile(QStringLiteral("admin"), "maps");
        ASSERT_TRUE(QDir().mkpath(maps));
        QImage plan(400, 300, QImage::Format_RGB32);
        plan.fill(QColor(200, 30, 40));
        ASSERT_TRUE(plan.save(maps + QStringLiteral("/plan.png")));
        QFile mapInfo(maps + QStringLiteral("/map.info"));
        ASSERT_TRUE(mapInfo.open(QIODevice::WriteOnly));
        // Describes one map with parent 0, which makes it the first top-level item the test clicks
        // later. The image attribute has to match the name of the picture saved above.
        mapInfo.write("<EMAPDATA><GlobalID id=\"10001\"/><IMGINFO><IMG id=\"10001\" name=\"Plan\" "
                      "image=\"plan.png\" desc=\"\" parentid=\"0\"/></IMGINFO><MAPINFO><SCENE id=\"10001\"/>"
                      "</MAPINFO></EMAPDATA>");
    }
    // A member rather than a local of Arrange(), because the folder is deleted with the object and
    // the photo is read during the test.
    QTemporaryDir m_pictures;
};

// Users the list refuses and a user whose maps folder is a link out of the
// users' folders, to a folder of a file; no cameras.
class UsersPageWithStrangers : public UsersPage {
protected:
    UsersPageWithStrangers() { withCameras = false; }
    void Arrange() override
    {
        QDir root(ui::TreePath());
        ASSERT_TRUE(root.mkpath(QStringLiteral("outside")));
        // Opening the temporary QFile for writing creates an empty file, and its destructor closes
        // it at once.
        ASSERT_TRUE(QFile(root.filePath(QStringLiteral("outside/keep.txt"))).open(QIODevice::WriteOnly));
        ASSERT_TRUE(root.mkpath(QStringLiteral("User/x")));
        ASSERT_TRUE(ListFixtureUsers({{"bob", true, 0}, {"", false, 0}, {"../x", false, 0}, {"linky", true, 0}}));
        // Made last, since the link lies in linky's folder, which ListFixtureUsers() creates. A
        // deletion that followed the link would take outside/keep.txt with it, which is what the
        // test looks for.
        ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside")), UserFile(QStringLiteral("linky"), "maps")));
    }
};

TEST_F(UsersPageOfThree, OneCardPerUserWithAFileAndNoneForAnotherLogin)
{
    EXPECT_EQ(CardNames(), (QStringList{QStringLiteral("carol"), QStringLiteral("bob"), QStringLiteral("admin")}));
    // Dave was listed before the window opened, so his entry must have been removed from the file
    // since then, while bob's stayed.
    EXPECT_FALSE(ListedUsers().contains(QStringLiteral("dave")));
    EXPECT_TRUE(ListedUsers().contains(QStringLiteral("bob")));
    EXPECT_TRUE(ui::Seams().boxes.empty());

    // Another operator: no card, no file changed, nothing said.
    window->close();
    window.reset();
    // Puts dave back as an entry without a file, the kind that was dropped under the
    // administrator's login. The list would therefore change if a page opened by another user
    // tidied it too.
    ASSERT_TRUE(ListFixtureUsers({{"dave", false, 0}}));
    const QByteArray listBefore = ReadAll(UserFile(QStringLiteral("admin"), "userlist.xml"));
    const QByteArray bobBefore = ReadAll(UserFile(QStringLiteral("bob"), "userinfo.xml"));
    // The data center holds one login, so it is replaced before bob signs in.
    CDataCenter::UnInstance();
    ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("bob"), kUserPassword), USER_PASSWORD_OK);
    CPersonnelManagePage other;
    EXPECT_TRUE(other.Cards().isEmpty());
    // The slots are called directly because this page is built on its own and never shown.
    other.slot_OnBtnAdd();
    other.slot_OnBtnOK();
    other.slot_OnBtdDel();
    EXPECT_EQ(ReadAll(UserFile(QStringLiteral("admin"), "userlist.xml")), listBefore);
    EXPECT_EQ(ReadAll(UserFile(QStringLiteral("bob"), "userinfo.xml")), bobBefore);
    EXPECT_TRUE(ui::Seams().boxes.empty());
}

// The photo's file dialog offers the pictures it reads under their name in the
// interface language.
TEST_F(UsersPageOfThree, ThePhotoDialogNamesItsFileTypesInTheInterfaceLanguage)
{
    page->slot_OnBtnAdd();
    // An empty path is what a cancelled file dialog gives, so no picture is read and the test
    // looks at the dialog's caption and filter alone.
    ui::Seams().fileAnswers = {QString()};
    page->slot_OnBtnEdit2();
    ASSERT_EQ(ui::Seams().pickers.size(), 1u);
    EXPECT_EQ(ui::Seams().pickers[0].caption, Text("Select File"));
    EXPECT_EQ(ui::Seams().pickers[0].filter, Text("pictures (*.jpg *.png *.jpeg)"));
}

TEST_F(UsersPageWithBob, AddValidatesThenWritesTheUserWhoLogsIn)
{
    // The rows also fix the order of the checks. The first has both differing passwords and an
    // empty name, and the password message must win. The last has a free name and two equal empty
    // passwords, so it passes the earlier checks and is stopped by the empty password.
    const struct {
        const char *what;
        QString name;
        QString password;
        QString check;
        const char *message;
    } refused[] = {
        {"passwords differ before an empty name", {}, QStringLiteral("a"), QStringLiteral("b"),
         "Tip.Please make sure the input password is right!"},
        {"empty name", {}, QStringLiteral("a"), QStringLiteral("a"), "Tip.Please input the user name!"},
        {"the administrator in capitals", QStringLiteral("ADMIN"), QStringLiteral("a"), QStringLiteral("a"),
         "Tip.The user exists,please change another name!"},
        {"bob beside Bob", QStringLiteral("bob"), QStringLiteral("a"), QStringLiteral("a"),
         "Tip.The user exists,please change another name!"},
        {"empty password", QStringLiteral("erin"), {}, {}, "Tip.Please input the password!"},
    };
    Click("m_btnAdd");
    // All rows run in one editing session, so Type() has to replace what the row before left. The
    // visible OK button shows that a refusal keeps the editor open.
    for (const auto &c : refused) {
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        Type("m_editUserName", c.name);
        Type("m_edPassword", c.password);
        Type("m_edPasswordCheck", c.check);
        Click("m_btnOk");
        ASSERT_EQ(ui::Seams().boxes.size(), 1u) << c.what;
        EXPECT_EQ(ui::Seams().boxes[0].text, Text(c.message)) << c.what;
        EXPECT_EQ(ui::Seams().boxes[0].title, Text("System.Prompt")) << c.what;
        EXPECT_TRUE(Get("m_btnOk")->isVisible()) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(UserFile(QStringLiteral("erin"), "userinfo.xml")));

    // Checking the top group ticks every device at every level; unchecking
    // hall takes cam2 and cam3 off the card again; cam3 goes back alone.
    CUserInfoWidget *work = page->EditCard();
    ClickCheck({});
    EXPECT_EQ(work->DeviceIds(), (std::vector<int64_t>{cam1, cam2, cam3}));
    ClickCheck({QStringLiteral("hall")});
    EXPECT_EQ(work->DeviceIds(), (std::vector<int64_t>{cam1}));
    ClickCheck({QStringLiteral("hall"), QStringLiteral("yard"), QStringLiteral("cam3")});
    EXPECT_EQ(work->DeviceIds(), (std::vector<int64_t>{cam1, cam3}));

    ui::Seams().boxes.clear();
    Type("m_editUserName", QStringLiteral("erin"));
    Type("m_edPassword", QStringLiteral("s3cret"));
    Type("m_edPasswordCheck", QStringLiteral("s3cret"));
    Type("m_editPhone", QStringLiteral("555-01"));
    Get<CPictureButton>("m_btnPlayback")->click();
    Click("m_btnOk");
    EXPECT_TRUE(ui::Seams().boxes.empty());
    EXPECT_TRUE(Get("m_btnAdd")->isVisible());
    EXPECT_EQ(CardNames().value(0), QStringLiteral("erin"));
    // The text starts with a space because the separator is put before Playback even when no right
    // precedes it.
    EXPECT_EQ(Card(QStringLiteral("erin"))->ShownPowerText(), Text("User.Playback").prepend(QLatin1Char(' ')));

    XMLUserInfo written;
    ASSERT_EQ(written.loadFile(QFile::encodeName(UserFile(QStringLiteral("erin"), "userinfo.xml")).constData()), 0);
    EXPECT_STREQ(written.UserName, "erin");
    EXPECT_STREQ(written.UserPhone, "555-01");
    // Playback is bit 1, so the saved value is 2: one click on a fresh user's button sets that
    // right and no other.
    EXPECT_EQ(written.UserPower, 1 << 1);
    EXPECT_EQ(written.UserType, 0);
    EXPECT_EQ(QString::fromUtf8(written.UserPassword).indexOf(QStringLiteral("s3cret")), -1);
    const QString devices = QString::fromUtf8(ReadAll(UserFile(QStringLiteral("erin"), "data.xml")));
    // The quotes are part of the search, so an id of 1 is not found inside 12. The positions show
    // that cam1 is written before cam3.
    const int first = devices.indexOf(QStringLiteral("ID=\"%1\"").arg(cam1));
    const int third = devices.indexOf(QStringLiteral("ID=\"%1\"").arg(cam3));
    EXPECT_GE(first, 0) << devices.toStdString();
    EXPECT_GT(third, first) << devices.toStdString();
    EXPECT_EQ(devices.indexOf(QStringLiteral("ID=\"%1\"").arg(cam2)), -1);
    EXPECT_TRUE(ListedUsers().contains(QStringLiteral("erin")));
    EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("erin"), QStringLiteral("s3cret")),
              USER_PASSWORD_OK);

    // The alarm panel's user list and the operation log name the user.
    auto *users = ui::Find<QComboBox>(window.get(), QStringLiteral("m_cmbUser"));
    ASSERT_NE(users, nullptr);
    EXPECT_GE(users->findText(QStringLiteral("erin")), 0);
    const QByteArray logged = (Text("User.Add user") + QStringLiteral("erin")).toUtf8();
    // The log row need not be there when the click returns, so the query is repeated until a row's
    // text equals the translated label followed by the name.
    EXPECT_TRUE(WaitFor([&] {
        SysInfo rows[16];
        const int n = CDataCenter::Instance()->LogDatabase().QueryOperInfo(QString(), 0, 4102444800LL, rows, 16);
        for (int i = 0; i < n; ++i)
            if (logged == rows[i].szInfo)
                return true;
        return false;
    }));

    // A user with no device checked gets no data.xml.
    Click("m_btnAdd");
    // Erin's cameras were ticked just before, so the missing data.xml also shows that a new user
    // starts with nothing checked.
    Type("m_editUserName", QStringLiteral("frank"));
    Type("m_edPassword", QStringLiteral("x"));
    Type("m_edPasswordCheck", QStringLiteral("x"));
    Click("m_btnOk");
    EXPECT_TRUE(QFileInfo::exists(UserFile(QStringLiteral("frank"), "userinfo.xml")));
    EXPECT_FALSE(QFileInfo::exists(UserFile(QStringLiteral("frank"), "data.xml")));
}

// A picked photo's header is read with it, off the window's thread: the pick
// counts at once, so an OK pressed before the read answers keeps it, and one
// refused as too large leaves the path as it was.
TEST_F(UsersPageWithBob, APickedPhotoIsKeptWhateverItsReadsPace)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(QColor(40, 90, 160));
    const QString whole = pictures.filePath(QStringLiteral("whole.png"));
    ASSERT_TRUE(small.save(whole));
    // Past the most pixels a picture may have: refused from its header.
    QImage huge(12300, 12300, QImage::Format_Mono);
    // One bit per pixel keeps 12300 x 12300 = 151,290,000 pixels to about 19 MB in memory.
    huge.fill(0);
    const QString tooLarge = pictures.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(huge.save(tooLarge));
    // Guards the test itself: if the limit were raised above this size, the picture would be
    // accepted and erin's row would prove nothing.
    ASSERT_GT(qint64(huge.width()) * huge.height(), OperatorPicture::kMostPixels);
    const struct {
        const char *name;
        QString picked;
        // True presses OK while the read is still held, false after it has answered.
        bool okBeforeRead;
        // The path expected in userinfo.xml. An empty one also means that the pick is refused with
        // one message box.
        QString saved;
    } rows[] = {
        {"carol", whole, true, whole},
        {"dave", whole, false, whole},
        {"erin", tooLarge, false, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Click("m_btnAdd");
        Type("m_editUserName", QString::fromLatin1(row.name));
        Type("m_edPassword", QStringLiteral("s3cret"));
        Type("m_edPasswordCheck", QStringLiteral("s3cret"));
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        ui::Seams().fileAnswers = {row.picked};
        {
            // Created before the pick so that the read cannot finish early. In carol's row OK is
            // thereby sure to come before the answer, however fast the machine is.
            wdtest::PictureReadOrder held;
            Click("m_btnEdit_2");
            if (row.okBeforeRead)
                Click("m_btnOk");
            held.Release();
            ASSERT_TRUE(wdtest::RunEventsUntil([] { return OperatorPicture::ReadsPending() == 0; }, 120000));
            // No read pending does not yet mean that the page has handled the answer, so queued
            // events are run before the boxes are counted.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(ui::Seams().boxes.size(), row.saved.isEmpty() ? 1u : 0u);
        // Carol's OK was already pressed while the read was held; a second press would come after
        // her editing had ended.
        if (!row.okBeforeRead)
            Click("m_btnOk");
        XMLUserInfo written;
        ASSERT_EQ(written.loadFile(QFile::encodeName(UserFile(QString::fromLatin1(row.name), "userinfo.xml")).constData()),
                  0);
        // For erin this is empty: the refused picture does not stop the user from being saved,
        // just without a photo.
        EXPECT_EQ(QString::fromUtf8(written.PicturePath), row.saved);
    }
}

// A card's photo is waited for while its page is shown, and not once the
// operator has left the page: a map picked then is read first, the photo's
// read under way given up for it and made again after. The reader is held
// inside the photo's read meanwhile.
TEST_F(UsersPageWithAPhoto, ACardsPhotoIsWaitedForOnlyWhileItsPageIsShown)
{
    CEMapDlg *viewer = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!viewer)
            viewer = qobject_cast<CEMapDlg *>(top);
    ASSERT_NE(viewer, nullptr);
    // The operator picks the map in the viewer he has open: a hidden viewer
    // waits for no map.
    ASSERT_TRUE(ui::ShowAt(*viewer));
    OpenPage();
    // Lets the reads started by opening the page finish, so that each row begins with none under
    // way.
    ASSERT_TRUE(wdtest::RunEventsUntil([] { return OperatorPicture::ReadsPending() == 0; }, 120000));
    const struct
    {
        const char *what;
        bool pageLeft;
        // The order in which the two reads are expected to end; leaving the page turns it round.
        QStringList ended;
    } rows[] = {
        {"the page shown", false, {QStringLiteral("bob.png"), QStringLiteral("plan.png")}},
        {"the page left", true, {QStringLiteral("plan.png"), QStringLiteral("bob.png")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Returns to the page before each row, and the card is looked up again after that.
        OpenPage();
        CUserInfoWidget *bob = Card(QStringLiteral("bob"));
        ASSERT_NE(bob, nullptr);
        {
            wdtest::PictureReadOrder order;
            // The hold is set before RefreshUI() starts the read, and WaitInside() then confirms
            // that the reader has stopped there. Otherwise the photo could be finished before the
            // map is picked.
            order.HoldInside(QStringLiteral("bob.png"));
            bob->RefreshUI();
            ASSERT_TRUE(order.WaitInside(QStringLiteral("bob.png")));
            if (row.pageLeft)
                window->intPageMonitor();
            // The e-map reads its maps again, and the operator picks the map.
            viewer->onUpdateMap();
            // The tree's first item is the map "Plan", so this asks for plan.png while bob.png is
            // still held.
            viewer->onTreeItemClicked(viewer->form()->m_structureTree->topLevelItem(0));
            order.LetOn(QStringLiteral("bob.png"));
            ASSERT_TRUE(wdtest::RunEventsUntil([] { return OperatorPicture::ReadsPending() == 0; }, 120000));
            EXPECT_EQ(order.EndOrder(row.ended), row.ended);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        auto *photo = ui::Find<QLabel>(bob, QStringLiteral("m_lbPicture"));
        ASSERT_NE(photo, nullptr);
        // Checked in both rows: after the page was left, the photo must still arrive through its
        // second read.
        EXPECT_FALSE(photo->pixmap().isNull()) << "the photo not shown";
    }
}

TEST_F(UsersPageWithADeviceManager, ModifyKeepsOrReplacesThePasswordAndSetsRights)
{
    // No card is active yet, so Edit has to answer with the request to select a user.
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    Click("m_btnEdit");
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, Text("Tip.Please select one user!"));

    Activate(Card(QStringLiteral("bob")));
    ASSERT_EQ(page->ActiveCard(), Card(QStringLiteral("bob")));
    Click("m_btnEdit");
    // The fields open empty, and leaving them empty means that the password is kept, as the OK
    // below checks.
    EXPECT_TRUE(Get<QLineEdit>("m_edPassword")->text().isEmpty());
    EXPECT_TRUE(Get<QLineEdit>("m_edPasswordCheck")->text().isEmpty());
    EXPECT_FALSE(Get("m_editUserName")->isEnabled());
    EXPECT_TRUE(Get("m_deviceTree")->isEnabled());
    // isVisibleTo(page) asks whether the button would show with the page, whatever the state of
    // the windows above it.
    EXPECT_TRUE(Get("m_btnDecod")->isVisibleTo(page));
    EXPECT_FALSE(Get("m_btnDeviceMag")->isVisibleTo(page));
    Click("m_btnOk");
    EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("bob"), kUserPassword), USER_PASSWORD_OK);
    // A password changed elsewhere since the page was built stays too.
    ASSERT_EQ(CDataCenter::Instance()->SetUserPassword(QStringLiteral("bob"), QStringLiteral("elsewhere")),
              USER_PASSWORD_OK);
    Activate(Card(QStringLiteral("bob")));
    // Pressing a card that is already active can put it out again. If the first press did that, a
    // second one makes it active, so Edit finds bob whatever the state before.
    if (page->ActiveCard() != Card(QStringLiteral("bob")))
        Activate(Card(QStringLiteral("bob")));
    Click("m_btnEdit");
    // OK with empty password fields must leave the newer password in place; writing back what the
    // card loaded earlier would restore the old one.
    Click("m_btnOk");
    EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("bob"), QStringLiteral("elsewhere")),
              USER_PASSWORD_OK);

    // Each shown rights button sets its bit; bit 4 stays as the file held it.
    const struct {
        const char *button;
        int bit;
    } rights[] = {{"m_btnMonitor", 0}, {"m_btnPlayback", 1}, {"m_btnPtz", 2}, {"m_btnBackUp", 3},
                  {"m_btnDecod", 5},   {"m_btnAlarm", 6},    {"m_btnEmap", 7}};
    for (const auto &right : rights) {
        Activate(Card(QStringLiteral("bob")));
        if (page->ActiveCard() != Card(QStringLiteral("bob")))
            Activate(Card(QStringLiteral("bob")));
        Click("m_btnEdit");
        // All shown buttons are switched off first, so the following click turns on exactly one.
        // For m_btnPtz the file then holds 4 | 16 = 20, where 16 is the device management right
        // that has no visible button.
        for (const auto &other : rights)
            Get<CPictureButton>(other.button)->setChecked(false);
        Get<CPictureButton>(right.button)->click();
        Click("m_btnOk");
        XMLUserInfo info;
        ASSERT_EQ(info.loadFile(QFile::encodeName(UserFile(QStringLiteral("bob"), "userinfo.xml")).constData()), 0);
        EXPECT_EQ(info.UserPower, (1 << right.bit) | (1 << 4)) << right.button;
    }

    // A new password replaces the old one.
    Activate(Card(QStringLiteral("bob")));
    if (page->ActiveCard() != Card(QStringLiteral("bob")))
        Activate(Card(QStringLiteral("bob")));
    Click("m_btnEdit");
    Type("m_edPassword", QStringLiteral("n3w"));
    Type("m_edPasswordCheck", QStringLiteral("n3w"));
    Click("m_btnOk");
    EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("bob"), QStringLiteral("n3w")),
              USER_PASSWORD_OK);
    // Checks the other half of the change: the former password must no longer be accepted.
    EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("bob"), QStringLiteral("elsewhere")),
              USER_PASSWORD_WRONG);
}

TEST_F(UsersPage, TheManagersCardKeepsHisFilesAndLogin)
{
    CUserInfoWidget *admin = Card(QStringLiteral("admin"));
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->DeviceIds(), (std::vector<int64_t>{cam1, cam2, cam3}));
    // Called before data.xml is read, so that a save still due for the cameras added in SetUp does
    // not count as a change made by the edit.
    CDataCenter::Instance()->SoonSaveDevInfo();
    const QByteArray devices = ReadAll(UserFile(QStringLiteral("admin"), "data.xml"));
    const QVariant remembered = ConfigValue(QStringLiteral("Login/PW"));

    Activate(admin);
    Click("m_btnEdit");
    // His devices and rights are locked, while the phone number can be edited.
    EXPECT_FALSE(Get("m_deviceTree")->isEnabled());
    EXPECT_FALSE(Get("m_btnMonitor")->isEnabled());
    Type("m_editPhone", QStringLiteral("110"));
    Click("m_btnOk");
    EXPECT_EQ(ReadAll(UserFile(QStringLiteral("admin"), "data.xml")), devices);
    EXPECT_EQ(ConfigValue(QStringLiteral("Login/PW")), remembered);
    // He is the user logged in, so the edit has to reach the data center's own copy as well as the
    // file.
    EXPECT_STREQ(CDataCenter::Instance()->m_userInfo.UserPhone, "110");
    EXPECT_EQ(CDataCenter::Instance()->VerifyUserPassword(QStringLiteral("admin"), kAdminPassword),
              USER_PASSWORD_OK);
}

// The tree as text: a group's children in brackets.
QString TreeText(const QStandardItem *item)
{
    // Null stands for a destroyed tree and gives an empty text.
    if (!item)
        return QString();
    QString text = item->text();
    // An empty group gets no brackets and reads like a device. Rows keep their order, so comparing
    // two texts also compares positions, as in hall[cam2,yard[cam3]].
    if (item->rowCount() == 0)
        return text;
    QStringList children;
    for (int row = 0; row < item->rowCount(); ++row)
        children << TreeText(item->child(row));
    return text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
}

TEST_F(UsersModel, ModelFollowsTheStoresSignals)
{
    CUserDeviceModel *model = CUserDeviceModel::Instance();
    const QString topName = QString::fromUtf8(top.name);
    // Changes a stored device the way the window does: it copies the record, applies the change
    // and passes the copy to ModifyDevice(). The inner block lets go of the stored reference
    // before the window alters the store.
    auto edit = [this](long id, auto change) {
        _DEVICE_INFO device;
        {
            CDeviceRef stored(CDataCenter::Instance()->GetDevcInfo(id));
            ASSERT_TRUE(stored);
            device = *stored.get();
        }
        change(device);
        window->ModifyDevice(device);
    };
    // The steps share one model and one store, and each starts from the tree the step before left,
    // so they cannot be reordered or run alone.
    const struct {
        const char *what;
        std::function<void()> act;
        QString tree;
    } steps[] = {
        {"built from the store", [] {}, topName + "[cam1,hall[cam2,yard[cam3]]]"},
        {"a rename to an empty name shows the address",
         [&] { edit(cam2, [](_DEVICE_INFO &d) { FixedText::Copy(d.name, ""); }); },
         topName + "[cam1,hall[127.0.0.1,yard[cam3]]]"},
        {"a device with siblings goes alone",
         [&] {
             _DEVICE_INFO device;
             device.id = cam1;
             device.groupId = top.id;
             window->DelDevice(device);
         },
         topName + "[hall[127.0.0.1,yard[cam3]]]"},
        {"a device moved to another group keeps its node",
         [&] { edit(cam3, [this](_DEVICE_INFO &d) { d.groupId = hall; }); },
         topName + "[hall[127.0.0.1,yard[cam3]]]"},
        {"a device beside a sub-group goes alone",
         [&] {
             _DEVICE_INFO device;
             device.id = cam2;
             device.groupId = hall;
             window->DelDevice(device);
         },
         topName + "[hall[yard[cam3]]]"},
        {"a group's removal takes its emptied parents below the top",
         [&] {
             // With cam1 and cam2 gone, yard is all that hall holds. Removing yard takes cam3's
             // node, which stayed there after the move, then the emptied hall, and stops at the
             // top group.
             ORGINFO group;
             ASSERT_EQ(CDataCenter::Instance()->GetOrgInfo(yard, group), 0);
             window->DelGroupOrg(group);
         },
         topName},
        {"a device added later goes to the end of its group",
         [&] { ASSERT_GT(AddDevice("cam9", top.id, sim.Port("cam1")), 0); },
         topName + "[cam9]"},
        {"removing the top group keeps its node only", [&] { window->DelGroupOrg(top); }, topName},
    };
    for (const auto &step : steps) {
        // The tree is compared straight after the action, without waiting, so the model has to
        // follow the store's signals before the call returns.
        step.act();
        EXPECT_EQ(TreeText(model->RootItem()), step.tree) << step.what;
    }
    QStandardItem *root = model->RootItem();
    ASSERT_NE(root, nullptr);
    // A row equal to rowCount() is one past the last child. It, a negative row and a null parent
    // must all give null.
    EXPECT_EQ(model->GetChildNode(root, root->rowCount()), nullptr);
    EXPECT_EQ(model->GetChildNode(root, -1), nullptr);
    EXPECT_EQ(model->GetChildNode(nullptr, 0), nullptr);
    model->DestroyTree();
    EXPECT_EQ(model->RootItem(), nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    // Runs on a model without a root item and must leave it empty.
    model->ResetAllCheckState();
    EXPECT_EQ(model->rowCount(), 0);
}

// Needs no window, as PowerText() is called without a card. A right's separator stands before its
// name even if it comes first: 2 gives a space and Playback, 16 | 32 gives a comma, Device Manage,
// a space and Decode Manage. Bit 0 has no separator, and 0x100 adds no text.
TEST(UserCard, RightsTextByBits)
{
    const struct {
        int power;
        QString text;
    } cases[] = {
        {0, QString()},
        {1, Text("User.MonitorPlan")},
        {1 | 2, Text("User.MonitorPlan") + QLatin1Char(' ') + Text("User.Playback")},
        {1 | 16, Text("User.MonitorPlan") + QLatin1Char(',') + Text("User.Device Manage")},
        {2, QLatin1Char(' ') + Text("User.Playback")},
        {16 | 32, QLatin1Char(',') + Text("User.Device Manage") + QLatin1Char(' ') + Text("User.Decode Manage")},
        {0xFF | 0x100, Text("User.MonitorPlan") + QLatin1Char(' ') + Text("User.Playback") + QLatin1Char(' ') +
                           Text("User.PTZCtrl") + QLatin1Char(' ') + Text("User.BackUp") + QLatin1Char(',') +
                           Text("User.Device Manage") + QLatin1Char(' ') + Text("User.Decode Manage") +
                           QLatin1Char(' ') + Text("User.Alarm Link") + QLatin1Char(' ') + Text("User.E-map")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CUserInfoWidget::PowerText(c.power), c.text) << c.power;
}

TEST_F(UsersPageWithStrangers, DeleteRemovesOnlyTheUsersFolderListEntryCardAndTables)
{
    const QDir root(ui::TreePath());
    EXPECT_EQ(CardNames(), (QStringList{QStringLiteral("linky"), QStringLiteral("bob"), QStringLiteral("admin")}));

    // bob's log tables, as his logins made them.
    {
        // A named connection leaves the default one and the application's own alone, while opening
        // the same database file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("users_page_test"));
        db.setDatabaseName(CDataCenter::Instance()->LogDatabase().DatabasePath());
        ASSERT_TRUE(db.open());
        // The handle and the query live in this block so that they are gone before the connection
        // is removed at the end.
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"bobalarm\"(id INTEGER)")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"boboperater\"(id INTEGER)")));
    }
    auto bobTables = [] {
        // Fetches the connection by name on each call instead of capturing it, so no handle is
        // left when removeDatabase() runs.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("users_page_test"));
        QStringList tables = db.tables();
        return tables.filter(QStringLiteral("bob"));
    };

    auto *users = ui::Find<QComboBox>(window.get(), QStringLiteral("m_cmbUser"));
    ASSERT_NE(users, nullptr);
    // Emptied on purpose: finding bob in it afterwards proves that the list was filled again, even
    // though the deletion was cancelled.
    users->clear();
    Activate(Card(QStringLiteral("bob")));
    ui::Seams().boxes.clear();
    // The answer 0 declines the question, so the files and both log tables must still be there; 1
    // further down agrees to it.
    ui::Seams().boxAnswers = {0};
    Click("m_btnDelete");
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, Text("Tip.Are you sure to delete the user :") + QStringLiteral("bob"));
    EXPECT_TRUE(ui::Seams().boxes[0].cancelShown);
    EXPECT_TRUE(QFileInfo::exists(UserFile(QStringLiteral("bob"), "userinfo.xml")));
    EXPECT_EQ(bobTables().size(), 2);
    EXPECT_GE(users->findText(QStringLiteral("bob")), 0); // the panel's list was refreshed

    ui::Seams().boxAnswers = {1};
    Click("m_btnDelete");
    EXPECT_FALSE(QFileInfo::exists(CAppPaths::UserDir() + QStringLiteral("/bob")));
    EXPECT_FALSE(ListedUsers().contains(QStringLiteral("bob")));
    EXPECT_EQ(Card(QStringLiteral("bob")), nullptr);
    // The deleted card was the active one, so the page must not keep pointing to it.
    EXPECT_EQ(page->ActiveCard(), nullptr);
    EXPECT_TRUE(bobTables().isEmpty());
    EXPECT_EQ(users->findText(QStringLiteral("bob")), -1);

    ui::Seams().boxAnswers = {1};
    Activate(Card(QStringLiteral("linky")));
    Click("m_btnDelete");
    EXPECT_FALSE(QFileInfo::exists(CAppPaths::UserDir() + QStringLiteral("/linky")));
    // linky's folder is gone, but the file behind its maps link remains: the link was removed and
    // not followed.
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("outside/keep.txt"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("User/x"))));
    EXPECT_TRUE(QFileInfo::exists(UserFile(QStringLiteral("admin"), "userinfo.xml")));
    // The empty and the "../x" entries left the list when the page was built.
    EXPECT_EQ(ListedUsers(), QStringList{QStringLiteral("admin")});
    // Qt wants no open handle or query on a connection when it is removed, so this comes after the
    // last use of bobTables.
    QSqlDatabase::removeDatabase(QStringLiteral("users_page_test"));
}

} // namespace users_page_test
