// The PTZ control panel and its two setup dialogs, driven as an operator
// drives them, with the requests they hand the main window checked field by
// field, and the answers delivered from another thread as the message thread
// delivers them.

#include "DataCenter.h"
#include "EladticTitle.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "MonitorHandle.h"
#include "PTZButtons.h"
#include "PTZContralWidget.h"
#include "PictureButton.h"
#include "PtzFuncSetWidgetEx.h"
#include "PtzFunctionSetWidget.h"
#include "PtzRequest.h"
#include "PushButton.h"
#include "RecordingHost.h"
#include "StoredDevice.h"
#include "UiHarness.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The three numbers differ, so a request that carried the pane where the channel belongs would
// fail the channel check in CheckSent.
constexpr int64_t kDevId = 11;
constexpr int kChannel = 2;
constexpr int kPane = 5;

// The tests share state through singletons: SetUp registers m_host as the main window and makes
// kPane the active pane, and the helpers write the device, pane and station records that the panel
// reads. Requests end up in m_host, where Take both returns and clears them, so every check sees
// what was sent since the previous Take.
class PtzPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMonitorHandle::Instance()->SetMainWindow(&m_host);
        CGlobalAppData::Instance()->activeWnd = kPane;
    }
    // The singleton outlives the fixture and holds a plain pointer to m_host, which is destroyed
    // after TearDown. The pointer therefore has to be cleared here.
    void TearDown() override { CMonitorHandle::Instance()->SetMainWindow(nullptr); }

    // The vendor number picks the behaviour under test: which controls are enabled, what is
    // queried and which setup dialog opens. Four channels leave room for kChannel, which is 2. A
    // failed ASSERT in a helper returns from the helper alone, so the test body would still run
    // on.
    static void AddDevice(int vendor)
    {
        ASSERT_TRUE(wdtest::StoredDevice(kDevId).Address("127.0.0.1").Name("dome").Vendor(vendor).Channels(4).Store());
    }
    // Writes the pane's record under its lock and does not touch the panel. With live false the
    // device and channel stay filled in, so the state is the one thing that tells the panel the
    // pane is no longer usable. A test that wants the panel redrawn calls RefreshPtzPage
    // afterwards.
    static void ShowLive(int pane, bool live = true)
    {
        CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane);
        auto lock = info->Lock();
        info->state = live ? CPlayWndInfo::STATE_LIVE : CPlayWndInfo::STATE_IDLE;
        info->devId = kDevId;
        info->channel = kChannel;
    }
    // Records what the device is doing, without telling the panel. The tests use 0 for idle, 3 for
    // a running cruise and 4 for a running automatic scan; the light and wiper are kept beside the
    // kind, so they can be on during any of these.
    static void SetStation(int kind, bool light = false, bool wiper = false)
    {
        _PTZ_Station station;
        station.state = kind;
        station.toggle = light ? 1 : 0;
        station.flag = wiper ? 1 : 0;
        station.devId = kDevId;
        CDataCenter::Instance()->SetPtzStation(ChannelKey(kDevId, kChannel), station);
    }
    static RQ_PRESET_INFO Preset(int number, const char *name, int position = 0)
    {
        RQ_PRESET_INFO preset{};
        preset.preset = static_cast<uint8_t>(number);
        preset.speed = 4;
        preset.stayTime = 6;
        ptz::SetPointPosition(preset, position);
        // The struct starts zeroed and the copy stops one byte short of the buffer, so a name that
        // is too long is cut but still ends in a zero byte.
        std::strncpy(preset.name, name, sizeof preset.name - 1);
        return preset;
    }
    static void CachePresets(std::initializer_list<int> numbers)
    {
        RQ_PTZ_PRESET_SCHEDULE schedule{};
        // The count doubles as the next free index: {1, 2, 3} fills presets[0] to presets[2] with
        // the names p1 to p3 and leaves count at 3. The list must fit the array.
        for (int n : numbers)
            schedule.presets[schedule.count++] = Preset(n, ("p" + std::to_string(n)).c_str());
        CDataCenter::Instance()->AddPreset(ChannelKey(kDevId, kChannel), schedule);
    }
    // Stores one point per call. Calling it twice with the same preset is meaningful: a cruise may
    // visit a preset twice, and both visits are expected as rows.
    static void CacheCruisePoint(int tour, const RQ_PRESET_INFO &point)
    {
        RQ_PTZ_TOUR_PRESET entry{};
        entry.tour = static_cast<uint16_t>(tour);
        entry.preset = point;
        CDataCenter::Instance()->AddTourPreset(ChannelKey(kDevId, kChannel), &entry);
    }
    // Hands answers to the panel from another thread, as the message thread
    // does, and waits until the GUI thread has applied them.
    void Answer(PTZContralWidget &panel, std::vector<std::pair<Inner_Msg, int>> answers)
    {
        // Written and read on the GUI thread alone, by the queued marker and by the wait loop, so
        // it needs no atomic.
        bool applied = false;
        std::thread messageThread([&] {
            for (auto &[request, result] : answers) {
                // Starting from a copy keeps the request's pane key, channel and parameters in the
                // answer. Result 0 stands for success and -1 for failure in these tests.
                Inner_Msg response = request;
                response.kind = LOGIC_MSG_RESPONSE;
                response.result = result;
                panel.OnLogicMsgAck(request, response);
            }
        });
        messageThread.join();
        // Qt delivers events posted to one object in posting order. Posting the marker to the
        // panel after the join puts it behind what the message thread queued there, so once it
        // runs those answers have been handled. The queued type matters: a direct call from this
        // thread would set the flag at once and prove nothing.
        QMetaObject::invokeMethod(&panel, [&] { applied = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return applied; }));
    }
    // Reads the numbers as the table shows them, in row order, so comparisons also check the
    // order. Text that is not a number comes back as 0.
    static std::vector<int> Column(QTableWidget *table, int column)
    {
        std::vector<int> values;
        for (int row = 0; row < table->rowCount(); ++row)
            values.push_back(ptz::Cell(table, row, column).toInt());
        return values;
    }

    // Panels are locals of the test bodies, so they are destroyed before this host that receives
    // their requests.
    RecordingHost m_host;
};

