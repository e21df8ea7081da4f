/*
 * Keeps timed items in insertion order, found by task id plus begin time, and copies them deeply.
 * Searches return the first match, and removals are reported to the cursor that firstTaskItem and
 * nextTaskItem share.
 */
#include "XMLProject.h"

#include "FixedText.h"

XMLProject::XMLProject(const char *name) : m_name(FixedText::Cut(name, kMaxNameBytes)) {}

XMLItemTask *XMLProject::addTaskItem(int taskId, int beginTime, int endTime)
{
    m_items.push_back(std::make_unique<XMLItemTask>(taskId, static_cast<std::uint64_t>(beginTime),
                                                    static_cast<std::uint64_t>(endTime)));
    return m_items.back().get();
}

int XMLProject::Find(int taskId, int beginTime) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // A negative begin time is converted the same way as in addTaskItem, so -1 becomes 2^64-1
        // on both sides and still matches.
        if (m_items[i]->m_taskId == taskId && m_items[i]->m_beginTime == static_cast<std::uint64_t>(beginTime))
            return static_cast<int>(i);
    }
    return -1;
}

XMLItemTask *XMLProject::getTaskItem(int taskId, int beginTime) const
{
    const int i = Find(taskId, beginTime);
    return i < 0 ? nullptr : m_items[i].get();
}

bool XMLProject::isTaskItemExist(int taskId, int beginTime) const
{
    return Find(taskId, beginTime) >= 0;
}

int XMLProject::delTaskItem(int taskId, int beginTime)
{
    const int i = Find(taskId, beginTime);
    if (i < 0)
        return -1;
    m_items.erase(m_items.begin() + i);
    m_cursor.Removed(static_cast<std::size_t>(i));
    return 0;
}

int XMLProject::delTaskItem(int taskId)
{
    // Runs from the end because an erase moves the later items down: going forward with matches at
    // 1 and 2, the second would move to 1 and be passed over.
    for (std::size_t i = m_items.size(); i-- > 0;) {
        if (m_items[i]->m_taskId == taskId) {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            m_cursor.Removed(i);
        }
    }
    return 0;
}

void XMLProject::clearTaskItems()
{
    m_items.clear();
    m_cursor.Reset();
}

XMLItemTask *XMLProject::firstTaskItem()
{
    return m_cursor.First(m_items);
}

XMLItemTask *XMLProject::nextTaskItem()
{
    return m_cursor.Next(m_items);
}

int XMLProject::copy(const XMLProject *other)
{
    if (!other)
        return -1;
    // Appending to the list being read would invalidate the iterators of the loop below.
    if (other == this)
        return 0;
    m_name = other->m_name;
    for (const auto &item : other->m_items)
        m_items.push_back(item->clone());
    return 0;
}

std::unique_ptr<XMLProject> XMLProject::clone() const
{
    auto project = std::make_unique<XMLProject>("");
    project->copy(this);
    return project;
}
