// Every place in the main window where an operator picks a picture file,
// given pictures larger than Qt reads whole by default, of every colour type
// and depth: the e-map editor's Add picture and the photo of a user on the
// users page. A large picture is shown (a map at its own size, its places
// kept), read off the window's thread while the place says it loads; one
// whose read would cost too much is refused with its size and depth named,
// and nothing is taken. A picture read late for a place that has moved on or
// gone is dropped.

#include "AppTree.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "EMapEditPage.h"
#include "EditMapSources.h"
#include "EventWait.h"
#include "ListWidgetWithDrag.h"
#include "MainWidget.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyApplication.h"
#include "OperatorPicture.h"
#include "PictureButton.h"
#include "PngFile.h"
#include "Thumbnail.h"
#include "ui_EditMapSources.h"
#include "ui_EMapEditPage.h"
#include "UiHarness.h"

#include <QDir>
#include <QGraphicsPixmapItem>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

const QColor kGround(236, 232, 222);
const QColor kMark(200, 30, 40);
// The mark drawn on the large plans, in the picture's own pixels.
const QRect kMarkRect(4800, 4000, 400, 300);

// A floor plan past Qt's default limit (5793 x 5793 pixels and up decode
// over 128 MiB), flat but for one mark, so that the file stays small.
bool WritePlan(const QString &path, const char *format)
{
    QImage plan(6000, 6000, QImage::Format_RGB32);
    plan.fill(kGround);
    QPainter(&plan).fillRect(kMarkRect, kMark);
    return QImageWriter(path, format).write(plan);
}

// A one-bit scan of 13000 x 12000 pixels: small on disk and in memory, but
// more pixels than any picture the program reads.
bool WriteHugeScan(const QString &path)
{
    QImage scan(13000, 12000, QImage::Format_Mono);
    scan.fill(1);
    return QImageWriter(path, "png").write(scan);
}

// The plan as a PNG of that colour type and depth, as other programs write
// them.
bool WritePlanPng(const QString &path, int side, int colourType, int depth, bool interlaced)
{
    wdtest::PngPlan plan;
    plan.width = plan.height = side;
    plan.colourType = colourType;
    plan.depth = depth;
    plan.interlaced = interlaced;
    plan.ground = kGround;
    plan.mark = kMark;
    plan.markRect = kMarkRect;
    return wdtest::WritePng(path, plan);
}

QColor Grey(const QColor &colour)
{
    const int grey = qGray(colour.rgb());
    return QColor(grey, grey, grey);
}

// Runs the window's events until no picture is left to read and what was
// read has been handed over.
void SettleReads()
{
    ASSERT_TRUE(wdtest::RunEventsUntil([] { return OperatorPicture::ReadsPending() == 0; }, 600000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class OperatorPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StageSdk());
        ASSERT_TRUE(InstallAdmin());
        ASSERT_TRUE(m_pictures.isValid());
        ASSERT_TRUE(WritePlan(m_pictures.filePath(QStringLiteral("plan.png")), "png"));
        ASSERT_TRUE(WritePlan(m_pictures.filePath(QStringLiteral("plan.jpg")), "jpg"));
        ASSERT_TRUE(WriteHugeScan(m_pictures.filePath(QStringLiteral("scan.png"))));
        const struct
        {
            const char *name;
            int side;
            int colourType;
            int depth;
            bool interlaced;
        } pngs[] = {
            {"ga8.png", 6000, wdtest::kPngGreyAlpha, 8, false},
            {"pal8.png", 6000, wdtest::kPngPalette, 8, false},
            {"grey16.png", 6000, wdtest::kPngGrey, 16, false},
            {"ga16.png", 6000, wdtest::kPngGreyAlpha, 16, false},
            {"rgba16.png", 12000, wdtest::kPngRgba, 16, false},
            {"interlaced.png", 10000, wdtest::kPngRgba, 8, true},
        };
        for (const auto &png : pngs)
            ASSERT_TRUE(WritePlanPng(m_pictures.filePath(QString::fromLatin1(png.name)), png.side, png.colourType,
                                     png.depth, png.interlaced))
                << png.name;
        QImage small(300, 200, QImage::Format_RGB32);
        small.fill(kMark);
        ASSERT_TRUE(small.save(m_pictures.filePath(QStringLiteral("small.png"))));
        ASSERT_EQ(CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), kAdminPassword), USER_PASSWORD_OK);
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

    QTemporaryDir m_pictures;
    std::unique_ptr<CMainWidget> m_window;
};

// What the operator saw after picking one picture in one place.
struct Outcome
{
    bool shown = false;
    QStringList messages;
};

// How a picture's colours look once read.
struct Colours
{
    QColor ground = kGround;
    QColor mark = kMark;
};

bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

// Add picture on the e-map editor: browse, name, OK; then the map shown from
// its list entry. Shown means listed with the picture as its icon, and drawn
// at its own size with the mark where the picture has it; meanwhile the view
// says that it loads.
Outcome AddMapPicture(CEMapEditPage *page, const QString &picture, const QString &name,
                      const Colours &colours = Colours())
{
    Outcome seen;
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    CListWidgetWithDrag *list = page->form()->mapSourceList;
    const int before = list->count();
    page->setSourceDialogRunner([&](CEditMapSources &dialog) {
        ui::Seams().fileAnswers.push_back(picture);
        dialog.form()->browse->click();
        dialog.form()->mapName->setText(name);
        dialog.form()->ok->click();
        return dialog.result();
    });
    page->form()->newMapSource->click();
    for (const auto &box : ui::Seams().boxes)
        seen.messages << box.text;
    if (list->count() != before + 1)
        return seen;
    QListWidgetItem *entry = list->item(before);
    EXPECT_FALSE(entry->icon().isNull());
    list->setCurrentItem(entry);
    emit list->itemActivated(entry);
    CMapView *view = page->mapView();
    CMapScene *scene = view->currentScene();
    if (!scene)
        return seen;
    EXPECT_EQ(scene->pictureSize(), QSize(6000, 6000));
    EXPECT_EQ(view->center(), QPoint(3000, 3000));
    // Laid out at its size at once; its picture comes later.
    EXPECT_TRUE(scene->isLoading());
    EXPECT_TRUE(view->loadingNotice()->isVisible());
    SettleReads();
    EXPECT_FALSE(scene->isLoading());
    EXPECT_FALSE(view->loadingNotice()->isVisible());
    const QImage icon = entry->icon().pixmap(QSize(130, 90)).toImage();
    EXPECT_TRUE(Near(icon.pixelColor(icon.width() / 2, icon.height() / 2), colours.ground));
    QGraphicsPixmapItem *plan = nullptr;
    for (QGraphicsItem *item : scene->items())
        if ((plan = qgraphicsitem_cast<QGraphicsPixmapItem *>(item)))
            break;
    EXPECT_NE(plan, nullptr);
    if (plan) {
        EXPECT_EQ(plan->sceneBoundingRect(), QRectF(0, 0, 6000, 6000));
    }
    // The mark is on screen where the picture has it, and only there.
    view->centerOn(kMarkRect.center().x(), kMarkRect.center().y());
    const QImage shot = view->viewport()->grab().toImage();
    const auto colourAt = [&](QPointF at) {
        const QPoint pixel = view->mapFromScene(at) * shot.devicePixelRatio();
        return QColor(shot.pixel(pixel));
    };
    const QPointF inside = QPointF(kMarkRect.center());
    EXPECT_TRUE(Near(colourAt(inside), colours.mark)) << colourAt(inside).name().toStdString();
    EXPECT_TRUE(Near(colourAt(inside + QPointF(kMarkRect.width() / 2.0 + 30, 0)), colours.ground));
    EXPECT_TRUE(Near(colourAt(inside - QPointF(0, kMarkRect.height() / 2.0 + 30)), colours.ground));
    seen.shown = true;
    return seen;
}

// The photo of a user being added on the users page; every picture here is
// large, and read later.
Outcome PickUserPhoto(CMainWidget &window, const QString &picture)
{
    Outcome seen;
    window.intPagePersManage();
    auto *photo = ui::FindAnywhere<QLabel>(QStringLiteral("m_lbPic"));
    auto *add = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnAdd"));
    auto *edit = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnEdit_2"));
    EXPECT_TRUE(photo && add && edit);
    if (!photo || !add || !edit)
        return seen;
    add->click();
    photo->setPixmap(QPixmap());
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    ui::Seams().fileAnswers.push_back(picture);
    edit->click();
    for (const auto &box : ui::Seams().boxes)
        seen.messages << box.text;
    // A large picture is read later; the frame says so meanwhile.
    if (seen.messages.isEmpty()) {
        EXPECT_TRUE(photo->pixmap().isNull());
        EXPECT_FALSE(photo->text().isEmpty());
    }
    SettleReads();
    const QPixmap shown = photo->pixmap();
    seen.shown = !shown.isNull() && shown.size() == photo->size();
    return seen;
}

