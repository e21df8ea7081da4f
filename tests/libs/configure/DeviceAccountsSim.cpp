// The device users page and its dialogs against the simulator through the
// real plug-in: every operator action is read back through a second login,
// and new or changed passwords are proved by logging in with them.
#include "ConfTestHost.h"
#include "ConfTyping.h"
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

#include "KqDevice.h"
#include "ui_UserManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Clicks the buttons of the accounts page, fills in the dialogs they open from scripts, and
// compares the outcome with what the device holds. The fixture starts a simulator with two
// accounts, opens the page over one login and keeps a second one, check, for reading and changing
// accounts behind the page's back. A test puts a function in modal.script, which runs on the
// dialog while the click is still in progress, so messages, request counts and accounts can be
// checked as soon as the click returns. Standard error is captured from before SetUp's logins, so
// that it can be searched for passwords.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace wdconf {

namespace {

// What the process writes to its standard error while this lives (the
// libraries' logs, Qt's messages), kept to be read, then passed on.
class AccountsStderrLog {
public:
    // Points the descriptor of standard error at a temporary file, so output that bypasses stdio
    // is caught too. A duplicate of the old descriptor is kept for the way back; if the file or
    // the duplicate can't be had, m_saved is -1 and nothing is redirected.
    AccountsStderrLog()
    {
        // Text buffered before the capture goes to the real standard error first; otherwise it
        // would land in the file.
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = m_file ? dup(STDERR_FILENO) : -1;
        if (m_saved >= 0)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    // Writes the text to the restored standard error, but only when Text() was not called before:
    // a second call returns nothing.
    ~AccountsStderrLog()
    {
        const QByteArray text = Text();
        if (!text.isEmpty())
            std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
        if (m_file)
            std::fclose(m_file);
    }
    // Ends the capture; what was written.
    QByteArray Text()
    {
        // Done once, since m_saved is reset to -1. The flush precedes dup2, or text still buffered
        // would miss the file.
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        QByteArray text;
        if (!m_file)
            return text;
        // The redirected descriptor shares its file position with m_file, so it is pointed back
        // before this rewind; a write in between would move the position.
        std::rewind(m_file);
        char buffer[4096];
        size_t n;
        // Appended with its length, so a zero byte in the output doesn't end the text.
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            text.append(buffer, static_cast<int>(n));
        std::fclose(m_file);
        // Null marks the text as handed out: the next call returns an empty array.
        m_file = nullptr;
        return text;
    }

private:
    std::FILE *m_file = nullptr;
    // The original standard error, or -1 while nothing is redirected.
    int m_saved = -1;
};

// A secret in a text as a word of its own: numbers elsewhere in a log line
// (ports, sessions) may hold a numeric password's digits by chance.
bool AccountsHoldsSecret(const QString &text, const QString &secret)
{
    // For the secret 123456, "port=1234567" doesn't match because a digit follows, while
    // "pwd=123456," does: '=' and ',' are neither letters nor digits. The search resumes one
    // character on, so a rejected hit doesn't hide a later one that overlaps it.
    for (int at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
        const int after = at + secret.size();
        if ((at == 0 || !text.at(at - 1).isLetterOrNumber()) &&
            (after >= text.size() || !text.at(after).isLetterOrNumber()))
            return true;
    }
    return false;
}

// Gives every test its own simulator, page and second login. Tests act through the page and judge
// by ReadBack() and LogsIn(), which don't depend on what the page believes.
class DeviceAccountsSim : public kqtest::KqDeviceTest {
protected:
    // The simulator has to run before either login, and device.login has to be set before the page
    // is made and fetches the accounts. The assertions stop a test whose starting state is
    // missing.
    void SetUp() override
    {
        Start({"--user", "admin:123456", "--user", "second:222222"}, {"--control", "stdin"});
        device.login = login;
        check = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "second", "222222", &checkInfo, 0);
        ASSERT_NE(check, 0);
        page = std::make_unique<UserManager>(&parent, 130);
        page->slot_GetDevConfig(1);
        ASSERT_EQ(page->LastResult(), 0);
    }
    // The page goes first, while the login it works over still exists; the second login is closed
    // before the base class takes down the rest.
    void TearDown() override
    {
        page.reset();
        KQRv_Logout(check);
        KqDeviceTest::TearDown();
    }

