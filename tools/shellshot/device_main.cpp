// deviceshot: writes device_tab.png to <folder>: the main window on its
// Device tab, with managed devices (one with a Chinese name, online at the
// device simulator) above and LAN search results below, the one that is
// already managed in red; the Device tab's dialogs; and the simulator's
// remote configuration inside the main window, remote_config.png and one
// remote_<page>.png per page of its navigation. Each picture is checked for
// its size and that it is not blank, and audited. Exit code 0 when they are
// good. Run it on a real screen server (the device_shot target uses a
// 1920x1080 virtual one).
#include "ChangeDeviceNetWidget.h"
#include "DataCenter.h"
#include "DeviceAddPage.h"
#include "DeviceInfoPage.h"
#include "DeviceManagePage.h"
#include "FixedText.h"
#include "GroupAddDialog.h"
#include "GroupManagerWidget.h"
#include "LiveStage.h"
#include "MainWidget.h"
#include "PageAudit.h"
#include "ShellShot.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <iostream>
#include <set>

namespace {

// Size in logical pixels, used both to start the stage and to check the pictures, where it is
// multiplied by the device pixel ratio: at a ratio of 2 a picture must be 2560x1600.
constexpr QSize kDeviceShotWindow(1280, 800);
// Given to the stage as the device's name and later tested, character by character, against the
// font of the managed table.
const char16_t kDeviceShotName[] = u"\u5927\u95e8\u5f55\u50cf\u673a";

// The result is false whatever the message, so a check can end in "|| DeviceShotFail(...)" or
// assign the result to its good flag.
bool DeviceShotFail(const std::string &what)
{
    std::cerr << "deviceshot: " << what << '\n';
    return false;
}

// Samples every seventh pixel both ways, 183 by 115 points at 1280x800, and stops early at 64
// colours. Sixteen distinct colours are enough to pass, so a plain background with a few lines on
// it still counts as blank.
bool DeviceShotDrawn(const QImage &shot)
{
    if (shot.isNull() || shot.size() != kDeviceShotWindow * shot.devicePixelRatio())
        return DeviceShotFail("the picture is " + std::to_string(shot.width()) + "x" + std::to_string(shot.height()));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height() && colours.size() < 64; y += 7)
        for (int x = 0; x < shot.width() && colours.size() < 64; x += 7)
            colours.insert(shot.pixel(x, y));
    return colours.size() >= 16 || DeviceShotFail("the picture is blank");
}

Qon_DevSearchInfo DeviceShotResult(const char *name, const char *ip, int port, int type, int family)
{
    // Value-initialised, so the fields not filled below stay zero.
    Qon_DevSearchInfo info{};
    FixedText::Copy(info.name, name);
    FixedText::Copy(info.ip, ip);
    FixedText::Copy(info.userName, "admin");
    FixedText::Copy(info.mac, QByteArray("00:12:34:56:78:") + QByteArray(ip).split('.').last().rightJustified(2, '0'));
    info.port = port;
    info.deviceType = type;
    info.vendor = family;
    return info;
}

// Shows a dialog as the page runs it (without its modal loop), writes its
// picture and audits it.
bool ShootDeviceDialog(QDialog &dialog, const QString &out, const char *name)
{
    dialog.show();
    // With no modal loop running, these rounds let the dialog lay itself out and paint before it
    // is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString path = out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    bool good = dialog.grab().save(path) || DeviceShotFail("cannot write " + path.toStdString());
    // The audit stands left of &&, so it runs even when the picture could not be written. The
    // other checks here keep the same order, so one run reports as many failures as it can.
    good = pageaudit::Report(dialog, QLatin1String(name)) && good;
    dialog.hide();
    return good;
}

// The dialogs of the Device tab: a new device, a found device's network and
// a new group.
bool ShootDeviceDialogs(CMainWidget &window, const QString &out)
{
    // Used without a null check, because ShootDeviceTab has already opened the page and returned
    // if there was none.
    CDeviceManagePage *tab = window.DeviceManagePage();
    CDeviceAddPage *page = tab->AddPage();
    ORGINFO root;
    CDataCenter::Instance()->ReadFirstOrgInfo(root);
    bool good = true;
    {
        DeviceInfoPage dialog(page);
        dialog.SetCurPar(static_cast<unsigned long>(root.id), nullptr, false);
        good = ShootDeviceDialog(dialog, out, "device_add") && good;
    }
    {
        // Declared before the dialog that is handed its address, so it is destroyed after that
        // dialog.
        _DEVICE_INFO found;
        FixedText::Copy(found.name, "Gate camera");
        FixedText::Copy(found.address, "192.168.1.66");
        FixedText::Copy(found.userName, "admin");
        found.port = 34567;
        CChangeDeviceNetWidget dialog(page);
        dialog.SetInfo(&found);
        good = ShootDeviceDialog(dialog, out, "device_network") && good;
    }
    {
        CGroupAddDialog dialog(tab);
        good = ShootDeviceDialog(dialog, out, "group_add") && good;
    }
    return good;
}

