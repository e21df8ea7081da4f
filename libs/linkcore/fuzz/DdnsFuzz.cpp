// Feeds arbitrary bytes to the reader of DDNS replies as the lookup does: the
// head, then the text up to its announced length or the bytes there are.

#include "protocol/DdnsMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kDdnsHead || size > kDdnsReplyLimit)
        return 0;
    uint32_t textLength = 0;
    if (!ReadDdnsReplyHead(data, textLength))
        return 0;
    const size_t text = textLength < size - kDdnsHead ? textLength : size - kDdnsHead;
    NET_DDNS_INFO entries[3];
    int count = 0;
    ParseDdnsDevices(reinterpret_cast<const char *>(data + kDdnsHead), text, entries, 3, count);
    for (int i = 0; i < count; ++i) {
        // Every text is terminated within its field.
        if (strnlen(entries[i].deviceId, sizeof entries[i].deviceId) == sizeof entries[i].deviceId ||
            strnlen(entries[i].password, sizeof entries[i].password) == sizeof entries[i].password)
            __builtin_trap();
    }
    return 0;
}
