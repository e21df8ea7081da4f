// camerashot OUTDIR: the SVAC page of a simulated device's first channel,
// its region dialog with two regions and the camera image page of a type-5
// camera, the records kept by the camera records test plug-in, each written
// to OUTDIR as a PNG. Fails when a
// picture is missing, too small or of one colour.
#include "CameraRecordsPlugin.h"
#include "ConfShot.h"
#include "ConfShotWindow.h"
#include "ConfTestHost.h"
#include "DevSimProcess.h"
#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"
#include "camera/SVACAreaSetDlg.h"
#include "camera/SVACCfgWidget.h"
#include "ui_SVACAreaSetDlg.h"
#include "ui_SVACCfgWidget.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kShotChannels = 4;

// Pictures the region dialog with region 0 selected, then cancels it.
struct ShotRunner : wdconf::IConfModalRunner {
    explicit ShotRunner(CConfShot &shot) : shot(shot) {}
    CConfShot &shot;
    int regionDialogs = 0;
    int Exec(QDialog &dialog) override
    {
        auto *area = qobject_cast<wdconf::CSVACAreaSetDlg *>(&dialog);
        if (!area)
            return 1;
        ++regionDialogs;
        area->show();
        if (wdconf::CGridPanelItem *first = area->Form().m_GridPanel->ItemByID(0)) {
            QTest::mousePress(first, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(5, 5));
        }
        area->RefreshAllPanelItem();
        shot.Save(*area, QStringLiteral("svac_regions"), {600, 400});
        area->hide();
        return QDialog::Rejected;
    }
};

void ShotRegion(std::vector<unsigned char> &record, int i, int enable, int motion, int l, int t, int r, int b)
{
    wdconf::SvacRegionEntry entry{};
    entry.enable = static_cast<uint8_t>(enable);
    entry.motion = static_cast<uint8_t>(motion);
    entry.left = l;
    entry.top = t;
    entry.right = r;
    entry.bottom = b;
    std::memcpy(record.data() + wdconf::kSvacRegionsAt + i * sizeof entry, &entry, sizeof entry);
}

} // namespace

int main(int argc, char **argv)
{
    CConfShot shot(argc, argv, "camerashot");
    if (!shot.Started())
        return 2;

    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--channels", std::to_string(kShotChannels)}))
        return shot.Fail(QString::fromStdString(sim.LastError()));
    camtest::CameraRecordsPlugin plugin;
    if (!plugin.Ok() || !plugin.InitSDK(7) || !plugin.Login("127.0.0.1", sim.Port("dvr1")))
        return shot.Fail(QStringLiteral("no login through the camera records plug-in"));
    // The host's callbacks: the summary as the host answers it, everything
    // else through the plug-in.
    ConfPluginHost device(plugin.GetDevConfig, plugin.SetDevConfig);
    device.login = plugin.LoginHandle();
    device.summary = ConfBytes(std::array<int32_t, 9>{kShotChannels, 0, 0, kShotChannels, 0, 0, 0, 0, 0});

    // Channel 1: an SVAC main stream of 1280 x 720 (40 x 22 cells).
    std::vector<unsigned char> encode(wdconf::kSvacEncodeEntryBytes * wdconf::kSvacEncodeChannels, 0);
    if (plugin.GetDevConfig(plugin.LoginHandle(), 50, -1, nullptr, encode.data(), 0, 0, false)) {
        const int32_t main[2] = {wdconf::kSvacCompressionSvac, 9};
        std::memcpy(encode.data(), main, sizeof main);
        plugin.SetDevConfig(plugin.LoginHandle(), 50, -1, encode.data(), 0, false);
    }
    // ROI with two regions, SVC off, extension information and encryption on.
    std::vector<unsigned char> svac(wdconf::kSvacRecordBytes, 0);
    svac[1] = 1;   // encryption
    svac[2] = 0;   // picture level good
    svac[4] = 1;   // ROI
    svac[6] = 2;   // region quality good
    svac[138] = 1; // background skip
    svac[140] = 1; // base layer quality
    svac[172] = 1; // extension information
    svac[173] = 1; // time
    std::memcpy(svac.data() + wdconf::kSvacPasswordAt, "secret", 6);
    ShotRegion(svac, 0, 1, 0, 4 * 204, 2 * 372, 11 * 204, 7 * 372);
    ShotRegion(svac, 1, 1, 1, 20 * 204, 10 * 372, 29 * 204, 17 * 372);
    for (int c = 0; c < kShotChannels; ++c)
        plugin.Preload(6, c, svac);

    ShotRunner runner(shot);
    wdconf::SetConfModalRunner(&runner);
    {
        CConfShotWindow configure(QSize(900, 620));
        auto *page = new wdconf::CSVACCfgWidget(&configure.Window(), 6);
        page->slot_GetDevConfig();
        // A second read enables the controls from the record read first.
        page->Form().m_btnRefresh->click();
        shot.Save(configure.Host(), QStringLiteral("svac"), {850, 560});
        page->Form().m_btnROISet->click();
        if (runner.regionDialogs != 1)
            shot.Fail(QStringLiteral("the region dialog did not open"));
        // The camera image page of a type-5 camera, which shows most rows,
        // as the window's factory builds it for code 10.
        plugin.Preload(110, 1, camtest::CameraAbility(camtest::Type5CameraAbility()));
        plugin.Preload(10, -1, std::vector<unsigned char>(camtest::kCameraImageBytes, 0));
        configure.Window().slot_CfgBtnClicked(10);
        if (!configure.Window().Page(10))
            shot.Fail(QStringLiteral("no camera image page"));
        shot.Save(configure.Host(), QStringLiteral("camera"), {850, 560});
    }
    wdconf::SetConfModalRunner(nullptr);
    plugin.Logout();
    plugin.UnInitSDK();
    return shot.Result();
}
