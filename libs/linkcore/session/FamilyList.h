#pragma once
// What the families of live video and talk share: taking the entries of a
// logged-out device out of their list.

#include <list>
#include <mutex>

class CDvrDevice;

// Takes the entries of device (every device for null) out of a list under
// its lock. An entry still opening stays, marked abandoned: its opener then
// fails it. Entries have the fields device, opening and abandoned.
template <class Ptr>
std::list<Ptr> TakeEntriesOfDevice(std::mutex &mutex, std::list<Ptr> &entries, const CDvrDevice *device)
{
    std::list<Ptr> taken;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
        if (device && (*it)->device != device) {
            ++it;
        } else if ((*it)->opening) {
            (*it)->abandoned = true;
            ++it;
        } else {
            taken.push_back(*it);
            it = entries.erase(it);
        }
    }
    return taken;
}
