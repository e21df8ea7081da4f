// The device users page and its five dialogs over a scripted host: what the
// operator sees, what each command record holds, and what is refused before
// anything is sent.
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "frame/TipsDlg.h"
#include "UserManager.h"
#include "UserManagerAddGroup.h"
#include "UserManagerAddUser.h"
#include "UserManagerDelGroup.h"
#include "UserManagerModifyPwd.h"
#include "UserManagerModifyUser.h"

#include "Configure.h"
#include "ui_UserManager.h"
#include "ui_UserManagerAddGroup.h"
#include "ui_UserManagerAddUser.h"
#include "ui_UserManagerDelGroup.h"
#include "ui_UserManagerModifyPwd.h"
#include "ui_UserManagerModifyUser.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

// The device's accounts (code 130), as a test builds them.
struct UmAccounts {
    // The parentheses zero the record on creation. SeedDefault clears it again, so a test can go
    // back to the default accounts after changing them.
    std::unique_ptr<RQ_UserManagerInfo> info{new RQ_UserManagerInfo()};

    // strncpy fills the rest of the field with zeros but adds no terminator when the text takes
    // the whole field, so readers must stop at the field size, as UmText does.
    void SetText(char *field, const char *text) { std::strncpy(field, text, kUmTextBytes); }
    // Rights a to e; groups "admin" (all) and "user" (a, b); users admin, guest.
    void SeedDefault()
    {
        // AddGroup and AddUser append at the stored counts, so the counts must be zero before
        // anything is added.
        std::memset(info.get(), 0, sizeof(RQ_UserManagerInfo));
        const char *rights[] = {"a", "b", "c", "d", "e"};
        info->rightCount = 5;
        for (int i = 0; i < 5; ++i)
            SetText(info->rightNames[i], rights[i]);
        // The order matters: tests pick groups and users by index, with "admin" at 0 in both
        // lists, and "user" and "guest" at 1. Users refer to their group by name.
        AddGroup("admin", "all of it", {"a", "b", "c", "d", "e"});
        AddGroup("user", "some", {"a", "b"});
        AddUser("admin", "admin", {"a", "b", "c", "d", "e"}, "123456");
        AddUser("guest", "user", {"b"}, "guestpw");
    }
    void AddGroup(const char *name, const char *memo, std::vector<const char *> rights)
    {
        // The count is both the next free index and the total. There is no bounds check here, so
        // the caller keeps the count within the array.
        RQ_UserGroupEntry &g = info->groups[info->groupCount++];
        SetText(g.name, name);
        SetText(g.memo, memo);
        g.rightCount = static_cast<int32_t>(rights.size());
        for (size_t i = 0; i < rights.size(); ++i)
            SetText(g.rights[i], rights[i]);
    }
    void AddUser(const char *name, const char *group, std::vector<const char *> rights, const char *password)
    {
        RQ_UserEntry &u = info->users[info->userCount++];
        SetText(u.name, name);
        SetText(u.group, group);
        u.rightCount = static_cast<int32_t>(rights.size());
        for (size_t i = 0; i < rights.size(); ++i)
            SetText(u.rights[i], rights[i]);
        // MD5Encrypt gets no length, so the text must end in a zero. The buffer starts zeroed and
        // the copy leaves its last byte alone, which guarantees one.
        char plain[kUmTextBytes] = {};
        std::strncpy(plain, password, sizeof plain - 1);
        // The account record holds the digest and not the password, as a fetched list does. The
        // digest is eight characters long and the rest of the field stays zero in a fresh record.
        MD5Encrypt(reinterpret_cast<signed char *>(u.password), reinterpret_cast<unsigned char *>(plain));
        // A value other than zero, so that tests can tell a flag carried over from the fetched
        // entry (7) from the one a newly added user gets (0).
        u.deviceFlag = 7;
        u.reusable = 1;
    }
};

// The page over the kit's host, which answers code 130 from the accounts and
// keeps every command record (codes 131 to 137) whole. Every read is of code
// 130, every exchange is of the whole list (-1), and commands carry no length.
struct UmPageFixture : ::testing::Test {
    ConfTestHost host;
    UmAccounts accounts;
    ConfModalScript modal;
    QWidget parent;
    // Declared last and so destroyed first. The page is also a child of parent: if parent went
    // first it would delete the page, and this pointer would delete it again.
    std::unique_ptr<UserManager> page;

