#pragma once
// The DDNS lookup's messages: a 16-byte head, then an XML text.

#include <LinkCore.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kDdnsHead = 16;
// The whole reply is read into a buffer of this size at most.
constexpr size_t kDdnsReplyLimit = 102400;

// A lookup by user name or by device id. Empty for a key that is empty, too
// long for its field or holds a character that would change the XML
// ('<', '>', '&').
std::vector<uint8_t> BuildDdnsRequest(bool byUser, const char *key, size_t keyCapacity);

// The length of the reply text its head announces; false when the server
// refused (head bytes 12-15 zero).
bool ReadDdnsReplyHead(const uint8_t *head, uint32_t &textLength);

// Reads the devices of a reply text (size bytes; no terminator needed) into
// entries from *count on, at most capacity entries in all; *count grows by
// one per device. Texts are cut to their fields and terminated.
void ParseDdnsDevices(const char *text, size_t size, NET_DDNS_INFO *entries, int capacity, int &count);
