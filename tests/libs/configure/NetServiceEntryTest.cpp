// The DDNS, ARSP, alarm-centre and Wi-Fi dialogs on their own: the entry
// selector's cases, and their text fields' limits as one table.
#include "NetServiceAlarmCenter.h"
#include "NetServiceArsp.h"
#include "NetServiceDDNS.h"
#include "NetServiceWifi.h"

#include "ConfigureWidget.h"
#include "ui_NetServiceAlarmCenter.h"
#include "ui_NetServiceArsp.h"
#include "ui_NetServiceDDNS.h"
#include "ui_NetServiceWifi.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace wdconf {

namespace {

// Checks the dialogs with neither page nor device: each is given a record through SetCfg, its
// widgets are worked, OK is clicked, and the dialog's m_cfg is compared byte for byte with the
// expected record. Helpers build records whose remaining bytes follow a pattern, so a write
// outside the edited field is noticed. The text limits are one table of rows, and the same steps
// run over each row. The last test replaces the device with a callback that answers only the Wi-Fi
// search.
template <typename Record>
QByteArray EntryBytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), sizeof record);
}

// The reverse of EntryBytes. The byte array must hold at least a whole record, and the type must
// be plain data that can be copied as bytes.
template <typename Record>
Record EntryRecord(const QByteArray &bytes)
{
    Record record;
    std::memcpy(&record, bytes.constData(), sizeof record);
    return record;
}

// Clears the field first so that no pattern bytes remain behind the text. The length is not
// checked, so the text must fit the width; one that fills it has no terminating zero.
void EntryText(char *field, size_t width, const char *text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text, std::strlen(text));
}

// Types the text a character at a time, as a keyboard would.
void EntryKeys(QLineEdit *edit, const QString &text)
{
    // Sends one event per QChar with the character as the event's text. That lets characters such
    // as the euro sign be typed without a key code of their own, while still passing the edit's
    // own input checks, which setText can bypass.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Empties the field through the keyboard first, so the limit is counted from zero bytes and not
// from the text the record brought along.
void EntryRetype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EntryKeys(edit, text);
}

// The count is given apart from the names, so a test can claim more types than there are, or a
// negative number. The names must not outnumber the slots in typeNames.
RQ_DDNSServiceFunction EntryDdnsTypes(std::initializer_list<const char *> names, int32_t count)
{
    RQ_DDNSServiceFunction types;
    std::memset(&types, 0, sizeof types);
    int i = 0;
    for (const char *name : names)
        EntryText(types.typeNames[i++], kNsDdnsText, name);
    types.count = count;
    return types;
}

// Fills the record with a pattern, then sets one entry per given type. The domain is made from the
// type, so B.example on screen tells which entry was read. Entries beyond the given types keep
// pattern bytes, their names included.
RQ_NetDDNSConfigALL EntryDdnsRecord(std::initializer_list<const char *> types)
{
    RQ_NetDDNSConfigALL record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    // The cast keeps the low 8 bits, so the values run 1, 6, 11 and so on and wrap at 256.
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(i * 5 + 1);
    int k = 0;
    for (const char *type : types) {
        RQ_NetDDNSConfig &e = record.entries[k];
        EntryText(e.typeName, kNsDdnsText, type);
        EntryText(e.domainName, kNsDdnsText, (std::string(type) + ".example").c_str());
        EntryText(e.userName, kNsDdnsText, "user");
        EntryText(e.password, kNsDdnsText, "secret");
        // A definite 1 in place of a pattern byte, as a check box can hold no more than on and
        // off.
        e.enable = 1;
        ++k;
    }
    return record;
}

} // namespace

