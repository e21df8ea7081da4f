// The device's configuration blocks that the plug-in converts: their
// counts and texts are the device's, unchecked by libLinkCore beyond the
// block's size. Each block is filled with the input, repeated, and
// converted to the plug-in's record and back.

#include "kqsdk/ConfigRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void Fill(void *to, size_t size, const uint8_t *data, size_t length)
{
    auto *out = static_cast<uint8_t *>(to);
    size_t filled = std::min(length, size);
    std::memcpy(out, data, filled);
    while (filled < size) {
        const size_t more = std::min(filled, size - filled);
        std::memcpy(out + filled, out, more);
        filled += more;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static std::vector<uint8_t> device(2296), entry(kq::kDigitalEntrySize);
    Fill(device.data(), device.size(), data, size);
    kq::DigitalEntryToPlugin(device.data(), entry.data());
    kq::DigitalEntryToDevice(entry.data(), device.data(), (data[0] & 1) != 0);

    static std::vector<uint8_t> alarmDevice(1688), alarmEntry(2976);
    for (uint64_t selector : {0u, 1u, 2u}) {
        const kq::AlarmSet *set = kq::DetectionSet(selector);
        Fill(alarmDevice.data(), set->source->entrySize, data, size);
        kq::AlarmEntryToPlugin(*set->plugin, *set->source, alarmDevice.data(), alarmEntry.data(), 1);
        kq::AlarmEntryToDevice(*set->plugin, *set->source, alarmEntry.data(), alarmDevice.data());
    }
    const kq::AlarmSet &inputs = kq::AlarmInputSet();
    Fill(alarmDevice.data(), inputs.source->entrySize, data, size);
    kq::AlarmEntryToPlugin(*inputs.plugin, *inputs.source, alarmDevice.data(), alarmEntry.data(), 1);

    static auto users = std::make_unique<NET_SDK_USER_MANAGER_INFO>();
    Fill(users.get(), sizeof *users, data, size);
    kq::UsersToUtf8(*users);
    static auto log = std::make_unique<NET_SDK_LogList>();
    Fill(log.get(), sizeof *log, data, size);
    kq::LogToUtf8(*log);
    return 0;
}
