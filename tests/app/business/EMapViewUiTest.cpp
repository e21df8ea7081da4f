// The e-map view and its navigator over a real document, real device-tree
// drags and real pictures, offscreen: zoom, pan, the navigator's geometry,
// drops, hot spots that keep their size, and how alarms blink.

#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "DeviceTreeRows.h"
#include "EMapDlg.h"
#include "EMapEditPage.h"
#include "EMapTestStore.h"
#include "FixedText.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyDeviceListModeModel.h"
#include "MyListWidgetItem.h"
#include "MyMimeData.h"
#include "Thumbnail.h"
#include "ui_ContralPanel.h"
#include "ui_EMapDlg.h"
#include "ui_EMapEditPage.h"
#include "UiHarness.h"

#include <QDir>
#include <QGraphicsWidget>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace emap_view_test {

using tinyxml2::XMLElement;

using emaptest::kGate; // 4 channels, 2 alarm inputs
using emaptest::kYard;
constexpr int kMapA = 10001; // 400 x 300
constexpr int kMapB = 10002; // 640 x 480
constexpr int kMapC = 10003; // 300 x 200
constexpr int kMapD = 10004; // made by a test that needs it
constexpr int kMapE = 10005; // made by a test that needs it

class EMapView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CDataCenter *store = CDataCenter::Instance();
        store->m_userDir = m_dir.path();
        emaptest::StoreSite();
        ASSERT_TRUE(emaptest::StoreMapDevices({kGate, kYard}));
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/maps")));
        Plan(QStringLiteral("a.png"), 400, 300);
        Plan(QStringLiteral("b.jpg"), 640, 480);
        Plan(QStringLiteral("c.bmp"), 300, 200);
        m_file.Load(CMapInfoFile::DefaultPath());
        m_file.AppendImg(kMapA, QStringLiteral("A"), QStringLiteral("a.png"), QString());
        m_file.AppendImg(kMapB, QStringLiteral("B"), QStringLiteral("b.jpg"), QString());
        m_file.AppendImg(kMapC, QStringLiteral("C"), QStringLiteral("c.bmp"), QString());
        for (int id : {kMapA, kMapB, kMapC})
            m_file.AppendScene(id);
    }

    void Plan(const QString &name, int width, int height)
    {
        QImage plan(width, height, QImage::Format_RGB32);
        plan.fill(QColor(40, 120, 120));
        ASSERT_TRUE(plan.save(m_dir.path() + QStringLiteral("/maps/") + name));
    }

    // A view of the document, 600 x 400, shown.
    void MakeView(bool editable, QSize size = QSize(600, 400))
    {
        m_view = std::make_unique<CMapView>(editable);
        m_view->resize(size);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->initView(m_file.MapInfo(), m_file.ImgInfo());
    }

    void Show(int mapId) { m_view->setMapScene(mapId); }

    CMapLabelItem *Place(int mapId, const char *idev, int x, int y)
    {
        CMapScene *scene = m_view->scenes().value(mapId);
        tinyxml2::XMLDocument scratch;
        EXPECT_EQ(scratch.Parse(idev), tinyxml2::XML_SUCCESS);
        XMLElement *element = scratch.FirstChildElement()->DeepClone(&m_file.Document())->ToElement();
        const int key = CMapInfoFile::HotSpotKey(element);
        EXPECT_TRUE(scene->setMapitem(element, x, y));
        return static_cast<CMapLabelItem *>(scene->getItems()->value(key));
    }

    void Wheel(int angle)
    {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, m_view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view->viewport(), &wheel);
    }

    QTemporaryDir m_dir;
    CMapInfoFile m_file;
    std::unique_ptr<CMapView> m_view;
};

TEST_F(EMapView, ZoomGoesThroughTheSliderInSteps)
{
    {
        // Without a map the slider moves but nothing scales.
        CMapView bare(true);
        bare.on_zoomLarger();
        EXPECT_EQ(bare.panelUi()->slider->value(), 51);
        EXPECT_EQ(bare.zoom(), 50);
        EXPECT_TRUE(bare.transform().isIdentity());
    }
    MakeView(true);
    Show(kMapA);
    struct Case
    {
        const char *what;
        std::function<void()> act;
        int zoom;
    };
    const Case cases[] = {
        {"zero", [this] { m_view->on_zoomChanged(0); }, 50},
        {"101", [this] { m_view->on_zoomChanged(101); }, 50},
        {"the current value", [this] { m_view->on_zoomChanged(50); }, 50},
        {"larger", [this] { m_view->on_zoomLarger(); }, 51},
        {"smaller", [this] { m_view->on_zoomSmaller(); }, 49},
        {"larger button", [this] { m_view->panelUi()->larger->click(); }, 51},
        {"a notch forward", [this] { Wheel(120); }, 49},
        {"half a notch forward", [this] { Wheel(60); }, 49},
        {"half a notch backward", [this] { Wheel(-60); }, 50},
        {"two notches backward", [this] { Wheel(-240); }, 52},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_view->panelUi()->slider->setValue(50);
        ASSERT_EQ(m_view->zoom(), 50);
        QSignalSpy zoomed(m_view.get(), &CMapView::zoomChanged);
        c.act();
        EXPECT_EQ(m_view->zoom(), c.zoom);
        EXPECT_NEAR(m_view->transform().m11(), std::pow(1.125, c.zoom - 50), 1e-9);
        EXPECT_NEAR(m_view->transform().m22(), std::pow(1.125, c.zoom - 50), 1e-9);
        EXPECT_EQ(zoomed.size(), c.zoom == 50 ? 0 : 1);
    }
}

