// The reader of an operator's picture over every kind of picture file an
// operator may pick: what the loader hands the GUI thread (read off it) is
// already in the screen's 32-bit form, at the picture's own size or the size
// asked for, with its colours, and the GUI thread's pixmap wraps that image
// without converting or copying it; noise and a photograph-like scene of
// every kind come as Qt decodes them, whichever way a smaller read takes, a
// JPEG of every kind as Qt's JPEG reader gives it; a file cut short is not
// read, whatever its kind; a JPEG decoded from several scans is priced as one
// that holds all its coefficients; a read someone waits for goes before the
// reads not yet started, and a started read no one waits for gives way to it,
// stopping within a tenth of its whole read's work whatever its kind, and is
// made again after; a file asked for twice is decoded once where one read can
// serve both.

#include "EventWait.h"
#include "OperatorPicture.h"
#include "OperatorPictureParts.h"
#include "PictureKinds.h"
#include "PictureReadOrder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace operator_picture_test {

using wdtest::PictureKind;

const QColor kGround(236, 232, 222);
const QColor kMark(200, 30, 40);
// Larger than a list icon or a photo frame on both sides.
const QSize kPast(2100, 2000);
const QRect kMarkRect(1500, 1200, 300, 200);

// What a CPictureLoader hands back for a picture, at a size asked for.
std::optional<OperatorPicture::Picture> Loaded(const QString &path, QSize scaledTo)
{
    CPictureLoader loader;
    std::optional<OperatorPicture::Picture> handed;
    loader.Load(path, scaledTo, [&handed](const OperatorPicture::Picture &picture) { handed = picture; });
    if (!wdtest::RunEventsUntil([&handed] { return handed.has_value(); }, 120000))
        return std::nullopt;
    return handed;
}

TEST(OperatorPicture, EveryKindComesInTheScreensFormAndIsWrappedAsItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const PictureKind &kind : wdtest::PictureKinds()) {
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(QStringLiteral("plan.") + QLatin1String(kind.suffix));
        const wdtest::PicturePlan plan{kPast, kGround, wdtest::MarkColour(kind, kMark), kMarkRect};
        ASSERT_TRUE(kind.write(path, plan));
        const OperatorPicture::Picture checked = OperatorPicture::Check(path);
        ASSERT_EQ(checked.outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(checked.depth, kind.depth);
        // Whole, as a map shows it, and at a frame's size, as a list icon or
        // a photo frame shows it.
        for (const QSize asked : {QSize(), QSize(130, 90)}) {
            SCOPED_TRACE(asked.isValid() ? "at 130 x 90" : "at its own size");
            const std::optional<OperatorPicture::Picture> handed = Loaded(path, asked);
            ASSERT_TRUE(handed.has_value());
            ASSERT_EQ(handed->outcome, OperatorPicture::Outcome::Read);
            const QImage &image = handed->image;
            EXPECT_EQ(image.size(), asked.isValid() ? asked : kPast);
            EXPECT_EQ(image.format(),
                      kind.seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            EXPECT_EQ(wdtest::GroundAndMarkMissed(image, kind, plan, QPoint(200, 300)), "");
            // The GUI thread wraps the very pixels handed to it.
            const QPixmap shown = OperatorPicture::ToPixmap(image);
            const QImage inside = shown.toImage();
            EXPECT_EQ(inside.format(), image.format());
            EXPECT_EQ(inside.constBits(), image.constBits()) << "converted or copied on the GUI thread";
        }
    }
}

// Every JPEG whose first scan names fewer components than its frame is
// decoded from all its coefficients, as a progressive one is, and priced so:
// one of single-component scans of 12000 x 12000 at 4:4:4 grows past the
// bound and is refused.
TEST(OperatorPicture, AJpegOfSeveralScansIsPricedAsAProgressiveOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using wdtest::JpegScans;
    const auto mostPixels = [&dir](JpegScans scans, bool grey, bool subsampled) {
        wdtest::JpegPlan plan;
        plan.width = 64;
        plan.height = 48;
        plan.grey = grey;
        plan.subsampled = subsampled;
        plan.scans = scans;
        plan.ground = kGround;
        plan.mark = kMark;
        plan.markRect = QRect(8, 8, 16, 16);
        const QString path = dir.filePath(QStringLiteral("probe.jpg"));
        EXPECT_TRUE(wdtest::WriteJpeg(path, plan));
        const OperatorPicture::Picture checked = OperatorPicture::Check(path);
        EXPECT_EQ(checked.outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(checked.depth, 8);
        return checked.mostPixels;
    };
    const qint64 progressive420 = mostPixels(JpegScans::Progressive, false, true);
    const qint64 progressive444 = mostPixels(JpegScans::Progressive, false, false);
    ASSERT_LT(progressive444, progressive420);
    ASSERT_LT(progressive420, OperatorPicture::kMostPixels);
    const struct
    {
        const char *what;
        JpegScans scans;
        bool grey;
        bool subsampled;
        qint64 priced;
    } cases[] = {
        {"one scan of all, 4:2:0", JpegScans::Interleaved, false, true, OperatorPicture::kMostPixels},
        {"one scan of all, 4:4:4", JpegScans::Interleaved, false, false, OperatorPicture::kMostPixels},
        {"grey, one scan", JpegScans::OnePerComponent, true, false, OperatorPicture::kMostPixels},
        {"a scan per component, 4:2:0", JpegScans::OnePerComponent, false, true, progressive420},
        {"a scan per component, 4:4:4", JpegScans::OnePerComponent, false, false, progressive444},
        {"luma, then both chroma, 4:2:0", JpegScans::LumaThenChroma, false, true, progressive420},
        {"luma, then both chroma, 4:4:4", JpegScans::LumaThenChroma, false, false, progressive444},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mostPixels(c.scans, c.grey, c.subsampled), c.priced);
    }
    EXPECT_LT(progressive444, 12000LL * 12000);
}

// The image in the screen's form, as the reader hands it back.
QImage ScreenForm(QImage image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a channel, averaged over the picture, between
// two images of one size.
double MeanChannelDifference(const QImage &seen, const QImage &wanted)
{
    const QImage a = seen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = wanted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum[4] = {};
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum[0] += std::abs(qRed(p[x]) - qRed(q[x]));
            sum[1] += std::abs(qGreen(p[x]) - qGreen(q[x]));
            sum[2] += std::abs(qBlue(p[x]) - qBlue(q[x]));
            sum[3] += std::abs(qAlpha(p[x]) - qAlpha(q[x]));
        }
    }
    return *std::max_element(std::begin(sum), std::end(sum)) / std::max(1.0, double(a.width()) * a.height());
}

// Noise and a photograph-like scene, of each kind (a row of the table of
// kinds, each content a row of its own), at the largest square of the kind
// that the window's thread once read itself (noise in an XPM at a smaller
// one, of tens of thousands of colours still): through the loader, at its own
// size the very pixels Qt decodes; at a list icon's size, as read (and,
// where its reader's own scaled read is smooth, read each way), what Qt
// decodes whole and scales smoothly.
class OperatorPictureOfContent : public ::testing::TestWithParam<std::tuple<PictureKind, wdtest::Content>>
{
};