    void SetUp() override
    {
        host.wholeRecords = true;
        // Answers reads of every code, so a read of anything but 130 reaches the check and fails
        // the test. The accounts are copied at the time of each read, so a test changes them and
        // refreshes to show the page a new list.
        host.answers[ConfTestHost::kEveryCode] = [this](const ConfGet &get) {
            EXPECT_EQ(get.code, 130);
            EXPECT_EQ(get.channel, -1);
            // Reads succeed with 0 unless a test stores another result for code 130. A failed read
            // leaves the output untouched.
            const int result = host.getResults.value(130, 0);
            if (result == 0)
                std::memcpy(get.output, accounts.info.get(), sizeof(RQ_UserManagerInfo));
            return result;
        };
        // Must come before the page loads, since the next lines fetch the list once to fill the
        // table.
        accounts.SeedDefault();
        page = std::make_unique<UserManager>(&parent, 130);
        page->slot_GetDevConfig(1);
        // Drops the record of that first read, so Gets() counts from zero in each test.
        host.calls.clear();
    }
    void TearDown() override
    {
        // Runs after every test of the fixture, over the commands logged since the test last
        // cleared host.calls.
        for (const ConfCall &call : host.SetCalls()) {
            EXPECT_EQ(call.channel, -1) << call.code;
            EXPECT_EQ(call.length, 0u) << call.code;
        }
    }
    // Reads of the list so far.
    int Gets() const { return static_cast<int>(host.GetCodes().size()); }
    QTableWidget *Table() { return page->Form().m_userinfo_list; }
    QStringList Row(int row)
    {
        QStringList cells;
        // item() returns null for a cell that does not exist, so tests check the row count before
        // they ask for a row.
        for (int c = 0; c < 3; ++c)
            cells << Table()->item(row, c)->text();
        return cells;
    }
};

RQ_UserEntry UmUserOf(const QByteArray &bytes)
{
    RQ_UserEntry entry;
    // Copied rather than cast, because a byte array promises no alignment for the record. The
    // array must hold at least a whole entry.
    std::memcpy(&entry, bytes.constData(), sizeof entry);
    return entry;
}

// Stops at the first zero or after 32 bytes, whichever comes first, so a name that fills its field
// is read without running into the next one.
QString UmText(const char *field) { return QString::fromUtf8(field, static_cast<int>(strnlen(field, 32))); }

} // namespace

// Fixes one known digest, which the password change test expects to see again in its record, and
// checks the shape of others: eight letters or digits for any length of text, the empty one
// included.
TEST(UserManagerDigest, EightCharactersFromTheSummedDigestBytes)
{
    const struct {
        const char *text;
        const char *digest;
    } cases[] = {{"abc", "LkM7s2Ht"}};
    for (const auto &c : cases) {
        // Nine zeroed bytes: eight for the digest and one that stays zero, so the result can be
        // compared as a string.
        signed char out[9] = {};
        // The + 1 keeps the terminator, which marks the end of the text for MD5Encrypt. The copy
        // is needed because the function takes a pointer to writable bytes.
        std::vector<unsigned char> text(c.text, c.text + std::strlen(c.text) + 1);
        MD5Encrypt(out, text.data());
        EXPECT_STREQ(reinterpret_cast<char *>(out), c.digest) << c.text;
    }
    // Every character of the alphabet, and nothing written past eight.
    for (const char *text : {"", "123456", "a longer password of thirty one"}) {
        signed char out[12];
        // '#' is neither letter nor digit, so a position the function skipped fails the loop
        // below, and a ninth byte written would replace the '#' at index 8.
        std::memset(out, '#', sizeof out);
        std::vector<unsigned char> plain(text, text + std::strlen(text) + 1);
        MD5Encrypt(out, plain.data());
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(out[i]))) << text;
        EXPECT_EQ(out[8], '#') << text;
    }
}

