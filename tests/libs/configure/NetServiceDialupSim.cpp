// PPPoE and 3G dial-up against the simulator: each opened from the network
// services page with the seeded record, edited, saved, and read back with
// every byte the dialogs do not show unchanged.
#include "NetService3G.h"
#include "NetServicePPPOE.h"
#include "NsDeviceFixture.h"
#include "ui_NetService3G.h"
#include "ui_NetServicePPPOE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace wdconf {

namespace {

using namespace nssim;

// The address is stored as four bytes in reading order, so 10, 0, 0, 7 must show as 10.0.0.7.
// Bytes not set here keep the pattern, which lets the byte comparison notice a stray change.
RQ_NetPPPoEConfig DialupPppoeSeed()
{
    auto record = ConfPatternRecord<RQ_NetPPPoEConfig>(5, 11);
    record.enable = 1;
    ConfPutField(record.userName, sizeof record.userName, "dialer");
    ConfPutField(record.password, sizeof record.password, "pp-secret-1");
    record.ipAddress = {{10, 0, 0, 7}};
    return record;
}

RQ_Net3GConfig Dialup3gSeed()
{
    auto record = ConfPatternRecord<RQ_Net3GConfig>(9, 11);
    record.enable = 1;
    // The type doubles as the index in the type box, so 2 must open the dialog on its third entry.
    record.netType = 2;
    ConfPutField(record.apName, sizeof record.apName, "internet.example");
    ConfPutField(record.dialNumber, sizeof record.dialNumber, "*99#");
    ConfPutField(record.userName, sizeof record.userName, "mobile");
    ConfPutField(record.password, sizeof record.password, "g3-secret-1");
    record.ipAddress = {{100, 64, 1, 2}};
    return record;
}

class DialupSim : public ServiceSim {
protected:
    void SetUp() override { StartWith(0, 0); }
};

} // namespace

TEST_F(DialupSim, PppoeEditsReachTheDeviceAndTheObtainedAddressStays)
{
    const RQ_NetPPPoEConfig seed = DialupPppoeSeed();
    // Starts as a copy of the seed, so the address and the pattern bytes are expected back
    // untouched while the three edited fields change.
    RQ_NetPPPoEConfig edited = seed;
    edited.enable = 0;
    ConfPutField(edited.userName, sizeof edited.userName, "other-account");
    ConfPutField(edited.password, sizeof edited.password, "pp-secret-2");
    // The box can hold just on or off, so an enable of 2 shows as ticked and is written back as 1.
    RQ_NetPPPoEConfig onAsTwo = seed;
    onAsTwo.enable = 2;
    RQ_NetPPPoEConfig onAsOne = seed;

    const auto editAll = [](QDialog &d) {
        auto &dialog = static_cast<NetServicePPPOE &>(d);
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_username_le->text(), "dialer");
        EXPECT_EQ(dialog.ui->m_pwd_le->text(), "pp-secret-1");
        EXPECT_EQ(dialog.ui->m_ip_le->text(), "10.0.0.7");
        EXPECT_TRUE(dialog.ui->m_ip_le->isReadOnly());
        dialog.ui->m_username_le->setText(QStringLiteral("other-account"));
        dialog.ui->m_pwd_le->setText(QStringLiteral("pp-secret-2"));
        // Unticking disables the account fields but does not discard what they hold: the expected
        // record has enable 0 together with the new name and password.
        dialog.ui->m_enable_checkbox->click();
        EXPECT_FALSE(dialog.ui->m_username_le->isEnabled());
        EXPECT_FALSE(dialog.ui->m_pwd_le->isEnabled());
        dialog.ui->m_save_btn->click();
    };
    const auto editThenCancel = [](QDialog &d) {
        auto &dialog = static_cast<NetServicePPPOE &>(d);
        // An edit is made first, so this row fails if Cancel keeps a changed name.
        dialog.ui->m_username_le->setText(QStringLiteral("dropped"));
        dialog.ui->m_cancel_btn->click();
    };
    const Case cases[] = {
        {"every shown field", 6, 122, ConfBytes(seed), editAll, ConfBytes(edited)},
        {"cancel", 6, 122, ConfBytes(seed), editThenCancel, ConfBytes(seed)},
        {"close button", 6, 122, ConfBytes(seed), ClosedByTitleBar(), ConfBytes(seed)},
        {"unchanged OK", 6, 122, ConfBytes(seed), UnchangedOk<NetServicePPPOE>(), ConfBytes(seed)},
        {"enable 2 goes back as 1", 6, 122, ConfBytes(onAsTwo), UnchangedOk<NetServicePPPOE>(),
         ConfBytes(onAsOne)},
    };
    for (const Case &c : cases)
        Run(c);
    // Runs after the rows above, so both the seeded and the typed password have passed through the
    // dialog and the save by then; neither may turn up where ExpectNowhere looks.
    ExpectNowhere({QStringLiteral("pp-secret-1"), QStringLiteral("pp-secret-2")});
}

} // namespace wdconf

