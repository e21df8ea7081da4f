// Every place in the main window that shows a picture an operator picked,
// given pictures of every kind: the e-map editor's Add picture (its list
// entry and its map), the e-map viewer after the editor's save, and the photo
// of a user on the users page. Every picture, whatever its size, is read off
// the window's thread while the place says it loads and the navigator stays
// hidden, and shown (a map at its own size, its places kept) in the screen's
// form; one whose read would cost too much is refused with its size and depth
// named, and nothing is taken; one whose data ends or fails after its header
// passed, whatever its kind, is left out as one unreadable from its header,
// its map kept in the file, and the file is named (on the users page, the
// frame left empty and one line in the diagnostic log). A picture read late
// for a place that has moved on or gone is dropped. The users page's photo
// is read before the maps' pictures still to come.

#include "AppTree.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "EMapDlg.h"
#include "EMapEditPage.h"
#include "EditMapSources.h"
#include "EventWait.h"
#include "ListWidgetWithDrag.h"
#include "MainWidget.h"
#include "MapInfoFile.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyApplication.h"
#include "MyListWidgetItem.h"
#include "NonFiles.h"
#include "OperatorPicture.h"
#include "PictureButton.h"
#include "PictureKinds.h"
#include "PictureReadOrder.h"
#include "Thumbnail.h"
#include "ui_EMapDlg.h"
#include "ui_EMapEditPage.h"
#include "ui_EditMapSources.h"
#include "UiHarness.h"

#include <QDir>
#include <QPainter>
#include <QThreadPool>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

using namespace apptest;
using wdtest::PictureKind;

namespace {

const QColor kGround(236, 232, 222);
const QColor kMark(200, 30, 40);
// Larger than a screen, and small enough to read many times.
const QSize kPast(2100, 2000);
const QRect kMarkRect(1200, 1000, 300, 200);
// A picture smaller than the view and the list's icons.
const QSize kSmall(320, 240);

// What a picture of that kind is written from.
wdtest::PicturePlan PlanOf(const PictureKind &kind, QSize size = kPast)
{
    return {size, kGround, wdtest::MarkColour(kind, kMark), kMarkRect};
}

bool WriteKind(const PictureKind &kind, const QString &path, QSize size = kPast)
{
    return kind.write(path, PlanOf(kind, size));
}

// The side of a square picture of that kind just past the most it may be.
int SideJustPast(const PictureKind &kind, const QString &folder)
{
    const QString probe = folder + QStringLiteral("/probe.") + QLatin1String(kind.suffix);
    if (!WriteKind(kind, probe, QSize(16, 16)))
        return 0;
    const qint64 most = OperatorPicture::Check(probe).mostPixels;
    QFile::remove(probe);
    return int(std::sqrt(double(most))) + 1;
}

// The lines written to the diagnostic log (Qt's messages) while it lives.
class LoggedLines
{
public:
    LoggedLines() { s_before = qInstallMessageHandler(&Catch); s_lines.clear(); }
    ~LoggedLines() { qInstallMessageHandler(s_before); }
    static QStringList Naming(const QString &text) { return s_lines.filter(text); }

private:
    static void Catch(QtMsgType type, const QMessageLogContext &context, const QString &line)
    {
        s_lines << line;
        s_before(type, context, line);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_before = nullptr;
};

// A copy of the file cut to half its bytes: its header passes, its data fails.
bool CutShort(const QString &from, const QString &to)
{
    QFile whole(from);
    if (!whole.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = whole.readAll();
    QFile cut(to);
    return cut.open(QIODevice::WriteOnly | QIODevice::Truncate) && cut.write(bytes.left(bytes.size() / 2)) > 0;
}

// Runs the window's events until no picture is left to read and what was
// read has been handed over.
void SettleReads()
{
    ASSERT_TRUE(wdtest::RunEventsUntil([] { return OperatorPicture::ReadsPending() == 0; }, 240000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QImage::Format ScreenForm(const PictureKind &kind)
{
    return kind.seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// A picture as shown: in the screen's form, of that size, with the ground
// and the mark where the picture has them.
void ExpectShown(const QPixmap &shown, QSize size, const PictureKind &kind)
{
    ASSERT_FALSE(shown.isNull());
    const QImage image = shown.toImage();
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), ScreenForm(kind));
    EXPECT_EQ(wdtest::GroundAndMarkMissed(image, kind, PlanOf(kind), QPoint(300, 300)), "");
}

// A map shown in a view: laid out at its own size, drawn at it with the
// picture in the screen's form, and on screen the mark where the picture has
// it, and only there.
void ExpectMapShown(CMapView *view, const PictureKind &kind)
{
    CMapScene *scene = view->currentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isLoading());
    EXPECT_FALSE(view->loadingNotice()->isVisible());
    EXPECT_TRUE(view->thumbnail()->isVisible());
    EXPECT_EQ(scene->pictureSize(), kPast);
    ExpectShown(*scene->getMapPicture(), kPast, kind);
    QGraphicsPixmapItem *plan = nullptr;
    for (QGraphicsItem *item : scene->items())
        if ((plan = qgraphicsitem_cast<QGraphicsPixmapItem *>(item)))
            break;
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->sceneBoundingRect(), QRectF(QPointF(0, 0), QSizeF(kPast)));
    if (kind.seeThrough)
        return; // on screen it blends with the view's ground
    view->centerOn(kMarkRect.center().x(), kMarkRect.center().y());
    const QImage shot = view->viewport()->grab().toImage();
    const auto colourAt = [&](QPointF at) {
        const QPoint pixel = view->mapFromScene(at) * shot.devicePixelRatio();
        return QColor(shot.pixel(pixel));
    };
    const QPointF inside = QPointF(kMarkRect.center());
    const QColor mark = wdtest::KeptColour(kind, kMark);
    const QColor ground = wdtest::KeptColour(kind, kGround);
    EXPECT_TRUE(wdtest::NearColour(colourAt(inside), mark)) << colourAt(inside).name().toStdString();
    EXPECT_TRUE(wdtest::NearColour(colourAt(inside + QPointF(kMarkRect.width() / 2.0 + 30, 0)), ground));
    EXPECT_TRUE(wdtest::NearColour(colourAt(inside - QPointF(0, kMarkRect.height() / 2.0 + 30)), ground));
}

class OperatorPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_TRUE(m_pictures.isValid());
        ASSERT_TRUE(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword) == USER_PASSWORD_OK);
        m_window = std::make_unique<CMainWidget>(CLanguageManage::Instance());
        m_window->resize(1280, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }

