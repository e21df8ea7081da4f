#pragma once

#include "LogRecords.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The alarm and operation entries between the message thread, which
// registers them, and the alarm panel, which lists them and hands them back.
// Records live as long as the registry and are reused oldest-released first,
// so a pointer handed out stays valid. Any thread; one mutex, held for one
// operation.
class CPromptRegistry {
public:
    CPromptRegistry() = default;
    CPromptRegistry(const CPromptRegistry &) = delete;
    CPromptRegistry &operator=(const CPromptRegistry &) = delete;

    // A registered record: the one released longest ago, as it was (id and
    // contents), or a new zeroed one with a fresh id. The caller fills every
    // field and clears bDealed.
    Prompt_Info *Create();
    // The same, filled with the fields of values (its id aside) under the
    // lock, so that the entry is whole for any thread that looks its id up
    // afterwards; returns the id.
    uint32_t Create(const Prompt_Info &values);
    // The record registered under id, or null.
    Prompt_Info *Get(uint32_t id);
    // Unregisters the record of id, sets its bDealed and keeps it for reuse;
    // nothing for an unknown id.
    void Erase(uint32_t id);

    // Calls that judge an entry by what it was made for: a record's id is
    // kept when the record is reused, so the id alone may name a newer entry.
    // Copy: the registered record of id into out; false when none.
    bool Copy(uint32_t id, Prompt_Info &out);
    // Sets bDealed of the record registered under made.nInfoID when it still
    // has made's time, device, channel and type; false otherwise.
    bool MarkDealed(const Prompt_Info &made);
    // Erase of made.nInfoID under the same condition; false otherwise.
    bool Erase(const Prompt_Info &made);

private:
    Prompt_Info *CreateLocked();
    Prompt_Info *FindSameLocked(const Prompt_Info &made);

    std::mutex m_mutex;
    std::map<uint32_t, Prompt_Info *> m_registered;
    std::deque<Prompt_Info *> m_released;
    std::vector<std::unique_ptr<Prompt_Info>> m_records;
    uint32_t m_lastId = 0;
};
