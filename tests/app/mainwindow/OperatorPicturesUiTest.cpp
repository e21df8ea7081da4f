// Every place in the main window where an operator picks a picture file,
// given pictures larger than Qt reads whole by default: the e-map editor's
// Add picture and the photo of a user on the users page. A large picture is
// shown (a map at its own size, its places kept); one too large to read is
// refused with its size named, and nothing is taken.

#include "AppTree.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "EMapEditPage.h"
#include "EMapEditPageForm.h"
#include "EditMapSources.h"
#include "EditMapSourcesForm.h"
#include "ListWidgetWithDrag.h"
#include "MainWidget.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyApplication.h"
#include "PictureButton.h"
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

// Add picture on the e-map editor: browse, name, OK; then the map shown from
// its list entry. Shown means listed, and drawn at its own size with the mark
// where the picture has it.
Outcome AddMapPicture(CEMapEditPage *page, const QString &picture, const QString &name)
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
    QGraphicsPixmapItem *plan = nullptr;
    for (QGraphicsItem *item : scene->items())
        if ((plan = qgraphicsitem_cast<QGraphicsPixmapItem *>(item)))
            break;
    EXPECT_NE(plan, nullptr);
    if (plan)
        EXPECT_EQ(plan->sceneBoundingRect(), QRectF(0, 0, 6000, 6000));
    // The mark is on screen where the picture has it, and only there.
    view->centerOn(kMarkRect.center().x(), kMarkRect.center().y());
    const QImage shot = view->viewport()->grab().toImage();
    const auto colourAt = [&](QPointF at) {
        const QPoint pixel = view->mapFromScene(at) * shot.devicePixelRatio();
        return QColor(shot.pixel(pixel));
    };
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
            && std::abs(a.blue() - b.blue()) < 24;
    };
    const QPointF inside = QPointF(kMarkRect.center());
    EXPECT_TRUE(near(colourAt(inside), kMark)) << colourAt(inside).name().toStdString();
    EXPECT_TRUE(near(colourAt(inside + QPointF(kMarkRect.width() / 2.0 + 30, 0)), kGround));
    EXPECT_TRUE(near(colourAt(inside - QPointF(0, kMarkRect.height() / 2.0 + 30)), kGround));
    seen.shown = true;
    return seen;
}

// The photo of a user being added on the users page.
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
    const QPixmap shown = photo->pixmap();
    seen.shown = !shown.isNull() && shown.size() == photo->size();
    return seen;
}

TEST_F(OperatorPictures, LargePicturesAreShownAndTooLargeOnesRefusedWithTheirSize)
{
    CEMapEditPage *editor = EditorPage();
    ASSERT_NE(editor, nullptr);
    const QString maps = CDataCenter::Instance()->m_userDir + QStringLiteral("/maps");
    struct Case
    {
        const char *place;
        const char *picture;
        bool shown;
    };
    const Case cases[] = {
        {"e-map", "plan.png", true},       {"e-map", "plan.jpg", true},       {"e-map", "scan.png", false},
        {"user photo", "plan.png", true},  {"user photo", "plan.jpg", true},  {"user photo", "scan.png", false},
    };
    int maps_added = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.place) + ", " + c.picture);
        const QString path = m_pictures.filePath(QString::fromLatin1(c.picture));
        const bool emap = std::string(c.place) == "e-map";
        const Outcome seen = emap ? AddMapPicture(editor, path, QStringLiteral("Map %1").arg(++maps_added))
                                  : PickUserPhoto(*m_window, path);
        EXPECT_EQ(seen.shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(seen.messages, QStringList());
            continue;
        }
        EXPECT_EQ(seen.messages.size(), 1);
        if (!seen.messages.isEmpty())
            EXPECT_TRUE(seen.messages[0].contains(QStringLiteral("13000 x 12000"))) << seen.messages[0].toStdString();
        if (emap)
            EXPECT_FALSE(QFileInfo::exists(maps + QStringLiteral("/scan.png"))) << "copied all the same";
    }
}

} // namespace