    CEMapEditPage *EditorPage()
    {
        m_window->intPageBusManage();
        auto *business = m_window->findChild<CBusManagePage *>();
        if (!business)
            return nullptr;
        business->initEmapPage();
        return business->emapPage();
    }

    // The main window's e-map viewer, shown.
    static CEMapDlg *Viewer()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *viewer = qobject_cast<CEMapDlg *>(top)) {
                viewer->resize(1200, 760);
                viewer->show();
                return viewer;
            }
        }
        return nullptr;
    }

    QString Picture(const char *name) const { return m_pictures.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_pictures;
    std::unique_ptr<CMainWidget> m_window;
};

// The texts of the boxes shown since the last look, each answered with OK.
QStringList BoxesSeen()
{
    QStringList texts;
    for (const auto &box : ui::Seams().boxes)
        texts << box.text;
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers.assign(16, 1);
    return texts;
}

// Add picture on the e-map editor: browse, name, OK. The messages it gave.
QStringList AddMap(CEMapEditPage *page, const QString &picture, const QString &name)
{
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    page->setSourceDialogRunner([&](CEditMapSources &dialog) {
        ui::Seams().fileAnswers.push_back(picture);
        dialog.form()->browse->click();
        dialog.form()->mapName->setText(name);
        dialog.form()->ok->click();
        return dialog.result();
    });
    page->form()->newMapSource->click();
    return BoxesSeen();
}

// The photo of a user being added on the users page: the messages it gave;
// meanwhile the frame says it loads.
QStringList PickUserPhoto(CMainWidget &window, const QString &picture, QLabel **frame)
{
    window.intPagePersManage();
    auto *photo = ui::FindAnywhere<QLabel>(QStringLiteral("m_lbPic"));
    auto *add = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnAdd"));
    auto *edit = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnEdit_2"));
    EXPECT_TRUE(photo && add && edit);
    if (!photo || !add || !edit)
        return {QStringLiteral("no photo frame")};
    *frame = photo;
    add->click();
    photo->setPixmap(QPixmap());
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    ui::Seams().fileAnswers.push_back(picture);
    edit->click();
    // Its header is read with it: whether it is refused is told once read.
    EXPECT_TRUE(photo->pixmap().isNull());
    EXPECT_FALSE(photo->text().isEmpty());
    SettleReads();
    return BoxesSeen();
}

