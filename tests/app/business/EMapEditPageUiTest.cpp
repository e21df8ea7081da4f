// The e-map editor page over a real store, a real device tree and real
// pictures in a temporary user folder, offscreen. The platform has no drag and
// drop: each drop is built by its source's own code (the device tree's model,
// the map-source list's drag) and handed to the view.

#include "AtomicFile.h"
#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "DeviceTreeRows.h"
#include "EMapDlg.h"
#include "EventWait.h"
#include "EMapEditPage.h"
#include "EditMapSources.h"
#include "EMapTestStore.h"
#include "FixedText.h"
#include "InitLanguage.h"
#include "GlobalAppData.h"
#include "ListWidgetWithDrag.h"
#include "MapInfoFile.h"
#include "MapLabelItem.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyFilterTreeView.h"
#include "MyListWidgetItem.h"
#include "MyMimeData.h"
#include "OperatorPicture.h"
#include "PictureButton.h"
#include "PictureReadOrder.h"
#include "ui_EditMapSources.h"
#include "ui_EMapDlg.h"
#include "ui_EMapEditPage.h"
#include "SpoiltPlace.h"
#include "UiHarness.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tinyxml2.h>

namespace emap_edit_test {

using emaptest::T;

using tinyxml2::XMLElement;

using emaptest::kGate;
using emaptest::kYard;

class EMapEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pictures.isValid());
        CDataCenter *store = CDataCenter::Instance();
        ASSERT_TRUE(store->SetUser(QStringLiteral("admin")));
        ASSERT_TRUE(QDir().mkpath(store->m_userDir));
        emaptest::StoreSite();
        ASSERT_TRUE(emaptest::StoreMapDevices({kGate, kYard}));
        Plan(QStringLiteral("plan1.png"), 400, 300);
        Plan(QStringLiteral("plan2.jpg"), 500, 400);
    }

    QString Plan(const QString &relative, int width, int height)
    {
        const QString path = m_pictures.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage plan(width, height, QImage::Format_RGB32);
        plan.fill(QColor(90, 110, 80));
        EXPECT_TRUE(plan.save(path));
        return path;
    }

    static QString Maps() { return CDataCenter::Instance()->m_userDir + QStringLiteral("/maps"); }

    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void MakePage()
    {
        m_page = std::make_unique<CEMapEditPage>();
        m_page->resize(900, 700);
        ASSERT_TRUE(ui::ShowAt(*m_page, 0, 0));
    }

    // A new page over an empty maps folder, with Floor 1 (plan1.png) added.
    void StartWithFloor1()
    {
        m_page.reset();
        ASSERT_TRUE(QDir(Maps()).removeRecursively());
        MakePage();
        AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    }

    // Adds a map source the way the operator does: browse, name, OK.
    // Returns the dialog's result.
    int AddMap(const QString &picture, const QString &name, const QString &desc = QString())
    {
        int result = -1;
        m_page->setSourceDialogRunner([&](CEditMapSources &dialog) {
            ui::Seams().fileAnswers.push_back(picture);
            dialog.form()->browse->click();
            dialog.form()->mapName->setText(name);
            dialog.form()->description->setPlainText(desc);
            dialog.form()->ok->click();
            result = dialog.result();
            return result;
        });
        m_page->form()->newMapSource->click();
        return result;
    }

    CListWidgetWithDrag *List() const { return m_page->form()->mapSourceList; }
    CMapView *View() const { return m_page->mapView(); }

    // Shows an entry once its picture is read, as the operator can.
    void ShowEntry(int row)
    {
        ASSERT_TRUE(emaptest::PicturesRead());
        List()->setCurrentRow(row);
        emit List()->itemActivated(List()->item(row));
    }

    QModelIndex TreeRow(int kind, int id, int channel = 0, int type = 0) const
    {
        return wdtest::DeviceTreeRow(*m_page->form()->m_deviceTreeView->model(), kind, id, channel, type);
    }

    bool DropRow(const QModelIndex &row, QPointF at)
    {
        CMyFilterTreeView *tree = m_page->form()->m_deviceTreeView;
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({row}));
        return View()->takeDrop(data.get(), tree, View()->mapFromScene(at));
    }

    // Drags an entry of the map-source list onto the view with the list's own
    // drag code, once its picture is read (or at once).
    bool DropEntry(int row, QPointF at, bool onceRead = true)
    {
        if (onceRead && !emaptest::PicturesRead())
            return false;
        bool taken = false;
        List()->setCurrentRow(row);
        List()->setDragRunner([&](QDrag &drag) {
            taken = View()->takeDrop(drag.mimeData(), List(), View()->mapFromScene(at));
        });
        List()->startDrag();
        List()->setDragRunner(nullptr);
        return taken;
    }

    // The view shows that map, read, and the name field names it.
    void ExpectShown(int map, const QString &name) const
    {
        ASSERT_NE(View()->currentScene(), nullptr);
        EXPECT_EQ(View()->currentScene()->m_nMapId, map);
        EXPECT_FALSE(View()->currentScene()->isLoading());
        EXPECT_FALSE(View()->loadingNotice()->isVisible());
        EXPECT_EQ(m_page->form()->m_leMapName->text(), name);
    }

    CMapLabelItem *HotSpot(int key) const
    {
        return static_cast<CMapLabelItem *>(View()->currentScene()->getItems()->value(key));
    }

    void ClickHotSpot(CMapLabelItem *item)
    {
        View()->centerOn(item->pos().x(), item->pos().y());
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->mapFromScene(item->pos()) + QPoint(0, -8));
    }

    QTemporaryDir m_pictures;
    std::unique_ptr<CEMapEditPage> m_page;
};