    // The device's accounts as a second login reads them.
    std::unique_ptr<RQ_UserManagerInfo> ReadBack()
    {
        // Value-initialised, so a failed read hands back zeroed fields rather than garbage. The
        // read is checked with EXPECT because ASSERT can't be used in a function that returns a
        // value.
        std::unique_ptr<RQ_UserManagerInfo> info(new RQ_UserManagerInfo());
        EXPECT_TRUE(KQRv_GetDevConfig(check, 130, -1, nullptr, info.get(), 0, 0, false));
        return info;
    }
    // The result points into info, so it is valid only as long as that record lives; null when no
    // user has the name. Names are compared as decoded text, not as bytes.
    const RQ_UserEntry *User(const RQ_UserManagerInfo &info, const char *name)
    {
        for (int i = 0; i < UmUserCount(info); ++i)
            if (UmFieldText(info.users[i].name) == QString::fromUtf8(name))
                return &info.users[i];
        return nullptr;
    }
    // Same rules as User(): a pointer into info, or null.
    const RQ_UserGroupEntry *Group(const RQ_UserManagerInfo &info, const char *name)
    {
        for (int i = 0; i < UmGroupCount(info); ++i)
            if (UmFieldText(info.groups[i].name) == QString::fromUtf8(name))
                return &info.groups[i];
        return nullptr;
    }
    // Tries a fresh login and closes it at once, so repeated tries leave no sessions behind. Any
    // failure counts as false, so tests pair an expected refusal with a login that works.
    bool LogsIn(const char *user, const char *password)
    {
        _Out_DevInfo info{};
        const int64_t handle = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), user, password, &info, 0);
        if (handle)
            KQRv_Logout(handle);
        return handle != 0;
    }
    // Sends a control line to the simulated device and waits until it is taken, so the next click
    // already meets the new behaviour. A failed assertion leaves only this method, not the calling
    // test.
    void Control(const std::string &line)
    {
        // Counted before sending: with two lines taken earlier, the wait is for the third and
        // can't be satisfied by an old one.
        const int before = kqtest::CountTrace(sim, "COMMAND", " taken");
        ASSERT_TRUE(sim.Command("dvr1 " + line));
        ASSERT_TRUE(sim.WaitForTrace(" taken", before + 1)) << line;
    }
    // Requests of one users command the simulator received.
    int Received(int command) { return kqtest::CountTrace(sim, "RX", " cmd=" + std::to_string(command) + " "); }
    // Each row as "number name group", for example "2 second user". Every cell must have an item,
    // since item() is used without a null check.
    QStringList Rows()
    {
        QStringList rows;
        QTableWidget *table = page->Form().m_userinfo_list;
        for (int r = 0; r < table->rowCount(); ++r)
            rows << table->item(r, 0)->text() + QLatin1Char(' ') + table->item(r, 1)->text() + QLatin1Char(' ') +
                        table->item(r, 2)->text();
        return rows;
    }
    // The edit is looked up by object name and must exist. setText() replaces the whole content in
    // one go; the test of full fields types instead.
    static void SetText(QDialog &d, const char *name, const char *text)
    {
        d.findChild<QLineEdit *>(QLatin1String(name))->setText(QString::fromUtf8(text));
    }
    // A text that isn't listed gives index -1, which clears the selection without failing here;
    // the mistake shows in the checks that follow.
    static void Pick(QDialog &d, const char *combo, const char *text)
    {
        auto *box = d.findChild<QComboBox *>(QLatin1String(combo));
        box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
    }
    // Keeps the first n rights of a rights list checked.
    static void KeepRights(QDialog &d, int n)
    {
        // Every row is set one way or the other, so the outcome doesn't depend on what the dialog
        // checked at first. With n = 0 no right remains, which the refusal cases use.
        auto *list = d.findChild<QTableWidget *>(QStringLiteral("m_auth_list"));
        for (int r = 0; r < list->rowCount(); ++r)
            list->item(r, 0)->setCheckState(r < n ? Qt::Checked : Qt::Unchecked);
    }
    // The dialog for deleting a group has m_btnDel in place of m_btnOk, so one helper confirms all
    // of them.
    static void Ok(QDialog &d)
    {
        QPushButton *ok = d.findChild<QPushButton *>(QStringLiteral("m_btnOk"));
        (ok ? ok : d.findChild<QPushButton *>(QStringLiteral("m_btnDel")))->click();
    }

    // One operator action: the button, what is done in its dialog, the last
    // message shown and what the device holds afterwards.
    struct Step {
        const char *name;
        // A pointer to member, so the table names a button without holding one; it is resolved
        // against the page's form when the step runs.
        QPushButton *Ui_UserManager::*button;
        std::function<void(QDialog &)> script;
        // Only the last message is compared with this, so a question asked before the result needs
        // no entry of its own.
        const char *message;
        std::function<void(const RQ_UserManagerInfo &)> atDevice;
        int boxAnswer = 1; // the question's answer, where the step asks one
    };
    // Runs the steps in order on one page and one device, so each starts from what the previous
    // ones left. A failed check doesn't stop the rest.
    void RunSteps(const std::vector<Step> &steps)
    {
        for (const Step &step : steps) {
            modal.messages.clear();
            modal.script = step.script;
            modal.questionAnswer = step.boxAnswer;
            // Taken just before the click and compared before ReadBack(), so nothing the second
            // login requests can pass for the page's refetch.
            const int listReads = Received(1472);
            (page->Form().*step.button)->click();
            // value() yields an empty string when there was no message at all, which then fails
            // the comparison instead of reading out of range.
            EXPECT_EQ(modal.messages.value(modal.messages.size() - 1), QLatin1String(step.message)) << step.name;
            // Every dialog here closes as accepted, so the page reads the accounts again.
            EXPECT_GT(Received(1472), listReads) << step.name << ": no refetch";
            // The record lives until the call ends, so atDevice may keep pointers from User() and
            // Group() while it runs, but not longer.
            step.atDevice(*ReadBack());
        }
        // Drops the last step's script and a possible "no", so neither affects the clicks a test
        // makes afterwards.
        modal.script = nullptr;
        modal.questionAnswer = 1;
    }

    AccountsStderrLog log; // first: it spans the logins of SetUp too
    // Gives the page the real get and set functions to call; SetUp puts the login into it.
    ConfPluginHost device{&KQRv_GetDevConfig, &KQRv_SetDevConfig};
    // Handle of the second login; 0 means there is none.
    int64_t check = 0;
    _Out_DevInfo checkInfo{};
    // Declared before page, so it outlives it: members are destroyed in reverse order.
    QWidget parent;
    ConfModalScript modal;
    std::unique_ptr<UserManager> page;
};

} // namespace

