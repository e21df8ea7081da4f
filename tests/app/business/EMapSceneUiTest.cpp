// E-map scenes and hot spots over a real store and a real document, offscreen:
// labels, building from a SCENE element, drops and their refusals, removal,
// vanished devices, mouse presses through a real view, blinking.

#include "DataCenter.h"
#include "EMapTestStore.h"
#include "ListWidgetWithDrag.h"
#include "MyListWidgetItem.h"
#include "MyMimeData.h"
#include "FixedText.h"
#include "MapImageItem.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "UiHarness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <gtest/gtest.h>

namespace emap_scene_test {

using emaptest::kGate;
using emaptest::kNameless;
using emaptest::T;
using tinyxml2::XMLElement;

// The ids a fresh counter of 10000 would hand out first. The tests pass them directly, so the
// counter in the document is not moved.
constexpr int kMapA = 10001;
constexpr int kMapB = 10002;

// Scenes work directly on elements of m_file's document. The tests keep their scenes as locals,
// which are destroyed before the fixture's members, so the document outlives each scene that
// points into it.
class EMapScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CDataCenter::Instance()->m_userDir = m_dir.path();
        // The two devices appear in the XML texts below as id 7, named Gate, and id 8, which has
        // no name and is labelled by its address.
        ASSERT_TRUE(emaptest::StoreMapDevices({kGate, kNameless}));
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/maps")));
        // The size matters: the scene rectangle checked further down is derived from these 400 by
        // 300 pixels.
        QImage plan(400, 300, QImage::Format_RGB32);
        plan.fill(Qt::darkCyan);
        ASSERT_TRUE(plan.save(m_dir.path() + QStringLiteral("/maps/plan.png")));
        // No map.info exists yet, so this leaves a skeleton in memory to which the two maps are
        // added. Nothing is saved; the tests check the document itself.
        m_file.Load(CMapInfoFile::DefaultPath());
        m_file.AppendImg(kMapA, QStringLiteral("Floor 1"), QStringLiteral("plan.png"), QString());
        m_file.AppendImg(kMapB, QStringLiteral("Floor 2"), QStringLiteral("plan.png"), QString());
    }

    // Returns a copy that belongs to m_file's document but is not linked into its tree. The detour
    // over a scratch document is needed because scratch and its nodes end on return, and tinyxml2
    // links only nodes of the same document. The caller either hands the element on to be linked
    // or deletes it; otherwise it is freed with the document.
    XMLElement *Parse(const char *text)
    {
        tinyxml2::XMLDocument &doc = m_file.Document();
        tinyxml2::XMLDocument scratch;
        EXPECT_EQ(scratch.Parse(text), tinyxml2::XML_SUCCESS);
        XMLElement *copy = scratch.FirstChildElement()->DeepClone(&doc)->ToElement();
        return copy;
    }

    // The map's scene, built from a SCENE element with the given children.
    std::unique_ptr<CMapScene> MakeScene(int mapId, const char *children, bool editable)
    {
        XMLElement *node = m_file.AppendScene(mapId);
        tinyxml2::XMLDocument scratch;
        // The wrapping element lets callers pass an empty string: tinyxml2 reports an empty text
        // as an error, while an empty SCENE parses.
        const std::string text = std::string("<SCENE>") + children + "</SCENE>";
        EXPECT_EQ(scratch.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        // Each child is cloned into m_file's document first, since InsertEndChild refuses a node
        // that another document owns.
        for (const XMLElement *child = scratch.FirstChildElement()->FirstChildElement(); child;
             child = child->NextSiblingElement())
            node->InsertEndChild(child->DeepClone(&m_file.Document()));
        auto scene = std::make_unique<CMapScene>(nullptr, editable);
        EXPECT_NE(scene->setMapPicture(QStringLiteral("plan.png")), nullptr);
        // The scene keeps this node and edits it in place. That is why tests can read the effect
        // of drops and removals from sceneNode() without saving.
        scene->initScene(node);
        return scene;
    }

    // Prints in compact mode, without line breaks or indentation, so the result can be compared
    // with a one-line literal. The order of the children and of their attributes counts.
    static QString Children(const XMLElement *node)
    {
        tinyxml2::XMLPrinter printer(nullptr, true);
        for (const XMLElement *child = node->FirstChildElement(); child; child = child->NextSiblingElement())
            child->Accept(&printer);
        return QString::fromUtf8(printer.CStr());
    }

    // Returns null for a key that is not registered. The cast is unchecked and relies on the scene
    // registering only label items, map links among them.
    static CMapLabelItem *HotSpot(CMapScene &scene, int key)
    {
        return static_cast<CMapLabelItem *>(scene.getItems()->value(key));
    }

    QTemporaryDir m_dir;
    CMapInfoFile m_file;
};

