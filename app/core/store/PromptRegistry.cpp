/*
 * Moves each record between the map of registered ids and the queue of released ones, while
 * m_records owns them all until the registry goes. Creating takes the front of the queue, or a new
 * record, into the map; erasing moves a record from the map to the back of the queue. Each public
 * call locks the mutex, which is not recursive, so shared work sits in the Locked helpers, which
 * expect it to be held.
 */
#include "PromptRegistry.h"

Prompt_Info *CPromptRegistry::CreateLocked()
{
    Prompt_Info *record = nullptr;
    if (!m_released.empty()) {
        record = m_released.front();
        m_released.pop_front();
    } else {
        // Ids count up from 1 and stay with their record: with 1 and 2 handed out, erasing 1 makes
        // the next creation return id 1 again, not 3.
        m_records.push_back(std::make_unique<Prompt_Info>());
        record = m_records.back().get();
        record->nInfoID = ++m_lastId;
    }
    m_registered[record->nInfoID] = record;
    return record;
}

Prompt_Info *CPromptRegistry::Create()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CreateLocked();
}

uint32_t CPromptRegistry::Create(const Prompt_Info &values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Prompt_Info *record = CreateLocked();
    // The assignment below overwrites the id as well; without putting it back, the record would
    // disagree with its map key and be registered under a wrong id when reused.
    const uint32_t id = record->nInfoID;
    *record = values;
    record->nInfoID = id;
    return id;
}

Prompt_Info *CPromptRegistry::Get(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_registered.find(id);
    return found == m_registered.end() ? nullptr : found->second;
}

void CPromptRegistry::Erase(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_registered.find(id);
    if (found == m_registered.end())
        return;
    found->second->bDealed = 1;
    m_released.push_back(found->second);
    m_registered.erase(found);
}

Prompt_Info *CPromptRegistry::FindSameLocked(const Prompt_Info &made)
{
    auto found = m_registered.find(made.nInfoID);
    if (found == m_registered.end())
        return nullptr;
    Prompt_Info *record = found->second;
    const bool same = record->tTime == made.tTime && record->lDeviceID == made.lDeviceID
                      && record->nChannel == made.nChannel && record->nAlarmType == made.nAlarmType;
    return same ? record : nullptr;
}

bool CPromptRegistry::Copy(uint32_t id, Prompt_Info &out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_registered.find(id);
    if (found == m_registered.end())
        return false;
    out = *found->second;
    return true;
}

bool CPromptRegistry::MarkDealed(const Prompt_Info &made)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Prompt_Info *record = FindSameLocked(made);
    if (!record)
        return false;
    record->bDealed = 1;
    return true;
}

bool CPromptRegistry::Erase(const Prompt_Info &made)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Prompt_Info *record = FindSameLocked(made);
    if (!record)
        return false;
    record->bDealed = 1;
    m_released.push_back(record);
    m_registered.erase(made.nInfoID);
    return true;
}
