// How long the window's thread is kept from its events while an operator's
// picture loads: the longest gap between ticks of a 10 ms timer on that
// thread, from the start of the load until the picture is first painted. For
// every kind of picture file (tests/support/PictureKinds.h) at the largest it
// may be, up to 8192 x 8192 (larger ones are held at the same size), and at
// the largest the window's thread once read itself, a flat plan, noise and a
// photograph-like scene (tests/support/PictureContent.h), in the three places
// that show one: the e-map viewer (the map reloaded and picked in its tree),
// the e-map editor's list (a map source listed, its icon) and the users page
// (the photo of an operator being added). Beside it, a small map waited for
// behind large ones: picked in the viewer, or switched to by an alarm.
#include "DataCenter.h"
#include "EMapDlg.h"
#include "EMapEditPage.h"
#include "ListWidgetWithDrag.h"
#include "MapInfoFile.h"
#include "MapScene.h"
#include "MapView.h"
#include "MyListWidgetItem.h"
#include "OperatorPicture.h"
#include "PersonnelManagePage.h"
#include "PictureKinds.h"
#include "QtBenchMain.h"
#include "ShellStage.h"
#include "StoredDevice.h"
#include "UserInfoWidget.h"
#include "UserPassword.h"
#include "ui_EMapDlg.h"
#include "ui_EMapEditPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kGapMapId = 10001;
constexpr int kGapMostSide = 8192;

// The stage: a staged tree with its administrator logged in, and the maps
// folder of a user folder of the bench's own.
struct GapStage
{
    CShellStage stage{QStringLiteral(WD_STAGE_ROOT)};
    QTemporaryDir userDir;
    std::map<std::string, QString> written;
    bool ok = false;

    GapStage()
    {
        if (!stage.IsValid() || !userDir.isValid())
            return;
        CDataCenter *store = CDataCenter::Instance();
        if (store->LoginUser(QStringLiteral("admin"), stage.Password()) != USER_PASSWORD_OK)
            return;
        store->m_userDir = userDir.path();
        ok = QDir().mkpath(MapsFolder());
    }

    QString MapsFolder() const { return userDir.path() + QStringLiteral("/maps"); }

    // The picture of that kind: size 0 the largest it may be (up to
    // kGapMostSide), a flat plan; 1, 2, 3 the largest the window's thread
    // once read itself, a flat plan, noise, a photograph-like scene. Written
    // once into the maps folder; its side in *side.
    QString Plan(int kindIndex, int size, int *side)
    {
        const wdtest::PictureKind &kind = wdtest::PictureKinds()[kindIndex];
        const QString probe = userDir.filePath(QStringLiteral("probe.") + QLatin1String(kind.suffix));
        if (!kind.write(probe, wdtest::ContentPlan(kind, wdtest::Content::Flat, QSize(16, 16))))
            return QString();
        const OperatorPicture::Picture checked = OperatorPicture::Check(probe);
        QFile::remove(probe);
        *side = size > 0 ? kind.onceReadAtOnceSide : std::min(kGapMostSide, int(std::sqrt(double(checked.mostPixels))));
        const wdtest::Content content = size == 2 ? wdtest::Content::Noise
            : size == 3                            ? wdtest::Content::Photo
                                                   : wdtest::Content::Flat;
        const std::string key = std::to_string(kindIndex) + "/" + std::to_string(*side) + "/" + std::to_string(size);
        const auto found = written.find(key);
        if (found != written.end())
            return found->second;
        const QString path = MapsFolder()
            + QStringLiteral("/kind%1_%2_%3.%4").arg(kindIndex).arg(*side).arg(size).arg(QLatin1String(kind.suffix));
        if (!kind.write(path, wdtest::ContentPlan(kind, content, QSize(*side, *side))))
            return QString();
        written[key] = path;
        return path;
    }
};

GapStage *g_gapStage = nullptr;

GapStage &Stage()
{
    static GapStage stage;
    g_gapStage = &stage;
    return stage;
}

