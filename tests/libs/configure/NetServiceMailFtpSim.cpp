// FTP and e-mail against the simulator: each opened from the network services
// page with the seeded record, edited, saved, and read back with every byte
// the dialogs do not show unchanged.
#include "NetServiceFtp.h"
#include "NetServiceSimFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace wdconf {

namespace {

using namespace nssim;

RQ_FtpServerConfig MailFtpSeed()
{
    auto record = Pattern<RQ_FtpServerConfig>(3);
    record.enable = 1;
    PutText(record.serverName, sizeof record.serverName, "ftp.example");
    record.port = 2121;
    PutText(record.userName, sizeof record.userName, "uploader");
    PutText(record.password, sizeof record.password, "ftp-secret-1");
    record.anonymous = 0;
    PutText(record.directory, sizeof record.directory, "/cam/one");
    record.fileLength = 128;
    return record;
}

std::function<void(QDialog &)> MailFtpFileLength(const char *text)
{
    return [text](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        dialog.ui.m_filelen_le->setText(QString::fromUtf8(text));
        dialog.ui.m_save_btn->click();
    };
}

class MailFtpSim : public ServiceSim {
protected:
    void SetUp() override { StartWith(0, 0); }
};

} // namespace

TEST_F(MailFtpSim, FtpEditsReachTheDevice)
{
    const RQ_FtpServerConfig seed = MailFtpSeed();
    RQ_FtpServerConfig edited = seed;
    edited.enable = 0;
    PutText(edited.serverName, sizeof edited.serverName, "upload.example");
    edited.port = 2200;
    PutText(edited.userName, sizeof edited.userName, "camera");
    PutText(edited.password, sizeof edited.password, "ftp-secret-2");
    edited.anonymous = 1;
    PutText(edited.directory, sizeof edited.directory, "/cam/two");
    edited.fileLength = 256;
    RQ_FtpServerConfig anonymous = seed;
    anonymous.anonymous = 1;
    RQ_FtpServerConfig zero;
    std::memset(&zero, 0, sizeof zero);
    RQ_FtpServerConfig zeroSaved = zero;
    zeroSaved.port = 21;

    const auto editAll = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        EXPECT_TRUE(dialog.ui.m_enable_checkbox->isChecked());
        EXPECT_EQ(dialog.ui.m_server_le->text(), "ftp.example");
        EXPECT_EQ(dialog.ui.m_spinBox_Port->value(), 2121);
        EXPECT_EQ(dialog.ui.m_username_le->text(), "uploader");
        EXPECT_EQ(dialog.ui.m_pwd_le->text(), "ftp-secret-1");
        EXPECT_FALSE(dialog.ui.m_anonymous_checkbox->isChecked());
        EXPECT_EQ(dialog.ui.m_filelen_le->text(), "128");
        EXPECT_EQ(dialog.ui.m_dir_le->text(), "/cam/one");
        dialog.ui.m_server_le->setText(QStringLiteral("upload.example"));
        dialog.ui.m_spinBox_Port->setValue(2200);
        dialog.ui.m_username_le->setText(QStringLiteral("camera"));
        dialog.ui.m_pwd_le->setText(QStringLiteral("ftp-secret-2"));
        dialog.ui.m_anonymous_checkbox->click();
        dialog.ui.m_filelen_le->setText(QStringLiteral("256"));
        dialog.ui.m_dir_le->setText(QStringLiteral("/cam/two"));
        dialog.ui.m_enable_checkbox->click();
        dialog.ui.m_save_btn->click();
    };
    // The switch greys the login without clearing it, and the login is kept.
    const auto anonymousSwitch = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        dialog.ui.m_anonymous_checkbox->click();
        EXPECT_FALSE(dialog.ui.m_username_le->isEnabled());
        EXPECT_FALSE(dialog.ui.m_pwd_le->isEnabled());
        EXPECT_EQ(dialog.ui.m_username_le->text(), "uploader");
        EXPECT_EQ(dialog.ui.m_pwd_le->text(), "ftp-secret-1");
        dialog.ui.m_enable_checkbox->click();
        dialog.ui.m_enable_checkbox->click();
        EXPECT_TRUE(dialog.ui.m_server_le->isEnabled());
        EXPECT_FALSE(dialog.ui.m_username_le->isEnabled()) << "still anonymous";
        dialog.ui.m_save_btn->click();
    };
    const auto zeroRecord = [](QDialog &d) {
        auto &dialog = static_cast<NetServiceFtp &>(d);
        EXPECT_EQ(dialog.ui.m_spinBox_Port->value(), 21);
        EXPECT_EQ(dialog.ui.m_filelen_le->text(), "0");
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.ui.m_server_le, dialog.ui.m_spinBox_Port,
                                                            dialog.ui.m_username_le, dialog.ui.m_pwd_le,
                                                            dialog.ui.m_anonymous_checkbox, dialog.ui.m_filelen_le,
                                                            dialog.ui.m_dir_le})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        dialog.ui.m_save_btn->click();
    };
    RQ_FtpServerConfig lengths[4] = {seed, seed, seed, seed};
    lengths[0].fileLength = 0;
    lengths[1].fileLength = 0;
    lengths[2].fileLength = -5;
    lengths[3].fileLength = 8;
    const Case cases[] = {
        {"every shown field", 12, 125, Bytes(seed), editAll, Bytes(edited)},
        {"cancel", 12, 125, Bytes(seed), Cancelled<NetServiceFtp>(), Bytes(seed)},
        {"close button", 12, 125, Bytes(seed), ClosedByTitleBar(), Bytes(seed)},
        {"unchanged OK", 12, 125, Bytes(seed), UnchangedOk<NetServiceFtp>(), Bytes(seed)},
        {"anonymous disables without clearing", 12, 125, Bytes(seed), anonymousSwitch, Bytes(anonymous)},
        {"the port starts at 21", 12, 125, Bytes(zero), zeroRecord, Bytes(zeroSaved)},
        {"file length letters", 12, 125, Bytes(seed), MailFtpFileLength("abc"), Bytes(lengths[0])},
        {"file length empty", 12, 125, Bytes(seed), MailFtpFileLength(""), Bytes(lengths[1])},
        {"file length negative", 12, 125, Bytes(seed), MailFtpFileLength("-5"), Bytes(lengths[2])},
        {"file length leading zero", 12, 125, Bytes(seed), MailFtpFileLength("08"), Bytes(lengths[3])},
    };
    for (const Case &c : cases)
        Run(c);
    ExpectNowhere({QStringLiteral("ftp-secret-1"), QStringLiteral("ftp-secret-2")});
}

} // namespace wdconf
