/*
 * Holds the windows of a split in 64 fixed slots, where the slot index is the pane number.
 * changeWindows sets the count and creates or destroys windows to fit it; addWindow fills a slot
 * without touching the count.
 */
#include "XMLTask.h"

#include "FixedText.h"

XMLTask::XMLTask(int id, const char *name, int windowCount) : m_id(id), m_windowCount(windowCount)
{
    setName(name);
}

void XMLTask::setName(const char *name)
{
    m_name = FixedText::Cut(name, kMaxNameBytes);
}

int XMLTask::createWindows(int n)
{
    return changeWindows(n);
}

int XMLTask::changeWindows(int n)
{
    if (n < 0 || n > kMaxWindows)
        return -1;
    // Existing windows below n keep their channels: going from 4 to 9 creates 4 to 8, and going
    // back to 4 destroys them.
    for (int i = 0; i < kMaxWindows; ++i) {
        if (i >= n)
            m_windows[i].reset();
        else if (!m_windows[i])
            m_windows[i] = std::make_unique<XMLWindow>(i);
    }
    m_windowCount = n;
    return 0;
}

XMLWindow *XMLTask::getWindow(int index) const
{
    if (index < 0 || index >= kMaxWindows)
        return nullptr;
    return m_windows[index].get();
}

int XMLTask::addWindow(std::unique_ptr<XMLWindow> window)
{
    if (!window || window->m_windowNo < 0 || window->m_windowNo >= kMaxWindows)
        return -1;
    const int index = window->m_windowNo;
    m_windows[index] = std::move(window);
    return 0;
}

void XMLTask::clearWindows()
{
    for (auto &window : m_windows)
        window.reset();
    m_windowCount = 0;
}

int XMLTask::copy(const XMLTask *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    std::array<std::unique_ptr<XMLWindow>, kMaxWindows> windows;
    // Slots from the other's count on are not copied, even when addWindow filled them. Each clone
    // goes to the slot of its own m_windowNo, which other code can change and which is therefore
    // checked again.
    for (int i = 0; i < kMaxWindows && i < other->m_windowCount; ++i) {
        if (const XMLWindow *window = other->m_windows[i].get()) {
            auto copy = window->clone();
            if (copy->m_windowNo >= 0 && copy->m_windowNo < kMaxWindows) {
                const int index = copy->m_windowNo;
                windows[index] = std::move(copy);
            }
        }
    }
    m_windows = std::move(windows);
    m_id = other->m_id;
    m_name = other->m_name;
    m_windowCount = other->m_windowCount;
    return 0;
}

std::unique_ptr<XMLTask> XMLTask::clone() const
{
    auto task = std::make_unique<XMLTask>(m_id, "", 0);
    task->copy(this);
    return task;
}
