// emapshot: writes <folder>/emap_editor.png, the e-map editor page with a
// drawn floor plan, hot spots and the navigator open, and
// <folder>/emap_viewer.png, the e-map window with a hot spot blinking after
// an alarm, <folder>/emap_add.png, the dialog that adds a map, and
// <folder>/emap_loading.png, the editor while a large plan is read (its
// navigator open, hidden meanwhile), and <folder>/emap_unreadable.png and
// emap_unreadable_zh.png, what the editor says of a plan whose data is cut
// short, in English and in Chinese; checks each for its size and for content
// that is not one colour.
// Exit code 0 when both pictures are good. Run it on a real screen server
// (the emap_shot target uses a 1920x1080 virtual one).
#include "AppPaths.h"
#include "DataCenter.h"
#include "EMapDlg.h"
#include "EMapEditPage.h"
#include "EditMapSources.h"
#include "EventWait.h"
#include "InitLanguage.h"
#include "LanguageManage.h"
#include "ListWidgetWithDrag.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyListWidgetItem.h"
#include "PageAudit.h"
#include "Seams.h"
#include "ShellShot.h"
#include "StoredDevice.h"
#include "Thumbnail.h"
#include "ui_EditMapSources.h"
#include "ui_EMapEditPage.h"

#include <QApplication>
#include <QDir>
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

// Far past any wait here, on a loaded machine or not: a guard against a hang.
constexpr int kEmapShotMostWaitMs = 120000;

// Runs the events until done() holds; one that gives up says what it waited
// for.
bool EmapShotWaitFor(const char *what, const std::function<bool()> &done)
{
    if (wdtest::RunEventsUntil(done, kEmapShotMostWaitMs))
        return true;
    std::cerr << "emapshot: gave up waiting for " << what << " after " << kEmapShotMostWaitMs / 1000 << " s\n";
    return false;
}

// Each entry of the list has taken its own picture's answer.
bool EmapShotEntriesRead(const QListWidget *list, int entries)
{
    if (list->count() != entries)
        return false;
    for (int i = 0; i < entries; ++i)
        if (!static_cast<const CMyListWidgetItem *>(list->item(i))->m_bPictureRead)
            return false;
    return true;
}

// The view shows a map whose picture it has taken.
bool EmapShotMapShown(const CMapView *view)
{
    CMapScene *scene = view->currentScene();
    return scene && !scene->isLoading() && !scene->getMapPicture()->isNull() && !view->loadingNotice()->isVisible();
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

// Takes a picture of each message box the program runs, then answers it.
struct EmapShotBoxes : CShotBoxes
{
    bool Shoot(QDialog &dialog) override
    {
        QApplication::processEvents();
        return EmapShotSave(dialog, path, dialog.size());
    }
};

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
    // Large enough to be seen loading.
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
            return tool.Fail("the editor page was not exposed");
        CListWidgetWithDrag *list = page.form()->mapSourceList;
        // The list's icons, read off the window's thread, each taken by its
        // entry.
        good = EmapShotWaitFor("the icons of the two maps' entries", [list] { return EmapShotEntriesRead(list, 2); })
            && good;
        list->setCurrentRow(0);
        emit list->itemActivated(list->item(0));
        page.mapView()->thumbnail()->toggleButton()->click();
        good = EmapShotWaitFor("the ground floor shown in the editor", [&] { return EmapShotMapShown(page.mapView()); })
            && good;
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        good = EmapShotSave(page, out + QStringLiteral("/emap_editor.png"), size) && good;
    }
    {
        CEMapDlg viewer;
        viewer.resize(size);
        viewer.show();
        if (!CShellShot::Exposed(viewer))
            return tool.Fail("the viewer was not exposed");
        viewer.DealEmapAlarm(9, 0, 1, 1);
        good = EmapShotWaitFor("the alarm's map shown in the viewer", [&] { return EmapShotMapShown(viewer.mapView()); })
            && good;
        CMapScene *scene = viewer.mapView()->currentScene();
        auto *spot = scene ? static_cast<CMapLabelItem *>(scene->getItems()->value(9 * 1024 + 512)) : nullptr;
        if (!spot) {
            std::cerr << "emapshot: the alarm's hot spot is not on the map shown\n";
            good = false;
        } else {
            good = EmapShotWaitFor("the alarm's hot spot blinking", [&] { return spot->textColor() != Qt::white; })
                && good;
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
            return tool.Fail("the dialog that adds a map was not exposed");
        dialog.form()->filepath->setText(maps + QStringLiteral("/ground.png"));
        dialog.form()->mapName->setText(QStringLiteral("Ground floor"));
        good = EmapShotSave(dialog, out + QStringLiteral("/emap_add.png"), dialog.size()) && good;
    }
    {
        // The editor showing a large plan while it is read, its navigator
        // open.
        CEMapEditPage page;
        page.resize(size);
        page.show();
        if (!CShellShot::Exposed(page))
            return tool.Fail("the editor page was not exposed");
        page.mapView()->thumbnail()->toggleButton()->click();
        if (page.mapView()->newMapScene(50, QStringLiteral("large.png")) != 0
            || !page.mapView()->loadingNotice()->isVisible()) {
            std::cerr << "emapshot: the large plan is not loading\n";
            good = false;
        }
        good = EmapShotSave(page, out + QStringLiteral("/emap_loading.png"), size) && good;
        good = EmapShotWaitFor("the large plan shown once read", [&] { return EmapShotMapShown(page.mapView()); })
            && good;
    }
    {
        // A large plan whose data is cut short: the editor, reading the file,
        // leaves it out and names it, in each language.
        QFile whole(maps + QStringLiteral("/large.png"));
        QFile cut(maps + QStringLiteral("/cut.png"));
        if (!whole.open(QIODevice::ReadOnly) || !cut.open(QIODevice::WriteOnly)
            || cut.write(whole.read(whole.size() / 2)) <= 0)
            return tool.Fail("cannot write the cut plan");
        cut.close();
        CMapInfoFile file;
        file.Load(CMapInfoFile::DefaultPath());
        file.AppendImg(10003, QStringLiteral("Basement"), QStringLiteral("cut.png"), QString());
        if (!file.Save())
            return tool.Fail("cannot write the map file");
        EmapShotBoxes boxes;
        CSeams::SetMessageBox(&boxes);
        for (const LanguageType language : {LANGUAGE_OTHER, LANGUAGE_CHINESE}) {
            tool.SwitchLanguage(language);
            boxes.shown = false;
            boxes.good = false;
            boxes.path = out + (language == LANGUAGE_CHINESE ? QStringLiteral("/emap_unreadable_zh.png")
                                                             : QStringLiteral("/emap_unreadable.png"));
            CEMapEditPage page;
            page.resize(size);
            page.show();
            if (!CShellShot::Exposed(page))
                return tool.Fail("the editor page was not exposed");
            if (!EmapShotWaitFor("the message that names the cut plan", [&] { return boxes.shown; })) {
                good = false;
            } else if (!boxes.good) {
                std::cerr << "emapshot: no good picture of " << boxes.path.toStdString() << '\n';
                good = false;
            }
        }
        CSeams::SetMessageBox(nullptr);
        tool.SwitchLanguage(LANGUAGE_OTHER);
    }
    return tool.Finish(good);
}
