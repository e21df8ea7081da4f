// camerashot OUTDIR: the SVAC page of a simulated device's first channel,
// its region dialog with two regions and the camera image page of a type-5
// camera, the records kept by the camera records test plug-in, each written
// to OUTDIR as a PNG. Fails when a
// picture is missing, too small or of one colour.
#include "Configure.h"

#include "AppStyle.h"
#include "CameraRecordsPlugin.h"
#include "ConfigureWidget.h"
#include "DevSimProcess.h"
#include "ModalSeam.h"
#include "PageAudit.h"
#include "TipsDlg.h"
#include "camera/GridPanel.h"
#include "camera/GridPanelItem.h"
#include "camera/SVACAreaSetDlg.h"
#include "camera/SVACCfgWidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kShotChannels = 4;

camtest::CameraRecordsPlugin *g_shotPlugin = nullptr;
QString g_shotDir;
bool g_shotFailed = false;

// The host's callbacks: the summary as the host answers it, everything else
// through the plug-in.
int ShotGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    if (code == 0) {
        const int32_t summary[9] = {kShotChannels, 0, 0, kShotChannels, 0, 0, 0, 0, 0};
        std::memcpy(output, summary, sizeof summary);
        return 0;
    }
    return g_shotPlugin->GetDevConfig(g_shotPlugin->LoginHandle(), code, channel, input, output, 0, 0, false) ? 0
                                                                                                               : -1;
}

int ShotSet(long code, int channel, void *record, unsigned long, unsigned long)
{
    return g_shotPlugin->SetDevConfig(g_shotPlugin->LoginHandle(), code, channel, record, 0, false) ? 0 : -1;
}

void ShotSave(QWidget &widget, const char *name, int minWidth, int minHeight)
{
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        std::fprintf(stderr, "camerashot: %s was not shown\n", name);
        g_shotFailed = true;
        return;
    }
    const QString file = g_shotDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!pageaudit::SaveChecked(widget, file, {minWidth, minHeight}, "camerashot"))
        g_shotFailed = true;
}

// Pictures the region dialog with region 0 selected, then cancels it.
struct ShotRunner : wdconf::IConfModalRunner {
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
        ShotSave(*area, "svac_regions", 600, 400);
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
    QApplication app(argc, argv);
    // The program's own look, as the window has it when the program hosts it.
    AppStyle::Apply(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: camerashot OUTDIR\n");
        return 2;
    }
    g_shotDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_shotDir);

    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--channels", std::to_string(kShotChannels)})) {
        std::fprintf(stderr, "camerashot: %s\n", sim.LastError().c_str());
        return 1;
    }
    camtest::CameraRecordsPlugin plugin;
    if (!plugin.Ok() || !plugin.InitSDK(7) || !plugin.Login("127.0.0.1", sim.Port("dvr1"))) {
        std::fprintf(stderr, "camerashot: no login through the camera records plug-in\n");
        return 1;
    }
    g_shotPlugin = &plugin;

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

    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    ShotRunner runner;
    wdconf::SetConfModalRunner(&runner);
    {
        QWidget host;
        host.resize(900, 620);
        Configure_Init(&host);
        Configure_SetCallbackFunc(reinterpret_cast<void *>(&ShotGet), reinterpret_cast<void *>(&ShotSet), 1);
        Configure_Refresh();
        QRect where(0, 0, 900, 620);
        Configure_MoveWindow(&where, true);
        auto *page = new wdconf::CSVACCfgWidget(wdconf::g_configWidget, 6);
        page->slot_GetDevConfig();
        // A second read enables the controls from the record read first.
        page->Form().m_btnRefresh->click();
        ShotSave(host, "svac", 850, 560);
        page->Form().m_btnROISet->click();
        if (runner.regionDialogs != 1) {
            std::fprintf(stderr, "camerashot: the region dialog did not open\n");
            g_shotFailed = true;
        }
        // The camera image page of a type-5 camera, which shows most rows,
        // as the window's factory builds it for code 10.
        plugin.Preload(110, 1, camtest::CameraAbility(camtest::Type5CameraAbility()));
        plugin.Preload(10, -1, std::vector<unsigned char>(camtest::kCameraImageBytes, 0));
        wdconf::g_configWidget->slot_CfgBtnClicked(10);
        if (!wdconf::g_configWidget->Page(10)) {
            std::fprintf(stderr, "camerashot: no camera image page\n");
            g_shotFailed = true;
        }
        ShotSave(host, "camera", 850, 560);
        Configure_UnInit();
    }
    wdconf::SetConfModalRunner(nullptr);
    plugin.Logout();
    plugin.UnInitSDK();
    return g_shotFailed ? 1 : 0;
}
