// The mobile-client ports and the cloud services against the simulator: each
// opened from the network services page with the seeded record, edited,
// saved, and read back with every byte the dialogs do not show unchanged.
#include "NetServiceDNCloud.h"
#include "NetServiceLTCloud.h"
#include "NetServiceMobile.h"
#include "NetServiceXMWst.h"
#include "NsDeviceFixture.h"
#include "ui_NetService.h"
#include "ui_NetServiceDNCloud.h"
#include "ui_NetServiceLTCloud.h"
#include "ui_NetServiceMobile.h"
#include "ui_NetServiceXMWst.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <type_traits>

namespace wdconf {

namespace {

using namespace nssim;

// Everything outside the three arguments comes from the same pattern, so a seed and an expected
// record built here differ in the named fields alone. Comparing whole records then also catches a
// change to a byte the dialog does not show.
RQ_NetMoblieConfig CloudMobileSeed(uint32_t second, int32_t first, uint8_t enable)
{
    auto record = ConfPatternRecord<RQ_NetMoblieConfig>(4, 11);
    record.enable = enable;
    record.hostPort2 = second;
    record.hostPort1 = first;
    return record;
}

// The second port shown or not; when shown, set to the port given (0: left).
std::function<void(QDialog &)> CloudMobilePort(bool shown, int shownValue, int setTo)
{
    // The values are captured by copy, since the returned function runs after this one has
    // returned.
    return [=](QDialog &d) {
        auto &dialog = static_cast<NetServiceMobile &>(d);
        for (QWidget *w :
             std::initializer_list<QWidget *>{dialog.ui->m_lumivora_split, dialog.ui->m_lumivoraport_lb,
                                              dialog.ui->m_spHostPort2, dialog.ui->m_portrange_lb})
            EXPECT_EQ(w->isVisible(), shown) << w->objectName().toStdString();
        // The enable box and the first port stay hidden whatever the record holds; a save still
        // sends both, as the range cases below rely on.
        for (QWidget *w :
             std::initializer_list<QWidget *>{dialog.ui->m_enable_checkbox, dialog.ui->m_spHostPort1})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(dialog.ui->m_save_btn->isVisible());
        if (shown) {
            EXPECT_EQ(dialog.ui->m_spHostPort2->value(), shownValue);
        }
        if (setTo)
            dialog.ui->m_spHostPort2->setValue(setTo);
        dialog.ui->m_save_btn->click();
    };
}

class CloudSim : public ServiceSim {
protected:
    // With these arguments entry 27 opens NetServiceDNCloud on code 128 and entry 28 opens
    // NetServiceLTCloud on code 129; the swapped arguments in CloudXmSim put NetServiceXMWst on
    // code 127 behind entry 27.
    void SetUp() override { StartWith(0, 1); }
};

class CloudXmSim : public ServiceSim {
protected:
    void SetUp() override { StartWith(1, 0); }
};

// A device id that fills its field: shown within the field, never written.
const char kCloudFullId[] = "ABCDEFGHIJKLMNOPQRSTUVWX";

// The three records name their server field differently, and RQ_NetDanaleConfig has no port. The
// branches are constexpr because each names a member that other records lack, which would not
// compile otherwise. For the record without a port the argument is ignored; callers pass 0.
template <typename Record>
Record CloudSeed(unsigned char seed, const char *server, int32_t port)
{
    auto record = ConfPatternRecord<Record>(seed, 11);
    record.enable = 1;
    // The 24 letters fill the field with no terminating zero, so a reader must stop at the field's
    // end rather than look for one.
    std::memcpy(record.deviceId, kCloudFullId, sizeof record.deviceId);
    if constexpr (std::is_same<Record, RQ_NetXMWSTConfig>::value)
        ConfPutField(record.serverDomainName, kCloudServerBytes, server);
    else if constexpr (std::is_same<Record, RQ_NetDanaleConfig>::value)
        ConfPutField(record.cloudServer, kCloudServerBytes, server);
    else
        ConfPutField(record.serverName, kCloudServerBytes, server);
    if constexpr (!std::is_same<Record, RQ_NetDanaleConfig>::value)
        record.hostPort = port;
    return record;
}

// The cloud dialog's controls, whichever of the three it is.
struct CloudForm {
    QCheckBox *enable;
    QLineEdit *server;
    QSpinBox *port; // null in the dialog without one
    QLineEdit *deviceId;
    QPushButton *ok;
};

// Tries the dialogs in turn; the last cast is to a reference and throws std::bad_cast for an
// unknown dialog instead of giving null. The widgets belong to the dialog, so the form is good
// only while it exists.
CloudForm CloudFormOf(QDialog &d)
{
    if (auto *xm = qobject_cast<NetServiceXMWst *>(&d))
        return {xm->ui->m_enable_checkbox, xm->ui->m_domainname_le, xm->ui->m_spPort, xm->ui->m_devid_le,
                xm->ui->m_save_btn};
    if (auto *dn = qobject_cast<NetServiceDNCloud *>(&d))
        return {dn->ui->m_enable_checkbox, dn->ui->m_cloudserver_le, nullptr, dn->ui->m_devid_le,
                dn->ui->m_save_btn};
    auto &lt = dynamic_cast<NetServiceLTCloud &>(d);
    return {lt.ui->m_enable_checkbox, lt.ui->m_server_le, lt.ui->m_spinBox_Port, lt.ui->m_devid_le,
            lt.ui->m_save_btn};
}

// Checks what the dialog shows, then sets the server and port (port 0: left
// as shown), unticks the box when asked, and presses OK.
template <typename Dialog>
std::function<void(QDialog &)> CloudEdit(const char *shownServer, int shownPort, const char *server, int port,
                                         bool untick)
{
    return [=](QDialog &d) {
        // A wrong dialog ends this lambda here, before its widgets are looked up.
        ASSERT_NE(qobject_cast<Dialog *>(&d), nullptr) << "the entry opens its own dialog";
        const CloudForm form = CloudFormOf(d);
        EXPECT_EQ(form.server->text(), QString::fromUtf8(shownServer));
        EXPECT_EQ(form.deviceId->text(), QLatin1String(kCloudFullId));
        EXPECT_TRUE(form.deviceId->isReadOnly());
        // Key events pass through the read-only check, which setText() would bypass, so this
        // proves that a user cannot change the id.
        QTest::keyClicks(form.deviceId, QStringLiteral("typed"));
        EXPECT_EQ(form.deviceId->text(), QLatin1String(kCloudFullId));
        if (form.port) {
            EXPECT_EQ(form.port->value(), shownPort);
            if (port)
                form.port->setValue(port);
        }
        // The server is set before the box is unticked; the expected records carry the new server
        // and port together with enable 0, so values in disabled controls are still saved.
        form.server->setText(QString::fromUtf8(server));
        if (untick) {
            form.enable->click();
            EXPECT_FALSE(form.server->isEnabled());
            if (form.port) {
                EXPECT_FALSE(form.port->isEnabled());
            }
            EXPECT_TRUE(form.deviceId->isEnabled());
        }
        form.ok->click();
    };
}

} // namespace

TEST_F(CloudSim, MobilePortsShowTheSecondPortOnlyWhenTheDeviceHasOne)
{
    const RQ_NetMoblieConfig seed = CloudMobileSeed(34600, 34599, 1);
    // Rows give the entry, the record code, the seeded bytes, what to do in the dialog and the
    // bytes expected back. A second port of 0 means there is none and stays 0, while a first port
    // of 0 is raised to 1 and enable 3 becomes 1. Ports of 70000 come back as 65535. 0x80000001 is
    // negative as a signed 32-bit number and so lands on 1, the lower end, not on 65535.
    const Case cases[] = {
        {"the second port edited", 10, 117, ConfBytes(seed), CloudMobilePort(true, 34600, 35000),
         ConfBytes(CloudMobileSeed(35000, 34599, 1))},
        {"cancel", 10, 117, ConfBytes(seed), Cancelled<NetServiceMobile>(), ConfBytes(seed)},
        {"close button", 10, 117, ConfBytes(seed), ClosedByTitleBar(), ConfBytes(seed)},
        {"unchanged OK", 10, 117, ConfBytes(seed), UnchangedOk<NetServiceMobile>(), ConfBytes(seed)},
        {"no second port: hidden and kept at 0", 10, 117, ConfBytes(CloudMobileSeed(0, 34599, 0)),
         CloudMobilePort(false, 0, 0), ConfBytes(CloudMobileSeed(0, 34599, 0))},
        {"hidden first port and enable held to their ranges", 10, 117, ConfBytes(CloudMobileSeed(0, 0, 3)),
         CloudMobilePort(false, 0, 0), ConfBytes(CloudMobileSeed(0, 1, 1))},
        {"a second port above the range", 10, 117, ConfBytes(CloudMobileSeed(70000, 70000, 1)),
         CloudMobilePort(true, 65535, 0), ConfBytes(CloudMobileSeed(65535, 65535, 1))},
        {"a second port past the signed range", 10, 117, ConfBytes(CloudMobileSeed(0x80000001u, 80, 1)),
         CloudMobilePort(true, 1, 0), ConfBytes(CloudMobileSeed(1, 80, 1))},
    };
    for (const Case &c : cases)
        Run(c);
}

} // namespace wdconf

