// PTZ of a live channel against the device simulator, steered as an operator
// steers it: the PTZ panel's buttons, the setup dialogs and mouse PTZ on the
// pane. What arrives is read from the simulator's PTZ log and what the
// camera keeps from its store trace.
#include "LiveWindow.h"

#include "EladticTitle.h"
#include "MonitorHandle.h"
#include "PTZButtons.h"
#include "PTZContralWidget.h"
#include "PictureButton.h"
#include "PtzFuncSetWidgetEx.h"
#include "PtzFunctionSetWidget.h"
#include "PushButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <sstream>

using namespace apptest;

namespace {

constexpr uint32_t kStart = 0x0000FFFF; // word 6 of a movement: start
constexpr uint32_t kStop = 0xFFFFFFFF;  // and stop

// The vendor families whose setup dialog shows preset or cruise lists.
struct Family {
    int vendor;
    bool presetList;    // the first dialog, with the device's preset list
    bool lastPointOnly; // only a cruise's last point can be deleted
};
const Family kFamilies[] = {{2, true, false}, {4, false, false}, {6, false, true}};
void PrintTo(const Family &family, std::ostream *out)
{
    *out << "vendor family " << family.vendor;
}

// The numbers after key= of a trace line.
std::map<std::string, std::string> Fields(const std::string &line)
{
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos)
            fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

struct PtzLine {
    uint32_t ch, code, w5, w6, w7, w9;
};

// The window open on a dome of the first family.
class PtzWindow : public LiveWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        vendor = kFamilies[0].vendor;
        ArrangeAndOpen();
    }

    PTZContralWidget *Panel() const { return window->RtMonitorOption()->PtzPanel(); }
    template <typename T>
    static T *Find(const QObject *parent, const char *name)
    {
        T *child = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    template <typename T>
    T *PanelChild(const char *name) const
    {
        return Find<T>(Panel(), name);
    }

    std::vector<PtzLine> PtzLines() const
    {
        std::vector<PtzLine> lines;
        for (const std::string &line : sim.TraceLines()) {
            if (line.rfind("PTZ ", 0) != 0)
                continue;
            auto f = Fields(line);
            auto u = [&](const char *key) { return static_cast<uint32_t>(std::stoul(f[key])); };
            lines.push_back({u("ch"), u("code"), u("w5"), u("w6"), u("w7"), u("w9")});
        }
        return lines;
    }
    // Waits for a PTZ line after the first `from` ones that matches.
    bool WaitForPtz(size_t from, const std::function<bool(const PtzLine &)> &match) const
    {
        return WaitFor([&] {
            const std::vector<PtzLine> lines = PtzLines();
            for (size_t i = from; i < lines.size(); ++i)
                if (match(lines[i]))
                    return true;
            return false;
        });
    }

    // The PTZ lines after the first `from` ones are one movement of channel 0:
    // starts (a held movement is repeated) and, last, its stop.
    void CheckMovement(size_t from, uint32_t code, uint32_t w5) const
    {
        const std::vector<PtzLine> lines = PtzLines();
        ASSERT_GE(lines.size(), from + 2);
        for (size_t i = from; i < lines.size(); ++i) {
            SCOPED_TRACE(i - from);
            EXPECT_EQ(lines[i].ch, 0u);
            EXPECT_EQ(lines[i].code, code);
            EXPECT_EQ(lines[i].w5, w5);
            EXPECT_EQ(lines[i].w6, i + 1 == lines.size() ? kStop : kStart);
        }
    }

    // What the camera keeps for channel 0 after its last preset or cruise
    // change: presets and each cruise's presets, as the store trace gives them.
    std::pair<std::string, std::string> CameraStore() const
    {
        std::pair<std::string, std::string> store;
        for (const std::string &line : sim.TraceLines()) {
            if (line.rfind("PTZSTORE ", 0) != 0)
                continue;
            auto f = Fields(line);
            if (f["ch"] == "0")
                store = {f["presets"], f["cruises"]};
        }
        return store;
    }
    bool WaitForStore(const std::string &presets, const std::string &cruises) const
    {
        return WaitFor([&] { return CameraStore() == std::make_pair(presets, cruises); });
    }

    // The first column of a table as the store trace writes a list.
    static std::string Numbers(const QTableWidget *table, const char *separator)
    {
        std::string text;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *item = table->item(row, 0);
            text += (row ? separator : "") + (item ? item->text().toStdString() : std::string("?"));
        }
        return text;
    }

    static void Type(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    static void Click(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void ClickRow(QTableWidget *table, int row)
    {
        const QRect cell = table->visualItemRect(table->item(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
};

// Channel 0 of the simulator open in the active pane 0.
class PtzLive : public PtzWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PtzWindow::SetUp());
        Display()->slot_setActiveWnd(0);
        QTreeWidgetItem *channel = ChannelItem(0);
        ASSERT_NE(channel, nullptr);
        DoubleClick(channel);
        ASSERT_TRUE(WaitForPicture(0)) << "channel 0 does not play";
        // The tree moved the active pane on; the operator clicks the playing one.
        QTest::mouseClick(Display()->GetHWND(0), Qt::LeftButton);
        ASSERT_EQ(CGlobalAppData::Instance()->activeWnd, 0);
    }
};

// The same on a dome of each family.
class PtzFamilies : public PtzLive, public ::testing::WithParamInterface<Family> {
protected:
    void Arrange() override { vendor = GetParam().vendor; }
};

struct LensRow {
    const char *button; // pad button member or lens button name
    uint32_t code;      // at the device
    bool halfSpeed;     // directions send speed / 2 + 1, the lens the speed
};

} // namespace

