// The camera image page as the configuration window's factory opens it,
// against the device simulator: through libKQSDK, which answers neither the
// camera ability nor the camera image record, and through the camera records
// plug-in, which keeps both while everything else comes from the simulator.
#include "CameraRecordsPlugin.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "ElaticTitle.h"
#include "ConfElasticWnd.h"
#include "LeftCenterBase.h"
#include "QonToolButton.h"
#include "camera/VideoCaptureWidget.h"

#include "Configure.h"
#include "KqDevice.h"
#include "ui_VideoCaptureWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wdconf {
namespace camera_image_sim {

using Bytes = std::vector<unsigned char>;

// The form's controls that are not hidden, by object name; the two buttons
// always are.
QStringList CamShown(const CVideoCaptureWidget &page)
{
    QStringList names;
    // isHidden looks at the control's own flag, so the result does not depend on the window being
    // on screen; isVisible would also need visible parents.
    for (QWidget *child : page.Form().widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden() && child != page.Form().m_btnSave && child != page.Form().m_btnRefresh)
            names << child->objectName();
    // Children come in the form's order and not in that of the tables, so both sides are sorted
    // before they are compared; CamSorted does it for the expected names.
    names.sort();
    return names;
}

// Works on its own copy, since the rows of the test tables are const.
QStringList CamSorted(QStringList names)
{
    names.sort();
    return names;
}

// Items as "value:text".
QStringList CamItems(const QComboBox *combo)
{
    QStringList items;
    // The order of the items is kept, so a comparison also checks the order in which the list
    // offers them, as in type 5's backlight list, which begins with value 3.
    for (int i = 0; i < combo->count(); ++i)
        items << QString::number(combo->itemData(i).toLongLong()) + QLatin1Char(':') + combo->itemText(i);
    return items;
}

// Every bound control with the offset of its field in the record.
std::map<std::string, int> CamBindings(const CVideoCaptureWidget &page)
{
    // The offset is the distance from the start of the page's record to the bound field. Unbound
    // controls are left out, so comparing the whole map also proves that no other direct child of
    // the form is bound.
    std::map<std::string, int> bound;
    for (QWidget *child : page.Form().widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (const _SAutoSetValue *b = page.Binding(reinterpret_cast<long>(child)))
            bound[child->objectName().toStdString()] =
                static_cast<int>(static_cast<const unsigned char *>(b->value.Field()) - page.Record());
    return bound;
}

// Bits are given by number: {2, 3} makes 4 + 8 = 12. The unsigned 1u lets bit 31 be set too.
uint32_t CamFlags(std::initializer_list<int> bits)
{
    uint32_t flags = 0;
    for (int bit : bits)
        flags |= 1u << bit;
    return flags;
}

// Names the ability fields that the tables vary; the rest keep the struct's own defaults. Leaving
// out the last three arguments sets the white-balance mask and both maxima to 0.
camtest::CameraAbilityFields CamAbility(uint32_t type, uint32_t flags, int32_t variant,
                                        uint32_t whiteBalanceMask = 0, uint32_t aeMax = 0,
                                        uint32_t backMax = 0)
{
    camtest::CameraAbilityFields f;
    f.cameraType = type;
    f.capFlags = flags;
    f.exposureVariant = variant;
    f.whiteBalanceMask = whiteBalanceMask;
    f.aeSensitivityMax = aeMax;
    f.backLightMax = backMax;
    return f;
}

QComboBox *CamCombo(const CVideoCaptureWidget &page, const char *name)
{
    // Gives null for a name that the form does not have. The list test asserts on the result; the
    // other callers use it at once, so a misspelt name there crashes the test.
    return page.Form().widget->findChild<QComboBox *>(QLatin1String(name));
}

// The operator picks the item of a value, as a click in the open list does.
void CamPick(QComboBox *combo, int64_t value)
{
    // findData gives -1 for a value that is not in the list. A failed ASSERT leaves only this
    // helper, so the calling test runs on and may report further errors that follow from the
    // first.
    const int index = combo->findData(QVariant::fromValue<qlonglong>(value));
    ASSERT_GE(index, 0) << combo->objectName().toStdString() << " has no item " << value;
    ASSERT_TRUE(combo->isEnabled()) << combo->objectName().toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user. Without
    // this line a handler connected to that signal would not run.
    emit combo->activated(index);
}

Bytes CamRecord(std::initializer_list<std::pair<int, unsigned char>> bytes, uint32_t exposureTime = 0)
{
    // Bytes that are not named are zero. The exposure time is copied last into bytes 8 to 11, so a
    // pair given for one of those offsets would be overwritten.
    Bytes record(camtest::kCameraImageBytes, 0);
    for (const auto &b : bytes)
        record[b.first] = b.second;
    std::memcpy(record.data() + 8, &exposureTime, 4);
    return record;
}

// The window over the camera records plug-in, logged in to the simulator.
class CameraImageSim : public ::testing::Test {
protected:
    // The order matters: the simulator must run before the plug-in can log in to its port, and the
    // host needs the login handle and the summary before the window is made.
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start({"--device", "dvr1"})) << sim.LastError();
        ASSERT_TRUE(plugin.Ok());
        ASSERT_TRUE(plugin.InitSDK(7));
        ASSERT_TRUE(plugin.Login("127.0.0.1", sim.Port("dvr1")));
        host.login = plugin.LoginHandle();
        host.summary = ConfBytes(plugin.HostSummary());
        parent.resize(900, 760);
        Configure_Init(&parent);
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the window goes first, while the handle its host holds is still
        // logged in.
        Configure_UnInit();
        plugin.Logout();
        plugin.UnInitSDK();
    }
    // The camera's ability and, when given, its record; the window refreshed
    // (which drops its pages) and the page opened by the factory.
    CVideoCaptureWidget *Open(const camtest::CameraAbilityFields &ability, const Bytes *record)
    {
        // Clears what the previous page left in the plug-in, including its counts, so that Served
        // speaks of the page opened below.
        plugin.Reset();
        // The camera's ability is kept under command 110 with channel 1; the device's own ability,
        // used by the SVAC test, is under the same command with channel 0.
        plugin.Preload(110, 1, camtest::CameraAbility(ability));
        // Without a record the page's read fails and leaves "Config.tip.Get param error!" in the
        // messages; tests that pass null rely on that or look only at the ability's effects.
        if (record)
            plugin.Preload(10, -1, *record);
        g_configWidget->Refresh();
        // Cleared between the refresh and the click, so that a test sees just the messages of
        // opening the page.
        boxes.messages.clear();
        g_configWidget->slot_CfgBtnClicked(10);
        // The result is null when no page was made or it has another type, so callers assert on it
        // before use.
        return dynamic_cast<CVideoCaptureWidget *>(g_configWidget->Page(10));
    }