TEST_P(OperatorPictureOfContent, ComesAsQtDecodesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using OperatorPicture::detail::Way;
    const PictureKind &kind = std::get<0>(GetParam());
    const wdtest::Content content = std::get<1>(GetParam());
    // Qt's XPM reader and writer take their time over each colour, and noise
    // gives almost every pixel its own: a square of 256 is far past the 256
    // colours that would make it a palette, and is read in seconds.
    const bool xpmNoise = content == wdtest::Content::Noise && std::string(kind.suffix) == "xpm";
    const int side = xpmNoise ? 256 : kind.onceReadAtOnceSide;
    const QString path = dir.filePath(QStringLiteral("content.") + QLatin1String(kind.suffix));
    ASSERT_TRUE(kind.write(path, wdtest::ContentPlan(kind, content, QSize(side, side))));
    const QImage decoded = QImage(path);
    ASSERT_FALSE(decoded.isNull());
    if (xpmNoise) {
        ASSERT_EQ(decoded.format(), QImage::Format_RGB32) << "an XPM of many colours, not a palette";
    }
    const QImage whole = ScreenForm(decoded);
    const std::optional<OperatorPicture::Picture> own = Loaded(path, QSize());
    ASSERT_TRUE(own.has_value());
    ASSERT_EQ(own->outcome, OperatorPicture::Outcome::Read);
    EXPECT_EQ(own->image.format(), whole.format());
    EXPECT_TRUE(own->image == whole) << "not the pixels Qt decodes";

    const QSize icon(130, 90);
    const QImage scaled = whole.scaled(icon, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::optional<OperatorPicture::Picture> listed = Loaded(path, icon);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->outcome, OperatorPicture::Outcome::Read);
    // The reader's own scaled read is smooth for JPEG and for every PNG
    // but of a palette or of 1 bit: a picture of those is read either
    // way, any other always decoded whole, as read.
    const bool readerSmooth = std::string(kind.suffix) == "jpg"
        || (std::string(kind.suffix) == "png" && kind.depth > 1 && std::string(kind.name) != "png palette 8");
    std::vector<std::pair<const char *, OperatorPicture::Picture>> reads = {{"as read", *listed}};
    if (readerSmooth) {
        reads.push_back({"by its reader, scaled", OperatorPicture::detail::ReadBy(path, icon, Way::Scaled)});
        reads.push_back({"decoded whole", OperatorPicture::detail::ReadBy(path, icon, Way::WholeThenScaled)});
    }
    for (const auto &[way, read] : reads) {
        SCOPED_TRACE(way);
        ASSERT_EQ(read.outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(read.image.size(), icon);
        EXPECT_EQ(read.image.format(), whole.format());
        // A JPEG decoded at a fraction of its size, and noise most of
        // all, differs from the smooth scaling of the whole within
        // what the eye does not see.
        EXPECT_LT(MeanChannelDifference(read.image, scaled), kind.lossy ? 12.0 : 4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, OperatorPictureOfContent,
    ::testing::Combine(::testing::ValuesIn(wdtest::PictureKinds()),
                       ::testing::Values(wdtest::Content::Noise, wdtest::Content::Photo)),
    [](const ::testing::TestParamInfo<std::tuple<PictureKind, wdtest::Content>> &info) {
        std::string name;
        for (const char *c = std::get<0>(info.param).name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name + (std::get<1>(info.param) == wdtest::Content::Noise ? "_noise" : "_photo");
    });

// What Qt's own JPEG reader hands back for the file, read as the picture
// reader read it before it decoded JPEGs itself: at scaledTo (when valid) by
// Qt's scaled read.
QImage QtJpegRead(const QString &path, QSize scaledTo)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&file, "jpeg");
    reader.setAutoDetectImageFormat(false);
    if (scaledTo.isValid())
        reader.setScaledSize(scaledTo);
    return reader.read();
}

// An APP1 segment of Exif that turns the picture a quarter (orientation 6):
// a TIFF header and one directory of one entry.
QByteArray ExifTurned()
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                            // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // orientation, short, 1, 6
    tiff += QByteArray(4, '\0');                                // no next directory
    return QByteArray("Exif\0\0", 6) + tiff;
}

// A colour profile in APP2 segments, as cameras and editors split one.
std::vector<std::pair<int, QByteArray>> ProfileSegments(const QByteArray &profile, int parts)
{
    std::vector<std::pair<int, QByteArray>> segments;
    const qsizetype each = (profile.size() + parts - 1) / parts;
    for (int part = 0; part < parts; ++part)
        segments.emplace_back(JPEG_APP0 + 2, QByteArray("ICC_PROFILE", 12) + char(part + 1) + char(parts)
                                                 + profile.mid(part * each, each));
    return segments;
}

// JPEGs of every kind a camera, a scanner or an editor writes, of a
// photograph's content, read at their own size, at a frame's, past their
// size, and at sizes for which Qt's reader has the library decode at each
// fraction from 1/8 to 8/8 of the picture before it scales smoothly, each way:
// the very image Qt's JPEG reader gives, pixel for pixel, with its colour
// space (from a profile in one segment or several), its texts and its
// density; an Exif orientation turns it no more than Qt's reader does.
TEST(OperatorPicture, AJpegComesAsQtsReaderGivesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using wdtest::JpegPlan;
    using wdtest::JpegScans;
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_GT(p3.size(), 146);
    const auto plan = [](std::function<void(JpegPlan &)> change) {
        JpegPlan plan;
        plan.width = 517;
        plan.height = 389;
        plan.pixels = &wdtest::ContentPicture(wdtest::Content::Photo, false);
        change(plan);
        return plan;
    };
    // Bytes of its data overwritten midway (no marker among them), or its
    // frame's precision made 12 bits, which the library this reader and Qt's
    // link does not decode.
    const auto damagedData = [](QByteArray &bytes) {
        bytes.replace(bytes.size() / 2, 64, QByteArray(64, '\x5a'));
    };
    const auto twelveBits = [](QByteArray &bytes) {
        const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
        if (frame > 0)
            bytes[frame + 4] = 12;
    };
    const struct
    {
        const char *name;
        JpegPlan plan;
        std::function<void(QByteArray &)> damage = nullptr;
    } rows[] = {
        {"baseline 4:2:0", plan([](JpegPlan &) {})},
        {"baseline 4:2:2", plan([](JpegPlan &p) { p.lumaSampling = QSize(2, 1); })},
        {"baseline 4:4:4", plan([](JpegPlan &p) { p.subsampled = false; })},
        {"grey", plan([](JpegPlan &p) { p.grey = true; })},
        {"progressive", plan([](JpegPlan &p) { p.scans = JpegScans::Progressive; })},
        {"progressive grey",
         plan([](JpegPlan &p) {
             p.scans = JpegScans::Progressive;
             p.grey = true;
         })},
        {"a scan per component", plan([](JpegPlan &p) { p.scans = JpegScans::OnePerComponent; })},
        {"luma, then both chroma", plan([](JpegPlan &p) { p.scans = JpegScans::LumaThenChroma; })},
        {"stored as RGB", plan([](JpegPlan &p) { p.stored = JCS_RGB; })},
        {"CMYK, inverted", plan([](JpegPlan &p) { p.stored = JCS_CMYK; })},
        {"YCCK, inverted", plan([](JpegPlan &p) { p.stored = JCS_YCCK; })},
        {"progressive YCCK",
         plan([](JpegPlan &p) {
             p.stored = JCS_YCCK;
             p.scans = JpegScans::Progressive;
         })},
        {"a restart every row of blocks", plan([](JpegPlan &p) { p.restartRows = 1; })},
        {"turned by Exif, a profile, comments, 300 dpi",
         plan([&p3](JpegPlan &p) {
             p.densityUnit = 1;
             p.xDensity = p.yDensity = 300;
             p.segments = {{JPEG_APP0 + 1, ExifTurned()},
                           {JPEG_COM, "Title: a floor plan"},
                           {JPEG_COM, "scanned at the gate"}};
             p.segments.push_back(ProfileSegments(p3, 1).front());
         })},
        {"a profile in three segments, 40 dots a centimetre",
         plan([&p3](JpegPlan &p) {
             p.scans = JpegScans::Progressive;
             p.densityUnit = 2;
             p.xDensity = p.yDensity = 40;
             p.segments = ProfileSegments(p3, 3);
         })},
        {"its data damaged midway", plan([](JpegPlan &) {}), damagedData},
        {"progressive, its data damaged midway", plan([](JpegPlan &p) { p.scans = JpegScans::Progressive; }),
         damagedData},
        {"of 12-bit samples", plan([](JpegPlan &) {}), twelveBits},
    };
    // Each fraction M/8: a size whose larger side is (M - 1/2)/8 of the
    // picture's; past its size; a frame's of other proportions.
    std::vector<QSize> sizes;
    for (int m = 1; m <= 8; ++m)
        sizes.emplace_back(517 * (2 * m - 1) / 16, 389 * (2 * m - 1) / 16);
    sizes.emplace_back(646, 486);
    sizes.emplace_back(130, 90);
    using OperatorPicture::detail::Way;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QStringLiteral("picture.jpg"));
        ASSERT_TRUE(wdtest::WriteJpeg(path, row.plan));
        if (row.damage) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            row.damage(bytes);
            ASSERT_TRUE(file.seek(0));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const QSize own(517, 389);
        struct Read
        {
            QSize size;
            Way way;
        };
        std::vector<Read> reads = {{QSize(), Way::Scaled}};
        for (const QSize size : sizes)
            for (const Way way : {Way::Scaled, Way::WholeThenScaled})
                reads.push_back({size, way});
        for (const Read &read : reads) {
            SCOPED_TRACE(QStringLiteral("at %1 x %2, %3")
                             .arg(read.size.width())
                             .arg(read.size.height())
                             .arg(read.way == Way::Scaled ? "its reader's scaled read" : "decoded whole")
                             .toStdString());
            const QSize target = read.size.isValid() ? read.size : own;
            const bool scaled = read.way == Way::Scaled && target != own;
            QImage wanted = QtJpegRead(path, scaled ? target : QSize());
            const OperatorPicture::Picture picture = OperatorPicture::detail::ReadBy(path, target, read.way);
            if (wanted.isNull()) {
                EXPECT_EQ(picture.outcome, OperatorPicture::Outcome::Unreadable) << "Qt's reader gives nothing";
                continue;
            }
            wanted = ScreenForm(wanted);
            if (wanted.size() != target)
                wanted = wanted.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            ASSERT_EQ(picture.outcome, OperatorPicture::Outcome::Read);
            EXPECT_EQ(picture.image.format(), wanted.format());
            EXPECT_TRUE(picture.image == wanted)
                << "differs from Qt's by " << MeanChannelDifference(picture.image, wanted) << " on average";
            EXPECT_TRUE(picture.image.colorSpace() == wanted.colorSpace())
                << picture.image.colorSpace().description().toStdString() << ", not "
                << wanted.colorSpace().description().toStdString();
            EXPECT_EQ(picture.image.text().toStdString(), wanted.text().toStdString());
            EXPECT_EQ(picture.image.dotsPerMeterX(), wanted.dotsPerMeterX());
            EXPECT_EQ(picture.image.dotsPerMeterY(), wanted.dotsPerMeterY());
        }
    }
}