// Where the view really is: the scene point in the middle of its viewport.
QPointF RealCentre(CMapView &view)
{
    return view.viewportTransform().inverted().map(
        QPointF(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0));
}

// The view stands on whole view pixels and the remembered centre on whole
// scene pixels: apart by less than the larger of the two.
double CentreSlack(CMapView &view)
{
    return std::max(0.5, 1.0 / view.transform().m11()) + 1e-6;
}

// Where the view's centre can be: on an axis where the map overflows the
// view, from half a view inside the map's first edge to half a view inside
// its last (the view scrolls over the map alone).
QPointF Reachable(CMapView &view, QPointF at)
{
    const QSizeF half = QSizeF(view.viewport()->size()) / 2.0 / view.transform().m11();
    const QRectF range = view.sceneRect();
    const auto clamp = [](double value, double first, double last) {
        return std::clamp(value, first, std::max(first, last));
    };
    return QPointF(clamp(at.x(), range.left() + half.width(), range.right() - half.width()),
                   clamp(at.y(), range.top() + half.height(), range.bottom() - half.height()));
}

// A scroll bar dragged to its first or last position.
void DragScrollBar(QScrollBar *bar, bool toLast)
{
    bar->setSliderDown(true);
    bar->setSliderPosition(toLast ? bar->maximum() : bar->minimum());
    bar->setSliderDown(false);
}

