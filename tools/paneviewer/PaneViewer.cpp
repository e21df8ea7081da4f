// paneviewer: four video panes of the library on a 2 x 2 surface, showing a
// fixture picture the way the renderer hands pictures over (rows of
// width x 3 bytes in a buffer of its own), for a look by eye or a
// screenshot.
//
//   paneviewer [--kind live|alarm|playback] [--picture <file>] [--screenshot <file.png>]
//
// Pane 1 shows the picture, pane 2 the picture one column narrower (a width
// that is no multiple of 4), pane 3 a message, pane 4 nothing. Pane 1 steers
// PTZ with the mouse, pane 2 selects regions; what they report is printed.

#include "AlarmWidget.h"
#include "MonitorWidget.h"
#include "MyLabel.h"
#include "PlaybackWidget.h"
#include "SubWidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Copies width columns of picture into a buffer of rows of exactly width x 3
// bytes, freed when the last copy of the returned image goes.
QImage RendererBuffer(const QImage &picture, int width)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const int height = rgb.height();
    auto *buffer = new uchar[static_cast<size_t>(width) * height * 3];
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * width * 3, rgb.constScanLine(y),
                    static_cast<size_t>(width) * 3);
    return QImage(
        buffer, width, height, width * 3, QImage::Format_RGB888,
        [](void *data) { delete[] static_cast<uchar *>(data); }, buffer);
}

CVideoWidget *MakePane(const QString &kind, QWidget *parent, int index)
{
    if (kind == QLatin1String("alarm"))
        return new CAlarmWidget(parent, index);
    if (kind == QLatin1String("playback"))
        return new CPlaybackWidget(parent, index);
    return new CMonitorWidget(parent, index);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Four video panes with a fixture picture."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("kind"), QStringLiteral("live, alarm or playback panes."),
                      QStringLiteral("kind"), QStringLiteral("live")});
    parser.addOption({QStringLiteral("picture"), QStringLiteral("The picture to show."),
                      QStringLiteral("file"), QStringLiteral(WD_DEFAULT_PICTURE)});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Write the window as PNG and quit."),
                      QStringLiteral("file")});
    parser.process(app);

    const QImage picture(parser.value(QStringLiteral("picture")));
    if (picture.isNull() || picture.width() < 2) {
        std::fprintf(stderr, "paneviewer: cannot read %s\n",
                     qPrintable(parser.value(QStringLiteral("picture"))));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("paneviewer"));
    window.setStyleSheet(QStringLiteral("QWidget#paneviewer{background-color:rgb(32,35,41);}"));
    window.setObjectName(QStringLiteral("paneviewer"));
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    std::vector<CVideoWidget *> panes;
    for (int i = 0; i < 4; ++i) {
        CVideoWidget *pane = MakePane(parser.value(QStringLiteral("kind")), &window, i);
        grid->addWidget(pane, i / 2, i % 2);
        panes.push_back(pane);
    }

    // The active pane follows presses, as the container will do.
    auto activate = [&panes](int index) {
        for (CVideoWidget *pane : panes)
            pane->OnActive(pane->GetWndIndex() == index);
    };
    for (CVideoWidget *pane : panes) {
        QObject::connect(pane, &CVideoWidget::sig_activWnd, activate);
        QObject::connect(pane, &CVideoWidget::sig_sendPtzCommand, [](int index, int command, int type) {
            std::printf("pane %d: PTZ command %d %s\n", index, command, type == 0 ? "start" : "stop");
            std::fflush(stdout);
        });
        QObject::connect(
            pane->GetSubWidget(), &QSubWidget::sig_selectRegion, [](int index, QPoint a, QPoint b) {
                std::printf("pane %d: region (%d, %d) to (%d, %d)\n", index, a.x(), a.y(), b.x(), b.y());
                std::fflush(stdout);
            });
        QObject::connect(pane, &CVideoWidget::sig_OnBtnClick, [](int index, Btn_type_EX type) {
            std::printf("pane %d: button %d\n", index, type);
            std::fflush(stdout);
        });
    }

    const QString size = QStringLiteral(" %1 x %2").arg(picture.width()).arg(picture.height());
    panes[0]->GetSubWidget()->GetLabel()->slot_BufferChange(RendererBuffer(picture, picture.width()));
    panes[0]->SetWndMessage(WND_MSG_TITLE, 0, QStringLiteral("Camera 1 -") + size);
    panes[0]->SetWndMessage(WND_MSG_TITLE_SUFFIX, 0, QStringLiteral(" (PTZ)"));
    panes[0]->SetFunctionParam(1);
    panes[1]->GetSubWidget()->GetLabel()->slot_BufferChange(RendererBuffer(picture, picture.width() - 1));
    panes[1]->SetWndMessage(
        WND_MSG_TITLE, 0,
        QStringLiteral("Camera 2 - %1 x %2 (region)").arg(picture.width() - 1).arg(picture.height()));
    panes[1]->SetFunctionParam(2);
    panes[2]->SetWndMessage(WND_MSG_TITLE, 0, QStringLiteral("Camera 3"));
    panes[2]->SetWndMessage(WND_MSG_TEXT, 0, QStringLiteral("The device is not online."));
    panes[3]->SetWndMessage(WND_MSG_TITLE, 0, QStringLiteral("Camera 4"));
    for (CVideoWidget *pane : panes)
        pane->SetWndMessage(WND_MSG_SPEED, 2048, QString());
    activate(0);

    window.resize(800, 640);
    window.show();

    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    if (screenshot.isEmpty())
        return app.exec();
    int result = 0;
    QTimer::singleShot(0, &window, [&] {
        if (!window.grab().save(screenshot, "PNG")) {
            std::fprintf(stderr, "paneviewer: cannot write %s\n", qPrintable(screenshot));
            result = 1;
        }
        app.quit();
    });
    app.exec();
    return result;
}
