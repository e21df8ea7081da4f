// FTP and e-mail against the simulator: each opened from the network services
// page with the seeded record, edited, saved, and read back with every byte
// the dialogs do not show unchanged.
#include "NetServiceEmail.h"
#include "NetServiceFtp.h"
#include "NsDeviceFixture.h"
#include "ui_NetServiceEmail.h"
#include "ui_NetServiceFtp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace wdconf {

namespace {

using namespace nssim;

// Builds the FTP record that the cases start from. The shown fields are set on top of a patterned
// record, not a zeroed one, so a save that blanks or rewrites a byte outside them makes the byte
// comparison fail.
RQ_FtpServerConfig MailFtpSeed()
{
    auto record = ConfPatternRecord<RQ_FtpServerConfig>(3, 11);
    record.enable = 1;
    ConfPutField(record.serverName, sizeof record.serverName, "ftp.example");
    record.port = 2121;
    ConfPutField(record.userName, sizeof record.userName, "uploader");
    ConfPutField(record.password, sizeof record.password, "ftp-secret-1");
    record.anonymous = 0;
    ConfPutField(record.directory, sizeof record.directory, "/cam/one");
    record.fileLength = 128;
    return record;
}

// Returns a script that types one file length and presses OK. The lambda keeps only the pointer,
// so the text must outlive it, as string literals do. The cast holds only when the script runs on
// the FTP dialog.
std::function<void(QDialog &)> MailFtpFileLength(const char *text)
{
    return [text](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        dialog.ui->m_filelen_le->setText(QString::fromUtf8(text));
        dialog.ui->m_save_btn->click();
    };
}

// Builds the e-mail record with the given receivers, one per slot from slot 0 on. It also serves
// as the expected record after a save, since two calls that differ only in receivers give records
// that differ only in those slots.
RQ_NetEmailConfig MailSeed(std::initializer_list<const char *> receivers)
{
    auto record = ConfPatternRecord<RQ_NetEmailConfig>(7, 11);
    record.enable = 1;
    ConfPutField(record.serverName, sizeof record.serverName, "smtp.example");
    record.port = 25;
    ConfPutField(record.userName, sizeof record.userName, "mailer");
    ConfPutField(record.password, sizeof record.password, "mail-secret-1");
    record.useSsl = 0;
    ConfPutField(record.sender, sizeof record.sender, "cam@example.org");
    int slot = 0;
    // Nothing here checks the count, so the list must not be longer than the record's receiver
    // array. A shorter list would leave pattern bytes in the remaining slots, which is why callers
    // pass all five and write "none" for an unused one.
    for (const char *receiver : receivers)
        ConfPutField(record.receivers[slot++], kEmailAddressBytes, receiver);
    ConfPutField(record.title, sizeof record.title, "Alarm");
    return record;
}

// The receiver line typed, then OK.
std::function<void(QDialog &)> MailReceivers(const char *line)
{
    return [line](QDialog &d) {
        auto &dialog = static_cast<NetServiceEmail &>(d);
        dialog.ui->m_receiver_lineedit->setText(QString::fromUtf8(line));
        dialog.ui->m_save_btn->click();
    };
}

// The receiver line shown for the seeded slots, then OK unchanged.
std::function<void(QDialog &)> MailShows(const char *line)
{
    // The expectation is non-fatal, so OK is still pressed after a mismatch and the case goes on
    // to compare the saved record as well.
    return [line](QDialog &d) {
        auto &dialog = static_cast<NetServiceEmail &>(d);
        EXPECT_EQ(dialog.ui->m_receiver_lineedit->text(), QString::fromUtf8(line));
        dialog.ui->m_save_btn->click();
    };
}

// Shared by the FTP and e-mail tests. GoogleTest builds a new fixture and calls SetUp for each
// test, so no test starts from records another one saved.
class MailFtpSim : public ServiceSim {
protected:
    void SetUp() override { StartWith(0, 0); }
};

} // namespace

