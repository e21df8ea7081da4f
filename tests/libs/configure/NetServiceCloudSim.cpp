// The mobile-client ports and the cloud services against the simulator: each
// opened from the network services page with the seeded record, edited,
// saved, and read back with every byte the dialogs do not show unchanged.
#include "NetServiceMobile.h"
#include "NetServiceSimFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace wdconf {

namespace {

using namespace nssim;

RQ_NetMoblieConfig CloudMobileSeed(uint32_t second, int32_t first, uint8_t enable)
{
    auto record = Pattern<RQ_NetMoblieConfig>(4);
    record.enable = enable;
    record.hostPort2 = second;
    record.hostPort1 = first;
    return record;
}

// The second port shown or not; when shown, set to the port given (0: left).
std::function<void(QDialog &)> CloudMobilePort(bool shown, int shownValue, int setTo)
{
    return [=](QDialog &d) {
        auto &dialog = static_cast<NetServiceMobile &>(d);
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.ui.m_lumivora_split, dialog.ui.m_lumivoraport_lb,
                                                            dialog.ui.m_spHostPort2, dialog.ui.m_portrange_lb})
            EXPECT_EQ(w->isVisible(), shown) << w->objectName().toStdString();
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.ui.m_enable_checkbox, dialog.ui.m_spHostPort1})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(dialog.ui.m_save_btn->isVisible());
        if (shown)
            EXPECT_EQ(dialog.ui.m_spHostPort2->value(), shownValue);
        if (setTo)
            dialog.ui.m_spHostPort2->setValue(setTo);
        dialog.ui.m_save_btn->click();
    };
}

class CloudSim : public ServiceSim {
protected:
    void SetUp() override { StartWith(0, 1); }
};

} // namespace

TEST_F(CloudSim, MobilePortsShowTheSecondPortOnlyWhenTheDeviceHasOne)
{
    const RQ_NetMoblieConfig seed = CloudMobileSeed(34600, 34599, 1);
    const Case cases[] = {
        {"the second port edited", 10, 117, Bytes(seed), CloudMobilePort(true, 34600, 35000),
         Bytes(CloudMobileSeed(35000, 34599, 1))},
        {"cancel", 10, 117, Bytes(seed), Cancelled<NetServiceMobile>(), Bytes(seed)},
        {"close button", 10, 117, Bytes(seed), ClosedByTitleBar(), Bytes(seed)},
        {"unchanged OK", 10, 117, Bytes(seed), UnchangedOk<NetServiceMobile>(), Bytes(seed)},
        {"no second port: hidden and kept at 0", 10, 117, Bytes(CloudMobileSeed(0, 34599, 0)),
         CloudMobilePort(false, 0, 0), Bytes(CloudMobileSeed(0, 34599, 0))},
        {"hidden first port and enable held to their ranges", 10, 117, Bytes(CloudMobileSeed(0, 0, 3)),
         CloudMobilePort(false, 0, 0), Bytes(CloudMobileSeed(0, 1, 1))},
        {"a second port above the range", 10, 117, Bytes(CloudMobileSeed(70000, 70000, 1)),
         CloudMobilePort(true, 65535, 0), Bytes(CloudMobileSeed(65535, 65535, 1))},
        {"a second port past the signed range", 10, 117, Bytes(CloudMobileSeed(0x80000001u, 80, 1)),
         CloudMobilePort(true, 1, 0), Bytes(CloudMobileSeed(1, 80, 1))},
    };
    for (const Case &c : cases)
        Run(c);
}

} // namespace wdconf
