#include "OperatorPictureParts.h"

#include "LazyInstance.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace OperatorPicture::parts {

// One read at a time, program-wide, on a thread of Qt's pool (which the
// application waits for as it ends), so that reads never add up in memory.
// A read someone waits to see goes before every read not yet started, and a
// started read no one waits for is given up for it and read again after.
struct QueuedRead
{
    // Whether someone still wants the picture; one no one wants is not read.
    std::function<bool()> alive;
    // Hands the picture over as read at scaledTo; called once.
    std::function<void(const Picture &)> serve;
    QString path;
    QSize scaledTo;
    quint64 number = 0;
    // Guarded by the queue's mutex.
    bool wanted = false;
    bool dropped = false;
    std::atomic<bool> giveUp{false};
};

namespace {

struct ReadQueue
{
    std::mutex mutex;
    // Wanted reads first, the latest asked for at the front.
    std::deque<std::shared_ptr<QueuedRead>> reads;
    // The reads under way: every one asked for of one file, read once. The
    // first one's giveUp stops them all.
    std::vector<std::shared_ptr<QueuedRead>> current;
    bool draining = false;
    quint64 asked = 0;
    std::function<void()> hold;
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

// Under the queue's mutex.
bool UnderWay(const ReadQueue *queue, const std::shared_ptr<QueuedRead> &read)
{
    return std::find(queue->current.begin(), queue->current.end(), read) != queue->current.end();
}

// Under the queue's mutex: the read goes before every read not yet started,
// and a read under way that no one waits for gives way to it.
void PutFirst(ReadQueue *queue, const std::shared_ptr<QueuedRead> &read)
{
    read->wanted = true;
    queue->reads.push_front(read);
    const bool waitedFor = std::any_of(queue->current.begin(), queue->current.end(),
                                       [](const std::shared_ptr<QueuedRead> &under) { return under->wanted; });
    if (!queue->current.empty() && !waitedFor)
        queue->current.front()->giveUp = true;
}

// The picture as a read of it at scaledTo hands it over: one read at another
// size serves it scaled.
Picture ServedAt(const Picture &read, QSize scaledTo)
{
    if (read.outcome != Outcome::Read || !scaledTo.isValid() || read.image.size() == scaledTo)
        return read;
    Picture served = read;
    served.image = read.image.scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (served.image.isNull())
        served.outcome = Outcome::Unreadable;
    return served;
}

void Drain(ReadQueue *queue)
{
    for (;;) {
        std::function<void()> hold;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            hold = queue->hold;
        }
        if (hold)
            hold();
        std::vector<std::shared_ptr<QueuedRead>> group;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            if (queue->reads.empty()) {
                queue->draining = false;
                return;
            }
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
            group.front()->giveUp = false;
            queue->current = group;
        }
        for (const std::shared_ptr<QueuedRead> &read : group)
            Tell(queue, detail::ReadEvent::Started, *read);
        // At the size every read still wanted asks for, or whole when they
        // differ: each is served scaled from it.
        bool anyAlive = false;
        bool oneSize = true;
        QSize size;
        for (const std::shared_ptr<QueuedRead> &read : group) {
            if (!read->alive())
                continue;
            if (anyAlive && read->scaledTo != size)
                oneSize = false;
            size = read->scaledTo;
            anyAlive = true;
        }
        Picture picture;
        const bool done =
            !anyAlive || ReadUnlessGivenUp(group.front()->path, oneSize ? size : QSize(), group.front()->giveUp, &picture);
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->current.clear();
            if (!done) {
                // Back in their places: the wanted ones first, in their order.
                for (auto it = group.rbegin(); it != group.rend(); ++it)
                    if ((*it)->wanted)
                        queue->reads.push_front(*it);
                for (const std::shared_ptr<QueuedRead> &read : group)
                    if (!read->wanted)
                        queue->reads.push_back(read);
            }
        }
        for (const std::shared_ptr<QueuedRead> &read : group) {
            if (done)
                read->serve(ServedAt(picture, read->scaledTo));
            Tell(queue, done ? detail::ReadEvent::Ended : detail::ReadEvent::GivenUp, *read);
        }
    }
}

} // namespace

std::shared_ptr<QueuedRead> Enqueue(const QString &path, QSize scaledTo, std::function<bool()> alive,
                                    std::function<void(const Picture &)> serve, bool wanted)
{
    ReadQueue *queue = Queue();
    auto read = std::make_shared<QueuedRead>();
    read->alive = std::move(alive);
    read->serve = std::move(serve);
    read->path = path;
    read->scaledTo = scaledTo;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        read->number = ++queue->asked;
        if (wanted)
            PutFirst(queue, read);
        else
            queue->reads.push_back(read);
        TellLocked(queue, wanted ? detail::ReadEvent::AskedWanted : detail::ReadEvent::Asked, *read);
        start = !queue->draining;
        queue->draining = true;
    }
    if (start)
        QThreadPool::globalInstance()->start([queue] { Drain(queue); });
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
    if (!UnderWay(queue, read))
        return;
    if (std::all_of(queue->current.begin(), queue->current.end(),
                    [](const std::shared_ptr<QueuedRead> &under) { return under->dropped; }))
        queue->current.front()->giveUp = true;
}

// Someone now waits for a read asked for before: it goes first, unless it is
// under way or done.
void Promote(const std::shared_ptr<QueuedRead> &read)
{
    ReadQueue *queue = Queue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    if (read->wanted)
        return;
    // One under way goes on; if it was given up already, its decoder may
    // have failed for it: it is made again first.
    if (UnderWay(queue, read)) {
        read->wanted = true;
        return;
    }
    const auto queued = std::find(queue->reads.begin(), queue->reads.end(), read);
    if (queued == queue->reads.end())
        return;
    queue->reads.erase(queued);
    PutFirst(queue, read);
    TellLocked(queue, detail::ReadEvent::Wanted, *read);
}

} // namespace OperatorPicture::parts

namespace OperatorPicture {

using namespace parts;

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

} // namespace detail

} // namespace OperatorPicture
