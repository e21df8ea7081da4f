#pragma once

// Holds the reader of operators' pictures (CPictureLoader) and records the
// order of what it does, for the tests of which picture is read first.
#include "OperatorPicture.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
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
    }
    ~PictureReadOrder()
    {
        Release();
        OperatorPicture::detail::HoldReads({});
        OperatorPicture::detail::WatchReads({});
    }
    PictureReadOrder(const PictureReadOrder &) = delete;
    PictureReadOrder &operator=(const PictureReadOrder &) = delete;

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->held = false;
        }
        m_state->released.notify_all();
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
                                     || events[i].kind == Event::Wanted || events[i].kind == Event::GivenUp;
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
        std::vector<OperatorPicture::detail::ReadEvent> events;
    };
    std::shared_ptr<State> m_state;
};

} // namespace wdtest
