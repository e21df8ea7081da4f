// The Wi-Fi service against the simulator: the access-point search through
// the real host and plug-in, the chosen network copied on Save, the address
// check, and the record read back through a second login.
#include "NsDeviceFixture.h"

#include "NetServiceWifi.h"
#include "ui_NetServiceWifi.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace wdconf {

namespace {

// The field is zeroed first because records are compared byte by byte: "Lab" copied over "Home"
// without it would leave "Labe". The text is copied without its own zero, so it must fit in width,
// and a text of exactly width bytes would end without one.
void WifiSimText(char *field, size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::strlen(text));
}

// Goes through key events, so the edit's own input limits apply, which setText would partly
// bypass. The old text is selected and deleted first; otherwise the new text would be added to it.
void WifiSimType(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The cast is unchecked, so it holds only for a dialog opened from the "ConfigNet.Wifi" entry.
NetServiceWifi &WifiSimDialog(QDialog &d) { return static_cast<NetServiceWifi &>(d); }

// Gives one string per row, columns 0 to 2 joined by slashes, for example
// "Lab/OPEN/ConfigNet.NoSignal". Every row must have an item in all three columns, since a missing
// one would be a null pointer here.
QStringList WifiSimRows(const NetServiceWifi &dialog)
{
    QStringList rows;
    const QTableWidget *table = dialog.ui->m_ap_list;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + "/" + table->item(r, 1)->text() + "/" + table->item(r, 2)->text();
    return rows;
}

// The device sees five access points, the first without a name.
const std::vector<std::string> kWifiSimAccessPoints = {
    "--wifi-ap", "|3|WPA2|hidden-1|hidden-2",         "--wifi-ap", "Office|4|WPA2-PSK|ofc-1|ofc-2",
    "--wifi-ap", "Lab|7|OPEN|lab-1|lab-2",             "--wifi-ap", "Cellar|-1|WEP|cel-1|cel-2",
    "--wifi-ap", "Hall|2|WPA|hall-1|hall-2",
};

// Runs each test on one seeded Wi-Fi record. The page works through its own login, while seeding
// and reading back use the second one, so a test judges what reached the simulator and not what
// the page holds.
class WifiSim : public NsDeviceFixture {
protected:
    void SetUp() override
    {
        StartPage(kWifiSimAccessPoints);
        // Fields not set below keep the pattern's bytes, so the whole-record comparisons also
        // notice a change to a field the dialog does not show.
        wifi = ConfPatternRecord<RQ_NetWifiConfig>(9, 11);
        wifi.enable = 1;
        WifiSimText(wifi.ssid, sizeof wifi.ssid, "Home");
        WifiSimText(wifi.apAttribute1, sizeof wifi.apAttribute1, "home-1");
        WifiSimText(wifi.apAttribute2, sizeof wifi.apAttribute2, "home-2");
        WifiSimText(wifi.authMode, sizeof wifi.authMode, "WPA2");
        WifiSimText(wifi.password, sizeof wifi.password, "homepw");
        wifi.ipAddress = {{192, 168, 1, 50}};
        wifi.netMask = {{255, 255, 255, 0}};
        wifi.gateway = {{192, 168, 1, 1}};
        // Seeding needs the second login that StartPage opens, and it comes before OpenPage so
        // that the page's first fetch already finds this record.
        Seed(119, wifi);
        // The expectations build on the record as the simulator returns it. The assertion below
        // shows that the round trip alone changes no byte, so later differences come from the
        // dialog or the page.
        baseline = ReadBack<RQ_NetWifiConfig>(119);
        ASSERT_TRUE(NsSameBytes(baseline, wifi));
        OpenPage();
    }
    // Opens the service, runs the script, saves, and reads the record back.
    RQ_NetWifiConfig Session(std::function<void(QDialog &)> script)
    {
        // Reloads the page, which clears the mark of an earlier session and fetches what was
        // seeded through the other login since then.
        page->slot_refresh();
        Open("ConfigNet.Wifi", std::move(script));
        // Save joins its messages with "|", so this equality also demands exactly one message.
        // Success is expected even when the session changed nothing.
        EXPECT_EQ(Save(), "Error.SaveSuccess");
        return ReadBack<RQ_NetWifiConfig>(119);
    }

    RQ_NetWifiConfig wifi;
    RQ_NetWifiConfig baseline;
};

} // namespace