// Checks how a position in the type list finds its entry: by the type's name, first match first.
// In the first case the list is B, A and the entries are A, B, so position 0 shows B.example and
// OK writes into entry 1. With a count of -3 nothing is listed, yet the name at position 0 still
// selects entry 1.
TEST(NetServiceEntry, DdnsTypesAndEntries)
{
    const struct {
        const char *name;
        RQ_DDNSServiceFunction types;
        std::initializer_list<const char *> entries;
        int combo;           // items listed
        int choose;          // combo position chosen after opening, -1 none
        const char *domain;  // shown after the choice
        bool editable;       // the enable box and the edits usable
        int savedEntry;      // entry OK writes the typed domain into, -1 none
    } cases[] = {
        {"first type shown", EntryDdnsTypes({"B", "A"}, 2), {"A", "B"}, 2, -1, "B.example", true, 1},
        {"count above five reads five", EntryDdnsTypes({"A", "B", "C", "D", "E"}, 9), {"E"}, 5, 4, "E.example",
         true, 0},
        {"negative count: position 0 all the same", EntryDdnsTypes({"B"}, -3), {"A", "B"}, 0, -1, "B.example",
         true, 1},
        {"a type no entry carries: cleared and disabled", EntryDdnsTypes({"A", "Z"}, 2), {"A"}, 2, 1, "", false,
         -1},
        {"two entries of one type: the first", EntryDdnsTypes({"A"}, 1), {"B", "A", "A"}, 1, -1, "A.example", true,
         1},
    };
    for (const auto &c : cases) {
        const RQ_NetDDNSConfigALL record = EntryDdnsRecord(c.entries);
        NetServiceDDNS dialog(nullptr);
        dialog.SetCfg(c.types, record);
        EXPECT_EQ(dialog.ui->m_ddnstype_combobox->count(), c.combo) << c.name;
        // With -1 the dialog stays on what SetCfg selected, which tests the opening state itself.
        if (c.choose >= 0)
            dialog.ui->m_ddnstype_combobox->setCurrentIndex(c.choose);
        EXPECT_EQ(dialog.ui->m_domainname_lineedit->text(), c.domain) << c.name;
        EXPECT_EQ(dialog.ui->m_enable_checkbox->isEnabled(), c.editable) << c.name;
        EXPECT_EQ(dialog.ui->m_domainname_lineedit->isEnabled(), c.editable) << c.name;
        EXPECT_EQ(dialog.ui->m_ddnspwd_lineedit->isEnabled(), c.editable) << c.name;
        // setText works on a disabled edit too, so text is also put into the form of a type that
        // no entry carries. OK must then drop it and not write it into some entry.
        dialog.ui->m_domainname_lineedit->setText(QStringLiteral("typed"));
        dialog.ui->m_save_btn->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Starts from the record passed in, so with no saved entry the whole record has to come
        // back unchanged.
        RQ_NetDDNSConfigALL want = record;
        if (c.savedEntry >= 0)
            EntryText(want.entries[c.savedEntry].domainName, kNsDdnsText, "typed");
        EXPECT_EQ(EntryBytes(dialog.m_cfg), EntryBytes(want)) << c.name;
    }
}

// The enabled state follows both the click and the entry shown. A starts off and is clicked on and
// off again; B is on, so the edits become usable there, and going back to A must disable them once
// more.
TEST(NetServiceEntry, DdnsEnableBoxDrivesTheEdits)
{
    RQ_NetDDNSConfigALL record = EntryDdnsRecord({"A", "B"});
    record.entries[0].enable = 0;
    NetServiceDDNS dialog(nullptr);
    dialog.SetCfg(EntryDdnsTypes({"A", "B"}, 2), record);
    EXPECT_FALSE(dialog.ui->m_domainname_lineedit->isEnabled());
    dialog.ui->m_enable_checkbox->click();
    EXPECT_TRUE(dialog.ui->m_domainname_lineedit->isEnabled());
    dialog.ui->m_enable_checkbox->click();
    dialog.ui->m_ddnstype_combobox->setCurrentIndex(1);
    EXPECT_TRUE(dialog.ui->m_domainname_lineedit->isEnabled()) << "B is on";
    dialog.ui->m_ddnstype_combobox->setCurrentIndex(0);
    EXPECT_FALSE(dialog.ui->m_domainname_lineedit->isEnabled());
    EXPECT_FALSE(dialog.ui->m_enable_checkbox->isChecked());
}

