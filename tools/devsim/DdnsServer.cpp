/*
 * Answers directory lookups that name a user or a device serial with an XML list of the matching
 * simulated devices. Feed is given the bytes received so far and asks for more until the 16-byte
 * head and its text are complete. It then extracts the key, compares it with each device's
 * configuration and builds the reply from the device's current network record, port and account.
 * Feed keeps no partial request itself, so the caller has to pass the earlier bytes again.
 */
#include "DdnsServer.h"

#include <arpa/inet.h>
#include <cstring>

#include "SimDevice.h"
#include "Trace.h"
#include "WireFrame.h"

namespace devsim {

namespace {

// Four big-endian words: the mark 0xC9, the kind, the text length, and a fourth that is not
// checked in requests.
constexpr size_t kHead = 16;
// "<?xml version=" and "encoding=" with GBK full-width quotes, as the peers write it.
const char kProlog[] = "<?xml version=\xA1\xB0" "1.0\xA1\xB1 encoding=\xA1\xB0utf-8\xA1\xB1?>\r\n";

uint32_t ReadBe32(const uint8_t *p)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBe32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

// The text between open and close, or nothing when either is missing.
bool Between(const std::string &text, const std::string &open, const std::string &close, std::string &out)
{
    const size_t a = text.find(open);
    if (a == std::string::npos)
        return false;
    // The search starts behind the opening text, so an earlier closing text is not taken for its
    // end.
    const size_t b = text.find(close, a + open.size());
    if (b == std::string::npos)
        return false;
    out = text.substr(a + open.size(), b - a - open.size());
    return true;
}

std::string Element(const char *tag, const std::string &value)
{
    return std::string("<") + tag + ">" + value + "</" + tag + ">\r\n";
}

}  // namespace

CDdnsServer::EResult CDdnsServer::Feed(const std::string &received, std::string &reply, const std::string &peer)
{
    if (received.size() < kHead)
        return EResult::NeedMore;
    const auto *head = reinterpret_cast<const uint8_t *>(received.data());
    const uint32_t kind = ReadBe32(head + 4);
    const uint32_t length = ReadBe32(head + 8);
    // Checked before waiting for the text, so an oversized length is refused from the head alone.
    if (ReadBe32(head) != 0xC9 || (kind != 0x414 && kind != 0x412) || length > kMaxRequestText)
        return EResult::Bad;
    if (received.size() < kHead + length)
        return EResult::NeedMore;
    const std::string text = received.substr(kHead, length);
    const bool byUser = kind == 0x414;
    std::string key;
    // The tags are matched literally, including the space before the bracket in the user name
    // form.
    if (!(byUser ? Between(text, "<UserName >", "</UserName >", key) : Between(text, "<DeviceID>", "</DeviceID>", key)))
        return EResult::Bad;

    std::string body = std::string(kProlog) + "<DeviceMessage>\r\n";
    int count = 0;
    for (auto &device : m_devices) {
        const SDeviceConfig &config = device->Config();
        const SAccount *account = nullptr;
        if (byUser) {
            // A user may match on several devices, and each adds one entry to the reply.
            for (const SAccount &a : config.accounts)
                if (a.user == key)
                    account = &a;
        } else if (config.serial == key) {
            // A lookup by serial reports the first account, so the device needs at least one.
            account = &config.accounts.front();
        }
        if (!account)
            continue;
        // Bytes 64 to 67 hold the IPv4 address in network order. They are read for each request,
        // so a rewritten network record shows in the next reply.
        const std::vector<uint8_t> &network = device->NetworkRecord();
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, network.data() + 64, ip, sizeof ip);
        const std::string port = std::to_string(device->Port());
        body += "<Device>\r\n" + Element("DeviceID", config.serial) + Element("DeviceIP", ip) +
                Element("WebPort", port) + Element("MediaPort", port) + Element("MobilePort", port) +
                Element("UPNPWebPort", "0") + Element("UPNPMediaPort", "0") + Element("UPNPMobilePort", "0") +
                Element("UserName", account->user) + Element("Password", account->password) + "</Device>\r\n";
        ++count;
    }
    body += "</DeviceMessage>\r\n";
    reply.clear();
    PutBe32(reply, 0xC9);
    // The answer's kind is the request's plus one: 0x414 gives 0x415. Without a match the reply is
    // still sent, with no device in it.
    PutBe32(reply, kind + 1);
    PutBe32(reply, uint32_t(body.size()));
    PutBe32(reply, 1);
    reply += body;
    m_trace.Event("DDNS", "-", 0,
                  " from=" + peer + " mode=" + (byUser ? "user" : "id") + " key=" + CTrace::Printable(key) +
                      " count=" + std::to_string(count));
    return EResult::Reply;
}

}  // namespace devsim
