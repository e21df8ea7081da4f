// The e-map window over a real store and a real map.info, offscreen: the tree
// of maps, picking rows and hot spots, device and group deletion, reloading
// after a save, alarms and the window buttons.

#include "DataCenter.h"
#include "EMapDlg.h"
#include "EMapEditPage.h"
#include "EMapTestStore.h"
#include "FixedText.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "ListWidgetWithDrag.h"
#include "MyListWidgetItem.h"
#include "OperatorPicture.h"
#include "PictureButton.h"
#include "PictureReadOrder.h"
#include "ui_EMapDlg.h"
#include "ui_EMapEditPage.h"
#include "UiHarness.h"
#include "UserInfoWidget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QtMath>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>
#include <gtest/gtest.h>

namespace emap_dlg_test {

using emaptest::kGate;
using emaptest::kNameless;
using emaptest::kYard;
using emaptest::T;

constexpr int kMapA = 10001;
constexpr int kMapB = 10002;

class EMapDlg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CDataCenter::Instance()->m_userDir = m_dir.path();
        ASSERT_TRUE(emaptest::StoreMapDevices({kGate, kNameless, kYard}));
        const QString maps = m_dir.path() + QStringLiteral("/maps/");
        ASSERT_TRUE(QDir().mkpath(maps));
        QImage plan(800, 600, QImage::Format_RGB32);
        plan.fill(QColor(60, 90, 120));
        ASSERT_TRUE(plan.save(maps + QStringLiteral("a.png")));
        ASSERT_TRUE(plan.save(maps + QStringLiteral("b.jpg")));
        QFile file(maps + QStringLiteral("map.info"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<EMAPDATA><GlobalID id=\"10003\"/><IMGINFO>"
                   "<IMG id=\"10001\" name=\"Floor A\" image=\"a.png\" desc=\"\" parentid=\"0\"/>"
                   "<IMG id=\"10002\" name=\"Floor B\" image=\"b.jpg\" desc=\"\" parentid=\"0\"/>"
                   "</IMGINFO><MAPINFO>"
                   "<SCENE id=\"10001\">"
                   "<IDEV id=\"7\" channel=\"3\" channelType=\"1\" posx=\"100\" posy=\"120\"/>"
                   "<IDEV id=\"7\" channel=\"0\" channelType=\"0\" posx=\"300\" posy=\"320\"/>"
                   "<IDEV id=\"8\" channel=\"1\" channelType=\"0\" posx=\"5\" posy=\"6\"/>"
                   "<IDEV id=\"42\" channel=\"0\" channelType=\"1\" posx=\"7\" posy=\"8\"/>"
                   "<IIMG id=\"10002\" posx=\"500\" posy=\"400\" name=\"Floor B\"/>"
                   "<IIMG id=\"10099\" posx=\"1\" posy=\"2\"/>"
                   "</SCENE>"
                   "<SCENE id=\"10002\"><IDEV id=\"9\" channel=\"0\" channelType=\"1\" posx=\"600\" posy=\"500\"/></SCENE>"
                   "<SCENE id=\"10001\"/>"
                   "</MAPINFO></EMAPDATA>");
        file.close();
        m_dlg = std::make_unique<CEMapDlg>();
        m_dlg->resize(1000, 700);
    }

    QTreeWidget *Tree() const { return m_dlg->form()->m_structureTree; }
    CMapView *View() const { return m_dlg->mapView(); }
    int ShownMap() const { return View()->currentScene() ? View()->currentScene()->m_nMapId : 0; }

    CMapLabelItem *HotSpot(int map, int key) const
    {
        return static_cast<CMapLabelItem *>(View()->scenes().value(map)->getItems()->value(key));
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *map = Tree()->topLevelItem(i);
            rows << map->text(0);
            for (int j = 0; j < map->childCount(); ++j)
                rows << QStringLiteral("  ") + map->child(j)->text(0);
        }
        return rows;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CEMapDlg> m_dlg;
};

TEST_F(EMapDlg, TheTreeListsEachMapOnceWithWhatIsPlacedOnIt)
{
    EXPECT_EQ(Rows(), (QStringList{"Floor A", "  Gate:4", "  Gate:" + T("AlarmChannel") + "1",
                                   "  10.0.0.8:" + T("AlarmChannel") + "2", "  Floor B", "  ?", "Floor B",
                                   "  Yard:1"}));
    struct Row
    {
        int map, child;
        const char *kind;
        QVariant id;
        const char *x, *y;
    };
    const Row rows[] = {
        {0, -1, "SCENE", kMapA, nullptr, nullptr},
        {0, 0, "IDEV", kGate, "100", "120"},
        {0, 3, "IIMG", kMapB, "500", "400"},
        {0, 4, "IIMG", QVariant(), "1", "2"},
        {1, 0, "IDEV", kYard, "600", "500"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.kind);
        QTreeWidgetItem *item = Tree()->topLevelItem(r.map);
        if (r.child >= 0)
            item = item->child(r.child);
        EXPECT_EQ(item->data(0, CEMapDlg::RowKindRole).toString(), QLatin1String(r.kind));
        EXPECT_EQ(item->data(0, CEMapDlg::RowIdRole), r.id);
        if (r.x) {
            EXPECT_EQ(item->data(0, CEMapDlg::RowPosXRole).toString(), QLatin1String(r.x));
            EXPECT_EQ(item->data(0, CEMapDlg::RowPosYRole).toString(), QLatin1String(r.y));
        }
    }
    EXPECT_EQ(ShownMap(), 0);
    EXPECT_FALSE(View()->isEditable());
}

