// The camera image page through the program's host, logic and a device
// plug-in that keeps the camera records (the camera records plug-in in
// place of libKQSDK, which it hands every other call): the host's record
// sizes for the camera ability, the camera image record and the SVAC record
// carry them whole between page and plug-in.

#include "LiveWindow.h"
#include "SubRemoteCfg.h"

#include "CameraRecordsPlugin.h"
#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "ModalSeam.h"
#include "camera/VideoCaptureWidget.h"
#include "../../../libs/configure/frame/TipsDlg.h"
#include "ui_VideoCaptureWidget.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace apptest;

namespace video_capture_host_sim_test {

// The library's message boxes, answered with OK.
class CameraHostBoxes : public wdconf::IConfModalRunner {
public:
    CameraHostBoxes() { wdconf::SetConfModalRunner(this); }
    ~CameraHostBoxes() override { wdconf::SetConfModalRunner(nullptr); }
    int Exec(QDialog &dialog) override
    {
        texts << static_cast<wdconf::TipsDlg &>(dialog).TextLabel()->text();
        return QDialog::Accepted;
    }
    QStringList texts;
};

class CameraImageHostSim : public LiveWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LiveWindow::SetUp());
        simArgs = {"--device", "dvr1", "--channels", "4"};
        beforeLogin = [this] { ServeThroughThePlugin(); };
        ArrangeAndOpen();
    }

    // The plug-in takes libKQSDK's place in the catalogue, loaded here first
    // so the program's load finds this instance with its records.
    void ServeThroughThePlugin()
    {
        const QString copy = CAppPaths::SdkDir() + QStringLiteral("/libwdtest_netsdk_camera.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(WD_CAMERA_PLUGIN), copy));
        ASSERT_TRUE(wdtest::CatalogueNetworkPlugin(0, QStringLiteral("libwdtest_netsdk_camera.so")));
        plugin = std::make_unique<camtest::CameraRecordsPlugin>(
            QFile::encodeName(QFileInfo(copy).canonicalFilePath()).constData());
        ASSERT_TRUE(plugin->Ok());
        plugin->ForDevice("127.0.0.1", sim.Port("dvr1"));
    }

    std::unique_ptr<camtest::CameraRecordsPlugin> plugin;
};

TEST_F(CameraImageHostSim, TheHostCarriesTheCameraRecordsWhole)
{
    std::vector<unsigned char> record(camtest::kCameraImageBytes);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(0x40 + i);
    record[2] = 8; // manual exposure
    record[3] = 3; // indoor scene, 60 hertz
    record[5] = 2; // outdoor daytime
    // A type-5 camera with exposure mode, scene and white balance: every
    // other byte goes back as read.
    camtest::CameraAbilityFields ability = camtest::Type5CameraAbility();
    ability.capFlags = (1u << 2) | (1u << 3) | (1u << 5);
    plugin->Preload(110, 1, camtest::CameraAbility(ability));
    plugin->Preload(10, -1, record);

    CameraHostBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(OpenRemoteConfig());
    wdconf::g_configWidget->slot_CfgBtnClicked(10);
    auto *page = dynamic_cast<wdconf::CVideoCaptureWidget *>(wdconf::g_configWidget->Page(10));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(wdconf::g_configWidget->ShownPage(), page);
    EXPECT_FALSE(page->Form().m_cmbGammaAdjust->isHidden()) << "the type-5 ability came through whole";
    EXPECT_EQ(page->Form().m_cmbExposure->currentData().toLongLong(), 8);
    EXPECT_EQ(page->Form().m_cmbGammaAdjust->currentData().toLongLong(), 3);
    EXPECT_EQ(page->Form().m_cmbWhiteBalance->currentData().toLongLong(), 2);

    const int index = page->Form().m_cmbWhiteBalance->findData(QVariant::fromValue<qlonglong>(4));
    ASSERT_GE(index, 0);
    page->Form().m_cmbWhiteBalance->setCurrentIndex(index);
    page->Form().m_btnSave->click();
    EXPECT_EQ(boxes.texts, QStringList{ui::TestText(QStringLiteral("Error.SaveSuccess"))});
    std::vector<unsigned char> expected = record;
    expected[5] = 4;
    EXPECT_EQ(plugin->Stored(10, -1), expected);

    // The SVAC record of one channel, read and written through the host.
    std::vector<unsigned char> svac(camtest::kSvacRecordBytes);
    for (size_t i = 0; i < svac.size(); ++i)
        svac[i] = static_cast<unsigned char>(i * 3);
    plugin->Preload(6, 3, svac);
    std::vector<unsigned char> read(camtest::kSvacRecordBytes, 0);
    ASSERT_EQ(window->SubRemoteCfg()->GetParamConfigure(6, 3, nullptr, read.data(), 0), 0);
    EXPECT_EQ(read, svac);
    read[200] = 0x77;
    ASSERT_EQ(window->SubRemoteCfg()->SetParamConfigure(6, 3, read.data(), 0), 0);
    EXPECT_EQ(plugin->Stored(6, 3), read);
}

} // namespace video_capture_host_sim_test