namespace {

// Fills a plain-data record with bytes that rise by 3 from the seed and wrap at 256; a seed of 9
// gives 9, 12, 15. The seed lets different record types start from different values.
template <typename Record>
Record EntryPattern(unsigned char seed)
{
    Record record;
    auto *bytes = reinterpret_cast<unsigned char *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 3);
    return record;
}

// Names each server after its entry number, not its type, because types may repeat: 2.example can
// come only from entry 2. No more types may be given than the record has entries.
RQ_NetARSPConfigAll EntryArspRecord(std::initializer_list<const char *> types)
{
    auto record = EntryPattern<RQ_NetARSPConfigAll>(9);
    int k = 0;
    for (const char *type : types) {
        RQ_NetARSPConfig &e = record.entries[k];
        EntryText(e.typeName, sizeof e.typeName, type);
        EntryText(e.serverName, kNsArspText, (std::to_string(k) + ".example").c_str());
        EntryText(e.userName, kNsArspText, "user");
        EntryText(e.password, kNsArspText, "secret");
        e.enable = 1;
        // Both ports lie within 1 to 65535, so the spin boxes show them unclamped and an unedited
        // port goes back as read.
        e.tcpPort = 1000 + k;
        e.httpPort = 2000 + k;
        ++k;
    }
    return record;
}

// Server and port carry the entry number, so the test can tell two entries with the same protocol
// apart. Entries that get no protocol keep the pattern, including in their names.
RQ_NetAlarmServerConfigAll EntryAlarmCenterRecord(std::initializer_list<const char *> protocols)
{
    auto record = EntryPattern<RQ_NetAlarmServerConfigAll>(4);
    int k = 0;
    for (const char *protocol : protocols) {
        RQ_NetAlarmServerConfig &e = record.entries[k];
        EntryText(e.protocolName, sizeof e.protocolName, protocol);
        EntryText(e.serverName, kNsAlarmCenterText, (std::to_string(k) + ".example").c_str());
        e.enable = 1;
        // Inside the port range, so that opening and saving don't change it by clamping.
        e.port = 3000 + k;
        e.alarmReport = 1;
        e.logReport = 0;
        ++k;
    }
    return record;
}

} // namespace

// Free slots are left out of the list, so list positions and entry numbers differ: with X alone in
// slot 2, position 0 is entry 2. The choice is looked up by name, so picking the second X at
// position 1 shows 0.example and saves into entry 0.
TEST(NetServiceEntry, ArspListsAllButExactNone)
{
    const struct {
        const char *name;
        std::initializer_list<const char *> types;
        QStringList listed;
        int choose;
        const char *server; // shown after the choice
        int savedEntry;     // entry OK writes the typed server into, -1 none
    } cases[] = {
        {"free slots before the first", {"None", "None", "X", "None", "None"}, {"X"}, -1, "2.example", 2},
        {"only the exact text is free", {"none", "None ", "NONE", "None", "None"}, {"none", "None ", "NONE"}, 2,
         "2.example", 2},
        {"a repeated name shows and saves the first", {"X", "None", "X", "None", "None"}, {"X", "X"}, 1,
         "0.example", 0},
        {"all free: the form as built, nothing saved", {"None", "None", "None", "None", "None"}, {}, -1, "", -1},
    };
    for (const auto &c : cases) {
        const RQ_NetARSPConfigAll record = EntryArspRecord(c.types);
        NetServiceArsp dialog(nullptr);
        dialog.SetCfg(record);
        QStringList listed;
        for (int i = 0; i < dialog.ui->m_type_combobox->count(); ++i)
            listed << dialog.ui->m_type_combobox->itemText(i);
        EXPECT_EQ(listed, c.listed) << c.name;
        // A choice of -1 keeps the selection made on opening, or none if the list is empty.
        if (c.choose >= 0)
            dialog.ui->m_type_combobox->setCurrentIndex(c.choose);
        EXPECT_EQ(dialog.ui->m_hostip_le->text(), c.server) << c.name;
        EXPECT_TRUE(dialog.ui->m_hostip_le->isEnabled()) << c.name;
        // With nothing listed, no entry is loaded: the port stays at 1 and the box stays
        // unchecked, although the record's entries are on and have ports from 1000.
        if (c.savedEntry < 0) {
            EXPECT_EQ(dialog.ui->m_spTcpPort->value(), 1) << c.name;
            EXPECT_FALSE(dialog.ui->m_enable_checkbox->isChecked()) << c.name;
        }
        // In the case with all slots free this text belongs to no entry, and the comparison below
        // requires the record to come back untouched.
        dialog.ui->m_hostip_le->setText(QStringLiteral("typed"));
        dialog.ui->m_save_btn->click();
        RQ_NetARSPConfigAll want = record;
        if (c.savedEntry >= 0)
            EntryText(want.entries[c.savedEntry].serverName, kNsArspText, "typed");
        EXPECT_EQ(EntryBytes(dialog.m_cfg), EntryBytes(want)) << c.name;
    }
}