TEST_F(EMapEdit, FirstUseToASavedFile)
{
    QDir(Maps()).removeRecursively();
    MakePage();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(View()->currentScene(), nullptr);
    EXPECT_FALSE(m_page->isMapChanged());

    EXPECT_EQ(AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"),
                     QStringLiteral("Ground floor")),
              QDialog::Accepted);
    EXPECT_EQ(AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("二楼")), QDialog::Accepted);
    ASSERT_EQ(List()->count(), 2);
    // A change once their pictures are read.
    ASSERT_TRUE(emaptest::PicturesRead());
    EXPECT_TRUE(m_page->isMapChanged());
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("Floor 1"));
    EXPECT_EQ(List()->item(0)->toolTip(), QStringLiteral("Ground floor"));
    EXPECT_EQ(List()->item(0)->sizeHint(), QSize(130, 110));
    EXPECT_TRUE(QFile::exists(Maps() + QStringLiteral("/plan1.png")));

    ShowEntry(0);
    EXPECT_EQ(m_page->form()->m_leMapName->text(), QStringLiteral("Floor 1"));
    EXPECT_TRUE(DropRow(TreeRow(2, kGate, 1, 1), QPointF(100, 80)));
    EXPECT_TRUE(DropRow(TreeRow(2, kGate, 0, 0), QPointF(200, 80)));
    EXPECT_TRUE(DropRow(TreeRow(1, kYard), QPointF(300, 80)));
    EXPECT_TRUE(DropEntry(1, QPointF(100, 200)));
    // The entry stays listed; the same link again adds nothing.
    EXPECT_EQ(List()->count(), 2);
    EXPECT_TRUE(DropEntry(1, QPointF(150, 220)));
    EXPECT_EQ(View()->currentScene()->getItems()->size(), 4);

    // The camera is dragged to the left of the picture.
    CMapLabelItem *camera = HotSpot(kGate * 1024 + 512 + 1);
    ASSERT_NE(camera, nullptr);
    View()->centerOn(100, 80);
    const QPoint from = View()->mapFromScene(camera->pos()) + QPoint(0, -8);
    QTest::mousePress(View()->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(View()->viewport(), from + QPoint(-150, 10));
    QTest::mouseRelease(View()->viewport(), Qt::LeftButton, {}, from + QPoint(-150, 10));

    QSignalSpy updated(m_page.get(), &CEMapEditPage::sig_updateMap);
    m_page->form()->saveBtn->click();
    EXPECT_EQ(updated.size(), 1);
    EXPECT_FALSE(m_page->isMapChanged());
    const QByteArray expected =
        QStringLiteral("<EMAPDATA>\n"
                       "    <GlobalID id=\"10002\"/>\n"
                       "    <IMGINFO>\n"
                       "        <IMG id=\"10001\" name=\"Floor 1\" image=\"plan1.png\" desc=\"Ground floor\" parentid=\"0\"/>\n"
                       "        <IMG id=\"10002\" name=\"二楼\" image=\"plan2.jpg\" desc=\"\" parentid=\"0\"/>\n"
                       "    </IMGINFO>\n"
                       "    <MAPINFO>\n"
                       "        <SCENE id=\"10001\">\n"
                       "            <IDEV id=\"7\" channel=\"1\" channelType=\"1\" posx=\"-50\" posy=\"90\"/>\n"
                       "            <IDEV id=\"7\" channel=\"0\" channelType=\"0\" posx=\"200\" posy=\"80\"/>\n"
                       "            <IDEV id=\"9\" channel=\"0\" channelType=\"1\" posx=\"300\" posy=\"80\"/>\n"
                       "            <IIMG id=\"10002\" posx=\"100\" posy=\"200\" name=\"二楼\"/>\n"
                       "        </SCENE>\n"
                       "    </MAPINFO>\n"
                       "</EMAPDATA>\n")
            .toUtf8();
    EXPECT_EQ(ReadFile(Maps() + QStringLiteral("/map.info")), expected);
}

TEST_F(EMapEdit, TheSourceDialogChecksPathFirstAndNeverOverwritesAPicture)
{
    MakePage();
    // Both empty: only the path is asked for; a cancelled browse empties it.
    struct Case
    {
        const char *what;
        QString browse; // "" cancels
        QString name;
        const char *message;
    };
    const Case cases[] = {
        {"both empty", QString(), QString(), "Tip.The path of picture is empty!"},
        {"no name", m_pictures.filePath(QStringLiteral("plan1.png")), QString(), "Tip.The name of picture is empty!"},
        {"a missing picture", m_pictures.filePath(QStringLiteral("gone.png")), QStringLiteral("x"),
         "Tip.The picture could not be copied!"},
        // A map's picture is named by one plain file name, which no map
        // could name it by.
        {"a picture whose name holds a backslash", Plan(QStringLiteral("plan\\2.png"), 400, 300), QStringLiteral("x"),
         "Tip.The picture could not be copied!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CEditMapSources dialog;
        ui::Seams().fileAnswers.push_back(m_pictures.filePath(QStringLiteral("plan1.png")));
        dialog.form()->browse->click();
        ui::Seams().fileAnswers.push_back(c.browse);
        dialog.form()->browse->click();
        EXPECT_EQ(dialog.form()->filepath->text(), c.browse);
        dialog.form()->mapName->setText(c.name);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers.push_back(1);
        dialog.form()->ok->click();
        ASSERT_EQ(ui::Seams().boxes.size(), 1u);
        EXPECT_EQ(ui::Seams().boxes[0].text, T(c.message));
        EXPECT_EQ(ui::Seams().boxes[0].title, T("System.Prompt"));
        EXPECT_FALSE(ui::Seams().boxes[0].cancelShown);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ui::Seams().pickers.back().caption, T("Emap.Browse"));
    EXPECT_EQ(ui::Seams().pickers.back().filter, T("Emap.Images (*.png *.xpm *.jpg *.bmp)"));
    // The dialog says what it does; its picture dialog opens in the
    // operator's home, then in the folder the last picture came from.
    EXPECT_EQ(CEditMapSources().windowTitle(), T("Emap.Add picture"));
    ASSERT_GE(ui::Seams().pickers.size(), 2u);
    EXPECT_EQ(ui::Seams().pickers[0].dir, QDir::homePath());
    EXPECT_EQ(ui::Seams().pickers[1].dir, m_pictures.path());

    // Two pictures of one file name from two folders, then a picture that
    // already lies in the maps folder.
    const QString other = Plan(QStringLiteral("elsewhere/plan1.png"), 640, 480);
    EXPECT_EQ(AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("A")), QDialog::Accepted);
    EXPECT_EQ(AddMap(other, QStringLiteral("B")), QDialog::Accepted);
    EXPECT_EQ(AddMap(Maps() + QStringLiteral("/plan1.png"), QStringLiteral("C")), QDialog::Accepted);
    CMapInfoFile *doc = m_page->document();
    EXPECT_EQ(CMapInfoFile::TextAttribute(doc->FindImg(10001), "image"), QStringLiteral("plan1.png"));
    EXPECT_EQ(CMapInfoFile::TextAttribute(doc->FindImg(10002), "image"), QStringLiteral("plan1-1.png"));
    EXPECT_EQ(CMapInfoFile::TextAttribute(doc->FindImg(10003), "image"), QStringLiteral("plan1.png"));
    EXPECT_EQ(QImage(Maps() + QStringLiteral("/plan1.png")).size(), QSize(400, 300));
    EXPECT_EQ(QImage(Maps() + QStringLiteral("/plan1-1.png")).size(), QSize(640, 480));
    EXPECT_EQ(QDir(Maps()).entryList(QDir::Files).size(), 2);

    // A refused copy adds nothing to the page either.
    ui::Seams().boxAnswers.push_back(1);
    m_page->setSourceDialogRunner([&](CEditMapSources &dialog) {
        ui::Seams().fileAnswers.push_back(m_pictures.filePath(QStringLiteral("gone.png")));
        dialog.form()->browse->click();
        dialog.form()->mapName->setText(QStringLiteral("D"));
        dialog.form()->ok->click();
        return dialog.result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    });
    m_page->form()->newMapSource->click();
    EXPECT_EQ(List()->count(), 3);
    EXPECT_EQ(doc->FindImg(10004), nullptr);
}

