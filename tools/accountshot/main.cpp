// accountshot OUTDIR: the device users page with the simulator's accounts,
// the add-user dialog, the network services page and its RTSP, NTP and IP
// filter dialogs, each written to OUTDIR as a PNG. Fails when a picture is
// missing, too small or of one colour.
#include "ConfShot.h"
#include "ConfShotDevice.h"
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "frame/MultiLanguage.h"
#include "NetService.h"
#include "NetServiceIPFilter.h"
#include "frame/TipsDlg.h"
#include "ui_NetService.h"
#include "ui_NetServiceIPFilter.h"
#include "ui_UserManager.h"
#include "ui_UserManagerAddUser.h"
#include "UserManager.h"
#include "UserManagerAddUser.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstring>
#include <functional>

namespace {

// Pictures each dialog the pages run, then cancels it.
struct ShotRunner : wdconf::IConfModalRunner {
    explicit ShotRunner(CConfShot &shot) : shot(shot) {}
    CConfShot &shot;
    // Set before each dialog is opened, as is prepare; Exec reads both when the dialog runs.
    const char *name = nullptr;
    std::function<void(QDialog &)> prepare;
    int Exec(QDialog &dialog) override
    {
        // A message box is answered with 1 and not pictured. This test must come before prepare,
        // whose callbacks cast the dialog to one fixed class without checking.
        if (qobject_cast<wdconf::TipsDlg *>(&dialog))
            return 1;
        if (prepare)
            prepare(dialog);
        shot.Save(dialog, QLatin1String(name), {250, 150});
        dialog.hide();
        return QDialog::Rejected;
    }
};

} // namespace

int main(int argc, char **argv)
{
    CConfShot shot(argc, argv, "accountshot");
    // Exit code 2 means the picture setup did not start, 1 that the device did not.
    if (!shot.Started())
        return 2;

    // Nothing this tool shows is saved; a click that would write is refused.
    CConfShotDevice device(shot, CConfShotDevice::Summary::FromDevice, CConfShotDevice::Saves::Refused);
    if (!device.Start({"--device", "dvr1", "--user", "admin:123456", "--user", "operator:op-pass", "--user",
                       "guard:guard-pass"}))
        return 1;
    // An NTP server and a filtered address, so the dialogs show something.
    unsigned char ntp[216] = {};
    // The block is read first and then changed in place, so the fields not touched here go back as
    // they were read.
    if (KQRv_GetDevConfig(device.Login(), 121, -1, nullptr, ntp, 0, 0, false)) {
        ntp[0] = 1;
        // Clears the whole 64-byte name field, so nothing of a longer former name is left after
        // "pool.example" and its null.
        std::memset(ntp + 4, 0, 64);
        std::strcpy(reinterpret_cast<char *>(ntp + 4), "pool.example");
        KQRv_SetDevConfig(device.Login(), 121, -1, ntp, 0, false);
    }

    ShotRunner runner(shot);
    // The runner is a local that the dialogs reach through this pointer, so it is taken out again
    // before main returns.
    wdconf::SetConfModalRunner(&runner);

    {
        // Declared before the page it is parent to: the page is destroyed first and leaves its
        // parent, which would otherwise delete an object on the stack.
        QWidget host;
        host.resize(640, 480);
        wdconf::UserManager users(&host, 130);
        users.resize(640, 480);
        users.slot_GetDevConfig(1);
        shot.Save(host, QStringLiteral("users"), {600, 440});
        runner.name = "adduser";
        runner.prepare = [](QDialog &d) {
            auto &dialog = static_cast<wdconf::UserManagerAddUser &>(d);
            dialog.Form().m_leUserName->setText(QStringLiteral("visitor"));
            dialog.Form().m_lePwd->setText(QStringLiteral("secret"));
        };
        // The dialog runs inside this click, so name and prepare must already be set.
        users.Form().m_btnAddUser->click();
    }
    {
        QWidget host;
        host.resize(640, 480);
        wdconf::NetService services(&host, 48);
        services.resize(640, 480);
        services.slot_GetDevConfig(1);
        shot.Save(host, QStringLiteral("services"), {600, 440});
        const struct {
            const char *key;
            const char *name;
        } dialogs[] = {{"ConfigNet.RTSP", "rtsp"}, {"ConfigNet.NtpConfig", "ntp"}, {"ConfigNet.IPSetting", "ipfilter"}};
        for (const auto &d : dialogs) {
            runner.name = d.name;
            // Drops the previous callback; the one for adding a user would cast these dialogs to
            // the wrong class.
            runner.prepare = nullptr;
            if (QString(d.name) == QLatin1String("ipfilter"))
                runner.prepare = [](QDialog &dlg) {
                    auto &filter = static_cast<wdconf::NetServiceIPFilter &>(dlg);
                    filter.SetEnable(true);
                    filter.ui->m_iplineEdit->setText(QStringLiteral("192.168.1.20"));
                    filter.ui->m_addip_btn->click();
                };
            QListWidget *list = services.Form().m_service_list;
            QListWidgetItem *item = nullptr;
            // Finds the entry by its translated text, since that is what the list shows; the
            // search stops at the first match and passes over entries with a negative type or no
            // text.
            for (int i = 0; i < list->count() && !item; ++i)
                if (list->item(i)->type() >= 0 && list->item(i)->text().size() > 0 &&
                    wdconf::CMultiLanguage::ConvertString(QLatin1String(d.key)) == list->item(i)->text())
                    item = list->item(i);
            if (!item) {
                // Records the failure and goes on, so the remaining dialogs still get their
                // pictures.
                shot.Fail(QStringLiteral("no entry %1").arg(QLatin1String(d.key)));
                continue;
            }
            // Calls the slot directly in place of a double click; the dialog is pictured before it
            // returns.
            services.slot_item_dbclicked(item);
        }
    }
    wdconf::SetConfModalRunner(nullptr);
    return shot.Result();
}
