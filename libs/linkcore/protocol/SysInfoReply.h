#pragma once
// The device-information replies (command 1020): a 16-byte result block
// (result at bytes 4-7) followed by the sub-type's wire record.

#include <cstdint>
#include <vector>

// Record sizes handed over, by sub-type; 0 for an unknown sub-type.
int SysInfoRecordSize(uint32_t subType);

// Converts one reply. False when it must be refused (unknown sub-type).
// Otherwise record holds SysInfoRecordSize(subType) bytes: the converted data
// for a reply of the exact length, zeros for any other; result is the
// device's (a reply of 16 bytes or the exact length) or 100 (any other length).
bool ConvertSysInfoReply(uint32_t subType, const uint8_t *payload, int length,
                         std::vector<uint8_t> &record, int &result);