// The pan buttons, the navigator, the zoom, a resize, the scroll bar's arrow,
// the scroll bars dragged to their ends and the dragged map, in the viewer
// window and in the editor, on a map that fits the view, one larger than it,
// one that overflows it only vertically and a small one in a short view: the
// view goes where the map can go, the remembered centre and the navigator's
// frame go with the view, and on an axis where the map fits there is no
// scroll bar and the map stays in the middle. The frame shows the part the
// view shows, on each axis; a scroll bar at its end shows the map's edge at
// the view's edge and the frame at the navigator's edge. A hot spot beside a
// map zoomed in can be scrolled to, and its alarm shows it.
TEST_F(EMapView, PanningMovesTheRememberedCentre)
{
    Plan(QStringLiteral("b.jpg"), 2000, 1500); // map B larger than the views
    Plan(QStringLiteral("d.png"), 200, 3000);
    m_file.AppendImg(kMapD, QStringLiteral("D"), QStringLiteral("d.png"), QString());
    m_file.AppendScene(kMapD);
    // Map E: a camera 200 pixels left of and below the map, as an older
    // file or a drop beside a map that fits the view leaves it.
    Plan(QStringLiteral("e.png"), 640, 480);
    m_file.AppendImg(kMapE, QStringLiteral("E"), QStringLiteral("e.png"), QString());
    XMLElement *beside = m_file.Document().NewElement("IDEV");
    beside->SetAttribute("id", kGate);
    beside->SetAttribute("channel", 1);
    beside->SetAttribute("channelType", 1);
    beside->SetAttribute("posx", -200);
    beside->SetAttribute("posy", 480 + 200);
    m_file.AppendScene(kMapE)->InsertEndChild(beside);
    ASSERT_TRUE(m_file.Save());
    struct Window
    {
        const char *name;
        std::unique_ptr<QWidget> widget;
        std::function<void(int)> showMap;
        CMapView *view;
    };
    std::vector<Window> windows;
    {
        auto viewer = std::make_unique<CEMapDlg>();
        CEMapDlg *dlg = viewer.get();
        windows.push_back({"viewer", std::move(viewer),
                           [dlg](int id) {
                               QTreeWidget *tree = dlg->form()->m_structureTree;
                               for (int i = 0; i < tree->topLevelItemCount(); ++i)
                                   if (tree->topLevelItem(i)->data(0, CEMapDlg::RowIdRole).toInt() == id)
                                       dlg->onTreeItemClicked(tree->topLevelItem(i));
                           },
                           dlg->mapView()});
        auto editor = std::make_unique<CEMapEditPage>();
        CEMapEditPage *page = editor.get();
        windows.push_back({"editor", std::move(editor),
                           [page](int id) {
                               // An entry is shown once its picture is read.
                               ASSERT_TRUE(emaptest::PicturesRead());
                               QListWidget *list = page->form()->mapSourceList;
                               for (int i = 0; i < list->count(); ++i) {
                                   auto *entry = static_cast<CMyListWidgetItem *>(list->item(i));
                                   if (CMapInfoFile::IntAttribute(entry->m_pMapSource, "id") == id)
                                       emit list->itemActivated(entry);
                               }
                           },
                           page->mapView()});
    }
    for (Window &w : windows) {
        w.widget->resize(1100, 760);
        ASSERT_TRUE(ui::ShowAt(*w.widget, 0, 0));
        w.view->thumbnail()->toggleButton()->click(); // the navigator open
    }

    // The edge of the map a scroll bar at its end shows.
    enum Edge
    {
        kNoEdge,
        kTop,
        kBottom,
        kLeft,
        kRight,
    };
    struct Act
    {
        const char *what;
        std::function<void(Window &)> act;
        // Where the view goes on the larger map, from where it was, as far
        // as the map lets it.
        std::function<QPointF(CMapView &, QPointF)> goes;
        Edge edge = kNoEdge;
    };
    const auto by = [](double dx, double dy) {
        return [dx, dy](CMapView &, QPointF from) { return from + QPointF(dx, dy); };
    };
    const auto stays = [](CMapView &, QPointF from) { return from; };
    const Act acts[] = {
        {"left", [](Window &w) { w.view->panelUi()->left->click(); }, by(50, 0)},
        {"right", [](Window &w) { w.view->panelUi()->right->click(); }, by(-50, 0)},
        {"up", [](Window &w) { w.view->panelUi()->up->click(); }, by(0, -50)},
        {"down", [](Window &w) { w.view->panelUi()->down->click(); }, by(0, 50)},
        {"a navigator click",
         [](Window &w) { QTest::mouseClick(w.view->thumbnail(), Qt::LeftButton, {}, QPoint(120, 40)); },
         [](CMapView &view, QPointF) {
             return QPointF(120 / view.thumbnail()->scaleX(), 40 / view.thumbnail()->scaleY());
         }},
        {"larger", [](Window &w) { w.view->panelUi()->larger->click(); }, stays},
        {"smaller", [](Window &w) { w.view->panelUi()->smaller->click(); }, stays},
        {"the window resized",
         [](Window &w) {
             w.widget->resize(w.widget->size() + QSize(70, -50));
             QCoreApplication::processEvents();
         },
         stays},
        {"the scroll bar's arrow",
         [](Window &w) { w.view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         [](CMapView &view, QPointF from) {
             return from + QPointF(0, view.verticalScrollBar()->singleStep() / view.transform().m22());
         }},
        {"the scroll bar at its top", [](Window &w) { DragScrollBar(w.view->verticalScrollBar(), false); },
         [](CMapView &, QPointF from) { return QPointF(from.x(), -1e9); }, kTop},
        {"the scroll bar at its bottom", [](Window &w) { DragScrollBar(w.view->verticalScrollBar(), true); },
         [](CMapView &, QPointF from) { return QPointF(from.x(), 1e9); }, kBottom},
        {"the scroll bar at its left", [](Window &w) { DragScrollBar(w.view->horizontalScrollBar(), false); },
         [](CMapView &, QPointF from) { return QPointF(-1e9, from.y()); }, kLeft},
        {"the scroll bar at its right", [](Window &w) { DragScrollBar(w.view->horizontalScrollBar(), true); },
         [](CMapView &, QPointF from) { return QPointF(1e9, from.y()); }, kRight},
        {"the map dragged",
         [](Window &w) {
             QWidget *area = w.view->viewport();
             const QPoint from = area->rect().center() + QPoint(0, 60);
             QTest::mousePress(area, Qt::LeftButton, {}, from);
             QTest::mouseMove(area, from + QPoint(-20, -10));
             QTest::mouseMove(area, from + QPoint(-40, -30));
             QTest::mouseRelease(area, Qt::LeftButton, {}, from + QPoint(-40, -30));
         },
         [](CMapView &view, QPointF from) { return from + QPointF(40, 30) / view.transform().m11(); }},
        {"right until the view stops",
         [](Window &w) {
             for (int i = 0; i < 40; ++i)
                 w.view->panelUi()->right->click();
         },
         [](CMapView &view, QPointF from) {
             return QPointF(view.sceneRect().left() + view.viewport()->width() / 2.0 / view.transform().m11(),
                            from.y());
         }},
        {"then left", [](Window &w) { w.view->panelUi()->left->click(); }, by(50, 0)},
    };
    struct Case
    {
        const char *what;
        int map;
        // The height of the view's viewport when the case starts; 0 leaves
        // the window as it is.
        int viewportHeight;
    };
    const Case cases[] = {
        {"a map that fits", kMapA, 0},
        {"a larger map", kMapB, 0},
        {"a map 200 x 3000", kMapD, 0},
        {"a map 400 x 300 in a short view", kMapA, 200},
    };
    for (Window &w : windows) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.what);
            w.showMap(c.map);
            ASSERT_EQ(w.view->currentScene(), w.view->scenes().value(c.map));
            // The scroll bars of the map shown before go at the next turn of
            // the event loop.
            QCoreApplication::processEvents();
            if (c.viewportHeight > 0) {
                w.widget->resize(1100, w.widget->height() - (w.view->viewport()->height() - c.viewportHeight));
                QCoreApplication::processEvents();
                ASSERT_NEAR(w.view->viewport()->height(), c.viewportHeight, 20);
            }
            const QSize own = w.view->currentScene()->pictureSize();
            for (const Act &a : acts) {
                SCOPED_TRACE(a.what);
                CMapView &view = *w.view;
                const QPointF before = RealCentre(view);
                a.act(w);
                const QPointF real = RealCentre(view);
                EXPECT_NEAR(view.center().x(), real.x(), CentreSlack(view));
                EXPECT_NEAR(view.center().y(), real.y(), CentreSlack(view));
                const double zoom = view.transform().m11();
                const QSizeF shown = QSizeF(view.viewport()->size()) / zoom;
                const bool fitsX = own.width() <= shown.width();
                const bool fitsY = own.height() <= shown.height();
                EXPECT_FALSE(fitsX && view.horizontalScrollBar()->isVisible());
                EXPECT_FALSE(fitsY && view.verticalScrollBar()->isVisible());
                const QPointF goes = Reachable(view, a.goes(view, before));
                EXPECT_NEAR(real.x(), fitsX ? own.width() / 2.0 : goes.x(),
                            fitsX ? 1.0 / zoom : CentreSlack(view) + 0.5);
                EXPECT_NEAR(real.y(), fitsY ? own.height() / 2.0 : goes.y(),
                            fitsY ? 1.0 / zoom : CentreSlack(view) + 0.5);
                // The navigator's frame is what the view shows: the whole
                // navigator on an axis where the map fits, else the view's
                // part of the map around its centre.
                const CThumbnail &nav = *view.thumbnail();
                const QRect frame = nav.frameRect();
                const double slack = 1.5;
                if (fitsX) {
                    EXPECT_EQ(frame.left(), 0);
                    EXPECT_EQ(frame.width(), nav.navigatorSize().width());
                } else {
                    EXPECT_NEAR(frame.width(), shown.width() * nav.scaleX(), slack);
                    EXPECT_NEAR(frame.left() + frame.width() / 2.0, real.x() * nav.scaleX(), slack);
                }
                if (fitsY) {
                    EXPECT_EQ(frame.top(), 0);
                    EXPECT_EQ(frame.height(), nav.navigatorSize().height());
                } else {
                    EXPECT_NEAR(frame.height(), shown.height() * nav.scaleY(), slack);
                    EXPECT_NEAR(frame.top() + frame.height() / 2.0, real.y() * nav.scaleY(), slack);
                }
                // A scroll bar at its end: the map's edge at the view's edge,
                // the frame at the navigator's edge.
                const QRectF seen = view.viewportTransform().inverted().mapRect(QRectF(view.viewport()->rect()));
                const double pixel = 1.0 / zoom + 1e-6;
                if (a.edge == kTop && !fitsY) {
                    EXPECT_NEAR(seen.top(), 0, pixel);
                    EXPECT_NEAR(frame.top(), 0, 1);
                } else if (a.edge == kBottom && !fitsY) {
                    EXPECT_NEAR(seen.bottom(), own.height(), pixel);
                    EXPECT_NEAR(frame.top() + frame.height(), nav.navigatorSize().height(), slack);
                } else if (a.edge == kLeft && !fitsX) {
                    EXPECT_NEAR(seen.left(), 0, pixel);
                    EXPECT_NEAR(frame.left(), 0, 1);
                } else if (a.edge == kRight && !fitsX) {
                    EXPECT_NEAR(seen.right(), own.width(), pixel);
                    EXPECT_NEAR(frame.left() + frame.width(), nav.navigatorSize().width(), slack);
                }
            }
        }
    }

    // A hot spot beside a map zoomed in past the view, in both windows: the
    // scroll bars at their ends show its whole label, and so does its alarm
    // switching to its map from another.
    const int besideKey = kGate * 1024 + 512 + 1;
    struct SpotAct
    {
        const char *what;
        std::function<void(Window &)> act;
    };
    const SpotAct spotActs[] = {
        {"scrolled to, the scroll bars at their left and their bottom",
         [](Window &w) {
             w.showMap(kMapE);
             QCoreApplication::processEvents();
             DragScrollBar(w.view->horizontalScrollBar(), false);
             DragScrollBar(w.view->verticalScrollBar(), true);
         }},
        {"shown by its alarm from another map",
         [](Window &w) {
             w.showMap(kMapA);
             QCoreApplication::processEvents();
             w.view->on_emapAlarm(kGate, 1, 1, 1);
         }},
    };
    for (Window &w : windows) {
        w.view->panelUi()->slider->setValue(62);
        for (const SpotAct &a : spotActs) {
            SCOPED_TRACE(std::string(w.name) + ", a hot spot beside the map, " + a.what);
            a.act(w);
            CMapView &view = *w.view;
            ASSERT_EQ(view.currentScene(), view.scenes().value(kMapE));
            const QSize shown = QSize(view.currentScene()->pictureSize()) * view.transform().m11();
            ASSERT_GT(shown.width(), view.viewport()->width()) << "not zoomed past the view";
            auto *spot = static_cast<CMapLabelItem *>(view.currentScene()->getItems()->value(besideKey));
            ASSERT_NE(spot, nullptr);
            const QRectF label = spot->deviceTransform(view.viewportTransform()).mapRect(spot->boundingRect());
            EXPECT_TRUE(QRectF(view.viewport()->rect()).adjusted(-1, -1, 1, 1).contains(label))
                << "label at " << label.x() << ", " << label.y() << ", " << label.width() << " x " << label.height()
                << " in " << view.viewport()->width() << " x " << view.viewport()->height();
            const QPointF real = RealCentre(view);
            EXPECT_NEAR(view.center().x(), real.x(), CentreSlack(view));
            EXPECT_NEAR(view.center().y(), real.y(), CentreSlack(view));
            view.on_emapAlarm(kGate, 1, 1, 0);
        }
        w.view->panelUi()->slider->setValue(50);
    }
}