// Every kind, larger than a screen, in every place: the editor's
// list entry and map (the navigator open, hidden while the map loads), the
// viewer after the editor's save, the users page's photo. Then the kinds
// refused just past the most each may be, with their size and depth named,
// and nothing copied.
TEST_F(OperatorPictures, LargePicturesAreShownAndTooLargeOnesRefusedWithTheirSizeAndDepth)
{
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    CMapView *editorView = editor->mapView();
    editorView->thumbnail()->toggleButton()->click();
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    const std::vector<PictureKind> &kinds = wdtest::PictureKinds();
    for (size_t k = 0; k < kinds.size(); ++k) {
        const PictureKind &kind = kinds[k];
        SCOPED_TRACE(std::string("e-map editor, ") + kind.name);
        const QString path = Picture("kind") + QString::number(k) + QLatin1Char('.') + QLatin1String(kind.suffix);
        ASSERT_TRUE(WriteKind(kind, path));
        const int before = list->count();
        EXPECT_EQ(AddMap(editor, path, QStringLiteral("Map %1").arg(k)), QStringList());
        ASSERT_EQ(list->count(), before + 1);
        QListWidgetItem *entry = list->item(before);
        EXPECT_FALSE(entry->icon().isNull());
        list->setCurrentItem(entry);
        // Shown at once, as a map being read; its entry's icon comes with it.
        emit list->itemActivated(entry);
        CMapScene *scene = editorView->currentScene();
        ASSERT_NE(scene, nullptr);
        // Laid out at its size at once, centred; its picture comes later,
        // and the navigator with it.
        EXPECT_EQ(scene->pictureSize(), kPast);
        EXPECT_EQ(editorView->center(), QPoint(kPast.width() / 2, kPast.height() / 2));
        EXPECT_TRUE(scene->isLoading());
        EXPECT_TRUE(editorView->loadingNotice()->isVisible());
        EXPECT_FALSE(editorView->thumbnail()->isVisible());
        SettleReads();
        ExpectMapShown(editorView, kind);
        const QImage icon = entry->icon().pixmap(QSize(130, 90)).toImage();
        EXPECT_TRUE(wdtest::NearColour(icon.pixelColor(20, 20), wdtest::KeptColour(kind, kGround)));
    }

    // The viewer reads the saved maps again.
    editor->form()->saveBtn->click();
    CEMapDlg *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    SettleReads();
    QTreeWidget *tree = viewer->form()->m_structureTree;
    ASSERT_EQ(tree->topLevelItemCount(), int(kinds.size()));
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(std::string("e-map viewer, ") + kinds[k].name);
        viewer->onTreeItemClicked(tree->topLevelItem(int(k)));
        ExpectMapShown(viewer->mapView(), kinds[k]);
    }
    viewer->hide();

    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(std::string("user photo, ") + kinds[k].name);
        QLabel *frame = nullptr;
        const QString path = Picture("kind") + QString::number(k) + QLatin1Char('.') + QLatin1String(kinds[k].suffix);
        EXPECT_EQ(PickUserPhoto(*m_window, path, &frame), QStringList());
        ASSERT_NE(frame, nullptr);
        ExpectShown(frame->pixmap(), frame->size(), kinds[k]);
        EXPECT_TRUE(frame->text().isEmpty());
    }

    // Refused from the header alone, just past the most each may be.
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
    for (const char *name : {"png grey 1", "png grey+alpha 16", "png rgba 16", "png rgba 8 interlaced",
                             "png palette 8"}) {
        const PictureKind *kind = wdtest::FindPictureKind(name);
        ASSERT_NE(kind, nullptr) << name;
        const int side = SideJustPast(*kind, m_pictures.path());
        const QString file = QStringLiteral("refused%1.%2").arg(side).arg(QLatin1String(kind->suffix));
        ASSERT_TRUE(WriteKind(*kind, m_pictures.filePath(file), QSize(side, side))) << name;
        const QString size = QStringLiteral("%1 x %1").arg(side);
        const QString depth = QStringLiteral("%1-bit").arg(kind->depth);
        for (const char *place : {"e-map", "user photo"}) {
            SCOPED_TRACE(std::string(place) + ", refused " + name);
            QStringList messages;
            if (std::string(place) == "e-map") {
                const int before = list->count();
                messages = AddMap(editor, m_pictures.filePath(file), QStringLiteral("Too large"));
                EXPECT_EQ(list->count(), before);
                EXPECT_FALSE(QFileInfo::exists(maps + QLatin1Char('/') + file)) << "copied all the same";
            } else {
                QLabel *frame = nullptr;
                messages = PickUserPhoto(*m_window, m_pictures.filePath(file), &frame);
                EXPECT_TRUE(frame && frame->pixmap().isNull());
            }
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(size)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(depth)) << messages[0].toStdString();
        }
        QFile::remove(m_pictures.filePath(file));
    }
}

// Pictures of every size, down to one smaller than the view, and of the
// content that held the window's thread longest when it read them itself
// (noise and a photograph-like scene, at the largest it then read; noise in
// an XPM, whose reader takes its time over each colour, at a smaller square
// of tens of thousands of colours still), in every place: each is read off
// the window's thread, the place saying it loads meanwhile (the editor's map
// and the viewer's map laid out at its size, the users page's frame), and
// shown once read, at its own size or the frame's, in the screen's form.
TEST_F(OperatorPictures, EveryPictureIsReadOffTheWindowsThreadWhateverItsSize)
{
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    CMapView *editorView = editor->mapView();
    const struct
    {
        const char *kind;
        wdtest::Content content;
        int side; // 0 for kSmall
    } pictures[] = {
        {"png rgb 8", wdtest::Content::Flat, 0},
        {"png rgb 8", wdtest::Content::Noise, 2040},
        {"jpeg baseline 4:4:4", wdtest::Content::Photo, 2040},
        {"xpm", wdtest::Content::Noise, 256},
    };
    QStringList paths;
    for (const auto &p : pictures) {
        const PictureKind *kind = wdtest::FindPictureKind(p.kind);
        ASSERT_NE(kind, nullptr) << p.kind;
        const QSize size = p.side ? QSize(p.side, p.side) : kSmall;
        SCOPED_TRACE(std::string("e-map editor, ") + p.kind + " " + std::to_string(size.width()));
        const QString path = Picture("picture") + QString::number(paths.size()) + QLatin1Char('.')
            + QLatin1String(kind->suffix);
        ASSERT_TRUE(kind->write(path, wdtest::ContentPlan(*kind, p.content, size)));
        paths << path;
        ASSERT_EQ(AddMap(editor, path, QStringLiteral("Map %1").arg(paths.size())), QStringList());
        ASSERT_EQ(list->count(), paths.size());
        // Its entry says it loads: its picture is handed over by the event
        // loop, which has not run since.
        const QImage loading = list->item(paths.size() - 1)->icon().pixmap(QSize(130, 90)).toImage();
        EXPECT_EQ(loading.pixelColor(2, 2), QColor(0x2b, 0x34, 0x40)) << "the list's icon read at once";
        // Shown once it is read.
        SettleReads();
        emit list->itemActivated(list->item(paths.size() - 1));
        CMapScene *scene = editorView->currentScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->pictureSize(), size);
        EXPECT_TRUE(scene->isLoading()) << "read at once";
        EXPECT_TRUE(scene->getMapPicture()->isNull());
        EXPECT_TRUE(editorView->loadingNotice()->isVisible());
        SettleReads();
        EXPECT_FALSE(scene->isLoading());
        EXPECT_EQ(scene->getMapPicture()->size(), size);
        EXPECT_EQ(scene->getMapPicture()->toImage().format(), QImage::Format_RGB32);
        EXPECT_FALSE(editorView->loadingNotice()->isVisible());
    }

    // The viewer reads the saved maps again, as after a save: every map's
    // picture is still being read once it has.
    editor->form()->saveBtn->click();
    SettleReads();
    CEMapDlg *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    CMapView *viewerView = viewer->mapView();
    QTreeWidget *tree = viewer->form()->m_structureTree;
    viewer->onUpdateMap();
    ASSERT_EQ(tree->topLevelItemCount(), paths.size());
    ASSERT_EQ(viewerView->scenes().size(), paths.size());
    for (CMapScene *scene : viewerView->scenes())
        EXPECT_TRUE(scene->isLoading()) << "read at once: " << scene->pictureName().toStdString();
    viewer->onTreeItemClicked(tree->topLevelItem(0));
    EXPECT_TRUE(viewerView->loadingNotice()->isVisible());
    SettleReads();
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE("e-map viewer, " + paths[i].toStdString());
        viewer->onTreeItemClicked(tree->topLevelItem(i));
        CMapScene *scene = viewerView->currentScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getMapPicture()->size(), scene->pictureSize());
        EXPECT_FALSE(viewerView->loadingNotice()->isVisible());
    }
    viewer->hide();

    for (const QString &path : paths) {
        SCOPED_TRACE("user photo, " + path.toStdString());
        QLabel *frame = nullptr;
        // Says it loads until it is read.
        EXPECT_EQ(PickUserPhoto(*m_window, path, &frame), QStringList());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->pixmap().size(), frame->size());
        EXPECT_EQ(frame->pixmap().toImage().format(), QImage::Format_RGB32);
        EXPECT_TRUE(frame->text().isEmpty());
    }
}