// Contrasts with the ARSP dialog: a choice leads to the entry's number, so the second SIA at
// position 1 shows and edits entry 2, not entry 0. If all slots are free, the list is empty but
// entry 0 is shown and saved all the same.
TEST(NetServiceEntry, AlarmCenterEditsEntriesByNumber)
{
    const struct {
        const char *name;
        std::initializer_list<const char *> protocols;
        QStringList listed;
        int choose;
        int savedEntry; // entry OK writes the typed server into
    } cases[] = {
        {"a free slot first", {"NONE", "SIA", "None", "NONE", "NONE"}, {"SIA", "None"}, -1, 1},
        {"a repeated name edits its own entry", {"SIA", "NONE", "SIA", "NONE", "NONE"}, {"SIA", "SIA"}, 1, 2},
        {"all free: entry 0 all the same", {"NONE", "NONE", "NONE", "NONE", "NONE"}, {}, -1, 0},
    };
    for (const auto &c : cases) {
        const RQ_NetAlarmServerConfigAll record = EntryAlarmCenterRecord(c.protocols);
        NetServiceAlarmCenter dialog(nullptr);
        dialog.SetCfg(record);
        QStringList listed;
        for (int i = 0; i < dialog.ui->m_protocol_combobox->count(); ++i)
            listed << dialog.ui->m_protocol_combobox->itemText(i);
        EXPECT_EQ(listed, c.listed) << c.name;
        if (c.choose >= 0)
            dialog.ui->m_protocol_combobox->setCurrentIndex(c.choose);
        // Shown and saved entry are the same here, so savedEntry also gives the expected server: 2
        // means 2.example.
        EXPECT_EQ(dialog.ui->m_server_le->text(), QString::number(c.savedEntry) + ".example") << c.name;
        dialog.ui->m_server_le->setText(QStringLiteral("typed"));
        dialog.ui->m_save_btn->click();
        RQ_NetAlarmServerConfigAll want = record;
        EntryText(want.entries[c.savedEntry].serverName, kNsAlarmCenterText, "typed");
        EXPECT_EQ(EntryBytes(dialog.m_cfg), EntryBytes(want)) << c.name;
    }
}