TEST_F(EMapScene, LabelsNameTheDeviceChannelOrMap)
{
    struct Case
    {
        const char *element;
        QString label;
        int type;
    };
    // Channels count from 0 in the file and from 1 in the label, so channel 2 reads Gate:3, and a
    // missing channel reads as 0. A device without a name shows its address, and one the store
    // does not know shows its bare id. Without channelType the hot spot is a video channel, as in
    // the key rules.
    const Case cases[] = {
        {"<IDEV id=\"7\" channel=\"2\" channelType=\"1\"/>", QStringLiteral("Gate:3"), 1},
        {"<IDEV id=\"7\" channel=\"0\" channelType=\"0\"/>", QStringLiteral("Gate:") + T("Emap.Alarm Channel") + "1", 0},
        {"<IDEV id=\"7\" channel=\"1\"/>", QStringLiteral("Gate:2"), 1},
        {"<IDEV id=\"7\" channelType=\"1\"/>", QStringLiteral("Gate:0"), 1},
        {"<IDEV id=\"8\" channel=\"0\" channelType=\"1\"/>", QStringLiteral("10.0.0.8:1"), 1},
        {"<IDEV id=\"99\" channel=\"0\" channelType=\"1\"/>", QStringLiteral("99:1"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        CMapLabelItem item(Parse(c.element), false);
        EXPECT_EQ(item.text(), c.label);
        EXPECT_EQ(item.hotSpotType(), c.type);
        // An exact comparison: with editing off the item may carry no other flag, such as the one
        // that makes it movable.
        EXPECT_EQ(item.flags(), QGraphicsItem::ItemIgnoresTransformations);
    }
    CMapImageItem link(Parse("<IIMG id=\"10002\" posx=\"1\" posy=\"1\" name=\"Floor 2\"/>"), true);
    EXPECT_EQ(link.text(), T("Map") + QStringLiteral(":Floor 2"));
    EXPECT_EQ(link.hotSpotType(), CMapLabelItem::MapLink);

    CMapLabelItem geometry(Parse("<IDEV id=\"7\" channel=\"2\" channelType=\"1\"/>"), true);
    // The width follows the font of the machine, so the expected rectangles are built from the
    // measured text. The close button runs from w + 10 to w + 26, which leaves 4 units to the
    // right edge of the bounding rectangle at w + 30.
    const qreal w = QFontMetrics(geometry.font()).horizontalAdvance(geometry.text());
    EXPECT_EQ(geometry.boundingRect(), QRectF(-10, -21, w + 40, 26));
    EXPECT_EQ(geometry.closeBtnPosition(), QRectF(w + 10, -18, 16, 16));
    // An item that can't be edited has no close button, which the null rectangle expresses.
    EXPECT_TRUE(CMapLabelItem(QStringLiteral("x"), false).closeBtnPosition().isNull());
}

TEST_F(EMapScene, BuildsRegisteredHotSpotsFromTheSceneElement)
{
    // Three usable entries, then three that must not register: the first channel again at another
    // place, an id beyond 2097151, and an element of unknown name.
    const char *children = "<IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"10\" posy=\"-20\"/>"
                           "<IDEV id=\"7\" channel=\"1\" channelType=\"0\" posx=\"30\" posy=\"40\"/>"
                           "<IIMG id=\"10002\" posx=\"50\" posy=\"60\" name=\"Floor 2\"/>"
                           "<IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"1\" posy=\"1\"/>"
                           "<IDEV id=\"9999999\" channel=\"1\" channelType=\"1\" posx=\"1\" posy=\"1\"/>"
                           "<NOTE id=\"3\"/>";
    auto scene = MakeScene(kMapA, children, false);
    const QList<int> keys = scene->getItems()->keys();
    // QMap returns its keys in ascending order, not in document order: 7169 for the alarm input,
    // 7681 for the video channel, 10242048 for the map link.
    EXPECT_EQ(keys, (QList<int>{7 * 1024 + 1, 7 * 1024 + 512 + 1, kMapB * 1024}));
    // The first entry for a key wins; the later duplicate at (1, 1) neither moves nor replaces it.
    EXPECT_EQ(HotSpot(*scene, 7 * 1024 + 512 + 1)->pos(), QPointF(10, -20));
    EXPECT_EQ(HotSpot(*scene, 7 * 1024 + 1)->pos(), QPointF(30, 40));
    EXPECT_EQ(HotSpot(*scene, kMapB * 1024)->hotSpotType(), CMapLabelItem::MapLink);
    for (int key : keys)
        EXPECT_EQ(HotSpot(*scene, key)->key(), key);
    // The picture plus a margin of 500 on each side: 400 + 1000 = 1400 wide and 300 + 1000 = 1300
    // high. Hot spots may thus lie at negative positions.
    EXPECT_EQ(scene->sceneRect(), QRectF(-500, -500, 1400, 1300));
    // Nothing is dropped from the document by reading it.
    EXPECT_EQ(Children(scene->sceneNode()).count(QLatin1Char('<')), 6);
}

TEST_F(EMapScene, DropsAddHotSpotsOrAreRefused)
{
    auto scene = MakeScene(kMapA, "", true);
    int updates = 0;
    // Counted with a lambda because the signal passes a non-const reference, which QSignalSpy
    // can't store as a recorded argument.
    QObject::connect(scene.get(), &CMapScene::updateItems, [&updates](QMap<int, QGraphicsWidget *> &) { ++updates; });
    QSignalSpy changes(scene.get(), &CMapScene::itemChanged);
    struct Case
    {
        const char *element;
        bool added;
    };
    // The rows build on each other, as each accepted drop stays in the scene for the next. The
    // seventh is refused by arithmetic alone: alarm input 0 of device 10002 has the key 10002 *
    // 1024 = 10242048, which the link to map 10002 already holds.
    const Case cases[] = {
        {"<IDEV id=\"7\" channel=\"1\" channelType=\"1\"/>", true},
        {"<IDEV id=\"7\" channel=\"1\" channelType=\"1\"/>", false},  // the same channel again
        {"<IDEV id=\"7\" channel=\"1\" channelType=\"0\"/>", true},   // its alarm input: another key
        {"<IMG id=\"10001\" name=\"Floor 1\"/>", false},               // a link to this map itself
        {"<IMG id=\"10002\" name=\"Floor 2\"/>", true},
        {"<IMG id=\"10002\" name=\"Floor 2\"/>", false},               // that link again
        {"<IDEV id=\"10002\" channel=\"0\" channelType=\"0\"/>", false}, // the link's key
        {"<IDEV id=\"2097152\" channel=\"0\" channelType=\"1\"/>", false},
        {"<IDEV channel=\"0\" channelType=\"1\"/>", false},
    };
    int x = -30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        XMLElement *element = Parse(c.element);
        const bool added = scene->setMapitem(element, x, 15);
        EXPECT_EQ(added, c.added);
        // A refused element is not linked anywhere and remains the caller's to free. An accepted
        // device element becomes a child of the SCENE and must not be deleted here.
        if (!added)
            m_file.Document().DeleteNode(element);
        // Moves on after refused rows too, so the accepted rows 1, 3 and 5 land at -30, -10 and
        // 10. The positions in the expected text thereby show which drop made which element.
        x += 10;
    }
    EXPECT_EQ(updates, 3);
    // A drop is announced by updateItems only. The code that calls setMapitem learns the outcome
    // from its return value, not from itemChanged.
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(Children(scene->sceneNode()),
              QStringLiteral("<IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"-30\" posy=\"15\"/>"
                             "<IDEV id=\"7\" channel=\"1\" channelType=\"0\" posx=\"-10\" posy=\"15\"/>"
                             "<IIMG id=\"10002\" posx=\"10\" posy=\"15\" name=\"Floor 2\"/>"));
    // The map source stays where it was.
    EXPECT_NE(m_file.FindImg(kMapB), nullptr);
    EXPECT_EQ(HotSpot(*scene, kMapB * 1024)->text(), T("Map") + QStringLiteral(":Floor 2"));

    // The other way round: a device's alarm input 0 placed first takes the
    // key of a link to the map with that id.
    auto other = MakeScene(kMapB, "", true);
    // Alarm input 0 of device 10001 has the key 10001 * 1024 = 10241024, which is also the key of
    // a link to map 10001. Whichever comes first keeps it.
    XMLElement *input = Parse("<IDEV id=\"10001\" channel=\"0\" channelType=\"0\"/>");
    EXPECT_TRUE(other->setMapitem(input, 1, 1));
    XMLElement *source = m_file.FindImg(kMapA);
    EXPECT_FALSE(other->setMapitem(source, 2, 2));
}

TEST_F(EMapScene, RemovalTakesTheElementAndReportsEachHotSpot)
{
    auto scene = MakeScene(kMapA,
                           "<IDEV id=\"7\" channel=\"0\" channelType=\"1\" posx=\"1\" posy=\"1\"/>"
                           "<IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"2\" posy=\"2\"/>"
                           "<IIMG id=\"10002\" posx=\"3\" posy=\"3\"/>",
                           true);
    int updates = 0;
    QObject::connect(scene.get(), &CMapScene::updateItems, [&updates](QMap<int, QGraphicsWidget *> &) { ++updates; });
    QSignalSpy changes(scene.get(), &CMapScene::itemChanged);
    // An unknown key is ignored without a signal.
    scene->removeItem(12345);
    EXPECT_EQ(updates + changes.size(), 0);

    // Taken before the removal, because the map no longer leads to the item afterwards. The
    // QPointer turns null once the object is really destroyed.
    QPointer<CMapLabelItem> first = HotSpot(*scene, 7 * 1024 + 512);
    scene->removeAll();
    // removeAll reports hot spot by hot spot, so a listener gets three signals here and not one
    // for the whole sweep.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(scene->getItems()->isEmpty());
    EXPECT_EQ(scene->sceneNode()->FirstChildElement(), nullptr);
    // Items go through deleteLater, which lets a hot spot be removed from within its own event
    // handler. No event loop runs in this test, so the pending deletions have to be delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(EMapScene, VanishedDevicesLoseTheirHotSpots)
{
    auto scene = MakeScene(kMapA,
                           "<IDEV id=\"7\" channel=\"0\" channelType=\"1\" posx=\"1\" posy=\"1\"/>"
                           "<IDEV id=\"7\" channel=\"0\" channelType=\"0\" posx=\"1\" posy=\"1\"/>"
                           "<IDEV id=\"8\" channel=\"0\" channelType=\"1\" posx=\"2\" posy=\"2\"/>"
                           "<IIMG id=\"7\" posx=\"3\" posy=\"3\"/>"
                           "<IIMG id=\"10002\" posx=\"4\" posy=\"4\"/>",
                           false);
    // The link to map 7 shares its key with alarm input 0 of device 7 and is
    // not registered; the link to map 10002 stays whatever the store says.
    scene->checkAllItems();
    // Four of the five elements register. Device 7 with alarm input 0 and the link to map 7 both
    // give 7 * 1024 = 7168, and the device comes first. With both devices still in the store the
    // check removes nothing.
    EXPECT_EQ(scene->getItems()->size(), 4);
    ASSERT_EQ(CDataCenter::Instance()->DelDevInfo(kGate), 0);
    scene->checkAllItems();
    // Both hot spots of device 7 are gone. What remains is 8 * 1024 + 512 = 8704 for the other
    // device and 10242048 for the map link.
    EXPECT_EQ(scene->getItems()->keys(), (QList<int>{kNameless * 1024 + 512, kMapB * 1024}));
    // The unregistered link to map 7 stays in the document although its key 7168 was just removed.
    // Removal therefore has to take the element of the item itself and not search for one with the
    // same key.
    EXPECT_EQ(Children(scene->sceneNode()),
              QStringLiteral("<IDEV id=\"8\" channel=\"0\" channelType=\"1\" posx=\"2\" posy=\"2\"/>"
                             "<IIMG id=\"7\" posx=\"3\" posy=\"3\"/>"
                             "<IIMG id=\"10002\" posx=\"4\" posy=\"4\"/>"));
}

// Presses through a real view at zoom 1 with the hot spot's origin at the
// view's centre.
class EMapScenePress : public EMapScene
{
protected:
    // Centres the view twice because the window system may give the viewport another size when the
    // window appears; the first call alone could leave the item off centre. The ASSERT ends only
    // this helper, not the test.
    void Show(CMapScene &scene, CMapLabelItem *item)
    {
        m_view = std::make_unique<QGraphicsView>(&scene);
        m_view->resize(600, 400);
        m_view->centerOn(item->pos());
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->centerOn(item->pos());
    }

    // Turns a point in the item's own coordinates into a viewport pixel. The item ignores the
    // view's transformation while mapToScene knows nothing of the view, so the result is right
    // only at zoom 1.
    QPoint At(CMapLabelItem *item, QPointF local) const
    {
        return m_view->mapFromScene(item->mapToScene(local));
    }

    std::unique_ptr<QGraphicsView> m_view;
};

TEST_F(EMapScenePress, ClicksRelayAndTheCloseButtonOnlyClosesInEditMode)
{
    const char *children = "<IDEV id=\"7\" channel=\"0\" channelType=\"1\" posx=\"200\" posy=\"150\"/>";
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        // Each round uses another map, so the second scene gets a SCENE element of its own and not
        // the one the first round has edited.
        auto scene = MakeScene(editable ? kMapA : kMapB, children, editable);
        const int key = 7 * 1024 + 512;
        CMapLabelItem *item = HotSpot(*scene, key);
        Show(*scene, item);
        // Both signals exist in two overloads, one with the key and one with the item as a void
        // pointer. They are emitted separately, so each needs its own spy.
        QSignalSpy clicks(scene.get(), QOverload<int>::of(&CMapScene::itemClicked));
        QSignalSpy itemClicks(scene.get(), QOverload<void *>::of(&CMapScene::itemClicked));
        QSignalSpy rightClicks(scene.get(), QOverload<int>::of(&CMapScene::itemRClicked));
        QSignalSpy rightItemClicks(scene.get(), QOverload<void *>::of(&CMapScene::itemRClicked));
        QSignalSpy changes(scene.get(), &CMapScene::itemChanged);
        const qreal w = QFontMetrics(item->font()).horizontalAdvance(item->text());

        // A right press reports the key through itemRClicked(int) and the item through
        // itemClicked(void *); the pointer form of itemRClicked stays silent. Listeners must
        // connect to exactly these overloads.
        QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, At(item, {0, -8}));
        EXPECT_EQ(rightClicks.size(), 1);
        EXPECT_EQ(itemClicks.size(), 1);
        EXPECT_EQ(rightItemClicks.size(), 0);
        EXPECT_EQ(itemClicks.first().first().value<void *>(), static_cast<void *>(item));

        // The corner of the close button lies outside the plate's ellipse.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, At(item, {w + 25, -18}));
        EXPECT_EQ(clicks.size(), 0);
        EXPECT_EQ(scene->getItems()->size(), 1);

        // The right edge of the close button at mid height.
        QPointer<CMapLabelItem> watched = item;
        // The button covers w + 10 to w + 26 across and -18 to -2 down, so this point is one unit
        // inside its right edge and halfway down.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, At(item, {w + 25, -10}));
        if (editable) {
            // A press on the close button is used up by the removal and not relayed as a click as
            // well. After it the item pointer may be used only through watched.
            EXPECT_EQ(clicks.size(), 0);
            EXPECT_TRUE(scene->getItems()->isEmpty());
            EXPECT_EQ(scene->sceneNode()->FirstChildElement(), nullptr);
            EXPECT_EQ(changes.size(), 1);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(watched.isNull());
        } else {
            // Without edit mode there is no button at this place, so the same press counts as an
            // ordinary click on the hot spot.
            EXPECT_EQ(clicks.size(), 1);
            EXPECT_EQ(clicks.first().first().toInt(), key);
            EXPECT_EQ(scene->getItems()->size(), 1);
            EXPECT_EQ(changes.size(), 0);
        }
        // The view is released while its scene still exists; the scene is local to this round, but
        // m_view belongs to the fixture.
        m_view.reset();
    }
}