// The table must cope with whatever the device reports: the count is held between 0 and the 60
// entries of the record, and a name without a terminator ends at 32 bytes. Neither odd count
// brings up a message.
TEST_F(UmPageFixture, TableShowsUsersNumberedWithTheirGroupsAndNoSecret)
{
    ASSERT_EQ(Table()->rowCount(), 2);
    EXPECT_EQ(Row(0), (QStringList{"1", "admin", "admin"}));
    EXPECT_EQ(Row(1), (QStringList{"2", "guest", "user"}));

    // 60 users, a full 32-byte name, a count beyond the record: rows stop at 60.
    accounts.info->userCount = 0;
    // Sixty entries fill the user array completely; AddUser must not be called again until the
    // count is reset.
    for (int i = 0; i < 60; ++i)
        accounts.AddUser("u", "user", {"a"}, "pw");
    // Leaves the name without a terminator. Reading on past the field would show more than 32
    // letters in the last row.
    std::memset(accounts.info->users[59].name, 'N', 32);
    accounts.info->userCount = 1000;
    page->slot_refresh();
    ASSERT_EQ(Table()->rowCount(), 60);
    EXPECT_EQ(Row(59), (QStringList{"60", QString(32, QLatin1Char('N')), "user"}));

    accounts.info->userCount = -4;
    page->slot_refresh();
    EXPECT_EQ(Table()->rowCount(), 0);
    EXPECT_TRUE(modal.messages.isEmpty());

    // No digest reaches a cell.
    accounts.SeedDefault();
    page->slot_refresh();
    // The cells are compared with the eight-character digest of the same row's user.
    for (int r = 0; r < Table()->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(Table()->item(r, c)->text().contains(UmText(accounts.info->users[r].password)));
}

TEST_F(UmPageFixture, RefusedReadKeepsTableAndRecord)
{
    host.getResults[130] = -1;
    // Makes the two lists differ: the page holds two users and the device now has none. If the
    // refused read were taken over, the table and the record would show 0 instead of 2.
    accounts.info->userCount = 0;
    page->Form().m_btnRefresh->click();
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
    EXPECT_EQ(Table()->rowCount(), 2);
    EXPECT_EQ(page->Info()->userCount, 2);
}

// The entry goes out exactly as it was fetched, digest and flag included. Without a current row
// nothing is sent and the operator is asked to select a user. The list is read again after an
// accepted delete but not after a refused one.
TEST_F(UmPageFixture, DeleteSendsTheCurrentRowsEntryAsFetched)
{
    const struct {
        const char *name;
        int currentRow;
        int setResult;
        std::vector<long> codes;
        int refetches;
        QStringList messages;
    } cases[] = {
        {"no current row", -1, 0, {}, 0, {"Error.SelectOneUser"}},
        {"accepted", 1, 0, {133}, 1, {"Error.DeleteUserSuccess"}},
        {"refused", 1, -1, {133}, 0, {"Error.DeleteUserFailed"}},
    };
    for (const auto &c : cases) {
        host.sets.clear();
        host.calls.clear();
        modal.messages.clear();
        host.setResult = c.setResult;
        // Row -1 leaves the table without a current cell, which is the first case.
        Table()->setCurrentCell(c.currentRow, 0);
        if (c.currentRow >= 0) {
            // Several rows selected: only the current one goes.
            Table()->selectAll();
            // NoUpdate moves the current cell and keeps the selection, so all rows stay selected
            // while only one is current.
            Table()->setCurrentCell(c.currentRow, 0, QItemSelectionModel::NoUpdate);
        }
        page->Form().m_btnDelUser->click();
        std::vector<long> codes;
        for (const auto &s : host.sets)
            codes.push_back(s.first);
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(Gets(), c.refetches) << c.name;
        EXPECT_EQ(modal.messages, c.messages) << c.name;
        if (!host.sets.empty()) {
            // The scripted host does not remove the user, so users[1] is still the entry to
            // compare with, and the refused case after it finds the same table.
            EXPECT_EQ(
                std::memcmp(host.sets[0].second.constData(), &accounts.info->users[1], sizeof(RQ_UserEntry)),
                0)
                << c.name;
        }
    }
}

// Cancel and the title bar's close end each of the six dialogs without a command, a read or a
// message. An accepted dialog sends one command and then reads the list once.
TEST_F(UmPageFixture, CancelledDialogsSendNothingAndAcceptedOnesRefetch)
{
    const std::vector<std::pair<QPushButton *, const char *>> buttons = {
        {page->Form().m_btnAddGroup, "UserManagerAddGroup"},  {page->Form().m_btnModifyGroup, "UserManagerAddGroup"},
        {page->Form().m_btnDelGroup, "UserManagerDelGroup"},  {page->Form().m_btnAddUser, "UserManagerAddUser"},
        {page->Form().m_btnModifyUser, "UserManagerModifyUser"}, {page->Form().m_btnModifyPwd, "UserManagerModifyPwd"},
    };
    for (const auto &b : buttons) {
        for (const char *how : {"cancel", "close"}) {
            QString shown;
            // The script acts on the dialog while the button's click is still in progress, so
            // everything it captures is alive and set by the time click() returns.
            modal.script = [&](QDialog &d) {
                shown = d.objectName();
                if (QByteArray(how) == "cancel")
                    d.findChild<QPushButton *>(QStringLiteral("m_btnCancel"))->click();
                else
                    static_cast<CTitleDialog &>(d).slot_Closewindow();
            };
            b.first->click();
            // The name stays empty if no dialog came up, so this also proves that the script ran.
            EXPECT_EQ(shown, QLatin1String(b.second)) << how;
        }
    }
    EXPECT_TRUE(host.sets.empty());
    EXPECT_EQ(Gets(), 0);
    EXPECT_TRUE(modal.messages.isEmpty());

    // Modify group with OK at once: the first group unchanged under its own name.
    modal.script = [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("m_btnOk"))->click(); };
    page->Form().m_btnModifyGroup->click();
    ASSERT_EQ(host.sets.size(), 1u);
    EXPECT_EQ(host.sets[0].first, 135);
    RQ_GroupModify sent;
    std::memcpy(&sent, host.sets[0].second.constData(), sizeof sent);
    // The record carries the old name beside the new entry, and both must equal the first group
    // because nothing was edited.
    EXPECT_EQ(std::memcmp(sent.oldName, accounts.info->groups[0].name, 32), 0);
    EXPECT_EQ(std::memcmp(&sent.group, &accounts.info->groups[0], sizeof sent.group), 0);
    // The rounds of cancelled dialogs read nothing, so the single read comes from the accepted
    // one.
    EXPECT_EQ(Gets(), 1);
    EXPECT_EQ(modal.messages, QStringList{"Error.ModifyGroupSuccess"});
}

