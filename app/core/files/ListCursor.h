#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The iteration cursor of the file models' lists (first/next): an index that
// starts before the first element, stays off removed elements and, once past
// the end, gives nothing until the next First.
class CListCursor
{
public:
    // Index of the first element, or -1 for an empty list.
    int First(std::size_t size)
    {
        m_pos = -1;
        m_ended = false;
        return Next(size);
    }

    // Index of the element after the current one, or -1 at the end and on
    // every later call.
    int Next(std::size_t size)
    {
        if (m_ended || static_cast<std::size_t>(m_pos + 1) >= size) {
            m_ended = true;
            return -1;
        }
        return ++m_pos;
    }

    // The same over a list of owned elements: the element, or null.
    template <typename T>
    T *First(const std::vector<std::unique_ptr<T>> &list)
    {
        const int i = First(list.size());
        return i < 0 ? nullptr : list[static_cast<std::size_t>(i)].get();
    }
    template <typename T>
    T *Next(const std::vector<std::unique_ptr<T>> &list)
    {
        const int i = Next(list.size());
        return i < 0 ? nullptr : list[static_cast<std::size_t>(i)].get();
    }

    // The element at index was removed: the next one follows on.
    void Removed(std::size_t index)
    {
        if (!m_ended && m_pos >= 0 && static_cast<int>(index) <= m_pos)
            --m_pos;
    }

    // Back before the first element (also after the list was cleared).
    void Reset()
    {
        m_pos = -1;
        m_ended = false;
    }

private:
    int m_pos = -1;
    bool m_ended = false;
};
