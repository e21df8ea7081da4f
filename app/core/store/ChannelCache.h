#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// One value per channel key ("<device id>:<channel>", see ChannelKey) under
// one lock: the shape of every per-channel cache of the store (presets,
// cruises, channel states, PTZ states, SVAC settings, local-recording flags).
// A key that is present means the channel's value was fetched or set, even
// when the value is empty.
//
// Values go in and come out as copies. The Edit and View calls run their
// function under the cache's lock: it must only touch the value it is given
// (no other lock, no device, no callback of a caller).
template <typename Value>
class CChannelCache
{
public:
    void Set(const std::string &key, Value value)
    {
        Lock lock(m_mutex);
        m_values[key] = std::move(value);
    }

    std::optional<Value> Get(const std::string &key) const
    {
        Lock lock(m_mutex);
        auto it = m_values.find(key);
        return it == m_values.end() ? std::nullopt : std::optional<Value>(it->second);
    }

    bool Has(const std::string &key) const
    {
        Lock lock(m_mutex);
        return m_values.count(key) != 0;
    }

    // Runs edit on the key's value, an empty one made first when the key is
    // absent; returns what edit returns.
    template <typename F>
    auto Edit(const std::string &key, F &&edit)
    {
        Lock lock(m_mutex);
        return edit(m_values[key]);
    }

    // Runs edit on the key's value when the key is present; false otherwise.
    template <typename F>
    bool EditIfPresent(const std::string &key, F &&edit)
    {
        Lock lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end())
            return false;
        edit(it->second);
        return true;
    }

    // Runs view on the key's value when the key is present; false otherwise.
    template <typename F>
    bool View(const std::string &key, F &&view) const
    {
        Lock lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end())
            return false;
        view(it->second);
        return true;
    }

    // Runs edit on the value of every channel of the device.
    template <typename F>
    void EditDevice(int64_t devId, F &&edit)
    {
        const std::string prefix = DevicePrefix(devId);
        Lock lock(m_mutex);
        for (auto it = m_values.lower_bound(prefix); it != m_values.end() && HasPrefix(it->first, prefix); ++it)
            edit(it->second);
    }

    void Erase(const std::string &key)
    {
        Lock lock(m_mutex);
        m_values.erase(key);
    }

    // Forgets every channel of the device.
    void EraseDevice(int64_t devId)
    {
        const std::string prefix = DevicePrefix(devId);
        Lock lock(m_mutex);
        auto it = m_values.lower_bound(prefix);
        while (it != m_values.end() && HasPrefix(it->first, prefix))
            it = m_values.erase(it);
    }

    void Clear()
    {
        Lock lock(m_mutex);
        m_values.clear();
        m_walking = false;
    }

    // A walk in byte order of the keys, one cursor per cache. The cursor is a
    // key, so entries removed during the walk do not disturb it.
    bool First(std::string &key, Value &value)
    {
        Lock lock(m_mutex);
        return TakeLocked(m_values.begin(), key, value);
    }

    bool Next(std::string &key, Value &value)
    {
        Lock lock(m_mutex);
        if (!m_walking)
            return false;
        return TakeLocked(m_values.upper_bound(m_cursor), key, value);
    }

private:
    using Lock = std::lock_guard<std::mutex>;
    using Map = std::map<std::string, Value>;

    static std::string DevicePrefix(int64_t devId) { return std::to_string(devId) + ':'; }
    static bool HasPrefix(const std::string &key, const std::string &prefix)
    {
        return key.compare(0, prefix.size(), prefix) == 0;
    }

    bool TakeLocked(typename Map::const_iterator it, std::string &key, Value &value)
    {
        m_walking = it != m_values.end();
        if (!m_walking)
            return false;
        m_cursor = it->first;
        key = it->first;
        value = it->second;
        return true;
    }

    mutable std::mutex m_mutex;
    Map m_values;
    std::string m_cursor;     // key last returned, while m_walking
    bool m_walking = false;
};
