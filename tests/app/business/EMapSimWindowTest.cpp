// Alarms raised at the device simulator reach the e-map window through the
// linkages of alarmlink.xml: the hidden window switches to the alarmed map,
// each alarm kind lights its own device's hot spot, an end and the device
// going offline stop the blinking, and Alarm/PopEmap shows the window.

#include "EMapDlg.h"
#include "LiveWindow.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "MonitorHandle.h"
#include "MonitorPeers.h"
#include "ui_EMapDlg.h"
#include "XMLAlarmPolicy.h"
#include "XMLAlarmSource.h"
#include "XMLAlarmType.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTreeWidget>

using namespace apptest;

namespace {

// Takes the linkage starts in the pop-up's place, so that no alarm pane opens.
class EmapSimPopup : public IAlarmVideoPopup
{
public:
    void DealWithAlarmLink(const Alarm_Link_Info &) override { ++starts; }
    void OpenAlarmLinkVideoInside(long, int, int, int, bool, const char *, int) override {}
    int starts = 0;
};

constexpr int kEmapSimMapA = 10001;
constexpr int kEmapSimMapB = 10002;

// The fixture starts one simulator serving two devices and registers the second before login. The
// test then fills in dvr2, links alarms with Link, writes the maps with WriteMaps and reads
// results through HotSpot, Blinking and ShownMap.
class EMapSim : public LiveWindow
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function only returns from that function; the wrapper
        // makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        const std::string stream = wdtest::FixturePath("vcif_mulaw_B.frm");
        simArgs = {"--control", "stdin", "--channels", "4", "--alarm-in", "2", "--stream", stream,
                   "--device", "dvr1", "--device", "dvr2"};
        // The lambda asks for the port of dvr2 when it runs, not when it is stored here.
        beforeLogin = [this] {
            AdminSetup::Device second{QStringLiteral("dvr2"), QStringLiteral("127.0.0.1"), sim.Port("dvr2"),
                                      QString::fromLatin1(DevSimProcess::kDefaultUser),
                                      QString::fromLatin1(DevSimProcess::kDefaultPassword)};
            ASSERT_EQ(AdminSetup::AddAdministratorDevice(second), AdminSetup::SETUP_OK);
        };
        // This comes last because simArgs and beforeLogin must be set before the simulator and the
        // window start.
        ArrangeAndOpen();
    }
    void TearDown() override
    {
        // The handle is a singleton that outlives the fixture, while popup is a member of it, so
        // the pointer is withdrawn before the member dies. GoogleTest calls TearDown even after a
        // failed SetUp.
        CMonitorHandle::Instance()->SetAlarmPopup(nullptr);
        LiveWindow::TearDown();
    }

    // A linkage of a source with the e-map flag (and one policy, without
    // which a linkage is empty).
    void Link(long device, int channel, int sourceKind, short alarmType)
    {
        CDataCenter *store = CDataCenter::Instance();
        // Held until the function returns, because source and type point into the shared linkage
        // data.
        std::lock_guard<std::recursive_mutex> lock(store->m_alarmLinkMutex);
        XMLAlarmSource *source = store->m_alarmLink.getSource(static_cast<uint64_t>(device), channel, sourceKind);
        if (!source)
            source = store->m_alarmLink.addSource(static_cast<uint64_t>(device), channel, sourceKind);
        XMLAlarmType *type = source->addAlarmType(alarmType);
        type->m_emap = 1;
        XMLAlarmPolicy policy;
        policy.m_deviceId = static_cast<uint64_t>(device);
        policy.m_channel = static_cast<int16_t>(channel);
        policy.m_stayTime = 10;
        type->addPolicy(policy);
    }

    // Needs dvr2 to be set already, since its id is written into the hot spots.
    void WriteMaps()
    {
        const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
        ASSERT_TRUE(QDir().mkpath(maps));
        QImage plan(800, 600, QImage::Format_RGB32);
        // With blue at 215 and red at 225, the background passes neither colour test of
        // ShowsTextColour, so only the label's text can match.
        plan.fill(QColor(225, 225, 215));
        ASSERT_TRUE(plan.save(maps + QStringLiteral("/a.png")));
        ASSERT_TRUE(plan.save(maps + QStringLiteral("/b.png")));
        const auto idev = [](long device, int channel, int type, int x, int y) {
            return QStringLiteral("<IDEV id=\"%1\" channel=\"%2\" channelType=\"%3\" posx=\"%4\" posy=\"%5\"/>")
                .arg(device)
                .arg(channel)
                .arg(type)
                .arg(x)
                .arg(y);
        };
        // Map A has no hot spot of the first device, so its alarms can only show on map B. Map B
        // also carries channel 1 and input 0 of dvr2, which must stay dark when the same numbers
        // of the first device alarm.
        const QString text =
            QStringLiteral("<EMAPDATA><GlobalID id=\"10002\"/><IMGINFO>"
                           "<IMG id=\"10001\" name=\"A\" image=\"a.png\" desc=\"\" parentid=\"0\"/>"
                           "<IMG id=\"10002\" name=\"B\" image=\"b.png\" desc=\"\" parentid=\"0\"/>"
                           "</IMGINFO><MAPINFO><SCENE id=\"10001\">")
            + idev(dvr2, 0, 1, 100, 100) + QStringLiteral("</SCENE><SCENE id=\"10002\">")
            + idev(devId, 2, 1, 400, 300) + idev(devId, 1, 1, 200, 150) + idev(devId, 0, 0, 600, 150)
            + idev(dvr2, 1, 1, 200, 450) + idev(dvr2, 0, 0, 600, 450)
            + QStringLiteral("</SCENE></MAPINFO></EMAPDATA>");
        QFile file(maps + QStringLiteral("/map.info"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile destructor flushes and closes the file on return, before the test calls
        // onUpdateMap.
        file.write(text.toUtf8());
    }

    CEMapDlg *Viewer() const { return window->EMapDlg(); }
    // The key combines device, type and channel: device 7, type 1, channel 1 gives 7 * 1024 + 512
    // + 1 = 7681. Returns null when the map or the hot spot is absent.
    CMapLabelItem *HotSpot(int map, long device, int channel, int type) const
    {
        CMapScene *scene = Viewer()->mapView()->scenes().value(map);
        return scene ? static_cast<CMapLabelItem *>(
                           scene->getItems()->value(CMapInfoFile::MakeKey(device, channel, type)))
                     : nullptr;
    }
    // Looks at map B alone. A missing hot spot counts as not blinking, so false means something
    // only for the hot spots WriteMaps puts there.
    bool Blinking(long device, int channel, int type) const
    {
        CMapLabelItem *item = HotSpot(kEmapSimMapB, device, channel, type);
        return item && item->isBlinking();
    }
    int ShownMap() const
    {
        CMapScene *scene = Viewer()->mapView()->currentScene();
        return scene ? scene->m_nMapId : 0;
    }

    // Whether the viewport shows text of that colour around the hot spot.
    bool ShowsTextColour(CMapLabelItem *item, bool yellow) const
    {
        CMapView *view = Viewer()->mapView();
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The area runs from 10 to 129 pixels right of the anchor and from 22 above to 7 below it.
        // Clipping to the grabbed image keeps pixel() in range; an area wholly outside it becomes
        // empty and the result is false.
        const QRect around = QRect(view->mapFromScene(item->pos()) + QPoint(10, -22), QSize(120, 30))
                                 .intersected(shot.rect());
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                // Both colours need strong green and little blue; red tells them apart. One
                // matching pixel is enough.
                if (yellow ? (c.red() > 200 && c.green() > 200 && c.blue() < 90)
                           : (c.green() > 200 && c.red() < 90 && c.blue() < 90))
                    return true;
            }
        return false;
    }

    long dvr2 = 0;
    EmapSimPopup popup;
};

} // namespace