namespace wdconf {

TEST_F(DialupSim, ThreeGEditsReachTheDeviceWithTheChosenType)
{
    const RQ_Net3GConfig seed = Dialup3gSeed();
    RQ_Net3GConfig edited = seed;
    edited.enable = 0;
    edited.netType = 4;
    ConfPutField(edited.apName, sizeof edited.apName, "apn.example");
    ConfPutField(edited.dialNumber, sizeof edited.dialNumber, "#777");
    ConfPutField(edited.userName, sizeof edited.userName, "roamer");
    ConfPutField(edited.password, sizeof edited.password, "g3-secret-2");
    // The type box has six entries, 0 to 5, so type 9 matches none of them. The next record is the
    // same one with type 5, to show a choice replacing the unlisted value.
    RQ_Net3GConfig unlisted = seed;
    unlisted.netType = 9;
    RQ_Net3GConfig chosen = unlisted;
    chosen.netType = 5;

    const auto editAll = [](QDialog &d) {
        auto &dialog = static_cast<NetService3G &>(d);
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_type_combobox->count(), 6);
        EXPECT_EQ(dialog.ui->m_type_combobox->currentIndex(), 2);
        EXPECT_EQ(dialog.ui->m_ap_le->text(), "internet.example");
        EXPECT_EQ(dialog.ui->m_dialnum_le->text(), "*99#");
        EXPECT_EQ(dialog.ui->m_username_le->text(), "mobile");
        EXPECT_EQ(dialog.ui->m_pwd_le->text(), "g3-secret-1");
        EXPECT_EQ(dialog.ui->m_ip_le->text(), "100.64.1.2");
        EXPECT_TRUE(dialog.ui->m_ip_le->isReadOnly());
        // Index 4 is what the expected record holds as its type, with no table in between.
        dialog.ui->m_type_combobox->setCurrentIndex(4);
        dialog.ui->m_ap_le->setText(QStringLiteral("apn.example"));
        dialog.ui->m_dialnum_le->setText(QStringLiteral("#777"));
        dialog.ui->m_username_le->setText(QStringLiteral("roamer"));
        dialog.ui->m_pwd_le->setText(QStringLiteral("g3-secret-2"));
        dialog.ui->m_enable_checkbox->click();
        EXPECT_FALSE(dialog.ui->m_type_combobox->isEnabled());
        EXPECT_FALSE(dialog.ui->m_pwd_le->isEnabled());
        dialog.ui->m_save_btn->click();
    };
    const auto noSelection = [](QDialog &d) {
        auto &dialog = static_cast<NetService3G &>(d);
        // With no match the box stands at -1. OK must then leave the 9 in place; writing the index
        // would put -1 in the record.
        EXPECT_EQ(dialog.ui->m_type_combobox->currentIndex(), -1);
        dialog.ui->m_save_btn->click();
    };
    const auto chooseEvdo = [](QDialog &d) {
        auto &dialog = static_cast<NetService3G &>(d);
        // This is the last entry of the box; the 9 read from the device gives way to its index.
        dialog.ui->m_type_combobox->setCurrentIndex(5);
        dialog.ui->m_save_btn->click();
    };
    // The last two rows start from the same unlisted record and differ in the choice alone: 9
    // stays 9, or becomes 5.
    const Case cases[] = {
        {"every shown field", 9, 118, ConfBytes(seed), editAll, ConfBytes(edited)},
        {"cancel", 9, 118, ConfBytes(seed), Cancelled<NetService3G>(), ConfBytes(seed)},
        {"close button", 9, 118, ConfBytes(seed), ClosedByTitleBar(), ConfBytes(seed)},
        {"unchanged OK", 9, 118, ConfBytes(seed), UnchangedOk<NetService3G>(), ConfBytes(seed)},
        {"no type chosen keeps the type as read", 9, 118, ConfBytes(unlisted), noSelection,
         ConfBytes(unlisted)},
        {"a chosen type is stored", 9, 118, ConfBytes(unlisted), chooseEvdo, ConfBytes(chosen)},
    };
    for (const Case &c : cases)
        Run(c);
    // As with PPPoE, this waits until both passwords have been shown or typed and saved.
    ExpectNowhere({QStringLiteral("g3-secret-1"), QStringLiteral("g3-secret-2")});
}

} // namespace wdconf