// Holds the fields that vary from control to control. Device, channel and message kind are the
// same for every request and are compared inside CheckSent.
struct Expect
{
    int type;
    int param;
    int param2;
    int64_t value2;
};

void CheckSent(const std::vector<Inner_Msg> &sent, const std::vector<Expect> &expected)
{
    // The sizes must match before the loop indexes both lists. On a mismatch this returns to the
    // caller, which carries on with its next step.
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].type, expected[i].type);
        EXPECT_EQ(sent[i].param, expected[i].param);
        EXPECT_EQ(sent[i].param2, expected[i].param2);
        EXPECT_EQ(sent[i].value2, expected[i].value2);
        EXPECT_EQ(sent[i].devId, kDevId);
        EXPECT_EQ(sent[i].channel, kChannel);
        EXPECT_EQ(sent[i].kind, LOGIC_MSG_REQUEST);
    }
}

// The first Take happens inside the loop, so a request sent by the refresh itself would also make
// the first row fail: vendor 0 must ask the device for nothing.
TEST_F(PtzPanel, PressAndReleaseOfEachHoldControlSendStartAndStop)
{
    AddDevice(0);
    ShowLive(kPane);
    PTZContralWidget panel;
    panel.RefreshPtzPage(kPane);
    auto *pad = ui::Find<CPTZButtons>(&panel, "m_pad");
    ASSERT_NE(pad, nullptr);
    // The code travels in param: 0 to 3 for the straight directions, 32 to 35 for the diagonals
    // and 4 to 9 for the lens. The buttons are looked up while the table is built, so a missing
    // one shows up as null and is caught in the loop.
    const struct
    {
        const char *name;
        CPushButton *button;
        int type;
        int code;
    } rows[] = {
        {"up", pad->m_btnTop, MSG_PTZ_DIRECTION, 0},
        {"down", pad->m_btnBottom, MSG_PTZ_DIRECTION, 1},
        {"left", pad->m_btnLeft, MSG_PTZ_DIRECTION, 2},
        {"right", pad->m_btnRight, MSG_PTZ_DIRECTION, 3},
        {"up-left", pad->m_btnTopLeft, MSG_PTZ_DIRECTION, 32},
        {"up-right", pad->m_btnTopRight, MSG_PTZ_DIRECTION, 33},
        {"down-left", pad->m_btnBottomLeft, MSG_PTZ_DIRECTION, 34},
        {"down-right", pad->m_btnBottomRight, MSG_PTZ_DIRECTION, 35},
        {"zoom in", ui::Find<CPushButton>(&panel, "m_btnZoomAdd"), MSG_PTZ_CAMERA, 4},
        {"zoom out", ui::Find<CPushButton>(&panel, "m_btnZoomDel"), MSG_PTZ_CAMERA, 5},
        {"focus +", ui::Find<CPushButton>(&panel, "m_btnFocusAdd"), MSG_PTZ_CAMERA, 6},
        {"focus -", ui::Find<CPushButton>(&panel, "m_btnFocusDel"), MSG_PTZ_CAMERA, 7},
        {"iris +", ui::Find<CPushButton>(&panel, "m_btnIrisAdd"), MSG_PTZ_CAMERA, 8},
        {"iris -", ui::Find<CPushButton>(&panel, "m_btnIrisDel"), MSG_PTZ_CAMERA, 9},
    };
    // The speed expected in param2 while the test leaves the panel's speed setting alone.
    constexpr int kSpeed = 8;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.button, nullptr);
        ASSERT_TRUE(row.button->isEnabled());
        QTest::mousePress(row.button, Qt::LeftButton);
        QTest::mouseRelease(row.button, Qt::LeftButton);
        // A press gives value2 0 for start and a release gives value2 1 for stop. "up" must
        // therefore send code 0 at speed 8 twice, first with 0 and then with 1.
        CheckSent(m_host.Take(), {{row.type, row.code, kSpeed, 0}, {row.type, row.code, kSpeed, 1}});
    }

    // The preset call goes out once, with the selected preset, at the press.
    auto *presets = ui::Find<QComboBox>(&panel, "m_cmbPreset");
    // Entries are numbered from 1 and indexed from 0, so index 6 selects preset 7, the value
    // expected in param2 below.
    presets->setCurrentIndex(6);
    auto *call = ui::Find<CPushButton>(&panel, "m_btnPresetCall");
    QTest::mousePress(call, Qt::LeftButton);
    QTest::mouseRelease(call, Qt::LeftButton);
    CheckSent(m_host.Take(), {{MSG_PTZ_FUNCTION_EXTERN, 11, 7, 0}});
}

