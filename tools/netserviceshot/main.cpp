// netserviceshot OUTDIR: every service dialog that the network services page
// opens, against the simulator with seeded records, each written to OUTDIR as
// netservice-<dialog>.png. Two simulated devices give the three cloud
// dialogs (entry 27 = 1 and 28 on one, entry 27 = 0 on the other). Fails when
// a picture is missing, too small or of one colour.
#include "ConfShot.h"
#include "ConfShotDevice.h"
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "NetServiceAlarmCenter.h"
#include "NetServiceArsp.h"
#include "NetServiceDDNS.h"
#include "NetServiceWifi.h"
#include "frame/TipsDlg.h"
#include "ui_NetService.h"
#include "ui_NetServiceWifi.h"

#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The run the helpers below picture into and report to.
CConfShot *g_nsShot = nullptr;

// Pictures each service dialog once, then cancels it.
struct NsShotRunner : wdconf::IConfModalRunner {
    // Class names already pictured. One runner serves both devices, so a dialog that both pages
    // open is pictured for the first device only.
    QSet<QString> shot;
    int Exec(QDialog &dialog) override
    {
        // Message boxes are answered with 1 at once and never pictured, so they neither stop the
        // run nor take a place in the set.
        if (qobject_cast<wdconf::TipsDlg *>(&dialog))
            return 1;
        // Drops the namespace for the file name: "wdconf::NetServiceWifi" becomes
        // "NetServiceWifi". Without a colon lastIndexOf gives -1, and mid(0) keeps the whole name.
        QString name = QString::fromLatin1(dialog.metaObject()->className());
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
        if (shot.contains(name))
            return QDialog::Rejected;
        shot.insert(name);
        // The wireless dialog with the networks the device sees, one picked.
        if (auto *wifi = qobject_cast<wdconf::NetServiceWifi *>(&dialog)) {
            // The search has to run before the picture is taken, as it is what fills the list. Row
            // 1 is the second network, hence the check for more than one row.
            wifi->ui->m_search_btn->click();
            if (wifi->ui->m_ap_list->rowCount() > 1)
                wifi->ui->m_ap_list->selectRow(1);
        }
        g_nsShot->Save(dialog, QStringLiteral("netservice-") + name, {250, 150});
        dialog.hide();
        // Rejected tells the page that the dialog was cancelled, so it has no accepted input to
        // act on.
        return QDialog::Rejected;
    }
};

// Writes text into a fixed-width field of a raw record. The caller must keep offset + width inside
// the record, and width must be at least 1, because width - 1 would wrap at 0.
void NsShotText(unsigned char *record, size_t offset, size_t width, const char *text)
{
    // Clearing the whole field removes the rest of a longer old text and supplies the terminator.
    // With width 24, a text of 12 characters leaves 12 zero bytes; a text that is too long is cut
    // to 23.
    std::memset(record + offset, 0, width);
    std::memcpy(record + offset, text, std::min(width - 1, std::strlen(text)));
}

// Reads a record, lets fill change it and writes it back, so that fields fill leaves alone keep
// the device's values. The callback is a plain function pointer, so the lambdas passed here cannot
// capture anything.
void NsShotSeed(int64_t login, long code, size_t size, void (*fill)(unsigned char *))
{
    // The size is not passed on to the read or write call, so it has to match the record that
    // belongs to the code.
    std::vector<unsigned char> record(size, 0);
    if (!KQRv_GetDevConfig(login, code, -1, nullptr, record.data(), 0, 0, false)) {
        // Returns without writing, because a record that was not read would overwrite the device's
        // values with zeros.
        g_nsShot->Fail(QStringLiteral("code %1 was not read").arg(code));
        return;
    }
    fill(record.data());
    if (!KQRv_SetDevConfig(login, code, -1, record.data(), 0, false))
        g_nsShot->Fail(QStringLiteral("code %1 was not written").arg(code));
}

// The same read, change and write for records that have a struct. Callers must name Record
// themselves, since it cannot be deduced from a lambda.
template <class Record>
void NsShotSeedRecord(int64_t login, long code, void (*fill)(Record &))
{
    Record record{};
    if (!KQRv_GetDevConfig(login, code, -1, nullptr, &record, 0, 0, false)) {
        g_nsShot->Fail(QStringLiteral("code %1 was not read").arg(code));
        return;
    }
    fill(record);
    if (!KQRv_SetDevConfig(login, code, -1, &record, 0, false))
        g_nsShot->Fail(QStringLiteral("code %1 was not written").arg(code));
}