// Each case pairs the record on the device before the dialog opens with a script that drives the
// dialog and the exact bytes expected afterwards. The expected records are copies of the starting
// one with only the intended fields altered.
TEST_F(MailFtpSim, FtpEditsReachTheDevice)
{
    const RQ_FtpServerConfig seed = MailFtpSeed();
    RQ_FtpServerConfig edited = seed;
    edited.enable = 0;
    ConfPutField(edited.serverName, sizeof edited.serverName, "upload.example");
    edited.port = 2200;
    ConfPutField(edited.userName, sizeof edited.userName, "camera");
    ConfPutField(edited.password, sizeof edited.password, "ftp-secret-2");
    edited.anonymous = 1;
    ConfPutField(edited.directory, sizeof edited.directory, "/cam/two");
    edited.fileLength = 256;
    // Only the flag differs from the seed: the user name and password must survive a save made
    // while their fields are disabled.
    RQ_FtpServerConfig anonymous = seed;
    anonymous.anonymous = 1;
    RQ_FtpServerConfig zero;
    std::memset(&zero, 0, sizeof zero);
    RQ_FtpServerConfig zeroSaved = zero;
    // A stored port of 0 is shown as 21, and OK writes back what is shown. Pressing OK on an
    // all-zero record therefore changes this one field, from 0 to 21.
    zeroSaved.port = 21;

    // Checks that the dialog shows each seeded value before changing it, so a field wired to the
    // wrong widget fails on loading as well as on saving.
    const auto editAll = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_server_le->text(), "ftp.example");
        EXPECT_EQ(dialog.ui->m_spinBox_Port->value(), 2121);
        EXPECT_EQ(dialog.ui->m_username_le->text(), "uploader");
        EXPECT_EQ(dialog.ui->m_pwd_le->text(), "ftp-secret-1");
        EXPECT_FALSE(dialog.ui->m_anonymous_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_filelen_le->text(), "128");
        EXPECT_EQ(dialog.ui->m_dir_le->text(), "/cam/one");
        dialog.ui->m_server_le->setText(QStringLiteral("upload.example"));
        dialog.ui->m_spinBox_Port->setValue(2200);
        dialog.ui->m_username_le->setText(QStringLiteral("camera"));
        dialog.ui->m_pwd_le->setText(QStringLiteral("ftp-secret-2"));
        dialog.ui->m_anonymous_checkbox->click();
        dialog.ui->m_filelen_le->setText(QStringLiteral("256"));
        dialog.ui->m_dir_le->setText(QStringLiteral("/cam/two"));
        // Enable is switched off last. A disabled service disables the other widgets, and click()
        // on a disabled check box does nothing, so the anonymous click above would be lost if this
        // came first.
        dialog.ui->m_enable_checkbox->click();
        dialog.ui->m_save_btn->click();
    };
    // The switch greys the login without clearing it, and the login is kept.
    const auto anonymousSwitch = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        dialog.ui->m_anonymous_checkbox->click();
        EXPECT_FALSE(dialog.ui->m_username_le->isEnabled());
        EXPECT_FALSE(dialog.ui->m_pwd_le->isEnabled());
        EXPECT_EQ(dialog.ui->m_username_le->text(), "uploader");
        EXPECT_EQ(dialog.ui->m_pwd_le->text(), "ftp-secret-1");
        // Off and on again, so the record ends with the service enabled as seeded. Switching it
        // back on must enable the server field but leave the login disabled, because anonymous is
        // still checked.
        dialog.ui->m_enable_checkbox->click();
        dialog.ui->m_enable_checkbox->click();
        EXPECT_TRUE(dialog.ui->m_server_le->isEnabled());
        EXPECT_FALSE(dialog.ui->m_username_le->isEnabled()) << "still anonymous";
        dialog.ui->m_save_btn->click();
    };
    const auto zeroRecord = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        EXPECT_EQ(dialog.ui->m_spinBox_Port->value(), 21);
        EXPECT_EQ(dialog.ui->m_filelen_le->text(), "0");
        // The widgets have different classes, so the list names QWidget pointers explicitly to
        // give the loop one type. The object name in the failure message tells which widget was
        // left enabled.
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.ui->m_server_le, dialog.ui->m_spinBox_Port,
                                                           dialog.ui->m_username_le, dialog.ui->m_pwd_le,
                                                           dialog.ui->m_anonymous_checkbox,
                                                           dialog.ui->m_filelen_le, dialog.ui->m_dir_le})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        dialog.ui->m_save_btn->click();
    };
    // Expected lengths for the typed texts, the same results QString::toInt gives in base 10. Text
    // that is not wholly a number becomes 0, so "5abc" gives 0 and not 5, and the seeded 128 is
    // not kept. "-5" is stored as -5, and "08" as 8.
    RQ_FtpServerConfig lengths[5] = {seed, seed, seed, seed, seed};
    lengths[0].fileLength = 0;
    lengths[1].fileLength = 0;
    lengths[2].fileLength = -5;
    lengths[3].fileLength = 8;
    lengths[4].fileLength = 0;
    // Each row holds the case name, the service index on the page, the configuration number of the
    // record, the bytes before, the script and the bytes after. Cancel, the close button and an
    // unchanged OK expect the seed back byte for byte.
    const Case cases[] = {
        {"every shown field", 12, 125, ConfBytes(seed), editAll, ConfBytes(edited)},
        {"cancel", 12, 125, ConfBytes(seed), Cancelled<NetServiceFtp>(), ConfBytes(seed)},
        {"close button", 12, 125, ConfBytes(seed), ClosedByTitleBar(), ConfBytes(seed)},
        {"unchanged OK", 12, 125, ConfBytes(seed), UnchangedOk<NetServiceFtp>(), ConfBytes(seed)},
        {"anonymous disables without clearing", 12, 125, ConfBytes(seed), anonymousSwitch,
         ConfBytes(anonymous)},
        {"the port starts at 21", 12, 125, ConfBytes(zero), zeroRecord, ConfBytes(zeroSaved)},
        {"file length letters", 12, 125, ConfBytes(seed), MailFtpFileLength("abc"), ConfBytes(lengths[0])},
        {"file length empty", 12, 125, ConfBytes(seed), MailFtpFileLength(""), ConfBytes(lengths[1])},
        {"file length negative", 12, 125, ConfBytes(seed), MailFtpFileLength("-5"), ConfBytes(lengths[2])},
        {"file length leading zero", 12, 125, ConfBytes(seed), MailFtpFileLength("08"),
         ConfBytes(lengths[3])},
        {"file length digits then letters", 12, 125, ConfBytes(seed), MailFtpFileLength("5abc"),
         ConfBytes(lengths[4])},
    };
    for (const Case &c : cases)
        Run(c);
    // Takes both the seeded and the typed password, and comes after the loop so that it covers
    // what all the cases did.
    ExpectNowhere({QStringLiteral("ftp-secret-1"), QStringLiteral("ftp-secret-2")});
}

} // namespace wdconf