TEST_F(WifiSim, SearchClickAndSaveCopyTheChosenNetwork)
{
    const RQ_NetWifiConfig got = Session([](QDialog &d) {
        auto &dialog = WifiSimDialog(d);
        EXPECT_EQ(dialog.ui->m_ssid_le->text(), "Home");
        EXPECT_EQ(dialog.ui->m_pwd_le->text(), "homepw");
        EXPECT_EQ(dialog.ui->m_pwd_le->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.ui->m_ip_le->text(), "192.168.1.50");
        EXPECT_EQ(dialog.ui->m_ap_list->rowCount(), 0) << "empty until a search";
        dialog.ui->m_search_btn->click();
        // Five access points are offered but four rows appear: the nameless one is left out, so
        // row 0 is Office and row 3 is Hall. Signal 4 reads VeryGood and 2 reads Low, while 7 and
        // -1 both read NoSignal.
        EXPECT_EQ(WifiSimRows(dialog),
                  (QStringList{"Office/WPA2-PSK/ConfigNet.VeryGood", "Lab/OPEN/ConfigNet.NoSignal",
                               "Cellar/WEP/ConfigNet.NoSignal", "Hall/WPA/ConfigNet.Low"}));
        // A click in any column picks the row's network.
        for (int column : {2, 1, 0}) {
            // Cleared before each click so that a name left by the previous round cannot satisfy
            // the check. Columns 2 and 1 are tried on row 1, Lab, and column 0 on row 3, Hall.
            dialog.ui->m_ssid_le->clear();
            QTableWidgetItem *cell = dialog.ui->m_ap_list->item(column == 0 ? 3 : 1, column);
            emit dialog.ui->m_ap_list->itemClicked(cell);
            EXPECT_EQ(dialog.ui->m_ssid_le->text(), column == 0 ? "Hall" : "Lab") << column;
        }
        // The loop ended on Hall, so Lab is picked again. The saved record must then hold Lab's
        // attributes and authentication mode with nothing left of Hall's.
        emit dialog.ui->m_ap_list->itemClicked(dialog.ui->m_ap_list->item(1, 2));
        // Two clicks bring the box back to ticked, so enable stays 1. Unticking disables the
        // gateway edit, so the second click must come before the addresses are typed.
        dialog.ui->m_enable_checkbox->click();
        dialog.ui->m_enable_checkbox->click();
        WifiSimType(dialog.ui->m_pwd_le, QStringLiteral("labpw"));
        WifiSimType(dialog.ui->m_ip_le, QStringLiteral("10.0.0.7"));
        WifiSimType(dialog.ui->m_mask_le, QStringLiteral("255.0.0.0"));
        WifiSimType(dialog.ui->m_gate_le, QStringLiteral("10.0.0.1"));
        dialog.ui->m_save_btn->click();
    });
    RQ_NetWifiConfig want = baseline;
    WifiSimText(want.ssid, sizeof want.ssid, "Lab");
    WifiSimText(want.apAttribute1, sizeof want.apAttribute1, "lab-1");
    WifiSimText(want.apAttribute2, sizeof want.apAttribute2, "lab-2");
    WifiSimText(want.authMode, sizeof want.authMode, "OPEN");
    WifiSimText(want.password, sizeof want.password, "labpw");
    want.ipAddress = {{10, 0, 0, 7}};
    want.netMask = {{255, 0, 0, 0}};
    want.gateway = {{10, 0, 0, 1}};
    // -1 means that no byte differs; otherwise the failure shows the offset of the first differing
    // byte.
    EXPECT_EQ(NsFirstDifference(got, want), -1);
    for (const char *secret : {"homepw", "labpw"})
        EXPECT_FALSE(Logged(secret)) << secret;
}