TEST_F(EMapDlg, RowsAndLinkHotSpotsPickTheMap)
{
    m_dlg->resize(900, 560); // the maps larger than the view both ways
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    Tree()->setCurrentItem(Tree()->topLevelItem(0));
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0));
    EXPECT_EQ(ShownMap(), kMapA);
    EXPECT_EQ(View()->center(), QPoint(400, 300));

    // A device row of the shown map centres on its hot spot as far as the
    // map and the labels of its hot spots let the view go, no switch; the
    // remembered centre goes with the view, so the next pan starts there.
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0)->child(1));
    EXPECT_EQ(ShownMap(), kMapA);
    const QSizeF half = QSizeF(View()->viewport()->size()) / 2.0 / View()->transform().m11();
    const QRectF range = View()->sceneRect();
    const QPoint spot(qRound(qBound(range.left() + half.width(), 300.0, range.right() - half.width())),
                      qRound(qBound(range.top() + half.height(), 320.0, range.bottom() - half.height())));
    const QPointF middle = View()->mapToScene(View()->viewport()->rect().center());
    EXPECT_LE((middle.toPoint() - spot).manhattanLength(), 2);
    EXPECT_LE((View()->center() - spot).manhattanLength(), 2);

    // A row of another map switches first.
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(1)->child(0));
    EXPECT_EQ(ShownMap(), kMapB);

    // A link row whose map is gone shows the map it lies on.
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0)->child(4));
    EXPECT_EQ(ShownMap(), kMapA);

    // Clicking the link hot spot on map A shows map B.
    CMapLabelItem *link = HotSpot(kMapA, kMapB * 1024);
    ASSERT_NE(link, nullptr);
    View()->centerOn(link->pos().x(), link->pos().y());
    const QPoint at = View()->mapFromScene(link->pos()) + QPoint(0, -8);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(ShownMap(), kMapB);
}

// The link takes the mouse press that makes the window change maps: back on
// map A, the link holds the mouse no longer and an empty spot stays empty.
TEST_F(EMapDlg, ALinkFollowedFromItsOwnPressKeepsNoHoldOnItsMap)
{
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0));
    ASSERT_EQ(ShownMap(), kMapA);
    CMapLabelItem *link = HotSpot(kMapA, kMapB * 1024);
    ASSERT_NE(link, nullptr);
    View()->centerOn(link->pos().x(), link->pos().y());
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(link->pos()) + QPoint(0, -8));
    ASSERT_EQ(ShownMap(), kMapB);
    EXPECT_EQ(View()->scenes().value(kMapA)->mouseGrabberItem(), nullptr);

    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0));
    ASSERT_EQ(ShownMap(), kMapA);
    const QPointF empty(700, 100);
    View()->centerOn(empty.x(), empty.y());
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(empty));
    EXPECT_EQ(ShownMap(), kMapA);
}

// Where the map is drawn in the view: the bounding box of its colour in a
// picture of the viewport.
QRect DrawnMap(CMapView *view, QColor colour)
{
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == colour)
                box |= QRect(QPoint(qFloor(x / ratio), qFloor(y / ratio)), QSize(1, 1));
    return box;
}

