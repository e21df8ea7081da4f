/*
 * Shares one kit client across the process and remembers the last state reported for each
 * registered ID. Init has to succeed before AddPreLink registers anything or Client returns a
 * pointer; the kit then calls onChanged, which stores the state and passes it to the callback. One
 * mutex guards the client, the map and the callback, and it is let go before the callback or the
 * kit's release runs.
 */
#include "transport/GlinkClientManager.h"

CGlinkClientManager &CGlinkClientManager::Instance()
{
    static CGlinkClientManager manager;
    return manager;
}

CGlinkClientManager::~CGlinkClientManager()
{
    Stop();
}

int CGlinkClientManager::Init(const char *appName, const char *text, const char *key, int value1, int value2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_initialised)
        return 0;
    // A client left from an Init that failed is used again, not created twice.
    if (!m_client)
        m_client = GlnkClient::Create(this);
    if (!m_client)
        return -1;
    const int result = m_client->init(appName, text, key, value1, value2);
    if (result != 0)
        return result;
    const int started = m_client->start();
    if (started != 0)
        return started;
    m_initialised = true;
    return 0;
}

void CGlinkClientManager::AddPreLink(const char *gid)
{
    if (!gid || !*gid)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_client || !m_initialised || m_ids.count(gid) != 0)
        return;
    // Entered before the kit hears of the ID, because ModifyStatus ignores a state for an ID that
    // is not in the map.
    m_ids[gid] = kNoStatus;
    m_client->addGID(gid);
}

bool CGlinkClientManager::IsIDAdd(const char *gid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return gid && m_ids.count(gid) != 0;
}

int CGlinkClientManager::GetStatus(const char *gid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!gid)
        return kNoStatus;
    auto it = m_ids.find(gid);
    return it == m_ids.end() ? kNoStatus : it->second;
}

int CGlinkClientManager::ModifyStatus(const char *gid, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (gid) {
        auto it = m_ids.find(gid);
        if (it != m_ids.end())
            it->second = status;
    }
    return 0;
}

int CGlinkClientManager::SetLinkStausCallback(StatusCallback callback, unsigned long user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_user = user;
    return 0;
}

GlnkClient *CGlinkClientManager::Client()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialised ? m_client : nullptr;
}

int CGlinkClientManager::Stop()
{
    // Taken out under the lock but released outside it: onChanged needs the same mutex, so a
    // release that waited for a running callback would hang. A second Stop finds null and releases
    // nothing.
    GlnkClient *client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
        m_client = nullptr;
        m_initialised = false;
    }
    if (client)
        client->release();
    return 0;
}

void CGlinkClientManager::onChanged(const char *gid, int status)
{
    // Stored first, so that a callback asking GetStatus about a registered ID gets the new state.
    ModifyStatus(gid, status);
    StatusCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    // Outside the lock: the callback may ask for states.
    if (callback && gid) {
        // The callback takes a writable pointer, so it gets a copy that lasts only for the call.
        std::string id = gid;
        callback(&id[0], status);
    }
}