TEST_F(EMapView, TheNavigatorFollowsTheViewAndThePicture)
{
    MakeView(false, QSize(800, 400));
    CThumbnail *nav = m_view->thumbnail();
    // After loading, the pictures read, nothing is shown and the navigator
    // has the last map's picture (300 pixels wide on 200).
    ASSERT_TRUE(emaptest::PicturesRead());
    EXPECT_EQ(m_view->currentScene(), nullptr);
    EXPECT_DOUBLE_EQ(nav->scaleX(), 200.0 / 300);
    EXPECT_EQ(nav->size(), QSize(15, 15));

    // A view twice as wide as high; a map narrower than the view at zoom 50:
    // the frame is the whole navigator, wherever the view is centred.
    Show(kMapA);
    m_view->resize(820, 410);
    EXPECT_EQ(nav->frameRect(), QRect(0, 0, 200, 100));
    m_view->on_moveCenterLeft();
    EXPECT_EQ(nav->frameRect(), QRect(0, 0, 200, 100));
    nav->toggleButton()->click();
    EXPECT_EQ(nav->size(), QSize(201, 101));
    EXPECT_EQ(nav->geometry().bottomRight(), QPoint(m_view->viewport()->width() - 1, m_view->viewport()->height() - 1));
    nav->toggleButton()->click();
    EXPECT_EQ(nav->size(), QSize(15, 15));

    // Geometry on its own, as tables of the navigator's formulas.
    CThumbnail alone;
    QPixmap plan(400, 300);
    alone.sethwscale(0.75);
    alone.setPixmap(plan);
    struct FrameCase
    {
        double zoomX;
        double zoomY;
        QPoint centre;
        QRect frame;
    };
    const FrameCase frames[] = {
        {2, 2, {200, 150}, {50, 38, 100, 75}},
        {2, 2, {0, 0}, {-50, -37, 100, 75}},
        {4, 4, {400, 300}, {175, 132, 50, 37}},
        {0.5, 0.5, {100, 100}, {0, 0, 200, 150}},
        // The map overflows the view on one axis only.
        {0.5, 2, {100, 100}, {0, 13, 200, 75}},
        {2, 0.5, {200, 150}, {50, 0, 100, 150}},
    };
    for (const FrameCase &f : frames) {
        SCOPED_TRACE(testing::Message() << f.zoomX << " x " << f.zoomY);
        alone.scaled(f.zoomX, f.zoomY);
        alone.translate(f.centre);
        EXPECT_EQ(alone.frameRect(), f.frame);
    }

    // Dots: scales 0.5, a hot spot at (10.5, 20.4) is the dot (5, 10).
    QGraphicsWidget spot;
    spot.setPos(10.5, 20.4);
    QMap<int, QGraphicsWidget *> items{{1, &spot}};
    alone.setItems(items);
    EXPECT_EQ(alone.itemPoints(), QList<QPoint>{QPoint(5, 10)});

    // Picking: scales 0.25, a left press at (50, 30) is the scene point
    // (200, 120); the right button picks nothing.
    alone.setPixmap(QPixmap(800, 600));
    alone.show();
    alone.showHide(true);
    QSignalSpy picked(&alone, &CThumbnail::translateto);
    QTest::mousePress(&alone, Qt::RightButton, {}, QPoint(50, 30));
    EXPECT_EQ(picked.size(), 0);
    QTest::mousePress(&alone, Qt::LeftButton, {}, QPoint(50, 30));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toPoint(), QPoint(200, 120));
}

