/*
 * Builds the lookup request a DDNS server receives and reads back the head and device list of its
 * reply. A request is four big-endian words followed by an XML text, and the third word is that
 * text's byte count. On the way back, ReadDdnsReplyHead yields the length of the text and
 * ParseDdnsDevices then walks it. Parsing is plain tag search within bounds, not a real XML
 * reader, so attributes and entities have no meaning here.
 */
#include "protocol/DdnsMessage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// "<?xml version=" and "encoding=" with GBK full-width quotes: what the
// servers expect, byte for byte.
const char kProlog[] = "<?xml version=\xA1\xB0"
                       "1.0\xA1\xB1 encoding=\xA1\xB0utf-8\xA1\xB1?>\r\n";

void PutBe32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t ReadBe32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The text between the first open tag and its close tag within [begin, end).
bool Between(const char *begin, const char *end, const char *open, const char *close, const char *&valueBegin,
             const char *&valueEnd)
{
    // std::search returns end when nothing matches, which is why both results are compared with
    // end. The close tag is sought only behind the open tag, so a stray earlier one is ignored.
    const size_t openLength = std::strlen(open);
    const size_t closeLength = std::strlen(close);
    const char *a = std::search(begin, end, open, open + openLength);
    if (a == end)
        return false;
    valueBegin = a + openLength;
    valueEnd = std::search(valueBegin, end, close, close + closeLength);
    return valueEnd != end;
}

void CopyText(const char *begin, const char *end, char *field, size_t size)
{
    // size must be at least 1; one byte is kept for the terminator, so a 16-byte field takes 15
    // characters.
    const size_t n = std::min(static_cast<size_t>(end - begin), size - 1);
    std::memcpy(field, begin, n);
    field[n] = '\0';
}

// Gives 0 for anything but a whole number from 0 to 65535: "8080" gives 8080, while "70000", "80a"
// and an empty text give 0.
int Number(const char *begin, const char *end)
{
    char digits[12] = {};
    CopyText(begin, end, digits, sizeof digits);
    char *stop = nullptr;
    const long value = std::strtol(digits, &stop, 10);
    return stop != digits && *stop == '\0' && value >= 0 && value <= 65535 ? static_cast<int>(value) : 0;
}

} // namespace

std::vector<uint8_t> BuildDdnsRequest(bool byUser, const char *key, size_t keyCapacity)
{
    // A length equal to keyCapacity means no terminator was found within the field, so a 32-byte
    // field accepts 31 characters at most.
    const size_t length = key ? strnlen(key, keyCapacity) : 0;
    if (length == 0 || length >= keyCapacity || std::strpbrk(std::string(key, length).c_str(), "<>&"))
        return {};
    std::string text = std::string(kProlog) + "<DeviceMessage>\r\n";
    if (byUser)
        text += "<UserName >" + std::string(key, length) + "</UserName >\r\n";
    else
        text += "<DeviceID>" + std::string(key, length) + "</DeviceID>\r\n";
    text += "</DeviceMessage>\r\n";
    std::vector<uint8_t> request;
    PutBe32(request, 0xC9);
    PutBe32(request, byUser ? 0x414 : 0x412);
    // Counts the XML text alone, without the 16 bytes of the head.
    PutBe32(request, static_cast<uint32_t>(text.size()));
    PutBe32(request, 0);
    request.insert(request.end(), text.begin(), text.end());
    return request;
}

bool ReadDdnsReplyHead(const uint8_t *head, uint32_t &textLength)
{
    // Set even when the function returns false, and not compared with kDdnsReplyLimit here.
    textLength = ReadBe32(head + 8);
    return ReadBe32(head + 12) != 0;
}

void ParseDdnsDevices(const char *text, size_t size, NET_DDNS_INFO *entries, int capacity, int &count)
{
    const char *at = text;
    const char *end = text + size;
    static const char kOpen[] = "<Device>";
    static const char kClose[] = "</Device>";
    while (entries && count >= 0 && count < capacity) {
        const char *blockBegin, *blockEnd;
        if (!Between(at, end, kOpen, kClose, blockBegin, blockEnd))
            return;
        NET_DDNS_INFO &entry = entries[count];
        // Tags missing from a block leave their fields zero, because the entry is cleared before
        // any is filled.
        std::memset(&entry, 0, sizeof entry);
        struct {
            const char *tag;
            char *field;
            size_t size;
        } texts[] = {
            {"DeviceID", entry.deviceId, sizeof entry.deviceId}, {"DeviceIP", entry.deviceIp, sizeof entry.deviceIp},
            {"UserName", entry.userName, sizeof entry.userName}, {"Password", entry.password, sizeof entry.password},
        };
        struct {
            const char *tag;
            int *field;
        } numbers[] = {
            {"WebPort", &entry.webPort},         {"MediaPort", &entry.mediaPort},
            {"MobilePort", &entry.mobilePort},   {"UPNPWebPort", &entry.upnpWebPort},
            {"UPNPMediaPort", &entry.upnpMediaPort}, {"UPNPMobilePort", &entry.upnpMobilePort},
        };
        const char *v, *e;
        // Searches stay inside this block, so a missing tag cannot pick up the next device's
        // value. The angle brackets are part of the search text, which keeps WebPort from matching
        // inside UPNPWebPort.
        for (auto &t : texts)
            if (Between(blockBegin, blockEnd, ("<" + std::string(t.tag) + ">").c_str(),
                        ("</" + std::string(t.tag) + ">").c_str(), v, e))
                CopyText(v, e, t.field, t.size);
        for (auto &n : numbers)
            if (Between(blockBegin, blockEnd, ("<" + std::string(n.tag) + ">").c_str(),
                        ("</" + std::string(n.tag) + ">").c_str(), v, e))
                *n.field = Number(v, e);
        ++count;
        // blockEnd points at the close tag, so the next search starts 9 characters further on,
        // behind it.
        at = blockEnd + (sizeof kClose - 1);
    }
}
