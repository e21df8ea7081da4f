// The TV-wall page's form, its two modes, the selection of a decoder channel
// by its screen, and the decoder's screen division.

#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DigiChannelRecord.h"
#include "FixedText.h"
#include "tvwall/GridPanel.h"
#include "tvwall/GridPanelItem.h"
#include "MyDeviceListModeModel.h"
#include "MyDeviceListModel.h"
#include "tvwall/MyLabel.h"
#include "MyTreeForChTour.h"
#include "PictureButton.h"
#include "StoredDevice.h"
#include "TVWall.h"
#include "TVWallOption.h"
#include "TVWallPage.h"
#include "UiHarness.h"
#include "Utf8LimitValidator.h"
#include "WallTestDevices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tvwall_page_test {

using namespace tvwall_test;

// Expected texts come from the translation of a key, so the tests compare the page with what the
// current language shows. They work on a real page, with a recorder in place of the configuration
// handle's host: the page's requests end up in a list, and the tests answer by emitting the
// handle's signals. Channel settings are checked as bytes at their offsets in the record the page
// keeps, because that record is what Apply sends to a decoder.
QString T(const char *key) { return ui::TestText(QString::fromUtf8(key)); }

// Keeps what the configuration handle sends and the logins it asks for.
class ConfigureRecorder : public IConfigureHost
{
public:
    // Copies the message but not the record behind its handle pointer, so a test reads or fills
    // that record while the request is still unanswered.
    void SendLogicMsg(Inner_Msg &msg) override { sent.push_back(msg); }
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override {}
    void LoginDevice(long devId) override { logins.push_back(devId); }
    std::vector<Inner_Msg> sent;
    std::vector<long> logins;
};

// Installs the recorder as host before the page exists, so nothing the page asks for at the start
// is lost. Monitors are placed directly on the page's grid here, since drawing them is not the
// subject.
class TVWallPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreWallDevices();
        LogInWallOperator();
        CConfigureHandle::Instance()->SetHost(&host);
        page = std::make_unique<CTVWallPage>();
        page->resize(900, 700);
        ASSERT_TRUE(ui::ShowAt(*page, 0, 0));
    }
    void TearDown() override
    {
        page.reset();
        // The configuration handle is shared and outlives the fixture, while the host is a member
        // of it. The page goes first because it may still use the handle, then the handle lets go
        // of the host.
        CConfigureHandle::Instance()->SetHost(nullptr);
        CMyDeviceListModel::UnInstance();
    }
    template <typename W>
    W *Child(const char *name) const
    {
        return ui::Find<W>(page.get(), QString::fromLatin1(name));
    }
    // Null when the grid refuses the rectangle. The pending rectangle is emptied again, so the
    // grid does not take a drawing to be under way.
    CGridPanelItem *Place(const QRect &rect)
    {
        CGridPanel *grid = page->wall()->grid();
        grid->setPendingRect(rect);
        CGridPanelItem *item = grid->createItem(false);
        grid->setPendingRect(QRect());
        return item;
    }

    ConfigureRecorder host;
    std::unique_ptr<CTVWallPage> page;
};

TEST_F(TVWallPageTest, FormNamesKindsRangesAndTexts)
{
    // The names matter beyond this test, because the other tests find the widgets by them. The
    // kind is checked with inherits, so a class derived from the named one passes too.
    const struct
    {
        const char *name;
        const char *kind;
        int stackPage;   // 0 or 1: on that page of the right stack; -1 elsewhere
        const char *key; // its translated text, or null
    } widgets[] = {
        {"top", "QWidget", -1, nullptr},
        {"m_TVWall", "CTVWall", -1, nullptr},
        {"bottom", "QWidget", -1, nullptr},
        {"m_saveBtn", "CPictureButton", -1, "TVWall.Save"},
        {"m_cancelBtn", "CPictureButton", -1, "TVWall.Cancel"},
        {"rightStack", "QStackedWidget", -1, nullptr},
        {"m_lbtagetChannel", "QLabel", 0, nullptr},
        {"m_lbEnable", "QLabel", 0, "TVWall.Enable"},
        {"m_checkable", "CPictureButton", 0, nullptr},
        {"m_lbDecodePolicy", "QLabel", 0, "TVWall.Decode policy"},
        {"m_cbDecodePolicy", "QComboBox", 0, nullptr},
        {"m_lbAVDecode", "QLabel", 0, "TVWall.AVDecode"},
        {"m_cbAVDecode", "QComboBox", 0, nullptr},
        {"m_lbLinkMode", "QLabel", 0, "TVWall.Link mode"},
        {"m_cbLinkMode", "QComboBox", 0, nullptr},
        {"m_lbStayTime", "QLabel", 0, "TVWall.StayTime(s)"},
        {"m_spStayTime", "QSpinBox", 0, nullptr},
        {"m_lbChannelList", "QLabel", 0, "TVWall.Remote channel"},
        {"m_treeChannelList", "CMyTreeForChTour", 0, nullptr},
        {"m_applyBtn", "CPictureButton", 0, "TVWall.Apply"},
        {"m_tourCancelBtn", "CPictureButton", 0, "TVWall.Cancel"},
        {"m_lbCfgNum", "QLabel", 0, "TVWall.No."},
        {"m_leCfgNum", "QLineEdit", 0, nullptr},
        {"m_lbRemotCfg", "QLabel", 1, "TVWall.RemoteConfigure:"},
        {"m_lbCfgName", "QLabel", 1, "TVWall.ConfigureName:"},
        {"m_leCfgName", "QLineEdit", 1, nullptr},
        {"m_lbDevType", "QLabel", 1, "TVWall.DeviceType:"},
        {"m_cbDevType", "QComboBox", 1, nullptr},
        {"m_lbRmDev", "QLabel", 1, "TVWall.DeviceName:"},
        {"m_cbRmDev", "QComboBox", 1, nullptr},
        {"m_lbIP", "QLabel", 1, "TVWall.IPAddress:"},
        {"m_leIP", "QLineEdit", 1, nullptr},
        {"m_lbPort", "QLabel", 1, "TVWall.Port:"},
        {"m_lePort", "QLineEdit", 1, nullptr},
        {"m_lbRmChannel", "QLabel", 1, "TVWall.RemoteChannel:"},
        {"m_cbRmChannel", "QComboBox", 1, nullptr},
        {"m_lbStreamType", "QLabel", 1, "TVWall.StreamType:"},
        {"m_cbStreamType", "QComboBox", 1, nullptr},
        {"m_lbProtocol", "QLabel", 1, "TVWall.Protocol:"},
        {"m_cbProtocol", "QComboBox", 1, nullptr},
        {"m_lbPreset", "QLabel", 1, "TVWall.Preset:"},
        {"m_lePreset", "QLineEdit", 1, nullptr},
        {"m_presetEnable", "CPictureButton", 1, nullptr},
        {"m_lbUserName", "QLabel", 1, "TVWall.UserName:"},
        {"m_leUserName", "QLineEdit", 1, nullptr},
        {"m_lbPassword", "QLabel", 1, "TVWall.Password:"},
        {"m_lePassword", "QLineEdit", 1, nullptr},
        {"m_determineBtn", "CPictureButton", 1, "TVWall.Determine"},
        {"m_remoteCancelBtn", "CPictureButton", 1, "TVWall.Cancel"},
    };
    auto *stack = Child<QStackedWidget>("rightStack");
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->widget(0)->objectName(), QStringLiteral("stackpage1"));
    EXPECT_EQ(stack->widget(1)->objectName(), QStringLiteral("stackpage2"));
    for (const auto &w : widgets) {
        SCOPED_TRACE(w.name);
        QWidget *widget = Child<QWidget>(w.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(w.kind));
        // Both pages are checked for each widget, so one that sits on the wrong page fails twice.
        // With -1 neither page may contain it.
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(stack->widget(p)->isAncestorOf(widget), p == w.stackPage);
        if (!w.key)
            continue;
        // Texts stand on labels or on buttons. Whatever is not a label is taken as a button, so a
        // key given to another kind of widget would not fit this table.
        if (auto *label = qobject_cast<QLabel *>(widget))
            EXPECT_EQ(label->text(), T(w.key));
        else
            EXPECT_EQ(qobject_cast<QAbstractButton *>(widget)->text(), T(w.key));
    }

    // The number of a source counts from 1 in the edit, while the record counts from 0: the edit
    // shows 2 for a stored 1.
    const struct
    {
        const char *name;
        int bottom, top;
    } ranges[] = {{"m_leCfgNum", 1, 999}, {"m_lePort", 1, 65535}, {"m_lePreset", 1, 99999}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(r.name);
        const auto *validator = qobject_cast<const QIntValidator *>(Child<QLineEdit>(r.name)->validator());
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->bottom(), r.bottom);
        EXPECT_EQ(validator->top(), r.top);
    }
    EXPECT_EQ(Child<QSpinBox>("m_spStayTime")->minimum(), 0);
    EXPECT_EQ(Child<QSpinBox>("m_spStayTime")->maximum(), 99);
    // Host names and cloud IDs too: no mask; the source's texts are limited
    // in the bytes of their fields (the table of every such field checks
    // what each takes).
    EXPECT_TRUE(Child<QLineEdit>("m_leIP")->inputMask().isEmpty());
    // The limits count bytes, not characters. A field of 32 bytes leaves 31 for the text and one
    // for its end, so 15 letters of two bytes each fit and 16 do not.
    const struct
    {
        const char *name;
        int bytes;
        wdkit::CUtf8LimitValidator::Encoding encoding;
    } limits[] = {{"m_leCfgName", 31, wdkit::CUtf8LimitValidator::Encoding::Utf8},
                  {"m_leIP", 63, wdkit::CUtf8LimitValidator::Encoding::Latin1},
                  {"m_leUserName", 31, wdkit::CUtf8LimitValidator::Encoding::Utf8},
                  {"m_lePassword", 31, wdkit::CUtf8LimitValidator::Encoding::Utf8}};
    for (const auto &l : limits) {
        const auto *validator = qobject_cast<const wdkit::CUtf8LimitValidator *>(Child<QLineEdit>(l.name)->validator());
        ASSERT_NE(validator, nullptr) << l.name;
        EXPECT_EQ(validator->MaxBytes(), l.bytes) << l.name;
        EXPECT_EQ(validator->TextEncoding(), l.encoding) << l.name;
    }
    EXPECT_EQ(Child<QLineEdit>("m_lePassword")->echoMode(), QLineEdit::Password);
    for (const char *combo : {"m_cbDecodePolicy", "m_cbAVDecode", "m_cbLinkMode", "m_cbDevType", "m_cbRmDev",
                              "m_cbStreamType", "m_cbProtocol", "m_cbRmChannel"})
        EXPECT_EQ(Child<QComboBox>(combo)->isEditable(), QByteArray(combo) == "m_cbRmChannel") << combo;
    // The picture buttons take their sizes from the skin's pictures.
    for (const char *toggle : {"m_checkable", "m_presetEnable"})
        EXPECT_TRUE(Child<QAbstractButton>(toggle)->isCheckable()) << toggle;
    auto *sources = Child<CMyTreeForChTour>("m_treeChannelList");
    EXPECT_EQ(sources->columnCount(), 2);
    EXPECT_EQ(sources->dragDropMode(), QAbstractItemView::DropOnly);
    EXPECT_EQ(Child<QWidget>("top")->height(), 30);
    EXPECT_EQ(Child<QWidget>("bottom")->height(), 36);

    // The selection lists filled again hold each entry once, and the channel
    // settings are shown.
    stack->setCurrentIndex(1);
    page->initRomoteChannelModeUI();
    page->initRomoteChannelModeUI();
    EXPECT_EQ(stack->currentIndex(), 0);
    // Filling twice without clearing would double these counts. The ten types match the ten
    // positions of the type list, and the decode policy starts at position 2, which stands for the
    // stored value 0.
    const struct
    {
        const char *name;
        int count, current;
    } lists[] = {{"m_cbDevType", 10, 0},   {"m_cbStreamType", 2, 0}, {"m_cbProtocol", 2, 0},
                 {"m_cbAVDecode", 3, 0},   {"m_cbDecodePolicy", 5, 2}, {"m_cbLinkMode", 2, 0}};
    for (const auto &l : lists) {
        EXPECT_EQ(Child<QComboBox>(l.name)->count(), l.count) << l.name;
        EXPECT_EQ(Child<QComboBox>(l.name)->currentIndex(), l.current) << l.name;
    }
}