// The hot spot's pixels on screen: the bounding box of what differs from the
// map's colour around the hot spot's anchor.
QRect HotSpotPixels(CMapView &view, CMapLabelItem *item)
{
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint anchor = view.mapFromScene(item->pos());
    const QRgb map = shot.pixel(anchor + QPoint(0, 60));
    QRect box;
    for (int y = qMax(0, anchor.y() - 40); y < qMin(shot.height(), anchor.y() + 40); ++y)
        for (int x = qMax(0, anchor.x() - 40); x < qMin(shot.width(), anchor.x() + 200); ++x)
            if (shot.pixel(x, y) != map)
                box |= QRect(x - anchor.x(), y - anchor.y(), 1, 1);
    return box;
}

TEST_F(EMapView, HotSpotsKeepTheirSizeAtEveryZoom)
{
    MakeView(false);
    Show(kMapA);
    CMapLabelItem *item = Place(kMapA, "<IDEV id=\"7\" channel=\"0\" channelType=\"1\"/>", 200, 150);
    ASSERT_NE(item, nullptr);
    QRect first;
    for (int zoom : {55, 70, 90}) {
        SCOPED_TRACE(zoom);
        m_view->panelUi()->slider->setValue(zoom);
        m_view->centerOn(200, 150);
        EXPECT_DOUBLE_EQ(item->deviceTransform(m_view->viewportTransform()).m11(), 1.0);
        const QRect pixels = HotSpotPixels(*m_view, item);
        ASSERT_FALSE(pixels.isEmpty());
        if (first.isNull())
            first = pixels;
        // A fractional place on screen may shift the edges by a pixel.
        EXPECT_NEAR(pixels.width(), first.width(), 1);
        EXPECT_NEAR(pixels.height(), first.height(), 1);
    }
    // The plate lies where its geometry puts it.
    EXPECT_LE(first.left(), -8);
    EXPECT_GE(first.top(), -21);
}