// Fills the store first, then opens the page and compares its tables with what was added. Failures
// that leave nothing to show return at once; a wrong table only clears good, so the picture is
// still written to look at.
bool ShootDeviceTab(CLiveStage &stage, const QString &out)
{
    CMainWidget &window = *stage.Window();
    CDataCenter *store = CDataCenter::Instance();
    ORGINFO root;
    if (store->ReadFirstOrgInfo(root) != 0)
        return DeviceShotFail("no group");
    ORGINFO yard;
    yard.parentId = root.id;
    FixedText::Copy(yard.name, QString::fromUtf16(u"\u505c\u8f66\u573a").toUtf8());
    // Must come before the table below, which copies yard.id for the second device.
    if (window.AddGroupOrg(yard) != 0)
        return DeviceShotFail("cannot add a group");
    const struct {
        const char *name, *address;
        int port, type;
        int64_t group;
    } more[] = {
        {"Lobby camera", "192.168.1.64", 34567, 2, root.id},
        {"Car park NVR", "192.168.1.80", 34567, 4, yard.id},
    };
    for (const auto &m : more) {
        _DEVICE_INFO info;
        FixedText::Copy(info.name, m.name);
        FixedText::Copy(info.address, m.address);
        FixedText::Copy(info.userName, "admin");
        info.port = m.port;
        info.devType = m.type;
        info.groupId = m.group;
        if (window.AddDevice(info) != 0)
            return DeviceShotFail(std::string("cannot add ") + m.name);
    }
    // The row count checked later is exact, so results from before must not be left in the store.
    store->ClearSearchDevice();
    const int simPort = stage.Simulator().Port("dvr1");
    // The first result carries the simulator's own address and port, which makes it the one
    // already managed; the check below expects it in row 0. The second has an empty name, to show
    // a row without one.
    for (const Qon_DevSearchInfo &result : {DeviceShotResult("dvr1", "127.0.0.1", simPort, 1, 0),
                                            DeviceShotResult("", "192.168.1.65", 34567, 2, 0),
                                            DeviceShotResult("Gate camera", "192.168.1.66", 34567, 2, 0),
                                            DeviceShotResult("Stairs", "192.168.1.90", 37777, 4, 5)})
        store->AddSearchDevice(result);

    window.intPageDevManage();
    CDeviceManagePage *tab = window.DeviceManagePage();
    if (!tab)
        return DeviceShotFail("no Device tab");
    tab->GroupPage()->GroupTree()->expandAll();
    CDeviceAddPage *page = tab->AddPage();
    page->setPageType(0);
    QApplication::processEvents();
    // Both tables are found by object name, so renaming them in the page means changing these
    // strings too.
    auto *managed = page->findChild<QTableWidget *>(QStringLiteral("m_tableWidget"));
    auto *found = page->findChild<QTableWidget *>(QStringLiteral("m_searchtableWidget"));
    bool good = true;
    // The simulator's device and the two added above.
    if (managed->rowCount() != 3)
        good = DeviceShotFail("the managed table has " + std::to_string(managed->rowCount()) + " rows");
    // The first cell is read only once the count is right, so it is there to read. The mark is
    // tested by the item's missing flags, not by its colour.
    if (found->rowCount() != 4)
        good = DeviceShotFail("the search table has " + std::to_string(found->rowCount()) + " rows");
    else if (found->item(0, 0)->flags() != Qt::NoItemFlags)
        good = DeviceShotFail("the managed device's search row is not marked");
    const QFontMetrics metrics(managed->font());
    // Goes by whole code points, so a character stored as a surrogate pair would be looked up once
    // and not as two halves.
    for (const uint c : QString::fromUtf16(kDeviceShotName).toUcs4())
        if (!metrics.inFontUcs4(c))
            good = DeviceShotFail("the table's font (" + QFontInfo(managed->font()).family().toStdString()
                                  + ") has no glyph for the device's name");
    const QImage shot = window.grab().toImage();
    good = DeviceShotDrawn(shot) && good;
    const QString path = out + QStringLiteral("/device_tab.png");
    if (!shot.save(path))
        return DeviceShotFail("cannot write " + path.toStdString());
    std::cout << "deviceshot: wrote " << path.toStdString() << '\n';
    good = pageaudit::Report(window, QStringLiteral("Device tab")) && good;
    return ShootDeviceDialogs(window, out) && good;
}

