// paneviewer: four video panes of the library on a 2 x 2 surface, showing a
// fixture picture the way the renderer hands pictures over (rows of
// width x 3 bytes in a buffer of its own), for a look by eye or a
// screenshot.
//
//   paneviewer [--kind live|alarm|playback] [--picture <file>] [--screenshot <file.png>]
//   paneviewer --containers [--picture <file>] [--screenshot <file.png>]
//
// Pane 1 shows the picture, pane 2 the picture one column narrower (a width
// that is no multiple of 4), pane 3 a message, pane 4 nothing. Pane 1 steers
// PTZ with the mouse, pane 2 selects regions; what they report is printed.
//
// With --containers: a live container of 16 panes with its toolbar above a
// playback container of 4 panes with its toolbar and a day of recordings on
// the timeline; what the containers report is printed.

#include "AlarmWidget.h"
#include "MonitorWidget.h"
#include "viewpane/MultiLanguage.h"
#include "viewpane/MyLabel.h"
#include "PlaybackWidget.h"
#include "SubWidget.h"
#include "UiFont.h"
#include "ViewPane.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <functional>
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

int Show(QApplication &app, QWidget &window, const QString &screenshot,
         const std::function<void()> &afterShown = {});

void Report(const char *what, int index, int value)
{
    std::printf("%s: pane %d, %d\n", what, index, value);
    std::fflush(stdout);
}

// The two containers as the live view and the playback page show them;
// returns what is done once they are laid out.
std::function<void()> BuildContainers(QWidget *window, const QImage &picture)
{
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // The toolbars translate their texts when they are built.
    CMultiLanguage::SetIniFileName(QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/../Language/English.ini"));
    auto *live = new CViewPane(window, WND_TYPE_LIVE, 64);
    live->SetShowWndNo(16);
    for (int i = 0; i < 16; ++i) {
        live->SetTitle(i, QStringLiteral("Camera %1").arg(i + 1));
        if (i % 5 == 3)
            live->SetMessage(i, QStringLiteral("The device is not online."));
        else if (i % 5 != 4)
            qobject_cast<QMyLabel *>(live->GetHWND(i))
                ->slot_BufferChange(RendererBuffer(picture, picture.width()));
    }
    live->SetActiveWnd(5);
    live->SetToolBtnEnable(true, true);
    live->SetWndBtnState(5, BTN_AUDIO, 1);
    live->SetVoiceValue(5, 6);
    layout->addWidget(live, 3);

    auto *playback = new CViewPane(window, WND_TYPE_PLAYBACK, 4);
    playback->SetShowWndNo(4);
    for (int i = 0; i < 2; ++i)
        qobject_cast<QMyLabel *>(playback->GetHWND(i))
            ->slot_BufferChange(RendererBuffer(picture, picture.width()));
    playback->SetSpeedInfo(0, 2048);
    // A day of recordings: schedule red, motion green, alarm blue.
    std::vector<unsigned int> day(86400, 0x80808080u);
    std::fill(day.begin() + 1 * 3600, day.begin() + 7 * 3600, 0xffd04040u);
    std::fill(day.begin() + 9 * 3600 + 1200, day.begin() + 10 * 3600, 0xff40c040u);
    std::fill(day.begin() + 13 * 3600, day.begin() + 19 * 3600 + 1800, 0xffd04040u);
    std::fill(day.begin() + 14 * 3600 + 600, day.begin() + 14 * 3600 + 1500, 0xff4060e0u);
    std::fill(day.begin() + 21 * 3600, day.begin() + 23 * 3600, 0xff40c040u);
    playback->SetTimerPeriod(day.data());
    playback->SetToolBtnEnable(true, true);
    playback->SetWndBtnState(0, BTN_PLAY_PAUSE, 1);
    layout->addWidget(playback, 2);

    for (CViewPane *view : {live, playback}) {
        QObject::connect(view, &CViewPane::sig_OnWndBtnClick,
                         [](int i, Btn_type_EX type) { Report("button", i, type); });
        QObject::connect(view, &CViewPane::sig_wndNumberChanged, [](int n) { Report("layout", -1, n); });
        QObject::connect(view, &CViewPane::sig_ChangeWnd, [](int from, int to) { Report("swap", from, to); });
        QObject::connect(view, &CViewPane::sig_VoiceChanged, [](int i, int v) { Report("volume", i, v); });
        QObject::connect(view, &CViewPane::sig_SliderMoved, [](int i, int v) { Report("progress", i, v); });
        QObject::connect(view, &CViewPane::sig_TimerSliderReleased, [playback](int i) {
            short h = 0, m = 0, s = 0, eh = 0, em = 0, es = 0;
            playback->GetSelectedTime(h, m, s, eh, em, es);
            Report("timeline", i, h * 3600 + m * 60 + s);
        });
    }
    // The timeline's thumbs take their places once laid out.
    return [playback] {
        short h = 14, m = 20, s = 0;
        playback->SetTimerSliderPose(h, m, s);
    };
}

} // namespace

int main(int argc, char **argv)
{
    UiFont::MatchFontsInEnglish();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Four video panes with a fixture picture."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("kind"), QStringLiteral("live, alarm or playback panes."),
                      QStringLiteral("kind"), QStringLiteral("live")});
    parser.addOption({QStringLiteral("picture"), QStringLiteral("The picture to show."),
                      QStringLiteral("file"), QStringLiteral(WD_DEFAULT_PICTURE)});
    parser.addOption({QStringLiteral("containers"),
                      QStringLiteral("A live and a playback container with their toolbars.")});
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
    if (parser.isSet(QStringLiteral("containers"))) {
        const std::function<void()> afterShown = BuildContainers(&window, picture);
        window.resize(1280, 1040);
        return Show(app, window, parser.value(QStringLiteral("screenshot")), afterShown);
    }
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
    return Show(app, window, parser.value(QStringLiteral("screenshot")));
}

namespace {

int Show(QApplication &app, QWidget &window, const QString &screenshot,
         const std::function<void()> &afterShown)
{
    window.show();
    auto layOut = [&] {
        if (!afterShown)
            return;
        window.grab();
        afterShown();
    };
    if (screenshot.isEmpty()) {
        QTimer::singleShot(0, &window, layOut);
        return app.exec();
    }
    int result = 0;
    QTimer::singleShot(0, &window, [&] {
        layOut();
        if (!window.grab().save(screenshot, "PNG")) {
            std::fprintf(stderr, "paneviewer: cannot write %s\n", qPrintable(screenshot));
            result = 1;
        }
        app.quit();
    });
    app.exec();
    return result;
}

} // namespace