// A map smaller than the view is shown in its middle, the empty area even on
// every side, whatever the view is asked to centre on: the map as the
// operator picks it, a device row of it, an alarm on it, the window resized,
// a zoom; a map larger than the view fills it.
TEST_F(EMapDlg, AMapSmallerThanTheViewIsCentred)
{
    // Map B small, its camera on it; map A large.
    const QColor colour(200, 40, 160);
    QFile file(m_dir.path() + QStringLiteral("/maps/map.info"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray info = file.readAll().replace("posx=\"600\" posy=\"500\"", "posx=\"60\" posy=\"100\"");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(info), info.size());
    file.close();
    QImage small(240, 160, QImage::Format_RGB32);
    small.fill(colour);
    ASSERT_TRUE(small.save(m_dir.path() + QStringLiteral("/maps/b.jpg"), "PNG"));
    QImage large(1600, 1200, QImage::Format_RGB32);
    large.fill(colour);
    ASSERT_TRUE(large.save(m_dir.path() + QStringLiteral("/maps/a.png")));
    m_dlg = std::make_unique<CEMapDlg>();
    m_dlg->resize(1000, 700);
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    const auto pick = [&](QTreeWidgetItem *item) {
        Tree()->scrollToItem(item);
        ui::Click(Tree()->viewport(), Tree()->visualItemRect(item).center());
    };
    const auto expectCentred = [&](const char *when) {
        ASSERT_TRUE(emaptest::PicturesRead()) << when;
        const QRect map = DrawnMap(View(), colour);
        const QRect room = View()->viewport()->rect();
        ASSERT_EQ(map.size(), (QSizeF(small.size()) * View()->transform().m11()).toSize()) << when;
        EXPECT_LE(std::abs(map.left() - (room.right() - map.right())), 2)
            << when << ": " << map.left() << " left, " << room.right() - map.right() << " right";
        EXPECT_LE(std::abs(map.top() - (room.bottom() - map.bottom())), 2)
            << when << ": " << map.top() << " above, " << room.bottom() - map.bottom() << " below";
    };
    QTreeWidgetItem *mapB = Tree()->topLevelItem(1);
    pick(mapB);
    ASSERT_EQ(ShownMap(), kMapB);
    expectCentred("picked");
    pick(mapB->child(0));
    expectCentred("its camera's row picked");
    m_dlg->resize(1300, 850);
    expectCentred("resized");
    View()->on_zoomSmaller();
    expectCentred("zoomed out");
    View()->on_zoomLarger();
    View()->on_zoomLarger();
    expectCentred("zoomed in");

    pick(Tree()->topLevelItem(0));
    ASSERT_EQ(ShownMap(), kMapA);
    QCoreApplication::processEvents();
    EXPECT_EQ(DrawnMap(View(), colour), View()->viewport()->rect()) << "a larger map fills the view";
    // The camera's alarm switches to its map, centred on the camera.
    m_dlg->DealEmapAlarm(kYard, 0, 1, 1);
    ASSERT_EQ(ShownMap(), kMapB);
    expectCentred("an alarm on it");
}

TEST_F(EMapDlg, DeletedDevicesLeaveTheTreeAndTheShownMap)
{
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0));
    ASSERT_NE(HotSpot(kMapB, kYard * 1024 + 512), nullptr);
    ASSERT_EQ(CDataCenter::Instance()->DelDevInfo(kGate), 0);
    ASSERT_EQ(CDataCenter::Instance()->DelDevInfo(kYard), 0);
    m_dlg->slot_DelDevice(kGate, 1);
    EXPECT_EQ(Rows(), (QStringList{"Floor A", "  10.0.0.8:" + T("AlarmChannel") + "2", "  Floor B", "  ?",
                                   "Floor B", "  Yard:1"}));
    EXPECT_EQ(HotSpot(kMapA, kGate * 1024 + 512 + 3), nullptr);
    // Map B is not shown: its hot spot goes when it is next shown.
    EXPECT_NE(HotSpot(kMapB, kYard * 1024 + 512), nullptr);
    m_dlg->slot_DelGroupOrg(1);
    EXPECT_EQ(Rows(), (QStringList{"Floor A", "  10.0.0.8:" + T("AlarmChannel") + "2", "  Floor B", "  ?",
                                   "Floor B"}));
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(1));
    EXPECT_EQ(HotSpot(kMapB, kYard * 1024 + 512), nullptr);
}

TEST_F(EMapDlg, AlarmsReachTheHiddenViewAndAReloadEndsThem)
{
    m_dlg->onTreeItemClicked(Tree()->topLevelItem(0));
    View()->translateto(QPoint(123, 234));
    m_dlg->DealEmapAlarm(kYard, 0, 1, 1);
    EXPECT_EQ(ShownMap(), kMapB);
    EXPECT_TRUE(HotSpot(kMapB, kYard * 1024 + 512)->isBlinking());
    m_dlg->AllAlarmMiss(kYard, 2);
    EXPECT_FALSE(HotSpot(kMapB, kYard * 1024 + 512)->isBlinking());

    m_dlg->DealEmapAlarm(kYard, 0, 1, 1);
    View()->translateto(QPoint(321, 210));
    m_dlg->onUpdateMap();
    EXPECT_EQ(ShownMap(), kMapB);
    EXPECT_EQ(View()->center(), QPoint(321, 210));
    for (CMapScene *scene : View()->scenes())
        for (QGraphicsWidget *item : *scene->getItems())
            EXPECT_FALSE(static_cast<CMapLabelItem *>(item)->isBlinking());
    EXPECT_EQ(Tree()->topLevelItemCount(), 2);
}