TEST_F(TVWallPageTest, ModesShowTheWallBarOrTheChannelPanel)
{
    CGridPanelItem *a = Place(QRect(40, 60, 201, 161));
    ASSERT_NE(a, nullptr);
    // The first row checks the page as built, before any mode was set. The repeated mode has to
    // change nothing, and 7, which is neither of the two named modes, shows the channel panel like
    // the monitor plan.
    const struct
    {
        int mode;
        bool wallEditing;
    } steps[] = {{-2, true}, {EDITMODE_MONITORPLAN, false}, {EDITMODE_MONITORPLAN, false},
                 {EDITMODE_TVWALL, true}, {7, false}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.mode);
        if (s.mode != -2) // -2: as built
            page->changeEditMode(static_cast<EDITMODE>(s.mode));
        EXPECT_EQ(Child<QWidget>("rightStack")->isVisible(), !s.wallEditing);
        EXPECT_EQ(Child<QWidget>("m_applyBtn")->isVisible(), !s.wallEditing);
        EXPECT_EQ(Child<QWidget>("m_tourCancelBtn")->isVisible(), !s.wallEditing);
        EXPECT_EQ(Child<QWidget>("bottom")->isVisible(), s.wallEditing);
        if (s.mode != -2) {
            EXPECT_EQ(a->isEditable(), s.wallEditing);
        }
    }
}

TEST_F(TVWallPageTest, PressingAScreenSelectsThatDecoderChannel)
{
    CGridPanelItem *empty = Place(QRect(40, 60, 201, 161));
    ASSERT_NE(empty, nullptr);
    page->changeEditMode(EDITMODE_MONITORPLAN);
    auto *target = Child<QLabel>("m_lbtagetChannel");
    auto *stack = Child<QStackedWidget>("rightStack");
    EXPECT_EQ(page->currentDecoder(), CTVWallPage::kNoDecoder);

    // A real press on screen 0 of a monitor without a decoder.
    ui::Click(empty->screen(0), QPoint(5, 5));
    EXPECT_EQ(target->text(), T("Device") + QStringLiteral(":0 ") + T("Channel") + QStringLiteral("1"));
    EXPECT_FALSE(stack->isEnabled());
    EXPECT_EQ(page->currentDecoder(), 0);

    // The order matters: the row with -1 empties the label but keeps the selection of the row
    // before it, 999. A device the store does not know is shown by its number and no login is
    // asked for. Channels count from 0 in the call and from 1 in the label, so channel 2 reads as
    // 3.
    const struct
    {
        int devId, channel;
        QString name; // null: the label is emptied
        std::vector<long> logins;
    } cases[] = {
        {int(kDec1), 2, QStringLiteral("dec1"), {long(kDec1)}}, // registered, not logged in
        {int(kDec2), 0, QStringLiteral("10.1.1.9"), {long(kDec2)}},
        {999, 3, QStringLiteral("999"), {}},
        {-1, 0, QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.devId);
        host.logins.clear();
        // Leaves the source editor open on purpose: a new selection has to return to the channel
        // settings, or the editor would show a source of the channel selected before.
        stack->setCurrentIndex(1);
        page->changeFocusedChannel(c.devId, c.channel);
        EXPECT_EQ(stack->currentIndex(), 0);
        EXPECT_EQ(host.logins, c.logins);
        if (c.name.isNull()) {
            EXPECT_TRUE(target->text().isEmpty());
            EXPECT_EQ(page->currentDecoder(), 999); // the last selection stays
            continue;
        }
        EXPECT_EQ(target->text(), T("Device") + QLatin1Char(':') + c.name + QLatin1Char(' ') + T("Channel")
                                      + QString::number(c.channel + 1));
        EXPECT_EQ(page->currentDecoder(), c.devId);
        EXPECT_EQ(page->currentChannel(), c.channel);
        EXPECT_FALSE(stack->isEnabled());
    }

    // Without the decoder-control right no login is started.
    CDataCenter::Instance()->Accounts().Info().UserPower = 0;
    host.logins.clear();
    page->changeFocusedChannel(int(kDec1), 0);
    EXPECT_TRUE(host.logins.empty());
}

