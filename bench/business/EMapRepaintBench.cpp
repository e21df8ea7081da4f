// How long the e-map view takes to repaint a 4000 x 3000 map with 500 hot
// spots, 100 of them blinking, at zoom 50 (the picture's own size) and 80.
// Each iteration advances every blinking hot spot by one blink step (as its
// timer does every 400 ms) and repaints the view's viewport at once.
#include "DataCenter.h"
#include "FixedText.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "QtBenchMain.h"
#include "ShellStage.h"
#include "StoredDevice.h"
#include "ui_ContralPanel.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times the channels this gives 100 x 5 = 500 hot spots. kBenchBlinking must not exceed that
// product, or the step computed from them becomes 0 and the modulo divides by zero.
constexpr int kBenchDevices = 100;
constexpr int kBenchChannelsEach = 5;
constexpr int kBenchBlinking = 100;
constexpr int kBenchMapId = 10001;

// Built in a fixed order: devices in the store, the map picture, the map document, then the view
// that shows them. An early return leaves ok false, which the benchmark checks before it touches
// the view. view is declared after file and userDir, so it is destroyed before them; blinking does
// not own its items.
struct EmapBenchStage
{
    CShellStage stage{QStringLiteral(WD_STAGE_ROOT)};
    QTemporaryDir userDir;
    CMapInfoFile file;
    std::unique_ptr<CMapView> view;
    std::vector<CMapLabelItem *> blinking;
    bool ok = false;

    EmapBenchStage()
    {
        if (!stage.IsValid() || !userDir.isValid())
            return;
        CDataCenter *store = CDataCenter::Instance();
        store->m_userDir = userDir.path();
        for (int d = 1; d <= kBenchDevices; ++d)
            wdtest::StoredDevice(d)
                .Group(1)
                .Name(QByteArray("Camera ") + QByteArray::number(d))
                .Address("127.0.0.1")
                .Port(10000 + d)
                .Type(1)
                .Channels(kBenchChannelsEach)
                .Store();
        QDir().mkpath(userDir.path() + QStringLiteral("/maps"));
        QImage plan(4000, 3000, QImage::Format_RGB32);
        plan.fill(QColor(236, 232, 222));
        QPainter painter(&plan);
        painter.setPen(QPen(QColor(60, 60, 70), 6));
        for (int x = 0; x < 4000; x += 250)
            painter.drawLine(x, 0, x, 3000);
        for (int y = 0; y < 3000; y += 250)
            painter.drawLine(0, y, 4000, y);
        // Ended by hand because the painter would otherwise stay active on the image until the
        // constructor returns, past the save.
        painter.end();
        if (!plan.save(userDir.path() + QStringLiteral("/maps/plan.png")))
            return;
        file.Load(CMapInfoFile::DefaultPath());
        file.AppendImg(kBenchMapId, QStringLiteral("Plant"), QStringLiteral("plan.png"), QString());
        tinyxml2::XMLElement *scene = file.AppendScene(kBenchMapId);
        for (int d = 1; d <= kBenchDevices; ++d) {
            for (int c = 0; c < kBenchChannelsEach; ++c) {
                // The element has to come from the document that holds scene, since tinyxml2
                // refuses to insert a node of another document.
                tinyxml2::XMLElement *spot = file.Document().NewElement("IDEV");
                spot->SetAttribute("id", d);
                spot->SetAttribute("channel", c);
                spot->SetAttribute("channelType", 1);
                // Twenty devices to a row, five rows: device 1, channel 0 lies at (80, 60) and
                // device 100, channel 4 at (3865, 2820), inside the 4000 x 3000 picture.
                spot->SetAttribute("posx", 80 + ((d - 1) % 20) * 195 + c * 20);
                spot->SetAttribute("posy", 60 + ((d - 1) / 20) * 580 + c * 110);
                scene->InsertEndChild(spot);
            }
        }
        view = std::make_unique<CMapView>(false);
        view->resize(1600, 900);
        view->show();
        view->initView(file.MapInfo(), file.ImgInfo());
        view->setMapScene(kBenchMapId);
        CMapScene *shown = view->currentScene();
        if (!shown || shown->getItems()->size() != kBenchDevices * kBenchChannelsEach)
            return;
        // Every fifth hot spot blinks, spread over the whole map.
        int n = 0;
        for (QGraphicsWidget *item : *shown->getItems()) {
            // 500 / 100 = 5, so items 0, 5, 10 up to 495 are started, 100 in all.
            if (n++ % (kBenchDevices * kBenchChannelsEach / kBenchBlinking) == 0) {
                auto *spot = static_cast<CMapLabelItem *>(item);
                spot->start();
                blinking.push_back(spot);
            }
        }
        QApplication::processEvents();
        ok = true;
    }
};

// Null until EmapStage() has run, so a run that leaves this benchmark out does not build the stage
// just to close its view.
EmapBenchStage *g_stage = nullptr;

EmapBenchStage &EmapStage()
{
    // Built on the first call and shared by both zoom runs; a stage that failed is not tried
    // again.
    static EmapBenchStage stage;
    g_stage = &stage;
    return stage;
}

// The view is a widget: it goes while the application object lives.
const benchmain::AtEnd g_closeView([] {
    if (g_stage)
        g_stage->view.reset();
});

void BM_EmapRepaint(benchmark::State &state)
{
    EmapBenchStage &stage = EmapStage();
    if (!stage.ok) {
        state.SkipWithError("the e-map stage could not be built");
        return;
    }
    // Zoom, centring on the middle of the map and a first repaint happen before the loop, so their
    // cost stays out of the measured time.
    stage.view->panelUi()->slider->setValue(static_cast<int>(state.range(0)));
    stage.view->centerOn(2000, 1500);
    stage.view->viewport()->repaint();
    for (auto _ : state) {
        for (CMapLabelItem *spot : stage.blinking) {
            // sendEvent handles the tick before it returns, so the event can live on the stack and
            // no iteration waits for a real timer. One iteration is thus 100 ticks and one
            // repaint, which also runs at once, where update() would leave it to the event loop.
            QTimerEvent tick(spot->blinkTimerId());
            QCoreApplication::sendEvent(spot, &tick);
        }
        stage.view->viewport()->repaint();
    }
    state.counters["hot_spots"] = static_cast<double>(stage.view->currentScene()->getItems()->size());
    state.counters["blinking"] = static_cast<double>(stage.blinking.size());
}
BENCHMARK(BM_EmapRepaint)->Arg(50)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