TEST_F(PtzLive, EachHoldButtonStartsOnPressAndStopsOnReleaseAtTheChosenSpeed)
{
    // The operator sets the speed on the slider's groove first.
    auto *slider = PanelChild<QSlider>("m_hSlider");
    ASSERT_NE(slider, nullptr);
    const int before = slider->value();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider->width() - 2, slider->height() / 2));
    const int speed = slider->value();
    ASSERT_NE(speed, before) << "the speed did not change";

    CPTZButtons *pad = PanelChild<CPTZButtons>("m_pad");
    ASSERT_NE(pad, nullptr);
    const std::map<std::string, CPushButton *> padButtons = {{"up", pad->m_btnTop},
                                                             {"down", pad->m_btnBottom},
                                                             {"left", pad->m_btnLeft},
                                                             {"right", pad->m_btnRight},
                                                             {"up-left", pad->m_btnTopLeft},
                                                             {"up-right", pad->m_btnTopRight},
                                                             {"down-left", pad->m_btnBottomLeft},
                                                             {"down-right", pad->m_btnBottomRight}};
    const LensRow rows[] = {
        {"up", 0, true},
        {"down", 1, true},
        {"left", 2, true},
        {"right", 3, true},
        {"up-left", 4, true},
        {"up-right", 6, true},
        {"down-left", 5, true},
        {"down-right", 7, true},
        {"m_btnZoomAdd", 9, false},
        {"m_btnZoomDel", 8, false},
        {"m_btnFocusAdd", 11, false},
        {"m_btnFocusDel", 10, false},
        {"m_btnIrisAdd", 12, false},
        {"m_btnIrisDel", 13, false},
    };
    for (const LensRow &row : rows) {
        SCOPED_TRACE(row.button);
        auto pad_it = padButtons.find(row.button);
        CPushButton *button =
            pad_it != padButtons.end() ? pad_it->second : PanelChild<CPushButton>(row.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        const uint32_t w5 =
            row.halfSpeed ? static_cast<uint32_t>(speed / 2 + 1) : static_cast<uint32_t>(speed);
        const size_t from = PtzLines().size();
        QTest::mousePress(button, Qt::LeftButton);
        ASSERT_TRUE(WaitForPtz(from, [](const PtzLine &l) { return l.w6 == kStart; })) << "no start";
        QTest::mouseRelease(button, Qt::LeftButton);
        ASSERT_TRUE(WaitForPtz(from, [](const PtzLine &l) { return l.w6 == kStop; })) << "no stop";
        CheckMovement(from, row.code, w5);
    }
}