TEST_F(TVWallPageTest, ScreenDivisionGoesToTheDecoderAndAnOfflineOneIsWarnedAbout)
{
    CGridPanelItem *online = Place(QRect(40, 60, 201, 161));
    CGridPanelItem *offline = Place(QRect(300, 60, 201, 161));
    ASSERT_TRUE(online && offline);
    CTVWall *wall = page->wall();
    // Takes the place of a drop in three steps: the monitor gets the id, the wall notes which
    // monitor holds the decoder, and the screen count is brought up to date from the store. After
    // it the online decoder can be switched and the offline one cannot.
    for (auto [monitor, id] : {std::pair{online, kDec1}, std::pair{offline, kDec2}}) {
        monitor->setcurrentDevID(int(id));
        wall->onDecoderSeted(id, 0, monitor);
        wall->changeScreenNum(id);
    }
    ASSERT_TRUE(online->splitButton()->isEnabled());
    // The number of screens travels in the channel field of the message. The list is emptied on
    // each call, so a case sees its own requests and not those of the case before.
    const auto divisionRequests = [this] {
        std::vector<std::pair<int64_t, int>> found;
        for (const Inner_Msg &msg : host.sent)
            if (msg.type == MSG_SET_DECODE_SCREEN_DIV)
                found.emplace_back(msg.devId, msg.channel);
        host.sent.clear();
        return found;
    };

    // The rows build on each other: the online monitor goes to four screens, back to one, and then
    // to four again without the right. In that last row the monitor changes its own picture but
    // nothing is sent. The offline decoder still gets its request, along with the warning, and its
    // monitor stays at one screen.
    const struct
    {
        const char *name;
        CGridPanelItem *monitor;
        int count;
        bool granted;
        bool warned;
        std::vector<std::pair<int64_t, int>> requests;
        int screensAfter;
    } cases[] = {
        {"online to four", online, 4, true, false, {{kDec1, 4}}, 4},
        {"online back to one", online, 1, true, false, {{kDec1, 1}}, 1},
        {"offline to four", offline, 4, true, true, {{kDec2, 4}}, 1},
        {"without the right", online, 4, false, false, {}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rights are single bits, so the mask has the one for decoder control set or is empty.
        CDataCenter::Instance()->Accounts().Info().UserPower = c.granted ? 1 << RIGHT_DECODE_CTRL : 0;
        ui::Seams().boxes.clear();
        if (c.warned)
            ui::Seams().boxAnswers = {1};
        // The operator's toggle; an offline decoder's is disabled, so its
        // signal comes as the wall relays it.
        if (c.monitor->splitButton()->isEnabled())
            c.monitor->changeScreenNum(c.count == 4, true);
        else
            emit wall->screenNumChanged(c.monitor->decoderId(), c.count);
        EXPECT_EQ(divisionRequests(), c.requests);
        ASSERT_EQ(ui::Seams().boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(ui::Seams().boxes[0].text, T("The device has been dropped or logined out!") + QLatin1Char('\n')
                                                     + T("Please login the device first!"));
            EXPECT_FALSE(c.monitor->splitButton()->isEnabled());
        }
        EXPECT_EQ(c.monitor->screenNum(), c.screensAfter);
    }

    // A division that could not be read is reported; a read one is taken.
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    page->refreshDecodeScreenDiv(kDec2);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Get screen division failed!"));
    CDataCenter::Instance()->SetDisplaySplit(kDec1, 4);
    // Brought down to one screen first, so that the four found afterwards can only have come from
    // the refresh.
    online->setScreenNum(1);
    page->refreshDecodeScreenDiv(kDec1);
    EXPECT_EQ(online->screenNum(), 4);
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
}

TEST_F(TVWallPageTest, OptionBarKeepsTheModelOfItsModeAcrossHideAndShow)
{
    CTVWallOption panel;
    QSignalSpy modes(&panel, &CTVWallOption::editModeChanged);
    auto *edit = ui::Find<QToolButton>(&panel, QStringLiteral("m_TVWallEditModeBtn"));
    auto *plan = ui::Find<QToolButton>(&panel, QStringLiteral("m_MonitorPlanModeBtn"));
    ASSERT_TRUE(ui::Find<QGridLayout>(&panel, QStringLiteral("gridLayout")));
    EXPECT_EQ(edit->text(), T("TVWall.TVWallConfig"));
    EXPECT_EQ(plan->text(), T("TVWall.TourConfig"));
    EXPECT_TRUE(edit->isChecked());
    EXPECT_FALSE(plan->isChecked());
    EXPECT_EQ(panel.deviceTree()->dragDropMode(), QAbstractItemView::DragOnly);
    // No model is set while the panel is built. The first show picks the one of the current mode,
    // and it does so without announcing a mode, as the empty signal list shows.
    EXPECT_EQ(panel.deviceTree()->model(), nullptr); // chosen when first shown
    ASSERT_TRUE(ui::ShowAt(panel));
    EXPECT_EQ(panel.deviceTree()->model(), panel.decoderModel());
    EXPECT_TRUE(modes.isEmpty());

    const struct
    {
        QToolButton *button;
        CMyDeviceListModeModel *model;
    } steps[] = {{plan, panel.deviceModel()}, {edit, panel.decoderModel()}, {plan, panel.deviceModel()}};
    for (const auto &s : steps) {
        s.button->click();
        // Putting a null model in makes the next check meaningful: the right model can only be
        // there again because showing the panel chose it from the mode.
        panel.deviceTree()->setModel(nullptr); // a foreign model meanwhile
        panel.hide();
        panel.show();
        EXPECT_EQ(panel.deviceTree()->model(), s.model);
    }
    // Three clicks, three signals: hiding and showing restores the model but does not announce the
    // mode again.
    EXPECT_EQ(modes.count(), 3);
}

// A digital-channel record with one channel filled as a decoder would.
struct SourceSpec
{
    // The order of the fields is the order of the values in the source tables below. The channel
    // counts from 0 as in the record.
    int enable;
    const char *name;
    const char *address;
    int64_t port, type, remoteChannel, stream, preset, presetSwitch, protocol;
    const char *user, *password;
};

std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> ChannelRecord(int channel, const std::vector<SourceSpec> &sources)
{
    using namespace digichannel;
    // Only the requested channel is filled, the rest keeps what the value-initialised record
    // starts with. The enable flags are 32-bit fields and the other numbers 64-bit ones, so the
    // matching setter has to be used, or neighbouring bytes would change too.
    auto record = std::make_unique<RQ_DIGI_CH_TOUR_CFG>();
    unsigned char *c = Channel(record->bytes, channel);
    Set32(c + kEnable, 1);
    Set64(c + kLinkMode, 0);
    Set64(c + kStayTime, 15);
    Set64(c + kConfigNumber, 1);
    // The policy is stored as the list position minus 2, so -1 appears at position 1. The
    // configuration number 1 above means the second source and appears as 2.
    Set64(c + kDecodePolicy, -1);
    Set64(c + kAVDecode, 0);
    Set64(c + kSourceCount, static_cast<int64_t>(sources.size()));
    for (size_t k = 0; k < sources.size(); ++k) {
        const SourceSpec &x = sources[k];
        unsigned char *s = Source(c, int(k));
        Set32(s + kSourceEnable, x.enable);
        SetText(s + kName, kNameBytes, x.name);
        SetText(s + kAddress, kAddressBytes, x.address);
        Set64(s + kPort, x.port);
        Set64(s + kDeviceType, x.type);
        Set64(s + kRemoteChannel, x.remoteChannel);
        Set64(s + kStreamType, x.stream);
        Set64(s + kPreset, x.preset);
        Set64(s + kPresetSwitch, x.presetSwitch);
        Set64(s + kProtocol, x.protocol);
        SetText(s + kUserName, kUserNameBytes, x.user);
        SetText(s + kPassword, kPasswordBytes, x.password);
    }
    return record;
}

// Three sources with different tasks: the first has no name and no registered device behind it,
// the second is switched off and so is the free row for drops, and the third has the address and
// port of a stored device. Several tests rely on these positions.
const std::vector<SourceSpec> kSourcesOfChannel1 = {
    {1, "", "192.168.1.20", 554, 0, 2, 1, 7, 1, 1, "viewer", "pw1"},
    // Type 6 shares the list entry of type 5: it stays 6 unless the operator
    // chooses a type.
    {0, "cam", "10.0.0.5", 554, 6, 0, 0, 0, 0, 0, "", ""},
    {1, "dvr", "127.0.0.1", 6036, 0, 1, 0, 3, 0, 0, "admin", "pw2"},
};

class TVWallChannelPanel : public TVWallPageTest
{
protected:
    void SetUp() override
    {
        // A failed assertion inside the base SetUp would return from that method alone. The macro
        // stops this one too, so no line below runs without a page.
        ASSERT_NO_FATAL_FAILURE(TVWallPageTest::SetUp());
        page->changeEditMode(EDITMODE_MONITORPLAN);
        // Selects the channel before its record is handed over, so that the record of channel 1 is
        // the one the panel shows. The record is given straight to the page, without a login or a
        // request.
        page->changeFocusedChannel(int(kDec1), 1);
        read = ChannelRecord(1, kSourcesOfChannel1);
        page->takeChannelRecord(1, *read);
    }
    void OpenSource(int row)
    {
        auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
        // Opens the editor the way the source list does, with the index of a row. Row and source
        // number are the same, both from 0.
        page->onRomoteChannelModeUI(tree->model()->index(row, 0));
    }
    std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> read;
};

TEST_F(TVWallChannelPanel, TheReadChannelIsShownAndApplyStoresTheFieldsAtTheirOffsets)
{
    using namespace digichannel;
    EXPECT_TRUE(Child<QWidget>("rightStack")->isEnabled());
    EXPECT_TRUE(Child<QAbstractButton>("m_checkable")->isChecked());
    EXPECT_EQ(Child<QComboBox>("m_cbAVDecode")->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>("m_cbDecodePolicy")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>("m_cbLinkMode")->currentIndex(), 0);
    EXPECT_EQ(Child<QLineEdit>("m_leCfgNum")->text(), QStringLiteral("2"));
    EXPECT_EQ(Child<QSpinBox>("m_spStayTime")->value(), 15);
    // Link mode 0 uses one fixed source, so its number is shown. The stay time belongs to link
    // mode 1 and is hidden here although it was read as 15.
    EXPECT_TRUE(Child<QWidget>("m_leCfgNum")->isVisible());
    EXPECT_FALSE(Child<QWidget>("m_spStayTime")->isVisible());
    auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const struct
    {
        QString number, text;
        Qt::CheckState check;
    } rows[] = {{"1", "192.168.1.20:3", Qt::Checked}, {"2", "cam", Qt::Unchecked}, {"3", "dvr", Qt::Checked}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->text(0), rows[i].number);
        EXPECT_EQ(tree->topLevelItem(i)->text(1), rows[i].text);
        EXPECT_EQ(tree->topLevelItem(i)->checkState(0), rows[i].check);
    }

    // The policy goes in as position minus 2, so positions 0 and 4 give -2 and 2. The number goes
    // in as typed minus 1, so 5 gives 4. Texts that give no number from 1 upward, here 0, an empty
    // text and x, are stored as 0 instead of -1.
    const struct
    {
        int policyPosition;
        const char *configNumber;
        int linkMode, stay, av;
        bool enable;
        int64_t policy, storedNumber;
    } applies[] = {
        {0, "0", 0, 0, 2, false, -2, 0},
        {2, "", 1, 30, 1, true, 0, 0},
        {4, "5", 1, 99, 0, true, 2, 4},
        {3, "x", 0, 5, 2, false, 1, 0},
    };
    // Points into the page's own record, so later reads see each change as it is stored. The cast
    // is there because Channel takes a writable pointer, and nothing is written through it.
    const unsigned char *c = Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1);
    for (const auto &a : applies) {
        SCOPED_TRACE(a.policyPosition);
        Child<QComboBox>("m_cbDecodePolicy")->setCurrentIndex(a.policyPosition);
        Child<QLineEdit>("m_leCfgNum")->setText(QString::fromLatin1(a.configNumber));
        Child<QComboBox>("m_cbLinkMode")->setCurrentIndex(a.linkMode);
        // Checked before Apply: the fields have to follow the list at once, not when the settings
        // are stored.
        EXPECT_EQ(Child<QWidget>("m_spStayTime")->isVisible(), a.linkMode == 1);
        EXPECT_EQ(Child<QWidget>("m_leCfgNum")->isVisible(), a.linkMode == 0);
        Child<QSpinBox>("m_spStayTime")->setValue(a.stay);
        Child<QComboBox>("m_cbAVDecode")->setCurrentIndex(a.av);
        Child<QAbstractButton>("m_checkable")->setChecked(a.enable);
        QTest::mouseClick(Child<QAbstractButton>("m_applyBtn"), Qt::LeftButton);
        // Answered: written, then read back as it was.
        emit CConfigureHandle::Instance()->digiChTourSeted(true);
        // Both answers are needed. A successful write starts a read, and while a read is pending
        // Apply is refused, so the next row would otherwise store nothing.
        emit CConfigureHandle::Instance()->updateDigiChTourCfg(true);
        EXPECT_EQ(Get32(c + kEnable), a.enable ? 1 : 0);
        EXPECT_EQ(Get64(c + kDecodePolicy), a.policy);
        EXPECT_EQ(Get64(c + kConfigNumber), a.storedNumber);
        EXPECT_EQ(Get64(c + kLinkMode), a.linkMode);
        EXPECT_EQ(Get64(c + kStayTime), a.stay);
        EXPECT_EQ(Get64(c + kAVDecode), a.av);
        EXPECT_EQ(Get64(c + kSourceCount), 3);
    }
    // The other channels and the header stay as they were.
    const RQ_DIGI_CH_TOUR_CFG &after = page->tourRecord();
    // Covers the header and channel 0, the bytes that lie ahead of the edited channel.
    EXPECT_EQ(std::memcmp(after.bytes, read->bytes, kHeaderBytes + kChannelBytes), 0);
}