// A picture whose header passes and whose data then ends or fails (a file
// cut short), of each way a PNG is decoded and of the other kinds whose
// readers hand back the part they read (a GIF too, which the readers take
// though no dialog offers it), large and small. Maps of the file
// whose pictures were cut since: the viewer, reading the file again, shows
// none of them (one picked while it loads goes when its data fails) and names
// the file whenever one is picked; the editor lists none and names each once;
// the save keeps them in the file as they were. A cut picture added in the
// editor and asked for at once: not shown while it loads, then no entry, no
// map, named; its map source kept. So
// each ends as a picture unreadable from its header does. As a user's photo:
// the frame empty once read, and one line of the diagnostic log naming it.
TEST_F(OperatorPictures, APictureWhoseDataFailsIsLeftOutAndNamedInEveryPlace)
{
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
    ASSERT_TRUE(QDir().mkpath(maps));
    const struct Cut
    {
        const char *kind;
        QSize size;
    } cuts[] = {
        {"png rgb 8", kPast},     {"png rgba 16", kPast},     {"png palette 8", kPast},
        {"png rgba 8 interlaced", kPast}, {"png rgb 8", kSmall}, {"jpeg baseline", kPast},
        {"jpeg progressive", kSmall},     {"bmp 24-bit", kPast}, {"bmp 8-bit palette", kSmall},
        {"xpm", kSmall}, {"gif", kSmall},
    };
    // The kinds the dialogs offer, and GIF, which the readers take too.
    const PictureKind gif{"gif", "gif", 8, false, false, false, 0, wdtest::kinds_detail::Gif()};
    const auto kindOf = [&gif](const Cut &cut) {
        return std::string(cut.kind) == gif.name ? &gif : wdtest::FindPictureKind(cut.kind);
    };
    // The file's name for a cut picture: its kind's ending.
    const auto cutName = [&kindOf](const char *prefix, int number, const Cut &cut) {
        return QStringLiteral("%1%2.%3").arg(QLatin1String(prefix)).arg(number).arg(
            QLatin1String(kindOf(cut)->suffix));
    };
    const auto cutPicture = [&](const Cut &cut, const QString &to) {
        const PictureKind *kind = kindOf(cut);
        if (!kind)
            return false;
        const QString whole = Picture("whole.") + QLatin1String(kind->suffix);
        const wdtest::Content content = cut.size == kSmall ? wdtest::Content::Noise : wdtest::Content::Flat;
        return kind->write(whole, wdtest::ContentPlan(*kind, content, cut.size)) && CutShort(whole, to);
    };
    const PictureKind *rgb = wdtest::FindPictureKind("png rgb 8");
    ASSERT_TRUE(WriteKind(*rgb, maps + QStringLiteral("/good.png"), QSize(300, 200)));
    constexpr int kGood = 10001;
    QMap<int, QString> cutMaps; // map id: the picture's path
    {
        CMapInfoFile file;
        file.Load(CMapInfoFile::DefaultPath());
        file.AppendImg(kGood, QStringLiteral("Good"), QStringLiteral("good.png"), QString());
        file.AppendScene(kGood);
        for (const Cut &cut : cuts) {
            const int id = kGood + 1 + cutMaps.size();
            const QString picture = cutName("cut", id, cut);
            ASSERT_TRUE(cutPicture(cut, maps + QLatin1Char('/') + picture)) << cut.kind;
            file.AppendImg(id, QString::fromLatin1(cut.kind), picture, QString());
            // A link to the good map on it.
            tinyxml2::XMLElement *link = file.Document().NewElement("IIMG");
            link->SetAttribute("id", kGood);
            link->SetAttribute("posx", 40);
            link->SetAttribute("posy", 50);
            file.AppendScene(id)->InsertEndChild(link);
            cutMaps.insert(id, QDir::toNativeSeparators(maps + QLatin1Char('/') + picture));
        }
        ASSERT_TRUE(file.Save());
    }
    QFile written(CMapInfoFile::DefaultPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray asWritten = written.readAll();
    written.close();

    // The viewer reads the file again, as after a save.
    CEMapDlg *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    BoxesSeen();
    viewer->onUpdateMap();
    CMapView *viewerView = viewer->mapView();
    QTreeWidget *tree = viewer->form()->m_structureTree;
    const auto pick = [&](int id) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, CEMapDlg::RowIdRole).toInt() == id)
                viewer->onTreeItemClicked(tree->topLevelItem(i));
    };
    const int first = cutMaps.firstKey();
    pick(first);
    ASSERT_NE(viewerView->currentScene(), nullptr);
    EXPECT_TRUE(viewerView->currentScene()->isLoading());
    SettleReads();
    EXPECT_EQ(viewerView->currentScene(), nullptr) << "a map with no picture";
    EXPECT_FALSE(viewerView->loadingNotice()->isVisible());
    QStringList told = BoxesSeen();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(cutMaps.value(first))) << told[0].toStdString();
    for (auto cut = cutMaps.cbegin(); cut != cutMaps.cend(); ++cut) {
        SCOPED_TRACE("e-map viewer, " + cut.value().toStdString());
        pick(kGood);
        ASSERT_NE(viewerView->currentScene(), nullptr);
        pick(cut.key());
        EXPECT_FALSE(viewerView->scenes().contains(cut.key()));
        EXPECT_EQ(viewerView->currentScene()->m_nMapId, kGood);
        told = BoxesSeen();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(cut.value())) << told[0].toStdString();
    }
    viewer->hide();

    // The editor lists the good map alone and names each cut picture once.
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    SettleReads();
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Good"));
    told = BoxesSeen();
    EXPECT_EQ(told.size(), cutMaps.size());
    for (const QString &path : cutMaps)
        EXPECT_EQ(told.filter(path).size(), 1) << path.toStdString();
    // Saved as it was read.
    editor->form()->saveBtn->click();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), asWritten);
    written.close();

    // Added in the editor and asked for at once: shown while it loads, and
    // when its data fails it goes, named once, the map shown before back.
    SettleReads();
    emit list->itemActivated(list->item(0));
    CMapView *editorView = editor->mapView();
    ASSERT_NE(editorView->currentScene(), nullptr);
    const int goodShown = editorView->currentScene()->m_nMapId;
    int added = 0;
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(std::string("e-map editor, added, ") + cut.kind);
        const QString file = cutName("added", ++added, cut);
        ASSERT_TRUE(cutPicture(cut, m_pictures.filePath(file)));
        ASSERT_EQ(AddMap(editor, m_pictures.filePath(file), QString::fromLatin1(cut.kind)), QStringList());
        ASSERT_EQ(list->count(), 2) << "not listed while it loads";
        auto *entry = static_cast<CMyListWidgetItem *>(list->item(1));
        const int id = CMapInfoFile::IntAttribute(entry->m_pMapSource, "id");
        emit list->itemActivated(entry);
        ASSERT_NE(editorView->currentScene(), nullptr);
        EXPECT_EQ(editorView->currentScene()->m_nMapId, id) << "not shown while it loads";
        EXPECT_TRUE(editorView->currentScene()->isLoading());
        SettleReads();
        EXPECT_EQ(list->count(), 1) << "listed all the same";
        EXPECT_EQ(editorView->currentScene()->m_nMapId, goodShown);
        EXPECT_FALSE(editorView->scenes().contains(id));
        EXPECT_FALSE(editorView->loadingNotice()->isVisible());
        told = BoxesSeen();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(maps + QLatin1Char('/') + file)))
            << told[0].toStdString();
        // Its map source stays, with no map made for it.
        EXPECT_NE(editor->document()->FindImg(id), nullptr);
        EXPECT_EQ(editor->document()->FindScene(id), nullptr);
    }

    // The photo of a user being added: the frame empty once read, one line
    // in the diagnostic log naming the file, nothing said to the operator.
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(std::string("user photo, ") + cut.kind);
        const QString file = m_pictures.filePath(cutName("photo", ++added, cut));
        ASSERT_TRUE(cutPicture(cut, file));
        const LoggedLines logged;
        QLabel *frame = nullptr;
        EXPECT_EQ(PickUserPhoto(*m_window, file, &frame), QStringList());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->pixmap().isNull());
        EXPECT_TRUE(frame->text().isEmpty());
        EXPECT_EQ(LoggedLines::Naming(QDir::toNativeSeparators(file)).size(), 1);
    }
}

