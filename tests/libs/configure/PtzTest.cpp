// The PTZ and RS-485 page over the scripted host, opened from the
// navigation: protocol lists and the control mode, values the lists lack,
// the all-channels save, copy and paste, the RS-485 record, its per-channel
// mode (a code-48 answer longer than the plug-in's) and refused input.
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "PtzCfgWidget.h"

#include "Configure.h"
#include "ui_PtzCfgWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

struct PtzEntryValues {
    const char *protocol;
    int address, baud, dataBits, stopBits, parity, mode;
};

void PtzPut(QByteArray &record, int channel, const PtzEntryValues &v)
{
    char *e = record.data() + kSerialHeaderBytes + channel * kSerialEntryBytes;
    std::memset(e + kSerialProtocolOffset, 0, kSerialProtocolBytes);
    std::memcpy(e + kSerialProtocolOffset, v.protocol, std::strlen(v.protocol));
    const std::int32_t words[6] = {v.dataBits, v.stopBits, v.parity, v.baud, v.address, v.mode};
    std::memcpy(e + kSerialDataBitsOffset, words, sizeof words);
}

std::int32_t PtzGet(const QByteArray &record, int channel, int offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, record.constData() + kSerialHeaderBytes + channel * kSerialEntryBytes + offset, sizeof value);
    return value;
}

QByteArray PtzEntryOf(const QByteArray &record, int channel)
{
    return record.mid(kSerialHeaderBytes + channel * kSerialEntryBytes, kSerialEntryBytes);
}

QByteArray PtzProtocolOf(const QByteArray &record, int channel)
{
    const QByteArray field = PtzEntryOf(record, channel).mid(kSerialProtocolOffset, kSerialProtocolBytes);
    return field.left(field.indexOf('\0') < 0 ? kSerialProtocolBytes : field.indexOf('\0'));
}

QByteArray PtzList(std::initializer_list<const char *> names)
{
    QByteArray list(kProtocolListBytes, '\0');
    const std::int32_t count = static_cast<std::int32_t>(names.size());
    std::memcpy(list.data(), &count, sizeof count);
    int i = 0;
    for (const char *name : names)
        std::memcpy(list.data() + 4 + 32 * i++, name, std::strlen(name));
    return list;
}