TEST_F(TVWallChannelPanel, TheSourceEditorShowsAndStoresASource)
{
    using namespace digichannel;
    auto *stack = Child<QStackedWidget>("rightStack");
    auto *channels = Child<QComboBox>("m_cbRmChannel");
    const unsigned char *c = Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1);
    // Returns a copy. The pointer leads into the live record, so comparing through it after a
    // change would compare the record with itself.
    const auto sourceBytes = [c](int k) {
        return QByteArray(reinterpret_cast<const char *>(Source(const_cast<unsigned char *>(c), k)), int(kSourceBytes));
    };

    // Type 0 without a registered device: every field, the channel as text.
    OpenSource(0);
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>("m_cbDevType")->currentIndex(), 0);
    EXPECT_EQ(Child<QLineEdit>("m_leIP")->text(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(Child<QLineEdit>("m_lePort")->text(), QStringLiteral("554"));
    // No registered device has this address and port, so there is nothing to choose from and the
    // stored channel 2 stands as the typed text 3.
    EXPECT_EQ(channels->count(), 0);
    EXPECT_EQ(channels->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Child<QComboBox>("m_cbStreamType")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>("m_cbProtocol")->currentIndex(), 1);
    EXPECT_TRUE(Child<QAbstractButton>("m_presetEnable")->isChecked());
    EXPECT_EQ(Child<QLineEdit>("m_lePreset")->text(), QStringLiteral("7"));
    EXPECT_EQ(Child<QLineEdit>("m_leUserName")->text(), QStringLiteral("viewer"));
    EXPECT_EQ(Child<QLineEdit>("m_lePassword")->text(), QStringLiteral("pw1"));
    Child<QAbstractButton>("m_remoteCancelBtn")->click();
    EXPECT_EQ(stack->currentIndex(), 0);

    // Type 0 at a registered device's address and port: its channels offered.
    OpenSource(2);
    ASSERT_EQ(channels->count(), 4);
    EXPECT_EQ(channels->itemText(3), QStringLiteral("4"));
    // The stored channel 1 is the second of the four channels, so the index equals the stored
    // value and the text is one higher.
    EXPECT_EQ(channels->currentIndex(), 1);
    const QByteArray before = sourceBytes(2);
    Child<QAbstractButton>("m_determineBtn")->click();
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_EQ(sourceBytes(2), before); // stored untouched: the same fields

    // Type 6: the entry of type 5, nothing else; stored untouched, the
    // source stays as it was, the fields the editor did not show included.
    OpenSource(1);
    EXPECT_EQ(Child<QComboBox>("m_cbDevType")->currentIndex(), 3);
    // The record does hold a name here, cam, but the editor leaves it out for this type. Storing
    // what the edits show would therefore wipe it, which the byte comparison after the click would
    // reveal.
    EXPECT_TRUE(Child<QLineEdit>("m_leCfgName")->text().isEmpty());
    const QByteArray type6 = sourceBytes(1);
    Child<QAbstractButton>("m_determineBtn")->click();
    EXPECT_EQ(sourceBytes(1), type6);

    // A text the program put in an edit passes no validator: one its field
    // cannot hold whole keeps the editor open with a message naming the
    // field and its limit, and the source as it was.
    OpenSource(0);
    auto *types = Child<QComboBox>("m_cbDevType");
    types->setCurrentIndex(4);
    // Setting the index from code does not emit activated, which Qt reserves for a choice made by
    // the user. The page needs that signal to tell a chosen type from a displayed one.
    emit types->activated(4);
    const unsigned char *s0 = Source(const_cast<unsigned char *>(c), 0);
    const QByteArray unchanged = sourceBytes(0);
    // The first and third text have 16 characters of two bytes each in UTF-8, which makes 32 and
    // is one more than the limit. The second reaches 32 with plain letters. A check that counted
    // characters would let the other two pass.
    const struct
    {
        const char *edit;
        QString text;
        const char *key;
        int limit;
    } refusals[] = {
        {"m_leCfgName", QString(16, QChar(0xE9)),
         "TVWall.The name of a source holds at most %1 bytes: %1 plain letters or digits, fewer characters of other scripts. The source was not stored.",
         31},
        {"m_leUserName", QString(32, QLatin1Char('u')),
         "TVWall.The user name of a source holds at most %1 bytes: %1 plain letters or digits, fewer characters of other scripts. The source was not stored.",
         31},
        {"m_lePassword", QString(16, QChar(0xFC)),
         "TVWall.The password of a source holds at most %1 bytes: %1 plain letters or digits, fewer characters of other scripts. The source was not stored.",
         31},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.edit);
        const QString before = Child<QLineEdit>(r.edit)->text();
        Child<QLineEdit>(r.edit)->setText(r.text);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        Child<QAbstractButton>("m_determineBtn")->click();
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, T(r.key).arg(r.limit));
        EXPECT_EQ(stack->currentIndex(), 1);
        EXPECT_EQ(sourceBytes(0), unchanged);
        // Puts the old text back, so the next row is refused for its own field and not for this
        // one.
        Child<QLineEdit>(r.edit)->setText(before);
    }

    // A chosen type is stored as the code its entry shows; texts that fit
    // go in whole, in UTF-8.
    const QString user = QString(10, QChar(0x754C)) + QLatin1Char('u'); // 31 bytes
    Child<QLineEdit>("m_leCfgName")->setText(QString(15, QChar(0xE9)));
    Child<QLineEdit>("m_leUserName")->setText(user);
    Child<QLineEdit>("m_lePassword")->setText(QString(15, QChar(0xFC)));
    ui::Seams().boxes.clear();
    Child<QAbstractButton>("m_determineBtn")->click();
    EXPECT_TRUE(ui::Seams().boxes.empty());
    EXPECT_EQ(Get64(s0 + kDeviceType), 8);
    EXPECT_EQ(GetText(s0 + kName, kNameBytes), QString(15, QChar(0xE9)).toUtf8());
    EXPECT_EQ(GetText(s0 + kUserName, kUserNameBytes), user.toUtf8());
    EXPECT_EQ(GetText(s0 + kPassword, kPasswordBytes), QString(15, QChar(0xFC)).toUtf8());
    // The type was changed and the channel was not, so the value 2 read from the record has to
    // survive a change of the type.
    EXPECT_EQ(Get64(s0 + kRemoteChannel), 2); // not touched: as it was

    // The display position of each type code.
    const struct
    {
        int64_t code;
        int position;
    } codes[] = {{0, 0}, {3, 1}, {2, 2}, {5, 3}, {6, 3}, {8, 4}, {7, 5}, {11, 6}, {14, 9}, {10, -1}, {15, -1}, {-1, -1}};
    for (const auto &t : codes)
        EXPECT_EQ(CTVWallPage::deviceTypePosition(t.code), t.position) << t.code;
}