TEST_F(EMapView, DropsFromTheDeviceTreeAndTheMapSourceList)
{
    MakeView(true);
    Show(kMapA);
    CMyDeviceListModeModel model(static_cast<CMyDeviceListModeModel::ListMode>(15), nullptr);
    QTreeView tree;
    tree.setModel(&model);
    auto row = [&model](int kind, int id, int channel, int type) {
        return wdtest::DeviceTreeRow(model, kind, id, channel, type);
    };
    const QModelIndex channel2 = row(2, kGate, 1, 1);
    const QModelIndex input1 = row(2, kGate, 0, 0);
    const QModelIndex yard = row(1, kYard, 0, 0);
    const QModelIndex group = model.index(0, 0);
    ASSERT_TRUE(channel2.isValid() && input1.isValid() && yard.isValid());
    QSignalSpy changed(m_view.get(), &CMapView::mapChanged);

    std::unique_ptr<QMimeData> data(model.mimeData({channel2, group, input1, yard}));
    // Without a drag of this process nothing is taken.
    EXPECT_FALSE(m_view->takeDrop(data.get(), nullptr, QPoint(300, 200)));
    EXPECT_TRUE(m_view->takeDrop(data.get(), &tree, m_view->mapFromScene(QPointF(-20.5, 40))));
    EXPECT_EQ(changed.size(), 3);
    tinyxml2::XMLPrinter printer(nullptr, true);
    m_file.FindScene(kMapA)->Accept(&printer);
    EXPECT_STREQ(printer.CStr(),
                 "<SCENE id=\"10001\">"
                 "<IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"-20\" posy=\"40\"/>"
                 "<IDEV id=\"7\" channel=\"0\" channelType=\"0\" posx=\"-20\" posy=\"40\"/>"
                 "<IDEV id=\"9\" channel=\"0\" channelType=\"1\" posx=\"-20\" posy=\"40\"/>"
                 "</SCENE>");
    // The same rows again add nothing.
    EXPECT_TRUE(m_view->takeDrop(data.get(), &tree, QPoint(10, 10)));
    EXPECT_EQ(changed.size(), 3);

    // A map source of the page's list, found by its entry's number: a link,
    // unless the map links back.
    constexpr quint64 kEntry = 41;
    int listEntry = 0;
    m_view->setSourceResolver([this, &listEntry](quint64 ticket) -> XMLElement * {
        return ticket == kEntry ? m_file.FindImg(listEntry) : nullptr;
    });
    MyMimeData payload;
    payload.m_ticket = kEntry;
    listEntry = kMapB;
    m_view->setMapScene(kMapB);
    // A link to itself is refused by the scene, but the drop is the system's
    // own and taken all the same.
    const int beforeSelf = changed.size();
    EXPECT_TRUE(m_view->takeDrop(&payload, &tree, QPoint(5, 5)));
    EXPECT_EQ(changed.size(), beforeSelf);
    listEntry = kMapA;
    EXPECT_TRUE(m_view->takeDrop(&payload, &tree, QPoint(5, 5)));
    EXPECT_TRUE(m_view->currentScene()->getItems()->contains(kMapA * 1024));
    Show(kMapA);
    listEntry = kMapB;
    const int before = changed.size();
    EXPECT_TRUE(m_view->takeDrop(&payload, &tree, QPoint(5, 5)));
    EXPECT_EQ(changed.size(), before);
    EXPECT_FALSE(m_view->currentScene()->getItems()->contains(kMapB * 1024));
    listEntry = kMapC;
    EXPECT_TRUE(m_view->takeDrop(&payload, &tree, QPoint(5, 5)));
    EXPECT_TRUE(m_view->currentScene()->getItems()->contains(kMapC * 1024));
    // A number no entry of the list has, or none, is refused; so is an
    // item's address, which is never read.
    for (const quint64 ticket : {kEntry + 1, quint64(0)}) {
        payload.m_ticket = ticket;
        EXPECT_FALSE(m_view->takeDrop(&payload, &tree, QPoint(5, 5)));
    }
    payload.m_pItem = &listEntry;
    EXPECT_FALSE(m_view->takeDrop(&payload, &tree, QPoint(5, 5)));
}