// The panel follows the active pane's play state: a channel opened into the
// active pane (as the tree's stream entries and the pane menu open it, without
// moving on) enables the panel once it plays, and closing it disables it.
TEST_F(PtzWindow, ThePanelFollowsAChannelOpenedInTheActivePane)
{
    QTest::mouseClick(Display()->GetHWND(3), Qt::LeftButton);
    ASSERT_EQ(CGlobalAppData::Instance()->activeWnd, 3);
    QWidget *pad = PanelChild<QWidget>("m_pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->isEnabled()) << "an idle pane has no PTZ";
    CMonitorHandle::Instance()->OpenVideo(devId, 0, 0, 3, CPlayWndInfo::OPEN_BY_OPERATOR, true, false, 0, nullptr);
    ASSERT_TRUE(WaitForPicture(3));
    EXPECT_TRUE(WaitFor([&] { return pad->isEnabled(); })) << "the panel did not follow the opened channel";
    CMonitorHandle::Instance()->CloseVideobyWnd(3, CPlayWndInfo::OPEN_BY_OPERATOR);
    EXPECT_TRUE(WaitFor([&] { return !pad->isEnabled(); })) << "the panel did not follow the closed channel";
}

TEST_P(PtzFamilies, PresetsAndCruisesRoundTripThroughTheCamera)
{
    const Family family = GetParam();
    Click(PanelChild<CPushButton>("m_btnConfig"));
    CTitleDialog *dialog = family.presetList ? static_cast<CTitleDialog *>(Panel()->FunctionSetWidget())
                                             : static_cast<CTitleDialog *>(Panel()->FuncSetWidgetEx());
    ASSERT_TRUE(dialog->isVisible()) << "the family's setup dialog is not open";
    auto *spinPoint = Find<QSpinBox>(dialog, "m_spinPoint");
    auto *editName = Find<QLineEdit>(dialog, "m_editName");
    auto *tableTrace = Find<QTableWidget>(dialog, "m_tableTrace");
    auto *tablePoint = family.presetList ? Find<QTableWidget>(dialog, "m_tablePoint") : nullptr;
    auto *presets = PanelChild<QComboBox>("m_cmbPreset");
    ASSERT_FALSE(HasFailure());

    // Presets 3 "gate" and 5 "dock".
    for (const auto &[number, name] : {std::pair{3, "gate"}, std::pair{5, "dock"}}) {
        Type(spinPoint, QString::number(number));
        Type(editName, QString::fromLatin1(name));
        Click(Find<CPictureButton>(dialog, "m_btnAddPoint"));
    }
    ASSERT_TRUE(WaitForStore("3,5", "")) << "the camera does not keep the presets";
    if (tablePoint) {
        ASSERT_TRUE(WaitFor([&] { return tablePoint->rowCount() == 2; }));
        EXPECT_EQ(Numbers(tablePoint, ","), "3,5");
        EXPECT_EQ(tablePoint->item(0, 1)->text(), QStringLiteral("gate"));
        // The panel's preset selector names them too.
        ASSERT_TRUE(WaitFor([&] { return presets->itemText(2) == QStringLiteral("3-gate"); }));
        EXPECT_EQ(presets->itemText(4), QStringLiteral("5-dock"));
    }

    // Calling preset 3 from the panel: the selector's third entry, then the call button.
    presets->setFocus();
    while (presets->currentIndex() < 2)
        QTest::keyClick(presets, Qt::Key_Down);
    const size_t from = PtzLines().size();
    Click(PanelChild<CPushButton>("m_btnPresetCall"));
    ASSERT_TRUE(WaitForPtz(from, [](const PtzLine &l) { return l.code == 19; }));
    EXPECT_EQ(PtzLines()[from].w6, 3u);

    // Cruise 1 visits 3, then 5.
    if (family.presetList) {
        auto *tour = Find<CEladticTitle>(dialog, "m_lbTour");
        QTest::mouseClick(tour, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return tableTrace->isVisible(); }))
            << "the cruise page is not shown (dialog visible " << dialog->isVisible() << ", title checked "
            << tour->isChecked() << ", title under the pointer "
            << (QApplication::widgetAt(tour->mapToGlobal(tour->rect().center())) == tour) << ")";
        auto *choice = Find<QComboBox>(dialog, "m_cmbPointNum");
        for (int index : {0, 1}) {
            choice->setFocus();
            QTest::keyClick(choice, index == 0 ? Qt::Key_Home : Qt::Key_End);
            Click(Find<CPictureButton>(dialog, "m_btnAddPoint_2"));
            ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == index + 1; }));
        }
    } else {
        ASSERT_TRUE(tableTrace->isVisible()) << "the cruise table is not shown";
        int rows = 0;
        for (int number : {3, 5}) {
            Type(Find<QSpinBox>(dialog, "m_spinPoint2"), QString::number(number));
            Click(Find<CPictureButton>(dialog, "m_btnAddPoint_2"));
            ++rows;
            ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == rows; }));
        }
    }
    ASSERT_TRUE(WaitForStore("3,5", "1:3/5")) << "the camera does not keep the cruise";
    EXPECT_EQ(Numbers(tableTrace, "/"), "3/5");

    if (family.lastPointOnly) {
        // A point before the last one stays: a message, and nothing for the camera.
        ClickRow(tableTrace, 0);
        ui::Seams().boxAnswers = {QDialog::Accepted};
        const size_t boxes = ui::Seams().boxes.size();
        Click(Find<CPictureButton>(dialog, "m_btnDelPoint_2"));
        ASSERT_EQ(ui::Seams().boxes.size(), boxes + 1);
        EXPECT_EQ(ui::Seams().boxes.back().text,
                  ui::TestText(QStringLiteral("Tip.Error,You can only delete the last point!")));
    }
    // Its last point goes; the camera and the table keep the first.
    ClickRow(tableTrace, 1);
    Click(Find<CPictureButton>(dialog, "m_btnDelPoint_2"));
    ASSERT_TRUE(WaitForStore("3,5", "1:3"));
    ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == 1; }));
    EXPECT_EQ(Numbers(tableTrace, "/"), "3");
    if (family.lastPointOnly) {
        // What is left is the last point, so it may go too, and the cruise comes back.
        ClickRow(tableTrace, 0);
        Click(Find<CPictureButton>(dialog, "m_btnDelPoint_2"));
        ASSERT_TRUE(WaitForStore("3,5", ""));
        ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == 0; }));
        Type(Find<QSpinBox>(dialog, "m_spinPoint2"), QStringLiteral("5"));
        Click(Find<CPictureButton>(dialog, "m_btnAddPoint_2"));
        ASSERT_TRUE(WaitForStore("3,5", "1:5"));
        ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == 1; }));
    }

    // Clearing the cruise empties it on both sides.
    Click(Find<CPictureButton>(dialog, "m_btnClear"));
    ASSERT_TRUE(WaitForStore("3,5", ""));
    ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == 0; }));

    // Deleting preset 3.
    if (family.presetList) {
        QTest::mouseClick(Find<CEladticTitle>(dialog, "m_lbPreset"), Qt::LeftButton);
        ClickRow(tablePoint, 0);
        EXPECT_EQ(spinPoint->value(), 3);
    } else {
        Type(spinPoint, QStringLiteral("3"));
    }
    Click(Find<CPictureButton>(dialog, "m_btnDelPoint"));
    ASSERT_TRUE(WaitForStore("5", ""));
    if (tablePoint) {
        ASSERT_TRUE(WaitFor([&] { return tablePoint->rowCount() == 1; }));
        EXPECT_EQ(Numbers(tablePoint, ","), "5");
        // The selector no longer names the preset the camera dropped.
        EXPECT_TRUE(WaitFor([&] { return presets->itemText(2) == QStringLiteral("3"); }))
            << presets->itemText(2).toStdString();
        EXPECT_EQ(presets->itemText(4), QStringLiteral("5-dock"));
    }
}

