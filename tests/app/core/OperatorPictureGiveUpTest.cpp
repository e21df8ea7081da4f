// The give-up of a read of an operator's picture: a read no one waits for,
// given up for one someone waits for, stops within a tenth of its whole
// read's work, whatever its kind and the step it was in; held inside each
// step (its decode, its conversion, its scale, its serving of other sizes)
// as it is given up, it does at most one band of that step (or one read of
// its file) more, and the picture waited for comes first.

#include "OperatorPicture.h"
#include "OperatorPictureParts.h"
#include "OperatorPictureTestUtil.h"
#include "PictureKinds.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace operator_picture_test {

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
protected:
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

    // The large picture and the small one, the reader watched, and what
    // freeing a read's pictures costs.
    void SetUp() override
    {
        const GivenUpRow &row = GetParam();
        ASSERT_TRUE(m_dir.isValid());
        m_name = QStringLiteral("large.") + QLatin1String(row.kind.suffix);
        m_path = m_dir.filePath(m_name);
        m_plan.pixels = &wdtest::ContentPicture(wdtest::Content::Photo, false);
        ASSERT_TRUE(row.kind.write(m_path, m_plan));
        QImage small(200, 100, QImage::Format_RGB32);
        small.fill(kMark);
        ASSERT_TRUE(small.save(m_dir.filePath("small.png")));
        const std::shared_ptr<Clock> clock = m_clock;
        const QString name = m_name;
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
        m_kept = OperatorPicture::KeptSize(m_plan.size);
        // What returning a given-up read's memory costs the process (its decoded
        // picture and the one it scaled to), measured beside it: a sanitizer's
        // allocator takes many times what the C library's does.
        auto decoded = std::make_unique<QImage>(m_plan.size, QImage::Format_RGB32);
        auto scaled = std::make_unique<QImage>(m_kept, QImage::Format_RGB32);
        decoded->fill(kGround);
        scaled->fill(kGround);
        const double before = CpuMs();
        decoded.reset();
        scaled.reset();
        m_freeMs = CpuMs() - before;
    }

    void TearDown() override
    {
        OperatorPicture::detail::WatchReads({});
        OperatorPicture::detail::WatchFileBytes({});
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_clock->mutex);
        m_clock->started = m_clock->ended = m_clock->givenUp = m_clock->asked = -1;
        m_clock->bytesAtAsk = -1;
        m_clock->bytesRead = 0;
        m_clock->readerAtAsk = m_clock->readerAtEnd = -1;
    }

    // The whole read: the picture read whole, the process otherwise idle,
    // and timed; with againstQt, the very picture Qt gives.
    void ReadWhole(bool againstQt)
    {
        const GivenUpRow &row = GetParam();
        Reset();
        const std::optional<OperatorPicture::Picture> whole = Loaded(m_path, QSize());
        ASSERT_TRUE(whole.has_value());
        ASSERT_EQ(whole->outcome, OperatorPicture::Outcome::Read);
        {
            std::unique_lock<std::mutex> lock(m_clock->mutex);
            ASSERT_TRUE(m_clock->changed.wait_for(lock, std::chrono::minutes(2),
                                                  [this] { return m_clock->ended >= 0; }));
            m_wholeMs = m_clock->ended - m_clock->started;
            m_wholeThreadMs = CpuMs(m_clock->reader) - m_clock->threadStarted;
        }
        if (againstQt) {
            QImageReader reader(m_path);
            if (row.kind.readerScales)
                reader.setScaledSize(m_kept);
            QImage qts = ScreenForm(reader.read());
            ASSERT_FALSE(qts.isNull());
            if (qts.size() != m_kept)
                qts = qts.scaled(m_kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_EQ(whole->image.format(), qts.format());
            EXPECT_TRUE(whole->image == qts)
                << "differs from Qt's by " << MeanChannelDifference(whole->image, qts) << " on average";
        }
    }

    // The give-up: the picture read again, given up for the small one once
    // the reader's thread has worked the row's part of the whole read. The
    // reader's thread may work less on a read made again (the file's pages
    // are held, fresh memory comes faster): a read that ends before that
    // point, or that the ask reached only as it ended, is measured again,
    // from a new whole read (m_answered stays false, m_missed is not set).
    void GiveUp()
    {
        const GivenUpRow &row = GetParam();
        Reset();
        Handed handed;
        CPictureLoader large, wanted;
        large.Load(m_path, QSize(), handed.For("large"));
        bool givingUp = false;
        {
            std::unique_lock<std::mutex> lock(m_clock->mutex);
            ASSERT_TRUE(m_clock->changed.wait_for(lock, std::chrono::minutes(2),
                                                  [this] { return m_clock->started >= 0; }));
            const double point = m_clock->threadStarted + row.at * m_wholeThreadMs;
            // Looked at every millisecond: the reader's own clock tells no one.
            while (m_clock->ended < 0 && CpuMs(m_clock->reader) < point)
                m_clock->changed.wait_for(lock, std::chrono::milliseconds(1));
            if (m_clock->ended < 0)
                givingUp = true;
        }
        if (givingUp) {
            wanted.Load(m_dir.filePath("small.png"), QSize(), handed.For("small"), CPictureLoader::Need::Now);
            std::unique_lock<std::mutex> lock(m_clock->mutex);
            ASSERT_TRUE(m_clock->changed.wait_for(lock, std::chrono::minutes(2), [this] {
                return m_clock->ended >= 0 || m_clock->givenUp >= 0;
            }));
            m_answered = m_clock->givenUp >= 0;
            // From the give-up itself: the moment the test chose it, on a
            // loaded machine, may come well before.
            m_afterMs = m_clock->givenUp - m_clock->asked;
            m_bytesAtAsk = m_clock->bytesAtAsk;
            m_bytesAfter = m_clock->bytesRead;
            // The test's thread, woken late, asked as the read ended (after
            // its last look at the give-up, or even after its end): no
            // give-up was missed.
            const double readerAfterAsk = m_clock->readerAtEnd - m_clock->readerAtAsk;
            if (!m_answered && m_clock->asked >= 0 && readerAfterAsk <= m_wholeThreadMs / 100 && m_lateAsks < 3) {
                ++m_lateAsks;
                std::cout << "[ LATE ASK ] " << row.kind.name << ": the reader worked " << readerAfterAsk
                          << " ms after it, of " << m_wholeThreadMs << " ms\n";
            } else {
                EXPECT_TRUE(m_answered)
                    << "given up " << row.at << " into its read, and still ended, the reader working "
                    << readerAfterAsk << " ms after the ask, of " << m_wholeThreadMs << " ms";
                if (!m_answered)
                    m_missed = true;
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

    // The verdict: what the process worked from the give-up until the reader
    // had given the read up, against a tenth of the whole read.
    void Verdict()
    {
        const GivenUpRow &row = GetParam();
        // The file is read through the device's buffer, 16 KiB a read: the
        // first holds the header.
        constexpr qint64 kDeviceBlock = 16384;
        if (row.kind.canvasFirst && m_bytesAtAsk <= kDeviceBlock) {
            // Given up while Qt's reader made its canvas: it stops at the read
            // that follows, with no pixel decoded (the block it was reading
            // when given up may still come in).
            std::cout << "[ MEASURED ] " << row.kind.name << " given up as its canvas was made: " << m_afterMs
                      << " of " << m_wholeMs << " ms\n";
            EXPECT_LE(m_bytesAfter, m_bytesAtAsk + kDeviceBlock)
                << "read " << m_bytesAfter << " bytes after the give-up at " << m_bytesAtAsk;
            return;
        }
        EXPECT_LE(m_afterMs, m_wholeMs / 10 + m_freeMs)
            << "the process worked " << m_afterMs << " ms after the give-up, of " << m_wholeMs
            << " ms for the whole read (" << m_freeMs << " ms to free its pictures)";
        std::cout << "[ MEASURED ] " << row.kind.name << " given up at " << row.at << ": " << m_afterMs << " of "
                  << m_wholeMs << " ms, " << m_freeMs << " ms to free\n";
    }

    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
    wdtest::PicturePlan m_plan{QSize(6000, 6000), kGround, kMark, kMarkRect};
    QSize m_kept;
    const std::shared_ptr<Clock> m_clock = std::make_shared<Clock>();
    double m_freeMs = 0;
    double m_wholeMs = 0;
    double m_wholeThreadMs = 0;
    // Given up, and where it was then.
    bool m_answered = false;
    double m_afterMs = 0;
    qint64 m_bytesAtAsk = -1;
    qint64 m_bytesAfter = -1;
    int m_lateAsks = 0;
    // Not given up, and not for a late ask: no attempt more.
    bool m_missed = false;
};

TEST_P(OperatorPictureGivenUp, StopsWithinATenthOfItsWholeRead)
{
    for (int attempt = 0; attempt < 3 + m_lateAsks && !m_answered && !m_missed; ++attempt) {
        ASSERT_NO_FATAL_FAILURE(ReadWhole(attempt == 0 && GetParam().at < 0.5));
        ASSERT_NO_FATAL_FAILURE(GiveUp());
    }
    ASSERT_TRUE(m_answered) << "never given up";
    Verdict();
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


// A step of a read of the loaders, and the picture read through it.
struct StepRow
{
    const char *id;
    OperatorPicture::detail::Step step;
    // Of the picture kinds (a photograph of 2000 x 1500).
    const char *kind;
    // The sizes its loaders ask of it at once, no one waiting for them.
    std::vector<QSize> asked;
    // Given up by the drop of the asker the step works for (that loader's
    // Cancel), not by a read waited for.
    int dropped = -1;
};

void PrintTo(const StepRow &row, std::ostream *out)
{
    *out << row.id;
}

// Each step of a read of the loaders, the reader held inside it (at its
// fifth look at the give-up) while a small picture someone waits for is
// asked: once let on, it looks at most once more (one band of rows, or one
// read of the file) before the read is given up, the small picture is handed
// over before any of the large one's askers still waiting, and they are
// handed theirs after, each at its own size. The serving of an asker that
// drops it stops as soon, and the others are served.
class OperatorPictureStepGivenUp : public ::testing::TestWithParam<StepRow>
{
};

TEST_P(OperatorPictureStepGivenUp, StopsWithinABandOfTheGiveUp)
{
    using Event = OperatorPicture::detail::ReadEvent;
    using Step = OperatorPicture::detail::Step;
    const StepRow &row = GetParam();
    const bool byDrop = row.dropped >= 0;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const wdtest::PictureKind *kind = wdtest::FindPictureKind(row.kind);
    ASSERT_NE(kind, nullptr);
    const QString name = QStringLiteral("large.") + QLatin1String(kind->suffix);
    const QString path = dir.filePath(name);
    const QSize size(2000, 1500);
    ASSERT_TRUE(kind->write(path, wdtest::ContentPlan(*kind, wdtest::Content::Photo, size)));
    const QString smallName = QStringLiteral("small.png");
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(kMark);
    ASSERT_TRUE(small.save(dir.filePath(smallName)));
    struct Seen
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        // Looks of the row's step before the reader was held.
        int looks = 0;
        bool inside = false;
        bool letOn = false;
        // Looks at the give-up, of any step, from the reader let on until it
        // next told of the large picture (given up, or served to the asker
        // that dropped it).
        int looksAfter = 0;
        bool toldAfter = false;
        std::vector<std::pair<Event::Kind, QString>> events;
    };
    auto seen = std::make_shared<Seen>();
    // However the test ends, the reader is let on, no longer watched, and
    // shares its rows again.
    struct LetOn
    {
        std::shared_ptr<Seen> seen;
        ~LetOn()
        {
            {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->released = seen->letOn = true;
            }
            seen->changed.notify_all();
            OperatorPicture::detail::WatchSteps({});
            OperatorPicture::detail::WatchReads({});
            OperatorPicture::detail::HoldReads({});
            OperatorPicture::detail::ShareRows(0);
        }
    } letOn{seen};
    // Each step on the reader's thread alone, the one held: the give-up of a
    // step shared over several threads is OperatorPictureThreads'.
    OperatorPicture::detail::ShareRows(1);
    constexpr int kHeldAt = 5;
    OperatorPicture::detail::WatchSteps([seen, step = row.step](Step at) {
        std::unique_lock<std::mutex> lock(seen->mutex);
        if (seen->letOn) {
            seen->looksAfter += !seen->toldAfter;
            return;
        }
        if (at != step || ++seen->looks != kHeldAt)
            return;
        seen->inside = true;
        seen->changed.notify_all();
        seen->changed.wait(lock, [&seen] { return seen->letOn; });
    });
    OperatorPicture::detail::WatchReads([seen, name](const Event &event) {
        std::lock_guard<std::mutex> lock(seen->mutex);
        const QString file = event.path.section(QLatin1Char('/'), -1);
        seen->events.emplace_back(event.kind, file);
        if (seen->letOn && file == name && (event.kind == Event::GivenUp || event.kind == Event::Ended))
            seen->toldAfter = true;
        seen->changed.notify_all();
    });
    // Held until all of them are asked for: one read serves them.
    OperatorPicture::detail::HoldReads([seen] {
        std::unique_lock<std::mutex> lock(seen->mutex);
        seen->changed.wait(lock, [&seen] { return seen->released; });
    });
    Handed handed;
    std::vector<std::unique_ptr<CPictureLoader>> loaders;
    for (size_t i = 0; i < row.asked.size(); ++i) {
        loaders.push_back(std::make_unique<CPictureLoader>());
        loaders.back()->Load(path, row.asked[i], handed.For(QString::number(i)));
    }
    {
        std::unique_lock<std::mutex> lock(seen->mutex);
        seen->released = true;
        seen->changed.notify_all();
        ASSERT_TRUE(seen->changed.wait_for(lock, std::chrono::minutes(1), [&seen] { return seen->inside; }))
            << "never inside the step; " << seen->looks << " looks of it";
    }
    CPictureLoader wanted;
    if (byDrop)
        loaders[size_t(row.dropped)]->Cancel();
    else
        wanted.Load(dir.filePath(smallName), QSize(), handed.For("small"), CPictureLoader::Need::Now);
    {
        std::lock_guard<std::mutex> lock(seen->mutex);
        seen->letOn = true;
    }
    seen->changed.notify_all();
    const size_t handedOver = row.asked.size() + (byDrop ? -1 : 1);
    ASSERT_TRUE(wdtest::RunEventsUntil(
        [&handed, handedOver] {
            return handed.pictures.size() == handedOver && OperatorPicture::ReadsPending() == 0;
        },
        120000));
    std::lock_guard<std::mutex> lock(seen->mutex);
    const auto &events = seen->events;
    EXPECT_TRUE(seen->toldAfter);
    EXPECT_LE(seen->looksAfter, 1) << "bands of rows or reads of its file after the give-up";
    if (byDrop) {
        EXPECT_EQ(std::count(events.begin(), events.end(), std::make_pair(Event::GivenUp, name)), 0);
        EXPECT_EQ(handed.pictures.count(QString::number(row.dropped)), 0u);
    } else {
        EXPECT_GT(std::count(events.begin(), events.end(), std::make_pair(Event::GivenUp, name)), 0)
            << "not given up";
        // From the ask of the small picture to its end, no asker of the
        // large one is handed its picture.
        const auto asked = std::find(events.begin(), events.end(), std::make_pair(Event::AskedWanted, smallName));
        const auto ended = std::find(asked, events.end(), std::make_pair(Event::Ended, smallName));
        ASSERT_NE(ended, events.end());
        EXPECT_EQ(std::count(asked, ended, std::make_pair(Event::Ended, name)), 0)
            << "the large picture served before the small one waited for";
        EXPECT_EQ(handed.pictures["small"].outcome, OperatorPicture::Outcome::Read);
    }
    for (size_t i = 0; i < row.asked.size(); ++i) {
        if (int(i) == row.dropped)
            continue;
        SCOPED_TRACE(i);
        const OperatorPicture::Picture &picture = handed.pictures[QString::number(i)];
        ASSERT_EQ(picture.outcome, OperatorPicture::Outcome::Read);
        EXPECT_EQ(picture.image.size(), row.asked[i].isValid() ? row.asked[i] : size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, OperatorPictureStepGivenUp,
    ::testing::Values(
        StepRow{"DecodeByQtsReader", OperatorPicture::detail::Step::Decode, "png rgb 16", {QSize()}},
        StepRow{"DecodeByTheJpegDecoder", OperatorPicture::detail::Step::Decode, "jpeg baseline", {QSize()}},
        StepRow{"DecodeOfAProgressiveJpegsScans", OperatorPicture::detail::Step::Decode, "jpeg progressive",
                {QSize()}},
        StepRow{"Conversion", OperatorPicture::detail::Step::Convert, "png rgb 16", {QSize()}},
        StepRow{"Scale", OperatorPicture::detail::Step::Scale, "bmp 24-bit", {QSize(1300, 900)}},
        StepRow{"Serving", OperatorPicture::detail::Step::Serve, "jpeg baseline",
                {QSize(), QSize(1000, 750), QSize(500, 375)}},
        // The whole picture is served first, then the next asked.
        StepRow{"ServingAnAskerThatDropsIt", OperatorPicture::detail::Step::Serve, "jpeg baseline",
                {QSize(), QSize(1000, 750), QSize(500, 375)}, 1}),
    [](const ::testing::TestParamInfo<StepRow> &info) { return std::string(info.param.id); });

} // namespace operator_picture_test
