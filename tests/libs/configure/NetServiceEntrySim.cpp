// The DDNS, ARSP and alarm-centre services against the simulator: each
// dialog opened from the page on a seeded record, edited, OK, Save, and the
// record read back through a second login with every other byte unchanged.
#include "NsDeviceFixture.h"

#include "NetServiceAlarmCenter.h"
#include "NetServiceArsp.h"
#include "NetServiceDDNS.h"
#include "ui_NetServiceAlarmCenter.h"
#include "ui_NetServiceArsp.h"
#include "ui_NetServiceDDNS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace wdconf {

namespace {

// Drives the dialogs as an operator would and judges them by the bytes the simulated device ends
// up holding. A record is seeded and read back as a baseline, the page opens a dialog and runs a
// script on its widgets, and Save sends the result. A second read is then compared with the
// baseline plus the expected edits, so a stray write to another field or entry shows up too. The
// seed has to reach the device before the page loads or refreshes, or the dialog would show older
// data.
void EntrySimType(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Zeroes the whole field before copying, because records are compared byte for byte and leftovers
// behind a shorter text would count as a difference. The copy isn't checked against the width: the
// text must be no longer than the field, and one of exactly that width leaves no terminating zero.
void EntrySimText(char *field, size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::strlen(text));
}

// Holds the record sent to the device and the copy read back from it. The seeded entries stand in
// another order than the device's type list: list position 0, DDNS-A, is entry 1, and position 1,
// DDNS-B, is entry 0. A dialog that took the list position for the entry number would therefore
// show and save the wrong one.
class DdnsSim : public NsDeviceFixture {
protected:
    void SetUp() override
    {
        StartPage();
        // Starts from a pattern so that bytes the table below doesn't set still have known values
        // to compare after the save.
        ddns = ConfPatternRecord<RQ_NetDDNSConfigALL>(7, 11);
        // The device's type names are DDNS-A, DDNS-B and DynDNS; no entry
        // carries DynDNS, and entry 3 repeats DDNS-A.
        const struct {
            const char *type, *domain, *server, *user, *password;
            uint8_t enable;
            int32_t port;
        } entries[] = {
            {"DDNS-B", "b.example", "srv-b", "userb", "pwdb", 1, 8245},
            {"DDNS-A", "a.example", "srv-a", "usera", "pwda", 0, 80},
            {"Other", "o.example", "srv-o", "usero", "pwdo", 1, 1},
            {"DDNS-A", "dup.example", "srv-d", "userd", "pwdd", 1, 2},
            {"", "", "", "", "", 0, 0},
        };
        // The table has five rows and the loop runs to the record's own entry count, so a larger
        // kNsDdnsTypes needs more rows here or the loop reads past the table.
        for (int k = 0; k < kNsDdnsTypes; ++k) {
            RQ_NetDDNSConfig &e = ddns.entries[k];
            EntrySimText(e.typeName, sizeof e.typeName, entries[k].type);
            EntrySimText(e.domainName, sizeof e.domainName, entries[k].domain);
            EntrySimText(e.serverName, sizeof e.serverName, entries[k].server);
            EntrySimText(e.userName, sizeof e.userName, entries[k].user);
            EntrySimText(e.password, sizeof e.password, entries[k].password);
            e.enable = entries[k].enable;
            e.port = entries[k].port;
        }
        // Seeding comes before OpenPage, so the page starts on a device that already holds this
        // record.
        Seed(113, ddns);
        baseline = ReadBack<RQ_NetDDNSConfigALL>(113);
        // Proves that the record survives the trip to the simulator and back before a dialog is
        // involved. A fatal failure here ends SetUp and keeps the test body from running.
        ASSERT_TRUE(NsSameBytes(baseline, ddns));
        OpenPage();
    }

    RQ_NetDDNSConfigALL ddns;
    RQ_NetDDNSConfigALL baseline;
};

} // namespace

