#pragma once

#include "XMLWindow.h"

#include <array>
#include <memory>
#include <string>

// A tour plan (monitor task): a split of up to 64 panes, each cycling through
// its own channels. Window objects exist for the panes below the window count.
class XMLTask
{
public:
    static constexpr int kMaxWindows = 64;
    static constexpr std::size_t kMaxNameBytes = 63;

    // No window objects are created.
    XMLTask(int id, const char *name, int windowCount);

    // The name, at most kMaxNameBytes bytes of UTF-8 (a longer one is cut).
    const std::string &name() const { return m_name; }
    void setName(const char *name);

    // Sets the window count to n and creates the missing windows 0..n-1:
    // 0, or -1 (nothing changes) for n outside 0..64.
    int createWindows(int n);
    // The same, also destroying the windows from n on.
    int changeWindows(int n);
    // The window of that pane, or null.
    XMLWindow *getWindow(int index) const;
    // Stores the window under its own number, replacing any: 0, or -1 for null
    // or a number outside 0..63.
    int addWindow(std::unique_ptr<XMLWindow> window);
    void clearWindows();

    // Takes id, name, window count and clones of the other task's windows:
    // 0, or -1 for null.
    int copy(const XMLTask *other);
    std::unique_ptr<XMLTask> clone() const;

    int m_id;
    int m_windowCount; // as read; only 0..64 has windows

private:
    std::string m_name;
    std::array<std::unique_ptr<XMLWindow>, kMaxWindows> m_windows;
};