// The enabled state changes by clicking the box, neither by loading a record nor by switching
// entries. A check box that is off next to usable controls, or on next to disabled ones, is
// therefore expected.
TEST(NetServiceEntry, AlarmCenterControlsFollowTheBoxClicksOnly)
{
    RQ_NetAlarmServerConfigAll record = EntryAlarmCenterRecord({"SIA", "CID"});
    record.entries[0].enable = 0;
    NetServiceAlarmCenter dialog(nullptr);
    dialog.SetCfg(record);
    // True only if all four controls are enabled. It is used for the positive checks; where they
    // should be off, the server edit is checked by itself.
    const auto usable = [&] {
        return dialog.ui->m_server_le->isEnabled() && dialog.ui->m_spinBox_Port->isEnabled() &&
            dialog.ui->m_alarmreport_checkbox->isEnabled() && dialog.ui->m_logreport_checkbox->isEnabled();
    };
    EXPECT_FALSE(dialog.ui->m_enable_checkbox->isChecked());
    EXPECT_TRUE(usable()) << "off as read, usable all the same";
    dialog.ui->m_enable_checkbox->click();
    EXPECT_TRUE(usable());
    // The second click turns the entry off again, and this is what disables the controls.
    dialog.ui->m_enable_checkbox->click();
    EXPECT_FALSE(dialog.ui->m_server_le->isEnabled());
    // Entry 1 is on, so the box becomes checked by the switch, while the controls stay as the last
    // click left them.
    dialog.ui->m_protocol_combobox->setCurrentIndex(1);
    EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked()) << "CID is on";
    EXPECT_FALSE(dialog.ui->m_server_le->isEnabled()) << "switching leaves the enabled state";
}

