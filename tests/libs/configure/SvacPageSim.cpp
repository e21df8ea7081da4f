// The SVAC codec page on the configuration window against the simulator:
// through libKQSDK, which refuses code 6, and through the camera records
// plug-in, which keeps the SVAC records while codes 47 and 50 still come
// from the simulator. Encode entries and the video standard are seeded
// through a second libLinkCore login (ids 19 and 18); what the page saved is
// read from the plug-in's store.
#include "Configure.h"
#include "ConfTestHost.h"
#include "ConfTestWindow.h"
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "frame/TipsDlg.h"
#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"
#include "camera/SVACAreaSetDlg.h"
#include "camera/SVACCfgWidget.h"

#include "CameraRecordsPlugin.h"
#include "DevSimProcess.h"
#include "LinkCoreLogin.h"
#include "ui_SVACAreaSetDlg.h"
#include "ui_SVACCfgWidget.h"

#include <KQSDK.h>
#include <LinkCore.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wdconf {
namespace {

constexpr int kSvacSimChannels = 4;
constexpr size_t kGeneralBytes = 192;

using Bytes = std::vector<unsigned char>;

// Record offsets the page binds.
enum SvacField : size_t {
    kPwEnable = 1,
    kPicLevel = 2,
    kRoiEnable = 4,
    kRoiQp = 6,
    kSvcEnable = 136,
    kRcMode = 137,
    kBgSkip = 138,
    kBaseQual = 140,
    kExtEnable = 172,
    kTimeExt = 173,
    kMonitorExt = 174,
};

// Every byte different and non-zero, so any byte the page should leave
// alone shows when it changes; flags and lists then set to chosen values.
Bytes SvacPattern(unsigned char seed)
{
    Bytes record(kSvacRecordBytes);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(0x40 + (seed * 31 + i * 7) % 0x30);
    const std::pair<size_t, unsigned char> fields[] = {
        {kPwEnable, 0}, {kPicLevel, 1},   {kRoiEnable, 1}, {kRoiQp, 2},    {kSvcEnable, 0},   {kRcMode, 1},
        {kBgSkip, 1},   {kBaseQual, 3},   {kExtEnable, 1}, {kTimeExt, 1},  {kMonitorExt, 0},
    };
    for (const auto &f : fields)
        record[f.first] = f.second;
    std::memset(record.data() + kSvacPasswordAt, 0, kSvacPasswordBytes);
    std::memcpy(record.data() + kSvacPasswordAt, "pw", 2);
    record[kSvacPasswordAt + 2] = static_cast<unsigned char>('0' + seed);
    return record;
}

// Region entry i of a record, and one written into it.
SvacRegionEntry RegionOf(const Bytes &record, int i)
{
    SvacRegionEntry entry{};
    std::memcpy(&entry, record.data() + kSvacRegionsAt + i * sizeof entry, sizeof entry);
    return entry;
}

void SetRegion(Bytes &record, int i, int l, int t, int r, int b)
{
    SvacRegionEntry entry = RegionOf(record, i);
    entry.left = l;
    entry.top = t;
    entry.right = r;
    entry.bottom = b;
    std::memcpy(record.data() + kSvacRegionsAt + i * sizeof entry, &entry, sizeof entry);
}

// Types each character as a key press, as the operator would.
void SvacType(QLineEdit *edit, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The device summary the program's host answers code 0 with.
QByteArray SvacSummary()
{
    return ConfSummary({{ConfFact::Channels, kSvacSimChannels}, {ConfFact::AudioChannels, kSvacSimChannels}});
}

class SvacPageSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start({"--device", "dvr1", "--channels", std::to_string(kSvacSimChannels)}))
            << sim.LastError();
    }
    void TearDown() override
    {
        page = nullptr;
        if (g_configWidget)
            Configure_UnInit();
        device.reset();
        second.reset();
        if (plugin) {
            if (pluginLogin)
                plugin->LogoutDevice(pluginLogin);
            plugin->UnInitSDK();
        } else if (kqLogin) {
            KQRv_Logout(kqLogin);
            KQRv_UnInitSDK();
        }
    }

    void UsePlugin()
    {
        plugin = std::make_unique<camtest::CameraRecordsPlugin>();
        ASSERT_TRUE(plugin->Ok());
        ASSERT_TRUE(plugin->InitSDK(7));
        // Through the plug-in's login entry of its own type; the controls name the device.
        ASSERT_TRUE(plugin->Login("127.0.0.1", sim.Port("dvr1")));
        pluginLogin = plugin->LoginHandle();
        device = std::make_unique<ConfPluginHost>(plugin->GetDevConfig, plugin->SetDevConfig);
        device->login = pluginLogin;
        device->summary = SvacSummary();
        SeedLogin();
    }
    void UseKqsdk()
    {
        ASSERT_TRUE(KQRv_InitSDK(7));
        _Out_DevInfo info{};
        kqLogin = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), "admin", "123456", &info, 0);
        ASSERT_NE(kqLogin, 0);
        device = std::make_unique<ConfPluginHost>(&KQRv_GetDevConfig, &KQRv_SetDevConfig);
        device->login = kqLogin;
        device->summary = SvacSummary();
        SeedLogin();
    }
    void SeedLogin()
    {
        second = std::make_unique<LinkCoreLogin>(WD_LINKCORE_LIB, sim.Port("dvr1"));
        ASSERT_TRUE(second->Ok());
    }
    // Through the second login: the main stream's compression type and
    // resolution index of a channel (id 19), and the video standard (id 18).
    bool SetMainStream(int channel, int32_t compression, int32_t resolution)
    {
        Bytes entry = second->Read(19, channel, kSvacEncodeEntryBytes);
        std::memcpy(entry.data(), &compression, 4);
        std::memcpy(entry.data() + 4, &resolution, 4);
        return second->Write(19, channel, entry);
    }
    bool SetStandard(unsigned char ntsc)
    {
        Bytes general = second->Read(18, -1, kGeneralBytes);
        general[kSvacVideoStandardAt] = ntsc;
        return second->Write(18, -1, general);
    }
    // The region dialog's step; it ends as the step leaves it.
    void OnRegions(std::function<void(CSVACAreaSetDlg &)> step)
    {
        modal.script = [step](QDialog &dialog) { step(static_cast<CSVACAreaSetDlg &>(dialog)); };
    }
    // The window for the device, and the page built on it with code 6 and
    // fetched, which shows it in the window.
    void OpenPage()
    {
        host.resize(800, 600);
        Configure_Init(&host);
        Configure_Refresh();
        ASSERT_NE(g_configWidget, nullptr);
        page = new CSVACCfgWidget(g_configWidget, 6);
        page->slot_GetDevConfig();
    }
    void PreloadChannels()
    {
        for (int c = 0; c < kSvacSimChannels; ++c)
            plugin->Preload(6, c, SvacPattern(static_cast<unsigned char>(c + 1)));
    }
    const Ui_CSVACCfgWidget &Form() const { return page->Form(); }
    // Refresh: the region button follows the record read last, then the
    // record is read again.
    void Refresh() { Form().m_btnRefresh->click(); }
    // Configuration reads the simulator received.
    int ConfigReads() const
    {
        int n = 0;
        for (const std::string &line : sim.TraceLines())
            n += line.rfind("RX", 0) == 0 && DevSimProcess::TraceField(line, "cmd") == "1042";
        return n;
    }

    DevSimProcess sim;
    std::unique_ptr<ConfPluginHost> device;
    std::unique_ptr<LinkCoreLogin> second;
    std::unique_ptr<camtest::CameraRecordsPlugin> plugin;
    int64_t kqLogin = 0;
    int64_t pluginLogin = 0;
    QWidget host;
    ConfModalScript modal;
    CSVACCfgWidget *page = nullptr;
};

