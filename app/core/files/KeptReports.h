/*
 * Keeps a bounded, mutex-guarded queue of numbered reports. A caller notes Last() before some work
 * and passes it to Since() afterwards to get copies of what was added meanwhile.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace AtomicFile::detail {

// The latest Cap reports of one kind, numbered from 1 in the order they came.
// Any thread.
template <class Report, std::size_t Cap>
class KeptReports
{
public:
    std::uint64_t Add(Report report)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        report.sequence = ++m_last;
        m_kept.push_back(std::move(report));
        // Dropping the oldest does not renumber the rest: with a Cap of 64, after 70 reports
        // Since(0) returns 7 to 70.
        while (m_kept.size() > Cap)
            m_kept.pop_front();
        return m_last;
    }
    std::uint64_t Last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    std::vector<Report> Since(std::uint64_t since)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Report> reports;
        for (const Report &report : m_kept)
            if (report.sequence > since)
                reports.push_back(report);
        return reports;
    }

private:
    std::mutex m_mutex;
    std::deque<Report> m_kept;
    std::uint64_t m_last = 0;
};

} // namespace AtomicFile::detail
