// The reader of an operator's picture over every kind of picture file an
// operator may pick: what the loader hands the GUI thread (read off it) is
// already in the screen's 32-bit form, at the picture's own size or the size
// asked for, with its colours, and the GUI thread's pixmap wraps that image
// without converting or copying it; a JPEG decoded from several scans is
// priced as one that holds all its coefficients.

#include "EventWait.h"
#include "OperatorPicture.h"
#include "PictureKinds.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace operator_picture_test