QStringList PtzItems(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// A device of 8 channels, 4 of them digital, over the scripted host; saves
// of codes 43 and 44 keep their whole records.
struct PtzPageFixture : ::testing::Test {
    ConfTestHost host;
    ConfModalScript boxes;
    ConfTestWindow window;
    QByteArray ptz = QByteArray(kSerialRecordBytes, '\0');
    QByteArray rs485 = QByteArray(kSerialRecordBytes, '\0');

    void SetUp() override
    {
        host.wholeRecords = true;
        host.SetSummary(
            {{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 4}});
        host.SetAbility({0, 4});
        host.records[{45, -1}] = PtzList({"NONE", "DH-SD1", "PELCOD", "PELCOP"});
        host.records[{46, -1}] = PtzList({"NONE", "PELCOD"});
        for (int c = 0; c < kSerialChannels; ++c) {
            PtzPut(ptz, c, {"PELCOD", c + 1, 9600, 8, 1, 0, 1});
            PtzPut(rs485, c, {"PELCOD", 50 + c, 4800, 7, 2, 2, 0});
        }
    }

    CPtzCfgWidget *Open()
    {
        host.records[{43, -1}] = ptz;
        for (int c = 0; c < kSerialChannels; ++c)
            host.records[{43, c}] = ptz;
        host.records[{44, -1}] = rs485;
        Configure_Refresh();
        return ConfOpenPage<CPtzCfgWidget>(1, 43);
    }
    static void Pick(QComboBox *list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

} // namespace

TEST_F(PtzPageFixture, ProtocolListsFollowTheDeviceAndTheControlMode)
{
    const struct {
        const char *name;
        QByteArray list;
        bool controlMode;
        QStringList coax, comm;
    } cases[] = {
        {"with DH-SD1", PtzList({"NONE", "DH-SD1", "PELCOD", "PELCOP"}), true, {"NONE", "DH-SD1"},
         {"NONE", "PELCOD", "PELCOP"}},
        {"without", PtzList({"PELCOD", "NONE", "PELCOP"}), false, {"NONE"}, {"PELCOD", "NONE", "PELCOP"}},
    };
    for (const auto &c : cases) {
        host.records[{45, -1}] = c.list;
        PtzPut(ptz, 0, {"NONE", 1, 9600, 8, 1, 0, 0});
        PtzPut(ptz, 1, {"PELCOP", 2, 9600, 8, 1, 0, 1});
        CPtzCfgWidget *page = Open();
        ASSERT_NE(page, nullptr) << c.name;
        const Ui_CPtzCfgWidget &ui = page->Form();
        EXPECT_EQ(ui.m_cmbControlMode->isVisibleTo(page), c.controlMode) << c.name;
        EXPECT_EQ(PtzItems(ui.m_cmbChannel),
                  (QStringList{"Channel1", "Channel2", "Channel3", "Channel4", "Config.All"}));
        EXPECT_EQ(PtzItems(ui.m_cmbProtocol), c.coax) << c.name;
        EXPECT_EQ(ui.m_cmbProtocol->currentText(), QStringLiteral("NONE")) << c.name;
        EXPECT_EQ(PtzItems(ui.m_cmbProtocle_485), (QStringList{"NONE", "PELCOD"}));
        Pick(ui.m_cmbChannel, 1);
        EXPECT_EQ(host.calls.back(), (ConfCall{'g', 43, 1}));
        EXPECT_EQ(PtzItems(ui.m_cmbProtocol), c.comm) << c.name;
        EXPECT_EQ(ui.m_cmbProtocol->currentText(), QStringLiteral("PELCOP")) << c.name;
        if (c.controlMode) {
            Pick(ui.m_cmbControlMode, 0);
            EXPECT_EQ(PtzItems(ui.m_cmbProtocol), c.coax);
            ui.m_btnSave->click();
            EXPECT_EQ(PtzGet(host.LastSet(43), 1, kSerialControlModeOffset), 0);
            EXPECT_EQ(PtzProtocolOf(host.LastSet(43), 1), QByteArray("NONE"));
        }
    }
}

// Baud 600, parity 7, a protocol the lists lack and control mode 2 go back
// as the device holds them; the RS-485 record is written with every save.
TEST_F(PtzPageFixture, ValuesTheListsLackGoBackUnchanged)
{
    PtzPut(ptz, 0, {"ACME-X", 3, 600, 8, 1, 7, 2});
    PtzPut(rs485, 0, {"RS-OWN", 12, 600, 5, 2, 9, 0});
    CPtzCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CPtzCfgWidget &ui = page->Form();
    EXPECT_EQ(ui.m_cmbbotel->currentText(), QStringLiteral("600"));
    EXPECT_EQ(ui.m_cmbCheck->currentText(), QStringLiteral("7"));
    EXPECT_EQ(PtzItems(ui.m_cmbProtocol), (QStringList{"ACME-X"}));
    EXPECT_EQ(ui.m_cmbProtocle_485->currentText(), QStringLiteral("RS-OWN"));
    ui.m_btnSave->click();
    EXPECT_EQ(boxes.messages, QStringList{"Error.SaveSuccess"});
    ASSERT_EQ(host.SetCalls().size(), 2u);
    EXPECT_EQ(host.SetCalls()[0], (ConfCall{'s', 44, -1}));
    EXPECT_EQ(host.SetCalls()[1], (ConfCall{'s', 43, 0}));
    EXPECT_EQ(PtzEntryOf(host.LastSet(43), 0).mid(4), PtzEntryOf(ptz, 0).mid(4));
    EXPECT_EQ(PtzEntryOf(host.LastSet(44), 0).mid(4), PtzEntryOf(rs485, 0).mid(4));
    // Another channel's fixed lists lose the extra items.
    Pick(ui.m_cmbChannel, 1);
    EXPECT_EQ(PtzItems(ui.m_cmbbotel).size(), 8);
}

TEST_F(PtzPageFixture, AllChannelsSaveAndCopyAndPaste)
{
    CPtzCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CPtzCfgWidget &ui = page->Form();
    Pick(ui.m_cmbChannel, 4);
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 43, -1}));
    ui.m_edAddress->setText(QStringLiteral("99"));
    ui.m_btnSave->click();
    EXPECT_EQ(host.SetCalls().back(), (ConfCall{'s', 43, -1}));
    for (int c = 0; c < kSerialChannels; ++c)
        EXPECT_EQ(PtzGet(host.LastSet(43), c, kSerialAddressOffset), c < 4 ? 99 : c + 1) << c;

    // Paste before a copy does nothing; a copy of channel 2 pasted on 3.
    Pick(ui.m_cmbChannel, 2);
    ui.m_btnPaste->click();
    EXPECT_EQ(ui.m_edAddress->text(), QStringLiteral("3"));
    Pick(ui.m_cmbChannel, 1);
    ui.m_cmbbotel->setCurrentIndex(ui.m_cmbbotel->findText(QStringLiteral("19200")));
    ui.m_btnCopy->click();
    Pick(ui.m_cmbChannel, 2);
    ui.m_btnPaste->click();
    EXPECT_EQ(ui.m_edAddress->text(), QStringLiteral("2"));
    EXPECT_EQ(ui.m_cmbbotel->currentText(), QStringLiteral("19200"));
    ui.m_btnSave->click();
    EXPECT_EQ(host.SetCalls().back(), (ConfCall{'s', 43, 2}));
    EXPECT_EQ(PtzGet(host.LastSet(43), 2, kSerialAddressOffset), 2);
    EXPECT_EQ(PtzGet(host.LastSet(43), 2, kSerialBaudOffset), 19200);
    EXPECT_EQ(PtzProtocolOf(host.LastSet(43), 2), QByteArray("PELCOD"));
}

