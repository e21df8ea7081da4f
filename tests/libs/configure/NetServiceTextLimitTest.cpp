// The text fields of the PPPoE, 3G, FTP, e-mail and cloud dialogs as one
// table: an edit takes at most what its field takes by its record's rule
// (the PPPoE and 3G texts may fill their fields; the others keep their zero)
// in UTF-8 bytes of whole characters, what is typed is what is stored, a
// device text without a zero is read within its field, and every password
// edit is masked.
#include "NetService3G.h"
#include "NetServiceDNCloud.h"
#include "NetServiceEmail.h"
#include "NetServiceFtp.h"
#include "NetServiceLTCloud.h"
#include "NetServicePPPOE.h"
#include "NetServiceXMWst.h"
#include "ui_NetService3G.h"
#include "ui_NetServiceDNCloud.h"
#include "ui_NetServiceEmail.h"
#include "ui_NetServiceFtp.h"
#include "ui_NetServiceLTCloud.h"
#include "ui_NetServicePPPOE.h"
#include "ui_NetServiceXMWst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace wdconf {

namespace {

// Opens the dialog on a record, lets the test act on one edit, presses OK
// and hands back the record the dialog would give the page.
using NsLimitRun =
    std::function<QByteArray(const QByteArray &record, const std::function<void(QLineEdit *)> &act)>;

struct NsLimitRow {
    const char *name;
    int offset;
    int width;
    int most; // the bytes of text the field takes
    int recordBytes;
    NsLimitRun run;
};

template <typename Dialog, typename Ui>
NsLimitRow NsLimit(const char *name, QLineEdit *Ui::*edit, int offset, int width, int most)
{
    using Record = typename Dialog::Record;
    return {name, offset, width, most, static_cast<int>(sizeof(Record)),
            [edit](const QByteArray &bytes, const std::function<void(QLineEdit *)> &act) {
                QWidget parent;
                Dialog dialog(&parent);
                Record record;
                std::memcpy(&record, bytes.constData(), sizeof record);
                dialog.SetCfg(record);
                act((*dialog.ui).*edit);
                dialog.ui->m_save_btn->click();
                EXPECT_EQ(dialog.result(), QDialog::Accepted);
                return QByteArray(reinterpret_cast<const char *>(&dialog.m_cfg), sizeof dialog.m_cfg);
            }};
}

const NsLimitRow kNsLimitRows[] = {
    NsLimit<NetServicePPPOE>("PPPoE user", &Ui_NetServicePPPOE::m_username_le, 76, 64, 64),
    NsLimit<NetServicePPPOE>("PPPoE password", &Ui_NetServicePPPOE::m_pwd_le, 140, 64, 64),
    NsLimit<NetService3G>("3G access point", &Ui_NetService3G::m_ap_le, 8, 64, 64),
    NsLimit<NetService3G>("3G number", &Ui_NetService3G::m_dialnum_le, 72, 64, 64),
    NsLimit<NetService3G>("3G user", &Ui_NetService3G::m_username_le, 136, 64, 64),
    NsLimit<NetService3G>("3G password", &Ui_NetService3G::m_pwd_le, 200, 64, 64),
    NsLimit<NetServiceFtp>("FTP server", &Ui_NetServiceFtp::m_server_le, 4, 64, 63),
    NsLimit<NetServiceFtp>("FTP user", &Ui_NetServiceFtp::m_username_le, 76, 64, 63),
    NsLimit<NetServiceFtp>("FTP password", &Ui_NetServiceFtp::m_pwd_le, 140, 64, 63),
    NsLimit<NetServiceFtp>("FTP directory", &Ui_NetServiceFtp::m_dir_le, 208, 260, 259),
    NsLimit<NetServiceEmail>("mail server", &Ui_NetServiceEmail::m_mailserver_lineedit, 4, 64, 63),
    NsLimit<NetServiceEmail>("mail user", &Ui_NetServiceEmail::m_ftpusername_lineedit, 76, 64, 63),
    NsLimit<NetServiceEmail>("mail password", &Ui_NetServiceEmail::m_pwd_lineedit, 140, 64, 63),
    NsLimit<NetServiceEmail>("mail sender", &Ui_NetServiceEmail::m_sender_lineedit, 209, 32, 31),
    NsLimit<NetServiceEmail>("mail title", &Ui_NetServiceEmail::m_title_lineedit, 401, 64, 63),
    NsLimit<NetServiceXMWst>("cloud ID server", &Ui_NetServiceXMWst::m_domainname_le, 28, 32, 31),
    NsLimit<NetServiceDNCloud>("cloud service server", &Ui_NetServiceDNCloud::m_cloudserver_le, 4, 32, 31),
    NsLimit<NetServiceLTCloud>("second cloud server", &Ui_NetServiceLTCloud::m_server_le, 28, 32, 31),
};

// Types one character the way a keyboard's input does, whatever its script.
void NsLimitType(QLineEdit *edit, const QString &character)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(edit, &press);
}