namespace {

// One text field of one dialog: how to open the dialog on a record with the
// field usable, the field's edit, and OK with the record it leaves.
struct EntryLimitRow {
    const char *name;
    // Bytes the field occupies in the record, which may be more than the text that can be typed
    // into it.
    int width;
    int most; // the bytes of text the field takes: its width less its zero, or all of it where a text may fill it
    // Counted from the start of one entry but used as an offset into the whole record. That holds
    // only while the tested entry is number 0 and the entries begin at the record's first byte.
    int offset;
    std::function<QByteArray()> record;
    // Takes raw bytes so that a test can alter the field before the dialog sees it; each call
    // builds a new dialog.
    std::function<std::unique_ptr<CTitleDialog>(const QByteArray &)> open;
    std::function<QLineEdit *(CTitleDialog &)> edit;
    // Clicks OK and returns the dialog's record as bytes. The row must pair it with the open
    // function of the same dialog class, because the cast inside is unchecked.
    std::function<QByteArray(CTitleDialog &)> ok;
};

// Makes the ok step for one dialog class. The click comes first, since it is what moves the form
// into m_cfg; reading before it would return the record without the last edits.
template <typename Dialog>
std::function<QByteArray(CTitleDialog &)> EntryOk()
{
    return [](CTitleDialog &d) {
        auto &dialog = static_cast<Dialog &>(d);
        dialog.ui->m_save_btn->click();
        return EntryBytes(dialog.m_cfg);
    };
}

std::unique_ptr<CTitleDialog> EntryOpenDdns(const QByteArray &bytes)
{
    auto dialog = std::make_unique<NetServiceDDNS>(nullptr);
    // The type list offers just A, the name the row's record gives to entry 0, so the dialog opens
    // on the entry that the row's offset refers to.
    dialog->SetCfg(EntryDdnsTypes({"A"}, 1), EntryRecord<RQ_NetDDNSConfigALL>(bytes));
    return dialog;
}

std::unique_ptr<CTitleDialog> EntryOpenArsp(const QByteArray &bytes)
{
    auto dialog = std::make_unique<NetServiceArsp>(nullptr);
    // No selection is needed: entry 0 is named A, so it is the first one listed and the one shown.
    dialog->SetCfg(EntryRecord<RQ_NetARSPConfigAll>(bytes));
    return dialog;
}

std::unique_ptr<CTitleDialog> EntryOpenAlarmCenter(const QByteArray &bytes)
{
    auto dialog = std::make_unique<NetServiceAlarmCenter>(nullptr);
    dialog->SetCfg(EntryRecord<RQ_NetAlarmServerConfigAll>(bytes));
    return dialog;
}

std::unique_ptr<CTitleDialog> EntryOpenWifi(const QByteArray &bytes)
{
    auto dialog = std::make_unique<NetServiceWifi>(nullptr);
    dialog->SetCfg(EntryRecord<RQ_NetWifiConfig>(bytes));
    return dialog;
}

// One record with no entries, so its offsets apply directly. It is switched on, and both texts and
// addresses are set to readable values, so that OK has a sensible form to write back and the rest
// can be compared.
QByteArray EntryWifiRecord()
{
    auto record = EntryPattern<RQ_NetWifiConfig>(6);
    record.enable = 1;
    EntryText(record.ssid, sizeof record.ssid, "Home");
    EntryText(record.password, sizeof record.password, "pw");
    record.ipAddress = {{10, 0, 0, 2}};
    record.netMask = {{255, 0, 0, 0}};
    record.gateway = {{10, 0, 0, 1}};
    return EntryBytes(record);
}

// Entry 0 is the only one given a name in the records for DDNS, ARSP and alarm centre, which makes
// it the entry edited. The first seven rows allow 63 bytes of text; the Wi-Fi password may take
// 128.
std::vector<EntryLimitRow> EntryLimitRows()
{
    const auto ddns = [] { return EntryBytes(EntryDdnsRecord({"A"})); };
    const auto arsp = [] { return EntryBytes(EntryArspRecord({"A"})); };
    const auto alarmCenter = [] { return EntryBytes(EntryAlarmCenterRecord({"SIA"})); };
    return {
        {"DDNS domain name", kNsDdnsText, 63, offsetof(RQ_NetDDNSConfig, domainName), ddns, EntryOpenDdns,
         [](CTitleDialog &d) { return static_cast<NetServiceDDNS &>(d).ui->m_domainname_lineedit; },
         EntryOk<NetServiceDDNS>()},
        {"DDNS user name", kNsDdnsText, 63, offsetof(RQ_NetDDNSConfig, userName), ddns, EntryOpenDdns,
         [](CTitleDialog &d) { return static_cast<NetServiceDDNS &>(d).ui->m_ddnsname_lineedit; },
         EntryOk<NetServiceDDNS>()},
        {"DDNS password", kNsDdnsText, 63, offsetof(RQ_NetDDNSConfig, password), ddns, EntryOpenDdns,
         [](CTitleDialog &d) { return static_cast<NetServiceDDNS &>(d).ui->m_ddnspwd_lineedit; },
         EntryOk<NetServiceDDNS>()},
        {"ARSP server", kNsArspText, 63, int(offsetof(RQ_NetARSPConfig, serverName)), arsp, EntryOpenArsp,
         [](CTitleDialog &d) { return static_cast<NetServiceArsp &>(d).ui->m_hostip_le; },
         EntryOk<NetServiceArsp>()},
        {"ARSP user name", kNsArspText, 63, int(offsetof(RQ_NetARSPConfig, userName)), arsp, EntryOpenArsp,
         [](CTitleDialog &d) { return static_cast<NetServiceArsp &>(d).ui->m_username_le; },
         EntryOk<NetServiceArsp>()},
        {"ARSP password", kNsArspText, 63, int(offsetof(RQ_NetARSPConfig, password)), arsp, EntryOpenArsp,
         [](CTitleDialog &d) { return static_cast<NetServiceArsp &>(d).ui->m_pwd_le; },
         EntryOk<NetServiceArsp>()},
        {"alarm centre server", kNsAlarmCenterText, 63, int(offsetof(RQ_NetAlarmServerConfig, serverName)),
         alarmCenter, EntryOpenAlarmCenter,
         [](CTitleDialog &d) { return static_cast<NetServiceAlarmCenter &>(d).ui->m_server_le; },
         EntryOk<NetServiceAlarmCenter>()},
        {"Wi-Fi password", kNsWifiPasswordText, 128, int(offsetof(RQ_NetWifiConfig, password)),
         EntryWifiRecord, EntryOpenWifi,
         [](CTitleDialog &d) { return static_cast<NetServiceWifi &>(d).ui->m_pwd_le; },
         EntryOk<NetServiceWifi>()},
    };
}

} // namespace

