#include "OperatorPictureParts.h"

#include "LazyInstance.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace OperatorPicture::parts {

// One read at a time, program-wide, on a thread of its own, so that reads
// never add up in memory. Not on Qt's global pool: the window's painting and
// image work wait on that pool, and a read takes seconds.
// A read someone waits to see goes before every read not yet started, and a
// started read no one waits for is given up for it and read again after; so
// is the serving of a read's other askers, each at its own size.
struct QueuedRead
{
    // Whether someone still wants the picture; one no one wants is not read.
    std::function<bool()> alive;
    // Hands the picture over as read at scaledTo; called once.
    std::function<void(const Picture &)> serve;
    QString path;
    QSize scaledTo;
    quint64 number = 0;
    // Guarded by the queue's mutex. Each loader's own mark: a read of a file
    // several loaders asked for is waited for while any of them waits.
    bool wanted = false;
    bool dropped = false;
};

namespace {

using ReadPtr = std::shared_ptr<QueuedRead>;

struct ReadQueue
{
    std::mutex mutex;
    // The wanted reads first, the latest marked at the front; then the
    // others in the order asked.
    std::deque<ReadPtr> reads;
    // The read under way: every read of its file it serves, read once.
    std::vector<ReadPtr> current;
    // The size it is read at; not valid: the picture's kept size, from
    // which any smaller size is served.
    QSize currentSize;
    // Once it is read, its askers not yet served, in the order asked, and
    // the one being served (scaled to its size).
    std::vector<ReadPtr> serving;
    ReadPtr served;
    // Set to stop the read under way, or the serving under way; it is made
    // again after.
    std::atomic<bool> giveUp{false};
    // The reader's thread, started with the first read asked for while an
    // application object lives, and waiting for the next while none is
    // queued; ended with that application object (endsWithApp: its post
    // routine is installed), or by EndReads.
    std::thread reader;
    bool endsWithApp = false;
    std::condition_variable wake;
    bool ending = false;
    quint64 asked = 0;
    std::function<void()> hold;
    std::function<std::thread(std::function<void()>)> makeThread;
    std::function<void(const detail::ReadEvent &)> watch;
};

CLazyInstance<ReadQueue> g_readQueue;

ReadQueue *Queue()
{
    return g_readQueue.Get([] { return new ReadQueue; });
}

// Under the queue's mutex: a read asked for or moved takes its place in the
// order watched as it takes it in the queue.
void TellLocked(ReadQueue *queue, detail::ReadEvent::Kind kind, const QueuedRead &read)
{
    if (queue->watch)
        queue->watch({kind, read.number, read.path});
}

void Tell(ReadQueue *queue, detail::ReadEvent::Kind kind, const QueuedRead &read)
{
    std::function<void(const detail::ReadEvent &)> watch;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        watch = queue->watch;
    }
    if (watch)
        watch({kind, read.number, read.path});
}

// The rest run under the queue's mutex.

bool UnderWay(const ReadQueue *queue, const ReadPtr &read)
{
    return std::find(queue->current.begin(), queue->current.end(), read) != queue->current.end();
}

// Read, and waiting to be served at its size.
bool AwaitsServing(const ReadQueue *queue, const ReadPtr &read)
{
    return std::find(queue->serving.begin(), queue->serving.end(), read) != queue->serving.end();
}

bool AnyWanted(const std::vector<ReadPtr> &reads)
{
    return std::any_of(reads.begin(), reads.end(), [](const ReadPtr &read) { return read->wanted; });
}

bool WantedWaits(const ReadQueue *queue)
{
    return std::any_of(queue->reads.begin(), queue->reads.end(), [](const ReadPtr &read) { return read->wanted; });
}

// The read under way serves one of its file at that size: it is read whole
// (every smaller size is scaled from it) or at that very size.
bool Serves(const ReadQueue *queue, const QueuedRead &read)
{
    return !queue->current.empty() && !queue->giveUp.load() && queue->current.front()->path == read.path
        && (!queue->currentSize.isValid() || queue->currentSize == read.scaledTo);
}

// The read goes before every read not yet started, and a read under way
// that no one waits for gives way to it.
void PutFirst(ReadQueue *queue, const ReadPtr &read)
{
    read->wanted = true;
    queue->reads.push_front(read);
    if ((!queue->current.empty() && !AnyWanted(queue->current)) || (queue->served && !queue->served->wanted))
        queue->giveUp = true;
}

