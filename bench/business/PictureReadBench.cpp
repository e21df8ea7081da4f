// What an operator's picture costs as it grows, to set the bounds of
// OperatorPicture: the time and the peak memory of reading a square floor
// plan (PNG and JPEG, which decode scaled, and BMP, which decodes whole)
// through OperatorPicture::Read, up to the largest read (12247 x 12247) and
// one beyond, refused; the same for every colour type and depth the readers
// take (16-bit and grey-with-alpha PNG, palettes, interlaced PNG, progressive
// and grey JPEG, baseline JPEG in scans of single components, 8-bit BMP, PGM,
// PPM), at the largest each may be and just past it; each kind of
// tests/support/PictureKinds.h read smaller both ways, by its reader's own
// scaled read and decoded whole then scaled, to choose the faster; and what a
// map from a picture read scaled costs to hold, pan and repaint in the e-map
// view at zoom 50, against ones held at their own size.
#include "DataCenter.h"
#include "JpegFile.h"
#include "MapScene.h"
#include "MapInfoFile.h"
#include "MapView.h"
#include "OperatorPicture.h"
#include "OperatorPictureParts.h"
#include "PictureKinds.h"
#include "PngFile.h"
#include "ShellStage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

namespace {

const char *const kPictureFormats[] = {"png", "jpg", "bmp"};

// A floor plan: light rooms, dark walls every 250 pixels, a corridor band.
// Drawn in 24-bit colour so that the largest plans fit the machine while
// they are written.
QImage DrawPlan(int side)
{
    QImage plan(side, side, QImage::Format_RGB888);
    if (plan.isNull())
        return plan;
    plan.fill(QColor(236, 232, 222));
    QPainter painter(&plan);
    painter.fillRect(QRect(0, side / 3, side, side / 8), QColor(210, 220, 230));
    painter.setPen(QPen(QColor(60, 60, 70), 6));
    for (int at = 0; at < side; at += 250) {
        painter.drawLine(at, 0, at, side);
        painter.drawLine(0, at, side, at);
    }
    return plan;
}

// The peak resident size since the last reset, in MiB, and its reset
// (Linux: writing 5 to clear_refs restarts the high-water mark).
double PeakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The plans, written once per format and side into a folder kept for the run.
class PlanFiles
{
public:
    QString Get(const char *format, int side)
    {
        const QString name = QStringLiteral("plan%1.%2").arg(side).arg(QLatin1String(format));
        const QString path = m_dir.filePath(name);
        if (QFile::exists(path))
            return path;
        const QImage plan = DrawPlan(side);
        QImageWriter writer(path, format);
        if (plan.isNull() || !writer.write(plan))
            return QString();
        return path;
    }
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

PlanFiles &Plans()
{
    static PlanFiles plans;
    return plans;
}

void BM_ReadPicture(benchmark::State &state)
{
    const char *format = kPictureFormats[state.range(0)];
    const int side = static_cast<int>(state.range(1));
    const QString path = Plans().Get(format, side);
    if (path.isEmpty()) {
        state.SkipWithError("the plan could not be written");
        return;
    }
    double peak = 0;
    const double before = ResidentMiB();
    QSize kept;
    for (auto _ : state) {
        ResetPeak();
        const OperatorPicture::Picture picture = OperatorPicture::Read(path);
        peak = std::max(peak, PeakMiB() - before);
        if (picture.outcome == OperatorPicture::Outcome::Unreadable) {
            state.SkipWithError("the plan was not read");
            return;
        }
        kept = picture.image.size();
    }
    const QString read = kept.isEmpty() ? QStringLiteral("refused")
                                        : QStringLiteral("%1x%2").arg(kept.width()).arg(kept.height());
    state.SetLabel(QStringLiteral("%1 %2x%2 -> %3").arg(QLatin1String(format)).arg(side).arg(read).toStdString());
    state.counters["Mpixels"] = double(side) * side / 1e6;
    state.counters["peak_MiB"] = peak;
    state.counters["file_MiB"] = QFileInfo(path).size() / 1048576.0;
}
BENCHMARK(BM_ReadPicture)
    ->ArgsProduct({{0, 1, 2}, {5000, 8192, 12247, 16384}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A kind of picture file: its name, its file name's ending and how a plan of
// a side is written as it.
struct Kind
{
    const char *name;
    const char *suffix;
    std::function<bool(const QString &, int)> write;
};

std::function<bool(const QString &, int)> Png(int colourType, int depth, bool interlaced = false)
{
    return [=](const QString &path, int side) {
        wdtest::PngPlan plan;
        plan.width = plan.height = side;
        plan.colourType = colourType;
        plan.depth = depth;
        plan.interlaced = interlaced;
        plan.ground = QColor(236, 232, 222);
        plan.mark = QColor(60, 60, 70);
        plan.markRect = QRect(side / 3, side / 3, side / 8, side / 8);
        return wdtest::WritePng(path, plan);
    };
}

std::function<bool(const QString &, int)> QtWritten(const char *format, QImage::Format depth, bool progressive = false)
{
    return [=](const QString &path, int side) {
        QImage plan = DrawPlan(side);
        if (plan.isNull())
            return false;
        plan = plan.convertToFormat(depth);
        QImageWriter writer(path, format);
        writer.setProgressiveScanWrite(progressive);
        return !plan.isNull() && writer.write(plan);
    };
}

// A JPEG of single-component scans, as an encoder's scan script writes it.
std::function<bool(const QString &, int)> ScansPerComponent(bool subsampled)
{
    return [=](const QString &path, int side) {
        wdtest::JpegPlan plan;
        plan.width = plan.height = side;
        plan.subsampled = subsampled;
        plan.scans = wdtest::JpegScans::OnePerComponent;
        plan.ground = QColor(236, 232, 222);
        plan.mark = QColor(60, 60, 70);
        plan.markRect = QRect(side / 3, side / 3, side / 8, side / 8);
        return wdtest::WriteJpeg(path, plan);
    };
}

const Kind kKinds[] = {
    {"png rgb 8", "png", Png(wdtest::kPngRgb, 8)},
    {"png rgba 16", "png", Png(wdtest::kPngRgba, 16)},
    {"png rgb 16", "png", Png(wdtest::kPngRgb, 16)},
    {"png grey 16", "png", Png(wdtest::kPngGrey, 16)},
    {"png grey+alpha 16", "png", Png(wdtest::kPngGreyAlpha, 16)},
    {"png grey+alpha 8", "png", Png(wdtest::kPngGreyAlpha, 8)},
    {"png palette 8", "png", Png(wdtest::kPngPalette, 8)},
    {"png grey 1", "png", Png(wdtest::kPngGrey, 1)},
    {"png rgba 8 interlaced", "png", Png(wdtest::kPngRgba, 8, true)},
    {"jpeg grey", "jpg", QtWritten("jpg", QImage::Format_Grayscale8)},
    {"jpeg progressive", "jpg", QtWritten("jpg", QImage::Format_RGB32, true)},
    {"jpeg one scan per component (4:2:0)", "jpg", ScansPerComponent(true)},
    {"jpeg one scan per component (4:4:4)", "jpg", ScansPerComponent(false)},
    {"bmp 8-bit palette", "bmp", QtWritten("bmp", QImage::Format_Indexed8)},
    {"pgm", "pgm", QtWritten("pgm", QImage::Format_Grayscale8)},
    {"ppm", "ppm", QtWritten("ppm", QImage::Format_RGB888)},
};

// The side of the largest square a kind may be, from what the reader
// decides for a small one.
int LargestSide(const Kind &kind, const QString &folder)
{
    const QString probe = folder + QStringLiteral("/probe.") + QLatin1String(kind.suffix);
    if (!kind.write(probe, 16))
        return 0;
    const OperatorPicture::Picture checked = OperatorPicture::Check(probe);
    QFile::remove(probe);
    return int(std::sqrt(double(checked.mostPixels)));
}

// Each kind at 8192 x 8192 (read as 5792 x 5792, or refused), at the largest
// square it may be, and just past it.
void BM_ReadPictureKind(benchmark::State &state)
{
    const Kind &kind = kKinds[state.range(0)];
    int side = 8192;
    if (state.range(1) > 0) {
        side = LargestSide(kind, Plans().Folder());
        if (state.range(1) == 2)
            side += 8;
    }
    const QString path = Plans().Folder() + QStringLiteral("/kind%1_%2.%3")
                                                .arg(state.range(0))
                                                .arg(side)
                                                .arg(QLatin1String(kind.suffix));
    if (side <= 0 || (!QFile::exists(path) && !kind.write(path, side))) {
        state.SkipWithError("the plan could not be written");
        return;
    }
    double peak = 0;
    const double before = ResidentMiB();
    OperatorPicture::Picture picture;
    for (auto _ : state) {
        ResetPeak();
        picture = OperatorPicture::Read(path);
        peak = std::max(peak, PeakMiB() - before);
        if (picture.outcome == OperatorPicture::Outcome::Unreadable) {
            state.SkipWithError("the plan was not read");
            return;
        }
    }
    const QString read = picture.outcome == OperatorPicture::Outcome::TooLarge
        ? QStringLiteral("refused")
        : QStringLiteral("%1x%2").arg(picture.image.width()).arg(picture.image.height());
    state.SetLabel(QStringLiteral("%1 %2x%2 -> %3 (%4-bit, most %5 Mpx)")
                       .arg(QLatin1String(kind.name))
                       .arg(side)
                       .arg(read)
                       .arg(picture.depth)
                       .arg(picture.mostPixels / 1e6, 0, 'f', 1)
                       .toStdString());
    state.counters["Mpixels"] = double(side) * side / 1e6;
    state.counters["peak_MiB"] = peak;
    state.counters["file_MiB"] = QFileInfo(path).size() / 1048576.0;
    QFile::remove(path);
}
BENCHMARK(BM_ReadPictureKind)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kKinds)) - 1, 1), {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each kind of tests/support/PictureKinds.h read smaller, each way: way 0
// its reader's own scaled read, 1 decoded whole, converted, then scaled
// smoothly. Size 0, 1, 2: a photograph-like scene at the largest square of
// the kind the window's thread once read itself, read at a list icon's size
// (130 x 90), at a quarter and at half its side; size 3: the kind at the
// largest it may be, up to 8192 x 8192, read at the size a map keeps (the
// scene repeated, with grain of its own past its first tile; XPM a flat plan,
// as Qt's writer takes minutes over millions of colours); size 4: as size 3,
// noise.
void BM_ReadWay(benchmark::State &state)
{
    const wdtest::PictureKind &kind = wdtest::PictureKinds()[state.range(0)];
    const int size = static_cast<int>(state.range(1));
    const bool map = size >= 3;
    const auto way = state.range(2) == 0 ? OperatorPicture::detail::Way::Scaled
                                         : OperatorPicture::detail::Way::WholeThenScaled;
    int side = kind.onceReadAtOnceSide;
    if (map) {
        const QString probe = Plans().Folder() + QStringLiteral("/probe.") + QLatin1String(kind.suffix);
        if (!kind.write(probe, wdtest::ContentPlan(kind, wdtest::Content::Photo, QSize(16, 16)))) {
            state.SkipWithError("the probe could not be written");
            return;
        }
        side = std::min(8192, int(std::sqrt(double(OperatorPicture::Check(probe).mostPixels))));
        QFile::remove(probe);
    }
    const wdtest::Content content = map && std::string(kind.suffix) == "xpm" ? wdtest::Content::Flat
        : size == 4                                                         ? wdtest::Content::Noise
                                                                            : wdtest::Content::Photo;
    const QString path = Plans().Folder() + QStringLiteral("/way%1_%2_%3.%4")
                                                .arg(state.range(0))
                                                .arg(side)
                                                .arg(int(content))
                                                .arg(QLatin1String(kind.suffix));
    if (!QFile::exists(path) && !kind.write(path, wdtest::ContentPlan(kind, content, QSize(side, side)))) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    const QSize targets[] = {QSize(130, 90), QSize(side / 4, side / 4), QSize(side / 2, side / 2),
                             OperatorPicture::KeptSize(QSize(side, side)),
                             OperatorPicture::KeptSize(QSize(side, side))};
    const QSize target = targets[size];
    double peak = 0;
    const double before = ResidentMiB();
    OperatorPicture::Picture picture;
    for (auto _ : state) {
        // The last read's picture goes before the peak is measured again.
        picture = OperatorPicture::Picture();
        ResetPeak();
        picture = OperatorPicture::detail::ReadBy(path, target, way);
        peak = std::max(peak, PeakMiB() - before);
        if (picture.outcome != OperatorPicture::Outcome::Read) {
            state.SkipWithError("the picture was not read");
            return;
        }
    }
    state.SetLabel(QStringLiteral("%1%6 %2x%2 -> %3x%4, %5")
                       .arg(QLatin1String(kind.name))
                       .arg(side)
                       .arg(target.width())
                       .arg(target.height())
                       .arg(QLatin1String(state.range(2) == 0 ? "its reader scaled" : "whole, then scaled"))
                       .arg(QLatin1String(content == wdtest::Content::Noise ? " noise" : ""))
                       .toStdString());
    state.counters["Mpixels"] = double(side) * side / 1e6;
    state.counters["peak_MiB"] = peak;
    // What the read is priced at, per pixel of the picture.
    state.counters["priced_B"] = picture.bytesPerPixel;
    // Rows of one kind write their picture once, for both ways.
    if (map && state.range(2) == 1)
        QFile::remove(path);
}
BENCHMARK(BM_ReadWay)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(wdtest::PictureKinds().size()) - 1, 1), {0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"kind", "size", "way"})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole process's processor time so far, every thread included, in ms.
double PictureBenchProcessMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs a read's step where a read ran it: the reader's (readers) from a
// thread of its own, else as the commit before, on a thread of Qt's global
// pool.
void RunAsARead(bool readers, const std::function<void()> &work)
{
    if (readers) {
        std::thread reader(work);
        reader.join();
    } else {
        QThreadPool::globalInstance()->start(work);
        QThreadPool::globalInstance()->waitForDone();
    }
}

