#pragma once
// Replies of the query channel other than configuration records: abilities,
// fixed device blocks, the user lists, record searches, the device log and
// the remote device search. Each reply starts with a 16-byte result block
// (the device's result at 4, 100 = success); data follow from byte 16.

#include <LinkCore.h>

#include <cstdint>
#include <vector>

// Ability reply (1361) of an ability sub-type. False for a reply to refuse
// (an unknown sub-type, or a fixed block of the wrong length). Lists become
// a count and up to the record's number of names.
bool ConvertAbilityReply(uint32_t subType, const uint8_t *payload, int length, std::vector<uint8_t> &record,
                         int &result);
// Size of the ability record of a sub-type; 0 for an unknown one.
int AbilityRecordSize(uint32_t subType);

// Replies of fixed size for a read command: device time (1452, 32 bytes),
// disk control state (1460, 24), device command 1 (1450, 40), 1525 (200).
// False for another command or a length other than 16 or 16 + the block.
bool ConvertFixedReply(uint16_t command, const uint8_t *payload, int length, std::vector<uint8_t> &record,
                       int &result);

// Lists handed over as they are (1470, 1472, 1474, 1542, 1544): the bytes
// behind the result block, result 100. False for a reply shorter than 16.
bool ConvertPassThroughReply(const uint8_t *payload, int length, std::vector<uint8_t> &record, int &result);

// Record search by name (1441): up to 64 files. `announced` is the number
// the device gave (files holds at most 64 of them). A reply of 16 bytes gives
// the device's result and no files; a reply of any length other than the full
// list gives result 100 and no files.
void ConvertFindByNameReply(const uint8_t *payload, int length, std::vector<NET_SDK_FILE_DATA> &files,
                            int &announced, int &result);

// Record search by time (1445): the maps copied unchanged (count kept at 32).
void ConvertFindByTimeReply(const uint8_t *payload, int length, NET_SDK_SearchByTimeResult &out, int &result);

// Device log page (1443): 128 entries at most, texts converted to GBK.
void ConvertLogReply(const uint8_t *payload, int length, NET_SDK_LogList &out, int &result);

// Remote device search (1701).
void ConvertRemoteSearchReply(const uint8_t *payload, int length, NET_SDK_SearchByRemote_DeviceAll &out,
                              int &result);
