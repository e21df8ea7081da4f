// The reader of an operator's picture over every kind of picture file an
// operator may pick: what the loader hands the GUI thread (read off it) is
// already in the screen's 32-bit form, at the picture's own size or the size
// asked for, with its colours, and the GUI thread's pixmap wraps that image
// without converting or copying it; noise and a photograph-like scene of
// every kind come as Qt decodes them, whichever way a smaller read takes; a
// JPEG decoded from several scans is priced as one that holds all its
// coefficients.

#include "EventWait.h"
#include "OperatorPicture.h"
#include "PictureKinds.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace operator_picture_test {

using wdtest::PictureKind;

const QColor kGround(236, 232, 222);
const QColor kMark(200, 30, 40);
// Just past the pictures read at once: read off the GUI thread.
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
        ASSERT_TRUE(OperatorPicture::ReadsLong(checked)) << "read at once";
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

// Noise and a photograph-like scene, of every kind, at the largest square of
// the kind that the window's thread once read itself: through the loader, at
// its own size the very pixels Qt decodes; at a list icon's size, as read and
// decoded whole, what Qt decodes whole and scales smoothly; by the kind's
// reader, scaled, the same where that reader scales smoothly.
TEST(OperatorPicture, NoiseAndPhotosOfEveryKindComeAsQtDecodesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using OperatorPicture::detail::Way;
    for (const PictureKind &kind : wdtest::PictureKinds()) {
        for (const wdtest::Content content : {wdtest::Content::Noise, wdtest::Content::Photo}) {
            const int side = kind.onceReadAtOnceSide;
            SCOPED_TRACE(std::string(kind.name) + (content == wdtest::Content::Noise ? ", noise " : ", photo ")
                         + std::to_string(side));
            const QString path = dir.filePath(QStringLiteral("content.") + QLatin1String(kind.suffix));
            ASSERT_TRUE(kind.write(path, wdtest::ContentPlan(kind, content, QSize(side, side))));
            const QImage decoded = QImage(path);
            ASSERT_FALSE(decoded.isNull());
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
            // The reader's own scaled read is smooth for JPEG and for every
            // PNG but of a palette or of 1 bit; those are never read so.
            const bool readerSmooth = std::string(kind.suffix) == "jpg"
                || (std::string(kind.suffix) == "png" && kind.depth > 1 && std::string(kind.name) != "png palette 8");
            const struct
            {
                const char *way;
                OperatorPicture::Picture read;
                bool smooth;
            } reads[] = {
                {"as read", *listed, true},
                {"by its reader, scaled", OperatorPicture::detail::ReadBy(path, icon, Way::Scaled), readerSmooth},
                {"decoded whole", OperatorPicture::detail::ReadBy(path, icon, Way::WholeThenScaled), true},
            };
            for (const auto &r : reads) {
                SCOPED_TRACE(r.way);
                ASSERT_EQ(r.read.outcome, OperatorPicture::Outcome::Read);
                EXPECT_EQ(r.read.image.size(), icon);
                EXPECT_EQ(r.read.image.format(), whole.format());
                // A JPEG decoded at a fraction of its size, and noise most of
                // all, differs from the smooth scaling of the whole within
                // what the eye does not see.
                if (r.smooth)
                    EXPECT_LT(MeanChannelDifference(r.read.image, scaled), kind.lossy ? 12.0 : 4.0);
            }
        }
    }
}

} // namespace operator_picture_test