// A cruise that visits a preset twice loses one visit per delete, on the
// camera and in the dialog alike.
TEST_F(PtzLive, ACruisePointDeletedTwiceOverLosesOneVisitOnBothSides)
{
    Click(PanelChild<CPushButton>("m_btnConfig"));
    auto *dialog = static_cast<CTitleDialog *>(Panel()->FunctionSetWidget());
    ASSERT_TRUE(dialog->isVisible());
    for (int number : {3, 5}) {
        Type(Find<QSpinBox>(dialog, "m_spinPoint"), QString::number(number));
        Click(Find<CPictureButton>(dialog, "m_btnAddPoint"));
    }
    ASSERT_TRUE(WaitForStore("3,5", ""));
    QTest::mouseClick(Find<CEladticTitle>(dialog, "m_lbTour"), Qt::LeftButton);
    auto *tableTrace = Find<QTableWidget>(dialog, "m_tableTrace");
    auto *choice = Find<QComboBox>(dialog, "m_cmbPointNum");
    ASSERT_FALSE(HasFailure());
    // The dialog lists the presets once their answers are in.
    ASSERT_TRUE(WaitFor([&] { return choice->count() == 2; }));
    int rows = 0;
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Home}) {
        choice->setFocus();
        QTest::keyClick(choice, key);
        Click(Find<CPictureButton>(dialog, "m_btnAddPoint_2"));
        ++rows;
        ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == rows; }));
    }
    ASSERT_TRUE(WaitForStore("3,5", "1:3/5/3"));
    ClickRow(tableTrace, 2);
    Click(Find<CPictureButton>(dialog, "m_btnDelPoint_2"));
    ASSERT_TRUE(WaitForStore("3,5", "1:5/3"));
    ASSERT_TRUE(WaitFor([&] { return tableTrace->rowCount() == 2; }));
    EXPECT_EQ(Numbers(tableTrace, "/"), "5/3");
}