// Minimise and maximise: MainWindow.TheWindowBarMinimisesMaximisesAndRestoresEachWindow.
TEST_F(EMapDlg, TheCloseButtonHidesTheWindow)
{
    m_dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    auto *close = ui::Find<CPictureButton>(m_dlg.get(), QStringLiteral("closeBtn"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(EMapDlg, AnUnreadableFileGivesAnEmptyWindowAndIsLeftAlone)
{
    const QString path = m_dir.path() + QStringLiteral("/maps/map.info");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<EMAPDATA><IMGINFO>");
    file.close();
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    m_dlg->onUpdateMap();
    // The operator is told, the file named as left as it is.
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_TRUE(ui::Seams().boxes[0].text.contains(path)) << ui::Seams().boxes[0].text.toStdString();
    EXPECT_TRUE(ui::Seams().boxes[0].text.contains(QStringLiteral(", left as it is")))
        << ui::Seams().boxes[0].text.toStdString();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(ShownMap(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<EMAPDATA><IMGINFO>"));
}

// A map asked for in the viewer whose picture was removed, or replaced by a
// cut one, after its read, the viewer having read the file again as after a
// save: named each time it is asked for (its link followed, an alarm on it,
// its row picked), the map shown staying. (Guards: the cut picture's link and
// row, named before.)
TEST_F(EMapDlg, AMapWhosePictureCannotBeReadIsNamedEachTimeItIsAskedFor)
{
    enum class Ask { LinkFollowed, Alarm, RowPicked };
    const struct
    {
        const char *what;
        bool cut;
        Ask ask;
    } cases[] = {
        {"removed, its link followed", false, Ask::LinkFollowed},
        {"removed, an alarm on it", false, Ask::Alarm},
        {"removed, its row picked", false, Ask::RowPicked},
        {"cut, its link followed", true, Ask::LinkFollowed},
        {"cut, an alarm on it", true, Ask::Alarm},
        {"cut, its row picked", true, Ask::RowPicked},
    };
    const QString stored = m_dir.path() + QStringLiteral("/maps/b.jpg");
    QImage plan(800, 600, QImage::Format_RGB32);
    plan.fill(QColor(60, 90, 120));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plan.save(stored));
        m_dlg = std::make_unique<CEMapDlg>();
        m_dlg->resize(1000, 700);
        ASSERT_TRUE(ui::ShowAt(*m_dlg));
        m_dlg->onTreeItemClicked(Tree()->topLevelItem(0));
        ASSERT_TRUE(emaptest::PicturesRead());
        ASSERT_EQ(ShownMap(), kMapA);
        QString told;
        if (c.cut) {
            QFile file(stored);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(file.size() / 2));
            told = CMapView::UnreadablePictureText(QStringLiteral("b.jpg"));
        } else {
            ASSERT_TRUE(QFile::remove(stored));
            told = emaptest::NoPictureText(stored);
        }
        m_dlg->onUpdateMap();
        ASSERT_TRUE(emaptest::PicturesRead());
        ASSERT_EQ(ShownMap(), kMapA);
        for (const int time : {1, 2}) {
            SCOPED_TRACE(time == 1 ? "asked for" : "asked for again");
            ui::Seams().boxes.clear();
            ui::Seams().boxAnswers.assign(2, 1);
            switch (c.ask) {
            case Ask::LinkFollowed: {
                CMapLabelItem *link = HotSpot(kMapA, kMapB * 1024);
                ASSERT_NE(link, nullptr);
                View()->centerOn(link->pos().x(), link->pos().y());
                QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                                  View()->mapFromScene(link->pos()) + QPoint(0, -8));
                break;
            }
            case Ask::Alarm:
                m_dlg->DealEmapAlarm(kYard, 0, 1, 1);
                break;
            case Ask::RowPicked:
                m_dlg->onTreeItemClicked(Tree()->topLevelItem(1));
                break;
            }
            ASSERT_TRUE(emaptest::PicturesRead());
            EXPECT_EQ(emaptest::BoxTexts(), QStringList{told});
            EXPECT_EQ(ShownMap(), kMapA);
            EXPECT_FALSE(View()->loadingNotice()->isVisible());
            if (c.ask == Ask::Alarm)
                m_dlg->DealEmapAlarm(kYard, 0, 1, 0);
        }
    }
}

// Four large maps listed before a small one, the small one with a camera
// of the yard on it; the small picture once more as a map of its own, placed
// nowhere yet.
class EMapWantedPicture : public ::testing::Test
{
protected:
    static constexpr int kSmallMap = 10005;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CDataCenter::Instance()->m_userDir = m_dir.path();
        ASSERT_TRUE(emaptest::StoreMapDevices({kYard}));
        const QString maps = m_dir.path() + QStringLiteral("/maps/");
        ASSERT_TRUE(QDir().mkpath(maps));
        // Larger than the small map and the list's icons; the held reader,
        // not their size, keeps their reads waiting.
        QImage large(600, 450, QImage::Format_RGB32);
        large.fill(QColor(60, 90, 120));
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(large.save(maps + QStringLiteral("large%1.png").arg(i)));
        QImage small(400, 300, QImage::Format_RGB32);
        small.fill(QColor(200, 30, 40));
        ASSERT_TRUE(small.save(maps + QStringLiteral("small.png")));
        WriteMapInfo();
    }

    // map.info as the fixture has it; cameras of the yard on the first two
    // large maps (channels 2 and 3) and on the small one (channel 1).
    void WriteMapInfo()
    {
        QByteArray listed = "<EMAPDATA><GlobalID id=\"10007\"/><IMGINFO>";
        QByteArray scenes;
        for (int i = 1; i <= 4; ++i) {
            const QByteArray id = QByteArray::number(10000 + i);
            listed += "<IMG id=\"" + id + "\" name=\"Large " + QByteArray::number(i) + "\" image=\"large"
                      + QByteArray::number(i) + ".png\" desc=\"\" parentid=\"0\"/>";
            scenes += "<SCENE id=\"" + id + "\">";
            if (i <= 2)
                scenes += "<IDEV id=\"9\" channel=\"" + QByteArray::number(i) + "\" channelType=\"1\" posx=\"100\" "
                          "posy=\"100\"/>";
            scenes += "</SCENE>";
        }
        listed += "<IMG id=\"10005\" name=\"Small\" image=\"small.png\" desc=\"\" parentid=\"0\"/>"
                  "<IMG id=\"10006\" name=\"Small again\" image=\"small.png\" desc=\"\" parentid=\"0\"/></IMGINFO>";
        scenes += "<SCENE id=\"10005\"><IDEV id=\"9\" channel=\"0\" channelType=\"1\" posx=\"200\" posy=\"150\"/>"
                  "</SCENE>";
        QFile file(m_dir.path() + QStringLiteral("/maps/map.info"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(listed + "<MAPINFO>" + scenes + "</MAPINFO></EMAPDATA>");
    }

    // As at login: built hidden; shown when the row's operator opens it.
    void MakeViewer(bool shown = false)
    {
        m_viewer = std::make_unique<CEMapDlg>();
        m_viewer->resize(1000, 700);
        if (shown) {
            ASSERT_TRUE(ui::ShowAt(*m_viewer));
        }
    }

    void MakeEditor(bool shown = false)
    {
        m_editor = std::make_unique<CEMapEditPage>();
        m_editor->resize(900, 700);
        if (shown) {
            ASSERT_TRUE(ui::ShowAt(*m_editor, 0, 0));
        }
    }

    void PickInViewer(int id)
    {
        QTreeWidget *tree = m_viewer->form()->m_structureTree;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, CEMapDlg::RowIdRole).toInt() == id)
                m_viewer->onTreeItemClicked(tree->topLevelItem(i));
    }

    void ShowInEditor(int row)
    {
        CListWidgetWithDrag *list = m_editor->form()->mapSourceList;
        ASSERT_LT(row, list->count());
        emit list->itemActivated(list->item(row));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CEMapDlg> m_viewer;
    std::unique_ptr<CEMapEditPage> m_editor;
};

// The map a window shows is read before every read not yet started; a
// hidden window's map is read in its turn, after the maps listed before it.
TEST_F(EMapWantedPicture, TheShownMapIsReadBeforeEveryReadNotYetStarted)
{
    using Event = OperatorPicture::detail::ReadEvent;
    struct Row
    {
        const char *name;
        // Made and read before the reader is held.
        std::function<void()> before;
        // Made while it is held, before the small map is asked for.
        std::function<void()> pending;
        std::function<void()> show;
        std::function<CMapView *()> view;
        // Its window is shown: the small map is waited for.
        bool waited;
    };
    const auto viewer = [this] { return m_viewer->mapView(); };
    const auto editor = [this] { return m_editor->mapView(); };
    const auto pickSmall = [this] { PickInViewer(kSmallMap); };
    const Row rows[] = {
        {"picked in the viewer right after login", nullptr, [this] { MakeViewer(true); }, pickSmall, viewer, true},
        {"picked in the viewer with the editor open", nullptr,
         [this] {
             MakeViewer(true);
             MakeEditor(true);
         },
         pickSmall, viewer, true},
        {"switched to by an alarm in the hidden viewer right after login", nullptr, [this] { MakeViewer(); },
         [this] { m_viewer->DealEmapAlarm(kYard, 0, 1, 1); }, viewer, false},
        {"shown in the editor", [this] { MakeEditor(true); }, [this] { MakeViewer(); }, [this] { ShowInEditor(5); },
         editor, true},
        {"shown again in the hidden viewer right after a save",
         [this] {
             MakeViewer();
             PickInViewer(kSmallMap);
         },
         nullptr, [this] { m_viewer->onUpdateMap(); }, viewer, false},
    };
    const QStringList large = {QStringLiteral("large1.png"), QStringLiteral("large2.png"),
                               QStringLiteral("large3.png"), QStringLiteral("large4.png")};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_editor.reset();
        m_viewer.reset();
        if (row.before) {
            row.before();
            ASSERT_TRUE(emaptest::PicturesRead());
        }
        wdtest::PictureReadOrder order;
        if (row.pending)
            row.pending();
        row.show();
        if (row.waited) {
            const wdtest::PictureReadOrder::Wanted asked = order.Of(QStringLiteral("small.png"));
            ASSERT_TRUE(asked.found);
            ASSERT_GE(asked.notStarted, 3) << "too few reads pending for the row to tell";
        } else {
            EXPECT_EQ(order.Count(Event::AskedWanted, QStringLiteral("small.png"))
                          + order.Count(Event::Wanted, QStringLiteral("small.png")),
                      0)
                << "waited for in a hidden window";
        }
        order.Release();
        ASSERT_TRUE(emaptest::PicturesRead());
        if (row.waited) {
            const wdtest::PictureReadOrder::Wanted read = order.Of(QStringLiteral("small.png"));
            EXPECT_TRUE(read.ended);
            EXPECT_EQ(read.endedBefore, QStringList());
        } else {
            EXPECT_EQ(order.EndOrder(large + QStringList{QStringLiteral("small.png")}),
                      large + QStringList{QStringLiteral("small.png")});
        }
        CMapScene *shown = row.view()->currentScene();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pictureName(), QStringLiteral("small.png"));
        EXPECT_EQ(shown->getMapPicture()->size(), QSize(400, 300));
    }
}