// A path that names no regular file (a FIFO no one writes, a folder, a
// device, a socket), in every place, each refused as it refuses a picture it
// cannot read, and none holding the reads after it: maps of the file that
// name them are left out of the editor's list and show nothing in the
// viewer, named each time one is picked there, and the map after them is
// shown; Add picture says the picture could not be copied and copies
// nothing; the users page leaves its photo frame empty.
TEST_F(OperatorPictures, APathThatNamesNoFileIsRefusedInEveryPlaceAndHoldsNoRead)
{
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
    ASSERT_TRUE(QDir().mkpath(maps));
    const PictureKind *rgb = wdtest::FindPictureKind("png rgb 8");
    ASSERT_TRUE(WriteKind(*rgb, maps + QStringLiteral("/good.png"), kSmall));
    const std::vector<wdtest::NonFile> &nonFiles = wdtest::NonFiles();
    const auto nameOf = [](size_t row) { return QStringLiteral("nonfile%1.png").arg(row); };
    constexpr int kGood = 10001;
    {
        CMapInfoFile file;
        file.Load(CMapInfoFile::DefaultPath());
        for (size_t row = 0; row < nonFiles.size(); ++row) {
            ASSERT_TRUE(nonFiles[row].make(QFile::encodeName(maps + QLatin1Char('/') + nameOf(row)).constData()))
                << nonFiles[row].name;
            const int id = kGood + 1 + int(row);
            file.AppendImg(id, QString::fromLatin1(nonFiles[row].name), nameOf(row), QString());
            file.AppendScene(id);
        }
        file.AppendImg(kGood, QStringLiteral("Good"), QStringLiteral("good.png"), QString());
        file.AppendScene(kGood);
        ASSERT_TRUE(file.Save());
    }
    BoxesSeen();

    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    SettleReads();
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Good"));
    EXPECT_EQ(BoxesSeen(), QStringList());

    CEMapDlg *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    viewer->onUpdateMap();
    SettleReads();
    QTreeWidget *tree = viewer->form()->m_structureTree;
    const auto pick = [&](int id) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, CEMapDlg::RowIdRole).toInt() == id)
                viewer->onTreeItemClicked(tree->topLevelItem(i));
    };
    BoxesSeen();
    for (size_t row = 0; row < nonFiles.size(); ++row) {
        SCOPED_TRACE(std::string("e-map viewer, ") + nonFiles[row].name);
        pick(kGood);
        ASSERT_NE(viewer->mapView()->currentScene(), nullptr);
        EXPECT_FALSE(viewer->mapView()->currentScene()->isLoading());
        pick(kGood + 1 + int(row));
        EXPECT_FALSE(viewer->mapView()->scenes().contains(kGood + 1 + int(row)));
        EXPECT_EQ(viewer->mapView()->currentScene()->m_nMapId, kGood);
        EXPECT_EQ(BoxesSeen(),
                  QStringList{ui::TestText(QStringLiteral("Tip.The map picture %1 could not be read: there is no "
                                                          "such file, or it is not a picture. The map is kept but "
                                                          "not shown; put the picture there to show it."))
                                  .arg(QDir::toNativeSeparators(maps + QLatin1Char('/') + nameOf(row)))});
    }
    viewer->hide();

    const QStringList inMaps = QDir(maps).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (size_t row = 0; row < nonFiles.size(); ++row) {
        SCOPED_TRACE(nonFiles[row].name);
        const QString picked = Picture("picked") + QString::number(row) + QStringLiteral(".png");
        ASSERT_TRUE(nonFiles[row].make(QFile::encodeName(picked).constData()));
        EXPECT_EQ(AddMap(editor, picked, QStringLiteral("Not a file")),
                  QStringList{ui::TestText(QStringLiteral("Tip.The picture could not be copied!"))});
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(QDir(maps).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), inMaps);

        QLabel *frame = nullptr;
        EXPECT_EQ(PickUserPhoto(*m_window, picked, &frame), QStringList());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->pixmap().isNull());
        EXPECT_TRUE(frame->text().isEmpty()) << "still loading";
    }
}