TEST_F(PtzPanel, TogglesSendByTheirStateAndTheRecordedStation)
{
    AddDevice(0);
    ShowLive(kPane);
    PTZContralWidget panel;
    panel.RefreshPtzPage(kPane);
    auto click = [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); };
    auto *light = ui::Find<CPushButton>(&panel, "m_btnLight");
    auto *wiper = ui::Find<CPushButton>(&panel, "m_btnWiper");
    // No answer is delivered between the clicks, so the second light click must switch off by the
    // button's own state. Code 53 switches on and 54 off, while param2 names the target: 2 for the
    // light, 1 for the wiper.
    click(light);
    click(light);
    click(wiper);
    CheckSent(m_host.Take(), {{MSG_PTZ_FUNCTION_EXTERN, 53, 2, 0},
                              {MSG_PTZ_FUNCTION_EXTERN, 54, 2, 0},
                              {MSG_PTZ_FUNCTION_EXTERN, 53, 1, 0}});

    // The centre toggles automatic scan by what the device is recorded doing.
    auto *centre = ui::Find<CPTZButtons>(&panel, "m_pad")->m_btnCenter;
    // The panel is not refreshed after the station changes, so the click has to read the record at
    // that moment. A recorded scan (4) must send 41 to stop it, and an idle station (0) must send
    // 40 to start one.
    SetStation(4);
    click(centre);
    SetStation(0);
    click(centre);
    const std::vector<Inner_Msg> sent = m_host.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].param, 41);
    EXPECT_EQ(sent[1].param, 40);
}