// A photograph-like picture of each kind read larger on a side than it is (a
// photo in a larger frame): larger on both sides, larger across and smaller
// down, smaller across and larger down; of fewer pixels than Qt paints
// scaled and of more. As read, and read each way: where its reader's own
// read is taken (JPEG, and a PNG of 8-bit channels but a palette), the very
// image Qt's reader gives at that size, which Qt decodes whole and scales
// (or paints scaled) itself; decoded whole, its decode in the screen's form
// scaled as Qt scales it. Guards: Qt scaled them itself before.
TEST(OperatorPicture, AReadLargerOnASideComesAsQtsReaderGivesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using OperatorPicture::detail::Way;
    const struct
    {
        const char *kind;
        // Read as read by its reader's own way (else decoded whole).
        bool readByReader;
        // Its reader's own way taken at all.
        bool readerWay;
    } kinds[] = {
        {"png rgb 8", true, true},
        {"png rgba 8, see-through mark", true, true},
        {"png grey 8", false, true},
        {"png rgba 8 interlaced", false, true},
        {"jpeg baseline", true, true},
        {"jpeg grey", true, true},
        {"bmp 24-bit", false, false},
        {"bmp 8-bit palette", false, false},
    };
    for (const auto &row : kinds) {
        const PictureKind *kind = wdtest::FindPictureKind(row.kind);
        ASSERT_NE(kind, nullptr) << row.kind;
        // Fewer pixels than Qt paints scaled (2^20), and more.
        for (const QSize own : {QSize(517, 389), QSize(1300, 900)}) {
            const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(kind->suffix));
            ASSERT_TRUE(kind->write(path, wdtest::ContentPlan(*kind, wdtest::Content::Photo, own)));
            const QImage decoded = ScreenForm(QImage(path));
            ASSERT_FALSE(decoded.isNull());
            const QSize sizes[] = {
                QSize(own.width() * 5 / 4, own.height() * 3 / 2),
                QSize(own.width() * 3 / 2, own.height() * 2 / 3),
                QSize(own.width() * 3 / 4, own.height() * 5 / 4),
            };
            for (const QSize size : sizes) {
                SCOPED_TRACE(QStringLiteral("%1, %2 x %3 read at %4 x %5")
                                 .arg(QLatin1String(row.kind))
                                 .arg(own.width())
                                 .arg(own.height())
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString());
                const QImage whole = decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QImage byReader;
                if (row.readerWay) {
                    QImageReader reader(path);
                    reader.setScaledSize(size);
                    byReader = ScreenForm(reader.read());
                    ASSERT_EQ(byReader.size(), size);
                }
                const std::optional<OperatorPicture::Picture> listed = Loaded(path, size);
                ASSERT_TRUE(listed.has_value());
                std::vector<std::tuple<const char *, OperatorPicture::Picture, QImage>> reads = {
                    {"as read", *listed, row.readByReader ? byReader : whole},
                    {"decoded whole", OperatorPicture::detail::ReadBy(path, size, Way::WholeThenScaled), whole},
                };
                if (row.readerWay)
                    reads.emplace_back("by its reader's way", OperatorPicture::detail::ReadBy(path, size, Way::Scaled),
                                       byReader);
                for (const auto &[way, read, wanted] : reads) {
                    SCOPED_TRACE(way);
                    ASSERT_EQ(read.outcome, OperatorPicture::Outcome::Read);
                    EXPECT_EQ(read.image.format(), wanted.format());
                    EXPECT_TRUE(read.image == wanted)
                        << "differs from Qt's by " << MeanChannelDifference(read.image, wanted) << " on average";
                }
            }
        }
    }
}

// A run-length BMP of 8 bits, as other programs write one (Qt writes none):
// each row in runs of two pixels, then the end-of-picture code.
bool WriteRunLengthBmp(const QString &path, QSize size)
{
    QByteArray runs;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); x += 2)
            runs.append(char(std::min(2, size.width() - x))).append(char((x * 7 + y * 3) & 0xff));
        runs.append('\0').append('\0');
    }
    runs.append('\0').append('\1');
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette.append(char(i)).append(char(255 - i)).append(char(i / 2)).append('\0');
    const quint32 offset = 14 + 40 + quint32(palette.size());
    QByteArray file(14 + 40, '\0');
    char *at = file.data();
    at[0] = 'B';
    at[1] = 'M';
    qToLittleEndian<quint32>(offset + quint32(runs.size()), at + 2);
    qToLittleEndian<quint32>(offset, at + 10);
    qToLittleEndian<quint32>(40, at + 14);
    qToLittleEndian<qint32>(size.width(), at + 18);
    qToLittleEndian<qint32>(size.height(), at + 22);
    qToLittleEndian<quint16>(1, at + 26);
    qToLittleEndian<quint16>(8, at + 28);
    qToLittleEndian<quint32>(1, at + 30);
    qToLittleEndian<quint32>(quint32(runs.size()), at + 34);
    qToLittleEndian<quint32>(256, at + 46);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file + palette + runs) > 0;
}

// A JPEG with a small JPEG of its own (a camera's thumbnail) in an
// application segment after its start: that one's end-of-image marker is
// not the picture's.
bool WriteJpegWithThumbnail(const QString &path, const wdtest::PicturePlan &plan)
{
    const PictureKind *baseline = wdtest::FindPictureKind("jpeg baseline");
    const QString thumbnailPath = path + QStringLiteral(".thumb");
    wdtest::PicturePlan small = plan;
    small.size = QSize(32, 24);
    if (!baseline || !baseline->write(path, plan) || !baseline->write(thumbnailPath, small))
        return false;
    QFile picture(path);
    QFile thumbnail(thumbnailPath);
    if (!picture.open(QIODevice::ReadOnly) || !thumbnail.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = picture.readAll();
    const QByteArray inner = QByteArray("Exif\0\0", 6) + thumbnail.readAll();
    picture.close();
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((inner.size() + 2) >> 8)).append(char((inner.size() + 2) & 0xff)).append(inner);
    return picture.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && picture.write(bytes.left(2) + segment + bytes.mid(2)) > 0;
}