// Add picture gives its placement up at once, whatever its reads wait for
// (here the test holds them): Cancel, Escape or closing the dialog, while
// the picture's header is read or half-way through its copy, and the
// program's quit meanwhile. The dialog is gone while the read is still held;
// nothing is added, nothing is said, and once the held read ends nothing is
// left in the maps folder.
TEST_F(EMapEdit, TheSourceDialogGivesUpItsPlacementAtOnceWhateverItsReadsWaitFor)
{
    MakePage();
    // Past a few pieces of the copy: its header is a picture's, the rest
    // bytes after its end.
    const QString picture = Plan(QStringLiteral("held.png"), 400, 300);
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(QByteArray(3 << 20, '\x5a')), 3 << 20);
    }
    enum class Moment
    {
        HeaderRead,
        HalfWayThroughTheCopy,
    };
    enum class Gesture
    {
        Cancel,
        Escape,
        Close,
        Quit,
    };
    const struct
    {
        const char *name;
        Moment moment;
        Gesture gesture;
    } rows[] = {
        {"Cancel while the header is read", Moment::HeaderRead, Gesture::Cancel},
        {"Cancel half-way through the copy", Moment::HalfWayThroughTheCopy, Gesture::Cancel},
        {"Escape half-way through the copy", Moment::HalfWayThroughTheCopy, Gesture::Escape},
        {"the dialog closed half-way through the copy", Moment::HalfWayThroughTheCopy, Gesture::Close},
        {"the program quit while the header is read", Moment::HeaderRead, Gesture::Quit},
        {"the program quit half-way through the copy", Moment::HalfWayThroughTheCopy, Gesture::Quit},
    };
    const QStringList inMaps = QDir(Maps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The placement's thread stops where the row says, and the gesture is
        // made on the window's thread meanwhile.
        struct Hold
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool reached = false;
            bool released = false;
            void Release()
            {
                std::lock_guard<std::mutex> lock(mutex);
                released = true;
                changed.notify_all();
            }
        };
        auto hold = std::make_shared<Hold>();
        CEditMapSources *shown = nullptr;
        bool copyBegun = false;
        const auto gesture = [&] {
            ASSERT_NE(shown, nullptr);
            copyBegun = QFile::exists(Maps() + QStringLiteral("/held.png"));
            switch (row.gesture) {
            case Gesture::Cancel:
                shown->form()->cancel->click();
                break;
            case Gesture::Escape:
                QTest::keyClick(shown, Qt::Key_Escape);
                break;
            case Gesture::Close:
                shown->close();
                break;
            case Gesture::Quit:
                QCoreApplication::exit(0);
                return;
            }
            if (shown->isVisible()) {
                ADD_FAILURE() << "the dialog waits for its reads";
                hold->Release();
            }
        };
        const auto reach = [hold, &gesture] {
            std::unique_lock<std::mutex> lock(hold->mutex);
            if (hold->reached)
                return;
            hold->reached = true;
            QMetaObject::invokeMethod(qApp, gesture, Qt::QueuedConnection);
            hold->changed.wait(lock, [&hold] { return hold->released; });
        };
        if (row.moment == Moment::HeaderRead)
            OperatorPicture::detail::WatchOpens([picture, reach](const QString &opened) {
                if (opened == picture)
                    reach();
            });
        else
            ui::Seams().WatchCopy([reach](qint64 copied, qint64 size) {
                if (copied < size)
                    reach();
            });
        int result = -1;
        m_page->setSourceDialogRunner([&](CEditMapSources &dialog) {
            shown = &dialog;
            QTimer::singleShot(0, &dialog, [&dialog, &picture] {
                ui::Seams().fileAnswers.push_back(picture);
                dialog.form()->browse->click();
                dialog.form()->mapName->setText(QStringLiteral("Held"));
                dialog.form()->ok->click();
            });
            result = dialog.exec();
            return result;
        });
        ui::Seams().boxes.clear();
        if (row.gesture == Gesture::Quit) {
            QTimer::singleShot(0, m_page.get(), [this] { m_page->form()->newMapSource->click(); });
            QCoreApplication::exec();
        } else {
            m_page->form()->newMapSource->click();
        }
        {
            std::lock_guard<std::mutex> lock(hold->mutex);
            EXPECT_TRUE(hold->reached);
            EXPECT_FALSE(hold->released) << "the dialog waited for its reads";
        }
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(copyBegun, row.moment == Moment::HalfWayThroughTheCopy);
        hold->Release();
        EXPECT_TRUE(wdtest::RunEventsUntil([] { return ui::Seams().ThreadsRunning() == 0; }, 60000));
        OperatorPicture::detail::WatchOpens({});
        ui::Seams().WatchCopy({});
        EXPECT_EQ(List()->count(), 0);
        EXPECT_EQ(m_page->document()->FindImg(10001), nullptr);
        EXPECT_TRUE(ui::Seams().boxes.empty());
        EXPECT_EQ(QDir(Maps()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), inMaps);
    }
}

TEST_F(EMapEdit, ClearRecoverAndTheLeaveWarning)
{
    MakePage();
    AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    ShowEntry(0);
    DropRow(TreeRow(2, kGate, 1, 1), QPointF(50, 50));
    m_page->form()->saveBtn->click();
    const QByteArray saved = ReadFile(Maps() + QStringLiteral("/map.info"));

    // Clear empties the shown map; Recover brings back what is on disk.
    m_page->form()->clearBtn->click();
    EXPECT_TRUE(View()->currentScene()->getItems()->isEmpty());
    EXPECT_TRUE(m_page->isMapChanged());
    m_page->form()->backBtn->click();
    EXPECT_FALSE(m_page->isMapChanged());
    ASSERT_NE(View()->currentScene(), nullptr);
    EXPECT_EQ(View()->currentScene()->m_nMapId, 10001);
    EXPECT_EQ(View()->currentScene()->getItems()->size(), 1);
    // The rebuilt list opens its menu once.
    List()->setCurrentRow(0);
    ui::Seams().menuChoices = {QString()};
    QTest::mousePress(List()->viewport(), Qt::RightButton, {}, List()->visualItemRect(List()->item(0)).center());
    EXPECT_EQ(ui::Seams().menus.size(), 1u);

    // Leaving: Cancel recovers, OK saves.
    m_page->form()->clearBtn->click();
    ui::Seams().boxAnswers = {0};
    m_page->onShowWaringMesaage();
    EXPECT_EQ(ui::Seams().boxes.back().text, T("Tip.The map setting has changed,do you want to save now?"));
    EXPECT_TRUE(ui::Seams().boxes.back().cancelShown);
    EXPECT_FALSE(m_page->isMapChanged());
    EXPECT_EQ(View()->currentScene()->getItems()->size(), 1);
    EXPECT_EQ(ReadFile(Maps() + QStringLiteral("/map.info")), saved);

    m_page->form()->clearBtn->click();
    ui::Seams().boxAnswers = {1};
    m_page->onShowWaringMesaage();
    EXPECT_FALSE(m_page->isMapChanged());
    EXPECT_FALSE(ReadFile(Maps() + QStringLiteral("/map.info")).contains("IDEV"));

    // Nothing changed: no question.
    const size_t boxes = ui::Seams().boxes.size();
    m_page->onShowWaringMesaage();
    EXPECT_EQ(ui::Seams().boxes.size(), boxes);
}

