// From Enter in the login dialog to the main window shown (offscreen), as the
// program does it, on a copy of the staged tree whose administrator has 1 or
// 1,000 devices (at closed loopback ports), against the password hash alone
// (libcrypto's PBKDF2-HMAC-SHA256 at the program's rounds) in the same run,
// alternated. Beside the times, the GUI thread's longest stretch without
// running its event loop (a 5 ms heartbeat timer) from Enter to the dialog's
// answer, and how long building the main window and showing it took. A
// program, not a test: run
//   build/bench/shell_login_bench [devices, default 1] [rounds, default 5]
#include "DataCenter.h"
#include "FixedText.h"
#include "LanguageManage.h"
#include "LoginDialog.h"
#include "MainWidget.h"
#include "QtBenchMain.h"
#include "ShellStage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 310000;

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void WaitExposed(QWidget &widget)
{
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The administrator's device file with `devices` devices in one group.
bool StageDevices(const QString &password, int devices)
{
    CDataCenter *store = CDataCenter::Instance();
    if (store->LoginUser(QStringLiteral("admin"), password) != 0)
        return false;
    ORGINFO group;
    group.parentId = 1;
    FixedText::Copy(group.name, "bench");
    ORGINFO top;
    if (store->ReadFirstOrgInfo(top) == 0)
        group.parentId = top.id;
    if (store->AddOrgInfo(group) < 0)
        return false;
    for (int d = 0; d < devices; ++d) {
        _DEVICE_INFO info;
        info.groupId = group.id;
        FixedText::Copy(info.name, QByteArray("camera ") + QByteArray::number(d));
        FixedText::Copy(info.address, "127.0.0.1");
        // Nothing listens there: a device that tries to log in is refused at once.
        info.port = 1 + d;
        FixedText::Copy(info.userName, "admin");
        if (store->AddDevInfo(&info) <= 0)
            return false;
    }
    const bool saved = store->SoonSaveDevInfo() == 0;
    CDataCenter::UnInstance();
    return saved;
}

struct Login
{
    double wallMs = 0;          // Enter to the main window exposed
    double cpuMs = 0;
    double answerMs = 0;        // Enter to the dialog's acceptance
    double longestStallMs = 0;  // heartbeat's longest gap until the acceptance
    double buildMs = 0;         // the main window's constructor
    double buildCpuMs = 0;      // the same, GUI thread's CPU
    double showMs = 0;          // show() to exposed
};

bool EnterToMainWindow(CLanguageManage *language, const QString &password, Login *out)
{
    LoginDialog dialog;
    dialog.show();
    WaitExposed(dialog);
    dialog.findChild<QComboBox *>(QStringLiteral("m_usrCombo"))->setEditText(QStringLiteral("admin"));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"));
    field->setText(password);
    field->setFocus();

    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longest = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastBeat);
        lastBeat = now;
    });
    heartbeat.start(5);
    const double cpu0 = ProcessCpuMs();
    clock.start();
    QTest::keyClick(field, Qt::Key_Return);
    const qint64 answered = clock.nsecsElapsed();
    longest = std::max(longest, answered - lastBeat);
    heartbeat.stop();
    if (dialog.result() != QDialog::Accepted)
        return false;
    const double buildCpu0 = ThreadCpuMs();
    auto window = std::make_unique<CMainWidget>(language);
    const qint64 built = clock.nsecsElapsed();
    out->buildCpuMs = ThreadCpuMs() - buildCpu0;
    window->show();
    window->restorePreview();
    WaitExposed(*window);
    const qint64 shown = clock.nsecsElapsed();
    out->cpuMs = ProcessCpuMs() - cpu0;
    out->wallMs = shown / 1e6;
    out->answerMs = answered / 1e6;
    out->longestStallMs = longest / 1e6;
    out->buildMs = (built - answered) / 1e6;
    out->showMs = (shown - built) / 1e6;
    window.reset();
    CDataCenter::UnInstance();
    return true;
}

// The anchor: the same derivation the stored hash asks for, alone.
bool HashAlone(const QString &password, double *wallMs, double *cpuMs)
{
    const QByteArray secret = password.toUtf8();
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char key[32];
    QElapsedTimer clock;
    const double cpu0 = ProcessCpuMs();
    clock.start();
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()), salt, sizeof salt, kRounds,
                                     EVP_sha256(), sizeof key, key);
    *wallMs = clock.nsecsElapsed() / 1e6;
    *cpuMs = ProcessCpuMs() - cpu0;
    return ok == 1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    benchmain::OffscreenUnlessNamed();
    QApplication app(argc, argv);
    const int devices = argc > 1 ? std::max(0, std::atoi(argv[1])) : 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    CShellStage stage(QStringLiteral(WD_STAGE_ROOT));
    if (!stage.IsValid() || !StageDevices(stage.Password(), devices)) {
        std::fprintf(stderr, "cannot stage the tree\n");
        return 2;
    }
    auto *language = new CLanguageManage(&app);
    std::vector<double> hashWall, hashCpu, wall, cpu, ratio, cpuRatio, answer, stall, build, buildCpu, show;
    // One login first, as a warm-up of the file and font caches.
    Login login;
    if (!EnterToMainWindow(language, stage.Password(), &login)) {
        std::fprintf(stderr, "login refused\n");
        return 1;
    }
    for (int r = 0; r < rounds; ++r) {
        double w = 0, c = 0;
        if (!HashAlone(stage.Password(), &w, &c) || !EnterToMainWindow(language, stage.Password(), &login))
            return 1;
        hashWall.push_back(w);
        hashCpu.push_back(c);
        wall.push_back(login.wallMs);
        cpu.push_back(login.cpuMs);
        ratio.push_back(login.wallMs / w);
        cpuRatio.push_back(login.cpuMs / c);
        buildCpu.push_back(login.buildCpuMs);
        answer.push_back(login.answerMs);
        stall.push_back(login.longestStallMs);
        build.push_back(login.buildMs);
        show.push_back(login.showMs);
        std::printf("round %d: hash %.0f ms (cpu %.0f); enter to main window %.0f ms (cpu %.0f), ratio %.2f "
                    "(cpu %.2f); answer %.0f ms, longest stall %.0f ms; build %.0f ms (cpu %.0f), show %.0f ms\n",
                    r + 1, w, c, login.wallMs, login.cpuMs, login.wallMs / w, login.cpuMs / c, login.answerMs,
                    login.longestStallMs, login.buildMs, login.buildCpuMs, login.showMs);
        std::fflush(stdout);
    }
    std::printf("median of %d, %d devices: hash alone %.0f ms (cpu %.0f); enter to main window %.0f ms (cpu %.0f); "
                "ratio %.2f (cpu %.2f); dialog's answer %.0f ms with its longest stall %.0f ms; main window built in "
                "%.0f ms (GUI thread cpu %.0f), shown in %.0f ms\n",
                rounds, devices, Median(hashWall), Median(hashCpu), Median(wall), Median(cpu), Median(ratio),
                Median(cpuRatio), Median(answer), Median(stall), Median(build), Median(buildCpu), Median(show));
    return 0;
}
