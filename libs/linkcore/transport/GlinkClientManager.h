#pragma once
// The process's P2P kit client and the cloud IDs registered with it, with the
// state the kit last reported for each.

#include <glnk/GlnkClient.h>

#include <map>
#include <mutex>
#include <string>

class CGlinkClientManager : public DeviceStatusChangedListener {
public:
    // (cloud ID, state)
    using StatusCallback = void (*)(char *, int);
    static constexpr int kNoStatus = -10000;

    static CGlinkClientManager &Instance();

    // Starts the kit once: 0 (also when started before), else the kit's result.
    int Init(const char *appName, const char *text, const char *key, int value1, int value2);
    // Registers an ID with the kit (nothing when registered or not started).
    void AddPreLink(const char *gid);
    bool IsIDAdd(const char *gid);
    // The kit's last reported state, -10000 for none.
    int GetStatus(const char *gid);
    int ModifyStatus(const char *gid, int status);
    int SetLinkStausCallback(StatusCallback callback, unsigned long user);
    // The kit's client, null before Init.
    GlnkClient *Client();
    // Stops the kit: no status callback runs once it has returned.
    int Stop();

    void onChanged(const char *gid, int status) override;

private:
    CGlinkClientManager() = default;
    ~CGlinkClientManager() override;

    std::mutex m_mutex;
    std::map<std::string, int> m_ids;
    GlnkClient *m_client = nullptr;
    bool m_initialised = false;
    StatusCallback m_callback = nullptr;
    unsigned long m_user = 0;
};
