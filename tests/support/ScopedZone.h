#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// Central European time with its clock changes (last Sunday of March 02:00,
// last Sunday of October 03:00), as a POSIX rule that needs no zone files.
inline constexpr char kCentralEuropeZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// The process's TZ for the length of a scope.
class ScopedZone {
public:
    explicit ScopedZone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedZone(const ScopedZone &) = delete;
    ScopedZone &operator=(const ScopedZone &) = delete;

private:
    bool m_had = false;
    std::string m_old;
};
