// The network decode page and its digital channel dialog over the scripted
// host: the channel selector, the device list and its active device, add,
// edit and delete, address checks, the one-channel save, the build-date gate
// with Jalali dates, and the search on its own thread.
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "DecodeCfgWidget.h"
#include "DigiChannel.h"
#include "PictureButton.h"

#include "Configure.h"
#include "ui_DecodeCfgWidget.h"
#include "ui_DigiChannel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Inside the library's namespace: the unity build shares file scope.
namespace wdconf {

namespace {

// Channel blocks lie back to back behind the header, so channel 2 starts at the header plus two
// block lengths. The channel is not range-checked. Going through data() detaches the array first,
// so writing to the fixture's record leaves the copy already handed to the host unchanged.
unsigned char *DecBlock(QByteArray &record, int channel)
{
    return reinterpret_cast<unsigned char *>(record.data()) + kDigiHeaderBytes + channel * kDigiBlockBytes;
}

// Copies the texts without a terminating zero and without checking their length, so the entry must
// still be zero-filled: a shorter text written over a longer one would keep the old tail. The
// device count is not touched; the caller stores it.
void DecPutEntry(unsigned char *block, int i, const char *name, const char *address, std::int64_t type)
{
    unsigned char *e = block + kDigiEntriesOffset + i * kDigiEntryBytes;
    std::memcpy(e + kDigiEntryNameOffset, name, std::strlen(name));
    std::memcpy(e + kDigiEntryAddressOffset, address, std::strlen(address));
    ConfStore<std::int64_t>(e + kDigiEntryTypeOffset, type);
}

// Reads up to the first zero byte, so the address field must hold one. A zeroed field gives an
// empty string, which compares equal to QString().
QString DecAddressOf(const unsigned char *block, int i)
{
    return QString::fromUtf8(
        reinterpret_cast<const char *>(block + kDigiEntriesOffset + i * kDigiEntryBytes + kDigiEntryAddressOffset));
}

// Message boxes answered with OK; the digital channel dialog handed to the
// test's hand (Cancel when none).
struct DecPageFixture : ::testing::Test {
    // Declared first and so destroyed last: the library's callbacks carry this object's address,
    // which has to stay valid while the window and the modal script are torn down.
    ConfTestHost host;
    ConfModalScript modal;
    ConfTestWindow window;
    QByteArray record = QByteArray(kDigiRecordBytes, '\0');

    void SetUp() override
    {
        // Until a test sets its own hand, the dialog reports 0, the rejected result, so a test
        // that opens it by accident adds nothing.
        OnDialog([](CDigiChannel &) { return 0; });
        // Eight channels of which four are digital put the digital ones at channels 5 to 8, the
        // numbers that the selector and the proposed device names are checked against.
        host.SetSummary(
            {{ConfFact::Channels, 8}, {ConfFact::AlarmInputs, 4}, {ConfFact::DigitalChannels, 4}});
        host.SetAbility({0, 2, 9});
        // Only block 0 gets devices; the other blocks keep a count of zero and show an empty list.
        // The enable flag is 32 bits wide, while count, active and type are stored as 64-bit
        // values.
        unsigned char *block = DecBlock(record, 0);
        std::int32_t enable = 1;
        std::memcpy(block + kDigiEnableOffset, &enable, sizeof enable);
        DecPutEntry(block, 0, "front", "10.0.0.1", 1);
        DecPutEntry(block, 1, "back", "10.0.0.2", 5);
        DecPutEntry(block, 2, "yard", "10.0.0.3", 2);
        DecPutEntry(block, 3, "dock", "10.0.0.4", 0);
        ConfStore<std::int64_t>(block + kDigiCountOffset, 4);
        // The active device counts from 1, with 0 for none, so 3 means the entry at index 2,
        // "yard".
        ConfStore<std::int64_t>(block + kDigiActiveOffset, 3);
        // The first of January 2015 lies after the first day on which searching is allowed, 1 May
        // 2014, so searches pass the gate unless a test writes an older date.
        const std::int32_t built[3] = {2015, 1, 1};
        for (int c = 0; c < kDigiChannels; ++c)
            std::memcpy(DecBlock(record, c) + kDigiBuildTimeOffset, built, sizeof built);
    }