struct AlarmStep
{
    int device;
    int channel;
    int type;
    int status;
};

struct AlarmCase
{
    const char *what;
    int shownFirst;
    std::vector<AlarmStep> steps;
    int shownAfter;                 // 0: none
    std::vector<int> blinkingKeys;  // over every map, ascending
    int countA, countB;
};

TEST_F(EMapView, AlarmsBlinkTheirHotSpotAndSwitchOnlyAnIdleMap)
{
    const int gateVideo0OnA = kGate * 1024 + 512;
    const int gateVideo1OnB = kGate * 1024 + 512 + 1;
    const AlarmCase cases[] = {
        {"another map's start on an idle map switches", kMapA, {{kGate, 1, 1, 1}}, kMapB, {gateVideo1OnB}, 0, 1},
        {"another map's start while the shown one blinks stays",
         kMapA,
         {{kGate, 0, 1, 1}, {kGate, 1, 1, 1}},
         kMapA,
         {gateVideo0OnA, gateVideo1OnB},
         1,
         1},
        {"two starts then one end", kMapA, {{kGate, 0, 1, 1}, {kGate, 0, 1, 1}, {kGate, 0, 1, 0}}, kMapA, {}, 0, 0},
        {"a start without a hot spot", kMapA, {{kGate, 3, 1, 1}}, kMapA, {}, 0, 0},
        {"an end on a map not shown",
         kMapA,
         {{kGate, 0, 1, 1}, {kYard, 0, 0, 1}, {kYard, 0, 0, 0}},
         kMapA,
         {gateVideo0OnA},
         1,
         0},
        {"every alarm of a device ends", kMapA, {{kYard, 0, 0, 1}, {kYard, 0, -1, 0}}, kMapB, {}, 0, 0},
        {"alarm input 0 of a device whose id is a linked map's", kMapA, {{kMapC, 0, 0, 1}}, kMapA, {}, 0, 0},
    };
    for (const AlarmCase &c : cases) {
        SCOPED_TRACE(c.what);
        MakeView(false);
        Place(kMapA, "<IDEV id=\"7\" channel=\"0\" channelType=\"1\"/>", 100, 100);
        Place(kMapB, "<IDEV id=\"7\" channel=\"1\" channelType=\"1\"/>", 300, 200);
        Place(kMapB, "<IDEV id=\"9\" channel=\"0\" channelType=\"0\"/>", 350, 250);
        ASSERT_TRUE(m_view->scenes().value(kMapA)->setMapitem(m_file.FindImg(kMapC), 50, 50));
        Show(c.shownFirst);
        for (const AlarmStep &s : c.steps)
            m_view->on_emapAlarm(static_cast<ulong>(s.device), s.channel, s.type, s.status);
        CMapScene *shown = m_view->currentScene();
        EXPECT_EQ(shown ? shown->m_nMapId : 0, c.shownAfter);
        std::vector<int> blinking;
        for (CMapScene *scene : m_view->scenes())
            for (QGraphicsWidget *item : *scene->getItems())
                if (static_cast<CMapLabelItem *>(item)->isBlinking())
                    blinking.push_back(static_cast<CMapLabelItem *>(item)->key());
        std::sort(blinking.begin(), blinking.end());
        EXPECT_EQ(blinking, c.blinkingKeys);
        EXPECT_EQ(m_view->scenes().value(kMapA)->m_nAlarmCount, c.countA);
        EXPECT_EQ(m_view->scenes().value(kMapB)->m_nAlarmCount, c.countB);
        m_view.reset();
        // The next case starts from the same hot spots.
        for (int id : {kMapA, kMapB}) {
            XMLElement *scene = m_file.FindScene(id);
            while (scene->FirstChildElement())
                scene->DeleteChild(scene->FirstChildElement());
        }
    }
}