const benchmain::AtEnd g_gapClose([] { CDataCenter::UnInstance(); });

// The thread's own processor time, in milliseconds.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The longest gap between ticks of a 10 ms timer on the window's thread,
// from Start until the watched widget has been painted with the picture, and
// how much of it the thread spent working (the rest it waited for a
// processor, on a loaded machine).
class GapMeter : public QObject
{
public:
    GapMeter(QWidget *watched, std::function<bool()> pictureIn) : m_watched(watched), m_pictureIn(std::move(pictureIn))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_watched->installEventFilter(this);
    }

    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_lastCpu = ThreadCpuMs();
        m_longestCpu = 0;
        m_painted = false;
        m_timer.start(10);
    }

    // Runs the events until the picture has been painted, or the limit.
    bool WaitPainted(qint64 limitMs)
    {
        while (!m_painted && m_clock.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        Tick();
        m_timer.stop();
        m_total = m_clock.elapsed();
        return m_painted;
    }

    qint64 Longest() const { return m_longest; }
    double LongestWorked() const { return m_longestCpu; }
    qint64 Total() const { return m_total; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && event->type() == QEvent::Paint && m_pictureIn())
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    void Tick()
    {
        const qint64 now = m_clock.elapsed();
        const double cpu = ThreadCpuMs();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestCpu = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
    }

    QWidget *m_watched;
    std::function<bool()> m_pictureIn;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
    qint64 m_total = 0;
    bool m_painted = false;
};

const char *const kGapPlaces[] = {"e-map viewer", "e-map editor's list", "users page"};

void WriteMapInfo(const QString &image)
{
    QFile::remove(CMapInfoFile::DefaultPath());
    CMapInfoFile file;
    file.Load(CMapInfoFile::DefaultPath());
    if (!image.isEmpty()) {
        file.AppendImg(kGapMapId, QStringLiteral("Plant"), image, QString());
        file.AppendScene(kGapMapId);
    }
    file.Save();
}

// The viewer, shown with no map; the map written, the viewer told to read
// it again (as after a save in the editor) and the map picked in its tree.
bool MeasureViewer(const QString &image, GapMeter **meter, std::unique_ptr<QObject> *keep)
{
    WriteMapInfo(QString());
    auto viewer = std::make_unique<CEMapDlg>();
    viewer->resize(1600, 900);
    viewer->show();
    QApplication::processEvents();
    CEMapDlg *dlg = viewer.get();
    CMapView *view = dlg->mapView();
    *meter = new GapMeter(view->viewport(), [view] {
        CMapScene *scene = view->currentScene();
        return scene && !scene->isLoading() && !scene->getMapPicture()->isNull();
    });
    (*meter)->setParent(dlg);
    WriteMapInfo(image);
    (*meter)->Start();
    dlg->onUpdateMap();
    QTreeWidget *tree = dlg->form()->m_structureTree;
    if (tree->topLevelItemCount() != 1)
        return false;
    dlg->onTreeItemClicked(tree->topLevelItem(0));
    *keep = std::move(viewer);
    return true;
}

// The editor, shown with no map; a map source added to its document and
// listed.
bool MeasureEditorList(const QString &image, GapMeter **meter, std::unique_ptr<QObject> *keep)
{
    WriteMapInfo(QString());
    auto editor = std::make_unique<CEMapEditPage>();
    editor->resize(1600, 900);
    editor->show();
    QApplication::processEvents();
    CEMapEditPage *page = editor.get();
    QListWidget *list = page->form()->mapSourceList;
    // The entry's own answer taken: until then it shows its loading face.
    *meter = new GapMeter(list->viewport(), [list] {
        return list->count() == 1 && static_cast<const CMyListWidgetItem *>(list->item(0))->m_bPictureRead;
    });
    (*meter)->setParent(page);
    (*meter)->Start();
    page->document()->AppendImg(kGapMapId, QStringLiteral("Plant"), image, QString());
    page->parsermapsources();
    *keep = std::move(editor);
    return true;
}