// An added map is a change from the moment it is listed: leaving before its
// read answers asks, and Yes keeps it across a restart while No leaves
// map.info as it was. One whose picture then does not load (cut short, or
// its file gone) is told, and withdraws its share of the mark unless
// something else set it or a save or Recover came since. Each row starts
// from a saved map, shown.
TEST_F(EMapEdit, AnAddedMapIsAChangeFromTheMomentItIsListed)
{
    const QString cut = m_pictures.filePath(QStringLiteral("cut.png"));
    {
        QFile file(cut);
        const QByteArray whole = ReadFile(m_pictures.filePath(QStringLiteral("plan1.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(whole.left(whole.size() / 2)), whole.size() / 2);
    }
    enum class Picture { Whole, Cut, RemovedAfterTheAdd };
    enum class Between { Nothing, Save, Recover, LeaveYes, LeaveNo };
    enum class Told { Nothing, Damaged, Gone };
    const struct
    {
        const char *what;
        Picture picture;
        bool markedBefore;
        Between between;
        bool markedAfter;
        int listed;
        Told told;
    } cases[] = {
        {"a whole picture added", Picture::Whole, false, Between::Nothing, true, 2, Told::Nothing},
        {"a cut picture added", Picture::Cut, false, Between::Nothing, false, 1, Told::Damaged},
        {"a cut picture added to a changed map", Picture::Cut, true, Between::Nothing, true, 1, Told::Damaged},
        {"its file removed after the add", Picture::RemovedAfterTheAdd, false, Between::Nothing, false, 1, Told::Gone},
        {"a save before its read ends", Picture::Whole, false, Between::Save, false, 2, Told::Nothing},
        {"a cut picture saved before its read ends", Picture::Cut, false, Between::Save, false, 1, Told::Damaged},
        {"Recover before its read ends", Picture::Whole, false, Between::Recover, false, 1, Told::Nothing},
        {"left before its read ends, saved", Picture::Whole, false, Between::LeaveYes, false, 2, Told::Nothing},
        {"left before its read ends, not saved", Picture::Whole, false, Between::LeaveNo, false, 1, Told::Nothing},
    };
    const QString mapInfo = Maps() + QStringLiteral("/map.info");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_page.reset();
        ASSERT_TRUE(QDir(Maps()).removeRecursively());
        MakePage();
        ASSERT_EQ(AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2")),
                  QDialog::Accepted);
        ShowEntry(0);
        m_page->form()->saveBtn->click();
        const QByteArray saved = ReadFile(mapInfo);
        m_page->setMapChanged(c.markedBefore);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers.clear();
        if (c.between == Between::LeaveYes || c.between == Between::LeaveNo)
            ui::Seams().boxAnswers.push_back(c.between == Between::LeaveYes ? 1 : 0);
        ui::Seams().boxAnswers.push_back(1);
        // Its read waits until the steps before its answer are made.
        wdtest::PictureReadOrder held;
        ASSERT_EQ(AddMap(c.picture == Picture::Cut ? cut : m_pictures.filePath(QStringLiteral("plan1.png")),
                         QStringLiteral("Floor 1")),
                  QDialog::Accepted);
        ASSERT_EQ(List()->count(), 2);
        if (c.picture == Picture::RemovedAfterTheAdd) {
            ASSERT_TRUE(QFile::remove(Maps() + QStringLiteral("/plan1.png")));
        }
        EXPECT_TRUE(m_page->isMapChanged()) << "not a change as soon as it is listed";
        if (c.between == Between::Save)
            m_page->form()->saveBtn->click();
        else if (c.between == Between::Recover)
            m_page->form()->backBtn->click();
        else if (c.between != Between::Nothing)
            m_page->onShowWaringMesaage();
        held.Release();
        ASSERT_TRUE(emaptest::PicturesRead());
        EXPECT_EQ(m_page->isMapChanged(), c.markedAfter);
        EXPECT_EQ(List()->count(), c.listed);
        QStringList asked;
        QStringList told;
        for (const auto &box : ui::Seams().boxes)
            (box.text == T("Tip.The map setting has changed,do you want to save now?") ? asked : told) << box.text;
        EXPECT_EQ(asked.size(), c.between == Between::LeaveYes || c.between == Between::LeaveNo ? 1 : 0);
        const QString picture = QDir::toNativeSeparators(Maps() + QLatin1Char('/')
                                                         + (c.picture == Picture::Cut ? QStringLiteral("cut.png")
                                                                                      : QStringLiteral("plan1.png")));
        if (c.told == Told::Nothing) {
            EXPECT_EQ(told, QStringList());
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(picture)) << told[0].toStdString();
            EXPECT_EQ(told[0], c.told == Told::Damaged ? CMapView::UnreadablePictureText(QFileInfo(picture).fileName())
                                                       : emaptest::NoPictureText(picture));
        }
        if (c.between == Between::LeaveNo) {
            EXPECT_EQ(ReadFile(mapInfo), saved) << "map.info changed";
        }
        if (c.between == Between::LeaveYes) {
            // The map is there after a restart.
            m_page.reset();
            MakePage();
            ASSERT_TRUE(emaptest::PicturesRead());
            ASSERT_EQ(List()->count(), 2);
            EXPECT_EQ(List()->item(1)->text(), QStringLiteral("Floor 1"));
        }
    }
}

// An entry whose picture is still being read cannot be linked: dragged onto
// the shown map, the drop is refused and no hot spot made. Activated, its map
// is shown at once as a map being read, named. Once read, both work.
TEST_F(EMapEdit, AnEntryStillLoadingIsShownAsLoadingButCannotBeLinked)
{
    const struct
    {
        const char *what;
        bool dragged;
    } cases[] = {
        {"activated", false},
        {"dragged onto the shown map", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartWithFloor1());
        ShowEntry(0);
        QSignalSpy changed(View(), &CMapView::mapChanged);
        for (const bool read : {false, true}) {
            SCOPED_TRACE(read ? "its picture read" : "its picture loading");
            std::optional<wdtest::PictureReadOrder> held;
            if (!read) {
                held.emplace();
                AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2"));
                ASSERT_EQ(List()->count(), 2);
            } else {
                ASSERT_TRUE(emaptest::PicturesRead());
            }
            if (c.dragged) {
                EXPECT_EQ(DropEntry(1, QPointF(120, 120), false), read);
                EXPECT_EQ(View()->currentScene()->getItems()->contains(10002 * 1024), read);
                EXPECT_EQ(changed.size(), read ? 1 : 0);
            } else {
                List()->setCurrentRow(1);
                emit List()->itemActivated(List()->item(1));
                ASSERT_NE(View()->currentScene(), nullptr);
                EXPECT_EQ(View()->currentScene()->m_nMapId, 10002);
                EXPECT_EQ(View()->currentScene()->isLoading(), !read);
                EXPECT_EQ(View()->loadingNotice()->isVisible(), !read);
                EXPECT_EQ(m_page->form()->m_leMapName->text(), QStringLiteral("Floor 2"));
            }
        }
    }
}

// An entry shown while its picture is read whose picture then fails (cut
// short, or its file gone before or after the entry was activated): the
// operator is told once, though the entry's read and its map's both fail,
// and the map shown before is back with its name; the entry goes. One listed
// from the file is told as one the operator added. (Guards of the shown
// entry's new path but the last: before it, the activation was dropped.)
TEST_F(EMapEdit, AnEntryShownWhileItLoadsWhosePictureFailsIsToldOnce)
{
    const QString cut = m_pictures.filePath(QStringLiteral("cut.jpg"));
    {
        const QByteArray whole = ReadFile(m_pictures.filePath(QStringLiteral("plan2.jpg")));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(whole.left(whole.size() / 2)), whole.size() / 2);
    }
    enum class Failure { Cut, GoneBeforeTheActivation, GoneAfterTheActivation };
    const struct
    {
        const char *what;
        Failure failure;
        bool fromTheFile; // listed as the page read map.info, not added
    } cases[] = {
        {"a cut picture added", Failure::Cut, false},
        {"an added picture gone before the activation", Failure::GoneBeforeTheActivation, false},
        {"an added picture gone after the activation", Failure::GoneAfterTheActivation, false},
        {"a picture of the file gone before the activation", Failure::GoneBeforeTheActivation, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartWithFloor1());
        if (c.fromTheFile) {
            AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2"));
            m_page->form()->saveBtn->click();
        }
        ShowEntry(0);
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers.assign(4, 1);
        std::optional<wdtest::PictureReadOrder> held;
        held.emplace();
        if (c.fromTheFile) {
            m_page.reset();
            MakePage();
            List()->setCurrentRow(0);
            emit List()->itemActivated(List()->item(0));
        } else {
            AddMap(c.failure == Failure::Cut ? cut : m_pictures.filePath(QStringLiteral("plan2.jpg")),
                   QStringLiteral("Floor 2"));
        }
        ASSERT_EQ(List()->count(), 2);
        const QString stored = Maps() + QLatin1Char('/')
            + CMapInfoFile::TextAttribute(static_cast<CMyListWidgetItem *>(List()->item(1))->m_pMapSource, "image");
        if (c.failure == Failure::GoneBeforeTheActivation) {
            ASSERT_TRUE(QFile::remove(stored));
        }
        List()->setCurrentRow(1);
        emit List()->itemActivated(List()->item(1));
        if (c.failure == Failure::GoneAfterTheActivation) {
            ASSERT_TRUE(QFile::remove(stored));
        }
        held.reset();
        ASSERT_TRUE(emaptest::PicturesRead());

        const QString told = c.failure == Failure::Cut
            ? CMapView::UnreadablePictureText(QFileInfo(stored).fileName())
            : emaptest::NoPictureText(stored);
        EXPECT_EQ(emaptest::BoxTexts(), QStringList{told});
        ExpectShown(10001, QStringLiteral("Floor 1"));
        EXPECT_EQ(List()->count(), 1);
    }
}