// The byte forms a decoder gives a source's name and account in.
struct SourceByteForm
{
    // The texts are byte arrays, not strings, because they have to reach the record exactly as
    // given, whatever their encoding.
    const char *what;
    QByteArray name, user, password;
};
// Lengths are built to hit the edge of a 32-byte field: 7 * 4 + 3 = 31 and 6 * 5 + 1 = 31 leave
// room for the end, while 8 * 4 = 32 does not. Where a literal is split before a letter, the split
// keeps that letter from being read as another hex digit of the escape before it.
const SourceByteForm kSourceByteForms[] = {
    {"UTF-8", "\xe5\xa4\xa7\xe9\x97\xa8", "\xe7\x9b\x91\xe6\x8e\xa7\xe5\x91\x98", "\xe5\xaf\x86\xe7\xa0\x81"},
    {"GBK", "\xb4\xf3\xc3\xc5", "\xd5\xc5\xce\xb0", "\xc3\xdc\xc2\xeb"},
    {"Latin-1", "Caf\xe9", "m\xfc", "Gr\xfc\xdf" "e"},
    // A full field: 31 bytes and the end.
    {"31 bytes", QByteArray("\xd5\xc5\xce\xb0", 4).repeated(7) + "cam", QByteArray("\xd5\xc5\xce\xb0", 4).repeated(7) + "abc",
     QByteArray("Gr\xfc\xdf" "e", 5).repeated(6) + "!"},
    // A field without its end.
    {"32 bytes without an end", QByteArray(32, '\xe9'), QByteArray("\xd5\xc5\xce\xb0", 4).repeated(8),
     QByteArray(32, '\xfc')},
};

// The type codes the decoder pages store (the editor's list, a dropped
// camera, the remote configuration's network decoding page), those the list
// shows under another code's entry, and codes it has no entry for.
const int64_t kSourceTypes[] = {0, 3, 2, 5, 8, 7, 11, 12, 13, 14, 6, 1, 10};

// The code each position of the editor's type list stores.
const int64_t kTypeOfPosition[] = {0, 3, 2, 5, 8, 7, 11, 12, 13, 14};

// Channel 1 with one source per type code, its texts in the given form and
// every byte the editor never shows (between fields, after a text's end)
// set, as a decoder's record may have them.
std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> ByteFormChannel(const SourceByteForm &form)
{
    using namespace digichannel;
    // Starts with no sources and sets the count afterwards, because the sources are written byte
    // by byte below and not through SourceSpec.
    auto record = ChannelRecord(1, {});
    unsigned char *c = Channel(record->bytes, 1);
    const int count = int(std::size(kSourceTypes));
    Set64(c + kSourceCount, count);
    // Writes an end only where there is room for one, so a text of the full width stays without
    // it. Bytes after the end keep the fill pattern, as nothing clears them.
    const auto put = [](unsigned char *at, std::size_t width, const QByteArray &text) {
        const std::size_t n = std::min<std::size_t>(std::size_t(text.size()), width);
        std::memcpy(at, text.constData(), n);
        if (n < width)
            at[n] = 0;
    };
    for (int k = 0; k < count; ++k) {
        unsigned char *s = Source(c, k);
        // The pattern gives values from 0x80 to 0xfe, never zero, so a byte that the page clears
        // shows up. It is shifted by one from source to source, which also reveals bytes copied
        // from a neighbour. The fields are written over it afterwards.
        for (std::size_t i = 0; i < kSourceBytes; ++i)
            s[i] = static_cast<unsigned char>(0x80 + (i * 7 + std::size_t(k)) % 0x7f);
        Set32(s + kSourceEnable, k % 3 == 0 ? 0 : 1);
        put(s + kName, kNameBytes, form.name);
        put(s + kAddress, kAddressBytes, "10.7.0." + QByteArray::number(k + 1));
        Set64(s + kPort, 554 + k);
        put(s + kUserName, kUserNameBytes, form.user);
        put(s + kPassword, kPasswordBytes, form.password);
        Set64(s + kDeviceType, kSourceTypes[k]);
        // Stays between 0 and 3, so the value 4 that the test later enters as channel 5 is a
        // change for each source.
        Set64(s + kRemoteChannel, k % 4);
        Set64(s + kStreamType, k % 2);
        Set64(s + kPreset, 3 + k);
        Set64(s + kPresetSwitch, k % 2);
        Set64(s + kProtocol, (k + 1) % 2);
    }
    return record;
}

// One field of the source editor changed by the operator.
enum class SourceEdit { Name, Address, Port, RemoteChannel, Stream, Protocol, PresetSwitch, Preset, User, Password, Type };
// Counts the fields, eleven here, from the last name. A new field therefore has to go before Type,
// or it would be left out of the rotation.
constexpr int kSourceEdits = int(SourceEdit::Type) + 1;

// Sources of every type code the decoder pages store, their names and
// accounts in every form a decoder gives them (UTF-8, GBK, Latin-1, a full
// field, a field without its end), opened in the editor: confirmed untouched,
// not a byte of the channel changes, nothing is refused and Apply sends the
// channel as read; with one field changed, only that field changes, to the
// operator's value in the device record's form (texts in UTF-8), and every
// other byte stays as the decoder gave it.
TEST_F(TVWallChannelPanel, TheSourceEditorStoresOnlyTheFieldsTheOperatorChanged)
{
    using namespace digichannel;
    auto *stack = Child<QStackedWidget>("rightStack");
    auto *ok = Child<QAbstractButton>("m_determineBtn");
    // The page keeps its record in one place, so this pointer stays good while each form is loaded
    // over the one before.
    const unsigned char *c = Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1);
    const auto channelBytes = [](const unsigned char *entry) {
        return QByteArray(reinterpret_cast<const char *>(entry), int(kChannelBytes));
    };
    // Applies the channel, answers the write and the read that follows it,
    // and gives what was sent.
    const auto apply = [this]() -> QByteArray {
        // Emptied first, so the loop finds the message of this Apply. If none was sent the result
        // stays empty and the comparison with a whole channel fails.
        host.sent.clear();
        Child<QAbstractButton>("m_applyBtn")->click();
        QByteArray sent;
        for (const Inner_Msg &msg : host.sent)
            if (msg.type == MSG_SET_DIGI_CH_TOUR)
                sent = QByteArray(reinterpret_cast<const char *>(
                                      Channel(static_cast<RQ_DIGI_CH_TOUR_CFG *>(msg.handle)->bytes, 1)),
                                  int(kChannelBytes));
        // Completes the write and the read that follows it. Left unanswered, the read would block
        // the next Apply.
        emit CConfigureHandle::Instance()->digiChTourSeted(true);
        emit CConfigureHandle::Instance()->updateDigiChTourCfg(true);
        return sent;
    };
    const int count = int(std::size(kSourceTypes));

    for (size_t f = 0; f < std::size(kSourceByteForms); ++f) {
        const SourceByteForm &form = kSourceByteForms[f];
        SCOPED_TRACE(form.what);
        const std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> given = ByteFormChannel(form);
        page->takeChannelRecord(1, *given);
        const QByteArray asGiven = channelBytes(Channel(given->bytes, 1));
        // Proves that taking the record already keeps the bytes between the fields and after the
        // ends. Without this, a later difference could not be put down to the editor.
        ASSERT_EQ(channelBytes(c), asGiven);

        // Untouched.
        ui::Seams().boxes.clear();
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(kSourceTypes[k]);
            OpenSource(k);
            ASSERT_EQ(stack->currentIndex(), 1);
            ok->click();
            EXPECT_EQ(stack->currentIndex(), 0);
            // Compares the whole channel after each source, so a change to a neighbouring source
            // or to the channel's own fields is caught at the source that caused it.
            EXPECT_EQ(channelBytes(c), asGiven);
        }
        // The text after the check is put together only when it fails, and then there is a first
        // box to read.
        EXPECT_TRUE(ui::Seams().boxes.empty()) << ui::Seams().boxes[0].text.toStdString();
        EXPECT_EQ(apply(), asGiven);

        // One field changed in each source, a different one from source to
        // source and from form to form.
        QByteArray expected = asGiven;
        for (int k = 0; k < count; ++k) {
            // Moves the fields along by one with each form. With form 0 the first source has its
            // name changed, with form 1 its address. After eleven fields the rotation starts
            // again, so source 11 gets the same kind of edit as source 0.
            const auto edit = SourceEdit((k + int(f)) % kSourceEdits);
            SCOPED_TRACE(testing::Message() << "type " << kSourceTypes[k] << ", field " << int(edit));
            OpenSource(k);
            ASSERT_EQ(stack->currentIndex(), 1);
            // Offsets here count from the start of the channel, not of the record: the sources
            // follow one another from kFirstSource on.
            const std::size_t at = kFirstSource + kSourceBytes * std::size_t(k);
            // Typed into its box, a text goes into its field as UTF-8.
            const auto typeText = [&](const char *box, std::size_t offset, std::size_t width, const QString &text) {
                Child<QLineEdit>(box)->setText(text);
                QByteArray field = text.toUtf8();
                // Fills the rest of the field with zeros. An edited text has to clear its field to
                // the end, so nothing of a longer old text stays behind the new one.
                field.append(QByteArray(int(width) - field.size(), '\0'));
                expected.replace(int(at + offset), int(width), field);
            };
            const auto putNumber = [&](std::size_t offset, int64_t value) {
                // Goes through the same setter as the record, which keeps the byte order of the
                // expected value equal to that of a stored one.
                unsigned char bytes[8];
                Set64(bytes, value);
                expected.replace(int(at + offset), 8, QByteArray(reinterpret_cast<const char *>(bytes), 8));
            };
            const auto toggle = [](QComboBox *list) {
                // Gives a position that differs from the current one: 1 becomes 0, and anything
                // else, a list without a selection included, becomes 1. For these two lists the
                // position is also the stored value.
                const int position = list->currentIndex() == 1 ? 0 : 1;
                list->setCurrentIndex(position);
                return position;
            };
            switch (edit) {
            case SourceEdit::Name:
                typeText("m_leCfgName", kName, kNameBytes, QString::fromUtf8("\xe5\xa4\xa7\xe5\x8e\x85 2"));
                break;
            case SourceEdit::Address:
                typeText("m_leIP", kAddress, kAddressBytes, QStringLiteral("10.9.8.7"));
                break;
            case SourceEdit::Port:
                Child<QLineEdit>("m_lePort")->setText(QStringLiteral("8554"));
                putNumber(kPort, 8554);
                break;
            case SourceEdit::RemoteChannel:
                // Typed as text, since none of these sources belongs to a registered device. The
                // editor counts from 1 and the record from 0, so 5 is stored as 4.
                Child<QComboBox>("m_cbRmChannel")->setEditText(QStringLiteral("5"));
                putNumber(kRemoteChannel, 4);
                break;
            case SourceEdit::Stream:
                putNumber(kStreamType, toggle(Child<QComboBox>("m_cbStreamType")));
                break;
            case SourceEdit::Protocol:
                putNumber(kProtocol, toggle(Child<QComboBox>("m_cbProtocol")));
                break;
            case SourceEdit::PresetSwitch: {
                auto *presetSwitch = Child<QAbstractButton>("m_presetEnable");
                presetSwitch->setChecked(!presetSwitch->isChecked());
                putNumber(kPresetSwitch, presetSwitch->isChecked() ? 1 : 0);
                break;
            }
            case SourceEdit::Preset:
                Child<QLineEdit>("m_lePreset")->setText(QStringLiteral("12"));
                putNumber(kPreset, 12);
                break;
            case SourceEdit::User:
                typeText("m_leUserName", kUserName, kUserNameBytes,
                         QString::fromUtf8("\xe6\x93\x8d\xe4\xbd\x9c\xe5\x91\x98"));
                break;
            case SourceEdit::Password:
                typeText("m_lePassword", kPassword, kPasswordBytes, QStringLiteral("pw-9"));
                break;
            case SourceEdit::Type: {
                auto *types = Child<QComboBox>("m_cbDevType");
                const int shown = CTVWallPage::deviceTypePosition(kSourceTypes[k]);
                EXPECT_EQ(types->currentIndex(), shown);
                // Takes the next entry and wraps at the end: code 14 stands at position 9, so (9 +
                // 1) % 10 = 0 is chosen and code 0 is stored. For code 6, shown at position 3,
                // entry 4 is chosen and 8 is stored.
                const int chosen = (shown + 1) % int(std::size(kTypeOfPosition));
                types->setCurrentIndex(chosen);
                emit types->activated(chosen);
                putNumber(kDeviceType, kTypeOfPosition[chosen]);
                break;
            }
            }
            ok->click();
            EXPECT_EQ(stack->currentIndex(), 0);
            // Written out in hex with spaces, so a failure prints which bytes differ instead of
            // unreadable text.
            EXPECT_EQ(channelBytes(c).toHex(' '), expected.toHex(' '));
        }
        EXPECT_TRUE(ui::Seams().boxes.empty());
        // Shows that the edits reach the decoder together, in one write, and not just the page's
        // copy.
        EXPECT_EQ(apply(), expected);
    }
}