TEST_F(SvacPageSim, ThroughLibKqsdkTheReadFailsWhileEncodeAndGeneralReachTheDevice)
{
    UseKqsdk();
    ASSERT_TRUE(SetMainStream(0, kSvacCompressionSvac, 10));
    ASSERT_TRUE(SetStandard(1));
    host.resize(800, 600);
    Configure_Init(&host);
    Configure_Refresh();

    // The encode data and the general record are read from the device when
    // the page is built: two reads at least, and what they hold shows.
    const int readsBefore = ConfigReads();
    page = new CSVACCfgWidget(g_configWidget, 6);
    EXPECT_GE(ConfigReads(), readsBefore + 2);
    int compression = 0, resolution = 0;
    ASSERT_TRUE(page->ChannelStream(0, compression, resolution));
    EXPECT_EQ(compression, kSvacCompressionSvac);
    EXPECT_EQ(resolution, 10);
    EXPECT_EQ(page->VideoStandard(), 1);
    EXPECT_FALSE(Form().m_btnSVC->isEnabled());

    // Code 6 is refused by the plug-in itself: the message, nothing sent.
    const int readsBuilt = ConfigReads();
    page->slot_GetDevConfig();
    EXPECT_EQ(modal.messages, QStringList{QStringLiteral("Config.tip.Get param error!")});
    EXPECT_NE(page->LastResult(), 0);
    EXPECT_EQ(ConfigReads(), readsBuilt);
    EXPECT_EQ(g_configWidget->ShownPage(), page) << "shown in the window all the same";
    EXPECT_EQ(Form().m_cmbChannel->count(), kSvacSimChannels);
    // The channel was never read: nothing is sent, and the operator is told.
    page->slot_SetDevConfig();
    EXPECT_EQ(modal.messages.last(), QStringLiteral("Config.tip.%1 was not read, nothing was sent").arg("Channel1"));
}