// A map asked for in the editor whose picture was removed, or replaced by a
// cut one, after its entry's read: named each time it is asked for (its
// entry activated, its link followed with Ctrl), the map shown staying with
// its name; the entry stays listed.
TEST_F(EMapEdit, AMapWhosePictureCannotBeReadIsNamedEachTimeItIsAskedFor)
{
    enum class Ask { Activated, LinkFollowed };
    const struct
    {
        const char *what;
        bool cut;
        Ask ask;
    } cases[] = {
        {"removed, its entry activated", false, Ask::Activated},
        {"removed, its link followed", false, Ask::LinkFollowed},
        {"cut, its entry activated", true, Ask::Activated},
        {"cut, its link followed", true, Ask::LinkFollowed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartWithFloor1());
        AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2"));
        ShowEntry(0);
        ASSERT_TRUE(DropEntry(1, QPointF(120, 120)));
        const QString stored = Maps() + QStringLiteral("/plan2.jpg");
        QString told;
        if (c.cut) {
            const QByteArray whole = ReadFile(stored);
            QFile file(stored);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(whole.left(whole.size() / 2)), whole.size() / 2);
            told = CMapView::UnreadablePictureText(QStringLiteral("plan2.jpg"));
        } else {
            ASSERT_TRUE(QFile::remove(stored));
            told = emaptest::NoPictureText(stored);
        }
        for (const int time : {1, 2}) {
            SCOPED_TRACE(time == 1 ? "asked for" : "asked for again");
            ui::Seams().boxes.clear();
            ui::Seams().boxAnswers.assign(2, 1);
            if (c.ask == Ask::Activated) {
                List()->setCurrentRow(1);
                emit List()->itemActivated(List()->item(1));
            } else {
                CMapLabelItem *link = HotSpot(10002 * 1024);
                ASSERT_NE(link, nullptr);
                QTest::keyPress(m_page.get(), Qt::Key_Control);
                ClickHotSpot(link);
                QTest::keyRelease(m_page.get(), Qt::Key_Control);
            }
            ASSERT_TRUE(emaptest::PicturesRead());
            EXPECT_EQ(emaptest::BoxTexts(), QStringList{told});
            ExpectShown(10001, QStringLiteral("Floor 1"));
            EXPECT_EQ(List()->count(), 2);
        }
    }
}