// A picture read late is dropped where the place has moved on or gone: the
// users page's photo picked again, the e-map view showing another map, and
// the whole window closed while pictures are still being read.
TEST_F(OperatorPictures, APictureReadLateIsDroppedWhereThePlaceMovedOnOrWent)
{
    const PictureKind *rgb = wdtest::FindPictureKind("png rgb 8");
    ASSERT_NE(rgb, nullptr);
    ASSERT_TRUE(WriteKind(*rgb, Picture("plan.png")));
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(kMark);
    ASSERT_TRUE(small.save(Picture("small.png")));

    // The photo: a large picture, then at once a small one; the small one
    // stays.
    m_window->intPagePersManage();
    auto *photo = ui::FindAnywhere<QLabel>(QStringLiteral("m_lbPic"));
    auto *add = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnAdd"));
    auto *edit = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnEdit_2"));
    ASSERT_TRUE(photo && add && edit);
    add->click();
    ui::Seams().fileAnswers.push_back(Picture("plan.png"));
    edit->click();
    EXPECT_FALSE(photo->text().isEmpty());
    ui::Seams().fileAnswers.push_back(Picture("small.png"));
    edit->click();
    SettleReads();
    ASSERT_FALSE(photo->pixmap().isNull());
    const QImage shown = photo->pixmap().toImage();
    EXPECT_TRUE(wdtest::NearColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), kMark));
    EXPECT_TRUE(photo->text().isEmpty());

    // The e-map: a large map opened, then at once a small one; the small
    // one stays shown, without the loading notice once it is read.
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    const auto addMap = [&](const char *picture) { AddMap(editor, Picture(picture), QString::fromLatin1(picture)); };
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    addMap("small.png");
    addMap("plan.png");
    ASSERT_EQ(list->count(), 2);
    SettleReads();
    CMapView *view = editor->mapView();
    emit list->itemActivated(list->item(1));
    CMapScene *large = view->currentScene();
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(view->loadingNotice()->isVisible());
    emit list->itemActivated(list->item(0));
    CMapScene *smallMap = view->currentScene();
    EXPECT_NE(smallMap, large);
    SettleReads();
    EXPECT_EQ(view->currentScene(), smallMap);
    EXPECT_FALSE(view->loadingNotice()->isVisible());
    EXPECT_EQ(view->thumbnail()->scaleX(), 200.0 / 300);
    // The large map's picture was kept for its own scene.
    EXPECT_FALSE(large->isLoading());
    EXPECT_FALSE(large->getMapPicture()->isNull());

    // The window closed with a map's icon and a photo still being read.
    addMap("plan.png");
    ASSERT_EQ(list->count(), 3);
    m_window->intPagePersManage();
    add->click();
    ui::Seams().fileAnswers.push_back(Picture("plan.png"));
    edit->click();
    EXPECT_FALSE(photo->text().isEmpty());
    m_window->close();
    m_window.reset();
    SettleReads();
}