TEST_F(SvacPageSim, EachChannelIsReadAndShown)
{
    UsePlugin();
    PreloadChannels();
    OpenPage();
    ASSERT_EQ(Form().m_cmbChannel->count(), kSvacSimChannels);
    EXPECT_EQ(Form().m_cmbChannel->itemText(2), QStringLiteral("Channel3"));
    EXPECT_EQ(g_configWidget->ShownPage(), page);
    for (int c = 0; c < kSvacSimChannels; ++c) {
        const Bytes record = SvacPattern(static_cast<unsigned char>(c + 1));
        if (c > 0)
            page->slot_acitveChannel(c);
        EXPECT_EQ(plugin->Served(6, c, false), 1) << "channel " << c;
        EXPECT_EQ(std::memcmp(page->Record(), record.data(), record.size()), 0) << "channel " << c;
        EXPECT_EQ(Form().m_cmbPicLevel->currentData().toInt(), 1);
        EXPECT_TRUE(Form().m_btnROI->isChecked());
        EXPECT_EQ(Form().m_cmbRegionQpLevel->currentData().toInt(), 2);
        EXPECT_FALSE(Form().m_btnSVC->isChecked());
        EXPECT_TRUE(Form().m_ckEnableBackOver->isChecked());
        EXPECT_EQ(Form().m_cmbBaseQual->currentData().toInt(), 3);
        EXPECT_TRUE(Form().m_btnExternInfo->isChecked());
        EXPECT_TRUE(Form().m_ckTimeInfo->isChecked());
        EXPECT_FALSE(Form().m_ckMnitorInfo->isChecked());
        EXPECT_FALSE(Form().m_btnPassword->isChecked());
        EXPECT_EQ(Form().m_edPassword->text(), QStringLiteral("pw%1").arg(c + 1));
    }
    EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join(',').toStdString();
}

