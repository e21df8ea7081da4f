/*
 * Stores a terminated copy of each family's record under its number and hands copies out. First
 * sets the cursor to the lowest number, and Next returns that record and moves the cursor on; all
 * callers share the cursor, so walks must not overlap.
 */
#include "SdkFamilies.h"

#include "FixedText.h"

void CSdkFamilies::Set(int vendor, const _SDK_ENABEL &info)
{
    _SDK_ENABEL copy = info;
    FixedText::Terminate(copy.label);
    Lock lock(m_mutex);
    m_families[vendor] = copy;
}

int CSdkFamilies::Get(int vendor, _SDK_ENABEL &info) const
{
    Lock lock(m_mutex);
    auto it = m_families.find(vendor);
    if (it == m_families.end())
        return -1;
    info = it->second;
    return 0;
}

int CSdkFamilies::First(_SDK_ENABEL &info)
{
    {
        // This scope ends before Next is called, since Next locks the same non-recursive mutex.
        Lock lock(m_mutex);
        m_cursor.reset();
        if (m_families.empty())
            return -1;
        m_cursor = m_families.begin()->first;
    }
    return Next(info);
}

int CSdkFamilies::Next(_SDK_ENABEL &info)
{
    Lock lock(m_mutex);
    if (!m_cursor)
        return -1;
    auto it = m_families.lower_bound(*m_cursor);
    if (it == m_families.end()) {
        m_cursor.reset();
        return -1;
    }
    info = it->second;
    // With families 1 and 5, returning 1 leaves the cursor at 5, so a family 3 set at that moment
    // is passed over.
    auto next = std::next(it);
    if (next == m_families.end())
        m_cursor.reset();
    else
        m_cursor = next->first;
    return 0;
}