// After Recover the name field names the map then shown, or is empty when
// the file on disk has no map to show. With no map shown Recover does
// nothing: the map added stays listed and marked (a guard).
TEST_F(EMapEdit, RecoverNamesTheMapItShows)
{
    MakePage();
    AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    ShowEntry(0);
    m_page->form()->saveBtn->click();
    const struct
    {
        const char *what;
        int row;         // the entry shown before Recover, -1 for none
        int listedAfter; // the entries after it
        int shownAfter;  // the map shown after it, 0 for none
        QString name;    // the field after it
    } cases[] = {
        {"a saved map", 0, 1, 10001, QStringLiteral("Floor 1")},
        {"a map added since the save", 1, 1, 0, QString()},
        {"no map shown", -1, 2, 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.row < 0) {
            // A new page shows no map.
            m_page.reset();
            MakePage();
        }
        if (List()->count() < 2)
            AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2"));
        ASSERT_EQ(List()->count(), 2);
        if (c.row >= 0) {
            ShowEntry(c.row);
            ASSERT_EQ(m_page->form()->m_leMapName->text(), List()->item(c.row)->text());
        } else {
            ASSERT_TRUE(emaptest::PicturesRead());
        }
        m_page->form()->backBtn->click();
        EXPECT_EQ(List()->count(), c.listedAfter);
        EXPECT_EQ(m_page->isMapChanged(), c.row < 0);
        CMapScene *shown = View()->currentScene();
        EXPECT_EQ(shown ? shown->m_nMapId : 0, c.shownAfter);
        EXPECT_EQ(m_page->form()->m_leMapName->text(), c.name);
    }
}

// A save the file system refuses is told in one sentence naming map.info and
// what the save found at its place, in the operator's language, and the page
// keeps its mark.
TEST_F(EMapEdit, AFailedSaveIsToldAndKeepsTheMark)
{
    const QString mapInfo = Maps() + QStringLiteral("/map.info");
    std::string notMade;
    for (const char *language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        ui::UseLanguage(QLatin1String(language));
        for (const wdtest::SaveCauseCase &cause : wdtest::kSaveCauses) {
            SCOPED_TRACE(cause.name);
            m_page.reset();
            ASSERT_TRUE(QDir(Maps()).removeRecursively());
            MakePage();
            AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
            m_page->form()->saveBtn->click();
            ASSERT_FALSE(m_page->isMapChanged());
            AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2"));
            ASSERT_TRUE(emaptest::PicturesRead());
            ASSERT_TRUE(m_page->isMapChanged());

            wdtest::SpoiltPlace place(cause.cause, mapInfo);
            if (!place.Problem().empty()) {
                wdtest::NoteNotMade(notMade, cause.name, place.Problem());
                continue;
            }
            QSignalSpy updated(m_page.get(), &CEMapEditPage::sig_updateMap);
            ui::Seams().boxes.clear();
            ui::Seams().boxAnswers = {1, 1};
            const std::uint64_t failedBefore = AtomicFile::LastFailedSave();
            m_page->onShowWaringMesaage();
            const std::vector<AtomicFile::FailedSave> failed = AtomicFile::FailedSavesSince(failedBefore);
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].path, mapInfo);
            EXPECT_TRUE(failed[0].reason.Is(cause.reasonKey)) << failed[0].reason.English().toStdString();
            ASSERT_EQ(ui::Seams().boxes.size(), 2u);
            // One sentence naming the file and why, as the wall's save says it.
            const QString told = ui::Seams().boxes[1].text;
            EXPECT_EQ(told, Tr("Tip.The e-map could not be saved to %1: %2. The changes are kept.")
                                .arg(QDir::toNativeSeparators(mapInfo), Tr(failed[0].reason)));
            EXPECT_FALSE(told.contains(QLatin1Char('\n'))) << told.toStdString();
            for (const QString &part : {told, Tr(failed[0].reason)})
                EXPECT_EQ(part.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                          QLatin1String(language) == QLatin1String("Chinese"))
                    << part.toStdString();
            EXPECT_TRUE(m_page->isMapChanged());
            EXPECT_EQ(updated.size(), 0);
            EXPECT_TRUE(place.Unchanged());
        }
    }
    if (!notMade.empty())
        GTEST_SKIP() << "not made on this machine, so not tested: " << notMade;
}

TEST_F(EMapEdit, CtrlClickFollowsLinksAndOffersToRemoveDanglingOnes)
{
    MakePage();
    AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QString::fromUtf8("Floor 2"));
    ShowEntry(0);
    ASSERT_TRUE(DropEntry(1, QPointF(120, 120)));
    CMapLabelItem *link = HotSpot(10002 * 1024);
    ASSERT_NE(link, nullptr);

    // A plain click, and a click after Ctrl was let go by another key's
    // release, stay on the map.
    ClickHotSpot(link);
    EXPECT_EQ(View()->currentScene()->m_nMapId, 10001);
    QTest::keyPress(m_page.get(), Qt::Key_Control);
    QTest::keyRelease(m_page.get(), Qt::Key_Shift);
    ClickHotSpot(link);
    EXPECT_EQ(View()->currentScene()->m_nMapId, 10001);

    QTest::keyPress(m_page.get(), Qt::Key_Control);
    ClickHotSpot(link);
    EXPECT_EQ(View()->currentScene()->m_nMapId, 10002);
    EXPECT_EQ(m_page->form()->m_leMapName->text(), QStringLiteral("Floor 2"));
    QTest::keyRelease(m_page.get(), Qt::Key_Control);

    // Saved with the link, then Floor 2 removed through the list's menu: the
    // page is changed, and the link on Floor 1 now dangles.
    m_page->form()->saveBtn->click();
    ASSERT_FALSE(m_page->isMapChanged());
    const auto removeFloor2 = [this] {
        List()->setCurrentRow(1);
        ui::Seams().menuChoices = {T("remove it")};
        const QRect entry = List()->visualItemRect(List()->item(1));
        QTest::mousePress(List()->viewport(), Qt::RightButton, {}, entry.center());
    };
    removeFloor2();
    ASSERT_EQ(ui::Seams().menus.size(), 1u);
    EXPECT_EQ(ui::Seams().menus[0], QStringList{T("remove it")});
    EXPECT_EQ(List()->count(), 1);
    EXPECT_EQ(m_page->document()->FindImg(10002), nullptr);
    EXPECT_EQ(m_page->document()->FindScene(10002), nullptr);
    EXPECT_EQ(View()->currentScene(), nullptr);
    EXPECT_TRUE(m_page->isMapChanged());
    // Declined with no map shown: the page goes back to the file, Floor 2
    // with it, and the mark goes.
    ui::Seams().boxAnswers = {0};
    m_page->onShowWaringMesaage();
    EXPECT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_FALSE(m_page->isMapChanged());
    ASSERT_TRUE(emaptest::PicturesRead());
    ASSERT_EQ(List()->count(), 2);
    EXPECT_NE(m_page->document()->FindImg(10002), nullptr);
    removeFloor2();
    ASSERT_EQ(List()->count(), 1);

    ShowEntry(0);
    link = HotSpot(10002 * 1024);
    ASSERT_NE(link, nullptr);
    QTest::keyPress(m_page.get(), Qt::Key_Control);
    ui::Seams().boxAnswers = {0};
    ClickHotSpot(link);
    ASSERT_EQ(ui::Seams().boxes.size(), 2u);
    EXPECT_EQ(ui::Seams().boxes[1].text, T("Tip.Map source error!"));
    EXPECT_TRUE(ui::Seams().boxes[1].cancelShown);
    EXPECT_NE(HotSpot(10002 * 1024), nullptr);
    ui::Seams().boxAnswers = {1};
    ClickHotSpot(link);
    EXPECT_EQ(HotSpot(10002 * 1024), nullptr);
    EXPECT_EQ(m_page->document()->FindScene(10001)->FirstChildElement(), nullptr);
    EXPECT_TRUE(m_page->isMapChanged());
}

