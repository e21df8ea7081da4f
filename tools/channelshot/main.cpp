// channelshot OUTDIR: the channel name and OSD, encode, PTZ and network
// decode pages and the digital channel dialog (after a camera search) with
// the values of a simulated device of 8 channels, 4 of them digital, read
// through the device plug-in; written to OUTDIR as PNG files. Fails when a
// picture is missing, too small or of one colour, or when the page audit
// finds a control cut or unreadable.
#include "ConfShot.h"
#include "ConfShotDevice.h"
#include "ConfShotWindow.h"

#include "DecodeCfgWidget.h"
#include "DigiChannel.h"
#include "frame/MultiLanguage.h"
#include "PictureButton.h"
#include "ui_DigiChannel.h"

#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <vector>

namespace {

// An encode ability with power for every channel's D1 main and CIF sub
// stream at 25 frames.
QByteArray ShotAbility()
{
    QByteArray ability(3028, '\0');
    const uint32_t power = 4 * 25 * (405504 + 101376);
    const uint32_t mask = 0x7FFFF;
    const uint32_t budget = 24576;
    std::memcpy(ability.data(), &power, 4);
    std::memcpy(ability.data() + 408, &mask, 4);
    std::memcpy(ability.data() + 592, &budget, 4);
    return ability;
}

} // namespace

int main(int argc, char **argv)
{
    CConfShot shot(argc, argv, "channelshot");
    if (!shot.Started())
        return 2;

    CConfShotDevice device(shot, CConfShotDevice::Summary::FromLogin, CConfShotDevice::Saves::ToDevice);
    const std::string ability = device.File(QStringLiteral("encode.ability"), ShotAbility());
    if (ability.empty() ||
        !device.Start({"--device", "dvr1", "--channels", "8", "--digital", "4", "--type", "3", "--build-date",
                       "2015-06-01", "--channel-name", "1:Gate", "--ability", "1:" + ability}))
        return 1;

    // Channel 1 encodes a D1 main stream and a CIF sub stream, with audio.
    std::vector<unsigned char> encode(396 * 32, 0);
    if (KQRv_GetDevConfig(device.Login(), 50, -1, nullptr, encode.data(), 0, 0, false)) {
        const int32_t main[7] = {0, 0, 0, 4, 25, 1536, 50};
        const int32_t sub[7] = {0, 3, 1, 3, 15, 384, 50};
        std::memcpy(encode.data(), main, sizeof main);
        encode[40] = encode[41] = 1;
        std::memcpy(encode.data() + 132, sub, sizeof sub);
        encode[132 + 40] = 1;
        KQRv_SetDevConfig(device.Login(), 50, -1, encode.data(), 0, false);
    }

    CConfShotWindow configure(QSize(760, 520));
    if (!shot.Show(configure.Host(), QStringLiteral("the configuration window")))
        return 1;

    wdconf::ConfigureWidget &window = configure.Window();
    QTest::mousePress(window.Group(wdconf::CConfElasticWnd::ElasticSystemCfg)->titleWidget(), Qt::LeftButton);
    const struct {
        int code;
        const char *name;
    } pages[] = {{42, "osd"}, {50, "encode"}, {43, "ptz"}, {49, "decode"}};
    for (const auto &page : pages) {
        wdconf::CQonToolButton *button = wdconf::CLeftCenterBase::RegisteredButton(page.code);
        if (!button)
            return shot.Fail(QStringLiteral("no navigation button for %1").arg(page.code));
        button->click();
        shot.Save(configure.Host(), QLatin1String(page.name), {300, 200});
    }

    auto *decode = qobject_cast<wdconf::CDecodeCfgWidget *>(window.Page(49));
    if (!decode)
        return shot.Fail(QStringLiteral("no network decode page"));
    {
        wdconf::CDigiChannel dialog(decode, 0, 0);
        if (!shot.Show(dialog, QStringLiteral("the digital channel dialog")))
            return 1;
        dialog.Form().m_btnSearch->click();
        const QString finished = wdconf::CMultiLanguage::ConvertString(QStringLiteral("DigitalChannel.SearchFinish"));
        if (!QTest::qWaitFor([&] { return dialog.Form().m_search->text() == finished; }, 60000))
            return shot.Fail(QStringLiteral("the search did not finish"));
        emit dialog.Form().m_tabChnGropList->cellClicked(0, 0);
        shot.Save(dialog, QStringLiteral("digichannel"), {300, 200});
    }
    return shot.Result();
}