// The address of a source takes every form a device record holds, checked
// for what it is; one no device could have keeps the editor open. A device
// dropped on the source list fills a source only with its values whole: one
// whose address, user name or password is longer than the source's field is
// refused with a message naming the field and its limit, and one whose stored
// password cannot be read is refused too.
// A device tree of this process listing the encoders and, unless told
// otherwise, their channels, as the option bar does: the source of the drops
// on the source list.
struct EncoderTree
{
    explicit EncoderTree(CMyDeviceListModeModel::ListMode mode = CMyDeviceListModeModel::ListMode(
                             CMyDeviceListModeModel::ListEncoders | CMyDeviceListModeModel::ListEncoderChannels))
        : devices(mode, nullptr)
    {
        // The view is declared after the model and so is destroyed before it. It is never shown:
        // it serves as the source of the drags, which the list asks for.
        view.setModel(&devices);
    }
    // A device's rows: its own (kind 1) and its channels' (kind 2).
    QModelIndexList RowsOf(int64_t id) const
    {
        // The -1 asks for all matches, because a device's own row and the rows of its channels
        // carry the same id. The kind tells them apart.
        return devices.match(devices.index(0, 0), DeviceNodeRole::Id, QVariant::fromValue<qlonglong>(id), -1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    }
    // The rows dragged from this tree and dropped on the source list.
    bool Drop(CMyTreeForChTour *list, const QModelIndexList &rows) const
    {
        // mimeData hands the object over to the caller, so it is held here until the drop is done.
        std::unique_ptr<QMimeData> data(devices.mimeData(rows));
        return list->takeDrop(data.get(), &view);
    }

    CMyDeviceListModeModel devices;
    QTreeView view;
};

TEST_F(TVWallChannelPanel, TheSourceAddressTakesEveryFormOfADeviceRecord)
{
    using namespace digichannel;
    const unsigned char *c = Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1);
    const struct
    {
        const char *address;
        bool taken;
    } cases[] = {
        {"192.168.1.21", true}, {"cam-7.example.net", true}, {"localhost", true}, {"WDKQ00000054", true},
        {"", true},             {"300.1.1.1", false},        {"10.1.2", false},   {"10.1.2.3.", false},
        {"a b", false},         {"x..y", false},             {"-cam", false},     {"ca\xc3\xa9", false},
    };
    for (const auto &t : cases) {
        const QString address = QString::fromUtf8(t.address);
        SCOPED_TRACE(t.address);
        EXPECT_EQ(CTVWallPage::sourceAddressValid(address), t.taken);
        OpenSource(0);
        // Set from code, so the validator of the edit is not asked. The check made on Determine is
        // the one under test here.
        Child<QLineEdit>("m_leIP")->setText(address);
        EXPECT_EQ(Child<QLineEdit>("m_leIP")->text(), address);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        Child<QAbstractButton>("m_determineBtn")->click();
        const QByteArray stored = GetText(Source(const_cast<unsigned char *>(c), 0) + kAddress, kAddressBytes);
        if (t.taken) {
            EXPECT_TRUE(ui::Seams().boxes.empty());
            EXPECT_EQ(Child<QStackedWidget>("rightStack")->currentIndex(), 0);
            EXPECT_EQ(stored, QByteArray(t.address));
        } else {
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.DomainName or Ip address error"));
            EXPECT_EQ(Child<QStackedWidget>("rightStack")->currentIndex(), 1);
            EXPECT_NE(stored, address.toUtf8());
            // Closes the editor that the refusal kept open, so the next row starts from the source
            // list.
            Child<QAbstractButton>("m_remoteCancelBtn")->click();
        }
    }

    // 59 letters and the four characters of the ending make 63 bytes, the most an address field
    // takes. One letter in front makes the 64 that are refused.
    const QByteArray host63 = QByteArray(59, 'h') + ".net";
    const QByteArray longName = QString(11, QChar(0x64CD)).toUtf8(); // 11 characters, 33 bytes
    const char *const addressKey =
        "TVWall.The address of %1 is longer than a decoder source holds (at most %2 bytes). No source was filled.";
    const char *const userKey =
        "TVWall.The user name of %1 is longer than a decoder source holds (at most %2 bytes). No source was filled.";
    const char *const passwordKey =
        "TVWall.The password of %1 is longer than a decoder source holds (at most %2 bytes). No source was filled.";
    // Pairs stand on both sides of each limit: 31 bytes are taken and 32 refused for the user name
    // and the password. The user name of 11 characters is far below 31 in length but has 11 * 3 =
    // 33 bytes, so it has to be refused as well.
    const struct
    {
        const char *what;
        QByteArray address, user, password;
        const char *refusal; // null: taken whole
        int limit;           // 0: the message names no limit
        bool passwordUnreadable = false;
    } drops[] = {
        {"a host name of 63 bytes", host63, "admin", "123456", nullptr, 0},
        {"a host name of 64 bytes", "h" + host63, "admin", "123456", addressKey, 63},
        {"a user name of 31 bytes", "10.0.0.8", QByteArray(31, 'u'), "123456", nullptr, 0},
        {"a user name of 32 bytes", "10.0.0.8", QByteArray(32, 'u'), "123456", userKey, 31},
        {"a user name of 11 characters in 33 bytes", "10.0.0.8", longName, "123456", userKey, 31},
        {"a password of 31 bytes", "10.0.0.8", "admin", QByteArray(31, 'p'), nullptr, 0},
        {"a password of 32 bytes", "10.0.0.8", "admin", QByteArray(32, 'p'), passwordKey, 31},
        {"a password of 63 bytes", "10.0.0.8", "admin", QByteArray(63, 'p'), passwordKey, 31},
        // A stored password no key here reads: the record holds none.
        {"a password that cannot be read", "10.0.0.8", "admin", "",
         "TVWall.The stored password of %1 cannot be read here. Type it again in the device's settings. No source was "
         "filled.",
         0, true},
    };
    constexpr int64_t kFirstSourceDevice = 40;
    // The devices are all stored before the tree is built, so it lists them from the start. Each
    // drop finds its device by the id 40 plus its position in the table.
    for (size_t i = 0; i < std::size(drops); ++i) {
        wdtest::StoredDevice source(kFirstSourceDevice + int64_t(i));
        source.Group(1)
            .Name("source" + QByteArray::number(int(i)))
            .Address(drops[i].address)
            .Port(34567)
            .Account(drops[i].user, drops[i].password)
            .Type(1)
            .Channels(1);
        source.Info().passwordUnreadable = drops[i].passwordUnreadable;
        ASSERT_TRUE(source.Store());
    }
    const EncoderTree encoders(CMyDeviceListModeModel::ListEncoders);
    auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
    const unsigned char *s1 = Source(const_cast<unsigned char *>(c), 1);
    for (size_t i = 0; i < std::size(drops); ++i) {
        const auto &d = drops[i];
        SCOPED_TRACE(d.what);
        // Source 1 is the one switched off.
        page->takeChannelRecord(1, *read);
        tree->setDropEnabled(true);
        const QByteArray before(reinterpret_cast<const char *>(s1), int(kSourceBytes));
        const QModelIndex row = encoders.RowsOf(kFirstSourceDevice + int64_t(i)).value(0);
        ASSERT_TRUE(row.isValid());
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        // The result says that the list dealt with the drop, not that a source was filled: it is
        // true for refusals too, and the box and the bytes tell the two apart.
        EXPECT_TRUE(encoders.Drop(tree, {row}));
        if (!d.refusal) {
            EXPECT_TRUE(ui::Seams().boxes.empty());
            EXPECT_EQ(Get32(s1 + kSourceEnable), 1);
            EXPECT_EQ(GetText(s1 + kAddress, kAddressBytes), d.address);
            EXPECT_EQ(GetText(s1 + kUserName, kUserNameBytes), d.user);
            EXPECT_EQ(GetText(s1 + kPassword, kPasswordBytes), d.password);
            continue;
        }
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        // The first arg fills in the device name and the second the limit, as each call replaces
        // the lowest marker left. Messages without a limit have no second marker, so the second
        // call is left out for them.
        const QString refusal = T(d.refusal).arg(QStringLiteral("source%1").arg(i));
        EXPECT_EQ(ui::Seams().boxes[0].text, d.limit ? refusal.arg(d.limit) : refusal);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(s1), int(kSourceBytes)), before) << "nothing cut in";
        EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    }
}