    DevSimProcess sim;
    camtest::CameraRecordsPlugin plugin;
    // Built from the plug-in's own functions, so the plug-in must be declared above it. Members
    // are destroyed in reverse order, which also keeps the plug-in alive longer than the host.
    ConfPluginHost host{plugin.GetDevConfig, plugin.SetDevConfig};
    QWidget parent;
    ConfModalScript boxes;
};

// ---- Through libKQSDK -------------------------------------------------------

class CameraImageKqsdk : public kqtest::KqDeviceTest {
protected:
    void TearDown() override
    {
        // The window is taken down before the base class's own teardown, as its host still holds
        // the login.
        Configure_UnInit();
        KqDeviceTest::TearDown();
    }
    // Hands the window the library's read and write functions directly, so its requests go to the
    // simulator with nothing in between.
    ConfPluginHost host{&KQRv_GetDevConfig, &KQRv_SetDevConfig};
};

// Neither the ability nor the record is answered here. The page must still open, with one error
// message, no rows and no bindings, and a click on Save must end in a message instead of a write.
TEST_F(CameraImageKqsdk, ThePageShowsTheReadErrorAndOnlyItsButtonsAndNothingIsSent)
{
    Start();
    host.login = login;
    host.summary = ConfSummary({{ConfFact::Channels, info.channels},
                                {ConfFact::AlarmInputs, info.alarmInputs},
                                {ConfFact::AlarmOutputs, info.alarmOutputs}});
    QWidget parent;
    ConfModalScript boxes;
    Configure_Init(&parent);
    ASSERT_TRUE(g_configWidget->Refresh());

    // The simulator offers no SVAC: its button is not in the system group.
    ASSERT_NE(g_configWidget->Group(CConfElasticWnd::ElasticSystemCfg), nullptr);
    // The title is pressed before the buttons are looked up, as they are expected to be registered
    // once the group is opened.
    QTest::mousePress(g_configWidget->Group(CConfElasticWnd::ElasticSystemCfg)->titleWidget(),
                      Qt::LeftButton);
    // Finding button 50 shows that the group was filled, so the null for button 6 means that this
    // one was left out.
    EXPECT_NE(CLeftCenterBase::RegisteredButton(50), nullptr);
    EXPECT_EQ(CLeftCenterBase::RegisteredButton(6), nullptr);

    g_configWidget->slot_CfgBtnClicked(10);
    auto *page = dynamic_cast<CVideoCaptureWidget *>(g_configWidget->Page(10));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(g_configWidget->ShownPage(), page);
    // Two records go unanswered, but the operator is told only once.
    EXPECT_EQ(boxes.messages, QStringList{"Config.tip.Get param error!"});
    EXPECT_EQ(CamShown(*page), QStringList{});
    EXPECT_FALSE(page->Form().m_btnSave->isHidden());
    EXPECT_FALSE(page->Form().m_btnRefresh->isHidden());
    EXPECT_TRUE(CamBindings(*page).empty());

    page->Form().m_btnSave->click();
    // The messages were not cleared, so the list holds the one from opening and, after it, the one
    // from Save.
    EXPECT_EQ(boxes.messages,
              (QStringList{"Config.tip.Get param error!", ConfNotReadText("Config.VideoCaptureCfg")}));
    // A later read is in the trace once answered; a write sent before it
    // would be there too.
    Bytes general(kGeneralRecordBytes);
    ASSERT_TRUE(KQRv_GetDevConfig(login, 47, -1, nullptr, general.data(), 0, 0, false));
    ASSERT_TRUE(sim.WaitForTrace("cmd=1042"));
    // The blank at the end of the pattern keeps a longer number that starts with 1040 from being
    // counted.
    EXPECT_EQ(kqtest::CountTrace(sim, "RX", "cmd=1040 "), 0);
}

// ---- Through the plug-in ------------------------------------------------------