TEST_F(SvacPageSim, TheButtonsEnableTheirControls)
{
    UsePlugin();
    Bytes record = SvacPattern(1);
    record[kRoiEnable] = 0;
    record[kSvcEnable] = 0;
    record[kExtEnable] = 0;
    record[kPwEnable] = 0;
    plugin->Preload(6, 0, record);
    OpenPage();
    // Enabled states follow the record held before the read: here, zeros.
    EXPECT_FALSE(Form().m_cmbRegionQpLevel->isEnabled());

    const struct {
        const char *button;
        std::vector<const char *> enabled;
        std::vector<const char *> disabled;
    } rows[] = {
        {"m_btnROI", {"m_ckEnableBackOver", "m_cmbRegionQpLevel", "m_btnROISet"}, {}},
        // SVC on with ROI on: background skip off, base quality and rate control on.
        {"m_btnSVC", {"m_cmbBaseQual", "m_cmbRateControl"}, {"m_ckEnableBackOver"}},
        {"m_btnExternInfo", {"m_ckTimeInfo", "m_ckMnitorInfo"}, {}},
        {"m_btnPassword", {"m_edPassword"}, {}},
    };
    const auto named = [this](const char *name) { return page->findChild<QWidget *>(QLatin1String(name)); };
    for (const auto &row : rows) {
        auto *button = qobject_cast<QPushButton *>(named(row.button));
        ASSERT_NE(button, nullptr) << row.button;
        EXPECT_FALSE(button->isChecked()) << row.button;
        button->click();
        EXPECT_TRUE(button->isChecked()) << row.button;
        for (const char *name : row.enabled)
            EXPECT_TRUE(named(name)->isEnabled()) << row.button << " enables " << name;
        for (const char *name : row.disabled)
            EXPECT_FALSE(named(name)->isEnabled()) << row.button << " disables " << name;
    }
    // SVC off again: background skip back, base quality off.
    Form().m_btnSVC->click();
    EXPECT_TRUE(Form().m_ckEnableBackOver->isEnabled());
    EXPECT_FALSE(Form().m_cmbBaseQual->isEnabled());
    // ROI off: its controls off.
    Form().m_btnROI->click();
    EXPECT_FALSE(Form().m_ckEnableBackOver->isEnabled());
    EXPECT_FALSE(Form().m_btnROISet->isEnabled());
    Form().m_btnAuthenticate->click();
    EXPECT_TRUE(Form().m_btnAuthenticate->isChecked());
}

TEST_F(SvacPageSim, ASavePerChannelStoresTheRecordWithEveryOtherByteAsRead)
{
    UsePlugin();
    PreloadChannels();
    // A flag byte of 2 and a list value the list lacks on channel 1.
    Bytes odd = SvacPattern(2);
    odd[kRoiEnable] = 2;
    odd[kPicLevel] = 5;
    plugin->Preload(6, 1, odd);
    OpenPage();
    for (int c = 0; c < kSvacSimChannels; ++c) {
        page->slot_acitveChannel(c);
        Bytes expected = c == 1 ? odd : SvacPattern(static_cast<unsigned char>(c + 1));
        // Extension information off: all three bytes 0.
        Form().m_btnExternInfo->click();
        EXPECT_FALSE(Form().m_ckTimeInfo->isChecked());
        EXPECT_FALSE(Form().m_ckTimeInfo->isEnabled());
        expected[kExtEnable] = expected[kTimeExt] = expected[kMonitorExt] = 0;
        // Encryption on with a new password of 16 bytes, filling its field
        // with no zero; the 17th cannot be typed.
        Form().m_btnPassword->click();
        expected[kPwEnable] = 1;
        Form().m_edPassword->clear();
        SvacType(Form().m_edPassword, QStringLiteral("abcdefghijklmnopq"));
        EXPECT_EQ(Form().m_edPassword->text(), QStringLiteral("abcdefghijklmnop"));
        std::memcpy(expected.data() + kSvacPasswordAt, "abcdefghijklmnop", 16);
        if (c == 1) {
            expected[kRoiEnable] = 1;                                       // 2 goes back as 1
            expected[kPicLevel] = 1;                                        // channel 0's item stays
        }
        Form().m_btnSave->click();
        EXPECT_EQ(modal.messages.last(), QStringLiteral("Error.SaveSuccess"));
        EXPECT_EQ(plugin->Served(6, c, true), 1) << "channel " << c;
        EXPECT_EQ(plugin->Stored(6, c), expected) << "channel " << c;
    }
}

