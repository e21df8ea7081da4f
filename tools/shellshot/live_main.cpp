// liveshot: writes <folder>/live_grid.png, the main window on its live page
// with a 4-pane grid showing four channels of the device simulator, and
// checks its size, that each of the four panes shows video and that the
// device tree's font has every character of the channel names; then
// <folder>/live_fullscreen.png, the same page in full screen. Exit code 0
// when the pictures are good. Run it on a real screen server (the live_grid_shot
// target uses a 1920x1080 virtual one).
#include "DeviceTreeWidget.h"
#include "DisplayWidget.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "MediaFixtures.h"
#include "MyFilterTreeView.h"
#include "PageAudit.h"
#include "QMyTreeWidget.h"
#include "RTMonitorOption.h"
#include "ShellShot.h"
#include "TestPattern.h"


#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QTreeWidgetItemIterator>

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

// Whether the font of each channel item of the device tree has every
// character of its name; the simulator's names are Chinese, and a missing
// glyph shows as a box.
bool TreeChannelNamesRender(const CMainWidget &window)
{
    const CDeviceTreeWidget *tree = window.RtMonitorOption()->DeviceTree();
    bool good = true;
    int channels = 0;
    for (QTreeWidgetItemIterator it(tree->ItemTree()); *it; ++it) {
        const TreeNode_Info *node = tree->Node(*it);
        if (!node || node->kind != CDeviceTreeWidget::kChannel)
            continue;
        ++channels;
        const QModelIndex index = tree->ViewIndex(*it);
        QFont font = tree->View()->font();
        const QVariant own = index.data(Qt::FontRole);
        if (own.isValid())
            font = qvariant_cast<QFont>(own).resolve(font);
        const QFontMetrics metrics(font);
        const QString name = index.data(Qt::DisplayRole).toString();
        QStringList missing;
        for (const uint c : name.toUcs4())
            if (!metrics.inFontUcs4(c))
                missing << QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
        if (!missing.isEmpty()) {
            std::cerr << "liveshot: the device tree's font (" << QFontInfo(font).family().toStdString()
                      << ") has no glyph for " << missing.join(QLatin1Char(' ')).toStdString()
                      << " of the channel \"" << name.toStdString()
                      << "\"; no installed font draws it (scripts/setup installs one)\n";
            good = false;
        }
    }
    if (channels != kPanes) {
        std::cerr << "liveshot: the device tree shows " << channels << " channels, expected " << kPanes << '\n';
        good = false;
    }
    return good;
}

// Whether each pane shows video in the picture as written, not only in its
// own buffer.
bool PanesShowVideoIn(const QImage &shot, CMainWidget &window)
{
    bool good = true;
    for (int n = 0; n < kPanes; ++n) {
        QWidget *pane = window.DisplayWidget()->GetHWND(n);
        const qreal scale = shot.devicePixelRatio();
        const QRect area((QPointF(pane->mapTo(&window, QPoint(0, 0))) * scale).toPoint(), pane->size() * scale);
        if (!wdtest::ShowsTestPattern(shot.copy(area))) {
            std::cerr << "liveshot: pane " << n << " is blank in the picture\n";
            good = false;
        }
    }
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "liveshot", "shell");
    if (!tool.Started())
        return 1;
    const QString path = tool.Out() + QStringLiteral("/live_grid.png");
    const QString fullPath = tool.Out() + QStringLiteral("/live_fullscreen.png");
    bool good = true;
    {
        CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4", "--stream",
                                         wdtest::FixturePath("vcif_mulaw_B.frm")});
        if (!stage.Start(kWindow.width(), kWindow.height()))
            return tool.Fail(stage.Error().toStdString());
        stage.OpenPanes(kPanes);
        if (!CLiveStage::WaitUntil([&] { return AllPanesShowVideo(stage); }, 60000)) {
            std::cerr << "liveshot: the panes show no video\n";
            good = false;
        }
        CMainWidget &window = *stage.Window();
        if (!TreeChannelNamesRender(window))
            good = false;
        // The panes' titles as laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage shot = window.grab().toImage();
        if (shot.size() != window.size() * shot.devicePixelRatio() || window.size() != kWindow) {
            std::cerr << "liveshot: the picture is " << shot.width() << "x" << shot.height() << ", the window "
                      << window.width() << "x" << window.height() << '\n';
            good = false;
        }
        good = PanesShowVideoIn(shot, window) && good;
        if (!shot.save(path)) {
            std::cerr << "liveshot: cannot write " << path.toStdString() << '\n';
            good = false;
        }
        good = pageaudit::Report(window, QStringLiteral("live page")) && good;

        // Full screen: the window covers the screen, the tab row and the
        // side area hidden, and the panes grow with it.
        window.SetFullScreen(true);
        const QSize screen = window.screen()->geometry().size();
        if (!CLiveStage::WaitUntil([&] { return window.size() == screen && AllPanesShowVideo(stage); }, 60000)) {
            std::cerr << "liveshot: in full screen the window is " << window.width() << "x" << window.height()
                      << ", the screen " << screen.width() << "x" << screen.height() << '\n';
            good = false;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage full = window.grab().toImage();
        good = PanesShowVideoIn(full, window) && good;
        if (!full.save(fullPath)) {
            std::cerr << "liveshot: cannot write " << fullPath.toStdString() << '\n';
            good = false;
        }
        good = pageaudit::Report(window, QStringLiteral("live page in full screen")) && good;
        window.SetFullScreen(false);
    }
    return tool.Finish(good);
}
