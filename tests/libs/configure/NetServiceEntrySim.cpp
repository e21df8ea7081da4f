// The DDNS, ARSP and alarm-centre services against the simulator: each
// dialog opened from the page on a seeded record, edited, OK, Save, and the
// record read back through a second login with every other byte unchanged.
#include "NsDeviceFixture.h"

#include "NetServiceDDNS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace wdconf {

namespace {

void EntrySimType(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void EntrySimText(char *field, size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::strlen(text));
}

class DdnsSim : public NsDeviceFixture {
protected:
    void SetUp() override
    {
        StartPage();
        ddns = NsDevicePattern<RQ_NetDDNSConfigALL>(7);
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
        Seed(113, ddns);
        baseline = ReadBack<RQ_NetDDNSConfigALL>(113);
        ASSERT_TRUE(NsSameBytes(baseline, ddns));
        OpenPage();
    }

    RQ_NetDDNSConfigALL ddns;
    RQ_NetDDNSConfigALL baseline;
};

} // namespace

TEST_F(DdnsSim, SwitchingTypesKeepsEachTypesEditsAndTheHiddenServer)
{
    Open("ConfigNet.DDNS", [](QDialog &d) {
        auto &dialog = static_cast<NetServiceDDNS &>(d);
        QComboBox *types = dialog.ui.m_ddnstype_combobox;
        ASSERT_EQ(types->count(), 3);
        EXPECT_EQ(types->itemText(0), "DDNS-A");
        EXPECT_EQ(types->itemText(2), "DynDNS");
        // A, as seeded: off, so its edits are disabled.
        EXPECT_FALSE(dialog.ui.m_enable_checkbox->isChecked());
        EXPECT_FALSE(dialog.ui.m_domainname_lineedit->isEnabled());
        EXPECT_EQ(dialog.ui.m_domainname_lineedit->text(), "a.example");
        EXPECT_EQ(dialog.ui.m_ddnsname_lineedit->text(), "usera");
        EXPECT_EQ(dialog.ui.m_ddnspwd_lineedit->text(), "pwda");
        EXPECT_EQ(dialog.ui.m_ddnspwd_lineedit->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dialog.ui.m_servername_lineedit->isVisibleTo(&dialog));
        dialog.ui.m_enable_checkbox->click();
        EXPECT_TRUE(dialog.ui.m_domainname_lineedit->isEnabled());
        EntrySimType(dialog.ui.m_domainname_lineedit, QStringLiteral("a2.example"));
        EntrySimType(dialog.ui.m_ddnsname_lineedit, QStringLiteral("usera2"));
        EntrySimType(dialog.ui.m_ddnspwd_lineedit, QStringLiteral("pwda2"));
        // A -> B: B as seeded, then edited and switched off.
        types->setCurrentIndex(1);
        EXPECT_TRUE(dialog.ui.m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui.m_domainname_lineedit->text(), "b.example");
        EntrySimType(dialog.ui.m_domainname_lineedit, QStringLiteral("b2.example"));
        dialog.ui.m_enable_checkbox->click();
        // B -> A: A's edits are there.
        types->setCurrentIndex(0);
        EXPECT_TRUE(dialog.ui.m_enable_checkbox->isChecked());
        EXPECT_TRUE(dialog.ui.m_domainname_lineedit->isEnabled());
        EXPECT_EQ(dialog.ui.m_domainname_lineedit->text(), "a2.example");
        EXPECT_EQ(dialog.ui.m_ddnsname_lineedit->text(), "usera2");
        EXPECT_EQ(dialog.ui.m_ddnspwd_lineedit->text(), "pwda2");
        dialog.ui.m_save_btn->click();
    });
    EXPECT_TRUE(page->Changed(2));
    EXPECT_EQ(Save(), "Error.SaveSuccess");

    RQ_NetDDNSConfigALL want = baseline;
    want.entries[1].enable = 1;
    EntrySimText(want.entries[1].domainName, kNsDdnsText, "a2.example");
    EntrySimText(want.entries[1].userName, kNsDdnsText, "usera2");
    EntrySimText(want.entries[1].password, kNsDdnsText, "pwda2");
    want.entries[0].enable = 0;
    EntrySimText(want.entries[0].domainName, kNsDdnsText, "b2.example");
    const RQ_NetDDNSConfigALL got = ReadBack<RQ_NetDDNSConfigALL>(113);
    EXPECT_TRUE(NsSameBytes(got, want));
    for (int k = 0; k < kNsDdnsTypes; ++k)
        EXPECT_EQ(std::memcmp(&got.entries[k], &want.entries[k], sizeof got.entries[k]), 0) << "entry " << k;
}

TEST_F(DdnsSim, CancelCloseAndAnUnchangedOkLeaveTheDeviceRecord)
{
    const struct {
        const char *name;
        std::function<void(QDialog &)> script;
    } cases[] = {
        {"cancel after edits", [](QDialog &d) {
             auto &dialog = static_cast<NetServiceDDNS &>(d);
             EntrySimType(dialog.ui.m_domainname_lineedit, QStringLiteral("x.example"));
             dialog.ui.m_ddnstype_combobox->setCurrentIndex(1);
             dialog.ui.m_cancel_btn->click();
         }},
        {"close button", [](QDialog &d) {
             auto &dialog = static_cast<NetServiceDDNS &>(d);
             dialog.ui.m_enable_checkbox->click();
             dialog.slot_Closewindow();
         }},
        {"unchanged OK", [](QDialog &d) { static_cast<NetServiceDDNS &>(d).ui.m_save_btn->click(); }},
        {"unchanged OK after visiting every type", [](QDialog &d) {
             auto &dialog = static_cast<NetServiceDDNS &>(d);
             dialog.ui.m_ddnstype_combobox->setCurrentIndex(1);
             dialog.ui.m_ddnstype_combobox->setCurrentIndex(2);
             dialog.ui.m_ddnstype_combobox->setCurrentIndex(0);
             dialog.ui.m_save_btn->click();
         }},
    };
    for (const auto &c : cases) {
        Open("ConfigNet.DDNS", c.script);
        EXPECT_FALSE(page->Changed(2)) << c.name;
        EXPECT_EQ(Save(), "Error.SaveSuccess") << c.name;
        EXPECT_TRUE(NsSameBytes(ReadBack<RQ_NetDDNSConfigALL>(113), baseline)) << c.name;
    }
}

TEST_F(DdnsSim, TypesReadButSettingsRefusedOpenNoDialog)
{
    Control("refuse 1042 18");
    Open("ConfigNet.DDNS", [](QDialog &) { ADD_FAILURE() << "no dialog"; });
    EXPECT_EQ(modal.dialogs, 0);
    EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
    EXPECT_EQ(kqtest::CountTrace(sim, "RX", "cmd=1040 "), 1) << "the seed alone";
}

} // namespace wdconf