TEST_F(PtzPanel, RefreshFollowsThePaneTheStationAndTheVendorFamily)
{
    AddDevice(1);
    ShowLive(kPane);
    SetStation(3, true, false);
    PTZContralWidget panel;
    panel.RefreshPtzPage(kPane);
    auto *cruise = ui::Find<CPushButton>(&panel, "m_btnCruise");
    auto *light = ui::Find<CPushButton>(&panel, "m_btnLight");
    auto *scan = ui::Find<CPushButton>(&panel, "m_btnScan");
    // Checked and enabled are separate: the cruise button shows the running cruise although this
    // vendor family leaves it disabled.
    EXPECT_TRUE(cruise->isChecked());
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(scan->isChecked());
    // A family without extended functions: pad and lens work, toggles do not.
    EXPECT_TRUE(ui::Find<CPTZButtons>(&panel, "m_pad")->isEnabled());
    EXPECT_TRUE(ui::Find<CPushButton>(&panel, "m_btnZoomAdd")->isEnabled());
    for (const char *name : {"m_btnCruise", "m_btnScan", "m_btnPattern", "m_btnLight", "m_btnWiper"})
        EXPECT_FALSE(ui::Find<CPushButton>(&panel, name)->isEnabled()) << name;

    // A pane that is no longer live: everything off and nothing sent.
    ShowLive(kPane, false);
    panel.RefreshPtzPage(kPane);
    EXPECT_FALSE(ui::Find<CPTZButtons>(&panel, "m_pad")->isEnabled());
    EXPECT_FALSE(cruise->isChecked());
    EXPECT_FALSE(light->isChecked());
    // A disabled button swallows mouse clicks, so the slot is called directly to show that it also
    // refuses by itself when the pane is not live.
    panel.slot_btnClicked(0, 0);
    EXPECT_TRUE(m_host.Take().empty());
    EXPECT_TRUE(m_host.Take().empty());
}

TEST_F(PtzPanel, AnswersFromTheMessageThreadApplyInArrivalOrder)
{
    AddDevice(2);
    ShowLive(kPane);
    PTZContralWidget panel;
    panel.RefreshPtzPage(kPane);
    // Family 2 with nothing cached asks the device for its presets.
    std::vector<Inner_Msg> sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, MSG_QUERY_DEV_POINT);
    EXPECT_EQ(sent[0].param3, 1);

    RQ_PTZ_PRESET_SCHEDULE schedule{};
    schedule.presets[schedule.count++] = Preset(3, "gate");
    schedule.presets[schedule.count++] = Preset(4, "");
    // The answer is a copy of the request and carries no presets. The cache has to be filled
    // before it is delivered, because the panel takes the names from there.
    CDataCenter::Instance()->AddPreset(ChannelKey(kDevId, kChannel), schedule);
    Inner_Msg tourStart = NewInnerMsg(MSG_PTZ_FUNCTION_EXTERN, LOGIC_MSG_REQUEST, kDevId);
    tourStart.channel = kChannel;
    tourStart.param = 14;
    // The same order holds for the station: the successful start is delivered after the record
    // says cruising, and the button follows that record.
    SetStation(3);
    Answer(panel, {{sent[0], 0}, {tourStart, 0}});
    auto *presets = ui::Find<QComboBox>(&panel, "m_cmbPreset");
    // Index 2 is preset 3. An empty name leaves the bare number, and preset 5, which the device
    // did not list, keeps its entry too.
    EXPECT_EQ(presets->itemText(2), QStringLiteral("3-gate"));
    EXPECT_EQ(presets->itemText(3), QStringLiteral("4"));
    EXPECT_EQ(presets->itemText(4), QStringLiteral("5"));
    EXPECT_TRUE(ui::Find<CPushButton>(&panel, "m_btnCruise")->isChecked());

    // A failed start leaves the station idle: the toggle snaps back.
    SetStation(0);
    Answer(panel, {{tourStart, -1}});
    // The button was still checked from the earlier success, so a failure that was ignored would
    // show here.
    EXPECT_FALSE(ui::Find<CPushButton>(&panel, "m_btnCruise")->isChecked());

    // An answer still queued when the panel goes is dropped with it.
    auto *doomed = new PTZContralWidget;
    std::thread messageThread([&] {
        Inner_Msg request = tourStart;
        Inner_Msg response = tourStart;
        doomed->OnLogicMsgAck(request, response);
    });
    // The join guarantees that the call into the panel has finished before the delete. The event
    // loop has not run since, so the answer is still waiting when the panel is destroyed, and
    // processEvents would run it if it had survived.
    messageThread.join();
    delete doomed;
    QCoreApplication::processEvents();
}