// A read no one waits for: behind the wanted ones, in the order asked.
void PutBehindWanted(ReadQueue *queue, const ReadPtr &read)
{
    read->wanted = false;
    const auto at = std::find_if(queue->reads.begin(), queue->reads.end(), [&read](const ReadPtr &queued) {
        return !queued->wanted && queued->number > read->number;
    });
    queue->reads.insert(at, read);
}

// Reads given up, back in their places: the wanted ones first, in their
// order, the others behind them in the order asked.
void QueueAgain(ReadQueue *queue, const std::vector<ReadPtr> &reads)
{
    for (auto it = reads.rbegin(); it != reads.rend(); ++it)
        if ((*it)->wanted)
            queue->reads.push_front(*it);
    for (const ReadPtr &read : reads)
        if (!read->wanted)
            PutBehindWanted(queue, read);
}

void Join(ReadQueue *queue, const ReadPtr &read)
{
    queue->current.push_back(read);
    TellLocked(queue, detail::ReadEvent::Joined, *read);
}

// The whole picture asked for while its file is read smaller (a list icon's
// read): that read is given up, unless someone waits for it and no one for
// the new one, and made again once for both, whole, which the new one would
// cost anyway. Two smaller sizes are read each their own way.
void ReadOnceForBoth(ReadQueue *queue, const QueuedRead &read, bool wanted)
{
    if (!read.scaledTo.isValid() && !queue->current.empty() && queue->current.front()->path == read.path
        && (wanted || !AnyWanted(queue->current)))
        queue->giveUp = true;
}

// No one waits for the read any more: it goes behind the wanted reads; one
// under way while a wanted read waits is given up, and made again after.
void TakeMarkBack(ReadQueue *queue, const ReadPtr &read)
{
    const bool wasWanted = read->wanted;
    read->wanted = false;
    if (UnderWay(queue, read)) {
        if (!AnyWanted(queue->current) && WantedWaits(queue))
            queue->giveUp = true;
    } else if (read == queue->served) {
        if (WantedWaits(queue))
            queue->giveUp = true;
    } else if (wasWanted && !AwaitsServing(queue, read)) {
        const auto queued = std::find(queue->reads.begin(), queue->reads.end(), read);
        if (queued == queue->reads.end())
            return;
        queue->reads.erase(queued);
        PutBehindWanted(queue, read);
    }
    if (wasWanted)
        TellLocked(queue, detail::ReadEvent::Unwanted, *read);
}

// Whether the picture read serves a read at scaledTo only scaled.
bool ServedScaled(const Picture &read, QSize scaledTo)
{
    return read.outcome == Outcome::Read && scaledTo.isValid() && read.image.size() != scaledTo;
}

// The picture as a read of it at scaledTo hands it over: one read at another
// size serves it scaled. Unreadable when the scale is given up.
Picture ServedAt(const Picture &read, QSize scaledTo, const std::atomic<bool> &giveUp)
{
    if (!ServedScaled(read, scaledTo))
        return read;
    Picture served = read;
    served.image = ScaledToScreenForm(read.image, scaledTo, &giveUp, detail::Step::Serve);
    if (served.image.isNull())
        served.outcome = Outcome::Unreadable;
    return served;
}

// Serves the askers of the picture just read, each at its own size: first
// those waited for, then those it serves unscaled (and those no one wants
// any more), then the others in the order asked. A read waited for that is
// asked meanwhile stops the serving of one no one waits for, as it stops a
// read: the askers not yet served are queued again behind it, and read again.
void Serve(ReadQueue *queue, const Picture &picture)
{
    for (;;) {
        ReadPtr next;
        bool scaled = false;
        std::vector<ReadPtr> again;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            std::vector<ReadPtr> &serving = queue->serving;
            queue->giveUp = false;
            if (serving.empty())
                return;
            // Served at no cost: unscaled, or not at all.
            const auto atOnce = [&picture](const ReadPtr &read) {
                return !ServedScaled(picture, read->scaledTo) || read->dropped || !read->alive();
            };
            auto it = std::find_if(serving.begin(), serving.end(),
                                   [&atOnce, queue](const ReadPtr &read) {
                                       return read->wanted && (!queue->ending || atOnce(read));
                                   });
            if (it == serving.end())
                it = std::find_if(serving.begin(), serving.end(), atOnce);
            if (it == serving.end() && (queue->ending || WantedWaits(queue))) {
                again = std::move(serving);
                serving.clear();
                QueueAgain(queue, again);
            } else {
                if (it == serving.end())
                    it = serving.begin();
                next = *it;
                serving.erase(it);
                scaled = ServedScaled(picture, next->scaledTo) && !next->dropped && next->alive();
                if (scaled)
                    queue->served = next;
            }
        }
        if (!next) {
            for (const ReadPtr &read : again)
                Tell(queue, detail::ReadEvent::GivenUp, *read);
            return;
        }
        if (!scaled) {
            next->serve(picture);
            Tell(queue, detail::ReadEvent::Ended, *next);
            continue;
        }
        const Picture served = ServedAt(picture, next->scaledTo, queue->giveUp);
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->served.reset();
            if (served.image.isNull() && queue->giveUp) {
                // Back among those to serve: unscaled if no one wants it
                // any more, else after the asker waited for, or queued
                // again behind the wanted read.
                std::vector<ReadPtr> &serving = queue->serving;
                serving.insert(std::find_if(serving.begin(), serving.end(),
                                            [&next](const ReadPtr &read) { return read->number > next->number; }),
                               next);
                continue;
            }
        }
        next->serve(served);
        Tell(queue, detail::ReadEvent::Ended, *next);
    }
}