// The users page with the form of a new operator open; the photo chosen.
bool MeasureUsersPage(const QString &path, GapMeter **meter, std::unique_ptr<QObject> *keep)
{
    auto users = std::make_unique<CPersonnelManagePage>();
    users->resize(1600, 900);
    users->show();
    QApplication::processEvents();
    auto *add = users->findChild<QAbstractButton *>(QStringLiteral("m_btnAdd"));
    auto *photo = users->findChild<QLabel *>(QStringLiteral("m_lbPic"));
    if (!add || !photo)
        return false;
    add->click();
    QApplication::processEvents();
    if (!photo->isVisible())
        return false;
    auto *loader = new CPictureLoader(users.get());
    *meter = new GapMeter(photo, [photo] { return !photo->pixmap().isNull(); });
    (*meter)->setParent(users.get());
    (*meter)->Start();
    ShowUserPicture(photo, loader, path);
    *keep = std::move(users);
    return true;
}

void BM_PictureGap(benchmark::State &state)
{
    GapStage &stage = Stage();
    if (!stage.ok) {
        state.SkipWithError("no stage");
        return;
    }
    const int kindIndex = static_cast<int>(state.range(0));
    const int place = static_cast<int>(state.range(1));
    int side = 0;
    const int size = static_cast<int>(state.range(2));
    const QString path = stage.Plan(kindIndex, size, &side);
    if (path.isEmpty()) {
        state.SkipWithError("the plan could not be written");
        return;
    }
    const QString image = QFileInfo(path).fileName();
    qint64 longest = 0;
    double worked = 0;
    qint64 total = 0;
    for (auto _ : state) {
        GapMeter *meter = nullptr;
        std::unique_ptr<QObject> keep;
        const bool started = place == 0 ? MeasureViewer(image, &meter, &keep)
            : place == 1               ? MeasureEditorList(image, &meter, &keep)
                                       : MeasureUsersPage(path, &meter, &keep);
        if (!started) {
            state.SkipWithError((std::string("the ") + kGapPlaces[place] + " could not be set up").c_str());
            return;
        }
        if (!meter->WaitPainted(120000)) {
            state.SkipWithError(
                (std::string("the picture was not painted in the ") + kGapPlaces[place] + " within 120 s").c_str());
            return;
        }
        if (meter->Longest() > longest) {
            longest = meter->Longest();
            worked = meter->LongestWorked();
        }
        total = std::max(total, meter->Total());
        keep.reset();
        QApplication::processEvents();
    }
    const char *const contents[] = {"", "", " noise", " photo"};
    state.SetLabel(QStringLiteral("%1%4 %2x%2, %3")
                       .arg(QLatin1String(wdtest::PictureKinds()[kindIndex].name))
                       .arg(side)
                       .arg(QLatin1String(kGapPlaces[place]), QLatin1String(contents[size]))
                       .toStdString());
    state.counters["longest_gap_ms"] = double(longest);
    state.counters["of_it_worked_ms"] = worked;
    state.counters["to_painted_ms"] = double(total);
}
BENCHMARK(BM_PictureGap)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(wdtest::PictureKinds().size()) - 1, 1), {0, 1, 2}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The viewer built as at login with four large maps (photograph-like PNG of
// 6000 x 6000, one file) listed before a small one (400 x 300), and the small
// one picked in its tree at once: the time until it is painted, against the
// small one listed alone. Pending 0: alone; 1: behind the four large ones.
void BM_WantedMapBehindLargeOnes(benchmark::State &state)
{
    GapStage &stage = Stage();
    if (!stage.ok) {
        state.SkipWithError("no stage");
        return;
    }
    const bool behind = state.range(0) == 1;
    const wdtest::PictureKind &kind = *wdtest::FindPictureKind("png rgb 8");
    const QString large = stage.MapsFolder() + QStringLiteral("/large.png");
    const QString small = stage.MapsFolder() + QStringLiteral("/small.png");
    if ((!QFile::exists(large)
         && !kind.write(large, wdtest::ContentPlan(kind, wdtest::Content::Photo, QSize(6000, 6000))))
        || (!QFile::exists(small)
            && !kind.write(small, wdtest::ContentPlan(kind, wdtest::Content::Photo, QSize(400, 300))))) {
        state.SkipWithError("the maps could not be written");
        return;
    }
    constexpr int kSmallId = kGapMapId + 4;
    QFile::remove(CMapInfoFile::DefaultPath());
    {
        CMapInfoFile file;
        file.Load(CMapInfoFile::DefaultPath());
        if (behind) {
            for (int i = 0; i < 4; ++i) {
                file.AppendImg(kGapMapId + i, QStringLiteral("Large %1").arg(i + 1), QStringLiteral("large.png"),
                               QString());
                file.AppendScene(kGapMapId + i);
            }
        }
        file.AppendImg(kSmallId, QStringLiteral("Small"), QStringLiteral("small.png"), QString());
        file.AppendScene(kSmallId);
        file.Save();
    }
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto viewer = std::make_unique<CEMapDlg>();
        viewer->resize(1600, 900);
        QTreeWidget *tree = viewer->form()->m_structureTree;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->data(0, CEMapDlg::RowIdRole).toInt() == kSmallId)
                viewer->onTreeItemClicked(tree->topLevelItem(i));
        viewer->show();
        CMapView *view = viewer->mapView();
        GapMeter meter(view->viewport(), [view] {
            CMapScene *scene = view->currentScene();
            return scene && !scene->isLoading() && !scene->getMapPicture()->isNull();
        });
        meter.Start();
        if (!meter.WaitPainted(300000)) {
            state.SkipWithError("the small map was not painted in the viewer within 300 s");
            return;
        }
        total = std::max(total, clock.elapsed());
        // The large reads left go with the viewer before the next round.
        viewer.reset();
        while (OperatorPicture::ReadsPending() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    state.SetLabel(behind ? "small map picked, four large ones listed before it" : "small map alone");
    state.counters["to_painted_ms"] = double(total);
}
BENCHMARK(BM_WantedMapBehindLargeOnes)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewer shown as at login with four large maps (photograph-like JPEGs
// of 6000 x 6000, a file each) and a small one (a PNG of 400 x 300), a camera
// of a recorder on each; an alarm switching among the four large maps ten
// times a second for a second (each one ending before the next), then one on
// the small map: the time from that alarm until the small map is painted.
// The read of each large map given up for the next is where the time goes.
// Kind 0: baseline JPEG; 1: progressive.
void BM_AlarmMapBehindLargeOnes(benchmark::State &state)
{
    GapStage &stage = Stage();
    if (!stage.ok) {
        state.SkipWithError("no stage");
        return;
    }
    const bool progressive = state.range(0) == 1;
    const wdtest::PictureKind &kind = *wdtest::FindPictureKind(progressive ? "jpeg progressive" : "jpeg baseline");
    const wdtest::PictureKind &png = *wdtest::FindPictureKind("png rgb 8");
    const QString prefix = progressive ? QStringLiteral("progressive") : QStringLiteral("baseline");
    const QString first = stage.MapsFolder() + QStringLiteral("/%1-1.jpg").arg(prefix);
    const QString small = stage.MapsFolder() + QStringLiteral("/small.png");
    if ((!QFile::exists(first)
         && !kind.write(first, wdtest::ContentPlan(kind, wdtest::Content::Photo, QSize(6000, 6000))))
        || (!QFile::exists(small)
            && !png.write(small, wdtest::ContentPlan(png, wdtest::Content::Photo, QSize(400, 300))))) {
        state.SkipWithError("the maps could not be written");
        return;
    }
    for (int i = 2; i <= 4; ++i) {
        const QString copy = stage.MapsFolder() + QStringLiteral("/%1-%2.jpg").arg(prefix).arg(i);
        if (!QFile::exists(copy) && !QFile::copy(first, copy)) {
            state.SkipWithError("the maps could not be written");
            return;
        }
    }
    // A recorder of four channels: one on each large map; another, its
    // channel 0 on the small map.
    constexpr int kLargeRecorder = 9;
    constexpr int kSmallRecorder = 7;
    constexpr int kSmallId = kGapMapId + 4;
    static const bool stored = [] {
        wdtest::StoreGroup(1, 1, "site");
        return wdtest::StoreTestDevice(kLargeRecorder, 1, "Recorder", 1, 4, 2)
            && wdtest::StoreTestDevice(kSmallRecorder, 1, "Gate", 1, 4, 2);
    }();
    if (!stored) {
        state.SkipWithError("the recorders could not be stored");
        return;
    }
    {
        QByteArray listed = "<EMAPDATA><GlobalID id=\"" + QByteArray::number(kSmallId + 1) + "\"/><IMGINFO>";
        QByteArray scenes;
        const auto map = [&](int id, const QString &image, int device, int channel) {
            listed += "<IMG id=\"" + QByteArray::number(id) + "\" name=\"Map " + QByteArray::number(id)
                + "\" image=\"" + image.toUtf8() + "\" desc=\"\" parentid=\"0\"/>";
            scenes += "<SCENE id=\"" + QByteArray::number(id) + "\"><IDEV id=\"" + QByteArray::number(device)
                + "\" channel=\"" + QByteArray::number(channel)
                + "\" channelType=\"1\" posx=\"200\" posy=\"150\"/></SCENE>";
        };
        for (int i = 0; i < 4; ++i)
            map(kGapMapId + i, QStringLiteral("%1-%2.jpg").arg(prefix).arg(i + 1), kLargeRecorder, i);
        map(kSmallId, QStringLiteral("small.png"), kSmallRecorder, 0);
        QFile file(CMapInfoFile::DefaultPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(listed + "</IMGINFO><MAPINFO>" + scenes + "</MAPINFO></EMAPDATA>") < 0) {
            state.SkipWithError("map.info could not be written");
            return;
        }
    }
    qint64 longest = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        auto viewer = std::make_unique<CEMapDlg>();
        viewer->resize(1600, 900);
        viewer->show();
        QApplication::processEvents();
        CMapView *view = viewer->mapView();
        const auto runFor = [](int ms) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < ms)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, ms - int(clock.elapsed()));
        };
        constexpr int kSwitches = 10;
        for (int step = 0; step < kSwitches; ++step) {
            if (step > 0)
                viewer->DealEmapAlarm(kLargeRecorder, (step - 1) % 4, 1, 0);
            viewer->DealEmapAlarm(kLargeRecorder, step % 4, 1, 1);
            runFor(100);
        }
        viewer->DealEmapAlarm(kLargeRecorder, (kSwitches - 1) % 4, 1, 0);
        GapMeter meter(view->viewport(), [view] {
            CMapScene *scene = view->currentScene();
            return scene && scene->m_nMapId == kSmallId && !scene->isLoading() && !scene->getMapPicture()->isNull();
        });
        meter.Start();
        viewer->DealEmapAlarm(kSmallRecorder, 0, 1, 1);
        if (!meter.WaitPainted(300000)) {
            state.SkipWithError("the small map an alarm switched to was not painted in the viewer within 300 s");
            return;
        }
        longest = std::max(longest, meter.Total());
        sum += meter.Total();
        // The large reads left go with the viewer before the next round.
        viewer.reset();
        while (OperatorPicture::ReadsPending() > 0)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    state.SetLabel(progressive ? "alarm on the small map behind four large progressive JPEG maps"
                               : "alarm on the small map behind four large baseline JPEG maps");
    state.counters["to_painted_ms"] = double(longest);
    state.counters["mean_ms"] = double(sum) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_AlarmMapBehindLargeOnes)->DenseRange(0, 1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
