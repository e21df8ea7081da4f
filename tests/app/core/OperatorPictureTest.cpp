// The reader of an operator's picture over every kind of picture file an
// operator may pick: what the loader hands the GUI thread (read off it) is
// already in the screen's 32-bit form, at the picture's own size or the size
// asked for, with its colours, and the GUI thread's pixmap wraps that image
// without converting or copying it; noise and a photograph-like scene of
// every kind come as Qt decodes them, whichever way a smaller read takes, a
// JPEG of every kind as Qt's JPEG reader gives it; a file cut short is not
// read, whatever its kind; a JPEG decoded from several scans is priced as one
// that holds all its coefficients; a read someone waits for goes before the
// reads not yet started, and a started read no one waits for gives way to it
// and is made again after (how soon it stops: OperatorPictureGiveUpTest.cpp);
// a file asked for twice is decoded once where one read can serve both; no
// read waits on Qt's global pool. The scale: OperatorPictureScaleTest.cpp.

#include "EventWait.h"
#include "OperatorPicture.h"
#include "OperatorPictureParts.h"
#include "OperatorPictureTestUtil.h"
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
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace operator_picture_test {

using wdtest::PictureKind;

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
