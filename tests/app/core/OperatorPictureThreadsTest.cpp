// The reader's scale and conversion shared over threads of their own: at 1
// to 8 threads, and with each of the processor's vector paths, every way of
// the smooth scale and the conversion of every form Qt's readers hand over
// give Qt's very pixels; a give-up stops every thread at its next look; a
// process allowed one processor scales on the calling thread alone; and
// once EndReads returns, no thread of the read is left.

#include "OperatorPicture.h"
#include "OperatorPictureParts.h"
#include "PictureKinds.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace operator_picture_threads_test {

using OperatorPicture::detail::Step;
using OperatorPicture::detail::Vectors;

// Each test leaves the reader sharing its rows as it does by default.
class OperatorPictureThreads : public ::testing::Test {
protected:
    void TearDown() override
    {
        OperatorPicture::detail::WatchSteps({});
        OperatorPicture::detail::ShareRows(0);
    }
};

// The picture in the form the reader hands back, as Qt converts it: 32-bit,
// premultiplied where a pixel is not opaque.
QImage QtsScreenForm(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return premultiplied;
    }
    return premultiplied.convertToFormat(QImage::Format_RGB32);
}

// Where two images of one size and form first differ.
std::string FirstDifference(const QImage &seen, const QImage &wanted)
{
    if (seen.size() != wanted.size() || seen.format() != wanted.format())
        return "size or form differs";
    for (int y = 0; y < seen.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(seen.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(wanted.constScanLine(y));
        for (int x = 0; x < seen.width(); ++x)
            if (a[x] != b[x])
                return "at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                    QString::number(a[x], 16).toStdString() + ", not " +
                    QString::number(b[x], 16).toStdString();
    }
    return "none";
}

const char *VectorsName(Vectors vectors)
{
    return vectors == Vectors::None ? "no vectors" : vectors == Vectors::Sse41 ? "SSE4.1" : "AVX2";
}

// Every value of a channel under every alpha, of each channel: what a
// premultiplying path must round as Qt does. Rows of a width no vector
// path takes whole.
QImage EveryChannelUnderEveryAlpha()
{
    QImage image(259, 1024, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(x & 0xff, 255 - (x & 0xff), (x * 7 + y) & 0xff, y & 0xff);
    }
    return image;
}

// Every 16-bit value of a channel, under alphas a 16-bit premultiply rounds
// apart (none, the least, the halves, the edge of 255 in 8 bits, whole) and
// under others of every size; with alpha or (RGBX64) whole. Rows of a width
// no vector path takes whole.
QImage EveryDeepChannelUnderManyAlphas(bool withAlpha)
{
    const quint16 edges[] = {0, 1, 2, 255, 256, 257, 32767, 32768, 65406, 65407, 65408, 65534, 65535};
    QImage image(259, 1024, withAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 at = quint32(y * image.width() + x);
            const quint16 alpha = !withAlpha ? 65535
                : y % 2 == 0               ? edges[(at / 7) % std::size(edges)]
                                           : quint16((at * 40503u) >> 3);
            line[x] = QRgba64::fromRgba64(quint16(at), quint16(at * 7919u + 3), quint16(~at), alpha);
        }
    }
    return image;
}