// N comes from the array itself, so the field width cannot be given wrongly. At most N - 1
// characters are copied and the last byte stays zero.
template <size_t N>
void NsShotCopy(char (&field)[N], const char *text)
{
    std::memset(field, 0, N);
    for (size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = text[i];
}

// Records that show something in every dialog.
void NsShotSeedAll(int64_t login)
{
    // Only entry 0 is changed here; the other entries go back as they were read.
    NsShotSeedRecord<wdconf::RQ_NetDDNSConfigALL>(login, 113, [](wdconf::RQ_NetDDNSConfigALL &r) {
        NsShotCopy(r.entries[0].typeName, "DDNS-A");
        r.entries[0].enable = 1;
        NsShotCopy(r.entries[0].domainName, "frontgate.ddns.example");
        NsShotCopy(r.entries[0].userName, "frontgate");
        NsShotCopy(r.entries[0].password, "ddns-pass");
    });
    NsShotSeedRecord<wdconf::RQ_NetARSPConfigAll>(login, 115, [](wdconf::RQ_NetARSPConfigAll &r) {
        NsShotCopy(r.entries[0].typeName, "Register server");
        r.entries[0].enable = 1;
        r.entries[0].interval = 60;
        NsShotCopy(r.entries[0].serverName, "register.example.org");
        r.entries[0].tcpPort = 7070;
        r.entries[0].httpPort = 80;
        NsShotCopy(r.entries[0].userName, "dvr-front");
        NsShotCopy(r.entries[0].password, "arsp-pass");
        // The remaining entries get just a type name, so entry 0 is the one with a server to show.
        for (int i = 1; i < wdconf::kNsArspEntries; ++i)
            NsShotCopy(r.entries[i].typeName, "None");
    });
    NsShotSeedRecord<wdconf::RQ_NetAlarmServerConfigAll>(login, 126, [](wdconf::RQ_NetAlarmServerConfigAll &r) {
        NsShotCopy(r.entries[0].protocolName, "SIA");
        r.entries[0].enable = 1;
        NsShotCopy(r.entries[0].serverName, "alarm.example.org");
        r.entries[0].port = 9500;
        r.entries[0].alarmReport = 1;
        for (int i = 1; i < wdconf::kNsAlarmCenterEntries; ++i)
            NsShotCopy(r.entries[i].protocolName, "NONE");
    });
    NsShotSeedRecord<wdconf::RQ_NetWifiConfig>(login, 119, [](wdconf::RQ_NetWifiConfig &r) {
        r.enable = 1;
        NsShotCopy(r.ssid, "Office");
        NsShotCopy(r.password, "wifi-pass");
        r.ipAddress = {{192, 168, 8, 20}};
        r.netMask = {{255, 255, 255, 0}};
        r.gateway = {{192, 168, 8, 1}};
    });
    // The records from here on are raw bytes addressed by offset, and numbers go in with memcpy so
    // that alignment does not matter. Here the texts fill 76..139 and 140..203, and the address
    // takes the last four bytes, 208..211 of 212.
    NsShotSeed(login, 122, 212, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 76, 64, "dialer@isp");
        NsShotText(r, 140, 64, "pppoe-pass");
        const unsigned char address[4] = {10, 0, 0, 7};
        std::memcpy(r + 208, address, 4);
    });
    // Four texts of 64 bytes run from 8 up to 264, where the address fills the last four bytes of
    // the 268.
    NsShotSeed(login, 118, 268, [](unsigned char *r) {
        r[0] = 1;
        r[4] = 2;
        NsShotText(r, 8, 64, "internet");
        NsShotText(r, 72, 64, "*99#");
        NsShotText(r, 136, 64, "mobile");
        NsShotText(r, 200, 64, "dial-pass");
        const unsigned char address[4] = {100, 64, 1, 2};
        std::memcpy(r + 264, address, 4);
    });
    // The path field is 260 bytes wide, not 64: it runs from 208 up to 468, where the final number
    // begins.
    NsShotSeed(login, 125, 472, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 4, 64, "ftp.example.org");
        const int32_t port = 21;
        std::memcpy(r + 72, &port, 4);
        NsShotText(r, 76, 64, "uploader");
        NsShotText(r, 140, 64, "ftp-pass");
        NsShotText(r, 208, 260, "/recordings/front-door");
        const int32_t length = 128;
        std::memcpy(r + 468, &length, 4);
    });
    NsShotSeed(login, 114, 524, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 4, 64, "smtp.example.org");
        const int32_t port = 465;
        std::memcpy(r + 72, &port, 4);
        NsShotText(r, 76, 64, "alerts");
        NsShotText(r, 140, 64, "mail-pass");
        r[208] = 1;
        NsShotText(r, 209, 32, "dvr@example.org");
        const char *receivers[] = {"guard@example.org", "office@example.org", "none", "none", "none"};
        // Five fields of 32 bytes start at 241, 273, 305, 337 and 369, so they end at 401, exactly
        // where the next text begins.
        for (int i = 0; i < 5; ++i)
            NsShotText(r, 241 + 32 * size_t(i), 32, receivers[i]);
        NsShotText(r, 401, 64, "Motion alarm");
    });
    NsShotSeed(login, 117, 208, [](unsigned char *r) {
        r[0] = 1;
        const uint32_t second = 34600;
        const int32_t first = 34599;
        // The value named second goes to the lower offset, 68, and first goes to 72; swapping them
        // would exchange the two numbers.
        std::memcpy(r + 68, &second, 4);
        std::memcpy(r + 72, &first, 4);
    });
    NsShotSeed(login, 127, 68, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 4, 24, "WD0012345678");
        NsShotText(r, 28, 32, "id.example.org");
        const int32_t port = 8000;
        std::memcpy(r + 60, &port, 4);
    });
    // The server name comes before the "WD" text here, while the records of codes 127 and 129 have
    // them the other way round, so the offsets cannot be shared.
    NsShotSeed(login, 128, 60, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 4, 32, "cloud.example.org");
        NsShotText(r, 36, 24, "WD0012345678");
    });
    NsShotSeed(login, 129, 64, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 4, 24, "WD0012345678");
        NsShotText(r, 28, 32, "second.example.org");
        const int32_t port = 9000;
        std::memcpy(r + 60, &port, 4);
    });
    NsShotSeed(login, 121, 216, [](unsigned char *r) {
        r[0] = 1;
        NsShotText(r, 4, 64, "pool.example.org");
        const int32_t port = 123, period = 60, zone = 13;
        std::memcpy(r + 72, &port, 4);
        // These two numbers fill 208..215, the end of the 216-byte record; the bytes from 76 to
        // 207 keep what was read.
        std::memcpy(r + 208, &period, 4);
        std::memcpy(r + 212, &zone, 4);
    });
}