namespace wdconf {

// Besides the plain fields, this pins down how five fixed slots turn into one line separated by
// semicolons and back. The text "none" marks an unused slot, and the two directions are not exact
// opposites: a gap between addresses is lost on display.
TEST_F(MailFtpSim, EmailEditsAndReceiverLinesReachTheDevice)
{
    const RQ_NetEmailConfig seed = MailSeed({"a@example.org", "b@example.org", "none", "none", "none"});
    RQ_NetEmailConfig edited = MailSeed({"c@example.org", "none", "none", "none", "none"});
    edited.enable = 0;
    ConfPutField(edited.serverName, sizeof edited.serverName, "mail.example");
    edited.port = 465;
    ConfPutField(edited.userName, sizeof edited.userName, "sender");
    ConfPutField(edited.password, sizeof edited.password, "mail-secret-2");
    edited.useSsl = 1;
    ConfPutField(edited.sender, sizeof edited.sender, "dvr@example.org");
    ConfPutField(edited.title, sizeof edited.title, "Motion");
    const auto editAll = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceEmail &>(d);
        EXPECT_TRUE(dialog.ui->m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui->m_mailserver_lineedit->text(), "smtp.example");
        EXPECT_EQ(dialog.ui->m_spHostPort->value(), 25);
        EXPECT_EQ(dialog.ui->m_ftpusername_lineedit->text(), "mailer");
        EXPECT_EQ(dialog.ui->m_pwd_lineedit->text(), "mail-secret-1");
        EXPECT_EQ(dialog.ui->m_sender_lineedit->text(), "cam@example.org");
        // Each used slot is shown with a semicolon after it, the last one included, and the three
        // "none" slots add nothing.
        EXPECT_EQ(dialog.ui->m_receiver_lineedit->text(), "a@example.org;b@example.org;");
        EXPECT_EQ(dialog.ui->m_title_lineedit->text(), "Alarm");
        EXPECT_FALSE(dialog.ui->m_needssl_checkbox->isChecked());
        dialog.ui->m_mailserver_lineedit->setText(QStringLiteral("mail.example"));
        dialog.ui->m_spHostPort->setValue(465);
        dialog.ui->m_ftpusername_lineedit->setText(QStringLiteral("sender"));
        dialog.ui->m_pwd_lineedit->setText(QStringLiteral("mail-secret-2"));
        dialog.ui->m_sender_lineedit->setText(QStringLiteral("dvr@example.org"));
        dialog.ui->m_receiver_lineedit->setText(QStringLiteral("c@example.org"));
        dialog.ui->m_title_lineedit->setText(QStringLiteral("Motion"));
        dialog.ui->m_needssl_checkbox->click();
        // As in the FTP script, enable goes last: it disables the SSL box, whose click would then
        // have no effect. The values already entered must still be saved from the disabled
        // widgets.
        dialog.ui->m_enable_checkbox->click();
        EXPECT_FALSE(dialog.ui->m_needssl_checkbox->isEnabled());
        EXPECT_FALSE(dialog.ui->m_receiver_lineedit->isEnabled());
        dialog.ui->m_save_btn->click();
    };
    RQ_NetEmailConfig zero;
    std::memset(&zero, 0, sizeof zero);
    RQ_NetEmailConfig zeroSaved = zero;
    // OK on an all-zero record changes two things: the port, shown as 1 for a stored 0, is saved
    // as 1, and the five empty slots are saved as "none".
    zeroSaved.port = 1;
    for (auto &slot : zeroSaved.receivers)
        ConfPutField(slot, kEmailAddressBytes, "none");
    const auto zeroRecord = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceEmail &>(d);
        EXPECT_EQ(dialog.ui->m_spHostPort->value(), 1);
        // An empty slot is not "none", so each of the five adds an empty part and its semicolon.
        // Saving this line must not count the empty text after the last semicolon as a sixth
        // address.
        EXPECT_EQ(dialog.ui->m_receiver_lineedit->text(), ";;;;;");
        EXPECT_FALSE(dialog.ui->m_needssl_checkbox->isEnabled());
        dialog.ui->m_save_btn->click();
    };
    const auto mailSlots = [](std::initializer_list<const char *> receivers) {
        return ConfBytes(MailSeed(receivers));
    };
    // Parts go to slots by position, and an empty part is stored as "none": "x;;y" fills slots 0
    // and 2. Display skips "none", so that record shows as "x;y;" and the next OK moves y to slot
    // 1. Spaces are not trimmed, so " x; ;" gives " x" and a slot holding one space. Only the
    // exact lower-case "none" is special; "None" is shown and kept like an address.
    const Case cases[] = {
        {"every shown field", 3, 114, ConfBytes(seed), editAll, ConfBytes(edited)},
        {"cancel", 3, 114, ConfBytes(seed), Cancelled<NetServiceEmail>(), ConfBytes(seed)},
        {"close button", 3, 114, ConfBytes(seed), ClosedByTitleBar(), ConfBytes(seed)},
        {"unchanged OK", 3, 114, ConfBytes(seed), UnchangedOk<NetServiceEmail>(), ConfBytes(seed)},
        {"a zero record", 3, 114, ConfBytes(zero), zeroRecord, ConfBytes(zeroSaved)},
        {"two by one separator", 3, 114, ConfBytes(seed), MailReceivers("x@example.org;y@example.org"),
         mailSlots({"x@example.org", "y@example.org", "none", "none", "none"})},
        {"two by two separators", 3, 114, ConfBytes(seed), MailReceivers("x@example.org;;y@example.org"),
         mailSlots({"x@example.org", "none", "y@example.org", "none", "none"})},
        {"the gap closes on display and on the next save", 3, 114,
         mailSlots({"x@example.org", "none", "y@example.org", "none", "none"}),
         MailShows("x@example.org;y@example.org;"),
         mailSlots({"x@example.org", "y@example.org", "none", "none", "none"})},
        {"empty line", 3, 114, ConfBytes(seed), MailReceivers(""),
         mailSlots({"none", "none", "none", "none", "none"})},
        {"spaces as typed", 3, 114, ConfBytes(seed), MailReceivers(" x@example.org; ;"),
         mailSlots({" x@example.org", " ", "none", "none", "none"})},
        {"typed none", 3, 114, ConfBytes(seed), MailReceivers("none;z@example.org"),
         mailSlots({"none", "z@example.org", "none", "none", "none"})},
        {"an empty slot shows as an empty part", 3, 114,
         mailSlots({"", "q@example.org", "none", "none", "none"}), MailShows(";q@example.org;"),
         mailSlots({"none", "q@example.org", "none", "none", "none"})},
        {"none in other case is an address", 3, 114, mailSlots({"None", "none", "none", "none", "none"}),
         MailShows("None;"), mailSlots({"None", "none", "none", "none", "none"})},
    };
    for (const Case &c : cases)
        Run(c);
    ExpectNowhere({QStringLiteral("mail-secret-1"), QStringLiteral("mail-secret-2")});
}