// At 1 to 8 threads with AVX2, and at 1, 3 and 8 with SSE4.1 and with no
// vector instructions (each where the processor has it): a photograph-like picture, opaque and with alpha of
// its own, in the screen's form and in the forms Qt's readers hand over,
// scaled every way (smaller on both sides, larger on both, larger across
// only, larger down only, and one side kept), and converted from every form
// the readers hand over, are pixel for pixel Qt's.
TEST_F(OperatorPictureThreads, EveryWayOfTheScaleAndEveryConversionIsQtsAtOneToEightThreads)
{
    // 640 x 600: more bands than threads in every form, more pixels than
    // a step keeps to one thread.
    const QSize side(640, 600);
    const QImage opaque =
        wdtest::ContentImage(wdtest::ContentPicture(wdtest::Content::Photo, false), side, false);
    const QImage seeThrough =
        wdtest::ContentImage(wdtest::ContentPicture(wdtest::Content::Photo, true), side, true);
    ASSERT_FALSE(opaque.isNull());
    ASSERT_FALSE(seeThrough.isNull());
    QImage palette = opaque.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> colours = palette.colorTable();
    for (qsizetype i = 0; i < colours.size(); i += 3)
        colours[i] = qRgba(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]), int(i % 256));
    QImage seeThroughPalette = palette;
    seeThroughPalette.setColorTable(colours);
    const struct {
        const char *name;
        QImage image;
    } sources[] = {
        {"RGB32", opaque.convertToFormat(QImage::Format_RGB32)},
        {"ARGB32 opaque", opaque.convertToFormat(QImage::Format_ARGB32)},
        {"ARGB32 with alpha", seeThrough.convertToFormat(QImage::Format_ARGB32)},
        {"ARGB32 every channel under every alpha", EveryChannelUnderEveryAlpha()},
        {"premultiplied ARGB32 opaque", opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"premultiplied ARGB32 with alpha", seeThrough.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"RGB888", opaque.convertToFormat(QImage::Format_RGB888)},
        {"RGB16", opaque.convertToFormat(QImage::Format_RGB16)},
        {"grey 8", opaque.convertToFormat(QImage::Format_Grayscale8)},
        {"grey 16", opaque.convertToFormat(QImage::Format_Grayscale16)},
        {"1-bit", opaque.convertToFormat(QImage::Format_Mono)},
        {"palette", palette},
        {"palette with alpha", seeThroughPalette},
        {"RGBX64", opaque.convertToFormat(QImage::Format_RGBX64)},
        {"RGBX64 every value", EveryDeepChannelUnderManyAlphas(false)},
        {"RGBA64 opaque", opaque.convertToFormat(QImage::Format_RGBA64)},
        {"RGBA64 with alpha", seeThrough.convertToFormat(QImage::Format_RGBA64)},
        {"RGBA64 every value under many alphas", EveryDeepChannelUnderManyAlphas(true)},
        {"RGBA8888 with alpha", seeThrough.convertToFormat(QImage::Format_RGBA8888)},
        {"RGBA8888 every channel under every alpha",
         EveryChannelUnderEveryAlpha().convertToFormat(QImage::Format_RGBA8888)},
    };
    const struct {
        const char *name;
        QSize size;
    } ways[] = {
        {"smaller on both sides", QSize(400, 300)},
        {"larger on both sides", QSize(1000, 700)},
        {"larger across only", QSize(900, 600)},
        {"larger down only", QSize(640, 900)},
        {"larger across, smaller down", QSize(900, 300)},
        {"smaller across, larger down", QSize(400, 650)},
        {"the height kept, smaller across", QSize(500, 600)},
        {"a list icon's", QSize(130, 90)},
    };
    // The scale's every way for the forms that sum differently: the
    // screen's own, and those converted on the way.
    const std::set<std::string> scaled = {
        "RGB32",  "ARGB32 opaque",      "ARGB32 with alpha", "premultiplied ARGB32 with alpha",
        "grey 8", "palette with alpha", "RGBA64 with alpha"};
    for (const auto &source : sources) {
        ASSERT_FALSE(source.image.isNull()) << source.name;
        const QImage converted = QtsScreenForm(source.image);
        std::vector<std::pair<const char *, QImage>> qtsScales;
        if (scaled.count(source.name))
            for (const auto &way : ways)
                qtsScales.emplace_back(
                    way.name, converted.scaled(way.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        for (const Vectors vectors : {Vectors::None, Vectors::Sse41, Vectors::Avx2}) {
            for (int threads = 1; threads <= OperatorPicture::detail::kMostRowThreads; ++threads) {
                // The narrower paths at fewer thread counts: what they share
                // with the widest is the bands.
                if (vectors != Vectors::Avx2 && threads != 1 && threads != 3 && threads != 8)
                    continue;
                SCOPED_TRACE(std::string(source.name) + ", " + VectorsName(vectors) + ", " +
                             std::to_string(threads) + " threads");
                OperatorPicture::detail::ShareRows(threads, vectors);
                // A picture of its own is converted in its own memory where
                // it can be; a shared one into new pixels.
                QImage ours = source.image.copy();
                ASSERT_TRUE(OperatorPicture::parts::ToScreenForm(&ours));
                EXPECT_TRUE(ours == converted)
                    << "converted: first differs " << FirstDifference(ours, converted);
                QImage shared = source.image;
                ASSERT_TRUE(OperatorPicture::parts::ToScreenForm(&shared));
                EXPECT_TRUE(shared == converted)
                    << "converted, shared: first differs " << FirstDifference(shared, converted);
                for (size_t w = 0; w < qtsScales.size(); ++w) {
                    const QImage scaledOurs =
                        OperatorPicture::parts::ScaledToScreenForm(source.image, ways[w].size);
                    EXPECT_TRUE(scaledOurs == qtsScales[w].second)
                        << qtsScales[w].first << ": first differs "
                        << FirstDifference(scaledOurs, qtsScales[w].second);
                }
            }
        }
    }
}

// The thread a step's look runs on, as the kernel numbers it.
pid_t ThreadNumber()
{
    return pid_t(syscall(SYS_gettid));
}

// A picture with alpha of its own as Qt's readers hand over a 16-bit one:
// converted into new pixels, over every thread.
QImage DeepPicture()
{
    return wdtest::ContentImage(wdtest::ContentPicture(wdtest::Content::Photo, true), QSize(640, 600), true)
        .convertToFormat(QImage::Format_RGBA64);
}

// At 1 to 8 threads, the scale (of a picture converted on the way) and the
// conversion are given up once every one of their threads has looked at the
// give-up: each thread looks once more at most, the look that finds it, so
// none goes on past the band it was in.
TEST_F(OperatorPictureThreads, AGiveUpStopsEveryThreadAtItsNextLook)
{
    const QImage picture = DeepPicture().convertToFormat(QImage::Format_ARGB32);
    // Converted into new pixels, over every thread.
    const QImage deep = DeepPicture();
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(deep.isNull());
    for (const Step step : {Step::Scale, Step::Convert}) {
        for (int threads = 1; threads <= OperatorPicture::detail::kMostRowThreads; ++threads) {
            SCOPED_TRACE(std::string(step == Step::Scale ? "scale" : "conversion") + ", " +
                         std::to_string(threads) + " threads");
            OperatorPicture::detail::ShareRows(threads);
            std::atomic<bool> giveUp{false};
            std::mutex mutex;
            std::set<pid_t> looked;
            std::map<pid_t, int> looksAfter;
            OperatorPicture::detail::WatchSteps([&](Step at) {
                std::lock_guard<std::mutex> lock(mutex);
                if (giveUp.load()) {
                    ++looksAfter[ThreadNumber()];
                    return;
                }
                if (at != step)
                    return;
                looked.insert(ThreadNumber());
                if (int(looked.size()) == threads) {
                    giveUp = true;
                    ++looksAfter[ThreadNumber()];
                }
            });
            bool done = false;
            if (step == Step::Scale) {
                done =
                    !OperatorPicture::parts::ScaledToScreenForm(picture, QSize(400, 300), &giveUp).isNull();
            } else {
                QImage converted = deep;
                done = OperatorPicture::parts::ToScreenForm(&converted, &giveUp);
            }
            OperatorPicture::detail::WatchSteps({});
            EXPECT_FALSE(done) << "went on to its end";
            EXPECT_EQ(int(looked.size()), threads) << "threads that looked at the give-up";
            for (const auto &[thread, after] : looksAfter)
                EXPECT_LE(after, 1) << "a thread went on after the look that found it given up";
        }
    }
    // A 16-bit picture of its own, converted in its own memory on the
    // calling thread: given up at its third look, it looks no more.
    SCOPED_TRACE("conversion in its own memory");
    std::atomic<bool> giveUp{false};
    int looks = 0;
    int looksAfter = 0;
    OperatorPicture::detail::WatchSteps([&](Step at) {
        if (giveUp.load()) {
            ++looksAfter;
        } else if (at == Step::Convert && ++looks == 3) {
            giveUp = true;
            ++looksAfter;
        }
    });
    QImage own = deep.copy();
    EXPECT_FALSE(OperatorPicture::parts::ToScreenForm(&own, &giveUp)) << "went on to its end";
    OperatorPicture::detail::WatchSteps({});
    EXPECT_EQ(looksAfter, 1) << "looks after the one that found it given up";
}

// A process allowed one processor scales and converts on the calling thread
// alone; allowed more, a large picture's rows are shared.
TEST_F(OperatorPictureThreads, OneProcessorScalesOnTheCallingThreadAlone)
{
    const QImage picture = DeepPicture();
    ASSERT_FALSE(picture.isNull());
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    const int processors = CPU_COUNT(&allowed);
    // The threads that looked at the give-up in the step, run on a thread
    // allowed those processors.
    const auto threadsOn = [&](const cpu_set_t &on, Step step) {
        std::mutex mutex;
        std::set<pid_t> looked;
        const std::atomic<bool> giveUp{false};
        OperatorPicture::detail::WatchSteps([&](Step at) {
            std::lock_guard<std::mutex> lock(mutex);
            if (at == step)
                looked.insert(ThreadNumber());
        });
        bool done = false;
        std::thread reader([&] {
            if (pthread_setaffinity_np(pthread_self(), sizeof(on), &on) != 0)
                return;
            QImage converted = picture;
            done = step == Step::Convert
                ? OperatorPicture::parts::ToScreenForm(&converted, &giveUp)
                : !OperatorPicture::parts::ScaledToScreenForm(picture, QSize(400, 300), &giveUp).isNull();
        });
        reader.join();
        OperatorPicture::detail::WatchSteps({});
        EXPECT_TRUE(done);
        return looked.size();
    };
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    for (const Step step : {Step::Convert, Step::Scale}) {
        SCOPED_TRACE(step == Step::Scale ? "scale" : "conversion");
        EXPECT_EQ(threadsOn(one, step), 1u);
        if (processors > 1)
            EXPECT_EQ(threadsOn(allowed, step),
                      size_t(std::min(processors, OperatorPicture::detail::kMostRowThreads)));
        else
            std::cout << "[ SKIPPED ] the row of more processors: the process may run on one\n";
    }
}

// A read of the loaders held inside its scale on four threads: EndReads
// gives it up and returns once every one of them has ended.
TEST_F(OperatorPictureThreads, NoThreadOfAReadOutlivesEndReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A BMP is decoded whole and scaled by the reader.
    const wdtest::PictureKind *kind = wdtest::FindPictureKind("bmp 24-bit");
    ASSERT_NE(kind, nullptr);
    const QString path = dir.filePath(QStringLiteral("plan.bmp"));
    ASSERT_TRUE(kind->write(path, wdtest::ContentPlan(*kind, wdtest::Content::Photo, QSize(1200, 900))));
    constexpr int kThreads = 4;
    OperatorPicture::detail::ShareRows(kThreads);
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        std::set<pid_t> inside;
        bool letOn = false;
    };
    auto hold = std::make_shared<Hold>();
    OperatorPicture::detail::WatchSteps([hold](Step step) {
        if (step != Step::Scale)
            return;
        std::unique_lock<std::mutex> lock(hold->mutex);
        hold->inside.insert(ThreadNumber());
        hold->changed.notify_all();
        hold->changed.wait(lock, [&hold] { return hold->letOn; });
    });
    CPictureLoader loader;
    loader.Load(
        path, QSize(700, 500), [](const OperatorPicture::Picture &) {}, CPictureLoader::Need::Now);
    std::set<pid_t> threads;
    {
        std::unique_lock<std::mutex> lock(hold->mutex);
        // Each thread of the scale comes to its first band's look.
        hold->changed.wait(lock, [&hold] { return hold->inside.size() == size_t(kThreads); });
        threads = hold->inside;
    }
    std::atomic<bool> ended{false};
    std::thread ending([&ended] {
        OperatorPicture::EndReads();
        ended = true;
    });
    {
        std::lock_guard<std::mutex> lock(hold->mutex);
        hold->letOn = true;
    }
    hold->changed.notify_all();
    ending.join();
    ASSERT_TRUE(ended.load());
    OperatorPicture::detail::WatchSteps({});
    for (const pid_t thread : threads)
        EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/self/task/%1").arg(thread)))
            << "thread " << thread << " of the read outlived EndReads";
    loader.Cancel();
}

} // namespace operator_picture_threads_test