// Ctrl+click follows a link from inside the link's own mouse press: back on
// the first map the link neither follows the mouse nor takes a click; a link
// to a map whose picture is gone leaves the shown map and its name, and
// names the picture.
TEST_F(EMapEdit, FollowingALinkLeavesTheMapItCameFromAsItWas)
{
    MakePage();
    AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("Floor 2"));
    ShowEntry(0);
    ASSERT_TRUE(DropEntry(1, QPointF(120, 120)));
    CMapLabelItem *link = HotSpot(10002 * 1024);
    ASSERT_NE(link, nullptr);
    QTest::keyPress(m_page.get(), Qt::Key_Control);
    ClickHotSpot(link);
    QTest::keyRelease(m_page.get(), Qt::Key_Control);
    ASSERT_EQ(View()->currentScene()->m_nMapId, 10002);

    ShowEntry(0);
    ASSERT_EQ(View()->currentScene()->m_nMapId, 10001);
    EXPECT_EQ(View()->currentScene()->mouseGrabberItem(), nullptr);
    const QPoint linkAt = View()->mapFromScene(link->pos());
    QTest::mouseMove(View()->viewport(), linkAt + QPoint(90, 60));
    QTest::mouseMove(View()->viewport(), linkAt + QPoint(120, 80));
    EXPECT_EQ(link->pos(), QPointF(120, 120));
    m_page->setMapChanged(false);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, linkAt + QPoint(120, 80));
    EXPECT_EQ(link->pos(), QPointF(120, 120));
    EXPECT_FALSE(m_page->isMapChanged());
    const XMLElement *stored = m_page->document()->FindScene(10001)->FirstChildElement("IIMG");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Attribute("posx"), "120");
    EXPECT_STREQ(stored->Attribute("posy"), "120");

    // Floor 3's picture goes before its map was ever shown.
    const QString third = Plan(QStringLiteral("plan3.png"), 300, 200);
    AddMap(third, QStringLiteral("Floor 3"));
    ASSERT_TRUE(DropEntry(2, QPointF(200, 60)));
    ASSERT_TRUE(QFile::remove(Maps() + QStringLiteral("/plan3.png")));
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    QTest::keyPress(m_page.get(), Qt::Key_Control);
    ClickHotSpot(HotSpot(10003 * 1024));
    QTest::keyRelease(m_page.get(), Qt::Key_Control);
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_TRUE(ui::Seams().boxes[0].text.contains(QDir::toNativeSeparators(Maps() + QStringLiteral("/plan3.png"))))
        << ui::Seams().boxes[0].text.toStdString();
    EXPECT_EQ(View()->currentScene()->m_nMapId, 10001);
    EXPECT_EQ(m_page->form()->m_leMapName->text(), QStringLiteral("Floor 1"));
    EXPECT_EQ(m_page->document()->FindScene(10003), nullptr);
}

// Map ids are handed out past every id the file names, also when the file
// lost its counter; at the last id "Add picture" says so before it copies
// anything. Each case is saved and read back.
TEST_F(EMapEdit, AddedMapsTakeIdsPastEveryIdOfTheFileUntilTheLastOne)
{
    const struct
    {
        const char *what;
        const char *file;
        int added;          // the new map's id; 0: refused
        const char *global; // GlobalID id in the saved file
    } cases[] = {
        {"no counter, a link to a removed map",
         "<EMAPDATA><IMGINFO><IMG id=\"10005\" name=\"A\" image=\"plan1.png\" desc=\"\" parentid=\"0\"/></IMGINFO>"
         "<MAPINFO><SCENE id=\"10005\"><IIMG id=\"10009\" posx=\"1\" posy=\"2\"/></SCENE></MAPINFO></EMAPDATA>",
         10010, "10010"},
        {"a counter that is no number",
         "<EMAPDATA><GlobalID id=\"x\"/><IMGINFO><IMG id=\"10003\" name=\"A\" image=\"plan1.png\" desc=\"\" "
         "parentid=\"0\"/></IMGINFO><MAPINFO/></EMAPDATA>",
         10004, "10004"},
        {"a counter behind the ids",
         "<EMAPDATA><GlobalID id=\"10002\"/><IMGINFO><IMG id=\"10007\" name=\"A\" image=\"plan1.png\" desc=\"\" "
         "parentid=\"0\"/></IMGINFO><MAPINFO/></EMAPDATA>",
         10008, "10008"},
        {"the last id handed out",
         "<EMAPDATA><GlobalID id=\"2097151\"/><IMGINFO/><MAPINFO/></EMAPDATA>", 0, "2097151"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Maps()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Maps()));
        QFile info(Maps() + QStringLiteral("/map.info"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly) && info.write(c.file) > 0);
        info.close();
        MakePage();
        ui::Seams().boxes.clear();
        ui::Seams().boxAnswers = {1};
        const int result = AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("New"));
        if (c.added == 0) {
            EXPECT_EQ(result, -1) << "the dialog ran";
            ASSERT_EQ(ui::Seams().boxes.size(), 1u);
            EXPECT_EQ(ui::Seams().boxes[0].text, T("Tip.No more maps can be added!"));
            EXPECT_FALSE(QFile::exists(Maps() + QStringLiteral("/plan2.jpg")));
        } else {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(ui::Seams().boxes.empty());
        }
        ui::Seams().boxAnswers.clear();
        m_page->form()->saveBtn->click();

        tinyxml2::XMLDocument saved;
        ASSERT_EQ(saved.LoadFile(QFile::encodeName(Maps() + QStringLiteral("/map.info")).constData()),
                  tinyxml2::XML_SUCCESS);
        const XMLElement *root = saved.FirstChildElement("EMAPDATA");
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->FirstChildElement("GlobalID"), nullptr);
        EXPECT_STREQ(root->FirstChildElement("GlobalID")->Attribute("id"), c.global);
        std::vector<int> ids;
        for (const XMLElement *img = root->FirstChildElement("IMGINFO")->FirstChildElement("IMG"); img;
             img = img->NextSiblingElement("IMG"))
            ids.push_back(img->IntAttribute("id"));
        EXPECT_EQ(std::count(ids.begin(), ids.end(), c.added), c.added == 0 ? 0 : 1);
        EXPECT_EQ(ids.size(), std::set<int>(ids.begin(), ids.end()).size()) << "an id is used twice";
        m_page.reset();
    }
}

