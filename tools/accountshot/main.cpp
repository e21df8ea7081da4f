// accountshot OUTDIR: the device users page with the simulator's accounts,
// the add-user dialog, the network services page and its RTSP, NTP and IP
// filter dialogs, each written to OUTDIR as a PNG. Fails when a picture is
// missing, too small or of one colour.
#include "Configure.h"

#include "AppStyle.h"
#include "ConfigureWidget.h"
#include "DevSimProcess.h"
#include "ModalSeam.h"
#include "MultiLanguage.h"
#include "NetService.h"
#include "NetServiceIPFilter.h"
#include "PageAudit.h"
#include "TipsDlg.h"
#include "UserManager.h"
#include "UserManagerAddUser.h"

#include <KQSDK.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

int64_t g_shotLogin = 0;
QString g_shotDir;
bool g_shotFailed = false;

int ShotGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    return KQRv_GetDevConfig(g_shotLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

void ShotSave(QWidget &widget, const char *name, int minWidth, int minHeight)
{
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        std::fprintf(stderr, "accountshot: %s was not shown\n", name);
        g_shotFailed = true;
        return;
    }
    const QString file = g_shotDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!pageaudit::SaveChecked(widget, file, {minWidth, minHeight}, "accountshot"))
        g_shotFailed = true;
}

// Pictures each dialog the pages run, then cancels it.
struct ShotRunner : wdconf::IConfModalRunner {
    const char *name = nullptr;
    std::function<void(QDialog &)> prepare;
    int Exec(QDialog &dialog) override
    {
        if (qobject_cast<wdconf::TipsDlg *>(&dialog))
            return 1;
        if (prepare)
            prepare(dialog);
        ShotSave(dialog, name, 250, 150);
        dialog.hide();
        return QDialog::Rejected;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's own look, as the window has it when the program hosts it.
    AppStyle::Apply(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: accountshot OUTDIR\n");
        return 2;
    }
    g_shotDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_shotDir);

    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--user", "admin:123456", "--user", "operator:op-pass", "--user",
                    "guard:guard-pass"})) {
        std::fprintf(stderr, "accountshot: %s\n", sim.LastError().c_str());
        return 1;
    }
    KQRv_InitSDK(7);
    _Out_DevInfo info{};
    g_shotLogin = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
    if (!g_shotLogin) {
        std::fprintf(stderr, "accountshot: no login\n");
        return 1;
    }
    // An NTP server and a filtered address, so the dialogs show something.
    unsigned char ntp[216] = {};
    if (KQRv_GetDevConfig(g_shotLogin, 121, -1, nullptr, ntp, 0, 0, false)) {
        ntp[0] = 1;
        std::memset(ntp + 4, 0, 64);
        std::strcpy(reinterpret_cast<char *>(ntp + 4), "pool.example");
        KQRv_SetDevConfig(g_shotLogin, 121, -1, ntp, 0, false);
    }

    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    wdconf::ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&ShotGet), nullptr, 1);
    ShotRunner runner;
    wdconf::SetConfModalRunner(&runner);

    {
        QWidget host;
        host.resize(640, 480);
        wdconf::UserManager users(&host, 130);
        users.resize(640, 480);
        users.slot_GetDevConfig(1);
        ShotSave(host, "users", 600, 440);
        runner.name = "adduser";
        runner.prepare = [](QDialog &d) {
            auto &dialog = static_cast<wdconf::UserManagerAddUser &>(d);
            dialog.Form().m_leUserName->setText(QStringLiteral("visitor"));
            dialog.Form().m_lePwd->setText(QStringLiteral("secret"));
        };
        users.Form().m_btnAddUser->click();
    }
    {
        QWidget host;
        host.resize(640, 480);
        wdconf::NetService services(&host, 48);
        services.resize(640, 480);
        services.slot_GetDevConfig(1);
        ShotSave(host, "services", 600, 440);
        const struct {
            const char *key;
            const char *name;
        } dialogs[] = {{"ConfigNet.RTSP", "rtsp"}, {"ConfigNet.NtpConfig", "ntp"}, {"ConfigNet.IPSetting", "ipfilter"}};
        for (const auto &d : dialogs) {
            runner.name = d.name;
            runner.prepare = nullptr;
            if (QString(d.name) == QLatin1String("ipfilter"))
                runner.prepare = [](QDialog &dlg) {
                    auto &filter = static_cast<wdconf::NetServiceIPFilter &>(dlg);
                    filter.SetEnable(true);
                    filter.ui.m_iplineEdit->setText(QStringLiteral("192.168.1.20"));
                    filter.ui.m_addip_btn->click();
                };
            QListWidget *list = services.Form().m_service_list;
            QListWidgetItem *item = nullptr;
            for (int i = 0; i < list->count() && !item; ++i)
                if (list->item(i)->type() >= 0 && list->item(i)->text().size() > 0 &&
                    wdconf::CMultiLanguage::ConvertString(QLatin1String(d.key)) == list->item(i)->text())
                    item = list->item(i);
            if (!item) {
                std::fprintf(stderr, "accountshot: no entry %s\n", d.key);
                g_shotFailed = true;
                continue;
            }
            services.slot_item_dbclicked(item);
        }
    }
    wdconf::SetConfModalRunner(nullptr);
    wdconf::ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
    KQRv_Logout(g_shotLogin);
    KQRv_UnInitSDK();
    return g_shotFailed ? 1 : 0;
}