// Edits two types in one session and presses OK once, while A is shown. B's edits can reach the
// record only if the dialog kept them when the selection moved back to A.
TEST_F(DdnsSim, SwitchingTypesKeepsEachTypesEditsAndTheHiddenServer)
{
    Open("ConfigNet.DDNS", [](QDialog &d) {
        // The cast is unchecked: it relies on the key passed to Open bringing up this dialog
        // class.
        auto &dialog = static_cast<NetServiceDDNS &>(d);
        QComboBox *types = dialog.ui->m_ddnstype_combobox;
        // Three device types are listed although the record has five entries, so the entry named
        // Other is not offered. A failed ASSERT returns from this lambda only, not from the test.
        ASSERT_EQ(types->count(), 3);
        EXPECT_EQ(types->itemText(0), "DDNS-A");
        EXPECT_EQ(types->itemText(2), "DynDNS");
        // A, as seeded: off, so its edits are disabled.
        EXPECT_FALSE(dialog.ui->m_enable_checkbox->isChecked());
        // Entry 1 is seeded with enable 0, and in this dialog that disables the edits as well as
        // clearing the box.
        EXPECT_FALSE(dialog.ui->m_domainname_lineedit->isEnabled());
        EXPECT_EQ(dialog.ui->m_domainname_lineedit->text(), "a.example");
        EXPECT_EQ(dialog.ui->m_ddnsname_lineedit->text(), "usera");
        EXPECT_EQ(dialog.ui->m_ddnspwd_lineedit->text(), "pwda");
        EXPECT_EQ(dialog.ui->m_ddnspwd_lineedit->echoMode(), QLineEdit::Password);
        // isVisibleTo asks whether the field would be visible if the dialog were, so the result
        // comes from the field being hidden and not from the dialog's own state.
        EXPECT_FALSE(dialog.ui->m_servername_lineedit->isVisibleTo(&dialog));
        // Uses click() as a mouse would, which emits clicked; setChecked would emit only toggled.
        // It must come before the typing, because a disabled edit takes no keys.
        dialog.ui->m_enable_checkbox->click();
        EXPECT_TRUE(dialog.ui->m_domainname_lineedit->isEnabled());
        EntrySimType(dialog.ui->m_domainname_lineedit, QStringLiteral("a2.example"));
        EntrySimType(dialog.ui->m_ddnsname_lineedit, QStringLiteral("usera2"));
        EntrySimType(dialog.ui->m_ddnspwd_lineedit, QStringLiteral("pwda2"));
        // A -> B: B as seeded, then edited and switched off.
        types->setCurrentIndex(1);
        // Entry 0 is seeded on, so the box must follow the entry and not keep the state A was left
        // in.
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_domainname_lineedit->text(), "b.example");
        EntrySimType(dialog.ui->m_domainname_lineedit, QStringLiteral("b2.example"));
        // Switches B off after its domain is typed, so the save has to carry both the new text and
        // the cleared flag.
        dialog.ui->m_enable_checkbox->click();
        // B -> A: A's edits are there.
        types->setCurrentIndex(0);
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_TRUE(dialog.ui->m_domainname_lineedit->isEnabled());
        EXPECT_EQ(dialog.ui->m_domainname_lineedit->text(), "a2.example");
        EXPECT_EQ(dialog.ui->m_ddnsname_lineedit->text(), "usera2");
        EXPECT_EQ(dialog.ui->m_ddnspwd_lineedit->text(), "pwda2");
        dialog.ui->m_save_btn->click();
    });
    // The page reports DDNS under index 2.
    EXPECT_TRUE(page->Changed(2));
    EXPECT_EQ(Save(), "Error.SaveSuccess");

    // Expected bytes are the baseline plus the edits: A's go into entry 1 and B's into entry 0.
    // The server name is not touched here, so a hidden field that was saved back differently would
    // fail the comparison.
    RQ_NetDDNSConfigALL want = baseline;
    want.entries[1].enable = 1;
    EntrySimText(want.entries[1].domainName, kNsDdnsText, "a2.example");
    EntrySimText(want.entries[1].userName, kNsDdnsText, "usera2");
    EntrySimText(want.entries[1].password, kNsDdnsText, "pwda2");
    want.entries[0].enable = 0;
    EntrySimText(want.entries[0].domainName, kNsDdnsText, "b2.example");
    const RQ_NetDDNSConfigALL got = ReadBack<RQ_NetDDNSConfigALL>(113);
    // A result of -1 means that no byte differs; otherwise the value helps to find the field.
    EXPECT_EQ(NsFirstDifference(got, want), -1);
    // Covers seeded passwords as well as the typed one, since both loading and saving handle them.
    for (const char *secret : {"pwda", "pwdb", "pwda2"})
        EXPECT_FALSE(Logged(secret)) << secret;
}

