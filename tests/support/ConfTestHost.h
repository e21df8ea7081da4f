#pragma once

// The configuration tests' hosts: the callbacks through which the remote
// configuration window reads and writes a device's records, installed with
// Configure_SetCallbackFunc while the host lives (the user value is the
// host's address, as the program's host passes itself).
//
// ConfTestHost answers from records it keeps and records every call. Its
// modes are what the suites need: records answered as given or as a device
// answers a per-entry record (one entry read or written alone, -1 reaching
// every entry), every set's whole record kept, refusals of a code or of one
// entry (a refused read may still write into the page's buffer), answers of
// the test's own, and late answers: gets of a held code wait in the asking
// thread until the test releases them. Calls may come from any thread.
//
// ConfPluginHost reaches a device through a plug-in's configuration calls on
// one login, as the program's host does.
#include "ConfRecords.h"

#include <Configure.h>

#include <QByteArray>
#include <QMap>
#include <QPair>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

struct ConfCall {
    char kind; // 'g' or 's'
    long code;
    int channel;
    unsigned long length = 0; // the record length the window gave (0: the code's own)
    bool operator==(const ConfCall &o) const
    {
        return kind == o.kind && code == o.code && channel == o.channel;
    }
};

// One get as the host receives it.
struct ConfGet {
    long code;
    int channel;
    const void *input;
    void *output;
    unsigned long length;
};

// Where the entries of a per-entry record lie: entry i at firstEntry +
// i * entryBytes; a set of every entry (-1) writes `entries` of them.
struct ConfEntryLayout {
    int recordBytes;
    int firstEntry;
    int entryBytes;
    int entries;
};

class ConfTestHost {
public:
    // What a refused read leaves in the page's buffer.
    enum class Refusal {
        WritesTheRecord, // the record it would have answered with
        WritesNothing,
        Scribbles, // 0xEE over the code's whole record
    };
    // The key of answers that answers every code without an answer of its own.
    static constexpr long kEveryCode = -1000;

    // What gets copy into their output, by code and channel.
    QMap<QPair<long, int>, QByteArray> records;
    // Results of gets by code (0 when not listed); single entries refused (-1).
    QMap<long, int> getResults;
    std::set<std::pair<long, int>> refusedReads;
    Refusal refusal = Refusal::WritesTheRecord;
    // Answers of the test's own, in place of the records: by code, or for
    // every code (kEveryCode).
    std::map<long, std::function<int(const ConfGet &)>> answers;
    int setResult = 0;
    // Results of sets by code, in place of setResult.
    QMap<long, int> setResults;
    // Keeps every set's whole record in sets (ConfRecordBytes of its code,
    // or the length the window gave); off, only the calls are kept, for pages
    // on records of their own size.
    bool wholeRecords = false;

    std::vector<ConfCall> calls;
    std::vector<std::pair<long, QByteArray>> sets;

    ConfTestHost() { Install(); }
    ~ConfTestHost() { Configure_SetCallbackFunc(nullptr, nullptr, 0); }
    ConfTestHost(const ConfTestHost &) = delete;
    ConfTestHost &operator=(const ConfTestHost &) = delete;

    void Install()
    {
        Configure_SetCallbackFunc(reinterpret_cast<void *>(&ConfTestHost::Get),
                                  reinterpret_cast<void *>(&ConfTestHost::Set),
                                  reinterpret_cast<unsigned long>(this));
    }

    void SetSummary(std::initializer_list<std::pair<ConfFact, int32_t>> facts)
    {
        records[{CFG_DEVICE_SUMMARY, -1}] = ConfSummary(facts);
    }
    void SetAbility(std::initializer_list<int> on) { records[{CFG_ABILITY, 0}] = ConfAbility(on); }

    // The device's record of a per-entry code, answered as the device
    // plug-in answers it; sets write into it (and are kept whole).
    void SetDevice(long code, const ConfEntryLayout &layout, const QByteArray &bytes)
    {
        m_devices[code] = {layout, bytes};
        wholeRecords = true;
    }
    QByteArray &Device(long code) { return m_devices.at(code).second; }
    char *DeviceEntry(long code, int index)
    {
        auto &device = m_devices.at(code);
        return device.second.data() + device.first.firstEntry + index * device.first.entryBytes;
    }

    // Gets of a held code wait in the asking thread until it is released.
    void Hold(long code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(code);
    }
    void Release(long code)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.erase(code);
        }
        m_released.notify_all();
    }
    // Gets of a code received so far, held ones included.
    int Asked(long code) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_asked.find(code);
        return it == m_asked.end() ? 0 : it->second;
    }

    size_t Count(char kind, long code) const
    {
        size_t n = 0;
        for (const ConfCall &call : calls)
            n += call.kind == kind && call.code == code ? 1 : 0;
        return n;
    }
    std::vector<ConfCall> CallsOf(long code) const
    {
        std::vector<ConfCall> of;
        for (const ConfCall &call : calls)
            if (call.code == code)
                of.push_back(call);
        return of;
    }
    // The codes of the gets, in order.
    std::vector<long> GetCodes() const
    {
        std::vector<long> codes;
        for (const ConfCall &call : calls)
            if (call.kind == 'g')
                codes.push_back(call.code);
        return codes;
    }
    std::vector<ConfCall> SetCalls() const
    {
        std::vector<ConfCall> of;
        for (const ConfCall &call : calls)
            if (call.kind == 's')
                of.push_back(call);
        return of;
    }
    std::vector<long> SetCodes() const
    {
        std::vector<long> codes;
        for (const auto &set : sets)
            codes.push_back(set.first);
        return codes;
    }
    // The whole record of the last set (of a code); empty when there was none.
    const QByteArray &LastSet() const { return sets.empty() ? m_none : sets.back().second; }
    const QByteArray &LastSet(long code) const
    {
        for (auto it = sets.rbegin(); it != sets.rend(); ++it)
            if (it->first == code)
                return it->second;
        return m_none;
    }

    static int Get(long code, int channel, void *input, void *output, unsigned long user,
                   unsigned long length)
    {
        return reinterpret_cast<ConfTestHost *>(user)->Answer({code, channel, input, output, length});
    }
    static int Set(long code, int channel, void *record, unsigned long user, unsigned long length)
    {
        return reinterpret_cast<ConfTestHost *>(user)->Take(code, channel, record, length);
    }

