// The scale of an operator's picture: a picture read larger on a side than
// it is comes as Qt's reader gives it, and each way of Qt's smooth scale is
// made a row at a time off Qt's global pool, with Qt's very pixels, looking
// at the give-up between rows.

#include "OperatorPicture.h"
#include "OperatorPictureParts.h"
#include "OperatorPictureTestUtil.h"
#include "PictureKinds.h"

#include <QImageReader>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace operator_picture_test {

using wdtest::PictureKind;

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

// Each way Qt's smooth scale takes (made larger on both sides, larger across
// and smaller down, smaller across and larger down, one side kept, smaller on
// both), of a photograph-like picture and of one with alpha of its own, in
// the screen's form, of more pixels than Qt scales on the calling thread:
// scaled a row at a time on the calling thread (and threads of its own)
// while every thread of Qt's global pool is held, the very pixels Qt's own
// scale gives; and given up inside it, each of its threads stops at its next
// row. Guards: smaller on both sides, and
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

            // Given up at the scale's tenth row: each thread looks no more
            // after the look that finds it given up.
            std::atomic<bool> giveUp{false};
            std::atomic<int> looks{0};
            std::mutex looksMutex;
            std::map<std::thread::id, int> looksAfter;
            OperatorPicture::detail::WatchSteps([&](OperatorPicture::detail::Step step) {
                if (step != OperatorPicture::detail::Step::Scale)
                    return;
                if (++looks == 10)
                    giveUp = true;
                if (giveUp.load()) {
                    std::lock_guard<std::mutex> lock(looksMutex);
                    ++looksAfter[std::this_thread::get_id()];
                }
            });
            const QImage givenUp = OperatorPicture::parts::ScaledToScreenForm(picture, way.size, &giveUp);
            OperatorPicture::detail::WatchSteps({});
            EXPECT_TRUE(givenUp.isNull()) << "scaled to its end after " << looks.load() << " looks at the give-up";
            for (const auto &[thread, after] : looksAfter)
                EXPECT_EQ(after, 1) << "a thread looked again after it found the read given up";
        }
    }
}

} // namespace operator_picture_test
