/*
 * Holds the groups in a map by id, where each record names its parent and lists its children's
 * ids, and changes, searches and walks them under one mutex. Records go in and out as copies, with
 * names terminated before they are stored. Recursive walks remember the ids they have met, so
 * looped links end. First and Next share one cursor, kept as an id and not as an iterator.
 */
#include "GroupTree.h"

#include "FixedText.h"

#include <algorithm>
#include <cstring>

namespace {

// Notes an id on its first visit and returns false; true stops the caller, so links such as 1 to 2
// and back to 1 do not recurse forever.
bool Seen(std::vector<int64_t> &visited, int64_t id)
{
    if (std::find(visited.begin(), visited.end(), id) != visited.end())
        return true;
    visited.push_back(id);
    return false;
}

} // namespace

void CGroupTree::Store(const ORGINFO &org)
{
    ORGINFO copy = org;
    FixedText::Terminate(copy.name);
    Lock lock(m_mutex);
    m_groups[copy.id] = std::move(copy);
}

void CGroupTree::ReplaceAll(std::map<int64_t, ORGINFO> groups)
{
    for (auto &entry : groups)
        FixedText::Terminate(entry.second.name);
    Lock lock(m_mutex);
    m_groups = std::move(groups);
    m_cursor.reset();
}

void CGroupTree::Add(const ORGINFO &org)
{
    ORGINFO copy = org;
    FixedText::Terminate(copy.name);
    Lock lock(m_mutex);
    // A group that is its own parent must not be listed as its own child. With an unknown parent
    // the group is still stored, but no child list leads to it.
    if (copy.parentId != copy.id) {
        auto parent = m_groups.find(copy.parentId);
        if (parent != m_groups.end())
            parent->second.children.push_back(copy.id);
    }
    m_groups[copy.id] = std::move(copy);
}

bool CGroupTree::Edit(const ORGINFO &org, bool &renamed)
{
    renamed = false;
    ORGINFO changed = org;
    FixedText::Terminate(changed.name);
    Lock lock(m_mutex);
    auto it = m_groups.find(org.id);
    if (it == m_groups.end())
        return false;
    ORGINFO &stored = it->second;
    // Only the token and the name are taken from org; its parent and children are ignored, so an
    // edit cannot move a group. The token changes even when renamed stays false.
    stored.treeItemToken = org.treeItemToken;
    if (std::strcmp(stored.name, changed.name) != 0) {
        std::memcpy(stored.name, changed.name, sizeof stored.name);
        renamed = true;
    }
    return true;
}

std::vector<int64_t> CGroupTree::Remove(int64_t id)
{
    std::vector<int64_t> visited;
    std::vector<int64_t> emptied;
    Lock lock(m_mutex);
    RemoveLocked(id, visited, emptied);
    m_cursor.reset();
    return emptied;
}

void CGroupTree::RemoveLocked(int64_t id, std::vector<int64_t> &visited, std::vector<int64_t> &emptied)
{
    if (Seen(visited, id))
        return;
    auto it = m_groups.find(id);
    if (it == m_groups.end())
        return;
    // Iterates over a copy, because removing a child also erases its id from its parent's list,
    // normally this very one.
    const std::vector<int64_t> children = it->second.children;
    for (int64_t child : children)
        RemoveLocked(child, visited, emptied);
    // Children come before their parent: removing 1 with children 2 and 3 gives 2, 3, 1. A top
    // group is reported too, although its record is kept.
    emptied.push_back(id);
    it = m_groups.find(id);
    if (it == m_groups.end() || IsTop(it->second))
        return;
    const int64_t parentId = it->second.parentId;
    m_groups.erase(it);
    auto parent = m_groups.find(parentId);
    if (parent != m_groups.end()) {
        auto &list = parent->second.children;
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
}

int CGroupTree::Get(int64_t id, ORGINFO &org) const
{
    Lock lock(m_mutex);
    auto it = m_groups.find(id);
    if (it == m_groups.end())
        return -1;
    org = it->second;
    return 0;
}

bool CGroupTree::Has(int64_t id) const
{
    Lock lock(m_mutex);
    return m_groups.count(id) != 0;
}

int CGroupTree::First(ORGINFO &org)
{
    Lock lock(m_mutex);
    m_cursor.reset();
    if (m_groups.empty())
        return -1;
    auto it = m_groups.begin();
    m_cursor = it->first;
    org = it->second;
    return 0;
}

int CGroupTree::Next(ORGINFO &org)
{
    Lock lock(m_mutex);
    if (!m_cursor)
        return -1;
    // Searching above the stored id works even if that group is gone: with ids 1, 4 and 9 and the
    // cursor at 4, the next is 9.
    auto it = m_groups.upper_bound(*m_cursor);
    if (it == m_groups.end()) {
        m_cursor.reset();
        return -1;
    }
    m_cursor = it->first;
    org = it->second;
    return 0;
}

bool CGroupTree::HasName(const QString &name) const
{
    const QByteArray text = name.toUtf8();
    Lock lock(m_mutex);
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const auto &entry) { return FixedText::Get(entry.second.name) == text; });
}

bool CGroupTree::Subtree(int64_t id, std::vector<int64_t> &ids) const
{
    Lock lock(m_mutex);
    if (m_groups.find(id) == m_groups.end())
        return false;
    SubtreeLocked(id, ids);
    return true;
}

void CGroupTree::SubtreeLocked(int64_t id, std::vector<int64_t> &ids) const
{
    // The output doubles as the visited list, so an id the caller already had in it is skipped
    // together with its branch.
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return;
    auto group = m_groups.find(id);
    if (group == m_groups.end())
        return;
    ids.push_back(id);
    for (int64_t child : group->second.children)
        SubtreeLocked(child, ids);
}
