// The network decode page switching between two digital channels of a
// simulated recorder (8 channels, 4 digital), through the device plug-in and
// libLinkCore: each switch reads the whole 274,952-byte record, shows the
// channel and rebuilds its device list.
#include "Configure.h"

#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "DecodeCfgWidget.h"
#include "DevSimProcess.h"
#include "KQSDK.h"
#include "LeftCenterBase.h"
#include "ui_DecodeCfgWidget.h"

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Globals because BenchGet is a plain function with no parameter for its caller's state; the login
// fills both before it is registered.
int64_t g_benchLogin = 0;
_Out_DevInfo g_benchInfo{};

// Code 0 is answered from the login's device info without asking the recorder; any other code goes
// through the plug-in. Returns 0 on success, -1 on failure.
int BenchGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    if (code == 0) {
        const int32_t summary[9] = {g_benchInfo.channels, g_benchInfo.alarmInputs, g_benchInfo.alarmOutputs, 0,
                                    g_benchInfo.digitalChannels, 0, 0, 0, 0};
        std::memcpy(output, summary, sizeof summary);
        return 0;
    }
    return KQRv_GetDevConfig(g_benchLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

void BM_DecodeChannelSwitch(benchmark::State &state)
{
    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--channels", "8", "--digital", "4", "--type", "3"}) || !KQRv_InitSDK(7)) {
        state.SkipWithError("the simulator or the plug-in did not start");
        return;
    }
    g_benchLogin = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), DevSimProcess::kDefaultUser,
                                    DevSimProcess::kDefaultPassword, &g_benchInfo, 0);
    if (g_benchLogin == 0) {
        state.SkipWithError("no login");
        KQRv_UnInitSDK();
        return;
    }
    QWidget host;
    Configure_Init(&host);
    // The cast to void * hides the signature from the compiler, so BenchGet's parameters must be
    // kept matching by hand.
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&BenchGet), nullptr, 1);
    Configure_Refresh();
    wdconf::ConfigureWidget *window = wdconf::g_configWidget;
    window->slot_CfgBtnClicked(49);
    auto *page = qobject_cast<wdconf::CDecodeCfgWidget *>(window->Page(49));
    if (!page) {
        state.SkipWithError("no decode page");
    } else {
        int index = 0;
        for (auto _ : state) {
            // Goes 1, 2, 1, 2, so each pass selects a different entry from the one before;
            // setCurrentIndex with an unchanged index would do nothing.
            index = index == 1 ? 2 : 1;
            page->Form().m_cmbDecChannel->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, the signal of a user's choice, so the slot
            // is called directly.
            page->slot_acitveChannel(index);
            benchmark::DoNotOptimize(page->GetCurLocalTourChl());
        }
        if (page->LastResult() != 0)
            state.SkipWithError("a read of the record failed");
        // One record per switch: 200 switches of 274,952 bytes count as 54,990,400.
        state.SetBytesProcessed(state.iterations() * int64_t(wdconf::kDigiRecordBytes));
    }
    // The pages go first, while the login that BenchGet reads through is still open; the plug-in
    // is shut down last.
    Configure_UnInit();
    KQRv_Logout(g_benchLogin);
    KQRv_UnInitSDK();
}
BENCHMARK(BM_DecodeChannelSwitch)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3);

} // namespace