// The screen's form of a picture with alpha as the commit before made it:
// converted in place, then its pixels looked at until one is not opaque.
void PremultipliedAsBefore(QImage *image)
{
    image->convertTo(QImage::Format_ARGB32_Premultiplied);
    bool opaque = true;
    for (int y = 0; y < image->height() && opaque; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image->constScanLine(y));
        for (int x = 0; x < image->width() && opaque; ++x)
            opaque = qAlpha(line[x]) == 255;
    }
    if (opaque)
        image->reinterpretAsFormat(QImage::Format_RGB32);
}

// The last steps of a read of a 6000 x 6000 photograph-like picture as a map
// keeps it, each way: 0 Qt's own (its conversion and smooth scale) on a
// thread of its global pool, where they run on that thread alone, as the
// reader of the commit before read; 1 the reader's (its rows shared over
// threads of the step's own, one for each processor the process may run
// on, the give-up looked at between bands), from a thread not of the pool,
// as the reader's. Step 0: the scale of a 32-bit picture to 5792 x 5792;
// step 1: the conversion of a non-premultiplied ARGB picture with alpha of
// its own (an RGBA PNG's, which the read holds alone) to the screen's form,
// in place. Wall time and
// the whole process's processor time, every thread included.
void BM_KeptSteps(benchmark::State &state)
{
    const bool readers = state.range(0) == 1;
    const int step = int(state.range(1));
    static const QImage photo = [] {
        const QImage tile = wdtest::ContentPicture(wdtest::Content::Photo, false);
        QImage whole(6000, 6000, QImage::Format_RGB32);
        QPainter painter(&whole);
        painter.drawTiledPixmap(whole.rect(), QPixmap::fromImage(tile));
        return whole;
    }();
    // With alpha of its own, as an RGBA PNG's, not premultiplied.
    static const QImage argb = [] {
        const QImage tile =
            wdtest::ContentPicture(wdtest::Content::Photo, true).convertToFormat(QImage::Format_ARGB32);
        QImage whole(6000, 6000, QImage::Format_ARGB32);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawTiledPixmap(whole.rect(), QPixmap::fromImage(tile));
        painter.end();
        return whole.convertToFormat(QImage::Format_ARGB32);
    }();
    const QImage &source = step == 0 ? photo : argb;
    const QSize kept = OperatorPicture::KeptSize(source.size());
    const std::atomic<bool> giveUp{false};
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A picture of its own, as the read holds it.
        QImage result = step == 0 ? QImage() : source.copy();
        state.ResumeTiming();
        const double started = PictureBenchProcessMs();
        const auto work = [&] {
            if (step == 0) {
                result = readers ? OperatorPicture::parts::ScaledToScreenForm(source, kept, &giveUp)
                                 : source.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            } else if (readers) {
                OperatorPicture::parts::ToScreenForm(&result, &giveUp);
            } else {
                PremultipliedAsBefore(&result);
            }
        };
        RunAsARead(readers, work);
        cpu += PictureBenchProcessMs() - started;
        benchmark::DoNotOptimize(result);
        if (result.isNull() || result.size() != (step == 0 ? kept : source.size())) {
            state.SkipWithError("no result");
            return;
        }
        state.PauseTiming();
        result = QImage();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(step == 0 ? "scale to 5792x5792" : "ARGB to the screen's form") +
                   (readers ? ", the reader's" : ", Qt's on a thread of its pool"));
    state.counters["process_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_KeptSteps)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"readers", "step"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The forms Qt's readers hand over, as BM_ScreenForms converts them: a
// 6000 x 6000 photograph-like picture in each.
struct ScreenFormSource
{
    const char *name;
    QImage::Format format;
    // With alpha of its own; else opaque.
    bool seeThrough;
};

const ScreenFormSource kScreenFormSources[] = {
    {"RGB32", QImage::Format_RGB32, false},
    {"ARGB32 opaque", QImage::Format_ARGB32, false},
    {"ARGB32 with alpha", QImage::Format_ARGB32, true},
    {"premultiplied ARGB32 opaque", QImage::Format_ARGB32_Premultiplied, false},
    {"premultiplied ARGB32 with alpha", QImage::Format_ARGB32_Premultiplied, true},
    {"RGB888", QImage::Format_RGB888, false},
    {"RGB16", QImage::Format_RGB16, false},
    {"grey 8", QImage::Format_Grayscale8, false},
    {"grey 16", QImage::Format_Grayscale16, false},
    {"1-bit", QImage::Format_Mono, false},
    {"palette", QImage::Format_Indexed8, false},
    {"palette with alpha", QImage::Format_Indexed8, true},
    {"RGBX64", QImage::Format_RGBX64, false},
    {"RGBA64 opaque", QImage::Format_RGBA64, false},
    {"RGBA64 with alpha", QImage::Format_RGBA64, true},
    {"RGBA8888 with alpha", QImage::Format_RGBA8888, true},
};

// A 6000 x 6000 photograph-like picture in 16 bits a channel, opaque or
// with alpha of its own, each pixel with grain of its own.
const QImage &DeepPhoto(bool seeThrough)
{
    static std::map<bool, QImage> drawn;
    QImage &photo = drawn[seeThrough];
    if (photo.isNull()) {
        const QImage &content = wdtest::ContentPicture(wdtest::Content::Photo, seeThrough);
        photo = QImage(6000, 6000, QImage::Format_RGBA64);
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgba64 *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = wdtest::ContentAt(content, x, y);
        }
    }
    return photo;
}