namespace wdconf {

TEST_F(CloudXmSim, EntryOneOpensTheCloudIdDialogWritingItsOwnCode)
{
    using Xm = RQ_NetXMWSTConfig;
    const Xm seed = CloudSeed<Xm>(6, "id.example", 8000);
    // Built from the same seed 6 as the original, so the bytes the dialog does not show are equal
    // in both.
    Xm edited = CloudSeed<Xm>(6, "cloud.example", 8100);
    edited.enable = 0;
    Xm enableFive = seed;
    enableFive.enable = 5;
    Xm portZero = seed;
    portZero.hostPort = 0;
    Xm portHigh = seed;
    portHigh.hostPort = 70000;
    Xm cleared = seed;
    // An emptied server must reach the device as a field of zeros throughout, not just a zero
    // first byte with the old text behind it.
    std::memset(cleared.serverDomainName, 0, sizeof cleared.serverDomainName);
    // In the two port rows the port argument 0 leaves the spin box alone: a stored 0 shows as 1,
    // the lowest value, 70000 shows as 65535, and OK saves the value shown.
    const Case cases[] = {
        {"every shown field", 27, 127, ConfBytes(seed),
         CloudEdit<NetServiceXMWst>("id.example", 8000, "cloud.example", 8100, true), ConfBytes(edited)},
        {"cancel", 27, 127, ConfBytes(seed), Cancelled<NetServiceXMWst>(), ConfBytes(seed)},
        {"close button", 27, 127, ConfBytes(seed), ClosedByTitleBar(), ConfBytes(seed)},
        {"unchanged OK", 27, 127, ConfBytes(seed), UnchangedOk<NetServiceXMWst>(), ConfBytes(seed)},
        {"enable 5 goes back as 1", 27, 127, ConfBytes(enableFive), UnchangedOk<NetServiceXMWst>(),
         ConfBytes(seed)},
        {"port 0 shows as 1", 27, 127, ConfBytes(portZero),
         CloudEdit<NetServiceXMWst>("id.example", 1, "id.example", 0, false),
         ConfBytes(CloudSeed<Xm>(6, "id.example", 1))},
        {"port 70000 shows as 65535", 27, 127, ConfBytes(portHigh),
         CloudEdit<NetServiceXMWst>("id.example", 65535, "id.example", 0, false),
         ConfBytes(CloudSeed<Xm>(6, "id.example", 65535))},
        {"an empty server clears its field", 27, 127, ConfBytes(seed),
         CloudEdit<NetServiceXMWst>("id.example", 8000, "", 0, false), ConfBytes(cleared)},
    };
    for (const Case &c : cases)
        Run(c);

    // A refused write is named by the entry's text, and nothing changes.
    ASSERT_TRUE(Seed(127, ConfBytes(seed)));
    page->slot_refresh();
    // The edit is accepted in the dialog before the refusal is set, so the refusal meets the write
    // that the page's own save button starts. Earlier messages are cleared to leave that one
    // alone.
    Open(27, CloudEdit<NetServiceXMWst>("id.example", 8000, "refused.example", 0, false));
    Control("refuse 1040 102");
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SetConfigFailConfigNet.QRNELL"});
    EXPECT_EQ(ReadBack(127, sizeof seed), ConfBytes(seed));
}

TEST_F(CloudSim, EntryZeroOpensTheCloudServiceAndEntry28TheSecondCloud)
{
    using Dn = RQ_NetDanaleConfig;
    using Lt = RQ_NetLTConfig;
    QStringList entries;
    for (int i = 0; i < page->Form().m_service_list->count(); ++i)
        entries << page->Form().m_service_list->item(i)->text();
    // Both cloud entries carry the same text, so the cases below tell them apart by index, 27 and
    // 28.
    EXPECT_EQ(entries.count(QStringLiteral("ConfigNet.CloudConfig")), 2);

    const Dn dnSeed = CloudSeed<Dn>(8, "dn.example", 0);
    Dn dnEdited = CloudSeed<Dn>(8, "service.example", 0);
    dnEdited.enable = 0;
    const Lt ltSeed = CloudSeed<Lt>(12, "lt.example", 9000);
    Lt ltEdited = CloudSeed<Lt>(12, "second.example", 9100);
    ltEdited.enable = 0;
    const Case dnCases[] = {
        {"every shown field", 27, 128, ConfBytes(dnSeed),
         CloudEdit<NetServiceDNCloud>("dn.example", 0, "service.example", 0, true), ConfBytes(dnEdited)},
        {"cancel", 27, 128, ConfBytes(dnSeed), Cancelled<NetServiceDNCloud>(), ConfBytes(dnSeed)},
        {"close button", 27, 128, ConfBytes(dnSeed), ClosedByTitleBar(), ConfBytes(dnSeed)},
        {"unchanged OK", 27, 128, ConfBytes(dnSeed), UnchangedOk<NetServiceDNCloud>(), ConfBytes(dnSeed)},
    };
    for (const Case &c : dnCases)
        Run(c);
    const Case ltCases[] = {
        {"every shown field", 28, 129, ConfBytes(ltSeed),
         CloudEdit<NetServiceLTCloud>("lt.example", 9000, "second.example", 9100, true), ConfBytes(ltEdited)},
        {"cancel", 28, 129, ConfBytes(ltSeed), Cancelled<NetServiceLTCloud>(), ConfBytes(ltSeed)},
        {"close button", 28, 129, ConfBytes(ltSeed), ClosedByTitleBar(), ConfBytes(ltSeed)},
        {"unchanged OK", 28, 129, ConfBytes(ltSeed), UnchangedOk<NetServiceLTCloud>(), ConfBytes(ltSeed)},
    };
    // These runs also give Run a message key, which the rows for entry 27 leave out.
    for (const Case &c : ltCases)
        Run(c, "ConfigNet.NeedReboot");

    // Refused writes are named by the entries' text, in index order.
    ASSERT_TRUE(Seed(128, ConfBytes(dnSeed)));
    ASSERT_TRUE(Seed(129, ConfBytes(ltSeed)));
    page->slot_refresh();
    // Both dialogs are edited before a single save, so one pass makes two failing writes; their
    // names must come joined by a comma in one message box, not in two.
    Open(27, CloudEdit<NetServiceDNCloud>("dn.example", 0, "refused.example", 0, false));
    Open(28, CloudEdit<NetServiceLTCloud>("lt.example", 9000, "refused.example", 0, false));
    Control("refuse 1040 106");
    Control("refuse 1040 107");
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SetConfigFailConfigNet.CloudConfig,ConfigNet.CloudConfig"});
    EXPECT_EQ(ReadBack(128, sizeof dnSeed), ConfBytes(dnSeed));
    EXPECT_EQ(ReadBack(129, sizeof ltSeed), ConfBytes(ltSeed));
}

} // namespace wdconf