TEST_F(SvacPageSim, APasswordKeepsWholeCharactersWithinSixteenBytes)
{
    UsePlugin();
    PreloadChannels();
    OpenPage();
    Form().m_btnPassword->click();
    const struct {
        QString typed;
        QString kept;
    } rows[] = {
        {QStringLiteral("密码密码密码"), QStringLiteral("密码密码密")},    // 3 bytes each: 15
        {QStringLiteral("a密码密码密码"), QStringLiteral("a密码密码密")},  // 16: the whole field
        {QStringLiteral("ab密码密码密码"), QStringLiteral("ab密码密码")},  // 14; one more is 17
        {QStringLiteral("éééééééééé"), QStringLiteral("éééééééé")},       // 2 bytes each: 16
    };
    for (const auto &row : rows) {
        Form().m_edPassword->clear();
        SvacType(Form().m_edPassword, row.typed);
        EXPECT_EQ(Form().m_edPassword->text(), row.kept);
        Form().m_btnSave->click();
        const Bytes stored = plugin->Stored(6, 0);
        ASSERT_EQ(stored.size(), kSvacRecordBytes);
        const QByteArray utf8 = row.kept.toUtf8();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(stored.data()) + kSvacPasswordAt, utf8.size()), utf8);
        for (int i = utf8.size(); i < kSvacPasswordBytes; ++i)
            EXPECT_EQ(stored[kSvacPasswordAt + i], 0) << i;
    }
}

TEST_F(SvacPageSim, SvcIsOffOnAnSvacChannelAtTheLargestPicture)
{
    UsePlugin();
    ASSERT_TRUE(SetMainStream(2, kSvacCompressionSvac, 10));
    ASSERT_TRUE(SetMainStream(1, kSvacCompressionSvac, 9));
    ASSERT_TRUE(SetMainStream(3, 7, 10));
    PreloadChannels();
    Bytes on = SvacPattern(3);
    on[kSvcEnable] = 1;
    plugin->Preload(6, 2, on);
    OpenPage();
    const struct {
        int channel;
        bool svcEnabled;
    } rows[] = {{1, true}, {2, false}, {3, true}, {0, true}};
    for (const auto &row : rows) {
        page->slot_acitveChannel(row.channel);
        EXPECT_EQ(Form().m_btnSVC->isEnabled(), row.svcEnabled) << "channel " << row.channel;
        EXPECT_EQ(Form().m_btnSVC->isChecked(), row.channel == 2) << "the record's value shows";
    }
}

TEST_F(SvacPageSim, RegionDialogSizesFollowTheChannelsPictureAndStandard)
{
    UsePlugin();
    const struct {
        int resolution;
        unsigned char ntsc;
        QSize picture; // 0 x 0: the message, no dialog
    } rows[] = {
        {0, 0, {704, 576}},  {0, 1, {704, 480}},  {3, 1, {352, 240}},   {9, 0, {1280, 704}},
        {10, 1, {1920, 1072}}, {17, 0, {1920, 1200}}, {18, 0, {0, 0}}, {19, 1, {0, 0}}, {25, 0, {0, 0}},
        {-1, 0, {0, 0}},
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(SetMainStream(0, kSvacCompressionSvac, row.resolution));
        ASSERT_TRUE(SetStandard(row.ntsc));
        plugin->Preload(6, 0, SvacPattern(1));
        OpenPage();
        Refresh();
        QSize picture, panel;
        OnRegions([&](CSVACAreaSetDlg &dialog) {
            picture = QSize(dialog.m_nPicWidth, dialog.m_nPicHeight);
            panel = dialog.Form().m_GridPanel->size();
        });
        const int dialogsBefore = modal.dialogs;
        const int messagesBefore = modal.messages.size();
        Form().m_btnROISet->click();
        const std::string name = std::to_string(row.resolution) + (row.ntsc ? " NTSC" : " PAL");
        if (row.picture.isEmpty()) {
            EXPECT_EQ(modal.dialogs, dialogsBefore) << name;
            ASSERT_EQ(modal.messages.size(), messagesBefore + 1) << name;
            EXPECT_EQ(modal.messages.last(), QStringLiteral("Config.tip.ROIResolutionUnknown"));
        } else {
            EXPECT_EQ(modal.dialogs, dialogsBefore + 1) << name;
            EXPECT_EQ(picture, row.picture) << name;
            const int c = row.picture.width() >> 5, r = row.picture.height() >> 5;
            EXPECT_EQ(panel, QSize(c * 15 + 1, r * 15 + 1)) << name;
        }
        delete page;
        page = nullptr;
        Configure_UnInit();
    }
}