// Ways of leaving the dialog that must not count as a change. The cases share one page and one
// device record, so each has to leave the baseline in place for the next.
TEST_F(DdnsSim, CancelCloseAndAnUnchangedOkLeaveTheDeviceRecord)
{
    const struct {
        const char *name;
        std::function<void(QDialog &)> script;
    } cases[] = {
        {"cancel after edits",
         [](QDialog &d) {
             auto &dialog = static_cast<NetServiceDDNS &>(d);
             EntrySimType(dialog.ui->m_domainname_lineedit, QStringLiteral("x.example"));
             dialog.ui->m_ddnstype_combobox->setCurrentIndex(1);
             dialog.ui->m_cancel_btn->click();
         }},
        {"close button",
         [](QDialog &d) {
             auto &dialog = static_cast<NetServiceDDNS &>(d);
             dialog.ui->m_enable_checkbox->click();
             // Calls the close slot directly, standing in for the title bar's button.
             dialog.slot_Closewindow();
         }},
        {"unchanged OK", [](QDialog &d) { static_cast<NetServiceDDNS &>(d).ui->m_save_btn->click(); }},
        {"unchanged OK after visiting every type",
         [](QDialog &d) {
             auto &dialog = static_cast<NetServiceDDNS &>(d);
             dialog.ui->m_ddnstype_combobox->setCurrentIndex(1);
             // Position 2 is DynDNS, which no entry carries. Passing through it must not write the
             // form's state into the entry shown before or after it.
             dialog.ui->m_ddnstype_combobox->setCurrentIndex(2);
             dialog.ui->m_ddnstype_combobox->setCurrentIndex(0);
             dialog.ui->m_save_btn->click();
         }},
    };
    for (const auto &c : cases) {
        Open("ConfigNet.DDNS", c.script);
        EXPECT_FALSE(page->Changed(2)) << c.name;
        // Save is expected to report success even when there is nothing changed to send.
        EXPECT_EQ(Save(), "Error.SaveSuccess") << c.name;
        EXPECT_TRUE(NsSameBytes(ReadBack<RQ_NetDDNSConfigALL>(113), baseline)) << c.name;
    }
}

// When the settings can't be read, the operator gets one message and no dialog, so there is no
// form that could be saved over the record.
TEST_F(DdnsSim, TypesReadButSettingsRefusedOpenNoDialog)
{
    // The refusal has to be in place before Open, which triggers the reads.
    Control("refuse 1042 18");
    // The script runs only if a dialog appears, so merely reaching it is the failure.
    Open("ConfigNet.DDNS", [](QDialog &) { ADD_FAILURE() << "no dialog"; });
    EXPECT_EQ(modal.dialogs, 0);
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
    // The one command counted is the seed sent by SetUp; a second would mean that the failed
    // opening had written to the device.
    EXPECT_EQ(kqtest::CountTrace(sim, "RX", "cmd=1040 "), 1) << "the seed alone";
}