// A save sends the RS-485 record when its read succeeded, then the PTZ
// record, and one message says which of the two the device took: neither a
// part left unsent nor one the device refused passes for a success, and a
// part it took is never called unsaved.
TEST_F(PtzPageFixture, OneMessageSaysWhatWasSavedAndWhatWasNot)
{
    constexpr int kNotRead = 1; // the RS-485 read refused: its record is not sent
    const struct {
        const char *name;
        int rs485; // the RS-485 set's result, or kNotRead
        int ptz;
        const char *told;
    } cases[] = {
        {"both saved", 0, 0, "Error.SaveSuccess"},
        {"serial port not read", kNotRead, 0, "Config.Ptz.PTZ saved, serial port not read"},
        {"serial port not read, PTZ refused", kNotRead, -1, "Config.Ptz.Nothing saved, serial port not read"},
        {"serial port refused", -1, 0, "Config.Ptz.PTZ saved, serial port not saved"},
        {"serial port busy", CONFIGURE_RESULT_BUSY, 0, "Config.Ptz.PTZ saved, serial port not saved"},
        {"PTZ refused", 0, -1, "Config.Ptz.Serial port saved, PTZ not saved"},
        {"both refused", -1, -1, "Error.SetConfigFail"},
        {"both busy", CONFIGURE_RESULT_BUSY, CONFIGURE_RESULT_BUSY, "Config.tip.The device is busy, try again"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        host.getResults.clear();
        host.setResults.clear();
        if (c.rs485 == kNotRead)
            host.getResults[44] = -1;
        else
            host.setResults[44] = c.rs485;
        host.setResults[43] = c.ptz;
        CPtzCfgWidget *page = Open();
        ASSERT_NE(page, nullptr);
        boxes.messages.clear();
        const size_t rs485Before = host.Count('s', 44), ptzBefore = host.Count('s', 43);
        page->Form().m_btnSave->click();
        EXPECT_EQ(host.Count('s', 44) - rs485Before, c.rs485 == kNotRead ? 0u : 1u);
        EXPECT_EQ(host.Count('s', 43) - ptzBefore, 1u);
        EXPECT_EQ(boxes.messages, QStringList{QLatin1String(c.told)});
        EXPECT_LT(page->LastResult(), c.rs485 == 0 && c.ptz == 0 ? 1 : 0);
    }
}

// A failed read of the PTZ record on a channel change: nothing is saved,
// and the operator is told which channel.
TEST_F(PtzPageFixture, RefusedPtzReadOfAChannelSendsNothing)
{
    CPtzCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    host.getResults[43] = -1;
    Pick(page->Form().m_cmbChannel, 1);
    boxes.messages.clear();
    page->Form().m_btnSave->click();
    EXPECT_EQ(host.Count('s', 43), 0u);
    EXPECT_EQ(host.Count('s', 44), 0u);
    EXPECT_EQ(boxes.messages, QStringList{ConfNotReadText(QStringLiteral("Channel2"))});
}

TEST_F(PtzPageFixture, BadAddressesAreToldAndNothingIsSent)
{
    CPtzCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CPtzCfgWidget &ui = page->Form();
    const struct {
        const char *ptz, *rs485, *message;
    } cases[] = {
        {"", "5", "Config.tip.Enter the PTZ address"},
        {"5", "", "Config.tip.The RS-485 address is a whole number"},
        {"5", "1a", "Config.tip.The RS-485 address is a whole number"},
        {"5", "2.5", "Config.tip.The RS-485 address is a whole number"},
    };
    for (const auto &c : cases) {
        ui.m_edAddress->setText(QLatin1String(c.ptz));
        ui.m_edAddress_485->setText(QLatin1String(c.rs485));
        ui.m_btnSave->click();
        EXPECT_EQ(boxes.messages.back(), QLatin1String(c.message)) << c.ptz << "|" << c.rs485;
    }
    EXPECT_TRUE(host.SetCalls().empty());
}

// A code-48 answer with value 1 at index 42 (longer than the plug-in's 32
// values): RS-485 settings per channel.
TEST_F(PtzPageFixture, PerChannelRs485ModeKeepsEachChannelsEdits)
{
    QByteArray services(kServiceAbilityBytes, '\0');
    services[kServiceRs485PerChannelOffset] = 1;
    host.records[{48, -1}] = services;
    CPtzCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->Rs485PerChannel());
    const Ui_CPtzCfgWidget &ui = page->Form();
    EXPECT_TRUE(ui.m_cmbChannel2->isVisibleTo(page));
    EXPECT_EQ(ui.m_cmbChannel2->count(), 5);
    ui.m_edAddress_485->setText(QStringLiteral("70"));
    Pick(ui.m_cmbChannel2, 2);
    EXPECT_EQ(ui.m_edAddress_485->text(), QStringLiteral("52"));
    ui.m_edAddress_485->setText(QStringLiteral("72"));
    ui.m_btnSave->click();
    EXPECT_EQ(PtzGet(host.LastSet(44), 0, kSerialAddressOffset), 70);
    EXPECT_EQ(PtzGet(host.LastSet(44), 2, kSerialAddressOffset), 72);
    EXPECT_EQ(PtzGet(host.LastSet(44), 1, kSerialAddressOffset), 51);

    // Without the value, every RS-485 edit goes to entry 0.
    host.records.remove({48, -1});
    page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->Rs485PerChannel());
    EXPECT_FALSE(page->Form().m_cmbChannel2->isVisibleTo(page));
}

} // namespace wdconf