// Ability table of code 48 with every service the page lists.
QByteArray NsShotAbility(int32_t entry27)
{
    // The 32 entries of 4 bytes start at offset 60, so entry 27 lies at 168 and the last one ends
    // at 188. All bytes outside them stay zero.
    QByteArray block(252, '\0');
    for (int index = 0; index < 32; ++index) {
        // Entries 0 to 14, 19 and 28 are on for both devices; entry 27 is the one that differs,
        // and it decides which cloud dialogs a page offers.
        const int32_t value = index == 27 ? entry27 : (index <= 14 || index == 19 || index == 28) ? 1 : 0;
        std::memcpy(block.data() + 60 + 4 * index, &value, 4);
    }
    return block;
}

// Opens every entry of the page for the device behind the login.
void NsShotPage(int64_t login)
{
    // Seeding comes first, so that the dialogs opened below find the new records on the device.
    NsShotSeedAll(login);
    QWidget host;
    host.resize(640, 480);
    // host is declared before services and so is destroyed after it; the child has left its parent
    // by then and is not deleted twice.
    wdconf::NetService services(&host, 48);
    services.resize(640, 480);
    services.slot_GetDevConfig(1);
    QListWidget *list = services.Form().m_service_list;
    // Calls the double-click slot directly for each row. The installed runner returns from a
    // dialog without waiting for a user, so the loop moves on by itself.
    for (int i = 0; i < list->count(); ++i)
        services.slot_item_dbclicked(list->item(i));
}

} // namespace

int main(int argc, char **argv)
{
    CConfShot shot(argc, argv, "netserviceshot");
    if (!shot.Started())
        return 2;
    // Must be set before any page is opened, because the seeding helpers and the runner use this
    // pointer without a check.
    g_nsShot = &shot;

    // Nothing this tool shows is saved; a click that would write is refused.
    CConfShotDevice device(shot, CConfShotDevice::Summary::FromDevice, CConfShotDevice::Saves::Refused);
    std::vector<std::string> args;
    // Builds one set of arguments per device: 1 gives services1.ability for dvr1, and 0 gives
    // services0.ability for dvr2. Both get the same three networks.
    for (int32_t entry27 : {1, 0}) {
        const std::string ability =
            device.File(QStringLiteral("services%1.ability").arg(entry27), NsShotAbility(entry27));
        if (ability.empty())
            return 1;
        args.insert(args.end(),
                    {"--device", entry27 ? "dvr1" : "dvr2", "--ability", "0:" + ability, "--wifi-ap",
                     "Office|4|WPA2-PSK|office-1|office-2", "--wifi-ap", "Warehouse|2|WPA2-PSK|wh-1|wh-2",
                     "--wifi-ap", "Gatehouse|7|OPEN|gate-1|gate-2"});
    }
    // The names are listed in the order in which the loop above added the devices.
    if (!device.Start(args, {"dvr1", "dvr2"}))
        return 1;

    // Lives outside the device loop so that its set of pictured names spans both devices.
    NsShotRunner runner;
    wdconf::SetConfModalRunner(&runner);
    for (int i = 0; i < device.Devices(); ++i) {
        // Selects the device first, so that Login() on the next line belongs to it.
        device.Use(i);
        NsShotPage(device.Login());
    }
    // Every service dialog the two devices' pages open.
    if (shot.Saved() < 16)
        shot.Fail(QStringLiteral("only %1 dialogs pictured").arg(shot.Saved()));
    // Takes the runner out before main returns, as the registered pointer would otherwise outlive
    // the local object.
    wdconf::SetConfModalRunner(nullptr);
    return shot.Result();
}
