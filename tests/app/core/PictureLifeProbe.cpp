// A program that makes and ends two application objects around reads of the
// operator pictures' reader, for OperatorPictureLifeTest.cpp, calling no
// EndReads: the first one's end, a read inside its scale, leaves no thread
// of the reader; a read asked while none lives (before the first, between
// the two) starts no thread, and is read once a read is asked under the
// second, whose end ends the reader again. Prints "probe: done", else what
// it found, and exits with 1.
#include "OperatorPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace {

using OperatorPicture::detail::Step;

pid_t ThreadNumber()
{
    return pid_t(syscall(SYS_gettid));
}

std::set<pid_t> ThreadsNow()
{
    std::set<pid_t> threads;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        threads.insert(pid_t(task.toInt()));
    return threads;
}

int g_failures = 0;

void Check(bool holds, const char *what)
{
    if (holds)
        return;
    std::printf("probe: %s\n", what);
    ++g_failures;
}

// The threads seen at the reader's steps; with hold set, a scale is held at
// its first look until let on.
struct Steps
{
    std::mutex mutex;
    std::condition_variable changed;
    std::set<pid_t> seen;
    bool hold = true;
    bool inScale = false;
};

// Each of the reader's threads that looked at a step ended.
void CheckEnded(const std::set<pid_t> &readers, const char *what)
{
    const std::set<pid_t> now = ThreadsNow();
    for (const pid_t thread : readers)
        Check(now.count(thread) == 0, what);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.bmp"));
    QImage plan(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < plan.height(); ++y)
        for (int x = 0; x < plan.width(); ++x)
            plan.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    // Those asked with no application object read a file of their own: the
    // held read is of its file alone.
    const QString other = dir.filePath(QStringLiteral("other.bmp"));
    if (!dir.isValid() || !plan.save(path, "BMP") || !plan.save(other, "BMP")) {
        std::printf("probe: cannot write %s\n", qPrintable(dir.path()));
        return 1;
    }
    // Scaled on threads of the step's own too, where it may run on several.
    OperatorPicture::detail::ShareRows(4);
    auto steps = std::make_shared<Steps>();
    OperatorPicture::detail::WatchSteps([steps](Step step) {
        std::unique_lock<std::mutex> lock(steps->mutex);
        steps->seen.insert(ThreadNumber());
        if (step != Step::Scale)
            return;
        steps->inScale = true;
        steps->changed.notify_all();
        steps->changed.wait(lock, [&steps] { return !steps->hold; });
    });
    const auto readersSeen = [steps] {
        std::lock_guard<std::mutex> lock(steps->mutex);
        return steps->seen;
    };

    // Asked before any application object, and once the first has ended.
    CPictureLoader early;
    CPictureLoader between;
    std::optional<OperatorPicture::Picture> earlyHanded;
    std::optional<OperatorPicture::Picture> betweenHanded;
    const auto askWithNone = [&other](CPictureLoader &loader, std::optional<OperatorPicture::Picture> &handed,
                                      const char *what) {
        const std::set<pid_t> before = ThreadsNow();
        loader.Load(other, QSize(), [&handed](const OperatorPicture::Picture &picture) { handed = picture; });
        Check(ThreadsNow() == before, what);
    };
    askWithNone(early, earlyHanded, "a read asked before any application object started a thread");

    auto *app = new QCoreApplication(argc, argv);
    auto first = std::make_unique<CPictureLoader>();
    first->Load(path, QSize(700, 500), [](const OperatorPicture::Picture &) {}, CPictureLoader::Need::Now);
    {
        std::unique_lock<std::mutex> lock(steps->mutex);
        steps->changed.wait(lock, [&steps] { return steps->inScale; });
        steps->hold = false;
    }
    steps->changed.notify_all();
    const std::set<pid_t> firstReaders = readersSeen();
    delete app;
    CheckEnded(firstReaders, "a thread of the reader outlived the first application object");
    first.reset();

    askWithNone(between, betweenHanded, "a read asked once the application object ended started a thread");

    app = new QCoreApplication(argc, argv);
    {
        std::lock_guard<std::mutex> lock(steps->mutex);
        steps->seen.clear();
    }
    CPictureLoader second;
    std::optional<OperatorPicture::Picture> secondHanded;
    second.Load(
        path, QSize(700, 500),
        [&secondHanded](const OperatorPicture::Picture &picture) { secondHanded = picture; },
        CPictureLoader::Need::Now);
    while (!secondHanded || !earlyHanded || !betweenHanded)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    Check(secondHanded->outcome == OperatorPicture::Outcome::Read && secondHanded->image.size() == QSize(700, 500),
          "the read asked under the second application object was not read");
    for (const auto &handed : {earlyHanded, betweenHanded})
        Check(handed->outcome == OperatorPicture::Outcome::Read && handed->image.size() == plan.size(),
              "a read asked with no application object was not read under the next");
    const std::set<pid_t> secondReaders = readersSeen();
    Check(!secondReaders.empty(), "no read under the second application object");
    delete app;
    CheckEnded(secondReaders, "a thread of the reader outlived the second application object");
    OperatorPicture::detail::WatchSteps({});
    if (g_failures > 0)
        return 1;
    std::printf("probe: done\n");
    std::fflush(stdout);
    return 0;
}
