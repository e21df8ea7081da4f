// Start-up of the user interface on a copy of the staged tree (offscreen):
// from an application object to the login dialog shown, and from the login
// (password check and loading the operator's files) to the main window shown
// with the logic engine started.
#include "DataCenter.h"
#include "LanguageManage.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "ShellStage.h"

#include <QApplication>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

void WaitExposed(QWidget &widget)
{
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

CShellStage &Stage()
{
    static CShellStage stage(QStringLiteral(WD_STAGE_ROOT));
    return stage;
}

void BM_LaunchToLoginDialog(benchmark::State &state)
{
    if (!Stage().IsValid()) {
        state.SkipWithError("no staged tree");
        return;
    }
    for (auto _ : state) {
        LoginDialog dialog;
        dialog.show();
        WaitExposed(dialog);
    }
}
BENCHMARK(BM_LaunchToLoginDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoginToMainWindow(benchmark::State &state)
{
    if (!Stage().IsValid()) {
        state.SkipWithError("no staged tree");
        return;
    }
    static auto *language = new CLanguageManage(qApp);
    for (auto _ : state) {
        if (CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), Stage().Password()) != 0) {
            state.SkipWithError("login refused");
            return;
        }
        auto window = std::make_unique<CMainWidget>(language);
        window->show();
        WaitExposed(*window);
        state.PauseTiming();
        // The window's teardown (logic stop) is not start-up.
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