// Every kind, noise in it, cut short at 10, 50, 90 and 99 % of its bytes,
// and whole: a cut one is unreadable, at its own size and at a frame's, read
// either way, whatever part of it the kind's reader would hand back; a whole
// one is read. Beside the kinds the dialogs offer, the others the readers
// take, a run-length BMP, a JPEG carrying a thumbnail and one followed by
// bytes after its end, and GIFs of one picture and of three. Every kind whole
// with bytes after its end (text, NUL bytes) is read; so is a picture written
// as C source whose array ends otherwise (its brace and semicolon on two
// lines, or neither), and not one that lost its last rows but kept its end.
// A GIF is whole only with its trailer, wherever else the trailer's byte
// occurs: one of several pictures cut after the first, one cut just past
// that byte in its data, and one without its trailer are not read.
TEST(OperatorPicture, APictureCutShortIsNotReadWhateverItsKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using wdtest::kinds_detail::QtWritten;
    std::vector<PictureKind> kinds = wdtest::PictureKinds();
    using Writer = std::function<bool(const QString &, const wdtest::PicturePlan &)>;
    const auto with = [](const char *name, const char *suffix, Writer write) {
        return PictureKind{name, suffix, 8, false, false, false, 0, std::move(write)};
    };
    kinds.push_back(with("xbm", "xbm", QtWritten("xbm", QImage::Format_Mono)));
    kinds.push_back(with("ppm", "ppm", QtWritten("ppm", QImage::Format_RGB32)));
    kinds.push_back(with("pgm", "pgm", QtWritten("pgm", QImage::Format_Grayscale8)));
    kinds.push_back(with("bmp run-length 8", "bmp",
                         [](const QString &path, const wdtest::PicturePlan &plan) {
                             return WriteRunLengthBmp(path, plan.size);
                         }));
    kinds.push_back(with("jpeg with a thumbnail", "jpg", WriteJpegWithThumbnail));
    kinds.push_back(with("jpeg with bytes after its end", "jpg",
                         [](const QString &path, const wdtest::PicturePlan &plan) {
                             QFile file(path);
                             return wdtest::FindPictureKind("jpeg baseline")->write(path, plan)
                                 && file.open(QIODevice::Append) && file.write(QByteArray(300, '\x55')) == 300;
                         }));
    kinds.push_back(with("gif", "gif", wdtest::kinds_detail::Gif(1)));
    kinds.push_back(with("gif of three pictures", "gif", wdtest::kinds_detail::Gif(3)));
    // Read whole or not at all, at its own size and at a frame's, either way.
    const auto expectRead = [](const QString &path, bool whole) {
        const OperatorPicture::Outcome wanted =
            whole ? OperatorPicture::Outcome::Read : OperatorPicture::Outcome::Unreadable;
        // Its header still passes.
        ASSERT_EQ(OperatorPicture::Check(path).outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(OperatorPicture::Read(path).outcome, wanted);
        using OperatorPicture::detail::Way;
        for (const Way way : {Way::Scaled, Way::WholeThenScaled}) {
            const OperatorPicture::Picture framed = OperatorPicture::detail::ReadBy(path, QSize(67, 67), way);
            EXPECT_EQ(framed.outcome, wanted) << (way == Way::Scaled ? "decoded scaled" : "decoded whole");
            EXPECT_EQ(framed.image.isNull(), !whole);
        }
    };
    for (const PictureKind &kind : kinds) {
        // An XPM of noise is its table of colours for the most part (of
        // three characters a pixel past 4096 of them), whatever its size, and
        // Qt's reader takes its time over each colour: a smaller one is cut
        // in the same parts.
        const QSize size = std::string(kind.suffix) == "xpm" ? QSize(96, 72) : QSize(320, 240);
        const QString whole = dir.filePath(QStringLiteral("whole.") + QLatin1String(kind.suffix));
        ASSERT_TRUE(kind.write(whole, wdtest::ContentPlan(kind, wdtest::Content::Noise, size))) << kind.name;
        QFile file(whole);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        for (const int percent : {10, 50, 90, 99, 100}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(percent) + " %");
            const QString path = dir.filePath(QStringLiteral("cut%1.").arg(percent) + QLatin1String(kind.suffix));
            QFile cut(path);
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(cut.write(bytes.left(int(qint64(bytes.size()) * percent / 100))) > 0);
            cut.close();
            expectRead(path, percent == 100);
        }
        // Whatever follows its end, of every kind; for C source, its end in
        // other shapes, and its rows cut with the end kept.
        const bool source = std::string(kind.suffix) == "xpm" || std::string(kind.suffix) == "xbm";
        const qsizetype closing = bytes.lastIndexOf('}');
        ASSERT_TRUE(!source || closing > 0);
        const struct
        {
            const char *what;
            bool sourceOnly;
            QByteArray written;
            bool read;
        } endings[] = {
            {"text after its end", false, bytes + "\n/* kept aside 2026-12-16 */\n", true},
            {"NUL bytes after its end", false, bytes + QByteArray(64, '\0'), true},
            {"its brace and semicolon on two lines", true,
             bytes.left(closing) + "}\n" + bytes.mid(closing + 1), true},
            {"neither brace nor semicolon", true, bytes.left(closing), true},
            {"its last rows gone, its end kept", true, bytes.left(bytes.size() / 20 * 19) + bytes.right(32),
             false},
        };
        for (const auto &ending : endings) {
            if (ending.sourceOnly && !source)
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + ending.what);
            const QString path = dir.filePath(QStringLiteral("ending.") + QLatin1String(kind.suffix));
            QFile ended(path);
            ASSERT_TRUE(ended.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(ended.write(ending.written), ending.written.size());
            ended.close();
            expectRead(path, ending.read);
        }
    }
    // A GIF's trailer is the byte 0x3B where a block may start: cut just past
    // one of its data, cut after the first of its pictures, or without its
    // trailer, it is not whole.
    wdtest::GifPlan gif{320, 240, kGround, kMark, QRect(100, 80, 60, 40)};
    gif.pixels = &wdtest::ContentPicture(wdtest::Content::Noise, false);
    const QByteArray one = wdtest::GifBytes(gif);
    gif.pictures = 3;
    const QByteArray three = wdtest::GifBytes(gif);
    gif.pictures = 1;
    gif.trailer = false;
    const QByteArray withoutTrailer = wdtest::GifBytes(gif);
    ASSERT_EQ(withoutTrailer + ';', one);
    // The second picture starts with its graphic control block.
    const qsizetype second = three.indexOf(QByteArray("\x21\xF9\x04", 3));
    const qsizetype firstData = one.indexOf(char(0x2C), 13 + 3 * 256) + 11;
    const qsizetype inData = one.lastIndexOf(char(0x3B), one.size() * 9 / 10);
    ASSERT_GT(second, 0);
    ASSERT_GT(firstData, 13 + 3 * 256);
    ASSERT_GT(inData, firstData) << "no 0x3B in the picture's data";
    const struct
    {
        const char *what;
        QByteArray written;
    } gifCuts[] = {
        {"a GIF cut just past a 0x3B of its data", one.left(inData + 1)},
        {"a GIF of three pictures cut after its first", three.left(second)},
        {"a GIF without its trailer", withoutTrailer},
    };
    for (const auto &cut : gifCuts) {
        SCOPED_TRACE(cut.what);
        const QString path = dir.filePath(QStringLiteral("cut.gif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(cut.written), cut.written.size());
        file.close();
        expectRead(path, false);
    }
}

// The start of a BMP: its file header and an information header of 40
// bytes (Windows) or 12 (OS/2), then dataBytes bytes of rows.
QByteArray BmpBytes(quint32 info, qint32 width, qint32 height, quint16 bits, quint32 compression,
                    quint32 offset, int dataBytes)
{
    QByteArray bytes(14 + int(info), '\0');
    char *at = bytes.data();
    at[0] = 'B';
    at[1] = 'M';
    qToLittleEndian<quint32>(quint32(bytes.size() + dataBytes), at + 2);
    qToLittleEndian<quint32>(offset, at + 10);
    qToLittleEndian<quint32>(info, at + 14);
    if (info == 12) {
        qToLittleEndian<quint16>(quint16(width), at + 18);
        qToLittleEndian<quint16>(quint16(height), at + 20);
        qToLittleEndian<quint16>(1, at + 22);
        qToLittleEndian<quint16>(bits, at + 24);
    } else {
        qToLittleEndian<qint32>(width, at + 18);
        qToLittleEndian<qint32>(height, at + 22);
        qToLittleEndian<quint16>(1, at + 26);
        qToLittleEndian<quint16>(bits, at + 28);
        qToLittleEndian<quint32>(compression, at + 30);
    }
    return bytes + QByteArray(dataBytes, '\x40');
}

// The walks that tell a file cut short take any header and any size as they
// stand, not only what Qt's readers take: a BMP whose rows' bytes pass 64
// bits, of no width, of a negative one, of no bits or of more than 32 a
// pixel, or whose rows start past its end holds no whole picture; so does an
// XBM said to be 2^31 - 1 pixels wide or of a negative size. Guards: whole
// and cut files of each kind.
TEST(OperatorPicture, TheCutChecksTakeAnyHeaderAsItStands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray xbm;
    {
        QImage mono(16, 2, QImage::Format_Mono);
        mono.fill(1);
        QBuffer buffer(&xbm);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QImageWriter(&buffer, "xbm").write(mono));
    }
    constexpr qint32 kMost = 0x7fffffff;
    const struct
    {
        const char *what;
        const char *kind;
        QByteArray bytes;
        QSize size;
        bool whole;
    } rows[] = {
        {"a BMP of 4 x 2, 24-bit (guard)", "bmp", BmpBytes(40, 4, 2, 24, 0, 54, 24), QSize(), true},
        {"the same a row short (guard)", "bmp", BmpBytes(40, 4, 2, 24, 0, 54, 12), QSize(), false},
        {"a BMP of 2^31 - 1 x 2^31, 32-bit", "bmp", BmpBytes(40, kMost, qint32(0x80000000u), 32, 0, 54, 64),
         QSize(), false},
        {"a BMP of 2^31 - 1 x 2^31 - 1, 32-bit, masks", "bmp", BmpBytes(40, kMost, kMost, 32, 3, 54, 64), QSize(),
         false},
        {"a BMP of no width", "bmp", BmpBytes(40, 0, 2, 24, 0, 54, 24), QSize(), false},
        {"a BMP of a negative width", "bmp", BmpBytes(40, -4, 2, 24, 0, 54, 24), QSize(), false},
        {"a BMP of no bits a pixel", "bmp", BmpBytes(40, 4, 2, 0, 0, 54, 24), QSize(), false},
        {"a BMP of 65535 bits a pixel", "bmp", BmpBytes(40, 1, 1, 65535, 0, 54, 24), QSize(), false},
        {"a BMP whose rows start past its end", "bmp", BmpBytes(40, 4, 2, 24, 0, 0xffffffffu, 24), QSize(), false},
        {"an OS/2 BMP of 65535 x 65535", "bmp", BmpBytes(12, 65535, 65535, 24, 0, 26, 24), QSize(), false},
        {"a run-length BMP whose runs start past its end", "bmp", BmpBytes(40, 4, 2, 8, 1, 0xffffffffu, 24),
         QSize(), false},
        {"an XBM of 16 x 2 (guard)", "xbm", xbm, QSize(16, 2), true},
        {"an XBM said to be 2^31 - 1 x 2^31 - 1", "xbm", xbm, QSize(kMost, kMost), false},
        {"an XBM said to be -16 x 2", "xbm", xbm, QSize(-16, 2), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = dir.filePath(QStringLiteral("header"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(file.write(row.bytes), row.bytes.size());
        EXPECT_EQ(OperatorPicture::parts::EndsWhole(file, row.kind, row.size), row.whole);
    }
}

// What loaders were handed, by the file's name.
struct Handed
{
    std::map<QString, OperatorPicture::Picture> pictures;
    CPictureLoader::Done For(const QString &name)
    {
        return [this, name](const OperatorPicture::Picture &picture) { pictures[name] = picture; };
    }
};

// Held, three reads asked in turn: the last, now waited for (Want), is read
// first, the others in their order; one asked as waited for (Need::Now) goes
// before them all.
TEST(OperatorPictureOrder, AWantedReadGoesBeforeEveryReadNotYetStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList names{"a.png", "b.png", "c.png", "d.png"};
    QImage plan(640, 480, QImage::Format_RGB32);
    plan.fill(kGround);
    for (const QString &name : names)
        ASSERT_TRUE(plan.save(dir.filePath(name)));
    Handed handed;
    CPictureLoader a, b, c, d;
    {
        wdtest::PictureReadOrder order;
        a.Load(dir.filePath("a.png"), QSize(), handed.For("a.png"));
        b.Load(dir.filePath("b.png"), QSize(), handed.For("b.png"));
        c.Load(dir.filePath("c.png"), QSize(), handed.For("c.png"));
        c.Want();
        EXPECT_EQ(order.Of("c.png").notStarted, 2);
        d.Load(dir.filePath("d.png"), QSize(130, 90), handed.For("d.png"), CPictureLoader::Need::Now);
        EXPECT_EQ(order.Of("d.png").notStarted, 3);
        order.Release();
        ASSERT_TRUE(wdtest::RunEventsUntil([&handed] { return handed.pictures.size() == 4; }, 120000));
        EXPECT_EQ(order.Of("d.png").endedBefore, QStringList());
        EXPECT_EQ(order.Of("c.png").endedBefore, QStringList());
    }
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(handed.pictures[name].outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(handed.pictures[name].image.size(), name == "d.png" ? QSize(130, 90) : QSize(640, 480));
    }
}

// A read under way that no one waits for is given up when one someone waits
// for is asked, made again after it, and handed over whole; one someone waits
// for is not given up. Every kind the dialogs offer.
TEST(OperatorPictureOrder, AStartedReadNoOneWaitsForGivesWayAndIsMadeAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(kMark);
    ASSERT_TRUE(small.save(dir.filePath("small.png")));
    using Event = OperatorPicture::detail::ReadEvent;
    for (const char *kindName : {"png rgb 8", "jpeg baseline", "jpeg progressive"}) {
        const PictureKind *kind = wdtest::FindPictureKind(kindName);
        ASSERT_NE(kind, nullptr) << kindName;
        for (const bool waitedFor : {false, true}) {
            SCOPED_TRACE(std::string(kindName) + (waitedFor ? ", waited for" : ", no one waits"));
            const QString large = dir.filePath(QStringLiteral("large.") + QLatin1String(kind->suffix));
            const wdtest::PicturePlan plan{kPast, kGround, wdtest::MarkColour(*kind, kMark), kMarkRect};
            ASSERT_TRUE(kind->write(large, plan));
            // The reader stops as the large read starts, until the small one
            // has been asked for.
            struct Gate
            {
                std::mutex mutex;
                std::condition_variable changed;
                bool started = false;
                bool open = false;
                std::vector<std::pair<Event::Kind, std::string>> events;
            };
            auto gate = std::make_shared<Gate>();
            OperatorPicture::detail::WatchReads([gate](const Event &event) {
                std::unique_lock<std::mutex> lock(gate->mutex);
                gate->events.emplace_back(event.kind, event.path.section('/', -1).toStdString());
                if (event.kind == Event::Started && !gate->started) {
                    gate->started = true;
                    gate->changed.notify_all();
                    gate->changed.wait(lock, [&gate] { return gate->open; });
                }
            });
            Handed handed;
            CPictureLoader first, second;
            first.Load(large, QSize(), handed.For("large"),
                       waitedFor ? CPictureLoader::Need::Now : CPictureLoader::Need::Later);
            {
                std::unique_lock<std::mutex> lock(gate->mutex);
                gate->changed.wait(lock, [&gate] { return gate->started; });
            }
            second.Load(dir.filePath("small.png"), QSize(), handed.For("small"), CPictureLoader::Need::Now);
            {
                std::lock_guard<std::mutex> lock(gate->mutex);
                gate->open = true;
            }
            gate->changed.notify_all();
            // Both handed over, and the reader's last word on each heard.
            const bool both = wdtest::RunEventsUntil(
                [&handed, &gate] {
                    std::lock_guard<std::mutex> lock(gate->mutex);
                    return handed.pictures.size() == 2
                        && std::count_if(gate->events.begin(), gate->events.end(),
                                         [](const auto &event) { return event.first == Event::Ended; })
                        == 2;
                },
                120000);
            OperatorPicture::detail::WatchReads({});
            ASSERT_TRUE(both);
            std::vector<std::pair<Event::Kind, std::string>> ends;
            for (const auto &event : gate->events)
                if (event.first == Event::Ended || event.first == Event::GivenUp)
                    ends.push_back(event);
            const std::string largeName = QFileInfo(large).fileName().toStdString();
            using Ends = std::vector<std::pair<Event::Kind, std::string>>;
            const Ends expected = waitedFor
                ? Ends{{Event::Ended, largeName}, {Event::Ended, "small.png"}}
                : Ends{{Event::GivenUp, largeName}, {Event::Ended, "small.png"}, {Event::Ended, largeName}};
            EXPECT_EQ(ends, expected);
            const OperatorPicture::Picture &read = handed.pictures["large"];
            ASSERT_EQ(read.outcome, OperatorPicture::Outcome::Read);
            EXPECT_EQ(read.image.size(), kPast);
            EXPECT_EQ(wdtest::GroundAndMarkMissed(read.image, *kind, plan, QPoint(200, 300)), "");
            EXPECT_EQ(handed.pictures["small"].image.size(), QSize(200, 100));
        }
    }
}


// Processor time in milliseconds: the whole process's (work Qt spreads over
// its pool counts), or one thread's by its clock.
double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct GivenUpKind
{
    const char *name;
    const char *suffix;
    std::function<bool(const QString &path, const wdtest::PicturePlan &plan)> write;
    // Read smaller by Qt's reader itself (row by row), not decoded whole.
    bool readerScales = false;
    // Qt's reader makes and clears its whole canvas once it has read the
    // picture's header, before it reads a byte of its pixels, and cannot be
    // stopped inside that: where the kernel supplies fresh memory slowly
    // (a virtual machine under load: ~11 us a page, a third of a GIF's whole
    // read), a give-up that comes then waits for it.
    bool canvasFirst = false;
};

struct GivenUpRow
{
    GivenUpKind kind;
    // Of its whole read's work on the reader's thread, when it is given up.
    double at;
};

void PrintTo(const GivenUpRow &row, std::ostream *out)
{
    *out << row.kind.name << " at " << row.at;
}

// Every kind the reader takes, a photograph of 6000 x 6000 read as a map
// keeps it (scaled to 5792 x 5792), no one waiting for it, given up for a
// small picture someone waits for a third and nine tenths into its whole
// read (by the work of the reader's thread: its decode, its conversion or its
// scale): the whole process works at most a tenth of that kind's whole read
// (and what freeing the read's pictures costs) from the give-up until the
// reader has given it up, and the read given up counts as given up, whatever
// step it was in. The whole read is the very
// picture Qt gives: its reader's scaled read where it reads it smaller, else
// its decode in the screen's form scaled as Qt scales it.
class OperatorPictureGivenUp : public ::testing::TestWithParam<GivenUpRow>
{
};

TEST_P(OperatorPictureGivenUp, StopsWithinATenthOfItsWholeRead)
{
    const GivenUpRow &row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("large.") + QLatin1String(row.kind.suffix);
    const QString path = dir.filePath(name);
    wdtest::PicturePlan plan{QSize(6000, 6000), kGround, kMark, kMarkRect};
    plan.pixels = &wdtest::ContentPicture(wdtest::Content::Photo, false);
    ASSERT_TRUE(row.kind.write(path, plan));
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(kMark);
    ASSERT_TRUE(small.save(dir.filePath("small.png")));
    using Event = OperatorPicture::detail::ReadEvent;
    // Told by the reader's thread: its clock, and the times at the large
    // read's start and end, and when it was given up.
    struct Clock
    {
        std::mutex mutex;
        std::condition_variable changed;
        clockid_t reader{};
        double threadStarted = -1;
        double started = -1;
        double ended = -1;
        double givenUp = -1;
        // When the small picture was asked for: the read under way is given
        // up as it is queued.
        double asked = -1;
        // What the large read's decode had read of its file then, and has
        // read in all.
        qint64 bytesAtAsk = -1;
        qint64 bytesRead = 0;
        // The reader's own clock at the ask and at the large read's end.
        double readerAtAsk = -1;
        double readerAtEnd = -1;
    };
    auto clock = std::make_shared<Clock>();
    OperatorPicture::detail::WatchReads([clock, name](const Event &event) {
        const double now = CpuMs();
        if (event.kind == Event::AskedWanted && event.path.endsWith(QStringLiteral("/small.png"))) {
            std::lock_guard<std::mutex> lock(clock->mutex);
            clock->asked = now;
            clock->bytesAtAsk = clock->bytesRead;
            clock->readerAtAsk = CpuMs(clock->reader);
            return;
        }
        if (!event.path.endsWith(QLatin1Char('/') + name))
            return;
        std::lock_guard<std::mutex> lock(clock->mutex);
        if (event.kind == Event::Started) {
            pthread_getcpuclockid(pthread_self(), &clock->reader);
            clock->threadStarted = CpuMs(clock->reader);
            clock->started = now;
        } else if (event.kind == Event::Ended && clock->ended < 0) {
            clock->ended = now;
            clock->readerAtEnd = CpuMs(clock->reader);
        } else if (event.kind == Event::GivenUp && clock->givenUp < 0) {
            clock->givenUp = now;
        }
        clock->changed.notify_all();
    });
    OperatorPicture::detail::WatchFileBytes([clock, name](const QString &path, quint64, qint64 bytesRead) {
        if (!path.endsWith(QLatin1Char('/') + name))
            return;
        std::lock_guard<std::mutex> lock(clock->mutex);
        clock->bytesRead = bytesRead;
    });
    const auto reset = [&clock] {
        std::lock_guard<std::mutex> lock(clock->mutex);
        clock->started = clock->ended = clock->givenUp = clock->asked = -1;
        clock->bytesAtAsk = -1;
        clock->bytesRead = 0;
        clock->readerAtAsk = clock->readerAtEnd = -1;
    };
    const QSize kept = OperatorPicture::KeptSize(plan.size);
    // What returning a given-up read's memory costs the process (its decoded
    // picture and the one it scaled to), measured beside it: a sanitizer's
    // allocator takes many times what the C library's does.
    double freeMs = 0;
    {
        auto decoded = std::make_unique<QImage>(plan.size, QImage::Format_RGB32);
        auto scaled = std::make_unique<QImage>(kept, QImage::Format_RGB32);
        decoded->fill(kGround);
        scaled->fill(kGround);
        const double before = CpuMs();
        decoded.reset();
        scaled.reset();
        freeMs = CpuMs() - before;
    }
    // The reader's thread may work less on a read made again (the file's
    // pages are held, fresh memory comes faster): a read that ends before
    // the point it was to be given up at, or that the ask reached only as it
    // ended, is measured again, from a new whole read.
    bool answered = false;
    double wholeMs = 0;
    double afterMs = 0;
    qint64 bytesAtAsk = -1;
    qint64 bytesAfter = -1;
    int lateAsks = 0;
    for (int attempt = 0; attempt < 3 + lateAsks && !answered; ++attempt) {
        // Read whole, the process otherwise idle.
        reset();
        const std::optional<OperatorPicture::Picture> whole = Loaded(path, QSize());
        ASSERT_TRUE(whole.has_value());
        ASSERT_EQ(whole->outcome, OperatorPicture::Outcome::Read);
        double wholeThreadMs = 0;
        {
            std::unique_lock<std::mutex> lock(clock->mutex);
            ASSERT_TRUE(clock->changed.wait_for(lock, std::chrono::minutes(2), [&clock] { return clock->ended >= 0; }));
            wholeMs = clock->ended - clock->started;
            wholeThreadMs = CpuMs(clock->reader) - clock->threadStarted;
        }
        if (attempt == 0 && row.at < 0.5) {
            QImageReader reader(path);
            if (row.kind.readerScales)
                reader.setScaledSize(kept);
            QImage qts = ScreenForm(reader.read());
            ASSERT_FALSE(qts.isNull());
            if (qts.size() != kept)
                qts = qts.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_EQ(whole->image.format(), qts.format());
            EXPECT_TRUE(whole->image == qts)
                << "differs from Qt's by " << MeanChannelDifference(whole->image, qts) << " on average";
        }
        // Read again, given up once the reader's thread has worked that part
        // of the whole read.
        reset();
        Handed handed;
        CPictureLoader large, wanted;
        large.Load(path, QSize(), handed.For("large"));
        bool givingUp = false;
        {
            std::unique_lock<std::mutex> lock(clock->mutex);
            ASSERT_TRUE(
                clock->changed.wait_for(lock, std::chrono::minutes(2), [&clock] { return clock->started >= 0; }));
            const double point = clock->threadStarted + row.at * wholeThreadMs;
            // Looked at every millisecond: the reader's own clock tells no one.
            while (clock->ended < 0 && CpuMs(clock->reader) < point)
                clock->changed.wait_for(lock, std::chrono::milliseconds(1));
            if (clock->ended < 0)
                givingUp = true;
        }
        if (givingUp) {
            wanted.Load(dir.filePath("small.png"), QSize(), handed.For("small"), CPictureLoader::Need::Now);
            std::unique_lock<std::mutex> lock(clock->mutex);
            ASSERT_TRUE(clock->changed.wait_for(lock, std::chrono::minutes(2),
                                                [&clock] { return clock->ended >= 0 || clock->givenUp >= 0; }));
            answered = clock->givenUp >= 0;
            // From the give-up itself: the moment the test chose it, on a
            // loaded machine, may come well before.
            afterMs = clock->givenUp - clock->asked;
            bytesAtAsk = clock->bytesAtAsk;
            bytesAfter = clock->bytesRead;
            // The test's thread, woken late, asked as the read ended (after
            // its last look at the give-up, or even after its end): no
            // give-up was missed.
            const double readerAfterAsk = clock->readerAtEnd - clock->readerAtAsk;
            if (!answered && clock->asked >= 0 && readerAfterAsk <= wholeThreadMs / 100 && lateAsks < 3) {
                ++lateAsks;
                std::cout << "[ LATE ASK ] " << row.kind.name << ": the reader worked " << readerAfterAsk
                          << " ms after it, of " << wholeThreadMs << " ms\n";
            } else {
                EXPECT_TRUE(answered)
                    << "given up " << row.at << " into its read, and still ended, the reader working "
                    << readerAfterAsk << " ms after the ask, of " << wholeThreadMs << " ms";
                if (!answered)
                    attempt = 3 + lateAsks;
            }
        }
        // The large read made again is not needed; the small one is handed
        // over by the event loop.
        large.Cancel();
        ASSERT_TRUE(wdtest::RunEventsUntil(
            [&handed, givingUp] {
                return OperatorPicture::ReadsPending() == 0 && (!givingUp || handed.pictures.count("small") == 1);
            },
            120000));
        if (givingUp)
            EXPECT_EQ(handed.pictures["small"].outcome, OperatorPicture::Outcome::Read);
    }
    OperatorPicture::detail::WatchReads({});
    OperatorPicture::detail::WatchFileBytes({});
    ASSERT_TRUE(answered) << "never given up";
    // The file is read through the device's buffer, 16 KiB a read: the
    // first holds the header.
    constexpr qint64 kDeviceBlock = 16384;
    if (row.kind.canvasFirst && bytesAtAsk <= kDeviceBlock) {
        // Given up while Qt's reader made its canvas: it stops at the read
        // that follows, with no pixel decoded (the block it was reading
        // when given up may still come in).
        std::cout << "[ MEASURED ] " << row.kind.name << " given up as its canvas was made: " << afterMs
                  << " of " << wholeMs << " ms\n";
        EXPECT_LE(bytesAfter, bytesAtAsk + kDeviceBlock)
            << "read " << bytesAfter << " bytes after the give-up at " << bytesAtAsk;
        return;
    }
    EXPECT_LE(afterMs, wholeMs / 10 + freeMs)
        << "the process worked " << afterMs << " ms after the give-up, of " << wholeMs << " ms for the whole read ("
        << freeMs << " ms to free its pictures)";
    std::cout << "[ MEASURED ] " << row.kind.name << " given up at " << row.at << ": " << afterMs << " of "
              << wholeMs << " ms, " << freeMs << " ms to free\n";
}

// Guards: a third in, every kind but GIF already stopped at its decode's
// next read (or the JPEG decoder's own look), and so did an 8-bit PNG at nine
// tenths (its reader scales row by row as it reads): those rows passed before
// the conversion and the scale looked at the give-up.
std::vector<GivenUpRow> GivenUpRows()
{
    const GivenUpKind kinds[] = {
        {"png 8-bit", "png", wdtest::kinds_detail::Png(wdtest::kPngRgb, 8), true},
        {"png 16-bit", "png", wdtest::kinds_detail::Png(wdtest::kPngRgb, 16)},
        {"png interlaced", "png", wdtest::kinds_detail::Png(wdtest::kPngRgba, 8, true)},
        {"jpeg baseline", "jpg", wdtest::kinds_detail::Jpeg(wdtest::JpegScans::Interleaved)},
        {"jpeg progressive", "jpg", wdtest::kinds_detail::Jpeg(wdtest::JpegScans::Progressive)},
        {"bmp", "bmp", wdtest::kinds_detail::QtWritten("bmp", QImage::Format_RGB32)},
        {"gif", "gif", wdtest::kinds_detail::Gif(1), false, true},
    };
    std::vector<GivenUpRow> rows;
    for (const double at : {1.0 / 3, 0.9})
        for (const GivenUpKind &kind : kinds)
            rows.push_back({kind, at});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKindItReads, OperatorPictureGivenUp, ::testing::ValuesIn(GivenUpRows()),
                         [](const ::testing::TestParamInfo<GivenUpRow> &info) {
                             std::string name;
                             for (const char *c = info.param.kind.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name + (info.param.at < 0.5 ? "_aThirdIn" : "_nineTenthsIn");
                         });

// Every thread of Qt's global pool held while it lives (as the window's
// painting holds them while it waits for its pieces), until let go.
class HeldPool
{
public:
    HeldPool() : m_held(std::make_shared<Held>())
    {
        // The tasks capture nothing: what a task reads is handed to it under
        // a lock of the test's own, which the thread sanitizer sees (Qt hands
        // a task to its pool under a lock of Qt's, which it does not).
        {
            std::lock_guard<std::mutex> lock(HandOver().mutex);
            HandOver().held = m_held;
        }
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([] {
                std::shared_ptr<Held> held;
                {
                    std::lock_guard<std::mutex> lock(HandOver().mutex);
                    held = HandOver().held;
                }
                std::unique_lock<std::mutex> lock(held->mutex);
                ++held->holding;
                held->changed.notify_all();
                held->changed.wait(lock, [&held] { return held->done; });
            });
        std::unique_lock<std::mutex> lock(m_held->mutex);
        m_holding = m_held->changed.wait_for(lock, std::chrono::minutes(2),
                                             [this, threads] { return m_held->holding == threads; });
    }
    ~HeldPool() { LetGo(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    bool Holding() const { return m_holding; }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_held->mutex);
            m_held->done = true;
        }
        m_held->changed.notify_all();
        QThreadPool::globalInstance()->waitForDone();
        std::lock_guard<std::mutex> lock(HandOver().mutex);
        if (HandOver().held == m_held)
            HandOver().held.reset();
    }

private:
    struct Held
    {
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        bool done = false;
    };
    // The holder the tasks started last take.
    struct Slot
    {
        std::mutex mutex;
        std::shared_ptr<Held> held;
    };
    static Slot &HandOver()
    {
        static Slot slot;
        return slot;
    }
    std::shared_ptr<Held> m_held;
    bool m_holding = false;
};

// Every thread of Qt's global pool held: a picture of every kind the reader
// takes, of millions of pixels (what Qt converts and scales in pieces), is
// still read whole, at a list icon's size and at a frame's larger than it at
// once (decoded, converted, and scaled for the icon and the frame from the
// whole), and alone at a list icon's size, at a frame's larger than it, and at
// a frame's narrower and taller (each way its reader reads it, or decoded
// whole and scaled): no step of a read waits on that pool, so the window never
// waits behind a read.
TEST(OperatorPicture, EveryKindIsReadWhileQtsGlobalPoolIsHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        const char *suffix;
        std::function<bool(const QString &, const wdtest::PicturePlan &)> write;
    } kinds[] = {
        {"png 8-bit", "png", wdtest::kinds_detail::Png(wdtest::kPngRgb, 8)},
        {"png 8-bit with alpha", "png", wdtest::kinds_detail::Png(wdtest::kPngRgba, 8)},
        {"png 16-bit", "png", wdtest::kinds_detail::Png(wdtest::kPngRgb, 16)},
        {"png interlaced", "png", wdtest::kinds_detail::Png(wdtest::kPngRgba, 8, true)},
        {"jpeg baseline", "jpg", wdtest::kinds_detail::Jpeg(wdtest::JpegScans::Interleaved)},
        {"jpeg progressive grey", "jpg", wdtest::kinds_detail::Jpeg(wdtest::JpegScans::Progressive, true)},
        {"bmp", "bmp", wdtest::kinds_detail::QtWritten("bmp", QImage::Format_RGB32)},
        {"bmp 8-bit palette", "bmp", wdtest::kinds_detail::QtWritten("bmp", QImage::Format_Indexed8)},
        {"gif", "gif", wdtest::kinds_detail::Gif(1)},
    };
    const QSize size(2000, 1500);
    const QSize icon(130, 90);
    const QSize larger(2400, 1700);
    const QSize narrowerAndTaller(1500, 1800);
    std::vector<std::pair<std::string, QString>> paths;
    for (const auto &kind : kinds) {
        const QString path = dir.filePath(QString::number(paths.size()) + QLatin1Char('.') + kind.suffix);
        ASSERT_TRUE(kind.write(path, {size, kGround, kMark, kMarkRect})) << kind.name;
        paths.emplace_back(kind.name, path);
    }
    HeldPool pool;
    ASSERT_TRUE(pool.Holding());
    std::vector<std::tuple<std::string, QSize, OperatorPicture::Picture>> read;
    // The loaders of one row, asked for at once: each is handed its picture.
    const auto readAtOnce = [&read](const std::string &name, const QString &path, const std::vector<QSize> &sizes) {
        Handed handed;
        std::vector<std::unique_ptr<CPictureLoader>> loaders;
        for (size_t i = 0; i < sizes.size(); ++i) {
            loaders.push_back(std::make_unique<CPictureLoader>());
            loaders.back()->Load(path, sizes[i], handed.For(QString::number(i)));
        }
        // A bound far past a read's time: held behind the pool, it never comes.
        if (!wdtest::RunEventsUntil([&] { return handed.pictures.size() == sizes.size(); }, 60000))
            return false;
        for (size_t i = 0; i < sizes.size(); ++i)
            read.emplace_back(name, sizes[i].isValid() ? sizes[i] : QSize(2000, 1500),
                              handed.pictures[QString::number(i)]);
        return true;
    };
    for (const auto &[name, path] : paths) {
        const std::pair<const char *, std::vector<QSize>> rows[] = {
            {"alone at a list icon's size", {icon}},
            {"alone at a frame's larger than it", {larger}},
            {"alone at a frame's narrower and taller", {narrowerAndTaller}},
            {"whole, at a list icon's size and at a frame's larger than it at once", {QSize(), icon, larger}},
        };
        for (const auto &[what, sizes] : rows) {
            SCOPED_TRACE(name + ", " + what);
            const bool stuck = !readAtOnce(name, path, sizes);
            ASSERT_FALSE(stuck) << "not read while the pool is held";
        }
    }
    pool.LetGo();
    for (const auto &[name, asked, picture] : read) {
        SCOPED_TRACE(name);
        EXPECT_EQ(picture.outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(picture.image.size(), asked);
    }
}

// Each way Qt's smooth scale takes (made larger on both sides, larger across
// and smaller down, smaller across and larger down, one side kept, smaller on
// both), of a photograph-like picture and of one with alpha of its own, in
// the screen's form, of more pixels than Qt scales on the calling thread:
// scaled a row at a time on the calling thread while every thread of Qt's
// global pool is held, the very pixels Qt's own scale gives; and given up
// inside it, it stops at its next row. Guards: smaller on both sides, and
// smaller down with the width kept, were scaled so before.
TEST(OperatorPicture, EveryWayOfTheSmoothScaleIsQtsRowByRowOffQtsPool)
{
    const struct
    {
        const char *name;
        QSize size;
    } ways[] = {
        {"larger on both sides", QSize(1000, 700)},
        {"larger across, smaller down", QSize(900, 300)},
        {"smaller across, larger down", QSize(400, 650)},
        {"larger across, the height kept", QSize(900, 480)},
        {"the width kept, larger down", QSize(640, 900)},
        {"guard: the width kept, smaller down", QSize(640, 300)},
        {"guard: smaller on both sides", QSize(130, 90)},
    };
    for (const bool seeThrough : {false, true}) {
        // 640 x 480: more than 2^17 pixels, which Qt scales in pieces.
        QImage picture = wdtest::ContentImage(wdtest::ContentPicture(wdtest::Content::Photo, seeThrough),
                                              QSize(640, 480), seeThrough);
        picture = ScreenForm(picture);
        ASSERT_EQ(picture.format(), seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.name) + (seeThrough ? ", with alpha" : ", opaque"));
            // On a thread of its own, as the reader's.
            struct Scale
            {
                std::mutex mutex;
                std::condition_variable changed;
                bool done = false;
                QImage scaled;
            };
            auto scale = std::make_shared<Scale>();
            std::thread scaler;
            {
                HeldPool pool;
                ASSERT_TRUE(pool.Holding());
                scaler = std::thread([scale, picture, size = way.size] {
                    const std::atomic<bool> giveUp{false};
                    QImage scaled = OperatorPicture::parts::ScaledToScreenForm(picture, size, &giveUp);
                    std::lock_guard<std::mutex> lock(scale->mutex);
                    scale->scaled = std::move(scaled);
                    scale->done = true;
                    scale->changed.notify_all();
                });
                std::unique_lock<std::mutex> lock(scale->mutex);
                // A bound far past the scale's time: held behind the pool, it never ends.
                EXPECT_TRUE(scale->changed.wait_for(lock, std::chrono::minutes(1), [&scale] { return scale->done; }))
                    << "not scaled while the pool is held";
            }
            scaler.join();
            const QImage qts = picture.scaled(way.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            ASSERT_EQ(scale->scaled.size(), way.size);
            EXPECT_EQ(scale->scaled.format(), picture.format());
            EXPECT_TRUE(scale->scaled == qts)
                << "differs from Qt's by " << MeanChannelDifference(scale->scaled, qts) << " on average";

            // Given up at the scale's tenth row: it looks no more.
            std::atomic<bool> giveUp{false};
            std::atomic<int> looks{0};
            std::atomic<int> looksAfter{0};
            OperatorPicture::detail::WatchSteps([&](OperatorPicture::detail::Step step) {
                if (step != OperatorPicture::detail::Step::Scale)
                    return;
                if (giveUp.load())
                    ++looksAfter;
                if (++looks == 10)
                    giveUp = true;
            });
            const QImage givenUp = OperatorPicture::parts::ScaledToScreenForm(picture, way.size, &giveUp);
            OperatorPicture::detail::WatchSteps({});
            EXPECT_TRUE(givenUp.isNull()) << "scaled to its end after " << looks.load() << " looks at the give-up";
            EXPECT_EQ(looksAfter.load(), 0);
        }
    }
}

// Loaders that ask for one file before its read starts (a map's list icon and
// its scene) get it from one open and one decode, each at its own size,
// whichever of them drops it meanwhile; a read under way that another loader
// still wants is not given up when one drops it, and is once both have: just
// before its file is opened, or in the middle of its decode (a photograph, no
// byte of it read after).
TEST(OperatorPictureOrder, AFileAskedForTwiceBeforeItsReadIsReadOnceForBoth)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage plan(800, 600, QImage::Format_RGB32);
    plan.fill(kGround);
    {
        QPainter painter(&plan);
        painter.fillRect(QRect(0, 0, 400, 600), kMark);
    }
    const QString flat = dir.filePath("plan.png");
    ASSERT_TRUE(plan.save(flat));
    const PictureKind *rgb = wdtest::FindPictureKind("png rgb 8");
    ASSERT_NE(rgb, nullptr);
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(rgb->write(photo, wdtest::ContentPlan(*rgb, wdtest::Content::Photo, QSize(2048, 2048))));
    const qint64 photoBytes = QFileInfo(photo).size();
    const QSize icon(130, 90);
    using Event = OperatorPicture::detail::ReadEvent;
    enum class Drop
    {
        None,
        FirstBeforeTheRead,
        FirstWhileRead,
        FirstBeforeSecondAtItsOpen,
        FirstBeforeSecondMidDecode,
    };
    struct Row
    {
        const char *name;
        QSize first;
        QSize second;
        Drop drop;
    };
    const Row rows[] = {
        {"an icon and the whole picture", icon, QSize(), Drop::None},
        {"two icons", icon, icon, Drop::None},
        {"the whole picture dropped before its read", QSize(), icon, Drop::FirstBeforeTheRead},
        {"the whole picture dropped while it is read", QSize(), icon, Drop::FirstWhileRead},
        {"one dropped before the read, the other just before its file is opened", QSize(), icon,
         Drop::FirstBeforeSecondAtItsOpen},
        {"one dropped before the read, the other in the middle of its decode", QSize(), icon,
         Drop::FirstBeforeSecondMidDecode},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const bool midDecode = row.drop == Drop::FirstBeforeSecondMidDecode;
        const QString path = midDecode ? photo : flat;
        struct Seen
        {
            std::mutex mutex;
            std::condition_variable changed;
            int opens = 0;
            bool released = false;
            bool started = false;
            bool open = false;
            bool opened = false;
            bool readOn = false;
            // Bytes of the file read when the last loader dropped it, and
            // by the end of that read.
            qint64 bytesAtDrop = -1;
            qint64 bytesRead = 0;
            std::vector<Event::Kind> events;
        };
        auto seen = std::make_shared<Seen>();
        // Where a loader drops it once the read has begun, the reader waits
        // there for that: at the file's open, or a quarter into its decode.
        const bool dropAtOpen = row.drop == Drop::FirstBeforeSecondAtItsOpen;
        const QString name = QFileInfo(path).fileName();
        OperatorPicture::detail::WatchOpens([seen, dropAtOpen, name](const QString &opened) {
            std::unique_lock<std::mutex> lock(seen->mutex);
            seen->opens += opened.endsWith(QLatin1Char('/') + name);
            if (dropAtOpen) {
                seen->opened = true;
                seen->changed.notify_all();
                seen->changed.wait(lock, [&seen] { return seen->readOn; });
            }
        });
        OperatorPicture::detail::WatchFileBytes(
            [seen, midDecode, photoBytes](const QString &, quint64, qint64 bytesRead) {
                std::unique_lock<std::mutex> lock(seen->mutex);
                seen->bytesRead = bytesRead;
                if (midDecode && !seen->opened && bytesRead > photoBytes / 4) {
                    seen->opened = true;
                    seen->changed.notify_all();
                    seen->changed.wait(lock, [&seen] { return seen->readOn; });
                    seen->bytesAtDrop = bytesRead;
                }
            });
        // The reader stops as the read starts, until it is let go.
        OperatorPicture::detail::WatchReads([seen](const Event &event) {
            std::unique_lock<std::mutex> lock(seen->mutex);
            seen->events.push_back(event.kind);
            if (event.kind == Event::Started && !seen->started) {
                seen->started = true;
                seen->changed.notify_all();
                seen->changed.wait(lock, [&seen] { return seen->open; });
            }
        });
        // Held until both are asked for.
        OperatorPicture::detail::HoldReads([seen] {
            std::unique_lock<std::mutex> lock(seen->mutex);
            seen->changed.wait(lock, [&seen] { return seen->released; });
        });
        Handed handed;
        CPictureLoader first, second;
        {
            first.Load(path, row.first, handed.For("first"));
            second.Load(path, row.second, handed.For("second"));
            if (row.drop == Drop::FirstBeforeTheRead || dropAtOpen || midDecode)
                first.Cancel();
            {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->released = true;
            }
            seen->changed.notify_all();
            {
                std::unique_lock<std::mutex> lock(seen->mutex);
                seen->changed.wait(lock, [&seen] { return seen->started; });
            }
            if (row.drop == Drop::FirstWhileRead)
                first.Cancel();
            {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->open = true;
            }
            seen->changed.notify_all();
            if (dropAtOpen || midDecode) {
                {
                    std::unique_lock<std::mutex> lock(seen->mutex);
                    seen->changed.wait(lock, [&seen] { return seen->opened; });
                }
                second.Cancel();
                {
                    std::lock_guard<std::mutex> lock(seen->mutex);
                    seen->readOn = true;
                }
                seen->changed.notify_all();
            }
            const size_t handedOver = row.drop == Drop::None ? 2 : dropAtOpen || midDecode ? 0 : 1;
            EXPECT_TRUE(wdtest::RunEventsUntil(
                [&] {
                    std::lock_guard<std::mutex> lock(seen->mutex);
                    return handed.pictures.size() == handedOver
                        && std::count(seen->events.begin(), seen->events.end(), Event::Ended) == 2;
                },
                120000));
        }
        OperatorPicture::detail::HoldReads({});
        OperatorPicture::detail::WatchReads({});
        OperatorPicture::detail::WatchOpens({});
        OperatorPicture::detail::WatchFileBytes({});
        std::lock_guard<std::mutex> lock(seen->mutex);
        EXPECT_EQ(seen->opens, 1);
        // No one waits for it once both have dropped it: given up, never
        // opened again; in the middle of its decode, no byte read after.
        EXPECT_EQ(std::count(seen->events.begin(), seen->events.end(), Event::GivenUp),
                  dropAtOpen || midDecode ? 2 : 0);
        if (midDecode) {
            EXPECT_LT(seen->bytesAtDrop, photoBytes) << "not in the middle of its decode";
            EXPECT_EQ(seen->bytesRead - seen->bytesAtDrop, 0) << "bytes read after it was given up";
        }
        EXPECT_EQ(handed.pictures.count("first"), row.drop == Drop::None ? 1u : 0u);
        for (const auto &[name, picture] : handed.pictures) {
            SCOPED_TRACE(name.toStdString());
            const QSize asked = name == "first" ? row.first : row.second;
            ASSERT_EQ(picture.outcome, OperatorPicture::Outcome::Read);
            EXPECT_EQ(picture.size, plan.size());
            ASSERT_EQ(picture.image.size(), asked.isValid() ? asked : plan.size());
            const int w = picture.image.width();
            const int h = picture.image.height();
            EXPECT_TRUE(wdtest::NearColour(picture.image.pixelColor(w / 4, h / 2), kMark));
            EXPECT_TRUE(wdtest::NearColour(picture.image.pixelColor(3 * w / 4, h / 2), kGround));
        }
    }
}

// A file asked for while it is read: the read under way serves the new ask
// where it can, whole or at the very size asked, and is made once more for
// both where the whole picture is asked of an icon's read, unless only the
// icon is waited for; two icon sizes are read each their own way. A
// photograph, the reader held in the middle of the first read's decode while
// the second is asked.
TEST(OperatorPictureOrder, AFileAskedForWhileItIsReadServesBothWhereItCan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PictureKind *rgb = wdtest::FindPictureKind("png rgb 8");
    ASSERT_NE(rgb, nullptr);
    const QString path = dir.filePath("photo.png");
    ASSERT_TRUE(rgb->write(path, wdtest::ContentPlan(*rgb, wdtest::Content::Photo, QSize(1600, 1200))));
    const QImage whole = ScreenForm(QImage(path));
    ASSERT_FALSE(whole.isNull());
    const QSize icon(130, 90);
    using Need = CPictureLoader::Need;
    using Event = OperatorPicture::detail::ReadEvent;
    const struct
    {
        const char *name;
        QSize first;
        Need firstNeed;
        QSize second;
        Need secondNeed;
        int opens;
        int givenUp;
    } rows[] = {
        {"the whole picture being read, an icon asked", QSize(), Need::Later, icon, Need::Later, 1, 0},
        {"an icon being read, another asked", icon, Need::Later, icon, Need::Now, 1, 0},
        {"an icon being read, the whole picture asked", icon, Need::Later, QSize(), Need::Later, 2, 1},
        {"an icon being read, the whole picture asked and waited for", icon, Need::Later, QSize(), Need::Now, 2, 1},
        {"an icon waited for being read, the whole picture asked", icon, Need::Now, QSize(), Need::Later, 2, 0},
        {"an icon being read, a larger one asked", icon, Need::Later, QSize(260, 180), Need::Later, 2, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto opens = std::make_shared<std::atomic<int>>(0);
        OperatorPicture::detail::WatchOpens([opens](const QString &opened) {
            if (opened.endsWith(QLatin1String("/photo.png")))
                ++*opens;
        });
        Handed handed;
        CPictureLoader first, second;
        {
            wdtest::PictureReadOrder order;
            order.HoldInside("photo.png");
            first.Load(path, row.first, handed.For("first"), row.firstNeed);
            ASSERT_TRUE(order.WaitInside("photo.png"));
            second.Load(path, row.second, handed.For("second"), row.secondNeed);
            order.LetOn("photo.png");
            ASSERT_TRUE(wdtest::RunEventsUntil([&handed] { return handed.pictures.size() == 2; }, 120000));
            EXPECT_EQ(order.Count(Event::GivenUp, "photo.png"), row.givenUp);
        }
        OperatorPicture::detail::WatchOpens({});
        EXPECT_EQ(opens->load(), row.opens);
        for (const auto &[name, picture] : handed.pictures) {
            SCOPED_TRACE(name.toStdString());
            const QSize asked = name == "first" ? row.first : row.second;
            ASSERT_EQ(picture.outcome, OperatorPicture::Outcome::Read);
            ASSERT_EQ(picture.image.size(), asked.isValid() ? asked : whole.size());
            const QImage wanted =
                asked.isValid() ? whole.scaled(asked, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : whole;
            EXPECT_LT(MeanChannelDifference(picture.image, wanted), 4.0);
        }
    }
}

} // namespace operator_picture_test