TEST_F(EMapView, AMapThatCannotBeShownKeepsTheShownOne)
{
    MakeView(true);
    Show(kMapA);
    m_file.AppendImg(10004, QStringLiteral("D"), QStringLiteral("missing.png"), QString());
    XMLElement *fresh = m_file.Document().NewElement("SCENE");
    fresh->SetAttribute("id", 10004);
    // Reported, so that the editor leaves the name of the shown map.
    EXPECT_FALSE(m_view->switchMapScene(fresh));
    EXPECT_EQ(m_view->currentScene()->m_nMapId, kMapA);
    EXPECT_EQ(m_file.FindScene(10004), nullptr);

    // An existing map's fresh element is dropped; the map is shown.
    XMLElement *again = m_file.Document().NewElement("SCENE");
    again->SetAttribute("id", kMapB);
    EXPECT_TRUE(m_view->switchMapScene(again));
    EXPECT_EQ(m_view->currentScene()->m_nMapId, kMapB);
    int scenesOfB = 0;
    for (XMLElement *s = m_file.MapInfo()->FirstChildElement("SCENE"); s; s = s->NextSiblingElement("SCENE"))
        scenesOfB += CMapInfoFile::IntAttribute(s, "id") == kMapB ? 1 : 0;
    EXPECT_EQ(scenesOfB, 1);

    m_view->removeScene(kMapB);
    EXPECT_EQ(m_view->currentScene(), nullptr);
    EXPECT_EQ(m_file.FindScene(kMapB), nullptr);
    EXPECT_EQ(m_view->thumbnail()->size(), QSize(15, 15));
}

// A view of one picture alone: map 0 shown at its centre, text hot spots
// placed on it, and no second scene under a taken id or for a missing picture.
TEST_F(EMapView, APictureAloneMakesMapZeroThatTakesTextHotSpots)
{
    CMapView view(QStringLiteral("b.jpg"));
    view.resize(600, 400);
    EXPECT_TRUE(view.isEditable());
    ASSERT_NE(view.currentScene(), nullptr);
    EXPECT_EQ(view.currentScene()->m_nMapId, 0);
    EXPECT_EQ(view.scenes().keys(), QList<int>{0});
    EXPECT_EQ(view.center(), QPoint(320, 240));
    ASSERT_TRUE(emaptest::PicturesRead());
    EXPECT_EQ(view.currentScene()->getMapPicture()->size(), QSize(640, 480));

    const struct
    {
        int id;
        const char *picture;
        int result;
    } scenes[] = {{0, "a.png", -1}, {5, "missing.png", -1}, {5, "c.bmp", 0}};
    for (const auto &c : scenes)
        EXPECT_EQ(view.newMapScene(c.id, QString::fromLatin1(c.picture)), c.result) << c.id << c.picture;
    EXPECT_EQ(view.currentScene()->m_nMapId, 5);
    EXPECT_EQ(view.center(), QPoint(150, 100));

    int changes = 0;
    QObject::connect(&view, &CMapView::mapChanged, [&changes] { ++changes; });
    view.newMapitem(QStringLiteral("Gate"), 40, 50);
    view.newMapitem(QStringLiteral("Yard"), QPoint(60, 70));
    EXPECT_EQ(changes, 2);
    int placed = 0;
    for (QGraphicsItem *item : view.currentScene()->items())
        if (auto *label = dynamic_cast<CMapLabelItem *>(item))
            placed += label->pos() == QPointF(40, 50) || label->pos() == QPointF(60, 70) ? 1 : 0;
    EXPECT_EQ(placed, 2);
    // Text hot spots have no key: the registered ones stay as they were.
    EXPECT_TRUE(view.currentScene()->getItems()->isEmpty());
}

TEST_F(EMapView, CompiledInPicturesArePresent)
{
    for (const char *name : {"map_Alarm", "map_camera", "map_scene", "up", "down", "left", "right", "larger",
                             "smaller", "groove", "block", "topleft", "bottomright"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(name))).isNull());
    }
    EXPECT_EQ(QPixmap(QStringLiteral(":/images/map_camera.png")).size(), QSize(18, 23));
}

} // namespace emap_view_test