namespace {

// One operator session on a service: the seed's changes, what the operator
// does in the dialog, and what the device's record then holds.
template <typename Record>
struct EntrySimCase {
    const char *name;
    // Null means that the base record is seeded as it is.
    std::function<void(Record &)> seed;
    // Runs inside the open dialog and must end by closing it with OK, cancel or the close slot, as
    // each script here does.
    std::function<void(QDialog &)> script;
    std::function<void(Record &)> want; // null: the record as seeded
};

// Only starts the simulator side in SetUp. The page is opened by RunCases, so each test can bring
// its own record type, code and page index.
class EntrySim : public NsDeviceFixture {
protected:
    void SetUp() override { StartPage(); }
    // Each case on a freshly seeded record: open from the page, the script,
    // Save, and the record read back through the second login.
    template <typename Record>
    void RunCases(long code, int index, const char *key, const Record &base,
                  const std::vector<EntrySimCase<Record>> &cases)
    {
        // One page serves the whole run of cases; later cases reach it through the refresh below.
        if (!page)
            OpenPage();
        for (const auto &c : cases) {
            // A fresh copy for each case, so one case's seed changes don't leak into the next.
            Record seeded = base;
            if (c.seed)
                c.seed(seeded);
            Seed(code, seeded);
            const Record baseline = ReadBack<Record>(code);
            // The page is already open when the record is seeded, so it must reload; otherwise the
            // dialog would open on the previous case's data.
            page->slot_refresh();
            Open(key, c.script);
            // The presence of want also decides the change flag. A case that expects the record as
            // seeded must pass null: a want function that alters nothing would still demand that
            // the page report a change.
            EXPECT_EQ(page->Changed(index), c.want != nullptr) << c.name;
            EXPECT_EQ(Save(), "Error.SaveSuccess") << c.name;
            // Builds on the record read back after seeding, so want functions state only the
            // fields that differ.
            Record want = baseline;
            if (c.want)
                c.want(want);
            const Record got = ReadBack<Record>(code);
            EXPECT_EQ(NsFirstDifference(got, want), -1) << c.name;
        }
    }
};

// Five entries with names close to None. Only the exact text marks a free slot, so entries 1, 2
// and 3 are listed at positions 0, 1 and 2, while entries 0 and 4 are left out.
RQ_NetARSPConfigAll EntrySimArsp()
{
    RQ_NetARSPConfigAll record = ConfPatternRecord<RQ_NetARSPConfigAll>(3, 11);
    const struct {
        const char *type, *server, *user, *password;
        uint8_t enable;
        int32_t interval, tcp, http;
    } entries[] = {
        {"None", "", "", "", 1, 1, 1, 1},
        {"Srv-A", "a.example", "ua", "pa", 1, 30, 5000, 80},
        {"none", "b.example", "ub", "pb", 0, 10, 6000, 8080},
        {"None ", "c.example", "uc", "pc", 1, 20, 7000, 81},
        {"None", "", "", "", 0, 1, 1, 1},
    };
    // The five table rows must cover kNsArspEntries, as the loop is bounded by the record and not
    // by the table.
    for (int k = 0; k < kNsArspEntries; ++k) {
        RQ_NetARSPConfig &e = record.entries[k];
        EntrySimText(e.typeName, sizeof e.typeName, entries[k].type);
        EntrySimText(e.serverName, sizeof e.serverName, entries[k].server);
        EntrySimText(e.userName, sizeof e.userName, entries[k].user);
        EntrySimText(e.password, sizeof e.password, entries[k].password);
        e.enable = entries[k].enable;
        e.interval = entries[k].interval;
        e.tcpPort = entries[k].tcp;
        e.httpPort = entries[k].http;
    }
    return record;
}

NetServiceArsp &EntrySimArspDialog(QDialog &d) { return static_cast<NetServiceArsp &>(d); }

} // namespace

