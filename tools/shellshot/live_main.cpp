// liveshot: writes <folder>/live_grid.png, the main window on its live page
// with a 4-pane grid showing four channels of the device simulator, and
// checks its size and that each of the four panes shows video. Exit code 0
// when the picture is good. Run it on a real screen server (the live_grid_shot
// target uses a 1920x1080 virtual one).
#include "AppPaths.h"
#include "DisplayWidget.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "TestPattern.h"

#include <QApplication>
#include <QDir>

#include <iostream>

namespace {

constexpr int kPanes = 4;
constexpr QSize kWindow(1280, 800);

bool AllPanesShowVideo(const CLiveStage &stage)
{
    for (int n = 0; n < kPanes; ++n)
        if (!wdtest::ShowsTestPattern(stage.PaneImage(n)))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString staged = QDir(CAppPaths::AppDir()).absoluteFilePath(QStringLiteral(".."));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : staged + QStringLiteral("/shell");
    const QString path = out + QStringLiteral("/live_grid.png");
    if (!QDir().mkpath(out)) {
        std::cerr << "liveshot: cannot make " << out.toStdString() << '\n';
        return 1;
    }
    bool good = true;
    {
        CLiveStage stage(staged, {"--device", "dvr1", "--channels", "4", "--stream",
                                  wdtest::FixturePath("vcif_mulaw_B.frm")});
        if (!stage.Start(kWindow.width(), kWindow.height())) {
            std::cerr << "liveshot: " << stage.Error().toStdString() << '\n';
            return 1;
        }
        stage.OpenPanes(kPanes);
        if (!CLiveStage::WaitUntil([&] { return AllPanesShowVideo(stage); }, 60000)) {
            std::cerr << "liveshot: the panes show no video\n";
            good = false;
        }
        CMainWidget &window = *stage.Window();
        const QImage shot = window.grab().toImage();
        if (shot.size() != window.size() || window.size() != kWindow) {
            std::cerr << "liveshot: the picture is " << shot.width() << "x" << shot.height() << ", the window "
                      << window.width() << "x" << window.height() << '\n';
            good = false;
        }
        // Each pane as the written picture shows it.
        for (int n = 0; n < kPanes; ++n) {
            QWidget *pane = window.DisplayWidget()->GetHWND(n);
            const QRect area(pane->mapTo(&window, QPoint(0, 0)), pane->size());
            if (!wdtest::ShowsTestPattern(shot.copy(area))) {
                std::cerr << "liveshot: pane " << n << " is blank in the picture\n";
                good = false;
            }
        }
        if (!shot.save(path)) {
            std::cerr << "liveshot: cannot write " << path.toStdString() << '\n';
            good = false;
        }
    }
    std::cout << "liveshot: " << (good ? "wrote " : "failed ") << path.toStdString() << '\n';
    return good ? 0 : 1;
}