// The photo picked on the users page while the maps' pictures are still to
// be read (the viewer reloaded, with the editor's list too): it is read
// before every one of them not yet started.
TEST_F(OperatorPictures, TheUsersPhotoIsReadBeforeMapsStillToCome)
{
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps/");
    ASSERT_TRUE(QDir().mkpath(maps));
    // The held reader, not their size, keeps the maps' reads waiting.
    QImage large(600, 450, QImage::Format_RGB32);
    large.fill(kGround);
    QByteArray listed = "<EMAPDATA><GlobalID id=\"10005\"/><IMGINFO>";
    QByteArray scenes;
    for (int i = 1; i <= 4; ++i) {
        const QByteArray name = "large" + QByteArray::number(i) + ".png";
        ASSERT_TRUE(large.save(maps + QString::fromLatin1(name)));
        const QByteArray id = QByteArray::number(10000 + i);
        listed += "<IMG id=\"" + id + "\" name=\"Large\" image=\"" + name + "\" desc=\"\" parentid=\"0\"/>";
        scenes += "<SCENE id=\"" + id + "\"/>";
    }
    QFile info(maps + QStringLiteral("map.info"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(listed + "</IMGINFO><MAPINFO>" + scenes + "</MAPINFO></EMAPDATA>");
    info.close();
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(kMark);
    ASSERT_TRUE(photo.save(Picture("photo.png")));

    struct Row
    {
        const char *name;
        std::function<void()> pending;
    };
    const Row rows[] = {
        {"the viewer reloaded", [] { Viewer()->onUpdateMap(); }},
        {"the viewer reloaded and the editor's list made",
         [this] {
             Viewer()->onUpdateMap();
             ASSERT_NE(EditorPage(), nullptr);
         }},
    };
    m_window->intPagePersManage();
    auto *frame = ui::FindAnywhere<QLabel>(QStringLiteral("m_lbPic"));
    auto *add = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnAdd"));
    auto *edit = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnEdit_2"));
    ASSERT_TRUE(frame && add && edit);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SettleReads();
        wdtest::PictureReadOrder order;
        row.pending();
        m_window->intPagePersManage();
        add->click();
        frame->setPixmap(QPixmap());
        ui::Seams().fileAnswers.push_back(Picture("photo.png"));
        edit->click();
        const wdtest::PictureReadOrder::Wanted asked = order.Of(QStringLiteral("photo.png"));
        ASSERT_TRUE(asked.found);
        ASSERT_GE(asked.notStarted, 3) << "too few reads pending for the row to tell";
        order.Release();
        SettleReads();
        const wdtest::PictureReadOrder::Wanted read = order.Of(QStringLiteral("photo.png"));
        EXPECT_TRUE(read.ended);
        EXPECT_EQ(read.endedBefore, QStringList());
        ASSERT_FALSE(frame->pixmap().isNull());
        const QImage shown = frame->pixmap().toImage();
        EXPECT_TRUE(wdtest::NearColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), kMark));
    }
}