TEST_F(SvacPageSim, RegionsEditedInTheDialogAreSavedAndCancelLeavesTheRecord)
{
    UsePlugin();
    ASSERT_TRUE(SetMainStream(0, kSvacCompressionSvac, 9)); // 1280 x 704: 40 x 22 cells
    Bytes record = SvacPattern(1);
    // Regions 0 and 1 as the dialog stores them: columns 0-1 and 10-11, with
    // flags of 0 and 1 (the check boxes write 1 or 0).
    SetRegion(record, 0, 0, 0, 204, 372);
    SetRegion(record, 1, 10 * 204, 4 * 372, 11 * 204, 5 * 372);
    record[kSvacRegionsAt + 0] = 1;
    record[kSvacRegionsAt + 2] = 0;
    record[kSvacRegionsAt + 20] = 0;
    record[kSvacRegionsAt + 22] = 1;
    SetRegion(record, 2, 11, 22, 33, 44);
    SetRegion(record, 3, -1, 9000, 5, 6);
    plugin->Preload(6, 0, record);
    OpenPage();
    Refresh();

    // Cancel after moving a region and toggling a flag: nothing changes.
    OnRegions([](CSVACAreaSetDlg &dialog) {
        CGridPanelItem *first = dialog.Form().m_GridPanel->ItemByID(0);
        ASSERT_NE(first, nullptr);
        QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(first, QPoint(5 + 4 * 15, 5));
        QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(5 + 4 * 15, 5));
        dialog.Form().m_ckMotion->click();
        dialog.Form().m_btnCancel->click();
    });
    Form().m_btnROISet->click();
    EXPECT_EQ(std::memcmp(page->Record(), record.data(), record.size()), 0);

    // OK: region 0 drawn anew over columns 2 and 3, region 1 kept.
    OnRegions([](CSVACAreaSetDlg &dialog) {
        CGridPanel *panel = dialog.Form().m_GridPanel;
        CGridPanelItem *first = panel->ItemByID(0);
        ASSERT_NE(first, nullptr);
        panel->Slot_RemoveItem(first);
        const QPoint from(2 * 15 + 7, 7), to(4 * 15 + 7, 2 * 15 + 7);
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        QTest::mouseMove(panel, to);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
        ASSERT_NE(panel->ItemByID(0), nullptr);
        dialog.Form().m_btnOK->click();
    });
    Form().m_btnROISet->click();
    Bytes expected = record;
    SetRegion(expected, 0, 408, 0, 612, 372);
    EXPECT_EQ(std::memcmp(page->Record(), expected.data(), expected.size()), 0);
    EXPECT_EQ(RegionOf(Bytes(page->Record(), page->Record() + kSvacRecordBytes), 0).left, 408);
    EXPECT_EQ(RegionOf(Bytes(page->Record(), page->Record() + kSvacRecordBytes), 0).right, 612);

    // Nothing reached the store until Save.
    EXPECT_EQ(plugin->Served(6, 0, true), 0);
    EXPECT_EQ(modal.dialogs, 2);
    Form().m_btnSave->click();
    EXPECT_EQ(plugin->Stored(6, 0), expected);

    // A channel switch reads the other channel; the edit is not carried over.
    plugin->Preload(6, 1, SvacPattern(2));
    page->slot_acitveChannel(1);
    EXPECT_EQ(plugin->Served(6, 1, false), 1);
    EXPECT_EQ(std::memcmp(page->Record(), SvacPattern(2).data(), kSvacRecordBytes), 0);
    EXPECT_EQ(Form().m_edPassword->text(), QStringLiteral("pw2"));
}

} // namespace
} // namespace wdconf