TEST_F(EMapScenePress, DraggingInEditModeStoresThePositionReached)
{
    auto scene = MakeScene(kMapA, "<IDEV id=\"7\" channel=\"0\" channelType=\"1\" posx=\"20\" posy=\"150\"/>", true);
    CMapLabelItem *item = HotSpot(*scene, 7 * 1024 + 512);
    Show(*scene, item);
    QSignalSpy changes(scene.get(), &CMapScene::itemChanged);
    // The item's own element in the document, so the values read from it below show what a later
    // save would write.
    XMLElement *element = item->getNodeInfo();

    // A click without moving writes the same place and reports a change.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, At(item, {0, -8}));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(CMapInfoFile::IntAttribute(element, "posx"), 20);

    // Worked out again after the first click, from where the item stands now.
    const QPoint from = At(item, {0, -8});
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, from);
    // At zoom 1 a pixel is one scene unit. The item follows the distance the mouse travels and
    // does not jump to the pointer: 20 - 60 = -40 and 150 + 7 = 157. The negative position is
    // stored as it is.
    QTest::mouseMove(m_view->viewport(), from + QPoint(-60, 7));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, from + QPoint(-60, 7));
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(item->pos(), QPointF(-40, 157));
    EXPECT_EQ(CMapInfoFile::IntAttribute(element, "posx"), -40);
    EXPECT_EQ(CMapInfoFile::IntAttribute(element, "posy"), 157);
}