// Each case runs one session and compares the stored record with the baseline as altered by want.
// A null want also demands that the page does not mark the service as changed.
TEST_F(WifiSim, RecordsEndAtTheDeviceAsTheSessionLeftThem)
{
    const struct {
        const char *name;
        std::function<void(QDialog &)> script;
        std::function<void(RQ_NetWifiConfig &)> want; // null: untouched
    } cases[] = {
        {"without a click the network stays as read",
         [](QDialog &d) {
             // Filling the list must not select anything: the stored name, attributes and mode
             // stay those of Home.
             WifiSimDialog(d).ui->m_search_btn->click();
             WifiSimType(WifiSimDialog(d).ui->m_pwd_le, QStringLiteral("newpw"));
             WifiSimDialog(d).ui->m_enable_checkbox->click();
             WifiSimDialog(d).ui->m_save_btn->click();
         },
         [](RQ_NetWifiConfig &r) {
             WifiSimText(r.password, sizeof r.password, "newpw");
             r.enable = 0;
         }},
        {"a refused search after the click keeps the chosen network",
         [this](QDialog &d) {
             auto &dialog = WifiSimDialog(d);
             dialog.ui->m_search_btn->click();
             emit dialog.ui->m_ap_list->itemClicked(dialog.ui->m_ap_list->item(0, 0));
             // Control waits until the simulator's trace shows the command as taken, so the
             // refusal is in force before the next search.
             Control("refuse 1020 3");
             modal.messages.clear();
             dialog.ui->m_search_btn->click();
             EXPECT_EQ(modal.messages, QStringList{"Config.tip.Get param error!"});
             // The failed search empties the table, yet Office and its two attributes must still
             // be saved, so the choice cannot depend on the rows still being there. The password
             // stays "homepw", since picking a network does not touch it.
             EXPECT_EQ(dialog.ui->m_ap_list->rowCount(), 0);
             EXPECT_TRUE(dialog.isVisible());
             Control("lift 1020 3");
             EXPECT_EQ(dialog.ui->m_ssid_le->text(), "Office");
             dialog.ui->m_save_btn->click();
         },
         [](RQ_NetWifiConfig &r) {
             WifiSimText(r.ssid, sizeof r.ssid, "Office");
             WifiSimText(r.apAttribute1, sizeof r.apAttribute1, "ofc-1");
             WifiSimText(r.apAttribute2, sizeof r.apAttribute2, "ofc-2");
             WifiSimText(r.authMode, sizeof r.authMode, "WPA2-PSK");
         }},
        {"cancel after a click",
         [](QDialog &d) {
             WifiSimDialog(d).ui->m_search_btn->click();
             emit WifiSimDialog(d).ui->m_ap_list->itemClicked(WifiSimDialog(d).ui->m_ap_list->item(0, 0));
             WifiSimDialog(d).ui->m_cancel_btn->click();
         },
         nullptr},
        {"close button",
         [](QDialog &d) {
             WifiSimType(WifiSimDialog(d).ui->m_pwd_le, QStringLiteral("x"));
             WifiSimDialog(d).slot_Closewindow();
         },
         nullptr},
        {"unchanged OK", [](QDialog &d) { WifiSimDialog(d).ui->m_save_btn->click(); }, nullptr},
    };
    for (const auto &c : cases) {
        const RQ_NetWifiConfig got = Session(c.script);
        // 13 is the ability index of the Wi-Fi entry. The mark is read after Save and still
        // stands, because only the reload at the start of the next session clears it.
        EXPECT_EQ(page->Changed(13), c.want != nullptr) << c.name;
        RQ_NetWifiConfig want = baseline;
        if (c.want)
            c.want(want);
        EXPECT_EQ(NsFirstDifference(got, want), -1) << c.name;
        if (c.want) {
            // The next case starts from the seed again.
            Seed(119, baseline);
        }
    }
}