// The panel refreshes whenever its pane's channel changes state (a recording,
// a display change, a late acknowledgement): the setup dialog of that channel
// stays open with what the operator typed; the active pane moved to another
// pane closes it.
TEST_F(PtzLive, ARefreshOfTheServedChannelKeepsTheSetupDialogOpen)
{
    Click(PanelChild<CPushButton>("m_btnConfig"));
    auto *dialog = static_cast<CTitleDialog *>(Panel()->FunctionSetWidget());
    ASSERT_TRUE(dialog->isVisible());
    auto *name = Find<QLineEdit>(dialog, "m_editName");
    ASSERT_NE(name, nullptr);
    Type(name, QStringLiteral("half typed"));
    window->RtMonitorOption()->RefreshInterface(0);
    EXPECT_TRUE(dialog->isVisible()) << "a refresh of its own channel closed the dialog";
    EXPECT_EQ(name->text(), QStringLiteral("half typed"));
    window->RtMonitorOption()->RefreshInterface(1);
    EXPECT_FALSE(dialog->isVisible()) << "an idle pane's refresh left the dialog open";
}

INSTANTIATE_TEST_SUITE_P(Families, PtzFamilies, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family> &info) {
                             return "Family" + std::to_string(info.param.vendor);
                         });

namespace {

// A mouse gesture on a pane in PTZ mode: a drag from the centre towards a
// point (fractions of the pane's half size), or a wheel turn.
struct Gesture {
    const char *name;
    double x, y;    // drag target; 0, 0 for the wheel
    int wheel;      // wheel angle, 0 for a drag
    uint32_t code;  // at the device
    bool halfSpeed; // directions send speed / 2 + 1, zoom the speed
};

void SendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Perform(QWidget *pane, const Gesture &g)
{
    const QPoint centre(pane->width() / 2, pane->height() / 2);
    if (g.wheel != 0) {
        QWheelEvent wheel(centre, pane->mapToGlobal(centre), QPoint(), QPoint(0, g.wheel), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &wheel);
        return;
    }
    const QPoint target =
        centre + QPoint(static_cast<int>(g.x * centre.x()), static_cast<int>(g.y * centre.y()));
    // The pointer comes into the pane, which then follows it without a button.
    QEnterEvent enter(centre, centre, pane->mapToGlobal(centre));
    QApplication::sendEvent(pane, &enter);
    SendMouse(pane, QEvent::MouseMove, centre, Qt::NoButton);
    SendMouse(pane, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, target, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, target, Qt::NoButton);
}

const Gesture kGestures[] = {
    {"up", 0, -0.8, 0, 0, true},
    {"down", 0, 0.8, 0, 1, true},
    {"left", -0.8, 0, 0, 2, true},
    {"right", 0.8, 0, 0, 3, true},
    {"up-left", -0.6, -0.6, 0, 4, true},
    {"down-left", -0.6, 0.6, 0, 5, true},
    {"up-right", 0.6, -0.6, 0, 6, true},
    {"down-right", 0.6, 0.6, 0, 7, true},
    {"wheel forward", 0, 0, 120, 9, false},
    {"wheel back", 0, 0, -120, 8, false},
};

} // namespace

