// configshot OUTDIR: the configuration window for a device offering every
// ability, its system configuration group open and the first button's
// checked face, written to OUTDIR/window.png. Fails when the picture is
// missing, too small or of one colour.
#include "Configure.h"

#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "LeftCenterBase.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

int ShotGet(long code, int channel, void *, void *output, unsigned long, unsigned long)
{
    if (code == 0) {
        const int summary[9] = {8, 4, 2, 0, 0, 0, 0, 0, 0};
        std::memcpy(output, summary, sizeof summary);
    } else if (code == 110 && channel == 0) {
        std::memset(output, 1, 10);
    }
    return 0;
}

bool ShotHasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: configshot OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);

    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    QWidget host;
    host.resize(760, 520);
    Configure_Init(&host);
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&ShotGet), nullptr, 1);
    Configure_Refresh();
    QRect where(0, 0, 760, 520);
    Configure_MoveWindow(&where, true);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;

    wdconf::ConfigureWidget *window = wdconf::g_configWidget;
    QTest::mousePress(window->Group(wdconf::CConfElasticWnd::ElasticSystemCfg)->titleWidget(), Qt::LeftButton);
    if (QWidget *button = wdconf::CLeftCenterBase::RegisteredButton(41))
        static_cast<wdconf::CQonToolButton *>(button)->setChecked(true);
    QApplication::processEvents();

    const QImage image = host.grab().toImage();
    const QString file = outDir + QStringLiteral("/window.png");
    if (!image.save(file)) {
        std::fprintf(stderr, "configshot: cannot write %s\n", qPrintable(file));
        return 1;
    }
    const QImage written(file);
    if (written.width() < 700 || written.height() < 480 || !ShotHasContent(written)) {
        std::fprintf(stderr, "configshot: %s is too small or blank\n", qPrintable(file));
        return 1;
    }
    std::printf("%s\n", qPrintable(file));
    Configure_UnInit();
    return 0;
}