    // The record goes to the host before the refresh and the page's opening, so a test's changes
    // to it must be made before this call. Later edits to the page's own block do not flow back
    // into the record, and another call starts again from the record as it stands.
    CDecodeCfgWidget *Open()
    {
        host.records[{49, -1}] = record;
        Configure_Refresh();
        return ConfOpenPage<CDecodeCfgWidget>(1, 49);
    }
    // The digital channel dialog's hand, which returns the dialog's result.
    void OnDialog(std::function<int(CDigiChannel &)> hand)
    {
        // The hand is copied into the answer, but whatever it captured by reference must outlive
        // the dialogs it serves. The cast is unchecked, so this holds only while the dialogs
        // handed over are digital channel dialogs.
        modal.answer = [hand](QDialog &dialog) { return hand(static_cast<CDigiChannel &>(dialog)); };
    }
    // A cell without an item becomes an empty string instead of being skipped, so positions in the
    // result stay equal to row numbers.
    static QStringList Column(const QTableWidget *table, int column)
    {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells << (table->item(r, column) ? table->item(r, column)->text() : QString());
        return cells;
    }
    // Gives the first checked row counted from 0, or -1 for none. That is one less than the stored
    // active index, so active 3 is row 2 and active 0 matches -1. A second checked row would go
    // unnoticed.
    static int Checked(const QTableWidget *table)
    {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->checkState() == Qt::Checked)
                return r;
        return -1;
    }
};

} // namespace