void Drain(ReadQueue *queue)
{
    for (;;) {
        std::function<void()> hold;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            queue->wake.wait(lock, [queue] { return queue->ending || !queue->reads.empty(); });
            if (queue->ending)
                return;
            hold = queue->hold;
        }
        if (hold)
            hold();
        std::vector<ReadPtr> group;
        // At the size every read still wanted asks for, or whole when they
        // differ: each is served scaled from it.
        bool anyAlive = false;
        bool oneSize = true;
        QSize size;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            if (queue->ending)
                return;
            if (queue->reads.empty())
                continue;
            group.push_back(std::move(queue->reads.front()));
            queue->reads.pop_front();
            // A file asked for twice (a map's list icon and its scene) is
            // opened and decoded once for both.
            for (auto it = queue->reads.begin(); it != queue->reads.end();) {
                if ((*it)->path == group.front()->path) {
                    group.push_back(std::move(*it));
                    it = queue->reads.erase(it);
                } else {
                    ++it;
                }
            }
            for (const ReadPtr &read : group) {
                if (read->dropped || !read->alive())
                    continue;
                if (anyAlive && read->scaledTo != size)
                    oneSize = false;
                size = read->scaledTo;
                anyAlive = true;
            }
            queue->giveUp = false;
            // Only a read that is made serves another asked for meanwhile.
            if (anyAlive) {
                queue->current = group;
                queue->currentSize = oneSize ? size : QSize();
            }
        }
        for (const ReadPtr &read : group)
            Tell(queue, detail::ReadEvent::Started, *read);
        Picture picture;
        const bool done = !anyAlive
            || ReadUnlessGivenUp(group.front()->path, oneSize ? size : QSize(), queue->giveUp, &picture);
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            // With those that joined it while it was read.
            if (anyAlive)
                group = std::move(queue->current);
            queue->current.clear();
            if (!done) {
                QueueAgain(queue, group);
            } else {
                std::sort(group.begin(), group.end(),
                          [](const ReadPtr &a, const ReadPtr &b) { return a->number < b->number; });
                queue->serving = std::move(group);
                group.clear();
            }
        }
        for (const ReadPtr &read : group)
            Tell(queue, detail::ReadEvent::GivenUp, *read);
        if (done)
            Serve(queue, picture);
    }
}

// The post routine of the application object the reader started under:
// Qt calls the post routines first in that object's destructor, the newest
// first (this one before those installed before the reader started), so
// that no read, nor any thread its scale or conversion shares its rows
// over, outlives the application. A read asked after starts the reader again under the next
// application object.
void EndWithApplication()
{
    if (ReadQueue *queue = g_readQueue.Peek()) {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->endsWithApp = false;
    }
    EndReads();
}

// Starts the reader unless it runs, and installs its end with the
// application object. Only while one lives: the reader hands each picture
// over through its loader's event loop, and nothing would end it after.
// What is asked meanwhile waits for the next read asked with one. A thread
// that cannot be made leaves no read queued for it: they are taken out, to
// be answered unreadable once the lock is released.
void StartReader(ReadQueue *queue, std::vector<ReadPtr> *unanswered)
{
    if (queue->reader.joinable() || queue->ending || !QCoreApplication::instance()
        || QCoreApplication::closingDown())
        return;
    const auto drain = [queue] { Drain(queue); };
    try {
        queue->reader = queue->makeThread ? queue->makeThread(drain) : std::thread(drain);
    } catch (const std::system_error &) {
        unanswered->assign(queue->reads.begin(), queue->reads.end());
        queue->reads.clear();
        return;
    }
    if (!queue->endsWithApp) {
        queue->endsWithApp = true;
        qAddPostRoutine(EndWithApplication);
    }
}