TEST_F(TVWallChannelPanel, TheRemoteDeviceListFollowsTheStoreAndFillsTheAddress)
{
    auto *devices = Child<QComboBox>("m_cbRmDev");
    // Three stored devices and the prompt at position 0, which stands for no device.
    ASSERT_EQ(devices->count(), 4);
    EXPECT_EQ(devices->itemText(0), T("Select Device"));
    EXPECT_EQ(devices->itemText(1), QStringLiteral("dvr1"));
    EXPECT_EQ(devices->itemText(3), QStringLiteral("10.1.1.9")); // no name: the address
    OpenSource(1);
    devices->setCurrentIndex(2);
    EXPECT_EQ(Child<QLineEdit>("m_leIP")->text(), QStringLiteral("127.0.0.2"));

    // Out-of-range channels and rows never reach outside the record.
    page->takeChannelRecord(32, *read);
    page->ReShowSingleRemChan(1, 32);
    page->ReShowSingleRemChan(-1, 0);
    auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    // A source count beyond the record lists only the sources it holds.
    const struct
    {
        int64_t count;
        int rows;
    } counts[] = {{40, 32}, {32, 32}, {-3, 0}};
    // Works on the fixture's record itself, which belongs to this test. A count of 40 is cut to
    // the 32 sources a channel has room for, and a negative one gives an empty list.
    for (const auto &n : counts) {
        digichannel::Set64(digichannel::Channel(read->bytes, 1) + digichannel::kSourceCount, n.count);
        page->takeChannelRecord(1, *read);
        EXPECT_EQ(tree->topLevelItemCount(), n.rows) << n.count;
    }
}

TEST_F(TVWallPageTest, ChannelReadsAndWritesGoWithRecordsOfTheirOwn)
{
    using namespace digichannel;
    constexpr int64_t kDec8 = 22;
    wdtest::StoredDevice dec8(kDec8);
    dec8.Group(1).Name("dec8").Address("127.0.0.3").Port(6036).Type(4);
    // Decides how many reads follow the login: one for each of the eight digital channels.
    dec8.Info().digitalChannels = 8;
    ASSERT_TRUE(dec8.Store());
    CGridPanelItem *monitor = Place(QRect(40, 60, 201, 161));
    ASSERT_NE(monitor, nullptr);
    monitor->setcurrentDevID(int(kDec8));
    // Binds the decoder to the monitor as a drop would, because the texts of the sources read
    // later are shown on that monitor's screens.
    page->wall()->onDecoderSeted(kDec8, 0, monitor);
    page->changeEditMode(EDITMODE_MONITORPLAN);
    // Picks the messages of one type but empties the whole list, so messages of other types sent
    // up to this call are gone as well.
    const auto take = [this](int type) {
        std::vector<Inner_Msg> found;
        for (const Inner_Msg &msg : host.sent)
            if (msg.type == type)
                found.push_back(msg);
        host.sent.clear();
        return found;
    };

    // Not logged in: the login first; once it is in, each digital channel is read.
    page->changeFocusedChannel(int(kDec8), 1);
    EXPECT_EQ(host.logins, std::vector<long>{long(kDec8)});
    // Stands for the login answer. Nothing may be read before it, so the requests taken next all
    // follow from this signal.
    emit CConfigureHandle::Instance()->sig_deviceLogined(long(kDec8));
    const std::vector<Inner_Msg> reads = take(MSG_GET_DIGI_CH_TOUR);
    ASSERT_EQ(reads.size(), 8u);
    // The module fills the requested channel of each request's record.
    std::unique_ptr<RQ_DIGI_CH_TOUR_CFG> decoder = ChannelRecord(1, kSourcesOfChannel1);
    // Prepares four ways a channel can appear on its screen: several sources in turn for channel
    // 0, a fixed source for channels 1 and 2, and for channel 3 a number that points to no source.
    Set64(Channel(decoder->bytes, 0) + kLinkMode, 1);
    unsigned char *c2 = Channel(decoder->bytes, 2);
    Set64(c2 + kConfigNumber, 2);
    Set64(c2 + kSourceCount, 3);
    SetText(Source(c2, 2) + kAddress, kAddressBytes, "10.9.8.7");
    Set64(Source(c2, 2) + kRemoteChannel, 4);
    Set64(Channel(decoder->bytes, 3) + kConfigNumber, 40); // no such source
    for (size_t i = 0; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i].devId, kDec8);
        EXPECT_EQ(reads[i].value, int64_t(i));
        auto *record = static_cast<RQ_DIGI_CH_TOUR_CFG *>(reads[i].handle);
        ASSERT_NE(record, nullptr);
        const size_t at = kHeaderBytes + kChannelBytes * i;
        // Writes just the one channel each request asked for. If the page copied more than that
        // out of an answer, it would overwrite channels that were read before.
        std::memcpy(record->bytes + at, decoder->bytes + at, kChannelBytes);
    }
    // Pending: Apply and the editor are refused.
    Child<QAbstractButton>("m_applyBtn")->click();
    EXPECT_TRUE(take(MSG_SET_DIGI_CH_TOUR).empty());
    // The signal names no request, so one is sent for each read, in the order of the requests. The
    // panel opens up once they are answered.
    for (size_t i = 0; i < reads.size(); ++i)
        emit CConfigureHandle::Instance()->updateDigiChTourCfg(true);
    EXPECT_TRUE(Child<QWidget>("rightStack")->isEnabled());
    EXPECT_EQ(Child<CMyTreeForChTour>("m_treeChannelList")->topLevelItemCount(), 3);
    const QString screens[] = {T("multiple"), QStringLiteral("10.0.0.5:1"), QStringLiteral("10.9.8.7:5"), QString()};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(monitor->screen(i)->text(), screens[i]) << i;
    EXPECT_EQ(std::memcmp(page->tourRecord().bytes + kHeaderBytes, decoder->bytes + kHeaderBytes, 8 * kChannelBytes), 0);

    // A write carries the whole record; a failed one is reported, a
    // successful one reads the channel again.
    Child<QSpinBox>("m_spStayTime")->setValue(42);
    ui::Seams().boxAnswers = {1};
    Child<QAbstractButton>("m_applyBtn")->click();
    std::vector<Inner_Msg> writes = take(MSG_SET_DIGI_CH_TOUR);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 1);
    const auto *sent = static_cast<const RQ_DIGI_CH_TOUR_CFG *>(writes[0].handle);
    // The stay time is sent although link mode 0 hides its field, so what the operator set there
    // is kept for the other mode.
    EXPECT_EQ(Get64(Channel(const_cast<unsigned char *>(sent->bytes), 1) + kStayTime), 42);
    emit CConfigureHandle::Instance()->digiChTourSeted(false);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Set digital channel tour configure failed!"));
    EXPECT_TRUE(take(MSG_GET_DIGI_CH_TOUR).empty());
    // Also shows that a failed write does not block the panel: the next Apply goes out at once.
    Child<QAbstractButton>("m_applyBtn")->click();
    ASSERT_EQ(take(MSG_SET_DIGI_CH_TOUR).size(), 1u);
    emit CConfigureHandle::Instance()->digiChTourSeted(true);
    const std::vector<Inner_Msg> again = take(MSG_GET_DIGI_CH_TOUR);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].value, 1);

    // A failed read leaves the record and says so.
    ui::Seams().boxAnswers = {1};
    emit CConfigureHandle::Instance()->updateDigiChTourCfg(false);
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[1].text, T("Tip.Get digital Channel Tour failed!"));
    // The value applied above stays, because a failed answer must not replace the page's record
    // with whatever its request holds.
    EXPECT_EQ(Get64(Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1) + kStayTime), 42);
}