// A line that does not fit must be refused whole: one message, the dialog still open with the
// typed text and the focus on it, and nothing changed on the page or the device.
TEST_F(MailFtpSim, EmailRefusesReceiverLinesTheRecordCannotHold)
{
    const RQ_NetEmailConfig seed = MailSeed({"a@example.org", "none", "none", "none", "none"});
    // The count goes by position: "a;;;;;f" holds two addresses, but f is the sixth part. Length
    // is measured in UTF-8 bytes: 26 letters and "@e.org" make 32, one too many, while the
    // multibyte address has only 15 characters but takes 27 + 6 = 33 bytes.
    const struct {
        const char *name;
        const char *line;
        const char *message;
    } refusals[] = {
        {"six addresses", "a@e.org;b@e.org;c@e.org;d@e.org;e@e.org;f@e.org", "ConfigNet.ReceiverTooMany"},
        {"an address beyond the fifth slot", "a@e.org;;;;;f@e.org", "ConfigNet.ReceiverTooMany"},
        {"an address of 32 bytes", "abcdefghijklmnopqrstuvwxyz@e.org", "ConfigNet.ReceiverTooLong"},
        {"a multibyte address over 31 bytes",
         "\xe6\x94\xb6\xe4\xbb\xb6\xe4\xba\xba\xe6\x94\xb6\xe4\xbb\xb6"
         "\xe4\xba\xba\xe6\x94\xb6\xe4\xbb\xb6\xe4\xba\xba@e.org",
         "ConfigNet.ReceiverTooLong"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(Seed(114, ConfBytes(seed)));
        // The record was written to the device behind the page's back, so the page is refreshed
        // before the dialog opens.
        page->slot_refresh();
        // Messages are cleared for each line because the check below compares the whole list and
        // would otherwise include earlier ones.
        modal.messages.clear();
        Open(3, [&](QDialog &d) {
            auto &dialog = static_cast<NetServiceEmail &>(d);
            dialog.ui->m_receiver_lineedit->setText(QString::fromUtf8(r.line));
            // A valid edit to another field goes along with the bad line, so a save that stored
            // the title and dropped only the receivers would show in the read-back.
            dialog.ui->m_title_lineedit->setText(QStringLiteral("changed"));
            dialog.ui->m_save_btn->click();
            EXPECT_EQ(modal.messages, QStringList{QString::fromLatin1(r.message)});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.ui->m_receiver_lineedit->text(), QString::fromUtf8(r.line)) << "the input stays";
            EXPECT_EQ(dialog.focusWidget(), dialog.ui->m_receiver_lineedit);
            // The refused OK left the dialog open, so the script has to close it, and does so
            // without saving.
            dialog.ui->m_cancel_btn->click();
        });
        EXPECT_FALSE(page->Changed(3));
        EXPECT_EQ(ReadBack(114, sizeof seed), ConfBytes(seed));
    }
    // Five addresses of 31 bytes and a trailing separator fit.
    const char *full = "abcdefghijklmnopqrstuvwxy@e.org";
    // The upper limit that is still accepted: 25 letters and "@e.org" make 31 bytes. arg()
    // replaces every %1, giving five copies, and the empty part after the last semicolon does not
    // count as a sixth address.
    const QString line = QStringLiteral("%1;%1;%1;%1;%1;").arg(QLatin1String(full));
    Run({"five full addresses", 3, 114, ConfBytes(seed),
         [line](QDialog &d) {
             auto &dialog = static_cast<NetServiceEmail &>(d);
             dialog.ui->m_receiver_lineedit->setText(line);
             dialog.ui->m_save_btn->click();
         },
         ConfBytes(MailSeed({full, full, full, full, full}))});
}

} // namespace wdconf
