#pragma once
// Device users, groups and rights: the lists a device sends (commands 1470,
// 1472, 1474) turned into NET_SDK_USER_MANAGER_INFO, and the management
// requests (1476 to 1488) built from the caller's records.

#include "protocol/FrameWriter.h"

#include <LinkCore.h>

#include <cstdint>

enum UserListKind { kRightList = 0, kGroupList = 1, kUserList = 2 };

// Wire sizes of the three lists.
constexpr int kRightListSize = 86 * 4;
constexpr int kGroupListSize = 4 + 32 * 408;
constexpr int kUserListSize = 4 + 32 * 480;

// Writes one list into info: the names of the rights, the groups or the
// users, texts converted to GBK. The number of entries written (0 for an
// empty list), or -1 for null pointers or a length other than the list's.
int ParseListInfo(int kind, const uint8_t *data, int length, NET_SDK_USER_MANAGER_INFO *info);

// The management request of command (1476 to 1488) from the caller's record
// (its size checked); texts sent in UTF-8, a new user's password as its
// digest. Empty for a wrong size, an unknown command, or a text that is not
// GBK or longer than 32 bytes in UTF-8.
Frame BuildUserWrite(uint32_t session, uint32_t requestId, uint16_t command, int channel, const uint8_t *data,
                     uint32_t length);