TEST_F(EMapEdit, ADamagedFileIsKeptAsideAndMissingPicturesStayInTheFile)
{
    ASSERT_TRUE(QDir().mkpath(Maps()));
    QFile::copy(m_pictures.filePath(QStringLiteral("plan1.png")), Maps() + QStringLiteral("/plan1.png"));
    const QByteArray damaged = "<EMAPDATA><GlobalID id=\"10004\"/><IMGINFO><IMG id=\"10001\" image=\"plan1.png\"";
    {
        QFile file(Maps() + QStringLiteral("/map.info"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    ui::Seams().boxes.clear();
    ui::Seams().boxAnswers = {1};
    MakePage();
    // The operator is told of the file, left as it is until the save.
    ASSERT_EQ(ui::Seams().boxes.size(), 1u);
    EXPECT_TRUE(ui::Seams().boxes[0].text.contains(Maps() + QStringLiteral("/map.info")))
        << ui::Seams().boxes[0].text.toStdString();
    EXPECT_EQ(List()->count(), 0);
    AddMap(m_pictures.filePath(QStringLiteral("plan2.jpg")), QStringLiteral("New"));
    EXPECT_NE(m_page->document()->FindImg(10001), nullptr);
    m_page->form()->saveBtn->click();
    const QStringList aside = QDir(Maps()).entryList({QStringLiteral("map.info.broken-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFile(Maps() + QStringLiteral("/") + aside.first()), damaged);

    // A map source whose picture went, or was damaged, is not listed but
    // saved back.
    {
        QFile broken(Maps() + QStringLiteral("/plan2.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("\xff\xd8\xff\xe0 not a picture");
    }
    m_page.reset();
    MakePage();
    ASSERT_TRUE(emaptest::PicturesRead());
    EXPECT_EQ(List()->count(), 0);
    QFile::remove(Maps() + QStringLiteral("/plan2.jpg"));
    m_page.reset();
    MakePage();
    ASSERT_TRUE(emaptest::PicturesRead());
    EXPECT_EQ(List()->count(), 0);
    m_page->form()->saveBtn->click();
    EXPECT_TRUE(ReadFile(Maps() + QStringLiteral("/map.info")).contains("name=\"New\""));
}

TEST_F(EMapEdit, FormTextsSkinAndTheTreeSide)
{
    ASSERT_TRUE(ui::OwnCopyOfTree());
    MakePage();
    Ui_CEMapEditPage *form = m_page->form();
    EXPECT_EQ(form->label->text(), T("Emap.Preview"));
    EXPECT_EQ(form->label_3->text(), T("Emap.Name"));
    EXPECT_EQ(form->label_2->text(), T("Emap.Please drag the picture to emap for adding hot point"));
    EXPECT_EQ(form->newMapSource->text(), T("Emap.Add picture"));
    EXPECT_EQ(form->backBtn->text(), T("Emap.Recover"));
    EXPECT_TRUE(form->cancelBtn->isHidden());
    EXPECT_FALSE(form->m_leMapName->isEnabled());
    EXPECT_TRUE(form->newMapSource->styleSheet().contains(
        CGlobalAppData::Instance()->ButtonsDir() + QStringLiteral("/button_gray.png")));
    EXPECT_TRUE(QFile::exists(CGlobalAppData::Instance()->ButtonsDir() + QStringLiteral("/button_gray.png")));
    EXPECT_FALSE(form->saveBtn->styleSheet().isEmpty());
    // The buttons take the picture group's size, or keep 100 x 24 without one.
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized);
        {
            QSettings pictures(ui::TreeFile(QStringLiteral("Resources/buttons/PicSetting.Conf")), QSettings::IniFormat);
            if (sized)
                pictures.setValue("MainWig_Operate_Btn/size", "90:26");
            else
                pictures.remove("MainWig_Operate_Btn/size");
        }
        ui::ReloadSkin();
        CEMapEditPage page;
        for (QWidget *button : {static_cast<QWidget *>(page.form()->saveBtn), static_cast<QWidget *>(page.form()->clearBtn),
                                static_cast<QWidget *>(page.form()->backBtn), static_cast<QWidget *>(page.form()->cancelBtn)})
            EXPECT_EQ(button->size(), sized ? QSize(90, 26) : QSize(100, 24));
    }

    struct Case
    {
        const char *leftright; // nullptr: no key
        int treeColumn;
    };
    const Case cases[] = {{nullptr, 1}, {"0", 1}, {"1", 0}, {"-1", 0}, {"2", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leftright ? c.leftright : "missing");
        {
            QSettings style(ui::TreeFile(QStringLiteral("Resources/OEMStyle.conf")), QSettings::IniFormat);
            if (c.leftright)
                style.setValue("MAININTERFACR_SEG/leftright", c.leftright);
            else
                style.remove("MAININTERFACR_SEG/leftright");
        }
        ui::ReloadSkin();
        CEMapEditPage page;
        int row = 0, column = 0, rows = 0, columns = 0;
        QGridLayout *grid = page.form()->gridLayout;
        grid->getItemPosition(grid->indexOf(page.form()->m_deviceTreeView), &row, &column, &rows, &columns);
        EXPECT_EQ(column, c.treeColumn);
        grid->getItemPosition(grid->indexOf(page.form()->widget), &row, &column, &rows, &columns);
        EXPECT_EQ(column, 1 - c.treeColumn);
    }
}

TEST_F(EMapEdit, TheViewerReloadsAfterASave)
{
    CEMapDlg viewer;
    MakePage();
    AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    ShowEntry(0);
    DropRow(TreeRow(2, kGate, 1, 1), QPointF(50, 50));
    QTreeWidget *tree = viewer.form()->m_structureTree;
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    m_page->form()->saveBtn->click();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Floor 1"));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Gate:2"));
}

TEST_F(EMapEdit, OnlyAnOperatorWithTheMapRightSaves)
{
    MakePage();
    AddMap(m_pictures.filePath(QStringLiteral("plan1.png")), QStringLiteral("Floor 1"));
    CDataCenter *store = CDataCenter::Instance();
    const QString dir = store->m_userDir;
    ASSERT_TRUE(store->SetUser(QStringLiteral("guard")));
    store->m_userDir = dir;
    store->Accounts().Info().UserPower = 0;
    m_page->form()->saveBtn->click();
    EXPECT_FALSE(QFile::exists(Maps() + QStringLiteral("/map.info")));
    store->Accounts().Info().UserPower = 1 << RIGHT_EMAP;
    m_page->form()->saveBtn->click();
    EXPECT_TRUE(QFile::exists(Maps() + QStringLiteral("/map.info")));
}

} // namespace emap_edit_test