TEST_F(WifiSim, AddressesAreCheckedBeforeAnythingIsWritten)
{
    const struct {
        const char *text;
        int field;          // 0 address, 1 mask, 2 gateway
        bool accepted;
        RQ_CFG_IPAddress stored;
    } cases[] = {
        {"192.168.001.010", 0, true, {{192, 168, 1, 10}}},
        {"0.0.0.0", 1, true, {{0, 0, 0, 0}}},
        {"255.255.255.255", 2, true, {{255, 255, 255, 255}}},
        {"192.168.1.256", 0, false, {}},
        {"192.168.1", 1, false, {}},
        {"192.168.1.1.1", 2, false, {}},
        {" 192.168.1.1", 0, false, {}},
        {"192.168.1.1 ", 1, false, {}},
        {"192.168.1.1\n", 2, false, {}},
        {"", 2, false, {}},
        {"1.2.3.a", 0, false, {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        bool stayedOpen = false;
        const RQ_NetWifiConfig got = Session([&](QDialog &d) {
            auto &dialog = WifiSimDialog(d);
            QLineEdit *edits[] = {dialog.ui->m_ip_le, dialog.ui->m_mask_le, dialog.ui->m_gate_le};
            // Set directly and not typed, so that letters, blanks and the line break reach the
            // check on OK whatever the edit would accept from the keyboard.
            edits[c.field]->setText(text);
            modal.messages.clear();
            dialog.ui->m_save_btn->click();
            // Still visible after OK means refused. The script then has to cancel, so that the
            // session can go on to Save with the dialog closed.
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                EXPECT_EQ(modal.messages, QStringList{"Error.Input IP Error"}) << c.text;
                EXPECT_EQ(edits[c.field]->text(), text) << "the input stays";
                dialog.ui->m_cancel_btn->click();
            }
        });
        EXPECT_EQ(stayedOpen, !c.accepted) << c.text;
        RQ_NetWifiConfig want = baseline;
        if (c.accepted) {
            // Same order as the edits array above, because c.field indexes both.
            RQ_CFG_IPAddress *fields[] = {&want.ipAddress, &want.netMask, &want.gateway};
            *fields[c.field] = c.stored;
        }
        EXPECT_EQ(NsFirstDifference(got, want), -1) << c.text;
        Seed(119, baseline);
    }
}

// Unticking the service disables the gateway edit but does not exempt it from the address check.
// After Cancel the record equals the baseline, so the unticked box is dropped too.
TEST_F(WifiSim, AnEmptyGatewayIsRefusedWithTheBoxUnticked)
{
    const RQ_NetWifiConfig got = Session([this](QDialog &d) {
        auto &dialog = WifiSimDialog(d);
        dialog.ui->m_enable_checkbox->click();
        EXPECT_FALSE(dialog.ui->m_gate_le->isEnabled());
        // clear() works on a disabled edit, where key events would have no effect.
        dialog.ui->m_gate_le->clear();
        modal.messages.clear();
        dialog.ui->m_save_btn->click();
        EXPECT_EQ(modal.messages, QStringList{"Error.Input IP Error"});
        EXPECT_TRUE(dialog.isVisible());
        dialog.ui->m_cancel_btn->click();
    });
    EXPECT_EQ(NsFirstDifference(got, baseline), -1);
}

namespace {

// Has no SetUp of its own, because WifiSim's would already have started the simulator with its
// five access points.
class WifiSimCrowded : public NsDeviceFixture {};

} // namespace

TEST_F(WifiSimCrowded, ASearchListsAtMostTenEntries)
{
    std::vector<std::string> args;
    // Offers twelve access points, AP0 to AP11, of which the list must show the first ten in
    // order, ending at AP9.
    for (int i = 0; i < 12; ++i)
        args.insert(args.end(), {"--wifi-ap", "AP" + std::to_string(i) + "|5|WPA2|a|b"});
    StartPage(args);
    OpenPage();
    QStringList rows;
    Open("ConfigNet.Wifi", [&rows](QDialog &d) {
        WifiSimDialog(d).ui->m_search_btn->click();
        // The rows are copied out while the dialog is open, so they can be checked after it has
        // closed.
        rows = WifiSimRows(WifiSimDialog(d));
        WifiSimDialog(d).ui->m_cancel_btn->click();
    });
    // Asserted, not just expected, because first() and last() below need a list that is not empty.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first(), "AP0/WPA2/ConfigNet.Excellent");
    EXPECT_EQ(rows.last(), "AP9/WPA2/ConfigNet.Excellent");
}

} // namespace wdconf