// A name for a picture from a navigation button's text.
QString RemoteShotName(const QString &text)
{
    QString name = text.toLower();
    // Each run of other characters becomes one underscore, and those at the ends are then cut:
    // "Video & Audio (Main)" gives remote_video_audio_main. Text without Latin letters or digits
    // leaves just "remote_", which the caller's duplicate check then has to tell apart.
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    return QStringLiteral("remote_") + name.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
}

// The simulator's remote configuration as the main window shows it, each
// group of its navigation opened and each of its pages chosen in turn.
bool ShootRemoteConfiguration(CLiveStage &stage, const QString &out)
{
    CMainWidget &window = *stage.Window();
    window.intPageRemoteCfg(static_cast<unsigned long>(stage.DeviceId()));
    QWidget *remote = window.CurrentPage();
    // Matches by class name through Qt's meta-object and keeps only visible widgets, so pages in a
    // closed group are left out. Without a current page the list is empty, and the wait below ends
    // in its message.
    const auto shown = [&](const char *className) {
        QList<QWidget *> found;
        if (remote)
            for (QWidget *widget : remote->findChildren<QWidget *>())
                if (widget->inherits(className) && widget->isVisible())
                    found << widget;
        return found;
    };
    if (!CLiveStage::WaitUntil([&] { return !shown("wdconf::CElaticTitle").isEmpty(); }, 30000))
        return DeviceShotFail("the remote configuration shows no navigation");
    bool good = pageaudit::SaveChecked(window, out + QStringLiteral("/remote_config.png"), kDeviceShotWindow,
                                       "deviceshot", QStringLiteral("remote configuration"));
    QSet<QString> names;
    const QList<QWidget *> groups = shown("wdconf::CElaticTitle");
    for (QWidget *group : groups) {
        // Taken before the press, so that only buttons the press brings into view are photographed
        // and those of groups opened earlier are not repeated.
        const QList<QWidget *> before = shown("wdconf::CQonToolButton");
        QTest::mousePress(group, Qt::LeftButton);
        QApplication::processEvents();
        for (QWidget *widget : shown("wdconf::CQonToolButton")) {
            // The cast is unchecked and relies on the class name asked for above being a button
            // class.
            auto *page = static_cast<QAbstractButton *>(widget);
            if (before.contains(page))
                continue;
            page->click();
            QString name = RemoteShotName(page->text());
            // Two pages with the same text would overwrite each other's picture; the second
            // "General" becomes remote_general_.
            while (names.contains(name))
                name += QStringLiteral("_");
            names.insert(name);
            good = pageaudit::SaveChecked(window, out + QLatin1Char('/') + name + QStringLiteral(".png"),
                                          kDeviceShotWindow, "deviceshot",
                                          QStringLiteral("remote configuration, ") + page->text()) &&
                good;
        }
    }
    // Names are unique, so their number is the number of pages visited. A navigation whose groups
    // did not open would otherwise pass with hardly any pictures.
    if (names.size() < 10)
        good = DeviceShotFail("the remote configuration has " + std::to_string(names.size()) + " pages");
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "deviceshot", "shell");
    if (!tool.Started())
        return 1;
    bool good = true;
    {
        // The inner block destroys the stage, with its window and simulator, before the tool
        // finishes. The name dvr1 is also the one ShootDeviceTab asks the simulator's port for.
        CLiveStage stage(tool.Staged(), {"--device", "dvr1", "--channels", "4"});
        // Set before Start, so the device has this name from the beginning.
        stage.SetDeviceName(QString::fromUtf16(kDeviceShotName));
        if (!stage.Start(kDeviceShotWindow.width(), kDeviceShotWindow.height()))
            return tool.Fail(stage.Error().toStdString());
        good = ShootDeviceTab(stage, tool.Out());
        // Runs even if the Device tab failed, and either failure reaches the exit code.
        good = ShootRemoteConfiguration(stage, tool.Out()) && good;
    }
    return tool.Finish(good);
}
