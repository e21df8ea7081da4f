#pragma once

#include <KQSDKRecords.h>

#include <QByteArray>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The devices a LAN search found, listed per vendor family in the order they
// answered. Results are 0, or -1 for "not found" / "end of the list".
class CLanSearchResults
{
public:
    void Clear();
    // ONVIF (family 1) answers for devices other plug-ins may find too: a
    // device already listed under any family is not listed again. Other
    // families replace their own entry of the same IP; the own family (0)
    // keeps every answer.
    void Add(const Qon_DevSearchInfo &info);
    // The family's walk; one cursor, ended by another family's walk or a clear.
    int First(Qon_DevSearchInfo &info, long vendor);
    int Next(Qon_DevSearchInfo &info, long vendor);
    // The first result whose IP text is address, any family.
    bool FindByAddress(const QByteArray &address, Qon_DevSearchInfo &found) const;
    // Replaces info by the first result with the same IP (first 32 bytes).
    int FindByIp(Qon_DevSearchInfo &info) const;
    // After a network change sent by broadcast: the result found under oldIp
    // takes the block and its address.
    int ChangeOverNet(const char *oldIp, const RQ_CONFIG_NET_COMMON *net);
    // After a network change of a logged-in device: the result found under
    // oldIp takes the new address and port.
    int ChangeNet(const char *oldIp, const RQ_NET_CONFIGURE &net);

private:
    using Lock = std::lock_guard<std::mutex>;
    const Qon_DevSearchInfo *FindLocked(const char *ip) const;
    Qon_DevSearchInfo *FindLocked(const char *ip);

    mutable std::mutex m_mutex;
    std::map<int64_t, std::vector<Qon_DevSearchInfo>> m_results;
    std::optional<std::pair<int64_t, size_t>> m_cursor; // family, index
};
