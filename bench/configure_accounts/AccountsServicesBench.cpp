// The device users page's refresh (a click on Refresh until the table is
// filled) and a Save of four changed network services (RTSP, UPnP, NTP, IP
// filter), each against the simulator through the plug-in on loopback.
#include "ConfigureWidget.h"
#include "DevSimProcess.h"
#include "ModalSeam.h"
#include "NetService.h"
#include "NetServiceIPFilter.h"
#include "NetServiceNtp.h"
#include "NetServiceRtsp.h"
#include "NetServiceUpnp.h"
#include "frame/TipsDlg.h"
#include "UserManager.h"
#include "ui_NetService.h"
#include "ui_NetServiceNtp.h"
#include "ui_NetServiceRtsp.h"
#include "ui_NetServiceUpnp.h"
#include "ui_UserManager.h"

#include <KQSDK.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Runs the users page and the network services page against a simulated device, with real requests
// going through the SDK. main starts the simulator, logs in, and installs the two callbacks and
// the modal runner before any benchmark builds a page. The login handle is shared through this
// global because the callbacks ignore their user value, so it must be set before the first page
// reads.
int64_t g_benchLogin = 0;

int BenchGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    // The SDK reports success as true, while the pages' callbacks report it as 0 and failure as
    // -1.
    return KQRv_GetDevConfig(g_benchLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

int BenchSet(long code, int channel, void *record, unsigned long, unsigned long length)
{
    return KQRv_SetDevConfig(g_benchLogin, code, channel, record, length, false) ? 0 : -1;
}

// Message boxes answered at once; each service dialog changes one thing and
// is accepted.
// The benchmark library runs each function more than once, on the same
// device: every run changes each service anew.
struct BenchRunner : wdconf::IConfModalRunner {
    // Lives as long as the runner in main, so the count carries on across benchmark runs and each
    // inserted address differs from the earlier ones.
    int m_added = 0;
    int Exec(QDialog &dialog) override
    {
        // Message boxes return here, before the search for a save button below, which the service
        // dialogs need to have.
        if (qobject_cast<wdconf::TipsDlg *>(&dialog))
            return 1;
        // Flips between two ports, so the value always differs from the one loaded: 8554 becomes
        // 8555, and anything else becomes 8554. The NTP period does the same with 17 and 18.
        if (auto *rtsp = qobject_cast<wdconf::NetServiceRtsp *>(&dialog))
            rtsp->ui->m_spinBox_Port->setValue(rtsp->ui->m_spinBox_Port->value() == 8554 ? 8555 : 8554);
        else if (auto *upnp = qobject_cast<wdconf::NetServiceUpnp *>(&dialog))
            upnp->ui->m_enable_checkbox->toggle();
        else if (auto *ntp = qobject_cast<wdconf::NetServiceNtp *>(&dialog))
            ntp->ui->m_interval_le->setText(ntp->m_cfg.updatePeriod == 17 ? QStringLiteral("18") : QStringLiteral("17"));
        else if (auto *filter = qobject_cast<wdconf::NetServiceIPFilter *>(&dialog))
            filter->InsertIp(0x0A0A0A0Au + static_cast<unsigned long>(++m_added), 0);
        // Clicking the dialog's own button runs its save handling, and the result tells the page
        // whether the dialog was accepted.
        dialog.findChild<QPushButton *>(QStringLiteral("m_save_btn"))->click();
        return dialog.result();
    }
};

void BM_UsersPageRefresh(benchmark::State &state)
{
    QWidget host;
    wdconf::UserManager page(&host, 130);
    for (auto _ : state) {
        page.Form().m_btnRefresh->click();
        // Three rows, one for each user that main gives the simulator. The loop runs no event
        // processing of its own between click and check, so the table must be filled when click
        // returns.
        if (page.Form().m_userinfo_list->rowCount() != 3)
            state.SkipWithError("the table was not filled");
    }
}
BENCHMARK(BM_UsersPageRefresh)->Unit(benchmark::kMillisecond);

void BM_SaveFourServices(benchmark::State &state)
{
    QWidget host;
    wdconf::NetService page(&host, 48);
    // Loads the configuration first, so that the dialogs opened below start from the device's
    // values.
    page.slot_GetDevConfig(1);
    QListWidget *list = page.Form().m_service_list;
    for (int i = 0; i < list->count(); ++i) {
        // The item's type carries the service index, so services are picked by it and not by their
        // row in the list.
        const int index = list->item(i)->type();
        if (index == 0 || index == 5 || index == 11 || index == 19)
            page.slot_item_dbclicked(list->item(i));
    }
    // Each service must be marked as changed before timing starts; otherwise the save would cover
    // fewer than four.
    for (int index : {0, 5, 11, 19})
        if (!page.Changed(index))
            state.SkipWithError(("service not marked: " + std::to_string(index)).c_str());
    for (auto _ : state)
        page.Form().m_btnSave->click();
}
BENCHMARK(BM_SaveFourServices)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--user", "admin:123456", "--user", "operator:op-pass", "--user",
                    "guard:guard-pass"})) {
        std::fprintf(stderr, "no simulator: %s\n", sim.LastError().c_str());
        return 1;
    }
    KQRv_InitSDK(7);
    _Out_DevInfo info{};
    // The port is asked of the running simulator, so the login has to follow a successful Start.
    g_benchLogin = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
    if (!g_benchLogin)
        return 1;
    wdconf::ConfigureWidget::SetCallbackFunc(reinterpret_cast<void *>(&BenchGet),
                                             reinterpret_cast<void *>(&BenchSet), 1);
    // Declared in main so that it outlives each benchmark; the pointer is cleared before it goes
    // out of scope.
    BenchRunner runner;
    wdconf::SetConfModalRunner(&runner);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wdconf::SetConfModalRunner(nullptr);
    // The callbacks are removed before logout, so that no page can use the handle once it is
    // closed.
    wdconf::ConfigureWidget::SetCallbackFunc(nullptr, nullptr, 0);
    KQRv_Logout(g_benchLogin);
    KQRv_UnInitSDK();
    return 0;
}