// RefreshPtzPage is not called here, so the dialog has to work from the active pane that SetUp
// recorded.
TEST_F(PtzPanel, PresetDialogAsksForWhatIsNotCachedAndFollowsItsOwnAnswers)
{
    AddDevice(2);
    ShowLive(kPane);
    PTZContralWidget panel;
    CPtzFunctionSetWidget *dialog = panel.FunctionSetWidget();
    panel.slot_btnConfig();
    EXPECT_TRUE(dialog->isVisible());
    std::vector<Inner_Msg> sent = m_host.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, MSG_QUERY_DEV_POINT);
    EXPECT_EQ(sent[1].type, MSG_QUERY_DEV_CRUISE);
    // The pane is stamped into parkKey so that an answer can later be matched to the pane that
    // asked.
    for (const Inner_Msg &msg : sent)
        EXPECT_EQ(msg.parkKey, static_cast<uint32_t>(kPane));

    CachePresets({1, 2, 3});
    CacheCruisePoint(1, Preset(2, ""));
    CacheCruisePoint(1, Preset(2, ""));
    CacheCruisePoint(1, Preset(9, "")); // not a listed preset: not shown
    Answer(panel, {{sent[0], 0}, {sent[1], 0}});
    auto *points = ui::Find<QTableWidget>(dialog, "m_tablePoint");
    auto *trace = ui::Find<QTableWidget>(dialog, "m_tableTrace");
    auto *choice = ui::Find<QComboBox>(dialog, "m_cmbPointNum");
    EXPECT_EQ(Column(points, 0), (std::vector<int>{1, 2, 3}));
    // Preset 2 appears twice because both visits count, while 9 is left out because it is not
    // among the listed presets 1 to 3.
    EXPECT_EQ(Column(trace, 0), (std::vector<int>{2, 2}));
    EXPECT_EQ(choice->count(), 3);

    // A second opening finds everything cached and asks nothing.
    panel.slot_btnConfig();
    EXPECT_TRUE(m_host.Take().empty());

    // A name the program put in the edit passes no validator: one a preset
    // cannot hold whole is refused with the field's limit, nothing sent.
    ui::Find<QSpinBox>(dialog, "m_spinPoint")->setValue(3);
    // Each of these characters takes two bytes in UTF-8, so 16 of them need 32 bytes, one more
    // than the limit of 31.
    ui::Find<QLineEdit>(dialog, "m_editName")->setText(QString(16, QChar(0x00E9)));
    ui::Seams().boxes.clear();
    // The answer is queued before the click because the message box opens during it. Clearing the
    // recorded boxes first makes the count below cover this click alone.
    ui::Seams().boxAnswers = {1};
    QTest::mouseClick(ui::Find<CPictureButton>(dialog, "m_btnAddPoint"), Qt::LeftButton);
    EXPECT_TRUE(m_host.Take().empty());
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text,
              ui::TestText(QStringLiteral("PTZ.A preset name holds at most %1 bytes: %1 plain letters or digits, "
                                          "fewer characters of other scripts. The preset was not added."))
                  .arg(31));

    // A long multi-byte name that fits goes whole; an existing number
    // updates its row.
    ui::Find<QLineEdit>(dialog, "m_editName")->setText(QString(15, QChar(0x00E9)));
    QTest::mouseClick(ui::Find<CPictureButton>(dialog, "m_btnAddPoint"), Qt::LeftButton);
    sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, MSG_ADD_DEV_POINT);
    EXPECT_EQ(sent[0].value, 3);
    // The cached preset 3 has speed 4 and stay time 6, so the 5 and 10 here come from the dialog's
    // own fields and not from the cache.
    EXPECT_EQ(sent[0].param, 5);
    EXPECT_EQ(sent[0].param2, 10);
    EXPECT_EQ(QString::fromUtf8(sent[0].text), QString(15, QChar(0x00E9)));
    Inner_Msg otherPane = sent[0];
    // An answer with another pane's key must be ignored. Were it accepted, preset 7 would add a
    // fourth row and a fourth choice.
    otherPane.parkKey = kPane + 1;
    otherPane.value = 7;
    Answer(panel, {{sent[0], 0}, {otherPane, 0}});
    EXPECT_EQ(Column(points, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ptz::Cell(points, 2, 1), QString(15, QChar(0x00E9)));
    EXPECT_EQ(choice->count(), 3);

    // Deleting a preset takes its row, its choice and both cruise rows.
    ui::Find<QSpinBox>(dialog, "m_spinPoint")->setValue(2);
    ui::Find<QLineEdit>(dialog, "m_editName")->clear();
    QTest::mouseClick(ui::Find<CPictureButton>(dialog, "m_btnDelPoint"), Qt::LeftButton);
    sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    // With the name cleared, the preset's number is sent as its text, the same fallback
    // PtzPresetName checks for an empty name.
    EXPECT_EQ(QString::fromUtf8(sent[0].text), QStringLiteral("2"));
    // The same request is answered twice, first with a failure. The rows must stay until a success
    // arrives, so the dialog cannot remove them at the click.
    Answer(panel, {{sent[0], -1}});
    EXPECT_EQ(Column(points, 0), (std::vector<int>{1, 2, 3}));
    Answer(panel, {{sent[0], 0}});
    EXPECT_EQ(Column(points, 0), (std::vector<int>{1, 3}));
    EXPECT_EQ(Column(trace, 0), std::vector<int>{});
    EXPECT_EQ(choice->count(), 2);

    // The pane stops showing live video: the buttons send nothing.
    ShowLive(kPane, false);
    // The panel is not refreshed after the pane goes idle, so the click itself has to check the
    // pane's state.
    QTest::mouseClick(ui::Find<CPictureButton>(dialog, "m_btnAddPoint"), Qt::LeftButton);
    EXPECT_TRUE(m_host.Take().empty());
}