// Limits are counted in UTF-8 bytes, not in characters, and are tried at the exact edge. Each
// block opens a new dialog, so no text or cursor carries over.
TEST(NetServiceEntry, TextFieldsHoldWhatTheirRecordLetsThemWholeCharacters)
{
    for (const EntryLimitRow &row : EntryLimitRows()) {
        const QByteArray record = row.record();
        const QByteArray full(row.most, 'x');
        // The bytes behind the longest text, which must be written as zeros. This is empty where
        // the text may fill the field.
        const QByteArray zeros(row.width - row.most, '\0');
        {
            // As many bytes as the field takes go in; one more cannot be typed.
            auto dialog = row.open(record);
            QLineEdit *edit = row.edit(*dialog);
            EntryRetype(edit, QString::fromLatin1(full));
            // A different letter from the filling, so it would be seen if it replaced an x instead
            // of being refused.
            QTest::keyClicks(edit, QStringLiteral("y"));
            EXPECT_EQ(edit->text().toUtf8(), full) << row.name;
            QByteArray want = record;
            // Replaces the whole field and not just the text, so bytes left over from the old
            // value would fail the comparison.
            want.replace(row.offset, row.width, full + zeros);
            EXPECT_EQ(row.ok(*dialog), want) << row.name;
        }
        {
            // A character that would pass the limit is refused whole; one
            // that fits goes in whole.
            auto dialog = row.open(record);
            QLineEdit *edit = row.edit(*dialog);
            // Leaves room for exactly 2 bytes. The euro sign takes 3 in UTF-8 and must be refused,
            // as 61 + 3 passes 63; the accented e takes 2 and fits, as 61 + 2 is 63. For the Wi-Fi
            // password the sums are 129 and 128 against 128.
            const QByteArray start(row.most - 2, 'x');
            EntryRetype(edit, QString::fromLatin1(start));
            EntryKeys(edit, QStringLiteral("\u20AC"));
            EntryKeys(edit, QStringLiteral("\u00E9"));
            const QByteArray typed = start + QStringLiteral("\u00E9").toUtf8();
            EXPECT_EQ(edit->text().toUtf8(), typed) << row.name;
            QByteArray want = record;
            want.replace(row.offset, row.width, typed + zeros);
            EXPECT_EQ(row.ok(*dialog), want) << row.name;
        }
        {
            // A device text filling its field shows whole and goes back as read.
            QByteArray fromDevice = record;
            // Fills the field to its last byte, leaving no terminating zero, so the dialog must
            // stop reading at the width.
            fromDevice.replace(row.offset, row.width, QByteArray(row.width, 'd'));
            auto dialog = row.open(fromDevice);
            EXPECT_EQ(row.edit(*dialog)->text(), QString(row.width, QLatin1Char('d'))) << row.name;
            // The typing limit must not shorten a text that was only shown, even where it is
            // longer than an operator could type.
            EXPECT_EQ(row.ok(*dialog), fromDevice) << row.name;
        }
    }
}

TEST(NetServiceEntry, PasswordsAreMasked)
{
    for (const EntryLimitRow &row : EntryLimitRows()) {
        // Rows are picked by the word in their name, in lower case, so a new password row must
        // contain it to be checked here.
        if (!QByteArray(row.name).contains("password"))
            continue;
        auto dialog = row.open(row.record());
        EXPECT_EQ(row.edit(*dialog)->echoMode(), QLineEdit::Password) << row.name;
        // 42 is the character code of the asterisk, shown in place of each typed character.
        EXPECT_EQ(row.edit(*dialog)->styleSheet(), "lineedit-password-character: 42") << row.name;
    }
}

