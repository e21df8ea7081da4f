#pragma once

#include "StoreRecords.h"

#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The device groups of the logged-in operator in memory: each group with the
// list of its direct sub-groups. The device file is not its business: the
// store writes it. Children lists come from files and callers, so every walk
// visits a group once even where the lists form a cycle.
class CGroupTree
{
public:
    // Stores a group as read, children list included, replacing any entry.
    void Store(const ORGINFO &org);
    // The whole tree at once (another operator's view of the administrator's).
    void ReplaceAll(std::map<int64_t, ORGINFO> groups);
    // Stores a new group and lists it among its parent's children.
    void Add(const ORGINFO &org);
    // Takes the tree item of the stored group, and its name; true when the
    // name changed. False for an unknown group.
    bool Edit(const ORGINFO &org, bool &renamed);
    // Removes the group's sub-groups and the group unless it is the top.
    // Returns the groups whose devices go too, sub-groups before their parents.
    std::vector<int64_t> Remove(int64_t id);
    // The top group: id 0, or the group that is its own parent (as the
    // set-up program writes it).
    static bool IsTop(const ORGINFO &org) { return org.id == 0 || org.parentId == org.id; }

    // 0, or -1 for an unknown group.
    int Get(int64_t id, ORGINFO &org) const;
    bool Has(int64_t id) const;
    // Ascending id order; one cursor. 0, or -1 at the end.
    int First(ORGINFO &org);
    int Next(ORGINFO &org);
    bool HasName(const QString &name) const;
    // The group and its sub-groups, each before its children, in the order
    // of the children lists; false for an unknown group.
    bool Subtree(int64_t id, std::vector<int64_t> &ids) const;

private:
    using Lock = std::lock_guard<std::mutex>;
    void RemoveLocked(int64_t id, std::vector<int64_t> &visited, std::vector<int64_t> &emptied);
    void SubtreeLocked(int64_t id, std::vector<int64_t> &ids) const;

    mutable std::mutex m_mutex;
    std::map<int64_t, ORGINFO> m_groups;
    std::optional<int64_t> m_cursor;
};