// Reads no reader will make: each handed to its loader as one that failed.
void AnswerUnreadable(ReadQueue *queue, const std::vector<ReadPtr> &reads)
{
    for (const ReadPtr &read : reads) {
        read->serve(Picture());
        Tell(queue, detail::ReadEvent::Ended, *read);
    }
}

} // namespace

std::shared_ptr<QueuedRead> Enqueue(const QString &path, QSize scaledTo, std::function<bool()> alive,
                                    std::function<void(const Picture &)> serve, bool wanted)
{
    ReadQueue *queue = Queue();
    std::vector<ReadPtr> unanswered;
    auto read = std::make_shared<QueuedRead>();
    read->alive = std::move(alive);
    read->serve = std::move(serve);
    read->path = path;
    read->scaledTo = scaledTo;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        read->number = ++queue->asked;
        const auto asked = wanted ? detail::ReadEvent::AskedWanted : detail::ReadEvent::Asked;
        if (Serves(queue, *read)) {
            read->wanted = wanted;
            TellLocked(queue, asked, *read);
            Join(queue, read);
            return read;
        }
        ReadOnceForBoth(queue, *read, wanted);
        if (wanted)
            PutFirst(queue, read);
        else
            PutBehindWanted(queue, read);
        TellLocked(queue, asked, *read);
        StartReader(queue, &unanswered);
    }
    AnswerUnreadable(queue, unanswered);
    queue->wake.notify_one();
    return read;
}

// No one wants the read any more: given up if it is under way and no other
// read of its file still wants it.
void Drop(const std::shared_ptr<QueuedRead> &read)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    // Marked also while queued: a read of its file it joins later does not
    // count it as waited for.
    read->dropped = true;
    TakeMarkBack(queue, read);
    if ((UnderWay(queue, read)
         && std::all_of(queue->current.begin(), queue->current.end(),
                        [](const ReadPtr &under) { return under->dropped; }))
        || read == queue->served)
        queue->giveUp = true;
}

// Someone now waits for a read asked for before: it goes first, unless it is
// done; one under way goes on.
void Promote(const std::shared_ptr<QueuedRead> &read)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (read->wanted || read->dropped)
        return;
    // If it was given up already, its decoder may have failed for it: it is
    // made again first.
    if (UnderWay(queue, read) || read == queue->served) {
        read->wanted = true;
        TellLocked(queue, detail::ReadEvent::Wanted, *read);
        return;
    }
    // Read already: served next, before one no one waits for.
    if (AwaitsServing(queue, read)) {
        read->wanted = true;
        TellLocked(queue, detail::ReadEvent::Wanted, *read);
        if (queue->served && !queue->served->wanted)
            queue->giveUp = true;
        return;
    }
    const auto queued = std::find(queue->reads.begin(), queue->reads.end(), read);
    if (queued == queue->reads.end())
        return;
    queue->reads.erase(queued);
    if (Serves(queue, *read)) {
        read->wanted = true;
        TellLocked(queue, detail::ReadEvent::Wanted, *read);
        Join(queue, read);
        return;
    }
    ReadOnceForBoth(queue, *read, true);
    PutFirst(queue, read);
    TellLocked(queue, detail::ReadEvent::Wanted, *read);
}

void Unwant(const std::shared_ptr<QueuedRead> &read)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (!read->dropped)
        TakeMarkBack(queue, read);
}

} // namespace OperatorPicture::parts

namespace OperatorPicture {

using namespace parts;

void EndReads()
{
    ReadQueue *queue = g_readQueue.Peek();
    if (!queue)
        return;
    std::thread reader;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->ending = true;
        if (!queue->current.empty() || queue->served)
            queue->giveUp = true;
        reader = std::move(queue->reader);
    }
    queue->wake.notify_all();
    // Every thread a step of the read shares its rows over is joined by
    // that step, which stops at its next band once given up: with the
    // reader, they have all ended.
    if (reader.joinable())
        reader.join();
    std::lock_guard<std::mutex> lock(queue->mutex);
    // What is queued waits for the next read asked for, which starts a
    // reader again.
    queue->ending = false;
}

namespace detail {

void HoldReads(std::function<void()> hold)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->hold = std::move(hold);
}

void WatchReads(std::function<void(const ReadEvent &)> watch)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->watch = std::move(watch);
}

void MakeReaderThread(std::function<std::thread(std::function<void()>)> make)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->makeThread = std::move(make);
}

} // namespace detail

} // namespace OperatorPicture