// Each view waits for the map it shows now and for none it showed before,
// and only while its window is shown, the reader held inside a read under
// way (after it started): in the order the reads end. A read no one waits
// for any more goes behind the ones waited for, and one under way is given
// up for them and made again, first when its map is shown again; one two
// views wait for goes on while either shows it, read once for both. A hidden
// viewer's maps are read in their turn.
TEST_F(EMapWantedPicture, EachViewWaitsForTheMapItShowsNowAndForNoneBefore)
{
    const QString a = QStringLiteral("large1.png");
    const QString b = QStringLiteral("large2.png");
    const QString c = QStringLiteral("small.png");
    QTemporaryDir photos;
    ASSERT_TRUE(photos.isValid());
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(40, 160, 90));
    ASSERT_TRUE(photo.save(photos.filePath(QStringLiteral("photo.png"))));
    // A photo of the users page: its frame on screen.
    QLabel frame;
    frame.resize(150, 100);
    CPictureLoader photoLoader;
    const auto mapShown = [](CMapView *view, int id) {
        CMapScene *shown = view->currentScene();
        return shown && shown->m_nMapId == id && !shown->isLoading() && !shown->getMapPicture()->isNull();
    };
    using Event = OperatorPicture::detail::ReadEvent;
    struct Row
    {
        const char *name;
        // Made and read before the reader is held.
        std::function<void()> before;
        // With the reader held before its first read.
        std::function<void(wdtest::PictureReadOrder &)> run;
        // The files in the order their reads end.
        QStringList ended;
        // Once every read ended.
        std::function<void(wdtest::PictureReadOrder &)> after;
    };
    const Row rows[] = {
        {"A, then B, then C picked in the viewer",
         nullptr,
         [&](wdtest::PictureReadOrder &order) {
             MakeViewer(true);
             PickInViewer(10001);
             order.HoldInside(a);
             ASSERT_TRUE(order.WaitInside(a));
             PickInViewer(10002);
             PickInViewer(kSmallMap);
             order.LetOn(a);
         },
         {c, a, b},
         [&](wdtest::PictureReadOrder &order) {
             EXPECT_EQ(order.Count(Event::GivenUp, a), 1);
             EXPECT_TRUE(mapShown(m_viewer->mapView(), kSmallMap));
         }},
        // E the small picture, A and B the second and third large maps; the
        // reader inside the first large map's read, which no one waits for.
        // The viewer, hidden, reads the file again as after a save.
        {"the editor shows E, then the hidden viewer A and then B before their reads start",
         [this] {
             MakeViewer();
             MakeEditor(true);
         },
         [&](wdtest::PictureReadOrder &order) {
             m_viewer->onUpdateMap();
             order.HoldInside(a);
             ASSERT_TRUE(order.WaitInside(a));
             ShowInEditor(5);
             PickInViewer(10002);
             PickInViewer(10003);
             order.LetOn(a);
         },
         {QStringLiteral("small.png"), QStringLiteral("large2.png"), QStringLiteral("large3.png")},
         nullptr},
        {"the editor and the viewer on one map after a save, the viewer leaves",
         [this] {
             MakeViewer(true);
             MakeEditor(true);
         },
         [&](wdtest::PictureReadOrder &order) {
             ShowInEditor(5);
             order.HoldInside(c);
             ASSERT_TRUE(order.WaitInside(c));
             // The viewer reads the saved file again, as after the editor's
             // save: its maps of that picture are served by the read under
             // way.
             ASSERT_TRUE(m_editor->document()->Save());
             m_viewer->onUpdateMap();
             PickInViewer(10006);
             PickInViewer(10001);
             order.LetOn(c);
         },
         {c, a},
         [&](wdtest::PictureReadOrder &order) {
             EXPECT_EQ(order.Count(Event::Started, c), 1) << "read more than once";
             EXPECT_EQ(order.Count(Event::GivenUp, c), 0);
             EXPECT_TRUE(mapShown(m_editor->mapView(), 10006));
             ASSERT_NE(m_viewer->mapView()->scenes().value(10006), nullptr);
             EXPECT_FALSE(m_viewer->mapView()->scenes().value(10006)->getMapPicture()->isNull());
             EXPECT_TRUE(mapShown(m_viewer->mapView(), 10001));
         }},
        {"the viewer closed during A's read, then a photo picked on the users page",
         nullptr,
         [&](wdtest::PictureReadOrder &order) {
             MakeViewer();
             ASSERT_TRUE(ui::ShowAt(*m_viewer));
             PickInViewer(10001);
             order.HoldInside(a);
             ASSERT_TRUE(order.WaitInside(a));
             ui::Find<CPictureButton>(m_viewer.get(), QStringLiteral("closeBtn"))->click();
             ASSERT_FALSE(m_viewer->isVisible());
             ShowUserPicture(&frame, &photoLoader, photos.filePath(QStringLiteral("photo.png")));
             order.LetOn(a);
         },
         {QStringLiteral("photo.png"), a},
         [&](wdtest::PictureReadOrder &) { EXPECT_FALSE(frame.pixmap().isNull()); }},
        {"alarms switching the hidden viewer from A to B",
         nullptr,
         [&](wdtest::PictureReadOrder &order) {
             MakeViewer();
             m_viewer->DealEmapAlarm(kYard, 1, 1, 1);
             order.HoldInside(a);
             ASSERT_TRUE(order.WaitInside(a));
             m_viewer->DealEmapAlarm(kYard, 1, 1, 0);
             m_viewer->DealEmapAlarm(kYard, 2, 1, 1);
             ASSERT_EQ(m_viewer->mapView()->currentScene()->m_nMapId, 10002);
             order.LetOn(a);
         },
         {a, b},
         [&](wdtest::PictureReadOrder &order) { EXPECT_EQ(order.Count(Event::GivenUp, a), 0); }},
        {"the hidden viewer's map read after a save, then a photo picked on the users page",
         [this] {
             MakeViewer();
             PickInViewer(10001);
         },
         [&](wdtest::PictureReadOrder &order) {
             ASSERT_FALSE(m_viewer->isVisible());
             order.HoldInside(a);
             m_viewer->onUpdateMap();
             ASSERT_TRUE(order.WaitInside(a));
             ASSERT_EQ(m_viewer->mapView()->currentScene()->m_nMapId, 10001);
             ShowUserPicture(&frame, &photoLoader, photos.filePath(QStringLiteral("photo.png")));
             order.LetOn(a);
         },
         {QStringLiteral("photo.png"), a},
         [&](wdtest::PictureReadOrder &order) {
             EXPECT_EQ(order.Count(Event::GivenUp, a), 1);
             EXPECT_FALSE(frame.pixmap().isNull());
         }},
        {"A shown again after its read was given up",
         nullptr,
         [&](wdtest::PictureReadOrder &order) {
             MakeViewer(true);
             PickInViewer(10001);
             order.HoldInside(a);
             ASSERT_TRUE(order.WaitInside(a));
             order.HoldInside(b);
             PickInViewer(10002);
             order.LetOn(a);
             ASSERT_TRUE(order.WaitInside(b));
             ASSERT_EQ(order.Count(Event::GivenUp, a), 1) << "A's read not given up for B";
             PickInViewer(10001);
             order.LetOn(b);
         },
         {a, b},
         [&](wdtest::PictureReadOrder &) { EXPECT_TRUE(mapShown(m_viewer->mapView(), 10001)); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_editor.reset();
        m_viewer.reset();
        photoLoader.Cancel();
        frame.clear();
        WriteMapInfo();
        if (row.before) {
            row.before();
            ASSERT_TRUE(emaptest::PicturesRead());
        }
        ASSERT_TRUE(ui::ShowAt(frame));
        wdtest::PictureReadOrder order;
        row.run(order);
        order.Release();
        ASSERT_TRUE(emaptest::PicturesRead());
        EXPECT_EQ(order.EndOrder(row.ended), row.ended);
        if (row.after)
            row.after(order);
    }
}

// An entry of the editor's list activated while its picture is still read
// shows its map at once as a map being read, named in the name field, and
// the map's read is made before every read no one waits for (the one under
// way given up once), serving the entry's icon too; a later activation
// replaces it. The reader is held inside the first large map's read, which
// no one waits for.
TEST_F(EMapWantedPicture, AnEntryActivatedWhileItLoadsIsShownAtOnceAndReadFirst)
{
    using Event = OperatorPicture::detail::ReadEvent;
    const QString first = QStringLiteral("large1.png");
    const QString small = QStringLiteral("small.png");
    const struct
    {
        const char *name;
        std::vector<int> activated; // the list's rows, in turn
        int shown;
        const char *shownName;
    } rows[] = {
        {"the small map, its scene made as the file was read", {4}, kSmallMap, "Small"},
        {"the small picture's second map, placed nowhere yet", {5}, 10006, "Small again"},
        {"the third large map, then the small one, before either is read", {2, 4}, kSmallMap, "Small"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_editor.reset();
        wdtest::PictureReadOrder order;
        order.HoldInside(first);
        MakeEditor(true);
        ASSERT_TRUE(order.WaitInside(first));
        for (const int listed : row.activated)
            ShowInEditor(listed);
        CMapView *view = m_editor->mapView();
        CMapScene *shown = view->currentScene();
        ASSERT_NE(shown, nullptr) << "nothing shown";
        EXPECT_EQ(shown->m_nMapId, row.shown);
        EXPECT_TRUE(shown->isLoading());
        EXPECT_TRUE(view->loadingNotice()->isVisible());
        EXPECT_EQ(m_editor->form()->m_leMapName->text(), QString::fromUtf8(row.shownName));
        order.Release();
        ASSERT_TRUE(emaptest::PicturesRead());

        const wdtest::PictureReadOrder::Wanted read = order.Of(small);
        EXPECT_TRUE(read.ended);
        EXPECT_EQ(read.endedBefore, QStringList());
        // The read under way given up once at the most, and no other.
        const std::vector<Event> events = order.Events();
        std::map<quint64, int> givenUp;
        for (const Event &event : events)
            if (event.kind == Event::GivenUp) {
                EXPECT_TRUE(event.path.endsWith(QLatin1Char('/') + first)) << event.path.toStdString();
                EXPECT_EQ(++givenUp[event.read], 1) << "given up twice";
            }
        // The small picture's reads (its maps and its entries' icons) ended
        // before any large map's.
        int lastSmall = -1;
        int firstLarge = -1;
        for (int i = 0; i < int(events.size()); ++i) {
            if (events[i].kind != Event::Ended)
                continue;
            if (events[i].path.endsWith(QLatin1Char('/') + small))
                lastSmall = i;
            else if (firstLarge < 0)
                firstLarge = i;
        }
        EXPECT_GE(lastSmall, 0);
        EXPECT_LT(lastSmall, firstLarge) << "read again for its icon after a large map";
        EXPECT_EQ(view->currentScene(), shown);
        EXPECT_FALSE(shown->isLoading());
        EXPECT_EQ(shown->getMapPicture()->size(), QSize(400, 300));
        EXPECT_FALSE(view->loadingNotice()->isVisible());
        EXPECT_EQ(m_editor->form()->m_leMapName->text(), QString::fromUtf8(row.shownName));
        const auto *entry = static_cast<CMyListWidgetItem *>(m_editor->form()->mapSourceList->item(row.activated.back()));
        EXPECT_TRUE(entry->m_bPictureRead);
        EXPECT_EQ(entry->icon().pixmap(QSize(130, 90)).toImage().pixelColor(60, 45), QColor(200, 30, 40));
    }
}

// A map's picture asked for by the editor's list entry and its map at once
// is read once for both, at both sizes: the first entry too, whose icon's read
// starts before the map asks (the reader held in the middle of it meanwhile).
TEST_F(EMapWantedPicture, AMapsPictureIsReadOnceForItsListIconAndItsMap)
{
    using Event = OperatorPicture::detail::ReadEvent;
    for (const int row : {0, 1}) {
        const QString file = QStringLiteral("large%1.png").arg(row + 1);
        SCOPED_TRACE(row == 0 ? "the editor's first entry" : "an entry after it");
        m_editor.reset();
        wdtest::PictureReadOrder order;
        order.HoldInside(QStringLiteral("large1.png"));
        order.LetReadsStart();
        MakeEditor();
        order.Release();
        ASSERT_TRUE(emaptest::PicturesRead());
        // Once a read of it has ended, none starts again.
        int ended = 0;
        int startedAfter = 0;
        for (const Event &event : order.Events()) {
            if (event.path.section(QLatin1Char('/'), -1) != file)
                continue;
            ended += event.kind == Event::Ended;
            startedAfter += ended > 0 && event.kind == Event::Started;
        }
        EXPECT_EQ(ended, 2);
        EXPECT_EQ(startedAfter, 0) << "read again after one of its reads ended";
        CListWidgetWithDrag *list = m_editor->form()->mapSourceList;
        const QImage icon = list->item(row)->icon().pixmap(QSize(130, 90)).toImage();
        EXPECT_EQ(icon.pixelColor(60, 45), QColor(60, 90, 120)) << "its icon not shown";
        CMapScene *map = m_editor->mapView()->scenes().value(10001 + row);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getMapPicture()->size(), QSize(600, 450));
    }
}

} // namespace emap_dlg_test