TEST_F(EMapSim, AlarmsFromTheSimulatorBlinkTheirOwnHotSpots)
{
    CDataCenter *store = CDataCenter::Instance();
    {
        const CDeviceRef first(store->GetFirstDevInfo());
        const CDeviceRef second(store->GetNextDevInfo());
        ASSERT_TRUE(first && second);
        // The store's order is not assumed: whichever entry is not devId is the second device.
        dvr2 = static_cast<long>(first->id == devId ? second->id : first->id);
    }
    // The video-loss case below needs the second device right after the first.
    ASSERT_EQ(dvr2, devId + 1);
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(dvr2) == DEV_STATUS_ONLINE; }, 60000));
    CMonitorHandle::Instance()->SetAlarmPopup(&popup);
    store->m_sysConfig.alarm.PopEmap = false;
    // Source kind and hot spot type run opposite ways: a channel is source kind 0 but hot spot
    // type 1, an alarm input is source kind 1 but type 0.
    Link(devId, 2, 0, 1); // motion
    Link(devId, 1, 0, 3); // video loss
    Link(devId, 0, 1, 0); // alarm input
    ASSERT_EQ(store->SaveAlarmXmlInfo(), 0);
    ASSERT_TRUE(QFile(store->m_userDir + QStringLiteral("/alarmlink.xml")).size() > 0);
    ASSERT_NO_FATAL_FAILURE(WriteMaps());
    Viewer()->onUpdateMap();
    QTreeWidget *tree = Viewer()->form()->m_structureTree;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // Starting on map A makes the later switch to map B observable.
    Viewer()->onTreeItemClicked(tree->topLevelItem(0));
    ASSERT_EQ(ShownMap(), kEmapSimMapA);
    ASSERT_FALSE(Viewer()->isVisible());

    // Motion on channel 2: the hidden window switches to map B.
    ASSERT_TRUE(sim.Command("dvr1 alarm 2 4 0"));
    ASSERT_TRUE(WaitFor([&] { return Blinking(devId, 2, 1); }, 60000)) << "the motion alarm blinked nothing";
    // A start switches maps only while the shown map has no alarm, which holds for map A here.
    EXPECT_EQ(ShownMap(), kEmapSimMapB);
    EXPECT_FALSE(Viewer()->isVisible());

    // An alarm input starts and ends; a video loss lights its own channel,
    // not the same channel of the device with the next id.
    ASSERT_TRUE(sim.Command("dvr1 alarm 0 1 0"));
    ASSERT_TRUE(WaitFor([&] { return Blinking(devId, 0, 0); }, 60000)) << "the alarm input blinked nothing";
    // Checked only after the right hot spot blinks, when the alarm is known to have arrived.
    EXPECT_FALSE(Blinking(dvr2, 0, 0));
    // The last field is 0 for a start and 1 for an end, the reverse of the status on_emapAlarm
    // takes.
    ASSERT_TRUE(sim.Command("dvr1 alarm 0 1 1"));
    ASSERT_TRUE(WaitFor([&] { return !Blinking(devId, 0, 0); }, 60000)) << "the alarm input's end stopped nothing";
    ASSERT_TRUE(sim.Command("dvr1 alarm 1 5 0"));
    ASSERT_TRUE(WaitFor([&] { return Blinking(devId, 1, 1); }, 60000)) << "the video loss blinked nothing";
    EXPECT_FALSE(Blinking(dvr2, 1, 1));
    // The motion alarm was never ended, so the end of the input must have left it alone.
    EXPECT_TRUE(Blinking(devId, 2, 1));

    // With Alarm/PopEmap on, the next start shows the window; its text blinks
    // yellow, then green.
    store->m_sysConfig.alarm.PopEmap = true;
    ASSERT_TRUE(sim.Command("dvr1 alarm 0 1 0"));
    ASSERT_TRUE(WaitFor([&] { return Viewer()->isVisible() && Blinking(devId, 0, 0); }, 60000))
        << "the window was not shown";
    CMapLabelItem *motion = HotSpot(kEmapSimMapB, devId, 2, 1);
    // ShowsTextColour sees only what lies inside the viewport, so the label is brought there
    // first.
    Viewer()->mapView()->centerOn(motion->pos().x(), motion->pos().y());
    ASSERT_TRUE(WaitFor([&] { return motion->textColor() == Qt::yellow; }));
    // Grabbed with no wait in between, as the next blink would change the colour.
    EXPECT_TRUE(ShowsTextColour(motion, true));
    ASSERT_TRUE(WaitFor([&] { return motion->textColor() == Qt::green; }));
    EXPECT_TRUE(ShowsTextColour(motion, false));

    // The device goes offline: all its blinking stops.
    sim.Kill(SIGKILL);
    // SIGKILL leaves the simulator no chance to send alarm ends, so only the loss of the device
    // can stop the blinking.
    ASSERT_TRUE(WaitFor([&] { return store->GetDevStatus(devId) != DEV_STATUS_ONLINE; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return !Blinking(devId, 2, 1) && !Blinking(devId, 1, 1) && !Blinking(devId, 0, 0); },
                        60000))
        << "the offline device still blinks";
    // The text must return to its resting colour, not stay in the last blink phase.
    EXPECT_EQ(motion->textColor(), Qt::white);
    EXPECT_EQ(ShownMap(), kEmapSimMapB);
}
