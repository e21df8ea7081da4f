// Opening the motion detection page on "all" (a 285,712-byte record read
// and shown) and the record schedule page on all channels (64 records of
// 1,360 bytes), as the navigation button opens them, and saving the 64
// records, over a host that copies each record as the device plug-in does.
// Message boxes are answered at once.
#include "ConfigureBase.h"
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "MotionCfgWidget.h"
#include "RecordManagerWidget.h"

#include "Configure.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times reopening two configuration pages and saving one of them against a device held in memory.
// Each benchmark installs BenchBoxes, then BenchOpenOnAll registers the BenchHost callbacks, opens
// the page and moves its channel list to the last entry; the timed loop starts only after that.
// The host's address travels as the callbacks' user value, so the host must stay alive as long as
// they can be called.
struct BenchHost {
    std::vector<unsigned char> motion = std::vector<unsigned char>(wdconf::kMotionRecordBytes, 1);
    std::vector<unsigned char> schedule = std::vector<unsigned char>(wdconf::kRecordScheduleBytes, 1);
    int pageGets = 0; // reads of all entries of the page's code

    // Returns 0 for each code, but only 0, 110, 62 and 101 write to the output; for other codes
    // the caller's buffer keeps what it held. Reads of a single channel are not counted.
    static int Get(long code, int channel, void *, void *output, unsigned long user, unsigned long)
    {
        auto *host = reinterpret_cast<BenchHost *>(user);
        if ((code == 62 || code == 101) && channel == -1)
            ++host->pageGets;
        if (code == 0) {
            const int summary[9] = {32, 16, 16, 0, 0, 0, 0, 0, 0};
            std::memcpy(output, summary, sizeof summary);
        } else if (code == 110) {
            std::memset(output, 1, 10);
        } else if (code == 62) {
            std::memcpy(output, host->motion.data(), host->motion.size());
        } else if (code == 101) {
            std::memcpy(output, host->schedule.data(), host->schedule.size());
        }
        return 0;
    }
    // Only code 101 is kept, so a later read returns the saved schedule; a record under another
    // code is accepted and dropped.
    static int Set(long code, int, void *record, unsigned long user, unsigned long)
    {
        auto *host = reinterpret_cast<BenchHost *>(user);
        if (code == 101)
            std::memcpy(host->schedule.data(), record, host->schedule.size());
        return 0;
    }
};

// Returns the value of QDialog::Accepted without showing the dialog, so no benchmark waits for a
// user.
struct BenchBoxes : wdconf::IConfModalRunner {
    int Exec(QDialog &) override { return 1; }
};

// A window over the host with the page of code built and set on its
// all-channels entry.
template <typename Page>
Page *BenchOpenOnAll(BenchHost &host, QWidget &parent, int code, const char *selector)
{
    Configure_Init(&parent);
    // The callbacks go in before the refresh and the click, so that whatever these two read comes
    // from the host.
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&BenchHost::Get), reinterpret_cast<void *>(&BenchHost::Set),
                              reinterpret_cast<unsigned long>(&host));
    Configure_Refresh();
    wdconf::g_configWidget->slot_CfgBtnClicked(code);
    auto *page = dynamic_cast<Page *>(wdconf::g_configWidget->Page(code));
    // The cast gives null both for a missing page and for one of another type; callers then skip
    // the benchmark.
    if (!page)
        return nullptr;
    auto *list = page->template findChild<QComboBox *>(QLatin1String(selector));
    list->setCurrentIndex(list->count() - 1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to reach the slots connected to it.
    emit list->activated(list->count() - 1);
    return page;
}

void BM_MotionPageOpenOnAll(benchmark::State &state)
{
    BenchHost host;
    BenchBoxes boxes;
    wdconf::SetConfModalRunner(&boxes);
    QWidget parent;
    if (!BenchOpenOnAll<wdconf::CMotionCfgWidget>(host, parent, 62, "m_cmbChannel")) {
        state.SkipWithError("no motion page");
        return;
    }
    // Opening the page and choosing the last entry may already have read everything; those reads
    // are subtracted below.
    const int before = host.pageGets;
    for (auto _ : state)
        wdconf::g_configWidget->slot_CfgBtnClicked(62);
    // A total for the run, not a mean: with 50 iterations, one read per click shows as 50.
    state.counters["reads_of_all"] = host.pageGets - before;
    Configure_UnInit();
    wdconf::SetConfModalRunner(nullptr);
}
BENCHMARK(BM_MotionPageOpenOnAll)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RecordSchedulePageOpenOnAll(benchmark::State &state)
{
    BenchHost host;
    BenchBoxes boxes;
    wdconf::SetConfModalRunner(&boxes);
    QWidget parent;
    if (!BenchOpenOnAll<wdconf::CRecordManagerWidget>(host, parent, 101, "m_cmbChannel")) {
        state.SkipWithError("no record schedule page");
        return;
    }
    const int before = host.pageGets;
    for (auto _ : state)
        wdconf::g_configWidget->slot_CfgBtnClicked(101);
    state.counters["reads_of_all"] = host.pageGets - before;
    // The modal runner is removed only after this, so a box raised during teardown is still
    // answered.
    Configure_UnInit();
    wdconf::SetConfModalRunner(nullptr);
}
BENCHMARK(BM_RecordSchedulePageOpenOnAll)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RecordScheduleSaveAllChannels(benchmark::State &state)
{
    BenchHost host;
    BenchBoxes boxes;
    wdconf::SetConfModalRunner(&boxes);
    QWidget parent;
    auto *page = BenchOpenOnAll<wdconf::CRecordManagerWidget>(host, parent, 101, "m_cmbChannel");
    if (!page) {
        state.SkipWithError("no record schedule page");
        return;
    }
    // Valid sections: the host's pattern is no schedule a save accepts.
    for (int k = 0; k < wdconf::kRecordShownSections; ++k)
        for (auto *edit : page->Section(k).times)
            edit->setText(QStringLiteral("0"));
    for (auto _ : state)
        page->slot_SetDevConfig();
    // Checked outside the loop, so that the check is not timed and a refused save is not reported
    // as a quick one.
    if (page->LastResult() != 0)
        state.SkipWithError("the save was refused");
    Configure_UnInit();
    wdconf::SetConfModalRunner(nullptr);
}
BENCHMARK(BM_RecordScheduleSaveAllChannels)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
