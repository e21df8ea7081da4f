// emapshot: writes <folder>/emap_editor.png, the e-map editor page with a
// drawn floor plan, hot spots and the navigator open, and
// <folder>/emap_viewer.png, the e-map window with a hot spot blinking after
// an alarm, <folder>/emap_add.png, the dialog that adds a map, and
// <folder>/emap_loading.png, the editor while a large plan is read; checks
// each for its size and for content that is not one colour.
// Exit code 0 when both pictures are good. Run it on a real screen server
// (the emap_shot target uses a 1920x1080 virtual one).
#include "DataCenter.h"
#include "EMapDlg.h"
#include "EMapEditPage.h"
#include "EditMapSources.h"
#include "ListWidgetWithDrag.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "PageAudit.h"
#include "ShellShot.h"
#include "StoredDevice.h"
#include "Thumbnail.h"
#include "ui_EditMapSources.h"
#include "ui_EMapEditPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <iostream>

namespace {

bool EmapShotWaitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A floor plan: walls, rooms and a corridor on a light ground.
QImage EmapShotPlan()
{
    QImage plan(1200, 800, QImage::Format_RGB32);
    plan.fill(QColor(236, 232, 222));
    QPainter p(&plan);
    p.setPen(QPen(QColor(60, 60, 70), 8));
    p.drawRect(20, 20, 1160, 760);
    p.setPen(QPen(QColor(60, 60, 70), 5));
    for (int x = 320; x < 1180; x += 300)
        p.drawLine(x, 20, x, 330);
    for (int x = 320; x < 1180; x += 300)
        p.drawLine(x, 470, x, 780);
    p.drawLine(20, 330, 1180, 330);
    p.drawLine(20, 470, 1180, 470);
    p.fillRect(24, 334, 1152, 132, QColor(210, 220, 230));
    return plan;
}

bool EmapShotSave(QWidget &widget, const QString &path, const QSize &expected)
{
    const QImage image = widget.grab().toImage();
    bool good = true;
    if (image.size() != expected * image.devicePixelRatio()) {
        std::cerr << "emapshot: " << path.toStdString() << " is " << image.width() << "x" << image.height()
                  << ", expected " << expected.width() << "x" << expected.height() << '\n';
        good = false;
    }
    if (pageaudit::IsBlank(image)) {
        std::cerr << "emapshot: " << path.toStdString() << " is blank\n";
        good = false;
    }
    if (!image.save(path)) {
        std::cerr << "emapshot: cannot write " << path.toStdString() << '\n';
        good = false;
    }
    return pageaudit::Report(widget, QFileInfo(path).baseName()) && good;
}

} // namespace

int main(int argc, char **argv)
{
    CShellShot tool(argc, argv, "emapshot", "business");
    if (!tool.Started() || !tool.Stage() || !tool.LogInAdmin())
        return 1;
    const QString &out = tool.Out();
    CDataCenter *store = CDataCenter::Instance();
    for (int id : {7, 9})
        wdtest::StoredDevice(id)
            .Group(1)
            .Name(id == 7 ? "Gate" : "Yard")
            .Address(QByteArray("127.0.0.") + QByteArray::number(id))
            .Port(34567)
            .Type(1)
            .Channels(4)
            .AlarmInputs(2)
            .Store();
    const QString maps = store->m_userDir + QStringLiteral("/maps");
    QDir().mkpath(maps);
    EmapShotPlan().save(maps + QStringLiteral("/ground.png"));
    EmapShotPlan().mirrored(true, false).save(maps + QStringLiteral("/first.png"));
    // Large enough to be read off the GUI thread.
    EmapShotPlan().scaled(3000, 2000).save(maps + QStringLiteral("/large.png"));
    QFile info(maps + QStringLiteral("/map.info"));
    if (!info.open(QIODevice::WriteOnly)
        || info.write("<EMAPDATA><GlobalID id=\"10002\"/><IMGINFO>"
                      "<IMG id=\"10001\" name=\"Ground floor\" image=\"ground.png\" desc=\"Entrance and hall\" parentid=\"0\"/>"
                      "<IMG id=\"10002\" name=\"First floor\" image=\"first.png\" desc=\"Offices\" parentid=\"0\"/>"
                      "</IMGINFO><MAPINFO><SCENE id=\"10001\">"
                      "<IDEV id=\"7\" channel=\"0\" channelType=\"1\" posx=\"170\" posy=\"180\"/>"
                      "<IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"470\" posy=\"400\"/>"
                      "<IDEV id=\"7\" channel=\"0\" channelType=\"0\" posx=\"760\" posy=\"180\"/>"
                      "<IDEV id=\"9\" channel=\"0\" channelType=\"1\" posx=\"1050\" posy=\"620\"/>"
                      "<IIMG id=\"10002\" posx=\"600\" posy=\"560\" name=\"First floor\"/>"
                      "</SCENE></MAPINFO></EMAPDATA>")
               < 0)
        return tool.Fail("cannot write the map file");
    info.close();

    bool good = true;
    const QSize size(1400, 900);
    {
        CEMapEditPage page;
        page.resize(size);
        page.show();
        if (!CShellShot::Exposed(page))
            return 1;
        CListWidgetWithDrag *list = page.form()->mapSourceList;
        list->setCurrentRow(0);
        emit list->itemActivated(list->item(0));
        page.mapView()->thumbnail()->toggleButton()->click();
        good = EmapShotWaitFor([&] { return page.mapView()->currentScene() != nullptr; }) && good;
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        good = EmapShotSave(page, out + QStringLiteral("/emap_editor.png"), size) && good;
    }
    {
        CEMapDlg viewer;
        viewer.resize(size);
        viewer.show();
        if (!CShellShot::Exposed(viewer))
            return 1;
        viewer.DealEmapAlarm(9, 0, 1, 1);
        CMapScene *scene = viewer.mapView()->currentScene();
        auto *spot = scene ? static_cast<CMapLabelItem *>(scene->getItems()->value(9 * 1024 + 512)) : nullptr;
        if (!spot || !EmapShotWaitFor([&] { return spot->textColor() != Qt::white; })) {
            std::cerr << "emapshot: the alarm did not blink\n";
            good = false;
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        good = EmapShotSave(viewer, out + QStringLiteral("/emap_viewer.png"), size) && good;
    }
    {
        // The dialog that adds a map, a picture chosen.
        CEditMapSources dialog;
        dialog.show();
        if (!CShellShot::Exposed(dialog))
            return 1;
        dialog.form()->filepath->setText(maps + QStringLiteral("/ground.png"));
        dialog.form()->mapName->setText(QStringLiteral("Ground floor"));
        good = EmapShotSave(dialog, out + QStringLiteral("/emap_add.png"), dialog.size()) && good;
    }
    {
        // The editor showing a large plan while it is read.
        CEMapEditPage page;
        page.resize(size);
        page.show();
        if (!CShellShot::Exposed(page))
            return 1;
        if (page.mapView()->newMapScene(50, QStringLiteral("large.png")) != 0
            || !page.mapView()->loadingNotice()->isVisible()) {
            std::cerr << "emapshot: the large plan is not loading\n";
            good = false;
        }
        good = EmapShotSave(page, out + QStringLiteral("/emap_loading.png"), size) && good;
        good = EmapShotWaitFor([&] { return !page.mapView()->loadingNotice()->isVisible(); }) && good;
    }
    return tool.Finish(good);
}
