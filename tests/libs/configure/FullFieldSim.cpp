// Texts that fill their record fields, against the simulator through the real
// plug-in: the operator types as many bytes as the field holds (Latin and
// Chinese, whole characters), saves, and the device keeps them all with no
// zero after them; opened again, the dialog shows the whole text and nothing
// of the bytes after the field.
#include "ChannelNameCfgWidget.h"
#include "ConfTyping.h"
#include "NsDeviceFixture.h"

#include "Configure.h"
#include "NetService3G.h"
#include "NetServicePPPOE.h"
#include "NetServiceWifi.h"
#include "ui_ChannelNameCfgWidget.h"
#include "ui_NetService3G.h"
#include "ui_NetServicePPPOE.h"
#include "ui_NetServiceWifi.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace wdconf {

namespace {

using namespace nssim;

template <typename Dialog, typename Ui>
std::function<QLineEdit *(QDialog &)> FullEdit(QLineEdit *Ui::*edit)
{
    return [edit](QDialog &d) { return (*static_cast<Dialog &>(d).ui).*edit; };
}

struct FullFieldRow {
    const char *name;
    int index; // the service's entry on the page
    long code;
    int offset;
    int width;
    std::function<QLineEdit *(QDialog &)> edit;
    std::function<QAbstractButton *(QDialog &)> save;
    QByteArray seed; // the service on, a letter in every byte the dialog does not show
};

template <typename Dialog>
std::function<QAbstractButton *(QDialog &)> FullSave()
{
    return [](QDialog &d) { return static_cast<Dialog &>(d).ui->m_save_btn; };
}

QByteArray FullPppoeSeed()
{
    auto record = ConfPatternRecord<RQ_NetPPPoEConfig>(5, 11);
    record.enable = 1;
    ConfPutField(record.userName, sizeof record.userName, "dialer");
    ConfPutField(record.password, sizeof record.password, "pp");
    return ConfBytes(record);
}

QByteArray Full3gSeed()
{
    auto record = ConfPatternRecord<RQ_Net3GConfig>(9, 11);
    record.enable = 1;
    record.netType = 2;
    for (char *field : {record.apName, record.dialNumber, record.userName, record.password})
        ConfPutField(field, 64, "x");
    return ConfBytes(record);
}

QByteArray FullWifiSeed()
{
    auto record = ConfPatternRecord<RQ_NetWifiConfig>(9, 11);
    record.enable = 1;
    ConfPutField(record.ssid, sizeof record.ssid, "Home");
    ConfPutField(record.password, sizeof record.password, "homepw");
    record.ipAddress = {{192, 168, 1, 50}};
    record.netMask = {{255, 255, 255, 0}};
    record.gateway = {{192, 168, 1, 1}};
    return ConfBytes(record);
}

std::vector<FullFieldRow> FullFieldRows()
{
    using Ppp = NetServicePPPOE;
    using G3 = NetService3G;
    using Wifi = NetServiceWifi;
    return {
        {"PPPoE user", 6, 122, 76, 64, FullEdit<Ppp>(&Ui_NetServicePPPOE::m_username_le), FullSave<Ppp>(),
         FullPppoeSeed()},
        {"PPPoE password", 6, 122, 140, 64, FullEdit<Ppp>(&Ui_NetServicePPPOE::m_pwd_le), FullSave<Ppp>(),
         FullPppoeSeed()},
        {"3G access point", 9, 118, 8, 64, FullEdit<G3>(&Ui_NetService3G::m_ap_le), FullSave<G3>(), Full3gSeed()},
        {"3G number", 9, 118, 72, 64, FullEdit<G3>(&Ui_NetService3G::m_dialnum_le), FullSave<G3>(), Full3gSeed()},
        {"3G user", 9, 118, 136, 64, FullEdit<G3>(&Ui_NetService3G::m_username_le), FullSave<G3>(), Full3gSeed()},
        {"3G password", 9, 118, 200, 64, FullEdit<G3>(&Ui_NetService3G::m_pwd_le), FullSave<G3>(), Full3gSeed()},
        {"Wi-Fi password", 13, 119, offsetof(RQ_NetWifiConfig, password), kNsWifiPasswordText,
         FullEdit<Wifi>(&Ui_NetServiceWifi::m_pwd_le), FullSave<Wifi>(), FullWifiSeed()},
    };
}

class FullFieldSim : public ServiceSim {
protected:
    void SetUp() override { StartWith(0, 0); }
};

// The configuration window over the same device, for the pages it opens.
class FullFieldWindowSim : public NsDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartPage());
        // As the program's host answers it: the simulator's four channels, all local.
        device.summary = ConfSummary({{ConfFact::Channels, 4}, {ConfFact::AlarmInputs, 4},
                                      {ConfFact::AlarmOutputs, 1}, {ConfFact::DigitalChannels, 0}});
        ASSERT_TRUE(window.Show());
    }

    ConfTestWindow window{QSize(900, 700)};
};

} // namespace

TEST_F(FullFieldSim, AServiceTextThatFillsItsFieldReachesTheDeviceWhole)
{
    for (const FullFieldRow &row : FullFieldRows()) {
        SCOPED_TRACE(row.name);
        const QString full = ConfFullText(row.width);
        ASSERT_EQ(full.toUtf8().size(), row.width);
        ASSERT_TRUE(Seed(row.code, row.seed));
        page->slot_refresh();
        QString typed;
        Open(row.index, [&](QDialog &dialog) {
            ConfTypeEach(row.edit(dialog), full);
            typed = row.edit(dialog)->text();
            row.save(dialog)->click();
        });
        EXPECT_EQ(typed, full);
        EXPECT_EQ(Save(), "Error.SaveSuccess");

        QByteArray want = row.seed;
        want.replace(row.offset, row.width, full.toUtf8());
        const QByteArray got = ReadBack(row.code, row.seed.size());
        EXPECT_EQ(got.mid(row.offset, row.width), full.toUtf8());
        EXPECT_EQ(got, want) << "no byte past the field changes";

        // Read again from the device: the whole text, nothing after it.
        page->slot_refresh();
        QString shown;
        Open(row.index, [&](QDialog &dialog) {
            shown = row.edit(dialog)->text();
            static_cast<CTitleDialog &>(dialog).slot_Closewindow();
        });
        EXPECT_EQ(shown, full);
    }
}

// A channel name of 32 bytes, the part of its field the page writes, goes
// to the device and comes back whole.
TEST_F(FullFieldWindowSim, AChannelNameThatFillsItsFieldReachesTheDeviceWhole)
{
    // The channel name page of the system configuration group.
    auto *page = ConfOpenPage<CChannelNameCfgWidget>(1, 42);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->LastResult(), 0);
    const QString full = ConfFullText(kOsdNameBytes);
    ConfTypeEach(page->Form().m_editName, full);
    EXPECT_EQ(page->Form().m_editName->text(), full);
    modal.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(modal.messages, QStringList{"Error.SaveSuccess"});

    QByteArray record(kOsdRecordBytes, '\0');
    ASSERT_TRUE(KQRv_GetDevConfig(check, 42, 0, nullptr, record.data(), 0, 0, false));
    const QByteArray name = record.mid(kOsdHeaderBytes + kOsdNameOffset, kOsdNameBytes + 1);
    EXPECT_EQ(name, full.toUtf8() + '\0');

    // Opened again: the page reads the device anew and shows the whole name.
    CLeftCenterBase::RegisteredButton(42)->click();
    ASSERT_EQ(page->LastResult(), 0);
    EXPECT_EQ(page->Form().m_editName->text(), full);
}

} // namespace wdconf