TEST_F(EntrySim, ArspSessionsEndAtTheDevice)
{
    using Case = EntrySimCase<RQ_NetARSPConfigAll>;
    const std::vector<Case> cases = {
        {"every shown field", nullptr,
         [](QDialog &d) {
             auto &dialog = EntrySimArspDialog(d);
             QStringList listed;
             for (int i = 0; i < dialog.ui->m_type_combobox->count(); ++i)
                 listed << dialog.ui->m_type_combobox->itemText(i);
             // Differences in case or a trailing space are enough to make a name count as used.
             EXPECT_EQ(listed, (QStringList{"Srv-A", "none", "None "})) << "all but exact None";
             EXPECT_EQ(dialog.ui->m_hostip_le->text(), "a.example");
             EXPECT_EQ(dialog.ui->m_spTcpPort->value(), 5000);
             EXPECT_EQ(dialog.ui->m_interval_le->text(), "30");
             EXPECT_EQ(dialog.ui->m_pwd_le->text(), "pa");
             EntrySimType(dialog.ui->m_hostip_le, QStringLiteral("a2.example"));
             dialog.ui->m_spTcpPort->setValue(5001);
             dialog.ui->m_spHttpPort->setValue(8081);
             EntrySimType(dialog.ui->m_interval_le, QStringLiteral("45"));
             EntrySimType(dialog.ui->m_username_le, QStringLiteral("ua2"));
             EntrySimType(dialog.ui->m_pwd_le, QStringLiteral("pa2"));
             // Clicked after the typing because it switches the entry off and disables the edits;
             // what was typed before must still be saved.
             dialog.ui->m_enable_checkbox->click();
             EXPECT_FALSE(dialog.ui->m_hostip_le->isEnabled());
             dialog.ui->m_save_btn->click();
         },
         [](RQ_NetARSPConfigAll &r) {
             // Position 0 in the list is entry 1 of the record, as entry 0 is a free slot.
             RQ_NetARSPConfig &e = r.entries[1];
             e.enable = 0;
             EntrySimText(e.serverName, sizeof e.serverName, "a2.example");
             e.tcpPort = 5001;
             e.httpPort = 8081;
             e.interval = 45;
             EntrySimText(e.userName, sizeof e.userName, "ua2");
             EntrySimText(e.password, sizeof e.password, "pa2");
         }},
        {"ports clamp into 1-65535",
         [](RQ_NetARSPConfigAll &r) {
             // One port below the range and one above it: 0 should become 1, and 70000 should
             // become 65535.
             r.entries[1].tcpPort = 0;
             r.entries[1].httpPort = 70000;
         },
         [](QDialog &d) {
             // The clamping already shows when the dialog opens. OK then stores the clamped values
             // without an edit, so this session counts as a change.
             EXPECT_EQ(EntrySimArspDialog(d).ui->m_spTcpPort->value(), 1);
             EXPECT_EQ(EntrySimArspDialog(d).ui->m_spHttpPort->value(), 65535);
             EntrySimArspDialog(d).ui->m_save_btn->click();
         },
         [](RQ_NetARSPConfigAll &r) {
             r.entries[1].tcpPort = 1;
             r.entries[1].httpPort = 65535;
         }},
        {"an interval that is no number stores 0", nullptr,
         [](QDialog &d) {
             // The seeded interval of 30 is not kept when the text can't be read as a number; OK
             // stores 0 in its place.
             EntrySimType(EntrySimArspDialog(d).ui->m_interval_le, QStringLiteral("abc"));
             EntrySimArspDialog(d).ui->m_save_btn->click();
         },
         [](RQ_NetARSPConfigAll &r) { r.entries[1].interval = 0; }},
        {"switching keeps each entry's edits", nullptr,
         [](QDialog &d) {
             auto &dialog = EntrySimArspDialog(d);
             EntrySimType(dialog.ui->m_hostip_le, QStringLiteral("a3.example"));
             dialog.ui->m_type_combobox->setCurrentIndex(1);
             EXPECT_EQ(dialog.ui->m_hostip_le->text(), "b.example");
             // Entry 2 is seeded off, so its edits stay disabled until the box is clicked below.
             EXPECT_FALSE(dialog.ui->m_hostip_le->isEnabled());
             dialog.ui->m_enable_checkbox->click();
             EntrySimType(dialog.ui->m_hostip_le, QStringLiteral("b3.example"));
             dialog.ui->m_type_combobox->setCurrentIndex(0);
             EXPECT_EQ(dialog.ui->m_hostip_le->text(), "a3.example");
             // OK is pressed with entry 1 shown; entry 2 must be saved from what the dialog kept
             // when the selection moved on.
             dialog.ui->m_save_btn->click();
         },
         [](RQ_NetARSPConfigAll &r) {
             EntrySimText(r.entries[1].serverName, kNsArspText, "a3.example");
             r.entries[2].enable = 1;
             EntrySimText(r.entries[2].serverName, kNsArspText, "b3.example");
         }},
        {"cancel after edits", nullptr,
         [](QDialog &d) {
             EntrySimType(EntrySimArspDialog(d).ui->m_hostip_le, QStringLiteral("x"));
             // Switching makes the dialog take in the typed text, so this checks that cancel also
             // drops edits already taken from the form.
             EntrySimArspDialog(d).ui->m_type_combobox->setCurrentIndex(2);
             EntrySimArspDialog(d).ui->m_cancel_btn->click();
         },
         nullptr},
        {"close button", nullptr,
         [](QDialog &d) {
             EntrySimArspDialog(d).ui->m_enable_checkbox->click();
             EntrySimArspDialog(d).slot_Closewindow();
         },
         nullptr},
        {"unchanged OK", nullptr, [](QDialog &d) { EntrySimArspDialog(d).ui->m_save_btn->click(); }, nullptr},
    };
    RunCases<RQ_NetARSPConfigAll>(115, 8, "ConfigNet.ARSPConfig", EntrySimArsp(), cases);
    for (const char *secret : {"ua2", "pa2"})
        EXPECT_FALSE(Logged(secret)) << secret;
}