// Each refusal: its message, the focus where it belongs, the dialog still
// open with the input, and nothing sent.
TEST_F(UmPageFixture, RefusalsSendNothingAndKeepTheDialogOpen)
{
    auto edit = [](QDialog &d, const char *name, const QString &text) {
        d.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
    };
    // The rights are check boxes in column 0. With all of them cleared the dialog has no right to
    // send.
    auto uncheckAll = [](QDialog &d) {
        auto *list = d.findChild<QTableWidget *>(QStringLiteral("m_auth_list"));
        for (int r = 0; r < list->rowCount(); ++r)
            list->item(r, 0)->setCheckState(Qt::Unchecked);
    };
    struct Case {
        const char *name;
        QPushButton *button;
        // Fills in the dialog just before OK is pressed. The functions use edit and uncheckAll by
        // reference, so those two must live as long as the list.
        std::function<void(QDialog &)> input;
        const char *message;
        const char *focus; // null: not checked
    };
    // Each input is filled in just far enough to pass the earlier checks and stop at the one under
    // test. User names are compared with case: "guest" is refused as taken, while "Guest" gets
    // past that check and stops at the empty password. Deleting the first group is refused because
    // the user "admin" belongs to it.
    const std::vector<Case> cases = {
        {"group name empty", page->Form().m_btnAddGroup, [&](QDialog &) {}, "Error.EmptyGroupName", "m_leGroup"},
        {"group renamed to another's name", page->Form().m_btnModifyGroup,
         [&](QDialog &d) { edit(d, "m_leGroup", "user"); }, "Error.GroupExist", nullptr},
        {"group without rights", page->Form().m_btnAddGroup,
         [&](QDialog &d) {
             edit(d, "m_leGroup", "new");
             uncheckAll(d);
         },
         "Error.EmptyAuthority", nullptr},
        {"user name empty", page->Form().m_btnAddUser, [&](QDialog &) {}, "Error.EmptyUserName", "m_leUserName"},
        {"user exists", page->Form().m_btnAddUser, [&](QDialog &d) { edit(d, "m_leUserName", "guest"); },
         "Error.UserExist", "m_leUserName"},
        {"empty password", page->Form().m_btnAddUser, [&](QDialog &d) { edit(d, "m_leUserName", "Guest"); },
         "Error.EmptyPwd", "m_lePwd"},
        {"confirmation differs", page->Form().m_btnAddUser,
         [&](QDialog &d) {
             edit(d, "m_leUserName", "new");
             edit(d, "m_lePwd", "one");
             edit(d, "m_leConfirm", "two");
         },
         "Error.PwdNotSame", "m_leConfirm"},
        {"user without rights", page->Form().m_btnAddUser,
         [&](QDialog &d) {
             edit(d, "m_leUserName", "new");
             edit(d, "m_lePwd", "one");
             edit(d, "m_leConfirm", "one");
             uncheckAll(d);
         },
         "Error.EmptyAuthority", nullptr},
        {"user renamed to another's name", page->Form().m_btnModifyUser,
         [&](QDialog &d) { edit(d, "m_leUser", "guest"); }, "Error.UserExist", "m_leUser"},
        {"wrong old password", page->Form().m_btnModifyPwd, [&](QDialog &d) { edit(d, "m_leOldPwd", "12345"); },
         "Error.OldPwdError", "m_leOldPwd"},
        {"empty new password", page->Form().m_btnModifyPwd, [&](QDialog &d) { edit(d, "m_leOldPwd", "123456"); },
         "Error.EmptyPwd", "m_leNewPwd"},
        {"new password confirmation differs", page->Form().m_btnModifyPwd,
         [&](QDialog &d) {
             // The old password is right, so the refusal comes from the two new ones, which differ
             // in the last letter.
             edit(d, "m_leOldPwd", "123456");
             edit(d, "m_leNewPwd", "abc");
             edit(d, "m_leNewPwdConfirm", "abd");
         },
         "Error.PwdNotSame", "m_leNewPwdConfirm"},
        {"group in use", page->Form().m_btnDelGroup, [&](QDialog &) {}, "Error.DeleteInuseGroup", nullptr},
    };
    for (const auto &c : cases) {
        modal.messages.clear();
        bool stillOpen = false;
        QString focused;
        modal.script = [&](QDialog &d) {
            c.input(d);
            // The group delete dialog has no m_btnOk; its confirming button is m_btnDel.
            QPushButton *ok = d.findChild<QPushButton *>(QStringLiteral("m_btnOk"));
            if (!ok)
                ok = d.findChild<QPushButton *>(QStringLiteral("m_btnDel"));
            ok->click();
            // Visibility and focus are read before reject(), which hides the dialog.
            stillOpen = d.isVisible();
            // focusWidget() gives the dialog's own focus child, even if its window is not the
            // active one.
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            // Ends the dialog the refusal left open.
            d.reject();
        };
        c.button->click();
        // Compares the whole list, so a second message would fail as well as a wrong one.
        EXPECT_EQ(modal.messages, QStringList{QLatin1String(c.message)}) << c.name;
        EXPECT_TRUE(stillOpen) << c.name;
        if (c.focus) {
            EXPECT_EQ(focused, QLatin1String(c.focus)) << c.name;
        }
    }
    EXPECT_TRUE(host.sets.empty());
    EXPECT_EQ(Gets(), 0);
}

