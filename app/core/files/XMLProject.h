#pragma once

#include "ListCursor.h"
#include "XMLItemTask.h"

#include <memory>
#include <string>
#include <vector>

// A named list of timed tour entries. Projects come only from a file and are
// written back with it.
class XMLProject
{
public:
    static constexpr std::size_t kMaxNameBytes = 63;

    explicit XMLProject(const char *name);

    const std::string &name() const { return m_name; }

    XMLItemTask *addTaskItem(int taskId, int beginTime, int endTime);
    // By task id and begin time.
    XMLItemTask *getTaskItem(int taskId, int beginTime) const;
    bool isTaskItemExist(int taskId, int beginTime) const;
    // The first item of that task id and begin time: 0, or -1 when none.
    int delTaskItem(int taskId, int beginTime);
    // Every item of that task id; 0.
    int delTaskItem(int taskId);
    void clearTaskItems();

    const std::vector<std::unique_ptr<XMLItemTask>> &items() const { return m_items; }

    XMLItemTask *firstTaskItem();
    XMLItemTask *nextTaskItem();

    // Takes the other's name and appends clones of its items: 0, or -1 for null.
    int copy(const XMLProject *other);
    std::unique_ptr<XMLProject> clone() const;

private:
    int Find(int taskId, int beginTime) const;

    std::string m_name;
    std::vector<std::unique_ptr<XMLItemTask>> m_items;
    CListCursor m_cursor;
};