TEST_F(EMapScene, BlinkingAlternatesYellowAndGreenOnOneTimer)
{
    CMapLabelItem item(Parse("<IDEV id=\"7\" channel=\"0\" channelType=\"1\"/>"), false);
    // Stopping an item that does not blink is allowed and leaves the text white.
    item.stop();
    EXPECT_EQ(item.textColor(), Qt::white);
    item.start();
    const int timer = item.blinkTimerId();
    ASSERT_GT(timer, 0);
    // Starting again must keep the running timer. A second one would add its own ticks, and one
    // stop could then leave a timer behind.
    item.start();
    EXPECT_EQ(item.blinkTimerId(), timer);
    const int expected[] = {Qt::yellow, Qt::green, Qt::yellow};
    for (int colour : expected) {
        // The tick is made by hand with the item's own timer id and delivered at once by
        // sendEvent. The test needs no waiting, and no real tick can slip in between because no
        // event loop runs here.
        QTimerEvent tick(timer);
        QCoreApplication::sendEvent(&item, &tick);
        EXPECT_EQ(item.textColor(), colour);
    }
    item.stop();
    EXPECT_FALSE(item.isBlinking());
    EXPECT_EQ(item.textColor(), Qt::white);
}

} // namespace emap_scene_test

namespace emap_list_drag_test {

// The map-source list's own drag: when it starts, what it carries, and what a
// right press reports.
TEST(EMapSourceList, DragsStartPastTheDistanceWithTheLeftButtonOnly)
{
    CListWidgetWithDrag list;
    list.resize(400, 200);
    // The entries are created without a parent; addItem hands them to the list, which deletes
    // them.
    auto *plain = new CMyListWidgetItem(QIcon(), QStringLiteral("Floor 1"));
    QPixmap face(30, 30);
    face.fill(Qt::red);
    auto *pictured = new CMyListWidgetItem(QIcon(face), QStringLiteral("Floor 2"));
    // Two different numbers, so that the check of the payload can tell which entry was dragged.
    plain->m_ticket = 7;
    pictured->m_ticket = 8;
    list.addItem(plain);
    list.addItem(pictured);
    std::vector<CMyListWidgetItem *> rightClicks;
    QObject::connect(&list, &CListWidgetWithDrag::itemRclicked,
                     [&rightClicks](CMyListWidgetItem *item) { rightClicks.push_back(item); });
    // Nothing current: a right press on empty space reports nothing.
    ASSERT_TRUE(ui::ShowAt(list));
    // Cleared after showing, so that the press finds no current entry to fall back on. The point
    // (390, 190) lies near the lower right corner of the 400 by 200 list, away from both entries.
    list.setCurrentItem(nullptr);
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, QPoint(390, 190));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, QPoint(390, 190));
    EXPECT_TRUE(rightClicks.empty());

    struct Drag
    {
        QString text;
        void *item;
        quint64 ticket;
        bool hasFormat;
        bool pictured;
    };
    std::vector<Drag> drags;
    // Takes the place of running the drag, which would otherwise wait for a drop. The payload's
    // values are copied out, as the QDrag is not kept beyond the call. A failed ASSERT only leaves
    // the lambda; the missing record then fails the size check below.
    list.setDragRunner([&drags](QDrag &drag) {
        auto *payload = qobject_cast<MyMimeData *>(drag.mimeData());
        ASSERT_NE(payload, nullptr);
        drags.push_back({payload->text(), payload->m_pItem, payload->m_ticket,
                         payload->hasFormat(QStringLiteral("mydata")),
                         !drag.pixmap().isNull()});
    });
    // The distance is a setting of the platform, so the moves are expressed relative to it and not
    // as fixed pixels.
    const int distance = QApplication::startDragDistance();
    struct Case
    {
        const char *what;
        QListWidgetItem *entry;
        Qt::MouseButton button;
        QPoint move;
        bool dragged;
    };
    // The distance is the sum of both axes, and reaching it exactly is enough. With a distance of
    // 10 the diagonal move is (5, 5), which starts a drag, while (9, 0) does not.
    const Case cases[] = {
        {"short of the distance", plain, Qt::LeftButton, QPoint(distance - 1, 0), false},
        {"the distance, diagonally", plain, Qt::LeftButton, QPoint(distance / 2, distance - distance / 2), true},
        {"the right button", plain, Qt::RightButton, QPoint(40, 40), false},
        {"an entry with a picture", pictured, Qt::LeftButton, QPoint(0, distance + 5), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        drags.clear();
        const QPoint at = list.visualItemRect(c.entry).center();
        QTest::mousePress(list.viewport(), c.button, {}, at);
        QTest::mouseMove(list.viewport(), at + c.move);
        // The release ends the press, so that no row inherits the starting point of the row
        // before.
        QTest::mouseRelease(list.viewport(), c.button, {}, at + c.move);
        ASSERT_EQ(drags.size(), c.dragged ? 1u : 0u);
        if (c.dragged) {
            EXPECT_EQ(drags[0].text, c.entry->text());
            // The entry's own number, never its address.
            EXPECT_EQ(drags[0].ticket, static_cast<CMyListWidgetItem *>(c.entry)->m_ticket);
            // The pointer field stays null on purpose: the receiver has to find the entry by its
            // ticket, which can't dangle if the entry is deleted meanwhile.
            EXPECT_EQ(drags[0].item, nullptr);
            EXPECT_TRUE(drags[0].hasFormat);
            EXPECT_EQ(drags[0].pictured, c.entry == pictured);
        }
    }
    // The right press of the table reported the entry under it.
    ASSERT_EQ(rightClicks.size(), 1u);
    EXPECT_EQ(rightClicks[0], plain);
    // Entries stay in the list whatever the drags did.
    EXPECT_EQ(list.count(), 2);
}

} // namespace emap_list_drag_test