// Each dialog is filled in, accepted, and its record compared field by field. How the password
// travels differs: adding a user sends it as typed, modifying a user sends zeros, and changing it
// sends the old and new digests.
TEST_F(UmPageFixture, CommandRecordsHoldWhatTheOperatorChose)
{
    // Add a user: plain password, the group's name as fetched, device flag 0.
    modal.script = [](QDialog &d) {
        auto &dialog = static_cast<UserManagerAddUser &>(d);
        // Index 1 is the group "user", which has the rights a and b. The rights list follows the
        // group, hence two rows.
        dialog.Form().m_cmbGroup->setCurrentIndex(1);
        EXPECT_EQ(dialog.Form().m_auth_list->rowCount(), 2);
        dialog.Form().m_leUserName->setText(QStringLiteral("Guest"));
        dialog.Form().m_lePwd->setText(QStringLiteral("s3cret"));
        dialog.Form().m_leConfirm->setText(QStringLiteral("s3cret"));
        dialog.Form().m_leDes->setText(QStringLiteral("memo"));
        dialog.Form().m_cbReuse->setChecked(false);
        // Clears right a. The checked rights are packed from the front of the record, so b arrives
        // in rights[0] with a count of 1.
        dialog.Form().m_auth_list->item(0, 0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(dialog.Form().m_lePwd->echoMode(), QLineEdit::Password);
        dialog.Form().m_btnOk->click();
    };
    page->Form().m_btnAddUser->click();
    ASSERT_EQ(host.sets.size(), 1u);
    EXPECT_EQ(host.sets[0].first, 131);
    RQ_UserEntry added = UmUserOf(host.sets[0].second);
    EXPECT_EQ(UmText(added.name), "Guest");
    EXPECT_EQ(UmText(added.group), "user");
    EXPECT_EQ(UmText(added.memo), "memo");
    EXPECT_EQ(UmText(added.password), "s3cret");
    EXPECT_EQ(added.rightCount, 1);
    EXPECT_EQ(UmText(added.rights[0]), "b");
    // 0 for a new user; the fixture's own accounts carry 7.
    EXPECT_EQ(added.deviceFlag, 0);
    EXPECT_EQ(added.reusable, 0);
    EXPECT_EQ(Gets(), 1);

    // Modify the second user: renamed, moved, no password, its flag kept.
    host.sets.clear();
    modal.script = [](QDialog &d) {
        auto &dialog = static_cast<UserManagerModifyUser &>(d);
        // Choosing "guest" loads that user's group and rights into the dialog: group index 1,
        // right a clear and right b checked.
        dialog.Form().m_cmbUserName->setCurrentIndex(1);
        EXPECT_EQ(dialog.Form().m_cmbGroup->currentIndex(), 1);
        EXPECT_EQ(dialog.Form().m_auth_list->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(dialog.Form().m_auth_list->item(1, 0)->checkState(), Qt::Checked);
        // Moving the user to "admin" does not hand over that group's five rights. The record below
        // still holds b alone, as the user had before.
        dialog.Form().m_cmbGroup->setCurrentIndex(0);
        dialog.Form().m_leUser->setText(QStringLiteral("visitor"));
        dialog.Form().m_btnOk->click();
    };
    page->Form().m_btnModifyUser->click();
    ASSERT_EQ(host.sets.size(), 1u);
    EXPECT_EQ(host.sets[0].first, 132);
    RQ_UserModify modified;
    std::memcpy(&modified, host.sets[0].second.constData(), sizeof modified);
    // The device finds the user by the old name, while the new one travels inside the entry.
    EXPECT_EQ(UmText(modified.oldName), "guest");
    EXPECT_EQ(UmText(modified.user.name), "visitor");
    EXPECT_EQ(UmText(modified.user.group), "admin");
    EXPECT_EQ(modified.user.rightCount, 1);
    EXPECT_EQ(UmText(modified.user.rights[0]), "b");
    // All 32 bytes are zero, so the digest from the fetched entry is not sent back.
    EXPECT_EQ(QByteArray(modified.user.password, 32), QByteArray(32, '\0'));
    // The fixture's 7, taken over from the fetched entry.
    EXPECT_EQ(modified.user.deviceFlag, 7);

    // Change the first user's password: only digests go out.
    host.sets.clear();
    modal.script = [](QDialog &d) {
        auto &dialog = static_cast<UserManagerModifyPwd &>(d);
        dialog.Form().m_leOldPwd->setText(QStringLiteral("123456"));
        dialog.Form().m_leNewPwd->setText(QStringLiteral("abc"));
        dialog.Form().m_leNewPwdConfirm->setText(QStringLiteral("abc"));
        dialog.Form().m_btnOk->click();
    };
    page->Form().m_btnModifyPwd->click();
    ASSERT_EQ(host.sets.size(), 1u);
    EXPECT_EQ(host.sets[0].first, 137);
    RQ_PasswordChange change;
    std::memcpy(&change, host.sets[0].second.constData(), sizeof change);
    EXPECT_EQ(UmText(change.name), "admin");
    // The digest of the typed old password must equal the stored one in all 32 bytes, the zeros
    // behind it included.
    EXPECT_EQ(std::memcmp(change.oldDigest, accounts.info->users[0].password, 32), 0);
    // Eight digest characters and 24 zeros make up the 32-byte field. The digest is the one the
    // digest test gives for "abc".
    EXPECT_EQ(QByteArray(change.newDigest, 32), QByteArray("LkM7s2Ht") + QByteArray(24, '\0'));

    // A device refusal still closes as accepted and refetches.
    host.sets.clear();
    host.calls.clear();
    // From here on the host refuses commands.
    host.setResult = -1;
    modal.messages.clear();
    modal.script = [](QDialog &d) {
        auto &dialog = static_cast<UserManagerAddGroup &>(d);
        // The name is already taken, but adding a group does not check that here: the command goes
        // out, and the message reports the device's refusal. Only the rename in the modify dialog
        // is refused with "Error.GroupExist".
        dialog.Form().m_leGroup->setText(QStringLiteral("admin"));
        dialog.Form().m_btnOk->click();
    };
    page->Form().m_btnAddGroup->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.AddGroupFailed"});
    // The list is read again although the command failed, unlike a refused user delete, which
    // reads nothing.
    EXPECT_EQ(Gets(), 1);
}

// Deleting a group asks first. Answering no sends nothing, yet the dialog closes as accepted, so
// the page reads the list again for either answer.
TEST_F(UmPageFixture, DeleteGroupAsksAndCancelStillCloses)
{
    // Added as the third group, index 2. No user belongs to it, so the in-use refusal does not
    // apply.
    accounts.AddGroup("unused", "", {"a"});
    page->slot_refresh();
    // The refresh above was a read of its own; clearing the log keeps it out of the count at the
    // end.
    host.calls.clear();
    for (int answer : {0, 1}) {
        host.sets.clear();
        modal.messages.clear();
        modal.questionAnswer = answer;
        modal.script = [](QDialog &d) {
            auto &dialog = static_cast<UserManagerDelGroup &>(d);
            dialog.Form().m_cmbGroup->setCurrentIndex(2);
            EXPECT_EQ(dialog.Form().m_lbShowName->text(), "unused");
            dialog.Form().m_btnDel->click();
        };
        page->Form().m_btnDelGroup->click();
        // The question is recorded along with the messages and comes first; the result of the
        // command, if one was sent, is second.
        EXPECT_EQ(modal.messages.value(0), "Error.SureToDeleteThisGroup") << answer;
        EXPECT_EQ(host.sets.size(), answer ? 1u : 0u);
        if (answer) {
            EXPECT_EQ(host.sets[0].first, 136);
            // The whole entry goes out as fetched, not just the name.
            EXPECT_EQ(std::memcmp(host.sets[0].second.constData(), &accounts.info->groups[2],
                                  sizeof(RQ_UserGroupEntry)),
                      0);
            EXPECT_EQ(modal.messages.value(1), "Error.DeleteGroupSuccess");
        }
    }
    // Both closed accepted: the page refetched after each.
    EXPECT_EQ(Gets(), 2);
}

TEST(UserManagerDialogs, EditsTakeThirtyTwoBytesAndEmptySelectorsDisableOk)
{
    // Zeroed, so there are no users and no groups. The dialogs that must pick one of them keep
    // their confirming button disabled; adding a group picks nothing, so its button stays enabled.
    RQ_UserManagerInfo *empty = new RQ_UserManagerInfo();
    QWidget parent;
    UserManagerModifyPwd pwd(&parent, empty);
    EXPECT_FALSE(pwd.Form().m_btnOk->isEnabled());
    UserManagerModifyUser user(&parent, empty);
    EXPECT_FALSE(user.Form().m_btnOk->isEnabled());
    UserManagerDelGroup del(&parent, empty, 3);
    EXPECT_FALSE(del.Form().m_btnDel->isEnabled());
    UserManagerAddUser add(&parent, empty);
    EXPECT_FALSE(add.Form().m_btnOk->isEnabled());
    UserManagerAddGroup group(&parent, empty, 0);
    EXPECT_TRUE(group.Form().m_btnOk->isEnabled());

    // Typing stops at 32 bytes, the whole field, whole characters only.
    QLineEdit *name = group.Form().m_leGroup;
    name->show();
    // Forty one-byte letters are typed and the last eight are refused.
    QTest::keyClicks(name, QString(40, QLatin1Char('x')));
    EXPECT_EQ(name->text().toUtf8().size(), 32);
    name->clear();
    // The limit counts UTF-8 bytes and not characters. Ten euro signs take 30 bytes; the eleventh
    // would need 33, so it is refused whole and the last two bytes stay unused.
    for (int i = 0; i < 11; ++i) { // three bytes each
        // The event carries the character as its text, with no key code, and goes straight to the
        // edit.
        QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x20AC)));
        QApplication::sendEvent(name, &euro);
    }
    EXPECT_EQ(name->text(), QString(10, QChar(0x20AC)));
    delete empty;
}

} // namespace wdconf
