// The SVAC page on the remote configuration window of "dvr1", through the
// program's host, logic and the camera records plug-in catalogued in place of
// libKQSDK: the host's record size for code 6 carries one channel's 224 bytes
// both ways, and codes 47 and 50 still come from the simulator.
#include "LiveWindow.h"

#include "AppPaths.h"
#include "SubRemoteCfg.h"
#include "UiHarness.h"

#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "camera/SVACCfgWidget.h"
#include "../../../libs/configure/frame/TipsDlg.h"

#include "CameraRecordsPlugin.h"
#include "ui_SVACCfgWidget.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cstring>
#include <vector>

using namespace apptest;

namespace svac_host_sim {

constexpr const char *kCameraPluginName = "libWdTestCameraRecords.so";

// The library's message boxes, answered with OK.
class SvacBoxes : public wdconf::IConfModalRunner
{
public:
    SvacBoxes() { wdconf::SetConfModalRunner(this); }
    ~SvacBoxes() override { wdconf::SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        if (auto *box = qobject_cast<wdconf::TipsDlg *>(&dialog))
            texts << box->TextLabel()->text();
        return QDialog::Accepted;
    }
    QStringList texts;
};

std::vector<unsigned char> SvacHostRecord(unsigned char seed)
{
    std::vector<unsigned char> record(camtest::kSvacRecordBytes);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(0x41 + (seed + i * 5) % 0x30);
    record[1] = 0;  // no encryption
    record[2] = 1;  // picture level normal
    record[4] = 1;  // ROI
    record[6] = 3;  // region quality very good
    record[136] = 0;
    record[137] = 2;
    record[138] = 1;
    record[140] = 0;
    record[172] = 1; // extension information
    record[173] = 0;
    record[174] = 1;
    std::memset(record.data() + 208, 0, 16);
    return record;
}

// The camera records plug-in serving the device.
class SvacHostSim : public LivePage
{
protected:
    void Arrange() override
    {
        simArgs = {"--device", "dvr1", "--channels", "4"};
        beforeLogin = [] { ASSERT_TRUE(CatalogueCameraPlugin()); };
    }

    // The camera records plug-in beside libKQSDK in the tree's SDK folder,
    // catalogued in its place.
    static bool CatalogueCameraPlugin()
    {
        const QString name = QLatin1String(kCameraPluginName);
        return QFile::copy(QStringLiteral(WD_CAMERA_PLUGIN), CAppPaths::SdkDir() + QLatin1Char('/') + name) &&
            wdtest::CatalogueNetworkPlugin(0, name);
    }
};

TEST_F(SvacHostSim, EachChannelsRecordGoesThroughTheHostBothWays)
{
    // The program has loaded the plug-in by this path: the same instance.
    const QByteArray path = QFile::encodeName(CAppPaths::SdkDir() + QLatin1Char('/') + QLatin1String(kCameraPluginName));
    camtest::CameraRecordsPlugin plugin(path.constData());
    ASSERT_TRUE(plugin.Ok());
    plugin.ForDevice("127.0.0.1", sim.Port("dvr1"));
    for (int c = 0; c < 4; ++c)
        plugin.Preload(6, c, SvacHostRecord(static_cast<unsigned char>(c)));

    SvacBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(OpenRemoteConfig());
    wdconf::ConfigureWidget *configure = wdconf::g_configWidget;
    ASSERT_NE(configure, nullptr);
    auto *page = new wdconf::CSVACCfgWidget(configure, 6);
    page->slot_GetDevConfig();
    EXPECT_EQ(page->LastResult(), 0);
    EXPECT_EQ(configure->ShownPage(), page);
    ASSERT_EQ(page->Form().m_cmbChannel->count(), 4);
    EXPECT_EQ(std::memcmp(page->Record(), SvacHostRecord(0).data(), camtest::kSvacRecordBytes), 0);
    EXPECT_EQ(page->Form().m_cmbRegionQpLevel->currentData().toInt(), 3);

    // Channel 3: read, changed, saved; the store holds the whole record.
    page->slot_acitveChannel(2);
    EXPECT_EQ(plugin.Served(6, 2, false), 1);
    EXPECT_EQ(std::memcmp(page->Record(), SvacHostRecord(2).data(), camtest::kSvacRecordBytes), 0);
    page->Form().m_btnExternInfo->click();
    page->Form().m_btnSave->click();
    std::vector<unsigned char> expected = SvacHostRecord(2);
    expected[172] = expected[173] = expected[174] = 0;
    EXPECT_EQ(plugin.Served(6, 2, true), 1);
    EXPECT_EQ(plugin.Stored(6, 2), expected);
    EXPECT_EQ(plugin.Stored(6, 0), SvacHostRecord(0)) << "other channels untouched";
    EXPECT_EQ(boxes.texts, QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess"))});
}

} // namespace svac_host_sim