TEST_F(TVWallChannelPanel, DroppedChannelsFillTheFirstSourcesThatAreOff)
{
    using namespace digichannel;
    auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
    const EncoderTree encoders;
    // Kind 1 is the device's own row, for which the channel is ignored. Kind 2 is a channel row
    // and has to match the channel as well.
    const auto row = [&encoders](int kind, int channel) {
        for (const QModelIndex &i : encoders.RowsOf(kCamera))
            if (i.data(DeviceNodeRole::Kind).toInt() == kind
                && (kind == 1 || i.data(DeviceNodeRole::Channel).toInt() == channel))
                return i;
        return QModelIndex();
    };
    const unsigned char *c = Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1);

    // Before a read the list takes nothing and says so.
    ASSERT_FALSE(tree->dropEnabled());
    ui::Seams().boxAnswers = {1};
    EXPECT_FALSE(encoders.Drop(tree, {row(2, 2)}));
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.Please select a channel!"));

    tree->setDropEnabled(true);
    // A drag from outside the process has no source: refused silently.
    {
        std::unique_ptr<QMimeData> data(encoders.devices.mimeData({row(2, 2)}));
        EXPECT_FALSE(tree->takeDrop(data.get(), nullptr));
    }
    // Only source 1 of three is off: the first node fills it, the next finds
    // none, which one message tells, naming the decoder channel.
    ASSERT_TRUE(row(1, 0).isValid() && row(2, 2).isValid());
    // Names the channel as 2 because the panel stands on channel 1 counted from 0. The three
    // values go in with one arg call, so a marker inside a device name would not be replaced by a
    // later value.
    const auto noRowFor = [](int cameras) {
        return T("TVWall.Channel %1 of %2 has no free source row for %3 of the dropped cameras, which were not added. "
                 "A row is free while its source is switched off.")
            .arg(QStringLiteral("2"), QStringLiteral("dec1"), QString::number(cameras));
    };
    ui::Seams().boxAnswers = {1};
    // The order of the rows decides who gets the free source: the channel comes first and fills
    // it, and the device row is the one reported. The drop as a whole still counts as taken.
    EXPECT_TRUE(encoders.Drop(tree, {row(2, 2), row(1, 0)}));
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[1].text, noRowFor(1));
    const unsigned char *s1 = Source(const_cast<unsigned char *>(c), 1);
    EXPECT_EQ(Get32(s1 + kSourceEnable), 1);
    EXPECT_EQ(GetText(s1 + kName, kNameBytes), QByteArray("127.0.0.1:3"));
    EXPECT_EQ(GetText(s1 + kAddress, kAddressBytes), QByteArray("127.0.0.1"));
    EXPECT_EQ(Get64(s1 + kRemoteChannel), 2);
    EXPECT_EQ(Get64(s1 + kPort), 6036);
    EXPECT_EQ(Get64(s1 + kDeviceType), 0);
    EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("127.0.0.1:3"));
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
    // The other sources keep their values.
    EXPECT_EQ(GetText(Source(const_cast<unsigned char *>(c), 2) + kName, kNameBytes), QByteArray("dvr"));

    // A device row, with a source switched off again: remote channel 0.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Changing the check mark from code is not a click, so the page is told about it here as a
    // click would tell it. That switches the source off in the record, which is where the drop
    // looks for a free one.
    page->OnTreeItemClicked(tree->topLevelItem(0), 0);
    EXPECT_TRUE(encoders.Drop(tree, {row(1, 0)}));
    const unsigned char *s0 = Source(const_cast<unsigned char *>(c), 0);
    EXPECT_EQ(GetText(s0 + kName, kNameBytes), QByteArray("127.0.0.1:1"));
    EXPECT_EQ(Get64(s0 + kRemoteChannel), 0);
    // Still the two boxes from before, so filling a row shows no message.
    EXPECT_EQ(ui::Seams().boxes.size(), 2u);

    // Every source on: three dropped together, one message for the three,
    // and the record as it was.
    const QByteArray full(reinterpret_cast<const char *>(c), int(kChannelBytes));
    ui::Seams().boxAnswers = {1};
    EXPECT_TRUE(encoders.Drop(tree, {row(2, 0), row(2, 1), row(2, 3)}));
    ASSERT_EQ(ui::Seams().boxes.size(), 3u);
    EXPECT_EQ(ui::Seams().boxes[2].text, noRowFor(3));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(c), int(kChannelBytes)), full);
}

// The message of cameras that found no free source row, as the program shows
// it in each language: whole, legible, naming the decoder channel and the
// count (pictures build/business/tvwall_no_free_row_<language>.png).
TEST_F(TVWallChannelPanel, TheNoFreeRowMessageReadsWholeInEachLanguage)
{
    const struct
    {
        const char *language;
        QString text;
    } languages[] = {
        {"English", QStringLiteral("Channel 2 of dec1 has no free source row for 3 of the dropped cameras, which were "
                                   "not added. A row is free while its source is switched off.")},
        {"Chinese", QString::fromUtf8("dec1 \xe7\x9a\x84\xe9\x80\x9a\xe9\x81\x93 2 ")},
    };
    auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
    const EncoderTree encoders;
    QModelIndexList rows;
    for (const QModelIndex &i : encoders.RowsOf(kCamera))
        if (i.data(DeviceNodeRole::Kind).toInt() == 2 && rows.size() < 3)
            rows.append(i);
    ASSERT_EQ(rows.size(), 3);
    // Every source on.
    digichannel::Set32(digichannel::Source(digichannel::Channel(read->bytes, 1), 1) + digichannel::kSourceEnable, 1);
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        // The language is set before the drop, because the message is translated when it is shown.
        // Only the start of the Chinese text is compared, while the English one is given in full.
        ui::UseLanguage(QLatin1String(l.language));
        page->takeChannelRecord(1, *read);
        tree->setDropEnabled(true);
        ui::ShownBoxes boxes;
        boxes.look = [&](QDialog &box) {
            ui::Screenshot(box, QStringLiteral("business"),
                           QStringLiteral("tvwall_no_free_row_") + QString::fromLatin1(l.language).toLower());
        };
        CSeams::SetMessageBox(&boxes);
        EXPECT_TRUE(encoders.Drop(tree, rows));
        // The recorder of boxes is local to this round, so the shared one has to be back in place
        // before the loop body ends, or a later box would go to an object that is gone.
        CSeams::SetMessageBox(&ui::Seams());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(l.text)) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.faults.isEmpty()) << boxes.faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A dropped channel's label is its device's address and its channel number:
// the number stays whole, so two channels of one device never share a label;
// a long address gives way, at a character boundary.
TEST_F(TVWallChannelPanel, ADroppedChannelsLabelKeepsItsNumberWhole)
{
    using namespace digichannel;
    const QByteArray host40 = QByteArray(36, 'h') + ".net";
    const QByteArray wide = QString(20, QChar(0x64CD)).toUtf8(); // 20 characters, 60 bytes
    // The label has 31 bytes, and the number takes its share first. With :1 there remain 29 bytes
    // for the address, which is 40 long. With :10 there remain 28, which hold nine characters of
    // three bytes, 27 in all, because a tenth would need 30. The last label fits whole, so nothing
    // is cut.
    const struct
    {
        int64_t id;
        QByteArray address;
        int channel; // from 0
        QByteArray label;
    } drops[] = {
        {50, host40, 0, host40.left(29) + ":1"},
        {50, host40, 1, host40.left(29) + ":2"},
        {51, wide, 9, QString(9, QChar(0x64CD)).toUtf8() + ":10"},
        {52, "10.0.0.8", 11, "10.0.0.8:12"},
    };
    for (const auto &d : drops)
        wdtest::StoredDevice(d.id)
            .Group(1)
            .Name("camera" + QByteArray::number(d.id))
            .Address(d.address)
            .Port(34567)
            .Type(1)
            .Channels(12)
            .Store();
    const EncoderTree encoders;
    auto *tree = Child<CMyTreeForChTour>("m_treeChannelList");
    const unsigned char *s1 = Source(Channel(const_cast<unsigned char *>(page->tourRecord().bytes), 1), 1);
    for (const auto &d : drops) {
        SCOPED_TRACE(d.label.toStdString());
        QModelIndex row;
        for (const QModelIndex &i : encoders.RowsOf(d.id))
            if (i.data(DeviceNodeRole::Kind).toInt() == 2 && i.data(DeviceNodeRole::Channel).toInt() == d.channel)
                row = i;
        ASSERT_TRUE(row.isValid());
        // Source 1 is the one switched off.
        page->takeChannelRecord(1, *read);
        tree->setDropEnabled(true);
        ui::Seams().boxes.clear();
        EXPECT_TRUE(encoders.Drop(tree, {row}));
        EXPECT_TRUE(ui::Seams().boxes.empty());
        EXPECT_EQ(GetText(s1 + kName, kNameBytes), d.label);
        // Just the label is shortened. The address field takes 63 bytes, so the addresses of 40
        // and 60 bytes go in whole and the source still reaches its device.
        EXPECT_EQ(GetText(s1 + kAddress, kAddressBytes), d.address);
        EXPECT_EQ(tree->topLevelItem(1)->text(1), QString::fromUtf8(d.label));
    }
}

} // namespace tvwall_page_test