TEST_F(OperatorPictures, LargePicturesAreShownAndTooLargeOnesRefusedWithTheirSizeAndDepth)
{
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
    const Colours grey{Grey(kGround), Grey(kMark)};
    // Refused: what the message names besides the size.
    struct Case
    {
        const char *picture;
        Colours colours;
        const char *refusedSize;
        const char *refusedDepth;
    };
    const Case cases[] = {
        {"plan.png", {}, nullptr, nullptr},
        {"plan.jpg", {}, nullptr, nullptr},
        {"ga8.png", grey, nullptr, nullptr},
        {"pal8.png", {}, nullptr, nullptr},
        {"grey16.png", grey, nullptr, nullptr},
        {"scan.png", {}, "13000 x 12000", "1-bit"},
        {"ga16.png", {}, "6000 x 6000", "16-bit"},
        {"rgba16.png", {}, "12000 x 12000", "16-bit"},
        // Interlaced: decoded whole before it is scaled.
        {"interlaced.png", {}, "10000 x 10000", "8-bit"},
    };
    int maps_added = 0;
    for (const char *place : {"e-map", "user photo"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(place) + ", " + c.picture);
            const QString path = m_pictures.filePath(QString::fromLatin1(c.picture));
            const bool emap = std::string(place) == "e-map";
            const Outcome seen = emap
                ? AddMapPicture(editor, path, QStringLiteral("Map %1").arg(++maps_added), c.colours)
                : PickUserPhoto(*m_window, path);
            EXPECT_EQ(seen.shown, c.refusedSize == nullptr);
            if (!c.refusedSize) {
                EXPECT_EQ(seen.messages, QStringList());
                continue;
            }
            EXPECT_EQ(seen.messages.size(), 1);
            if (!seen.messages.isEmpty()) {
                EXPECT_TRUE(seen.messages[0].contains(QLatin1String(c.refusedSize))) << seen.messages[0].toStdString();
                EXPECT_TRUE(seen.messages[0].contains(QLatin1String(c.refusedDepth))) << seen.messages[0].toStdString();
            }
            if (emap) {
                EXPECT_FALSE(QFileInfo::exists(maps + QLatin1Char('/') + QLatin1String(c.picture)))
                    << "copied all the same";
            }
        }
    }
}

// A picture read late is dropped where the place has moved on or gone: the
// users page's photo picked again, the e-map view showing another map, and
// the whole window closed while pictures are still being read.
TEST_F(OperatorPictures, APictureReadLateIsDroppedWhereThePlaceMovedOnOrWent)
{
    // The photo: a large picture, then at once a small one; the small one
    // stays.
    m_window->intPagePersManage();
    auto *photo = ui::FindAnywhere<QLabel>(QStringLiteral("m_lbPic"));
    auto *add = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnAdd"));
    auto *edit = ui::FindAnywhere<QAbstractButton>(QStringLiteral("m_btnEdit_2"));
    ASSERT_TRUE(photo && add && edit);
    add->click();
    ui::Seams().fileAnswers.push_back(m_pictures.filePath(QStringLiteral("plan.png")));
    edit->click();
    EXPECT_FALSE(photo->text().isEmpty());
    ui::Seams().fileAnswers.push_back(m_pictures.filePath(QStringLiteral("small.png")));
    edit->click();
    SettleReads();
    ASSERT_FALSE(photo->pixmap().isNull());
    const QImage shown = photo->pixmap().toImage();
    EXPECT_TRUE(Near(shown.pixelColor(shown.width() / 2, shown.height() / 2), kMark));
    EXPECT_TRUE(photo->text().isEmpty());

    // The e-map: a large map opened, then at once a small one; the small
    // one stays shown, without the loading notice.
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    const auto addMap = [&](const char *picture) {
        editor->setSourceDialogRunner([&](CEditMapSources &dialog) {
            ui::Seams().fileAnswers.push_back(m_pictures.filePath(QString::fromLatin1(picture)));
            dialog.form()->browse->click();
            dialog.form()->mapName->setText(QString::fromLatin1(picture));
            dialog.form()->ok->click();
            return dialog.result();
        });
        editor->form()->newMapSource->click();
    };
    CListWidgetWithDrag *list = editor->form()->mapSourceList;
    addMap("small.png");
    addMap("plan.png");
    ASSERT_EQ(list->count(), 2);
    CMapView *view = editor->mapView();
    emit list->itemActivated(list->item(1));
    CMapScene *large = view->currentScene();
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(view->loadingNotice()->isVisible());
    emit list->itemActivated(list->item(0));
    CMapScene *small = view->currentScene();
    EXPECT_NE(small, large);
    EXPECT_FALSE(view->loadingNotice()->isVisible());
    SettleReads();
    EXPECT_EQ(view->currentScene(), small);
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
    ui::Seams().fileAnswers.push_back(m_pictures.filePath(QStringLiteral("plan.png")));
    edit->click();
    EXPECT_FALSE(photo->text().isEmpty());
    m_window->close();
    m_window.reset();
    SettleReads();
}

} // namespace
