#pragma once

#include "VMFFile.h"

#include <vector>

namespace framedeck {

// A file object with a write cache: small writes collect in memory and go to
// the file when the cache would overflow, and at Close.
class CVMFFileExImpl : public TVMFFile<CVMFFileEx>
{
public:
    ~CVMFFileExImpl() override;

    int Close() override;
    int Write(const void *data, unsigned size) override;
    int SetCacheSize(unsigned size) override;
    unsigned GetCacheSize() override { return static_cast<unsigned>(m_cache.size()); }

private:
    int FlushCache();

    std::vector<char> m_cache;
    unsigned m_cached = 0;
};

} // namespace framedeck