// A record with the service on and nothing else set.
QByteArray NsLimitRecord(int size)
{
    QByteArray record(size, '\0');
    record[0] = 1;
    return record;
}

} // namespace

TEST(NetServiceTextLimits, WhatIsTypedIsWhatIsStored)
{
    const QString wide = QString::fromUtf8("\xe7\x95\x8c"); // three bytes in UTF-8
    for (const NsLimitRow &row : kNsLimitRows) {
        SCOPED_TRACE(row.name);
        const int most = row.most;

        // As many bytes as the field takes go in, with a zero after them
        // while there is room; one more cannot be typed.
        QByteArray saved = row.run(NsLimitRecord(row.recordBytes), [&](QLineEdit *edit) {
            QTest::keyClicks(edit, QString(most, QLatin1Char('a')));
            QTest::keyClicks(edit, QStringLiteral("bc"));
            EXPECT_EQ(edit->text(), QString(most, QLatin1Char('a')));
        });
        EXPECT_EQ(saved.mid(row.offset, row.width), QByteArray(most, 'a') + QByteArray(row.width - most, '\0'));

        // Multibyte characters stop whole before the limit.
        const int whole = most / 3;
        saved = row.run(NsLimitRecord(row.recordBytes), [&](QLineEdit *edit) {
            for (int i = 0; i <= whole; ++i)
                NsLimitType(edit, wide);
            EXPECT_EQ(edit->text(), wide.repeated(whole));
        });
        EXPECT_EQ(saved.mid(row.offset, row.width),
                  wide.repeated(whole).toUtf8() + QByteArray(row.width - 3 * whole, '\0'));

        // A device text without a zero is read within its field and, untouched,
        // goes back as fetched.
        QByteArray full = NsLimitRecord(row.recordBytes);
        full.replace(row.offset, row.width, QByteArray(row.width, 'z'));
        if (row.offset + row.width < full.size())
            full[row.offset + row.width] = 'Q';
        saved = row.run(
            full, [&](QLineEdit *edit) { EXPECT_EQ(edit->text(), QString(row.width, QLatin1Char('z'))); });
        EXPECT_EQ(saved.mid(row.offset, row.width), QByteArray(row.width, 'z'));
    }
}

TEST(NetServiceTextLimits, EveryPasswordEditIsMasked)
{
    QWidget parent;
    NetServicePPPOE pppoe(&parent);
    NetService3G threeG(&parent);
    NetServiceFtp ftp(&parent);
    NetServiceEmail mail(&parent);
    for (QLineEdit *edit :
         {pppoe.ui->m_pwd_le, threeG.ui->m_pwd_le, ftp.ui->m_pwd_le, mail.ui->m_pwd_lineedit}) {
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();
        EXPECT_EQ(edit->styleSheet(), QStringLiteral("lineedit-password-character: 42"));
    }
}

} // namespace wdconf