namespace {

// Two entries are named SIA with different servers, so a lookup by name can be told from one by
// number. Entries 1, 2 and 4 appear at positions 0, 1 and 2; None is listed because only the exact
// NONE marks a free slot.
RQ_NetAlarmServerConfigAll EntrySimAlarmCenter()
{
    RQ_NetAlarmServerConfigAll record = ConfPatternRecord<RQ_NetAlarmServerConfigAll>(5, 11);
    const struct {
        const char *protocol, *server, *user, *password;
        uint8_t enable, alarm, log;
        int32_t port;
    } entries[] = {
        {"NONE", "", "", "", 1, 1, 1, 1},
        {"SIA", "ac.example", "acu", "acp", 0, 1, 0, 7000},
        {"None", "n.example", "nu", "np", 1, 0, 1, 7001},
        {"NONE", "", "", "", 0, 0, 0, 1},
        {"SIA", "ac2.example", "acu2", "acp2", 1, 1, 1, 7002},
    };
    // Needs a table row for each of the kNsAlarmCenterEntries entries, or it reads past the table.
    for (int k = 0; k < kNsAlarmCenterEntries; ++k) {
        RQ_NetAlarmServerConfig &e = record.entries[k];
        EntrySimText(e.protocolName, sizeof e.protocolName, entries[k].protocol);
        EntrySimText(e.serverName, sizeof e.serverName, entries[k].server);
        EntrySimText(e.userName, sizeof e.userName, entries[k].user);
        EntrySimText(e.password, sizeof e.password, entries[k].password);
        e.enable = entries[k].enable;
        e.alarmReport = entries[k].alarm;
        e.logReport = entries[k].log;
        e.port = entries[k].port;
    }
    return record;
}

NetServiceAlarmCenter &EntrySimAlarmCenterDialog(QDialog &d) { return static_cast<NetServiceAlarmCenter &>(d); }

} // namespace