private:
    int Answer(const ConfGet &get)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        calls.push_back({'g', get.code, get.channel, get.length});
        ++m_asked[get.code];
        m_released.wait(lock, [&] { return !m_held.count(get.code); });
        auto answer = answers.find(get.code);
        if (answer == answers.end())
            answer = answers.find(kEveryCode);
        if (answer != answers.end()) {
            const auto answerWith = answer->second;
            lock.unlock();
            return answerWith(get);
        }
        const int result = refusedReads.count({get.code, get.channel}) ? -1 : getResults.value(get.code, 0);
        if (result != 0 && refusal == Refusal::WritesNothing)
            return result;
        if (result != 0 && refusal == Refusal::Scribbles) {
            std::memset(get.output, 0xEE, ConfRecordBytes(get.code, get.channel, get.length));
            return result;
        }
        const auto device = m_devices.find(get.code);
        if (device != m_devices.end()) {
            const ConfEntryLayout &layout = device->second.first;
            const QByteArray &bytes = device->second.second;
            auto *out = static_cast<char *>(get.output);
            if (get.channel < 0) {
                std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
            } else {
                const int at = layout.firstEntry + get.channel * layout.entryBytes;
                std::memcpy(out + at, bytes.constData() + at, static_cast<size_t>(layout.entryBytes));
            }
            return result;
        }
        const QByteArray record = records.value({get.code, get.channel});
        if (!record.isEmpty())
            std::memcpy(get.output, record.constData(), static_cast<size_t>(record.size()));
        return result;
    }

    int Take(long code, int channel, void *record, unsigned long length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back({'s', code, channel, length});
        if (wholeRecords)
            sets.emplace_back(code,
                              QByteArray(static_cast<const char *>(record),
                                         static_cast<int>(ConfRecordBytes(code, channel, length))));
        const auto device = m_devices.find(code);
        if (device != m_devices.end()) {
            const ConfEntryLayout &layout = device->second.first;
            const int first = channel < 0 ? 0 : channel;
            const int count = channel < 0 ? layout.entries : 1;
            const int at = layout.firstEntry + first * layout.entryBytes;
            std::memcpy(device->second.second.data() + at, static_cast<const char *>(record) + at,
                        static_cast<size_t>(count * layout.entryBytes));
        }
        return setResults.value(code, setResult);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<long> m_held;
    std::map<long, int> m_asked;
    std::map<long, std::pair<ConfEntryLayout, QByteArray>> m_devices;
    const QByteArray m_none;
};

// The configuration window on a device through a plug-in's configuration
// calls (libKQSDK's, or a test plug-in's of the same types) on one login,
// as the program's host reaches it: every get and set goes to the device
// with the window's record length. The summary (code 0), which the
// program's host answers from what it knows of the device, is answered
// from `summary` when one is given.
class ConfPluginHost {
public:
    using GetFunc = bool (*)(int64_t login, int64_t code, int32_t channel, void *in, void *out,
                             int32_t waitMs, uint64_t outSize, bool passThrough);
    using SetFunc = bool (*)(int64_t login, int64_t code, int32_t channel, void *buffer, uint64_t size,
                             bool passThrough);

    ConfPluginHost(GetFunc get, SetFunc set) : m_get(get), m_set(set)
    {
        Configure_SetCallbackFunc(reinterpret_cast<void *>(&ConfPluginHost::Get),
                                  reinterpret_cast<void *>(&ConfPluginHost::Set),
                                  reinterpret_cast<unsigned long>(this));
    }
    ~ConfPluginHost() { Configure_SetCallbackFunc(nullptr, nullptr, 0); }
    ConfPluginHost(const ConfPluginHost &) = delete;
    ConfPluginHost &operator=(const ConfPluginHost &) = delete;

    int64_t login = 0;
    QByteArray summary; // empty: code 0 goes to the device too

    static int Get(long code, int channel, void *input, void *output, unsigned long user,
                   unsigned long length)
    {
        auto *host = reinterpret_cast<ConfPluginHost *>(user);
        if (code == CFG_DEVICE_SUMMARY && !host->summary.isEmpty()) {
            std::memcpy(output, host->summary.constData(), static_cast<size_t>(host->summary.size()));
            return 0;
        }
        return host->m_get(host->login, code, channel, input, output, 0, length, false) ? 0 : -1;
    }
    static int Set(long code, int channel, void *record, unsigned long user, unsigned long length)
    {
        auto *host = reinterpret_cast<ConfPluginHost *>(user);
        return host->m_set(host->login, code, channel, record, length, false) ? 0 : -1;
    }

private:
    GetFunc m_get;
    SetFunc m_set;
};