TEST_F(CameraImageSim, TheSvacButtonShowsBecomesCheckedAndOpensNothing)
{
    Bytes ability(kDevAbilityBytes, 0);
    // With these two bytes set, and the rest of the device ability zero, the button is offered.
    ability[0] = ability[5] = 1;
    // Put in before Refresh, as the window must find the ability when it builds its groups.
    plugin.Preload(110, 0, ability);
    ASSERT_TRUE(g_configWidget->Refresh());
    QTest::mousePress(g_configWidget->Group(CConfElasticWnd::ElasticSystemCfg)->titleWidget(),
                      Qt::LeftButton);
    CQonToolButton *svac = CLeftCenterBase::RegisteredButton(6);
    ASSERT_NE(svac, nullptr);
    EXPECT_FALSE(svac->isHidden());
    EXPECT_EQ(svac->text(), "Config.SVACCfg");
    svac->click();
    EXPECT_TRUE(svac->isChecked());
    // The button becomes checked like others, but no page is made for it and none is shown.
    EXPECT_EQ(g_configWidget->Page(6), nullptr);
    EXPECT_EQ(g_configWidget->ShownPage(), nullptr);
    // Served counts requests, so a sum of 0 means that neither channel -1 nor channel 0 was read.
    EXPECT_EQ(plugin.Served(6, -1, false) + plugin.Served(6, 0, false), 0);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

// Each case opens a new page for one ability and compares the visible rows, label texts, list
// items, bindings and disabled controls. No image record is preloaded, so what the page shows
// comes from the ability alone.
TEST_F(CameraImageSim, RowsLabelsListsAndBindingsFollowTheAbility)
{
    // The focus mode row is part of this list although type 0 has no items for it: it is shown
    // empty and has no binding.
    const QStringList typeZeroRows = {"m_ckHorReverse",
                                      "m_ckVerReverse",
                                      "m_lbExposure",
                                      "m_cmbExposure",
                                      "m_lbShutter",
                                      "m_cmbShutter",
                                      "m_lbAeSensitivity",
                                      "m_edAeSensitivity",
                                      "m_lb71",
                                      "m_lbBackLight",
                                      "m_edBackLight",
                                      "m_lb81",
                                      "m_lbExposureTime",
                                      "m_cmbExposureTime",
                                      "m_lbbadcor",
                                      "m_edbadcor",
                                      "m_lbShadeCorr",
                                      "m_edShadeCorr",
                                      "m_lbWiteBalance",
                                      "m_cmbWhiteBalance",
                                      "m_lbTempColor",
                                      "m_cmbTempColor",
                                      "m_lbYuvRange",
                                      "m_cmbYUVRange",
                                      "m_lbIRCut",
                                      "m_cmbIRCut",
                                      "m_lbPAAmode",
                                      "m_cmbPAAmode",
                                      "m_lbColor2whiteback",
                                      "m_cmbColor2whiteback",
                                      "m_lbWDR",
                                      "m_cmbWDR",
                                      "m_lbbklightcomp",
                                      "m_cmbBKlightcomp",
                                      "m_lbsdloopbackout",
                                      "m_cmbSDLoopBackOut",
                                      "m_lblightinhibition",
                                      "m_cmblightinhibition",
                                      "m_lbExposManualGain",
                                      "m_cmbExposManualGain",
                                      "m_lbScene",
                                      "m_cmbScene",
                                      "m_lbFocusMode",
                                      "m_cmbFocusMode"};
    // Type 5 differs from type 0 in bytes 3 and 4: the two number edits, with their labels and
    // range texts, give way to the gamma and frame accumulation lists.
    QStringList typeFiveRows = typeZeroRows;
    for (const char *edit :
         {"m_lbAeSensitivity", "m_edAeSensitivity", "m_lb71", "m_lbBackLight", "m_edBackLight", "m_lb81"})
        typeFiveRows.removeAll(QLatin1String(edit));
    typeFiveRows << "m_lbGammaAdjust"
                 << "m_cmbGammaAdjust"
                 << "m_lbfrmaccumlate"
                 << "m_cmbfrmaccumlate";
    // The bindings that the type 0 and type 5 cases share. Bytes 3, 4, 7 and 18 are left out,
    // because their control depends on the type or is a number edit added by the case.
    const std::map<std::string, int> everyList = {{"m_ckHorReverse", 0},
                                                  {"m_ckVerReverse", 1},
                                                  {"m_cmbExposure", 2},
                                                  {"m_cmbWhiteBalance", 5},
                                                  {"m_cmbExposManualGain", 6},
                                                  {"m_cmbExposureTime", 8},
                                                  {"m_cmbScene", 12},
                                                  {"m_cmbTempColor", 13},
                                                  {"m_cmbYUVRange", 14},
                                                  {"m_cmbIRCut", 15},
                                                  {"m_cmbPAAmode", 16},
                                                  {"m_cmbColor2whiteback", 17},
                                                  {"m_cmbWDR", 19},
                                                  {"m_cmbBKlightcomp", 20},
                                                  {"m_cmbSDLoopBackOut", 21},
                                                  {"m_cmblightinhibition", 22},
                                                  {"m_cmbShutter", 23}};
    auto with = [](std::map<std::string, int> base, std::map<std::string, int> more) {
        // insert keeps an entry that is already there, so the second map can add bindings but not
        // replace one. The base is taken by value, which leaves everyList unchanged for the next
        // case.
        base.insert(more.begin(), more.end());
        return base;
    };

    const struct {
        const char *name;
        camtest::CameraAbilityFields ability;
        // Must name each visible control, in any order, as the whole list is compared after
        // sorting.
        QStringList shown;
        // Only the labels named here are checked. The range texts are capped at what a byte can
        // hold: a backlight maximum of 300 gives "0~255", while 50 gives "0~50".
        std::map<std::string, QString> labels;
        // Only the lists named here are checked. For type 0 the white-balance mask 0b101 leaves
        // the items 0 and 2; for type 7 the bits 0, 1 and 11 leave the items with those values.
        std::map<std::string, QStringList> lists;
        // Compared as a whole, so a control that is shown but writes nothing, such as an empty
        // list, must not appear here.
        std::map<std::string, int> bindings;
        // Controls not named here must be enabled, hidden ones included. With bits 6 and 21 both
        // set, the shading edit and the manual gain list compete for byte 6; the list gets the
        // binding and the edit is disabled.
        QStringList disabled;
    } cases[] = {
        {"type 0, every bit, exposure variant 29, two white-balance modes",
         CamAbility(0, camtest::kCameraAllCapFlags, 29, 0b101, 100, 300),
         typeZeroRows,
         {{"m_lbYuvRange", "Config.ImageFrozen"},
          {"m_lbWDR", "Config.WDR"},
          {"m_lbPAAmode", "Config.PAAModel"},
          {"m_lbTempColor", "Config.TempColor"},
          {"m_lbScene", "Config.Scene"},
          {"m_lbAeSensitivity", "Config.AeSensitivity"},
          {"m_lbBackLight", "Config.BackLight"},
          {"m_lb71", "0~100"},
          {"m_lb81", "0~255"}},
         {{"m_cmbExposure",
           {"1:Config.EXPOSURE_AUTO_SCENE_PRIORITY", "2:Config.EXPOSURE_AUTO_SHUTTER_PRIORITY",
            "3:Config.EXPOSURE_MANUAL"}},
          {"m_cmbWhiteBalance", {"0:Config.WHITE_BALANCE_OFF", "2:Config.daytime"}},
          {"m_cmbFocusMode", {}},
          {"m_cmbBKlightcomp",
           {"0:Config.Close", "1:Config.BackLight1", "2:Config.BackLight2", "3:Config.BackLight3"}},
          {"m_cmbPAAmode", {"0:Config.LowPAA", "1:Config.HighPAA", "2:Config.AntiNoiseOff"}},
          {"m_cmbWDR",
           {"0:Config.WDRDefault", "1:Config.WDRLEVEL1", "2:Config.WDRLEVEL2", "3:Config.WDRLEVEL3",
            "4:Config.USER_Define"}},
          {"m_cmbYUVRange",
           {"0:Config.ImgFrzPrePosOff", "1:Config.ImgFrzPrePosOn", "2:Config.ImgFrzManualOff",
            "3:Config.ImgFrzManualOn"}},
          {"m_cmbShutter",
           {"0:1/2s", "1:1/5s", "2:1/10s", "3:1/25s", "4:1/30s", "5:1/100s", "6:1/120s", "7:1/250s",
            "8:1/500s", "9:1/1000s", "10:1/5000s", "11:1/10000s", "12:1/50000s", "13:1/100000s"}},
          {"m_cmbExposureTime",
           {"2:1/2s", "5:1/5s", "10:1/10s", "25:1/25s", "30:1/30s", "33:3/100s", "40:3/120s", "50:2/100s",
            "60:2/120s", "100:1/100s", "120:1/120s", "250:1/250s", "500:1/500s", "1000:1/1000s",
            "5000:1/5000s", "10000:1/10000s", "50000:1/50000s", "100000:1/100000s"}},
          {"m_cmbExposManualGain",
           {"0:1X", "1:2X", "2:4X", "3:6X", "4:8X", "5:10X", "6:12X", "7:14X", "8:16X", "9:18X", "10:20X",
            "11:22X", "12:24X", "13:26X", "14:28X", "15:30X", "16:32X"}},
          {"m_cmblightinhibition",
           {"0:Config.Close", "1:Config.LightInhibition1", "2:Config.LightInhibition2",
            "3:Config.LightInhibition3", "4:Config.LightInhibition4"}},
          {"m_cmbScene",
           {"0:Config.50_auto", "1:Config.60_auto", "2:Config.50_indoor", "3:Config.60_indoor",
            "4:Config.50_theatre", "5:Config.60_theatre"}},
          {"m_cmbTempColor", {"0:Config.ColdColor", "1:Config.NeuturalColor", "2:Config.WarmColor"}},
          {"m_cmbIRCut", {"0:Config.Auto", "1:Config.Open", "2:Config.Close"}},
          {"m_cmbColor2whiteback", {"0:Config.ForceColor", "1:Config.ColorAuto", "2:Config.ForceBlack"}},
          {"m_cmbSDLoopBackOut", {"0:Config.SDLoopbackEnable", "1:Config.SDLoopbackDisable"}}},
         with(everyList, {{"m_edAeSensitivity", 3}, {"m_edBackLight", 4}, {"m_edbadcor", 7}}),
         {"m_edShadeCorr"}},
        {"type 1, number edits, exposure variant 3",
         CamAbility(1, CamFlags({2, 3, 4, 9, 10, 12, 17}), 3, 0, 100, 50),
         {"m_lbExposure", "m_cmbExposure", "m_lbAeSensitivity", "m_edAeSensitivity", "m_lb71",
          "m_lbBackLight", "m_edBackLight", "m_lb81", "m_lbTempColor", "m_cmbTempColor", "m_lbYuvRange",
          "m_cmbYUVRange", "m_lbPAAmode", "m_cmbPAAmode", "m_lbWDR", "m_cmbWDR"},
         {{"m_lbPAAmode", "Config.AutoGain"},
          {"m_lbWDR", "Config.UltraDynamic"},
          {"m_lbYuvRange", "Config.ImageFrozen"},
          {"m_lb71", "0~100"},
          {"m_lb81", "0~50"}},
         {{"m_cmbExposure",
           {"0:Config.EXPOSURE_AUTO", "1:Config.EXPOSURE_SHUTTER25", "2:Config.EXPOSURE_SHUTTER50",
            "3:Config.EXPOSURE_SHUTTER120", "4:Config.EXPOSURE_SHUTTER250", "5:Config.EXPOSURE_SHUTTER500",
            "6:Config.EXPOSURE_SHUTTER1000", "7:Config.EXPOSURE_SHUTTER2000", "8:EXPOSURE_SHUTTER4000",
            "9:EXPOSURE_SHUTTER10000", "10:Config.EXPOSURE_SHUTTER100000"}},
          {"m_cmbPAAmode",
           {"0:Config.AutoGainHigh", "1:Config.AutoGainMiddle", "2:Config.AutoGainLow",
            "3:Config.AutoGainOff"}},
          {"m_cmbWDR", {"0:Config.strGuanbi", "1:Config.strDakai"}}},
         {{"m_cmbExposure", 2},
          {"m_edAeSensitivity", 3},
          {"m_edBackLight", 4},
          {"m_cmbTempColor", 13},
          {"m_cmbYUVRange", 14},
          {"m_cmbPAAmode", 16},
          {"m_cmbWDR", 19}},
         {}},
        {"type 4, lists for bits 3 and 4, edits for bits 6 and 7",
         CamAbility(4, CamFlags({3, 4, 5, 6, 7, 10}), 0),
         {"m_lbGammaAdjust", "m_cmbGammaAdjust", "m_lbfrmaccumlate", "m_cmbfrmaccumlate", "m_lbShadeCorr",
          "m_edShadeCorr", "m_lbbadcor", "m_edbadcor", "m_lbWiteBalance", "m_cmbWhiteBalance", "m_lbYuvRange",
          "m_cmbYUVRange"},
         {{"m_lbfrmaccumlate", "Config.FrmAccumulate"}, {"m_lbGammaAdjust", "Config.GammaAdjust"}},
         {{"m_cmbGammaAdjust",
           {"0:Config.GmAdjustLuma", "1:Config.GmAdjustChroma", "2:Config.GmAdjustSpecLu",
            "3:Config.GmAdjustSpcChr"}},
          {"m_cmbfrmaccumlate", {"0:Config.strGuanbi", "1:Config.strDakai"}},
          {"m_cmbWhiteBalance", {"0:Config.Auto", "1:Config.MercuryLamp", "2:Config.SodiumLamp"}}},
         {{"m_cmbGammaAdjust", 3},
          {"m_cmbfrmaccumlate", 4},
          {"m_cmbWhiteBalance", 5},
          {"m_edShadeCorr", 6},
          {"m_edbadcor", 7},
          {"m_cmbYUVRange", 14}},
         {}},
        {"type 5, most rows",
         camtest::Type5CameraAbility(),
         typeFiveRows,
         {{"m_lbTempColor", "Config.MeScene"},
          {"m_lbYuvRange", "Config.ImageFrozen"},
          {"m_lbPAAmode", "Config.AutoGain"},
          {"m_lbWDR", "Config.UltraDynamic"},
          {"m_lbfrmaccumlate", "Config.AEScene_Frame_Reduce"}},
         {{"m_cmbExposure", {"1:Config.EXPOSURE_AUTO", "8:Config.EXPOSURE_MANUAL"}},
          {"m_cmbBKlightcomp",
           {"3:Config.Default", "0:Config.BackLight6", "1:Config.BackLight5", "2:Config.BackLight4",
            "4:Config.BackLight1", "5:Config.BackLight2", "6:Config.BackLight3", "7:Config.BackLight8",
            "8:Config.BackLight9"}},
          {"m_cmbWhiteBalance",
           {"6:Config.Auto", "0:Config.Incandescent", "1:Config.Daylight", "2:Config.OUTDOOR_DAYTIME",
            "3:Config.OUTDOOR_SUNSET", "4:Config.OUTDOOR_CLOUDY", "5:Config.INDOOR_OFFICE"}},
          {"m_cmbGammaAdjust",
           {"0:Config.AEScene_Auto_50Hz", "1:Config.AEScene_Auto_60Hz", "2:Config.AEScene_Indoor_50Hz",
            "3:Config.AEScene_Indoor_60Hz", "4:Config.AEScene_Fast_50Hz", "5:Config.AEScene_Fast_60Hz",
            "8:Config.AEScene_Bayonet"}},
          {"m_cmbfrmaccumlate",
           {"1:Config.AEFrame_Fix_25fps", "2:Config.AEFrame_Min_15fps", "3:Config.AEFrame_Min_8fps",
            "4:Config.AEFrame_Min_5fps"}},
          {"m_cmbTempColor", {"50:Config.MEScene_50Hz", "60:Config.MEScene_60Hz"}},
          {"m_cmbYUVRange", {"0:Config.ImgFrzPrePosOff", "1:Config.ImgFrzPrePosOn"}},
          {"m_cmbIRCut",
           {"0:Config.IRCut_Auto", "1:Config.IRCut_Manual_Locked", "2:Config.IRCut_Manual_Unlocked"}},
          {"m_cmbPAAmode", {"1:1X", "2:2X", "3:3X", "4:4X", "5:5X", "6:6X", "7:7X", "8:8X"}},
          {"m_cmbFocusMode", {"0:Config.AutoFocus", "1:Config.ManualFocus"}}},
         with(everyList,
              {{"m_cmbGammaAdjust", 3}, {"m_cmbfrmaccumlate", 4}, {"m_edbadcor", 7}, {"m_cmbFocusMode", 18}}),
         {"m_edShadeCorr"}},
        {"type 7, masked lists and its own lists",
         CamAbility(7, CamFlags({2, 5, 6, 7, 8, 9, 10, 20}), 3, (1u << 0) | (1u << 1) | (1u << 11)),
         {"m_lbExposure", "m_cmbExposure", "m_lbWiteBalance", "m_cmbWhiteBalance", "m_lbMiniFocusDist",
          "m_cmbMiniFocusDist", "m_lbFocusType", "m_cmbFocusType", "m_lbScene", "m_cmbScene", "m_lbTempColor",
          "m_cmbTempColor", "m_lbYuvRange", "m_cmbYUVRange", "m_lbExposureTime", "m_cmbExposureTime"},
         {{"m_lbScene", "Config.NightVisionDevMode"},
          {"m_lbTempColor", "Config.NightVisionDevSwitchDly"},
          {"m_lbYuvRange", "Config.YUVRange"}},
         {{"m_cmbExposure", {"0:Config.EXPOSURE_AUTO", "1:Config.EXPOSURE_MANUAL"}},
          {"m_cmbWhiteBalance", {"0:Config.WHITE_BALANCE_OFF", "1:Config.Auto", "11:Config.SodiumLamp"}},
          {"m_cmbScene", {"0:Config.Auto", "1:Config.Open", "2:Config.Close"}},
          {"m_cmbTempColor", {"0:5", "1:10", "2:15", "3:30", "4:45"}},
          {"m_cmbYUVRange", {"0:0~255", "1:16~235"}},
          {"m_cmbMiniFocusDist",
           {"0:Config.MinFocusDefault", "1:Config.MinFocus1", "2:Config.MinFocus10", "3:Config.MinFocus30",
            "4:Config.MinFocus100", "5:Config.MinFocus150", "6:Config.MinFocus300"}},
          {"m_cmbFocusType",
           {"0:Config.MinFocusOff", "1:Config.MinFocusA", "2:Config.MinFocusAB", "3:Config.MinFocusC"}},
          {"m_cmbExposureTime",
           {"0:1s",       "1:1/2s",     "2:1/3s",     "3:1/6s",     "4:1/12s",    "5:1/25s",
            "6:1/50s",    "7:1/75s",    "8:1/100s",   "9:1/120s",   "10:1/150s",  "11:1/215s",
            "12:1/300s",  "13:1/425s",  "14:1/600s",  "15:1/1000s", "16:1/1250s", "17:1/1750s",
            "18:1/2500s", "19:1/3500s", "20:1/6000s", "21:1/10000s"}}},
         {{"m_cmbExposure", 2},
          {"m_cmbWhiteBalance", 5},
          {"m_cmbMiniFocusDist", 6},
          {"m_cmbFocusType", 7},
          {"m_cmbExposureTime", 8},
          {"m_cmbScene", 12},
          {"m_cmbTempColor", 13},
          {"m_cmbYUVRange", 14}},
         {}},
        {"type 7 offering no exposure mode: the row shows empty and writes nothing",
         CamAbility(7, CamFlags({2}), 0),
         {"m_lbExposure", "m_cmbExposure"},
         {},
         {{"m_cmbExposure", {}}},
         {},
         {}},
        {"type 9 takes the other types' lists, exposure variant 5",
         CamAbility(9, CamFlags({2, 3, 10, 14, 17}), 5, 0, 300),
         {"m_lbExposure", "m_cmbExposure", "m_lbAeSensitivity", "m_edAeSensitivity", "m_lb71", "m_lbYuvRange",
          "m_cmbYUVRange", "m_lbFocusMode", "m_cmbFocusMode", "m_lbWDR", "m_cmbWDR"},
         {{"m_lbYuvRange", "Config.YUVRange"}, {"m_lbWDR", "Config.UltraDynamic"}, {"m_lb71", "0~255"}},
         {{"m_cmbExposure", {"1:Config.EXPOSURE_AUTO", "2:Config.EXPOSURE_MANUAL"}},
          {"m_cmbYUVRange", {"0:0~255", "1:16~235"}},
          {"m_cmbFocusMode", {"0:Config.AutoFocus", "1:Config.ManualFocus"}}},
         {{"m_cmbExposure", 2},
          {"m_edAeSensitivity", 3},
          {"m_cmbYUVRange", 14},
          {"m_cmbFocusMode", 18},
          {"m_cmbWDR", 19}},
         {}},
        {"no feature: only the buttons", CamAbility(0, 0, 29), {}, {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Null as the record makes the read fail, but the rows, lists and bindings have to be
        // complete all the same.
        CVideoCaptureWidget *page = Open(c.ability, nullptr);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->TitleLabel()->text(), "Config.VideoCaptureCfg");
        EXPECT_EQ(CamShown(*page), CamSorted(c.shown));
        for (const auto &label : c.labels) {
            auto *widget = page->Form().widget->findChild<QLabel *>(QString::fromStdString(label.first));
            ASSERT_NE(widget, nullptr) << label.first;
            EXPECT_EQ(widget->text(), label.second) << label.first;
        }
        for (const auto &list : c.lists) {
            QComboBox *combo = CamCombo(*page, list.first.c_str());
            ASSERT_NE(combo, nullptr) << list.first;
            EXPECT_EQ(CamItems(combo), list.second) << list.first;
            // With no record to choose from, a filled list stands at its first item and an empty
            // one at -1.
            EXPECT_EQ(combo->currentIndex(), list.second.isEmpty() ? -1 : 0) << list.first;
        }
        EXPECT_EQ(CamBindings(*page), c.bindings);
        // Goes through all direct children and not just the visible ones, so a control disabled
        // without reason is found even in a hidden row.
        for (QWidget *child : page->Form().widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(child->isEnabled(), !c.disabled.contains(child->objectName()))
                << child->objectName().toStdString();
    }
    EXPECT_EQ(plugin.Served(110, 1, false), 1) << "the last page read its ability once";
}

// Enabled states of scene, shutter, exposure time, manual gain, backlight
// compensation and light inhibition, as "1" or "0" each.
QString CamEnabled(const CVideoCaptureWidget &page)
{
    // The six states are joined into one string so that a failure shows them together: "001100"
    // means that only exposure time and manual gain are enabled.
    QString states;
    for (const char *name : {"m_cmbScene", "m_cmbShutter", "m_cmbExposureTime", "m_cmbExposManualGain",
                             "m_cmbBKlightcomp", "m_cmblightinhibition"})
        states += CamCombo(page, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

// Each case opens a page on a record with chosen exposure, backlight and inhibition bytes, replays
// the operator's picks, and then compares the six enabled states and the values left in the last
// two lists.
TEST_F(CameraImageSim, EnablingRulesFollowTheExposureModeBacklightAndInhibition)
{
    // The same bits serve all cases, so the exposure list and the six controls exist throughout
    // and only the type, the variant and the record decide the outcome.
    const uint32_t flags = CamFlags({2, 8, 18, 20, 21, 22, 25});
    struct Pick {
        const char *combo;
        int64_t value;
    };
    const struct {
        const char *name;
        // For variant 29 with types 0 and 9, mode 1 enables scene, mode 2 shutter, both along with
        // backlight and inhibition, and mode 3 just exposure time and gain. Variant 3 with types 0
        // and 4 knows two groups: mode 1 has scene and shutter, mode 2 has time and gain.
        uint32_t type;
        int32_t variant;
        // Backlight and inhibition exclude each other. If one is on when the page is shown, the
        // other is disabled; if both are on, as with 2 and 3, both are set to their first item and
        // disabled.
        int exposure, backLight, inhibition; // the record's bytes 2, 20 and 22
        // Replayed in order after the page was filled from the record. Picking a backlight level
        // resets inhibition, here from 3 to 0, and picking backlight 0 afterwards enables
        // inhibition again without bringing the 3 back.
        std::vector<Pick> picks;
        const char *enabled; // scene shutter time gain backlight inhibition
        // The values that the two lists show at the end, so that a reset is told from mere
        // disabling. Variant 5 has no such rules: both keep their 1 and stay enabled.
        int64_t backLightAfter, inhibitionAfter;
    } cases[] = {
        {"29, scene priority shown", 0, 29, 1, 0, 0, {}, "100011", 0, 0},
        {"29, manual picked: time and gain only", 0, 29, 1, 0, 0, {{"m_cmbExposure", 3}}, "001100", 0, 0},
        {"29, shutter priority with inhibition on", 0, 29, 2, 0, 1, {}, "010001", 0, 1},
        {"29, backlight on when shown disables inhibition", 9, 29, 2, 2, 0, {}, "010010", 2, 0},
        {"29, backlight off again frees inhibition",
         9,
         29,
         2,
         2,
         0,
         {{"m_cmbBKlightcomp", 0}},
         "010011",
         0,
         0},
        {"29, both on when shown: both first and off", 9, 29, 2, 2, 3, {}, "010000", 0, 0},
        {"3, both on when shown: both first and off", 0, 3, 1, 1, 2, {}, "110000", 0, 0},
        {"3, manual mode", 4, 3, 2, 0, 0, {}, "001100", 0, 0},
        {"3, type 1: backlight resets inhibition", 1, 3, 1, 0, 3, {{"m_cmbBKlightcomp", 1}}, "111110", 1, 0},
        {"3, type 1: backlight off again frees inhibition",
         1,
         3,
         1,
         0,
         3,
         {{"m_cmbBKlightcomp", 1}, {"m_cmbBKlightcomp", 0}},
         "111111",
         0,
         0},
        {"3, type 4: inhibition picked resets backlight",
         4,
         3,
         1,
         0,
         0,
         {{"m_cmblightinhibition", 2}},
         "110001",
         0,
         2},
        {"type 1: exposure picks change nothing, the backlight rule still holds",
         1,
         29,
         0,
         0,
         0,
         {{"m_cmbExposure", 5}},
         "111110",
         0,
         0},
        {"type 7: automatic mode disables exposure time", 7, 3, 0, 0, 0, {}, "110111", 0, 0},
        {"type 7: manual mode enables it", 7, 3, 0, 0, 0, {{"m_cmbExposure", 1}}, "111111", 0, 0},
        {"other variant: nothing is disabled or reset", 0, 5, 2, 1, 1, {}, "111111", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes record = CamRecord({{2, static_cast<unsigned char>(c.exposure)},
                                        {20, static_cast<unsigned char>(c.backLight)},
                                        {22, static_cast<unsigned char>(c.inhibition)}},
                                       100);
        CVideoCaptureWidget *page = Open(CamAbility(c.type, flags, c.variant), &record);
        ASSERT_NE(page, nullptr);
        // An error message would mean that the record was not read, and the picks would then start
        // from the wrong state.
        ASSERT_TRUE(boxes.messages.isEmpty());
        // CamPick fails on a disabled list, so a sequence of picks also checks that each list was
        // enabled when its turn came.
        for (const Pick &pick : c.picks)
            CamPick(CamCombo(*page, pick.combo), pick.value);
        EXPECT_EQ(CamEnabled(*page), QLatin1String(c.enabled));
        EXPECT_EQ(CamCombo(*page, "m_cmbBKlightcomp")->currentData().toLongLong(), c.backLightAfter);
        EXPECT_EQ(CamCombo(*page, "m_cmblightinhibition")->currentData().toLongLong(), c.inhibitionAfter);
    }
}

void CamType(QLineEdit *edit, const char *text)
{
    // clear sets the text from code, while the characters then arrive one key at a time. Each key
    // therefore passes the edit's validator, and a refused one leaves the text as it was.
    edit->clear();
    QTest::keyClicks(edit, QLatin1String(text));
}

// Each case preloads a full record, lets the operator change something, clicks Save and compares
// the whole stored record. The last two parts cover a record that could not be read and a write
// that the plug-in refuses.
TEST_F(CameraImageSim, SaveWritesTheOperatorsChoicesAndKeepsEveryOtherByte)
{
    // A record with a distinct value in every byte; 100 as exposure time.
    Bytes pattern(camtest::kCameraImageBytes);
    // Starting at 0xA0 gives byte 0 the value 0xA0 and byte 23 the value 0xB7. A byte that Save
    // zeroes, moves or swaps with a neighbour then differs from the expected record.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(0xA0 + i);
    // Works on a copy of the pattern, so cases do not affect one another. A negative exposure time
    // leaves bytes 8 to 11 as they are; the 64-bit parameter keeps that -1 apart from any 32-bit
    // time.
    const auto patched = [&pattern](std::initializer_list<std::pair<int, unsigned char>> bytes,
                                    int64_t exposureTime = -1) {
        Bytes record = pattern;
        for (const auto &b : bytes)
            record[b.first] = b.second;
        if (exposureTime >= 0) {
            const uint32_t t = static_cast<uint32_t>(exposureTime);
            std::memcpy(record.data() + 8, &t, 4);
        }
        return record;
    };
    using Edit = std::function<void(CVideoCaptureWidget &)>;
    const Edit none = [](CVideoCaptureWidget &) {};
    const struct {
        const char *name;
        camtest::CameraAbilityFields ability;
        bool recordRead;
        // A value without an item is not kept: shutter byte 23 holds 20, the list ends at 13, so
        // the first item is shown and 0 is saved. An empty list has nothing to save and leaves its
        // byte alone.
        Bytes record; // preloaded when recordRead
        Edit edit;
        // Empty means not checked. The time 33 is the item "3/100s" for type 2, but type 7 numbers
        // its items 0 to 21, so there the page falls back to "1s" and saves 0.
        QString exposureTimeText; // the exposure time shown before Save, when checked
        // Written as changes to the same pattern, so each byte that a case does not name must come
        // back exactly as it was read.
        Bytes expected;
    } cases[] = {
        {"type 5: the operator's choices, a non-zero mirror saved as 1",
         CamAbility(5, CamFlags({0, 1, 2, 5, 9, 20}), 0), true,
         patched({{0, 7}, {1, 0}, {2, 1}, {5, 6}, {13, 50}}, 100),
         [](CVideoCaptureWidget &p) {
             // The record's 7 counts as checked because it is not zero; the box can only store 0
             // or 1, so the save turns it into 1 although the operator did not touch it.
             EXPECT_TRUE(p.Form().m_ckHorReverse->isChecked());
             p.Form().m_ckVerReverse->setChecked(true);
             CamPick(CamCombo(p, "m_cmbExposure"), 8);
             CamPick(CamCombo(p, "m_cmbWhiteBalance"), 3);
             CamPick(CamCombo(p, "m_cmbTempColor"), 60);
             // The item's value is the time itself, so 1000 is shown as "1/1000s" and goes into
             // the four bytes from offset 8.
             CamPick(CamCombo(p, "m_cmbExposureTime"), 1000);
         },
         "1/1000s", patched({{0, 1}, {1, 1}, {2, 8}, {5, 3}, {13, 60}}, 1000)},
        {"type 4: gamma to byte 3, frame accumulation to byte 4",
         CamAbility(4, CamFlags({3, 4}), 0),
         true,
         patched({{3, 0}, {4, 0}}),
         [](CVideoCaptureWidget &p) {
             // Type 4 has lists where types 0 and 1 have number edits, on the same bytes: gamma
             // value 2 goes to byte 3 and accumulation value 1 to byte 4.
             CamPick(CamCombo(p, "m_cmbGammaAdjust"), 2);
             CamPick(CamCombo(p, "m_cmbfrmaccumlate"), 1);
         },
         {},
         patched({{3, 2}, {4, 1}})},
        {"no feature: the record goes back as read", CamAbility(0, 0, 0), true, pattern, none, {}, pattern},
        {"a shutter byte without an item saves the shown item",
         CamAbility(0, CamFlags({22}), 0),
         true,
         patched({{23, 20}}),
         none,
         {},
         patched({{23, 0}})},
        {"type 2: exposure time 33 is 3/100s", CamAbility(2, CamFlags({20}), 0), true, patched({}, 33), none,
         "3/100s", patched({}, 33)},
        {"type 7: exposure time 33 matches no item", CamAbility(7, CamFlags({20}), 0), true, patched({}, 33),
         none, "1s", patched({}, 0)},
        {"type 0: the empty focus list keeps its byte",
         CamAbility(0, CamFlags({14}), 0),
         true,
         patched({{18, 1}}),
         none,
         {},
         patched({{18, 1}})},
        {"type 7 without modes: the empty exposure list keeps its byte",
         CamAbility(7, CamFlags({2}), 0),
         true,
         patched({{2, 5}}),
         none,
         {},
         patched({{2, 5}})},
        {"type 0: the number edits",
         CamAbility(0, CamFlags({3, 4, 6, 7}), 0, 0, 100, 255),
         true,
         patched({{3, 12}, {4, 200}, {6, 33}, {7, 44}}),
         [](CVideoCaptureWidget &p) {
             // The edits show the bytes in decimal. The backlight is only looked at, so its 200
             // must survive the save, while the other three edits are typed over.
             EXPECT_EQ(p.Form().m_edAeSensitivity->text(), "12");
             EXPECT_EQ(p.Form().m_edBackLight->text(), "200");
             CamType(p.Form().m_edAeSensitivity, "42");
             CamType(p.Form().m_edShadeCorr, "255");
             CamType(p.Form().m_edbadcor, "0");
         },
         {},
         patched({{3, 42}, {4, 200}, {6, 255}, {7, 0}})},
        {"bits 6 and 21: the manual gain owns byte 6",
         CamAbility(0, CamFlags({6, 21}), 0),
         true,
         patched({{6, 4}}),
         [](CVideoCaptureWidget &p) {
             // Byte 6 holds 4, the value of the item "8X". The edit for the same byte is disabled,
             // so the picked 16 is the one value written there.
             EXPECT_EQ(CamCombo(p, "m_cmbExposManualGain")->currentText(), "8X");
             EXPECT_FALSE(p.Form().m_edShadeCorr->isEnabled());
             CamPick(CamCombo(p, "m_cmbExposManualGain"), 16);
         },
         {},
         patched({{6, 16}})},
        {"type 2, bits 6 and 21: the minimum focus list shows byte 6, disabled",
         CamAbility(2, CamFlags({6, 21}), 0),
         true,
         patched({{6, 3}}),
         [](CVideoCaptureWidget &p) {
             QComboBox *focus = CamCombo(p, "m_cmbMiniFocusDist");
             // The list follows the record and shows 3, but being disabled it offers the operator
             // no change, and the save has to leave byte 6 at 3.
             EXPECT_EQ(focus->currentData().toLongLong(), 3);
             EXPECT_FALSE(focus->isEnabled());
         },
         {},
         patched({{6, 3}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CVideoCaptureWidget *page = Open(c.ability, c.recordRead ? &c.record : nullptr);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(boxes.messages, c.recordRead ? QStringList{} : QStringList{"Config.tip.Get param error!"});
        // Runs before the exposure time is checked, because the expected text is the one after the
        // operator's picks.
        c.edit(*page);
        if (!c.exposureTimeText.isEmpty()) {
            EXPECT_EQ(CamCombo(*page, "m_cmbExposureTime")->currentText(), c.exposureTimeText);
        }
        // Drops the messages from opening, so that the next check sees the answer to Save alone.
        boxes.messages.clear();
        page->Form().m_btnSave->click();
        EXPECT_EQ(boxes.messages, QStringList{"Error.SaveSuccess"});
        // One click must cause exactly one write, for channel -1, the key under which Open
        // preloaded the record.
        EXPECT_EQ(plugin.Served(10, -1, true), 1);
        EXPECT_EQ(plugin.Stored(10, -1), c.expected);
    }

    // A record that was not read is not saved: the operator is told, and
    // the plug-in is asked for nothing.
    {
        CVideoCaptureWidget *page = Open(CamAbility(5, CamFlags({5, 18}), 0), nullptr);
        ASSERT_NE(page, nullptr);
        // Opening without a record has already reported the failed read; that message is dropped
        // to leave only the one from Save.
        boxes.messages.clear();
        page->Form().m_btnSave->click();
        EXPECT_EQ(boxes.messages, QStringList{ConfNotReadText("Config.VideoCaptureCfg")});
        EXPECT_EQ(plugin.Served(10, -1, true), 0);
    }

    // A refused write keeps the page as it was and says so.
    const Bytes record = patched({{2, 1}});
    CVideoCaptureWidget *page = Open(CamAbility(5, CamFlags({2}), 0), &record);
    ASSERT_NE(page, nullptr);
    // Set after the page was opened, so the record is read normally and only the later save meets
    // the refusal.
    plugin.Refuse(10, true);
    CamPick(CamCombo(*page, "m_cmbExposure"), 8);
    page->Form().m_btnSave->click();
    // Opening with a readable record gives no message, so the failure is the only entry although
    // nothing was cleared here.
    EXPECT_EQ(boxes.messages, QStringList{"Error.SetConfigFail"});
    EXPECT_EQ(plugin.Stored(10, -1), record);
    // The page keeps the picked 8 while the plug-in still holds the old 1, so the operator's
    // choice is not lost and can be saved again.
    EXPECT_EQ(CamCombo(*page, "m_cmbExposure")->currentData().toLongLong(), 8);
}

TEST_F(CameraImageSim, TheNumberEditsRefuseWhatTheirByteCannotHold)
{
    // The maxima are 100 for the sensitivity and 300 for the backlight; the second is cut to 255,
    // the largest value its byte can hold.
    CVideoCaptureWidget *page = Open(CamAbility(1, CamFlags({3, 4, 6, 7}), 0, 0, 100, 300), nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Form().m_lb71->text(), "0~100");
    EXPECT_EQ(page->Form().m_lb81->text(), "0~255");
    // Refusal works key by key. For "101" the edit takes 1 and 0, refuses the last 1 and stays at
    // "10"; for "-5" it refuses the sign and keeps the 5. After a first 0 no digit is taken, so
    // "07" and "00" both end as "0".
    const struct {
        QLineEdit *edit;
        const char *typed;
        const char *shown;
    } cases[] = {
        {page->Form().m_edAeSensitivity, "100", "100"}, {page->Form().m_edAeSensitivity, "101", "10"},
        {page->Form().m_edAeSensitivity, "07", "0"},    {page->Form().m_edAeSensitivity, "-5", "5"},
        {page->Form().m_edBackLight, "255", "255"},     {page->Form().m_edBackLight, "256", "25"},
        {page->Form().m_edShadeCorr, "300", "30"},      {page->Form().m_edShadeCorr, "0", "0"},
        {page->Form().m_edbadcor, "00", "0"},           {page->Form().m_edbadcor, "1x2", "12"},
    };
    for (const auto &c : cases) {
        CamType(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), QLatin1String(c.shown))
            << c.edit->objectName().toStdString() << " " << c.typed;
    }
}

// The ability is read once, when the page is made, and fixes its rows and lists. The record is
// read again on Refresh and on each click of the page's button, so values change while the layout
// stays.
TEST_F(CameraImageSim, RefreshReadsTheRecordAgainAndKeepsTheFirstAbilitysRows)
{
    const Bytes first = CamRecord({{2, 2}});
    CVideoCaptureWidget *page = Open(CamAbility(0, CamFlags({2, 3}), 5, 0, 50), &first);
    ASSERT_NE(page, nullptr);
    // Taken before the ability is exchanged, to be compared with what the page shows after
    // Refresh.
    const QStringList rows = CamShown(*page);
    const QStringList exposure = CamItems(CamCombo(*page, "m_cmbExposure"));
    EXPECT_EQ(CamCombo(*page, "m_cmbExposure")->currentData().toLongLong(), 2);

    // The device now tells of another camera and holds another record.
    plugin.Preload(110, 1, camtest::CameraAbility(camtest::Type5CameraAbility()));
    // The new value 1 also has an item in the first camera's exposure list, so the old list can
    // show the new record.
    plugin.Preload(10, -1, CamRecord({{2, 1}}));
    page->Form().m_btnRefresh->click();
    EXPECT_EQ(CamShown(*page), rows);
    EXPECT_EQ(CamItems(CamCombo(*page, "m_cmbExposure")), exposure);
    EXPECT_EQ(CamCombo(*page, "m_cmbExposure")->currentData().toLongLong(), 1);
    // The maximum of 50 from the first ability still holds, so the edit's range was not rebuilt
    // either.
    EXPECT_EQ(page->Form().m_lb71->text(), "0~50");

    // The factory keeps the page and reads again on every click.
    g_configWidget->slot_CfgBtnClicked(10);
    // The same pointer as before: the click showed the existing page instead of making a new one.
    EXPECT_EQ(g_configWidget->Page(10), page);
    EXPECT_EQ(plugin.Served(110, 1, false), 1);
    // Three reads of the record: on opening, on Refresh and on the second click.
    EXPECT_EQ(plugin.Served(10, -1, false), 3);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

} // namespace camera_image_sim
} // namespace wdconf