TEST_F(PtzPanel, OtherVendorDialogNumbersCruisePointsAndGuardsTheLastPointRule)
{
    AddDevice(6);
    ShowLive(kPane);
    PTZContralWidget panel;
    CPtzFuncSetWidgetEx *dialog = panel.FuncSetWidgetEx();
    panel.slot_btnConfig();
    ASSERT_TRUE(dialog->isVisible());
    std::vector<Inner_Msg> sent = m_host.Take();
    // Unlike the dialog for vendor 2, this one asks for the cruise alone. Nothing is cached, so
    // the answer leaves the table empty and numbering starts at 0.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, MSG_QUERY_DEV_CRUISE);
    Answer(panel, {{sent[0], 0}});

    auto *trace = ui::Find<QTableWidget>(dialog, "m_tableTrace");
    auto *preset = ui::Find<QSpinBox>(dialog, "m_spinPoint2");
    auto *add = ui::Find<CPictureButton>(dialog, "m_btnAddPoint_2");
    // One-byte fields: the preset spin box stops at 255, dwell and speed
    // refuse what does not fit.
    EXPECT_EQ(preset->maximum(), 255);
    auto *dwell = ui::Find<QLineEdit>(dialog, "m_editName_2");
    dwell->clear();
    // The keys arrive one at a time: 3 and 30 are accepted, and the last 0 is refused because 300
    // does not fit in a byte. The remaining 30 is the dwell time sent with the cruise points
    // below.
    QTest::keyClicks(dwell, "300");
    EXPECT_EQ(dwell->text(), QStringLiteral("30"));

    for (int number : {4, 5, 6}) {
        preset->setValue(number);
        QTest::mouseClick(add, Qt::LeftButton);
        sent = m_host.Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, MSG_ADD_CRUISE_POINT);
        EXPECT_EQ(sent[0].param2, number);
        EXPECT_EQ(sent[0].value, 30);
        EXPECT_EQ(sent[0].value2, 1);
        // Point numbers count from 0, so presets 4, 5 and 6 become points 0, 1 and 2. Each add is
        // answered before the next click so that the point is in the table when the following one
        // is numbered.
        EXPECT_EQ(sent[0].value3, number - 4);
        Answer(panel, {{sent[0], 0}});
    }
    EXPECT_EQ(Column(trace, 0), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Column(trace, 3), (std::vector<int>{0, 1, 2}));

    // A point in the middle: a message, nothing sent.
    trace->setCurrentCell(1, 0);
    // Calling the slot stands in for the operator picking the row. Row 1 is preset 5, with a later
    // point still behind it.
    dialog->slot_OnListSelected(1, 0);
    ui::Seams().boxAnswers.push_back(1);
    auto *del = ui::Find<CPictureButton>(dialog, "m_btnDelPoint_2");
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, ui::TestText("Tip.Error,You can only delete the last point!"));
    EXPECT_TRUE(m_host.Take().empty());

    // The last point goes, and the one before becomes the current one.
    dialog->slot_OnListSelected(2, 0);
    QTest::mouseClick(del, Qt::LeftButton);
    sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, MSG_DEL_CRUISE_POINT);
    EXPECT_EQ(sent[0].param2, 6);
    EXPECT_EQ(sent[0].value3, 2);
    Answer(panel, {{sent[0], 0}});
    EXPECT_EQ(Column(trace, 0), (std::vector<int>{4, 5}));
    // No row is picked this time. The delete must still name point 1, which shows that the dialog
    // moved on to preset 5 when the last row went.
    preset->setValue(5);
    QTest::mouseClick(del, Qt::LeftButton);
    sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value3, 1);

    // Adding a preset always carries speed 5 and dwell time 5.
    QTest::mouseClick(ui::Find<CPictureButton>(dialog, "m_btnAddPoint"), Qt::LeftButton);
    sent = m_host.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param, 5);
    // The dialog for vendor 2 sends 10 in this field, so the two dialogs do not share this value.
    EXPECT_EQ(sent[0].param2, 5);
}

// Checks the conversion without a panel, so it needs no fixture. An empty name becomes the number,
// and a longer one is cut to at most 31 bytes without splitting a character.
TEST(PtzPresetName, IsCutAtACharacterBoundary)
{
    const struct
    {
        QString name;
        int number;
        // The comparison is on UTF-8 bytes, since the limit counts bytes and not characters.
        QByteArray expected;
    } rows[] = {
        {QString(), 17, "17"},
        {QStringLiteral("gate"), 3, "gate"},
        {QString(31, QLatin1Char('a')), 1, QByteArray(31, 'a')},
        {QString(32, QLatin1Char('a')), 1, QByteArray(31, 'a')},
        // Two-byte characters: 15 fit in 30 bytes, the 16th would end at 32.
        {QString(16, QChar(0x00E9)), 1, QString(15, QChar(0x00E9)).toUtf8()},
        // A three-byte character straddling byte 31 is left out whole.
        {QString(30, QLatin1Char('a')) + QChar(0x20AC), 1, QByteArray(30, 'a')},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(ptz::PresetNameBytes(row.name, row.number), row.expected);
    }
}

} // namespace