// Pane 0 plays channel 0 of a device of the default family and the operator
// turns on its PTZ mode from the menu.
class MousePtz : public PtzLive {
protected:
    void Arrange() override { vendor = 0; }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PtzLive::SetUp());
        ui::Seams().menuChoices = {ui::TestText(QStringLiteral("Dis.Ptz simulate"))};
        QTest::mouseClick(Display()->GetHWND(0), Qt::RightButton);
        ASSERT_TRUE(ui::Seams().menuChoices.empty()) << "no menu";
        ASSERT_EQ(CGlobalAppData::Instance()->GetPlayWndInfo(0)->funcMode, 1);
    }
};

// The same for an operator who may watch the administrator's device but
// not steer it.
class MousePtzWithoutTheRight : public MousePtz {
protected:
    void Arrange() override
    {
        MousePtz::Arrange();
        OperatorLogsIn(QStringLiteral("watch"), 1 << RIGHT_PLAYBACK, QStringLiteral("pw-watch"));
    }
};

TEST_F(MousePtz, EachGestureStartsAndStopsItsCommand)
{
    const int speed = CGlobalAppData::Instance()->ptzSpeed;
    QWidget *pane = Display()->GetHWND(0);
    for (const Gesture &g : kGestures) {
        SCOPED_TRACE(g.name);
        const uint32_t w5 = g.halfSpeed ? static_cast<uint32_t>(speed / 2 + 1) : static_cast<uint32_t>(speed);
        const size_t from = PtzLines().size();
        Perform(pane, g);
        ASSERT_TRUE(WaitForPtz(from, [](const PtzLine &l) { return l.w6 == kStop; })) << "no stop";
        CheckMovement(from, g.code, w5);
    }
}

TEST_F(MousePtzWithoutTheRight, AnOperatorWithoutThePtzRightSendsNothing)
{
    ASSERT_FALSE(CDataCenter::Instance()->GetPower(RIGHT_PTZ_CTRL));
    for (const Gesture &g : kGestures)
        Perform(Display()->GetHWND(0), g);
    // The PTZ section is hidden for this operator; its slot, called directly,
    // shows that the road to the camera is open and that nothing came before.
    Panel()->slot_btnClicked(0, 0);
    ASSERT_TRUE(WaitForPtz(0, [](const PtzLine &) { return true; }));
    EXPECT_EQ(PtzLines()[0].code, 0u);
    EXPECT_EQ(PtzLines()[0].w6, kStart);
    Panel()->slot_btnClicked(0, 1);
    EXPECT_TRUE(WaitForPtz(1, [](const PtzLine &l) { return l.w6 == kStop; }));
}