// Runs the same kind of sessions as the ARSP test, but user name and password are never edited, so
// the comparison also shows that they go back as read.
TEST_F(EntrySim, AlarmCenterSessionsEndAtTheDevice)
{
    using Case = EntrySimCase<RQ_NetAlarmServerConfigAll>;
    const std::vector<Case> cases = {
        {"every shown field; the account as read", nullptr,
         [](QDialog &d) {
             auto &dialog = EntrySimAlarmCenterDialog(d);
             QStringList listed;
             for (int i = 0; i < dialog.ui->m_protocol_combobox->count(); ++i)
                 listed << dialog.ui->m_protocol_combobox->itemText(i);
             EXPECT_EQ(listed, (QStringList{"SIA", "None", "SIA"})) << "all but exact NONE";
             EXPECT_FALSE(dialog.ui->m_enable_checkbox->isChecked());
             // Unlike the DDNS and ARSP dialogs, this one leaves the edits usable when the entry
             // is read as off.
             EXPECT_TRUE(dialog.ui->m_server_le->isEnabled());
             EXPECT_EQ(dialog.ui->m_server_le->text(), "ac.example");
             EXPECT_EQ(dialog.ui->m_spinBox_Port->value(), 7000);
             EXPECT_TRUE(dialog.ui->m_alarmreport_checkbox->isChecked());
             dialog.ui->m_enable_checkbox->click();
             EntrySimType(dialog.ui->m_server_le, QStringLiteral("ac9.example"));
             dialog.ui->m_spinBox_Port->setValue(7100);
             dialog.ui->m_alarmreport_checkbox->click();
             dialog.ui->m_logreport_checkbox->click();
             dialog.ui->m_save_btn->click();
         },
         [](RQ_NetAlarmServerConfigAll &r) {
             // User name and password are left out on purpose of the comparison: they must keep
             // their seeded bytes.
             RQ_NetAlarmServerConfig &e = r.entries[1];
             e.enable = 1;
             EntrySimText(e.serverName, sizeof e.serverName, "ac9.example");
             e.port = 7100;
             e.alarmReport = 0;
             e.logReport = 1;
         }},
        {"entries edited by number, a repeated name its own", nullptr,
         [](QDialog &d) {
             auto &dialog = EntrySimAlarmCenterDialog(d);
             // Position 2 is the second SIA, entry 4. A lookup by name would land on entry 1 and
             // show ac.example.
             dialog.ui->m_protocol_combobox->setCurrentIndex(2);
             EXPECT_EQ(dialog.ui->m_server_le->text(), "ac2.example");
             EntrySimType(dialog.ui->m_server_le, QStringLiteral("ac3.example"));
             dialog.ui->m_protocol_combobox->setCurrentIndex(1);
             EXPECT_EQ(dialog.ui->m_server_le->text(), "n.example");
             dialog.ui->m_logreport_checkbox->click();
             dialog.ui->m_protocol_combobox->setCurrentIndex(2);
             // Coming back must show the typed text and not the server as seeded, so the dialog's
             // own copy is what is displayed.
             EXPECT_EQ(dialog.ui->m_server_le->text(), "ac3.example");
             dialog.ui->m_save_btn->click();
         },
         [](RQ_NetAlarmServerConfigAll &r) {
             EntrySimText(r.entries[4].serverName, kNsAlarmCenterText, "ac3.example");
             r.entries[2].logReport = 0;
         }},
        {"a port of 0 stores 1", [](RQ_NetAlarmServerConfigAll &r) { r.entries[1].port = 0; },
         [](QDialog &d) { EntrySimAlarmCenterDialog(d).ui->m_save_btn->click(); },
         [](RQ_NetAlarmServerConfigAll &r) { r.entries[1].port = 1; }},
        {"cancel after edits", nullptr,
         [](QDialog &d) {
             EntrySimType(EntrySimAlarmCenterDialog(d).ui->m_server_le, QStringLiteral("x"));
             EntrySimAlarmCenterDialog(d).ui->m_cancel_btn->click();
         },
         nullptr},
        {"close button", nullptr,
         [](QDialog &d) {
             // The click changes a flag in the form only, and closing must discard it.
             EntrySimAlarmCenterDialog(d).ui->m_logreport_checkbox->click();
             EntrySimAlarmCenterDialog(d).slot_Closewindow();
         },
         nullptr},
        {"unchanged OK", nullptr, [](QDialog &d) { EntrySimAlarmCenterDialog(d).ui->m_save_btn->click(); },
         nullptr},
    };
    RunCases<RQ_NetAlarmServerConfigAll>(126, 14, "ConfigNet.AlarmCenter", EntrySimAlarmCenter(), cases);
}

} // namespace wdconf