TEST_F(DecPageFixture, ShowsTheDigitalChannelsAndTheirDevices)
{
    CDecodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CDecodeCfgWidget &ui = page->Form();
    QStringList items;
    for (int i = 0; i < ui.m_cmbDecChannel->count(); ++i)
        items << ui.m_cmbDecChannel->itemText(i);
    // The first name is 8 - 4 + 1 = 5, followed by one item per digital channel and the item for
    // all. The texts are lookup keys, because no language file is set here.
    EXPECT_EQ(items, (QStringList{"Channel5", "Channel6", "Channel7", "Channel8", "Config.All"}));
    EXPECT_EQ(host.calls.back(), (ConfCall{'g', 49, -1}));
    EXPECT_TRUE(ui.m_ckDec->isChecked());
    EXPECT_FALSE(ui.m_cmbDecMode->isEnabled());
    EXPECT_EQ(Column(ui.m_tabDecGropList, 0), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(Column(ui.m_tabDecGropList, 1), (QStringList{"front", "back", "yard", "dock"}));
    // The types stored are 1, 5, 2 and 0; type 0 is listed as an IPC just like type 2.
    EXPECT_EQ(Column(ui.m_tabDecGropList, 2), (QStringList{"Dev.DVR", "Dev.HVR", "Dev.IPC", "Dev.IPC"}));
    EXPECT_EQ(Checked(ui.m_tabDecGropList), 2);
    // A click on any cell makes its row the active device.
    emit ui.m_tabDecGropList->cellClicked(0, 3);
    EXPECT_EQ(Checked(ui.m_tabDecGropList), 0);
    EXPECT_EQ(ConfLoad<std::int64_t>(page->GetCurLocalTourChl() + kDigiActiveOffset), 1);

    // Enable off: the list and its buttons off, before anything is saved.
    ui.m_ckDec->setChecked(false);
    EXPECT_FALSE(ui.m_tabDecGropList->isEnabled());
    EXPECT_FALSE(ui.m_btnsaveGrp->isEnabled());
    EXPECT_FALSE(ui.m_ckTimeSyn->isEnabled());

    // Channel 7 is block 2; a save writes that channel alone.
    ui.m_cmbDecChannel->setCurrentIndex(2);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // signal is sent by hand for the page to switch channel.
    emit ui.m_cmbDecChannel->activated(2);
    EXPECT_EQ(page->CurrentChannel(), 2);
    EXPECT_EQ(ui.m_tabDecGropList->rowCount(), 0);
    ui.m_btnSave->click();
    EXPECT_EQ(host.calls.back(), (ConfCall{'s', 49, 2}));
    EXPECT_EQ(modal.messages.back(), QStringLiteral("Error.SaveSuccess"));
}

// Rows are deleted counting from 0 while the active index counts from 1. With active 3, deleting
// row 1 moves the device up to index 2, and deleting row 2 removes the active device itself,
// leaving 0. With active 1, deleting row 3 lies behind it and changes nothing.
TEST_F(DecPageFixture, DeletingKeepsTheActiveIndexOnItsDevice)
{
    const struct {
        int active, row;
        QStringList left;
        int activeAfter;
    } cases[] = {
        {3, 1, {"10.0.0.1", "10.0.0.3", "10.0.0.4"}, 2},
        {3, 2, {"10.0.0.1", "10.0.0.2", "10.0.0.4"}, 0},
        {1, 3, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, 1},
    };
    for (const auto &c : cases) {
        // Stored in the fixture's record and followed by a new opening, so each case starts with
        // four devices again, whatever the case before deleted.
        ConfStore<std::int64_t>(DecBlock(record, 0) + kDigiActiveOffset, c.active);
        CDecodeCfgWidget *page = Open();
        ASSERT_NE(page, nullptr);
        const Ui_CDecodeCfgWidget &ui = page->Form();
        ui.m_tabDecGropList->setCurrentCell(c.row, 1);
        ui.m_btnDelItem->click();
        const unsigned char *block = page->GetCurLocalTourChl();
        EXPECT_EQ(DigiDeviceCount(block), 3) << c.row;
        QStringList left;
        for (int i = 0; i < 3; ++i)
            left << DecAddressOf(block, i);
        EXPECT_EQ(left, c.left) << c.row;
        // The entries behind the deleted one move up, and the slot this frees at the end must not
        // keep a copy of the last address.
        EXPECT_EQ(DecAddressOf(block, 3), QString()) << c.row;
        EXPECT_EQ(ConfLoad<std::int64_t>(block + kDigiActiveOffset), c.activeAfter) << c.row;
        EXPECT_EQ(Checked(ui.m_tabDecGropList), c.activeAfter - 1) << c.row;
    }
    // Nothing selected: told, nothing removed.
    CDecodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    page->Form().m_tabDecGropList->setCurrentCell(-1, -1);
    page->Form().m_btnDelItem->click();
    EXPECT_EQ(modal.messages.back(), QStringLiteral("Tip.Please select a device!"));
    // Four again because the page was reopened from the record, which the deletions above never
    // changed.
    EXPECT_EQ(DigiDeviceCount(page->GetCurLocalTourChl()), 4);
}

TEST_F(DecPageFixture, AddAndEditThroughTheDialogUpToThirtyTwo)
{
    CDecodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const Ui_CDecodeCfgWidget &ui = page->Form();
    QString proposed;
    bool passwordHidden = false;
    // The hand plays the operator: it notes what the dialog proposes, fills in fields and presses
    // save. It returns the dialog's own result, so a refused save would count as a cancel and the
    // count check below would fail.
    OnDialog([&](CDigiChannel &dialog) {
        proposed = dialog.Form().m_editDevName->text();
        passwordHidden = dialog.Form().m_editPassword->echoMode() == QLineEdit::Password;
        dialog.Form().m_editISecond->setText(QStringLiteral("192.168.001.010"));
        dialog.Form().m_editUser->setText(QStringLiteral("viewer"));
        dialog.Form().m_btnDevSave->click();
        return dialog.result();
    });
    ui.m_btnsaveGrp->click();
    // Channel 5 has four devices, so the fifth is proposed with number 05.
    EXPECT_EQ(proposed, QStringLiteral("chConfig05"));
    EXPECT_TRUE(passwordHidden);
    // Kept across the add and the edit below, which relies on the page changing this block in
    // place.
    unsigned char *block = page->GetCurLocalTourChl();
    ASSERT_EQ(DigiDeviceCount(block), 5);
    const unsigned char *added = block + kDigiEntriesOffset + 4 * kDigiEntryBytes;
    // Leading zeros pass the address check and are stored as typed, not shortened to 192.168.1.10.
    EXPECT_EQ(DecAddressOf(block, 4), QStringLiteral("192.168.001.010"));
    // The hand left type and port alone, so these are the dialog's defaults for a new device: type
    // 2 and port 0.
    EXPECT_EQ(ConfLoad<std::int64_t>(added + kDigiEntryTypeOffset), 2);
    EXPECT_EQ(ConfLoad<std::int64_t>(added + kDigiEntryPortOffset), 0);
    EXPECT_EQ(ui.m_tabDecGropList->rowCount(), 5);

    // Editing the second entry: its own address stays allowed.
    OnDialog([&](CDigiChannel &dialog) {
        proposed = dialog.Form().m_editDevName->text();
        dialog.Form().m_editchnport->setText(QStringLiteral("8000"));
        dialog.Form().m_btnDevSave->click();
        return dialog.result();
    });
    emit ui.m_tabDecGropList->cellDoubleClicked(1, 0);
    EXPECT_EQ(proposed, QStringLiteral("back"));
    EXPECT_EQ(ConfLoad<std::int64_t>(block + kDigiEntriesOffset + kDigiEntryBytes + kDigiEntryPortOffset),
              8000);
    EXPECT_EQ(DigiDeviceCount(block), 5);

    // A full list refuses a 33rd device without opening the dialog.
    ConfStore<std::int64_t>(block + kDigiCountOffset, kDigiMaxDevices);
    // Only the count was raised to the limit, the entries behind it are empty; an unchanged number
    // of dialogs shows that the refusal comes before one is opened.
    const int dialogs = modal.dialogs;
    ui.m_btnsaveGrp->click();
    EXPECT_EQ(modal.dialogs, dialogs);
    EXPECT_EQ(modal.messages.back(), QStringLiteral("Config.tip.A channel holds at most 32 remote devices"));
}

TEST_F(DecPageFixture, AddressAndPortChecksAsATable)
{
    CDecodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    const struct {
        int index;
        const char *address, *port, *message;
    } cases[] = {
        {4, "192.168.001.010", "0", nullptr},
        {4, "192.168.1.256", "0", "Error.Input IP Error"},
        {4, "192.168.1", "0", "Error.Input IP Error"},
        {4, " 192.168.1.1", "0", "Error.Input IP Error"},
        {4, "10.0.0.2", "0", "Error.IP Exist"},
        {1, "10.0.0.2", "0", nullptr},
        {1, "10.0.0.3", "0", "Error.IP Exist"},
        {4, "192.168.1.9", "65536", "Config.tip.The port is a number from 0 to 65535"},
        {4, "192.168.1.9", "", "Config.tip.The port is a number from 0 to 65535"},
        {4, "192.168.1.9", "65535", nullptr},
    };
    for (const auto &c : cases) {
        // A deep copy of the whole block, taken before the dialog exists, so a refused entry can
        // be shown to leave every byte as it was, not just the field at fault.
        const QByteArray before(reinterpret_cast<const char *>(page->GetCurLocalTourChl()), kDigiBlockBytes);
        CDigiChannel dialog(page, c.index, c.index < 4 ? 1 : 0);
        dialog.Form().m_editISecond->setText(QLatin1String(c.address));
        dialog.Form().m_editchnport->setText(QLatin1String(c.port));
        const size_t told = modal.messages.size();
        EXPECT_EQ(dialog.WndToParam(), c.message == nullptr) << c.address << " " << c.port;
        if (c.message) {
            // value() returns an empty string when no message was recorded, so that case fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(modal.messages.value(modal.messages.size() - 1), QLatin1String(c.message)) << c.address;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(page->GetCurLocalTourChl()), kDigiBlockBytes), before);
        } else {
            EXPECT_EQ(modal.messages.size(), told) << c.address;
            // Undo an added entry for the next row.
            if (c.index == 4)
                ConfStore<std::int64_t>(page->GetCurLocalTourChl() + kDigiCountOffset, 4);
        }
    }
}

// The gate opens on 1 May 2014. The Jalali year 1393 began on 21 March 2014 and its first month
// has 31 days, so 1393-2-1 is 21 April and 1393-2-11 is 1 May, the first day allowed; 1393-2-10 is
// one day short. Month 7 has only 30 days, so 1393-7-31 is refused, while 1393-6-31 converts.
TEST(DigiDates, JalaliDatesAndTheBuildDateGateAsATable)
{
    const struct {
        int year, month, day;
        int toYear, toMonth, toDay;
        bool converts, searches;
    } cases[] = {
        {1393, 2, 11, 2014, 5, 1, true, true},    {1393, 2, 10, 2014, 4, 30, true, false},
        {1393, 1, 1, 2014, 3, 21, true, false},   {1395, 1, 1, 2016, 3, 20, true, true},
        {1394, 12, 10, 2016, 2, 29, true, true},  {1392, 10, 11, 2014, 1, 1, true, false},
        {1393, 6, 31, 2014, 9, 22, true, true},   {1393, 13, 1, 1393, 13, 1, false, false},
        {1393, 7, 31, 1393, 7, 31, false, false}, {1393, 0, 5, 1393, 0, 5, false, false},
        {2014, 4, 30, 2014, 4, 30, true, false},  {2014, 5, 1, 2014, 5, 1, true, true},
        {2014, 3, 15, 2014, 3, 15, true, false},
    };
    for (const auto &c : cases) {
        __RQ_SYSTEM_TIME_ date = {c.year, c.month, c.day, {}};
        // Converts in place. An impossible date returns false and stays as it was, and a Gregorian
        // date returns true unchanged.
        EXPECT_EQ(ShamsiToMiladi(date), c.converts) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(date.year, c.toYear) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(date.month, c.toMonth) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(date.day, c.toDay) << c.year << "-" << c.month << "-" << c.day;
        // Built afresh because the conversion above has overwritten date; the gate has to be given
        // the recorder's date as recorded, Jalali or not.
        const __RQ_SYSTEM_TIME_ built = {c.year, c.month, c.day, {}};
        EXPECT_EQ(DigiSearchAllowed(built), c.searches) << c.year << "-" << c.month << "-" << c.day;
    }
    // 2000 is divisible by 400 and is a leap year, 1900 is a century that is not, and 2016 is an
    // ordinary fourth year.
    EXPECT_TRUE(miladi_is_leap(2000));
    EXPECT_FALSE(miladi_is_leap(1900));
    EXPECT_TRUE(miladi_is_leap(2016));
}

namespace {

// Answers code 52, from the search thread, with two cameras.
int DecSearchAnswer(const ConfGet &get)
{
    auto *out = static_cast<unsigned char *>(get.output);
    const std::int32_t count = 2;
    std::memcpy(out, &count, sizeof count);
    for (int i = 0; i < 2; ++i) {
        unsigned char *c = out + 4 + i * 144;
        std::memcpy(c, "IPC-X", 5);
        const unsigned char address[4] = {192, 168, 7, static_cast<unsigned char>(20 + i)};
        std::memcpy(c + 36, address, 4);
        const std::int32_t port = 8000 + i;
        std::memcpy(c + 40, &port, sizeof port);
        std::memcpy(c + 44, "02:00:00:00:00:0", 16);
        std::memcpy(c + 76, "cam", 3);
        std::memcpy(c + 108, "secret", 6);
    }
    return 0;
}

} // namespace

TEST_F(DecPageFixture, SearchListsTheCamerasAndAClickFillsTheEntry)
{
    host.answers[52] = &DecSearchAnswer;
    CDecodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    CDigiChannel dialog(page, 4, 0);
    // Typed before the search, to show that choosing a camera fills address, port, user and
    // password but leaves the device name alone.
    dialog.Form().m_editDevName->setText(QStringLiteral("kept"));
    dialog.Form().m_btnSearch->click();
    // Waiting this way keeps the event loop running, which the search thread's outcome needs to
    // reach the dialog. The minute is only an upper limit; the wait ends as soon as the text
    // appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Form().m_search->text() == QLatin1String("DigitalChannel.SearchFinish"); },
                                60000));
    EXPECT_TRUE(dialog.Form().m_btnSearch->isEnabled());
    const QTableWidget *table = dialog.Form().m_tabChnGropList;
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("192.168.7.21"));
    emit dialog.Form().m_tabChnGropList->cellClicked(1, 2);
    EXPECT_EQ(dialog.Form().m_editISecond->text(), QStringLiteral("192.168.7.21"));
    EXPECT_EQ(dialog.Form().m_editchnport->text(), QStringLiteral("8001"));
    EXPECT_EQ(dialog.Form().m_editUser->text(), QStringLiteral("cam"));
    EXPECT_EQ(dialog.Form().m_editPassword->text(), QStringLiteral("secret"));
    EXPECT_EQ(dialog.Form().m_editDevName->text(), QStringLiteral("kept"));

    // A recorder built before May 2014 is not asked.
    const std::int32_t old[3] = {2014, 4, 30};
    // Written into the page's own block because the page is already open and would not see a
    // change to the fixture's record. 30 April is the last day the gate refuses.
    std::memcpy(page->GetCurLocalTourChl() + kDigiBuildTimeOffset, old, sizeof old);
    // Taken before the click, since the first search has already asked once; the comparison below
    // is against this number, not zero.
    const int asked = host.Asked(52);
    CDigiChannel early(page, 4, 0);
    early.Form().m_btnSearch->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return early.Form().m_search->text() == QLatin1String("DigitalChannel.SearchFailed"); },
                                60000));
    EXPECT_EQ(host.Asked(52), asked);
    EXPECT_EQ(early.Form().m_tabChnGropList->rowCount(), 0);
}

// Closing the dialog while its search waits for the recorder: the outcome
// finds no dialog, and the library's end waits for the thread.
TEST_F(DecPageFixture, ClosingDuringASearchIsClean)
{
    host.answers[52] = &DecSearchAnswer;
    CDecodeCfgWidget *page = Open();
    ASSERT_NE(page, nullptr);
    // Held before the click, so the search cannot finish before the dialog is gone.
    host.Hold(52);
    const int asked = host.Asked(52);
    {
        CDigiChannel dialog(page, 4, 0);
        dialog.Form().m_btnSearch->click();
        // Waits until the request has reached the host; otherwise the dialog might close before
        // the search had begun, and the case would not be tested.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.Asked(52) > asked; }, 60000));
    }
    // Must come before the library's end, which waits for the search thread: with the answer still
    // held, that wait would not return.
    host.Release(52);
    Configure_UnInit();
    // The queued outcome runs and finds no dialog.
    QCoreApplication::processEvents();
    // Brings the library up again on the fixture's window, so the fixture's members are torn down
    // with it initialised.
    Configure_Init(&window.parent);
}

} // namespace wdconf
