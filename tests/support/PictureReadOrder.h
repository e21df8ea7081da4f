#pragma once

// Holds the reader of operators' pictures (CPictureLoader), before it takes
// a read or inside the read of a file, and records the order of what it does,
// for the tests of which picture is read first.
#include "OperatorPicture.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <vector>

namespace wdtest {

class PictureReadOrder
{
public:
    // Held from now until Release: every read asked for waits unstarted.
    PictureReadOrder() : m_state(std::make_shared<State>())
    {
        const std::shared_ptr<State> state = m_state;
        OperatorPicture::detail::WatchReads([state](const OperatorPicture::detail::ReadEvent &event) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->events.push_back(event);
        });
        OperatorPicture::detail::HoldReads([state] {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->released.wait(lock, [&state] { return !state->held; });
        });
        OperatorPicture::detail::WatchFileBytes([state](const QString &path, quint64, qint64 bytesRead) {
            std::unique_lock<std::mutex> lock(state->mutex);
            const QString name = path.section(QLatin1Char('/'), -1);
            if (!state->holdInside.count(name) || bytesRead <= 0)
                return;
            state->holdInside.erase(name);
            state->inside.insert(name);
            state->released.notify_all();
            state->released.wait(lock, [&state, &name] { return !state->inside.count(name); });
        });
    }
    ~PictureReadOrder()
    {
        Release();
        OperatorPicture::detail::HoldReads({});
        OperatorPicture::detail::WatchReads({});
        OperatorPicture::detail::WatchFileBytes({});
    }
    PictureReadOrder(const PictureReadOrder &) = delete;
    PictureReadOrder &operator=(const PictureReadOrder &) = delete;

    // Lets the reader take reads, and on out of every read it is held in.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->holdInside.clear();
            m_state->inside.clear();
        }
        LetReadsStart();
    }

    // Lets the reader take reads; it still stops inside the reads named.
    void LetReadsStart()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->held = false;
        }
        m_state->released.notify_all();
    }

    // The reader stops inside the next read of a file of that name at its
    // decode's first read, until LetOn.
    void HoldInside(const QString &fileName)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->holdInside.insert(fileName);
    }
    // Waits for the reader to stop there (let go of reads before it); false
    // when it has not after a bound far past any read's time.
    bool WaitInside(const QString &fileName)
    {
        LetReadsStart();
        std::unique_lock<std::mutex> lock(m_state->mutex);
        return m_state->released.wait_for(lock, std::chrono::minutes(2),
                                          [this, &fileName] { return m_state->inside.count(fileName) > 0; });
    }
    void LetOn(const QString &fileName)
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->inside.erase(fileName);
        }
        m_state->released.notify_all();
    }

    // Of files of those names, the order in which a read of each first ended
    // (read, or failed, and handed over).
    QStringList EndOrder(const QStringList &fileNames) const
    {
        QStringList order;
        for (const OperatorPicture::detail::ReadEvent &event : Events()) {
            const QString name = event.path.section(QLatin1Char('/'), -1);
            if (event.kind == OperatorPicture::detail::ReadEvent::Ended && fileNames.contains(name)
                && !order.contains(name))
                order << name;
        }
        return order;
    }

    // How many reads of a file of that name were of that kind.
    int Count(OperatorPicture::detail::ReadEvent::Kind kind, const QString &fileName) const
    {
        int count = 0;
        for (const OperatorPicture::detail::ReadEvent &event : Events())
            count += event.kind == kind && event.path.section(QLatin1Char('/'), -1) == fileName;
        return count;
    }

    std::vector<OperatorPicture::detail::ReadEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->events;
    }

    // The last read of a file of that name someone waited for, when it was
    // asked for (or moved first).
    struct Wanted
    {
        bool found = false;
        bool ended = false;
        // Reads of other files not started then.
        int notStarted = 0;
        // Of those, the files of the ones that ended before it.
        QStringList endedBefore;
    };

    Wanted Of(const QString &fileName) const
    {
        using Event = OperatorPicture::detail::ReadEvent;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const std::vector<Event> &events = m_state->events;
        int asked = -1;
        for (int i = 0; i < int(events.size()); ++i)
            if ((events[i].kind == Event::AskedWanted || events[i].kind == Event::Wanted)
                && events[i].path.endsWith(QLatin1Char('/') + fileName))
                asked = i;
        Wanted wanted;
        if (asked < 0)
            return wanted;
        wanted.found = true;
        const quint64 read = events[asked].read;
        // Each read's state just before it was asked for: queued or not.
        std::map<quint64, bool> queued;
        for (int i = 0; i < asked; ++i)
            queued[events[i].read] = events[i].kind == Event::Asked || events[i].kind == Event::AskedWanted
                                     || events[i].kind == Event::Wanted || events[i].kind == Event::Unwanted
                                     || events[i].kind == Event::GivenUp;
        std::map<quint64, QString> waiting;
        for (const auto &[number, isQueued] : queued)
            if (isQueued && number != read)
                waiting[number] = QString();
        for (const Event &event : events)
            if (waiting.count(event.read))
                waiting[event.read] = event.path.section(QLatin1Char('/'), -1);
        wanted.notStarted = int(waiting.size());
        for (int i = asked + 1; i < int(events.size()); ++i) {
            if (events[i].kind != Event::Ended)
                continue;
            if (events[i].read == read) {
                wanted.ended = true;
                break;
            }
            if (waiting.count(events[i].read))
                wanted.endedBefore << waiting[events[i].read];
        }
        return wanted;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        bool held = true;
        std::set<QString> holdInside;
        std::set<QString> inside;
        std::vector<OperatorPicture::detail::ReadEvent> events;
    };

    std::shared_ptr<State> m_state;
};

} // namespace wdtest
