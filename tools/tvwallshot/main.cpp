// tvwallshot: writes <folder>/tvwall.png, the TV-wall page with three
// monitors (one decoder on four screens, one on a single screen, one monitor
// without a decoder), and <folder>/tvwall_plan.png, the same page in
// monitor-plan mode with a screen of the first decoder chosen with the mouse
// (marked as chosen after the focus has moved on): its channel settings, its
// sources and the screen texts of its four channels, as the decoder's
// answers fill them, and <folder>/tvwall_source.png, the source editor
// opened on the first source, whose account is in Chinese. Checks each
// picture has the page's size and is not one colour. Exit code 0 when both are good. Run it on a real screen
// server (the tvwall_shot target uses a 1920x1080 virtual one).
#include "ConfigureHandle.h"
#include "DataCenter.h"
#include "DigiChannelRecord.h"
#include "tvwall/GridPanel.h"
#include "tvwall/GridPanelItem.h"
#include "tvwall/MyLabel.h"
#include "PageAudit.h"
#include "ShellShot.h"
#include "StoredDevice.h"
#include "TVWall.h"
#include "TVWallOption.h"
#include "TVWallPage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <iostream>
#include <vector>

namespace {

void StoreShotDecoder(int64_t id, const char *name, int division)
{
    wdtest::StoredDevice decoder(id);
    decoder.Group(1).Name(name).Address("127.0.0.1").Port(6036).Type(4);
    decoder.Info().digitalChannels = 4;
    // Logged in, so a selected screen reads its channel.
    decoder.Info().loginHandle = 1;
    decoder.Store();
    CDataCenter::Instance()->SetDevStatus(id, DEV_STATUS_ONLINE);
    CDataCenter::Instance()->SetDisplaySplit(id, division);
}

// Keeps the channel reads the page sends instead of a logic.
class ShotConfigureHost : public IConfigureHost
{
public:
    void SendLogicMsg(Inner_Msg &msg) override { sent.push_back(msg); }
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override {}
    void LoginDevice(long) override {}
    std::vector<Inner_Msg> sent;
};

struct ShotSource
{
    bool on;
    const char *name;
    const char *address;
    int remoteChannel;
};

// A decoder channel as the decoder would answer it.
void FillShotChannel(RQ_DIGI_CH_TOUR_CFG &record, int channel)
{
    using namespace digichannel;
    static const ShotSource sources[] = {
        {true, "Lobby", "192.168.1.20", 0},
        {true, "", "192.168.1.21", 2},
        {false, "Car park", "192.168.1.22", 1},
        {true, "Gate", "192.168.1.23", 3},
    };
    unsigned char *c = Channel(record.bytes, channel);
    Set32(c + kEnable, 1);
    Set64(c + kLinkMode, channel == 2 ? 1 : 0);
    Set64(c + kStayTime, 10);
    Set64(c + kConfigNumber, channel % 4);
    Set64(c + kDecodePolicy, 0);
    Set64(c + kAVDecode, 2);
    Set64(c + kSourceCount, 4);
    for (int k = 0; k < 4; ++k) {
        unsigned char *s = Source(c, k);
        Set32(s + kSourceEnable, sources[k].on ? 1 : 0);
        SetText(s + kName, kNameBytes, sources[k].name);
        SetText(s + kAddress, kAddressBytes, sources[k].address);
        Set64(s + kPort, 6036);
        Set64(s + kRemoteChannel, sources[k].remoteChannel);
    }
    // The first source's account, as a device record in Chinese has it.
    SetText(Source(c, 0) + kUserName, kUserNameBytes, "\xe5\x80\xbc\xe7\x8f\xad\xe5\x91\x98");
    SetText(Source(c, 0) + kPassword, kPasswordBytes, "\xe5\x8f\xa3\xe4\xbb\xa4");
}

// Grabs the page, checks its size and that it is not one colour, saves it.
bool SaveShot(QWidget &page, const QString &path)
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QImage picture = page.grab().toImage();
    bool good = !picture.isNull() && picture.size() == page.size() * picture.devicePixelRatio() &&
        !pageaudit::IsBlank(picture);
    if (!good)
        std::cerr << "tvwallshot: " << path.toStdString() << " is blank or not the page's size\n";
    if (!picture.save(path)) {
        std::cerr << "tvwallshot: cannot write " << path.toStdString() << '\n';
        good = false;
    }
    std::cout << "tvwallshot: " << (good ? "wrote " : "failed ") << path.toStdString() << '\n';
    return pageaudit::Report(page, QFileInfo(path).baseName()) && good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "tvwallshot", "business");
    // The administrator, whose rights the decoder's channel reads need.
    if (!tool.Started() || !tool.Stage() || !tool.LogInAdmin())
        return 1;
    const QString &out = tool.Out();

    StoreShotDecoder(20, "dec1", 4);
    StoreShotDecoder(21, "dec2", 1);
    CTVWallPage page;
    page.resize(1000, 760);
    CGridPanel *grid = page.wall()->grid();
    const struct
    {
        QRect rect;
        int decoder;
    } monitors[] = {
        {QRect(40, 40, 321, 241), 20},
        {QRect(380, 40, 241, 241), 21},
        {QRect(40, 320, 241, 181), 0},
    };
    for (const auto &m : monitors) {
        grid->setPendingRect(m.rect);
        CGridPanelItem *item = grid->createItem(false);
        if (!item)
            return tool.Fail("a monitor was not created");
        item->setcurrentDevID(m.decoder);
        item->setScreenNum(CDataCenter::Instance()->GetDisplaySplit(m.decoder));
    }
    grid->setPendingRect(QRect());
    page.show();
    if (!CShellShot::Exposed(page))
        return 1;
    bool good = SaveShot(page, out + QStringLiteral("/tvwall.png"));

    // Monitor-plan mode: screen 0 of dec1 chosen with the mouse, then dec1's
    // four channels read, as when it logs in while it is the current
    // decoder, and the focus gone on to the panel's fields.
    ShotConfigureHost host;
    CConfigureHandle::Instance()->SetHost(&host);
    page.changeEditMode(EDITMODE_MONITORPLAN);
    CMyLabel *chosen = nullptr;
    for (CGridPanelItem *monitor : grid->findChildren<CGridPanelItem *>())
        if (monitor->decoderId() == 20)
            chosen = monitor->screen(0);
    if (!chosen)
        return tool.Fail("dec1's monitor is missing");
    QTest::mouseClick(chosen, Qt::LeftButton);
    page.deviceLogined(20);
    const std::vector<Inner_Msg> reads = host.sent;
    for (const Inner_Msg &read : reads) {
        if (read.type != MSG_GET_DIGI_CH_TOUR || !read.handle)
            continue;
        FillShotChannel(*static_cast<RQ_DIGI_CH_TOUR_CFG *>(read.handle), static_cast<int>(read.value));
        emit CConfigureHandle::Instance()->updateDigiChTourCfg(true);
    }
    if (QWidget *field = page.findChild<QWidget *>(QStringLiteral("m_cbDecodePolicy")))
        field->setFocus();
    // The chosen screen stays marked once the focus has left it.
    for (CGridPanelItem *monitor : grid->findChildren<CGridPanelItem *>())
        for (int i = 0; i < 4; ++i)
            if (monitor->screen(i)->property("selected").toBool() != (monitor->screen(i) == chosen)) {
                std::cerr << "tvwallshot: screen " << i << " of " << monitor->title().toStdString()
                          << (monitor->screen(i) == chosen ? " is the chosen screen but not marked as chosen\n"
                                                           : " is marked as chosen but was not chosen\n");
                good = false;
            }
    good = SaveShot(page, out + QStringLiteral("/tvwall_plan.png")) && reads.size() == 5 && good;

    // The source editor on the first source.
    auto *sources = page.findChild<QTreeWidget *>(QStringLiteral("m_treeChannelList"));
    if (!sources || sources->topLevelItemCount() == 0)
        return tool.Fail("the chosen channel lists no source");
    page.onRomoteChannelModeUI(sources->model()->index(0, 0));
    const auto *user = page.findChild<QLineEdit *>(QStringLiteral("m_leUserName"));
    if (!user || user->text() != QString::fromUtf8("\xe5\x80\xbc\xe7\x8f\xad\xe5\x91\x98")) {
        std::cerr << "tvwallshot: the editor does not show the source's user name\n";
        good = false;
    }
    good = SaveShot(page, out + QStringLiteral("/tvwall_source.png")) && good;
    CConfigureHandle::Instance()->SetHost(nullptr);
    return tool.Finish(good);
}
