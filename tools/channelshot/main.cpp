// channelshot OUTDIR: the channel name and OSD, encode, PTZ and network
// decode pages and the digital channel dialog (after a camera search) with
// the values of a simulated device of 8 channels, 4 of them digital, read
// through the device plug-in; written to OUTDIR as PNG files. Fails when a
// picture is missing, too small or of one colour, or when the page audit
// finds a control cut or unreadable.
#include "Configure.h"

#include "ConfElasticWnd.h"
#include "ConfigureWidget.h"
#include "DecodeCfgWidget.h"
#include "DevSimProcess.h"
#include "DigiChannel.h"
#include "KQSDK.h"
#include "LeftCenterBase.h"
#include "MultiLanguage.h"
#include "PageAudit.h"
#include "PictureButton.h"

#include "AppStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int64_t g_shotLogin = 0;
_Out_DevInfo g_shotInfo{};

// The host's two callbacks over the plug-in; the summary from the login.
int ShotGet(long code, int channel, void *input, void *output, unsigned long, unsigned long)
{
    if (code == 0) {
        const int32_t analog = g_shotInfo.channels - g_shotInfo.digitalChannels;
        const int32_t summary[9] = {g_shotInfo.channels, g_shotInfo.alarmInputs, g_shotInfo.alarmOutputs, analog,
                                    g_shotInfo.digitalChannels, 0, 0, 0, 0};
        std::memcpy(output, summary, sizeof summary);
        return 0;
    }
    return KQRv_GetDevConfig(g_shotLogin, code, channel, input, output, 0, 0, false) ? 0 : -1;
}

int ShotSet(long code, int channel, void *record, unsigned long, unsigned long)
{
    return KQRv_SetDevConfig(g_shotLogin, code, channel, record, 0, false) ? 0 : -1;
}

// An encode ability with power for every channel's D1 main and CIF sub
// stream at 25 frames.
bool ShotWriteAbility(const QString &file)
{
    QByteArray ability(3028, '\0');
    const uint32_t power = 4 * 25 * (405504 + 101376);
    const uint32_t mask = 0x7FFFF;
    const uint32_t budget = 24576;
    std::memcpy(ability.data(), &power, 4);
    std::memcpy(ability.data() + 408, &mask, 4);
    std::memcpy(ability.data() + 592, &budget, 4);
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(ability) == ability.size();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's own look, as the window has it when the program hosts it.
    AppStyle::Apply(app);
    if (argc != 2) {
        std::fprintf(stderr, "usage: channelshot OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    QTemporaryDir work;
    const QString abilityFile = work.filePath(QStringLiteral("encode.ability"));
    if (!work.isValid() || !ShotWriteAbility(abilityFile))
        return 1;

    DevSimProcess sim;
    if (!sim.Start({"--device", "dvr1", "--channels", "8", "--digital", "4", "--type", "3", "--build-date",
                    "2015-06-01", "--channel-name", "1:Gate", "--ability", "1:" + abilityFile.toStdString()})) {
        std::fprintf(stderr, "channelshot: %s\n", sim.LastError().c_str());
        return 1;
    }
    if (!KQRv_InitSDK(7))
        return 1;
    g_shotLogin = KQRv_LoginDevice("127.0.0.1", sim.Port("dvr1"), DevSimProcess::kDefaultUser,
                                   DevSimProcess::kDefaultPassword, &g_shotInfo, 0);
    if (g_shotLogin == 0) {
        std::fprintf(stderr, "channelshot: no login to the simulator\n");
        return 1;
    }

    // Channel 1 encodes a D1 main stream and a CIF sub stream, with audio.
    std::vector<unsigned char> encode(396 * 32, 0);
    if (KQRv_GetDevConfig(g_shotLogin, 50, -1, nullptr, encode.data(), 0, 0, false)) {
        const int32_t main[7] = {0, 0, 0, 4, 25, 1536, 50};
        const int32_t sub[7] = {0, 3, 1, 3, 15, 384, 50};
        std::memcpy(encode.data(), main, sizeof main);
        encode[40] = encode[41] = 1;
        std::memcpy(encode.data() + 132, sub, sizeof sub);
        encode[132 + 40] = 1;
        KQRv_SetDevConfig(g_shotLogin, 50, -1, encode.data(), 0, false);
    }

    Configure_Language(QCoreApplication::applicationDirPath() + QStringLiteral("/../Language/English.ini"));
    QWidget host;
    host.resize(760, 520);
    Configure_Init(&host);
    Configure_SetCallbackFunc(reinterpret_cast<void *>(&ShotGet), reinterpret_cast<void *>(&ShotSet), 1);
    Configure_Refresh();
    QRect where(0, 0, 760, 520);
    Configure_MoveWindow(&where, true);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;

    wdconf::ConfigureWidget *window = wdconf::g_configWidget;
    QTest::mousePress(window->Group(wdconf::CConfElasticWnd::ElasticSystemCfg)->titleWidget(), Qt::LeftButton);
    const struct {
        int code;
        const char *file;
    } pages[] = {{42, "osd.png"}, {50, "encode.png"}, {43, "ptz.png"}, {49, "decode.png"}};
    bool ok = true;
    for (const auto &page : pages) {
        wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(page.code);
        if (!button) {
            std::fprintf(stderr, "channelshot: no navigation button for %d\n", page.code);
            return 1;
        }
        button->click();
        ok = pageaudit::SaveChecked(host, outDir + QLatin1Char('/') + QLatin1String(page.file), {300, 200}, "channelshot") && ok;
    }

    auto *decode = qobject_cast<wdconf::CDecodeCfgWidget *>(window->Page(49));
    if (!decode)
        return 1;
    {
        wdconf::CDigiChannel dialog(decode, 0, 0);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return 1;
        dialog.Form().m_btnSearch->click();
        const QString finished = wdconf::CMultiLanguage::ConvertString(QStringLiteral("DigitalChannel.SearchFinish"));
        if (!QTest::qWaitFor([&] { return dialog.Form().m_search->text() == finished; }, 60000)) {
            std::fprintf(stderr, "channelshot: the search did not finish\n");
            return 1;
        }
        emit dialog.Form().m_tabChnGropList->cellClicked(0, 0);
        ok = pageaudit::SaveChecked(dialog, outDir + QStringLiteral("/digichannel.png"), {300, 200}, "channelshot") && ok;
    }
    Configure_UnInit();
    KQRv_Logout(g_shotLogin);
    KQRv_UnInitSDK();
    return ok ? 0 : 1;
}