// The picture in a form, as a reader would hand it over.
QImage ScreenFormSourceImage(const ScreenFormSource &source)
{
    const QImage &deep = DeepPhoto(source.seeThrough);
    if (source.format == QImage::Format_RGBA64)
        return deep;
    if (source.format != QImage::Format_Indexed8)
        return deep.convertToFormat(source.format);
    // A palette of its own colours, a third of them with alpha of its own.
    QImage palette = deep.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    if (source.seeThrough) {
        QList<QRgb> colours = palette.colorTable();
        for (qsizetype i = 0; i < colours.size(); i += 3)
            colours[i] = qRgba(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]), int(i % 256));
        palette.setColorTable(colours);
    }
    return palette;
}

// Each form Qt's readers hand over converted to the screen's form (32-bit,
// premultiplied where a pixel is not opaque), a 6000 x 6000 photograph-like
// picture as the read holds it: 0 Qt's own conversion on a thread of its
// global pool, where it converts on that thread alone, as the reader of the
// commit before converted (`convertTo`, then its pixels looked at until one
// is not opaque); 1 the reader's, from a thread not of the pool, as the
// reader's own. Wall time and the whole process's processor time, every
// thread included.
void BM_ScreenForms(benchmark::State &state)
{
    const ScreenFormSource &source = kScreenFormSources[state.range(0)];
    const bool readers = state.range(1) == 1;
    static std::map<int, QImage> sources;
    QImage &picture = sources[int(state.range(0))];
    if (picture.isNull())
        picture = ScreenFormSourceImage(source);
    if (picture.isNull() || picture.format() != source.format) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const std::atomic<bool> giveUp{false};
    double cpu = 0;
    QImage::Format handed = QImage::Format_Invalid;
    for (auto _ : state) {
        state.PauseTiming();
        // A picture of its own, its pixels written, as the read holds it.
        QImage result = picture.copy();
        state.ResumeTiming();
        const double started = PictureBenchProcessMs();
        bool converted = false;
        const auto work = [&] {
            if (readers) {
                converted = OperatorPicture::parts::ToScreenForm(&result, &giveUp);
                return;
            }
            if (!result.hasAlphaChannel()) {
                result.convertTo(QImage::Format_RGB32);
                converted = result.format() == QImage::Format_RGB32;
                return;
            }
            PremultipliedAsBefore(&result);
            converted = result.format() == QImage::Format_ARGB32_Premultiplied ||
                result.format() == QImage::Format_RGB32;
        };
        RunAsARead(readers, work);
        cpu += PictureBenchProcessMs() - started;
        benchmark::DoNotOptimize(result);
        if (!converted || result.size() != picture.size()) {
            state.SkipWithError("not converted");
            return;
        }
        handed = result.format();
        state.PauseTiming();
        result = QImage();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(source.name) +
                   (handed == QImage::Format_RGB32 ? " -> RGB32" : " -> premultiplied ARGB32") +
                   (readers ? ", the reader's" : ", Qt's on a thread of its pool"));
    state.counters["process_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_ScreenForms)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kScreenFormSources)) - 1, 1), {0, 1}})
    ->ArgNames({"form", "readers"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A map read as the window asks for it, through a loader (the reader's own
// thread, and whatever threads it takes): a 6000 x 6000 photograph-like
// picture read at the size a map keeps (5792 x 5792), kind 0 a baseline JPEG
// (decoded whole, then scaled), 1 an 8-bit RGB PNG (its reader scales it row
// by row as it decodes), 2 an 8-bit RGBA PNG with alpha of its own (the
// same, then premultiplied), 3 a 16-bit RGBA PNG, opaque (decoded whole,
// then converted and scaled), 4 a 16-bit RGB PNG and 5 a 16-bit grey PNG
// (the same). Wall time from the ask
// to the picture handed over, and the whole process's processor time over
// it, every thread included.
void BM_MapReadKept(benchmark::State &state)
{
    const char *const kinds[] = {"jpeg baseline", "png rgb 8", "png rgba 8, see-through mark", "png rgba 16",
                                 "png rgb 16", "png grey 16"};
    const wdtest::PictureKind *kind = wdtest::FindPictureKind(kinds[state.range(0)]);
    const QString path =
        Plans().Folder() + QStringLiteral("/kept%1.%2").arg(state.range(0)).arg(QLatin1String(kind->suffix));
    if (!QFile::exists(path) &&
        !kind->write(path, wdtest::ContentPlan(*kind, wdtest::Content::Photo, QSize(6000, 6000)))) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    double cpu = 0;
    QSize read;
    for (auto _ : state) {
        CPictureLoader loader;
        bool handed = false;
        const double started = PictureBenchProcessMs();
        loader.Load(
            path, QSize(),
            [&](const OperatorPicture::Picture &picture) {
                handed = true;
                read = picture.image.size();
            },
            CPictureLoader::Need::Now);
        while (!handed)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        cpu += PictureBenchProcessMs() - started;
    }
    if (read != QSize(5792, 5792)) {
        state.SkipWithError("not read at the size a map keeps");
        return;
    }
    state.SetLabel(std::string(kind->name) + " 6000x6000 -> 5792x5792");
    state.counters["process_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(BM_MapReadKept)
    ->DenseRange(0, 5)
    ->ArgName("kind")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A map in the view of the e-map window (1600 x 900, offscreen) at zoom 50:
// one pan step and the repaint it causes.
void BM_PanMap(benchmark::State &state)
{
    const int side = static_cast<int>(state.range(0));
    static CShellStage stage{QStringLiteral(WD_STAGE_ROOT)};
    QTemporaryDir userDir;
    if (!stage.IsValid() || !userDir.isValid()) {
        state.SkipWithError("no stage");
        return;
    }
    const QString path = Plans().Get("png", side);
    CDataCenter::Instance()->m_userDir = userDir.path();
    QDir().mkpath(userDir.path() + QStringLiteral("/maps"));
    if (path.isEmpty() || !QFile::copy(path, userDir.path() + QStringLiteral("/maps/plan.png"))) {
        state.SkipWithError("the plan could not be placed");
        return;
    }
    CMapInfoFile file;
    file.Load(CMapInfoFile::DefaultPath());
    file.AppendImg(10001, QStringLiteral("Plant"), QStringLiteral("plan.png"), QString());
    file.AppendScene(10001);
    CMapView view(false);
    view.resize(1600, 900);
    view.show();
    const double before = ResidentMiB();
    view.initView(file.MapInfo(), file.ImgInfo());
    view.setMapScene(10001);
    // A large picture comes from its read off the window's thread.
    while (view.currentScene() && view.currentScene()->isLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!view.currentScene() || view.currentScene()->getMapPicture()->isNull()) {
        state.SkipWithError("the map was not shown");
        return;
    }
    const double held = ResidentMiB() - before;
    view.centerOn(side / 2.0, side / 2.0);
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        if (step++ % 20 < 10)
            view.on_moveCenterLeft();
        else
            view.on_moveCenterRight();
        view.viewport()->repaint();
    }
    const QSize kept = view.currentScene()->getMapPicture()->size();
    state.SetLabel(QStringLiteral("%1x%1 kept %2x%3").arg(side).arg(kept.width()).arg(kept.height()).toStdString());
    state.counters["kept_MiB"] = double(kept.width()) * kept.height() * 4 / 1048576.0;
    state.counters["resident_growth_MiB"] = held;
}
BENCHMARK(BM_PanMap)->Arg(4000)->Arg(5792)->Arg(12247)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
