#pragma once

#include "StoreRecords.h"

#include <map>
#include <mutex>
#include <optional>

// The vendor families of the NetSDK plug-ins found at start, by family number.
class CSdkFamilies
{
public:
    void Set(int vendor, const _SDK_ENABEL &info);
    int Get(int vendor, _SDK_ENABEL &info) const;
    // Ascending family order; one cursor. 0, or -1 at the end.
    int First(_SDK_ENABEL &info);
    int Next(_SDK_ENABEL &info);

private:
    using Lock = std::lock_guard<std::mutex>;

    mutable std::mutex m_mutex;
    std::map<int, _SDK_ENABEL> m_families;
    std::optional<int> m_cursor; // family to return next
};
