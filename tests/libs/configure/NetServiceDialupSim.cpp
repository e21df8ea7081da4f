// PPPoE and 3G dial-up against the simulator: each opened from the network
// services page with the seeded record, edited, saved, and read back with
// every byte the dialogs do not show unchanged.
#include "NetServicePPPOE.h"
#include "NetServiceSimFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace wdconf {

namespace {

using namespace nssim;

RQ_NetPPPoEConfig DialupPppoeSeed()
{
    auto record = Pattern<RQ_NetPPPoEConfig>(5);
    record.enable = 1;
    PutText(record.userName, sizeof record.userName, "dialer");
    PutText(record.password, sizeof record.password, "pp-secret-1");
    record.ipAddress = {{10, 0, 0, 7}};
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
    RQ_NetPPPoEConfig edited = seed;
    edited.enable = 0;
    PutText(edited.userName, sizeof edited.userName, "other-account");
    PutText(edited.password, sizeof edited.password, "pp-secret-2");
    RQ_NetPPPoEConfig onAsTwo = seed;
    onAsTwo.enable = 2;
    RQ_NetPPPoEConfig onAsOne = seed;

    const auto editAll = [](QDialog &d) {
        auto &dialog = static_cast<NetServicePPPOE &>(d);
        EXPECT_TRUE(dialog.ui.m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui.m_username_le->text(), "dialer");
        EXPECT_EQ(dialog.ui.m_pwd_le->text(), "pp-secret-1");
        EXPECT_EQ(dialog.ui.m_ip_le->text(), "10.0.0.7");
        EXPECT_TRUE(dialog.ui.m_ip_le->isReadOnly());
        dialog.ui.m_username_le->setText(QStringLiteral("other-account"));
        dialog.ui.m_pwd_le->setText(QStringLiteral("pp-secret-2"));
        dialog.ui.m_enable_checkbox->click();
        EXPECT_FALSE(dialog.ui.m_username_le->isEnabled());
        EXPECT_FALSE(dialog.ui.m_pwd_le->isEnabled());
        dialog.ui.m_save_btn->click();
    };
    const auto editThenCancel = [](QDialog &d) {
        auto &dialog = static_cast<NetServicePPPOE &>(d);
        dialog.ui.m_username_le->setText(QStringLiteral("dropped"));
        dialog.ui.m_cancel_btn->click();
    };
    const Case cases[] = {
        {"every shown field", 6, 122, Bytes(seed), editAll, Bytes(edited)},
        {"cancel", 6, 122, Bytes(seed), editThenCancel, Bytes(seed)},
        {"close button", 6, 122, Bytes(seed), ClosedByTitleBar(), Bytes(seed)},
        {"unchanged OK", 6, 122, Bytes(seed), UnchangedOk<NetServicePPPOE>(), Bytes(seed)},
        {"enable 2 goes back as 1", 6, 122, Bytes(onAsTwo), UnchangedOk<NetServicePPPOE>(), Bytes(onAsOne)},
    };
    for (const Case &c : cases)
        Run(c);
    ExpectNowhere({QStringLiteral("pp-secret-1"), QStringLiteral("pp-secret-2")});
}

} // namespace wdconf