// The network name isn't in the limits table because its edit is read-only and can't be typed
// into. What remains to check is a name of full width with no terminating zero: it must be shown
// whole and saved without losing its last byte.
TEST(NetServiceEntry, WifiNetworkNameFillingItsFieldGoesBackAsRead)
{
    QByteArray record = EntryWifiRecord();
    record.replace(int(offsetof(RQ_NetWifiConfig, ssid)), kNsWifiSsidText, QByteArray(kNsWifiSsidText, 's'));
    auto dialog = EntryOpenWifi(record);
    auto &wifi = static_cast<NetServiceWifi &>(*dialog);
    EXPECT_EQ(wifi.ui->m_ssid_le->text(), QString(kNsWifiSsidText, QLatin1Char('s')));
    EXPECT_TRUE(wifi.ui->m_ssid_le->isReadOnly());
    EXPECT_EQ(EntryOk<NetServiceWifi>()(wifi), record);
}

// Parts are read as decimal, so 010 gives 10 and not the octal 8. Of 300 the low 8 bits remain,
// 300 - 256 = 44. The x and the empty part each give 0, and the fifth part of the last text is
// ignored.
TEST(NetServiceEntry, WifiAddressTextToBytes)
{
    const struct {
        const char *text;
        RQ_CFG_IPAddress want;
    } cases[] = {
        {"192.168.001.010", {{192, 168, 1, 10}}},
        {"1.2", {{1, 2, 7, 7}}},       // fewer parts keep the rest
        {"300.x..4.5", {{44, 0, 0, 4}}}, // low 8 bits; no number gives 0; four parts at most
    };
    for (const auto &c : cases) {
        // Filled with 7s so that bytes the text doesn't reach can be recognised: 1.2 must leave
        // the last two at 7.
        RQ_CFG_IPAddress address = {{7, 7, 7, 7}};
        NetServiceWifi::GetRQIPFromQString(QString::fromLatin1(c.text), address);
        EXPECT_EQ(std::memcmp(&address, &c.want, 4), 0) << c.text;
    }
}

namespace {

// A device list claiming more entries than the list holds.
int EntryOverfullSearch(long code, int, void *, void *output, unsigned long, unsigned long)
{
    // Only the search is answered; other requests fail, so the test doesn't depend on further
    // replies.
    if (code != 120)
        return -1;
    RQ_NetWifiAPList list;
    std::memset(&list, 0, sizeof list);
    // The claimed count is far above the entries that follow, so a dialog that trusted it would
    // read beyond the list.
    list.count = 1000;
    for (int i = 0; i < kNsWifiApEntries; ++i)
        EntryText(list.entries[i].ssid, kNsWifiSsidText, ("N" + std::to_string(i)).c_str());
    // Copies a whole list, so the caller's output buffer must have room for one.
    std::memcpy(output, &list, sizeof list);
    return 0;
}

} // namespace

TEST(NetServiceEntry, WifiSearchReadsNoMoreThanTheListHolds)
{
    // The callback is set on the class and not on the dialog, so it must be in place before the
    // search is clicked. The cast loses the function's type, and its signature has to match what
    // the caller expects.
    ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&EntryOverfullSearch), nullptr, 0);
    NetServiceWifi dialog(nullptr);
    dialog.SetCfg(EntryRecord<RQ_NetWifiConfig>(EntryWifiRecord()));
    dialog.ui->m_search_btn->click();
    // Removes the callback again, because it would otherwise stay set for tests that run later in
    // the same process.
    ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
    // Each of the list's entries has a name of its own, N0, N1 and so on, and each must get a row,
    // with none added for the rest of the claimed 1000.
    EXPECT_EQ(dialog.ui->m_ap_list->rowCount(), kNsWifiApEntries);
}

} // namespace wdconf