// The texts an operator types into the accounts' dialogs, in one script
// and another: the device holds them as typed either way.
struct AccountTexts {
    // Names the test instance as well as the printed value, so it stays plain ASCII even where the
    // other texts aren't.
    const char *label;
    const char *group, *groupMemo, *user, *userMemo;
    const char *renamedGroup, *renamedGroupMemo, *renamedUser, *renamedUserMemo;
};

// Lies in the type's own namespace, where gtest finds it by argument lookup; a failure then shows
// the label instead of raw bytes.
void PrintTo(const AccountTexts &texts, std::ostream *os) { *os << texts.label; }

// The same fixture with a parameter: SetUp runs afresh for each set of texts, so the two never
// share a device.
class DeviceAccountsTextsSim : public DeviceAccountsSim, public ::testing::WithParamInterface<AccountTexts> {};

// Walks one group and one user through their whole life, then deletes both, adds a user from
// outside and finally searches everything shown or logged for passwords.
TEST_P(DeviceAccountsTextsSim, OperatorActionsReachTheDevice)
{
    const AccountTexts &t = GetParam();
    EXPECT_EQ(Rows(), (QStringList{"1 admin admin", "2 second user"}));

    // The order matters. The user joins the new group, the group is renamed under it, and the user
    // then moves to "user"; only that leaves the renamed group without members, so that it can be
    // deleted at the end.
    const std::vector<Step> steps = {
        {"add a group with three rights", &Ui_UserManager::m_btnAddGroup,
         [&t](QDialog &d) {
             SetText(d, "m_leGroup", t.group);
             SetText(d, "m_leDes", t.groupMemo);
             KeepRights(d, 3);
             Ok(d);
         },
         "Error.AddGroupSuccess",
         [&](const RQ_UserManagerInfo &info) {
             const RQ_UserGroupEntry *g = Group(info, t.group);
             ASSERT_NE(g, nullptr);
             EXPECT_EQ(UmFieldText(g->memo), QString::fromUtf8(t.groupMemo));
             EXPECT_EQ(g->rightCount, 3);
         }},
        {"add a user to it", &Ui_UserManager::m_btnAddUser,
         [&t](QDialog &d) {
             Pick(d, "m_cmbGroup", t.group);
             SetText(d, "m_leUserName", t.user);
             SetText(d, "m_lePwd", "pw1");
             SetText(d, "m_leConfirm", "pw1");
             SetText(d, "m_leDes", t.userMemo);
             KeepRights(d, 2);
             Ok(d);
         },
         "Error.AddUserSuccess",
         [&](const RQ_UserManagerInfo &info) {
             const RQ_UserEntry *u = User(info, t.user);
             ASSERT_NE(u, nullptr);
             EXPECT_EQ(UmFieldText(u->group), QString::fromUtf8(t.group));
             EXPECT_EQ(UmFieldText(u->memo), QString::fromUtf8(t.userMemo));
             EXPECT_EQ(u->rightCount, 2);
             EXPECT_TRUE(LogsIn(t.user, "pw1"));
             // Shows that a wrong password is refused, so the successful login above means
             // something. The same pw2 becomes valid in the password step.
             EXPECT_FALSE(LogsIn(t.user, "pw2"));
         }},
        {"modify the group: rename, memo, one right less", &Ui_UserManager::m_btnModifyGroup,
         [&t](QDialog &d) {
             // Chooses which group to change by its old name; m_leGroup then takes the new one.
             Pick(d, "m_cmbName", t.group);
             SetText(d, "m_leGroup", t.renamedGroup);
             SetText(d, "m_leDes", t.renamedGroupMemo);
             KeepRights(d, 2);
             Ok(d);
         },
         "Error.ModifyGroupSuccess",
         [&](const RQ_UserManagerInfo &info) {
             EXPECT_EQ(Group(info, t.group), nullptr);
             const RQ_UserGroupEntry *g = Group(info, t.renamedGroup);
             ASSERT_NE(g, nullptr);
             EXPECT_EQ(UmFieldText(g->memo), QString::fromUtf8(t.renamedGroupMemo));
             EXPECT_EQ(g->rightCount, 2);
             // A user entry names its group by text, so the rename has to reach the members too.
             // The assertion guards the dereference that follows.
             ASSERT_NE(User(info, t.user), nullptr);
             EXPECT_EQ(UmFieldText(User(info, t.user)->group), QString::fromUtf8(t.renamedGroup));
         }},
        {"modify the user: rename, group, sharable", &Ui_UserManager::m_btnModifyUser,
         [&t](QDialog &d) {
             Pick(d, "m_cmbUserName", t.user);
             SetText(d, "m_leUser", t.renamedUser);
             SetText(d, "m_leDes", t.renamedUserMemo);
             // Picked before the rights are set, because the list then offers the rights of the
             // group chosen here.
             Pick(d, "m_cmbGroup", "user");
             // The new group's rights, none of which the user held yet.
             KeepRights(d, 1);
             // Read back as reusable == 0 at the device.
             d.findChild<QCheckBox *>(QStringLiteral("m_cbReuse"))->setChecked(false);
             Ok(d);
         },
         "Error.ModifyUserSuccess",
         [&](const RQ_UserManagerInfo &info) {
             EXPECT_EQ(User(info, t.user), nullptr);
             const RQ_UserEntry *u = User(info, t.renamedUser);
             ASSERT_NE(u, nullptr);
             EXPECT_EQ(UmFieldText(u->group), "user");
             EXPECT_EQ(UmFieldText(u->memo), QString::fromUtf8(t.renamedUserMemo));
             EXPECT_EQ(u->reusable, 0);
             EXPECT_EQ(u->rightCount, 1);
             EXPECT_TRUE(LogsIn(t.renamedUser, "pw1"));
         }},
        {"change the password", &Ui_UserManager::m_btnModifyPwd,
         [&t](QDialog &d) {
             Pick(d, "m_cmbUserName", t.renamedUser);
             SetText(d, "m_leOldPwd", "pw1");
             SetText(d, "m_leNewPwd", "pw2");
             SetText(d, "m_leNewPwdConfirm", "pw2");
             Ok(d);
         },
         "Error.ModifyPwdSuccess",
         [&](const RQ_UserManagerInfo &) {
             EXPECT_TRUE(LogsIn(t.renamedUser, "pw2"));
             // The old password must stop working; checking the new one alone would miss a device
             // that accepts both.
             EXPECT_FALSE(LogsIn(t.renamedUser, "pw1"));
         }},
        {"the question to delete the group cancelled", &Ui_UserManager::m_btnDelGroup,
         [&t](QDialog &d) {
             Pick(d, "m_cmbGroup", t.renamedGroup);
             Ok(d);
         },
         "Error.SureToDeleteThisGroup",
         [&](const RQ_UserManagerInfo &info) {
             EXPECT_NE(Group(info, t.renamedGroup), nullptr);
             // Counts over the simulator's whole run, which holds here because no earlier step
             // deletes a group.
             EXPECT_EQ(Received(1480), 0) << "no delete sent";
         },
         0},
        {"delete the unused group", &Ui_UserManager::m_btnDelGroup,
         [&t](QDialog &d) {
             Pick(d, "m_cmbGroup", t.renamedGroup);
             Ok(d);
         },
         "Error.DeleteGroupSuccess",
         [&](const RQ_UserManagerInfo &info) { EXPECT_EQ(Group(info, t.renamedGroup), nullptr); }},
    };
    RunSteps(steps);

    // Delete the current row's user; the table is refilled from the device.
    EXPECT_EQ(Rows(), (QStringList{"1 admin admin", "2 second user", "3 " + QString::fromUtf8(t.renamedUser) + " user"}));
    modal.messages.clear();
    // Rows count from 0, so this is the one numbered 3, the renamed user.
    page->Form().m_userinfo_list->setCurrentCell(2, 0);
    page->Form().m_btnDelUser->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.DeleteUserSuccess"});
    EXPECT_EQ(User(*ReadBack(), t.renamedUser), nullptr);
    EXPECT_EQ(Rows(), (QStringList{"1 admin admin", "2 second user"}));

    // A user the second login adds shows after Refresh.
    RQ_UserEntry extra;
    // Clears every field first, so those not set below go out as zeros and the copied strings are
    // followed by zeros.
    std::memset(&extra, 0, sizeof extra);
    std::strcpy(extra.name, "late");
    std::strcpy(extra.group, "user");
    std::strcpy(extra.password, "latepw");
    extra.rightCount = 1;
    // The right is copied from a group the device reports, all kUmTextBytes of it, rather than
    // spelled out here.
    std::memcpy(extra.rights[0], ReadBack()->groups[1].rights[0], kUmTextBytes);
    // Sent over the second login, so the page can't know of the new user until it reads again.
    ASSERT_TRUE(KQRv_SetDevConfig(check, 131, -1, &extra, 0, false));
    page->Form().m_btnRefresh->click();
    EXPECT_EQ(Rows(), (QStringList{"1 admin admin", "2 second user", "3 late user"}));

    // No password and no digest of the device ever reached a widget, a
    // message, a log line of the process or the simulator's trace.
    const auto info = ReadBack();
    // The passwords typed or configured in this test; the loop adds what the device returns in
    // each user's password field.
    QStringList secrets = {"pw1", "pw2", "123456", "222222", "latepw"};
    for (int i = 0; i < UmUserCount(*info); ++i)
        secrets << UmFieldText(info->users[i].password);
    QStringList seen = modal.shownTexts + modal.messages;
    for (auto *widget : page->findChildren<QWidget *>())
        if (auto *label = qobject_cast<QLabel *>(widget))
            seen << label->text();
    for (int r = 0; r < page->Form().m_userinfo_list->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            seen << page->Form().m_userinfo_list->item(r, c)->text();
    for (const QString &secret : secrets) {
        // An empty string is contained in every text, so the searches below would fail everywhere
        // without saying anything about secrets.
        ASSERT_FALSE(secret.isEmpty());
        for (const QString &text : seen)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
    // Ends the capture: what is written from here on isn't searched, and failure output reaches
    // the real standard error again.
    QStringList logLines = QString::fromUtf8(log.Text()).split(QLatin1Char('\n'));
    for (const std::string &line : sim.TraceLines())
        logLines << QString::fromStdString(line);
    // Splitting an empty text still gives one line, so only more than one proves that there was
    // something to search.
    ASSERT_GT(logLines.size(), 1);
    for (const QString &secret : secrets)
        for (const QString &line : logLines)
            EXPECT_FALSE(AccountsHoldsSecret(line, secret)) << line.toStdString();
}

// The label becomes the end of the test's name, as in .../latin. gtest requires these endings to
// be unique and made of plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, DeviceAccountsTextsSim,
    ::testing::Values(AccountTexts{"latin", "ops", "operators", "op1", "front desk", "crew", "the crew", "op2",
                                   "back door"},
                      AccountTexts{"chinese", "值班组", "夜间值班", "张三", "前门岗", "巡逻组", "白天巡逻", "李四",
                                   "后门岗"}),
    [](const ::testing::TestParamInfo<AccountTexts> &info) { return std::string(info.param.label); });

// Names, memos and a password of 32 bytes fill their fields: each is typed
// whole, reaches the device whole, comes back whole in the page and through
// a second login, and the password logs in.
TEST_F(DeviceAccountsSim, TextsThatFillTheirFieldsReachTheDeviceWhole)
{
    // Each value has its own content, so one that ends up in the wrong field shows up in the
    // comparison.
    const QString groupName = ConfFullText(kUmTextBytes);
    const QString groupMemo(kUmTextBytes, QLatin1Char('m'));
    const QString userName(kUmTextBytes, QLatin1Char('u'));
    const QString userMemo(kUmTextBytes, QLatin1Char('n'));
    const QString password(kUmTextBytes, QLatin1Char('p'));
    // Enters the text through ConfTypeEach and checks the edit at once, so an edit that takes
    // fewer characters fails here, under its own name.
    const auto type = [](QDialog &d, const char *edit, const QString &text) {
        auto *line = d.findChild<QLineEdit *>(QLatin1String(edit));
        ConfTypeEach(line, text);
        EXPECT_EQ(line->text(), text) << edit;
    };
    modal.script = [&](QDialog &d) {
        type(d, "m_leGroup", groupName);
        type(d, "m_leDes", groupMemo);
        KeepRights(d, 2);
        Ok(d);
    };
    page->Form().m_btnAddGroup->click();
    modal.script = [&](QDialog &d) {
        auto *group = d.findChild<QComboBox *>(QStringLiteral("m_cmbGroup"));
        // Looked up by the full name: a list holding a shortened one gives -1, and the assertion
        // leaves the script before anything is confirmed.
        group->setCurrentIndex(group->findText(groupName));
        ASSERT_GE(group->currentIndex(), 0) << "the group's whole name is listed";
        type(d, "m_leUserName", userName);
        type(d, "m_lePwd", password);
        type(d, "m_leConfirm", password);
        type(d, "m_leDes", userMemo);
        KeepRights(d, 1);
        Ok(d);
    };
    page->Form().m_btnAddUser->click();
    modal.script = nullptr;
    EXPECT_EQ(modal.messages, (QStringList{"Error.AddGroupSuccess", "Error.AddUserSuccess"}));

    const auto info = ReadBack();
    const RQ_UserGroupEntry *group = Group(*info, groupName.toUtf8().constData());
    ASSERT_NE(group, nullptr);
    const RQ_UserEntry *user = User(*info, userName.toUtf8().constData());
    ASSERT_NE(user, nullptr);
    // The field pointers refer into info, which has to stay alive until the loop is done.
    const struct {
        const char *name;
        const char *field;
        QString text;
    } fields[] = {
        {"group name", group->name, groupName},
        {"group memo", group->memo, groupMemo},
        {"user name", user->name, userName},
        {"user memo", user->memo, userMemo},
        {"user's group", user->group, groupName},
    };
    // A full field has no room for a closing zero, so exactly kUmTextBytes bytes are compared
    // instead of reading up to a terminator.
    for (const auto &f : fields)
        EXPECT_EQ(QByteArray(f.field, kUmTextBytes), f.text.toUtf8()) << f.name;
    EXPECT_TRUE(Rows().contains(QStringLiteral("3 ") + userName + QLatin1Char(' ') + groupName))
        << Rows().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(LogsIn(userName.toUtf8().constData(), password.toUtf8().constData()));
    // One character short must fail; if the last character were dropped on the way, this login
    // would work as well.
    EXPECT_FALSE(LogsIn(userName.toUtf8().constData(), password.left(31).toUtf8().constData()));

    // A full password is digested within its field, as the old and as the new.
    const QString newPassword(kUmTextBytes, QLatin1Char('q'));
    // Without this the two earlier messages would still be in the list, which is compared as a
    // whole below.
    modal.messages.clear();
    modal.script = [&](QDialog &d) {
        Pick(d, "m_cmbUserName", userName.toUtf8().constData());
        type(d, "m_leOldPwd", password);
        type(d, "m_leNewPwd", newPassword);
        type(d, "m_leNewPwdConfirm", newPassword);
        Ok(d);
    };
    page->Form().m_btnModifyPwd->click();
    modal.script = nullptr;
    EXPECT_EQ(modal.messages, QStringList{"Error.ModifyPwdSuccess"});
    EXPECT_TRUE(LogsIn(userName.toUtf8().constData(), newPassword.toUtf8().constData()));
}

// Refused input sends no user command; a group name the device has already
// is the device's to refuse, and the page reads the accounts again.
TEST_F(DeviceAccountsSim, RefusalsSendNothingAndTheDeviceDecidesDuplicateGroups)
{
    // Counts received requests with the even codes from 1476 to 1488. The reads of users and
    // groups, 1472 and 1474, lie below that range, so refetches don't disturb the count.
    const auto userCommands = [&] {
        int n = 0;
        for (const std::string &line : kqtest::TraceOf(sim, "RX"))
            for (int command = 1476; command <= 1488; command += 2)
                n += line.find(" cmd=" + std::to_string(command) + " ") != std::string::npos;
        return n;
    };
    struct Refusal {
        const char *name;
        QPushButton *Ui_UserManager::*button;
        std::function<void(QDialog &)> input;
        const char *message;
        const char *focus; // null: not checked
    };
    // Each input fills in just enough to pass the checks before the one it is after: the empty
    // password case gives a new user name, the mismatch case a password too. Fields not mentioned
    // keep what the dialog opened with.
    const std::vector<Refusal> refusals = {
        {"empty user name", &Ui_UserManager::m_btnAddUser, [](QDialog &) {}, "Error.EmptyUserName", "m_leUserName"},
        {"existing user", &Ui_UserManager::m_btnAddUser, [](QDialog &d) { SetText(d, "m_leUserName", "second"); },
         "Error.UserExist", "m_leUserName"},
        {"empty password", &Ui_UserManager::m_btnAddUser, [](QDialog &d) { SetText(d, "m_leUserName", "new"); },
         "Error.EmptyPwd", "m_lePwd"},
        {"mismatched confirmation", &Ui_UserManager::m_btnAddUser,
         [](QDialog &d) {
             SetText(d, "m_leUserName", "new");
             SetText(d, "m_lePwd", "one");
             SetText(d, "m_leConfirm", "two");
         },
         "Error.PwdNotSame", "m_leConfirm"},
        {"user without rights", &Ui_UserManager::m_btnAddUser,
         [](QDialog &d) {
             SetText(d, "m_leUserName", "new");
             SetText(d, "m_lePwd", "one");
             SetText(d, "m_leConfirm", "one");
             KeepRights(d, 0);
         },
         "Error.EmptyAuthority", nullptr},
        {"group without rights", &Ui_UserManager::m_btnAddGroup,
         [](QDialog &d) {
             SetText(d, "m_leGroup", "new");
             KeepRights(d, 0);
         },
         "Error.EmptyAuthority", nullptr},
        {"group renamed to another's name", &Ui_UserManager::m_btnModifyGroup,
         [](QDialog &d) { SetText(d, "m_leGroup", "user"); }, "Error.GroupExist", nullptr},
        {"wrong old password", &Ui_UserManager::m_btnModifyPwd, [](QDialog &d) { SetText(d, "m_leOldPwd", "x"); },
         "Error.OldPwdError", "m_leOldPwd"},
        {"empty new password", &Ui_UserManager::m_btnModifyPwd,
         [](QDialog &d) { SetText(d, "m_leOldPwd", "123456"); }, "Error.EmptyPwd", "m_leNewPwd"},
        {"mismatched new password", &Ui_UserManager::m_btnModifyPwd,
         [](QDialog &d) {
             // The first account's password from SetUp, so the old password passes and the new one
             // is what gets judged.
             SetText(d, "m_leOldPwd", "123456");
             SetText(d, "m_leNewPwd", "abc");
             SetText(d, "m_leNewPwdConfirm", "abd");
         },
         "Error.PwdNotSame", "m_leNewPwdConfirm"},
        {"group in use", &Ui_UserManager::m_btnDelGroup, [](QDialog &) {}, "Error.DeleteInuseGroup", nullptr},
    };
    // Compared once, after all the refusals and the delete without a selection.
    const int before = userCommands();
    for (const Refusal &r : refusals) {
        modal.messages.clear();
        bool open = false;
        QString focused;
        QStringList typed, kept;
        // Lists each edit as "name=text", so two snapshots of one dialog can be compared directly.
        const auto edits = [](QDialog &d) {
            QStringList texts;
            for (auto *edit : d.findChildren<QLineEdit *>())
                texts << edit->objectName() + QLatin1Char('=') + edit->text();
            return texts;
        };
        // The order is the point: snapshot, confirm, then see whether the dialog is still open and
        // what it holds. The final reject() closes the refused dialog so that the click can
        // return.
        modal.script = [&](QDialog &d) {
            r.input(d);
            typed = edits(d);
            Ok(d);
            open = d.isVisible();
            kept = edits(d);
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            d.reject();
        };
        (page->Form().*r.button)->click();
        // The whole list is compared, so a second message for the same refusal would fail too.
        EXPECT_EQ(modal.messages, QStringList{QLatin1String(r.message)}) << r.name;
        EXPECT_TRUE(open) << r.name;
        EXPECT_EQ(kept, typed) << r.name << ": the input kept";
        if (r.focus) {
            EXPECT_EQ(focused, QLatin1String(r.focus)) << r.name;
        }
    }
    // Delete with no current row: the message, and no dialog.
    modal.messages.clear();
    // The last script refers to variables of the loop that no longer exist, so it must go before
    // the next click.
    modal.script = nullptr;
    // Row -1 leaves the table without a current cell.
    page->Form().m_userinfo_list->setCurrentCell(-1, 0);
    page->Form().m_btnDelUser->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SelectOneUser"});
    EXPECT_EQ(userCommands(), before);

    modal.messages.clear();
    const int groupReads = kqtest::CountTrace(sim, "RX", " cmd=1474 ");
    // The rights stay as the dialog sets them; the taken name is the only thing to refuse.
    modal.script = [](QDialog &d) {
        SetText(d, "m_leGroup", "user");
        Ok(d);
    };
    page->Form().m_btnAddGroup->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.AddGroupFailed"});
    ASSERT_TRUE(sim.WaitForTrace(" cmd=1476 "));
    // The refetch read the groups again.
    EXPECT_TRUE(sim.WaitForTrace(" cmd=1474 ", groupReads + 1));
    // The second login and the page agree on the number of groups, so the refused one isn't left
    // in the page's list.
    EXPECT_EQ(UmGroupCount(*ReadBack()), UmGroupCount(*page->Info()));
}

// The device refusing: a delete it refuses shows its message and leaves the
// page as it was, with no refetch; a read of the accounts that fails (the
// device leaves its user list unanswered) keeps the table, and the next
// Refresh shows what the device holds.
TEST_F(DeviceAccountsSim, DeviceRefusalsKeepThePage)
{
    const QStringList rows = {"1 admin admin", "2 second user"};
    ASSERT_EQ(Rows(), rows);

    // Makes the simulator refuse the next delete of a user, once; the later commands are answered
    // normally.
    Control("refuse-user 1486 1");
    const int listReads = Received(1472);
    modal.messages.clear();
    // Row 1 is "second", the account the check login uses, which is still needed after the
    // refusal.
    page->Form().m_userinfo_list->setCurrentCell(1, 0);
    page->Form().m_btnDelUser->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.DeleteUserFailed"});
    EXPECT_EQ(kqtest::CountTrace(sim, "USER", " cmd=1486 result=101"), 1) << "the delete reached the device, refused";
    EXPECT_EQ(Received(1472), listReads) << "no refetch after a refused delete";
    EXPECT_NE(User(*ReadBack(), "second"), nullptr);
    EXPECT_EQ(Rows(), rows);

    // The second login adds a user the refused read must not show.
    RQ_UserEntry extra;
    std::memset(&extra, 0, sizeof extra);
    std::strcpy(extra.name, "late");
    std::strcpy(extra.group, "user");
    std::strcpy(extra.password, "latepw");
    extra.rightCount = 1;
    std::memcpy(extra.rights[0], ReadBack()->groups[1].rights[0], kUmTextBytes);
    ASSERT_TRUE(KQRv_SetDevConfig(check, 131, -1, &extra, 0, false));
    // Set up only after the last ReadBack(): the refusal holds for one read, and it has to be the
    // page's.
    Control("refuse-user 1472 1");
    modal.messages.clear();
    page->Form().m_btnRefresh->click();
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
    EXPECT_EQ(Rows(), rows);
    // The page's own record stays at two users as well, though the device now holds three.
    EXPECT_EQ(UmUserCount(*page->Info()), 2);

    modal.messages.clear();
    // The single refusal is used up, so this read succeeds and brings in "late".
    page->Form().m_btnRefresh->click();
    EXPECT_TRUE(modal.messages.isEmpty());
    EXPECT_EQ(Rows(), (QStringList{"1 admin admin", "2 second user", "3 late user"}));
}

} // namespace wdconf