// A picture is opened once for its place, off the window's thread, its
// header read with its data: the photo picked on the users page, shown or
// refused from that one read; the editor's list entry of a map; the picture
// Add picture checks before it copies it.
TEST_F(OperatorPictures, APictureIsOpenedOnceForItsPlaceAndNeverOnTheWindowsThread)
{
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(kMark);
    ASSERT_TRUE(photo.save(Picture("photo.png")));
    const PictureKind *grey = wdtest::FindPictureKind("png grey 1");
    ASSERT_NE(grey, nullptr);
    const int side = SideJustPast(*grey, m_pictures.path());
    ASSERT_TRUE(WriteKind(*grey, Picture("refused.png"), QSize(side, side)));
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps/");
    ASSERT_TRUE(QDir().mkpath(maps));
    ASSERT_TRUE(photo.save(maps + QStringLiteral("plan.png")));
    QFile info(maps + QStringLiteral("map.info"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("<EMAPDATA><GlobalID id=\"10002\"/><IMGINFO><IMG id=\"10001\" name=\"Plan\" image=\"plan.png\" "
               "desc=\"\" parentid=\"0\"/></IMGINFO><MAPINFO></MAPINFO></EMAPDATA>");
    info.close();

    struct Opens
    {
        std::mutex mutex;
        QStringList all;
        QStringList onWindowsThread;
    };
    auto opens = std::make_shared<Opens>();
    QThread *const windows = QThread::currentThread();
    OperatorPicture::detail::WatchOpens([opens, windows](const QString &path) {
        std::lock_guard<std::mutex> lock(opens->mutex);
        opens->all << path;
        if (QThread::currentThread() == windows)
            opens->onWindowsThread << path;
    });
    struct Row
    {
        const char *name;
        QString file;
        // Makes the place and waits for its reads.
        std::function<void()> place;
    };
    const auto pick = [this](const QString &file, bool refused) {
        QLabel *frame = nullptr;
        const QStringList messages = PickUserPhoto(*m_window, file, &frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(messages.size(), refused ? 1 : 0);
        EXPECT_EQ(frame->pixmap().isNull(), refused);
    };
    const Row rows[] = {
        {"a photo shown", Picture("photo.png"), [&] { pick(Picture("photo.png"), false); }},
        {"a photo refused as too large", Picture("refused.png"), [&] { pick(Picture("refused.png"), true); }},
        {"the editor's list entry", maps + QStringLiteral("plan.png"),
         [this] {
             CEMapEditPage *editor = EditorPage();
             ASSERT_NE(editor, nullptr);
             SettleReads();
             EXPECT_EQ(editor->form()->mapSourceList->count(), 1);
         }},
        {"Add picture refusing one as too large", Picture("refused.png"),
         [this] {
             CEMapEditPage *editor = EditorPage();
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(AddMap(editor, Picture("refused.png"), QStringLiteral("Refused")).size(), 1);
             SettleReads();
             EXPECT_EQ(editor->form()->mapSourceList->count(), 1);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SettleReads();
        {
            std::lock_guard<std::mutex> lock(opens->mutex);
            opens->all.clear();
            opens->onWindowsThread.clear();
        }
        row.place();
        std::lock_guard<std::mutex> lock(opens->mutex);
        EXPECT_EQ(opens->all.filter(QFileInfo(row.file).fileName()), QStringList{row.file});
        EXPECT_EQ(opens->onWindowsThread, QStringList());
    }
    OperatorPicture::detail::WatchOpens({});
}

// The reader held inside the read of a map past the size a map keeps (a
// photograph), in its decode and then in its scale to the kept size: Qt's
// global pool has a thread free for the window, which paints a picture Qt
// scales in pieces on that pool (a label fitting a large photograph to
// itself) and the main window; then the map is shown. On one processor
// (WD_TEST_ONE_PROCESSOR, as ctest runs it once more) the pool has one
// thread, and a reader on it would hold the window until its read ended.
TEST_F(OperatorPictures, TheWindowPaintsWhileTheReaderIsInsideARead)
{
    if (qEnvironmentVariableIsSet("WD_TEST_ONE_PROCESSOR")) {
        ASSERT_EQ(QThread::idealThreadCount(), 1);
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    const PictureKind *kind = wdtest::FindPictureKind("jpeg baseline");
    ASSERT_NE(kind, nullptr);
    // Just past the pixels a map keeps: read at 8/8 and scaled after.
    const QSize size(6000, 5600);
    ASSERT_LT(OperatorPicture::KeptSize(size).width(), size.width());
    const QString path = Picture("large.jpg");
    ASSERT_TRUE(kind->write(path, wdtest::ContentPlan(*kind, wdtest::Content::Photo, size)));
    // Large enough that Qt scales it in pieces: more than one 2^16 pixels.
    QImage photo(2048, 1536, QImage::Format_RGB32);
    photo.fill(kGround);
    {
        QPainter painter(&photo);
        painter.fillRect(QRect(0, 0, 1024, 1536), kMark);
    }
    enum class Inside
    {
        Decode,
        Scale,
    };
    for (const Inside inside : {Inside::Decode, Inside::Scale}) {
        SCOPED_TRACE(inside == Inside::Decode ? "held inside its decode" : "held inside its scale to the kept size");
        // A map of its own each row, its list entry read first.
        const QString name = QStringLiteral("large%1.jpg").arg(list->count());
        ASSERT_TRUE(QFile::copy(path, m_pictures.filePath(name)));
        ASSERT_EQ(AddMap(editor, m_pictures.filePath(name), name), QStringList());
        SettleReads();
        wdtest::PictureReadOrder order;
        // The scale's first band: the reader waits there until let on.
        struct Hold
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool inside = false;
            bool letOn = false;
        };
        auto hold = std::make_shared<Hold>();
        if (inside == Inside::Decode) {
            order.HoldInside(name);
        } else {
            OperatorPicture::detail::WatchSteps([hold](OperatorPicture::detail::Step step) {
                if (step != OperatorPicture::detail::Step::Scale)
                    return;
                std::unique_lock<std::mutex> lock(hold->mutex);
                hold->inside = true;
                hold->changed.notify_all();
                hold->changed.wait(lock, [&hold] { return hold->letOn; });
            });
        }
        emit list->itemActivated(list->item(list->count() - 1));
        bool held = false;
        if (inside == Inside::Decode) {
            held = order.WaitInside(name);
        } else {
            order.LetReadsStart();
            std::unique_lock<std::mutex> lock(hold->mutex);
            held = hold->changed.wait_for(lock, std::chrono::minutes(2), [&hold] { return hold->inside; });
        }
        EXPECT_TRUE(held);
        // Nothing on the pool: the reader holds none of its threads (a bound
        // far past any piece of the window's own work).
        const bool free = pool->waitForDone(120000);
        EXPECT_TRUE(free) << pool->activeThreadCount() << " of the pool's " << pool->maxThreadCount()
                          << " threads still busy while the reader is held";
        if (held && free) {
            QLabel label;
            label.setScaledContents(true);
            label.setPixmap(QPixmap::fromImage(photo));
            label.resize(700, 500);
            ASSERT_TRUE(ui::ShowAt(label));
            label.repaint();
            const QImage painted = label.grab().toImage();
            EXPECT_EQ(painted.pixelColor(100, 250), kMark);
            EXPECT_EQ(painted.pixelColor(600, 250), kGround);
            m_window->repaint();
        }
        {
            std::lock_guard<std::mutex> lock(hold->mutex);
            hold->letOn = true;
        }
        hold->changed.notify_all();
        order.Release();
        SettleReads();
        OperatorPicture::detail::WatchSteps({});
        CMapScene *scene = editor->mapView()->currentScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_FALSE(scene->isLoading());
        EXPECT_EQ(scene->pictureName(), name);
        EXPECT_EQ(scene->getMapPicture()->size(), OperatorPicture::KeptSize(size));
    }
}

} // namespace
