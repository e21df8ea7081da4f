#pragma once
// LAN search and network setting by broadcast, over one UDP socket that lives
// for one call.

#include <cstdint>
#include <string>

struct LanEndpoints {
    std::string localAddress;             // empty: every address
    int localPort = 34569;                // 0: any free port
    std::string target = "255.255.255.255";
    int targetPort = 34569;
};

class CLanSearch {
public:
    explicit CLanSearch(const LanEndpoints &endpoints = LanEndpoints()) : m_endpoints(endpoints) {}

    // Collects, for wait_ms, the 312-byte record of every device that answers,
    // as many as fit in length bytes; *bytes gets the bytes written. Replies
    // whose header or length is wrong are dropped. 0, -10002 (null buffer or
    // bytes) or -10007 (the socket cannot be opened).
    int SearchDevice(char *buffer, int length, int *bytes, int wait_ms);
    // Sends a 144-byte network record (its name in GBK, sent in UTF-8) and
    // waits for the acknowledgement of the device it addresses: from the
    // address a search found for the record's MAC address, or from the
    // record's new address. 0, or -10002, -10007, -10005 or the device's
    // refusal mapped.
    int SetConfigOverNet(unsigned long type, const char *record, unsigned long length, int wait_ms);

    // The sender address (dotted) a search of this process last found for a
    // MAC address text; empty when none.
    static std::string AddressOfMac(const std::string &mac);

private:
    LanEndpoints m_endpoints;
};
