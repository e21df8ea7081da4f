#pragma once
// Configuration records on the wire: the reply a configuration read accepts,
// the request a configuration write sends, and the texts converted between
// the application's GBK and the device's UTF-8 on the way.

#include "protocol/FrameWriter.h"

#include <cstdint>
#include <vector>

// Record sizes of one configuration sub-type (commands 1042 and 1040).
struct ConfigSubTypeInfo {
    uint32_t subType;
    uint32_t one; // one channel
    uint32_t all; // channel -1; 0: `one` for every channel
};

// Null for a sub-type without a record.
const ConfigSubTypeInfo *FindConfigSubType(uint32_t subType);
uint32_t SubTypeRecordSize(const ConfigSubTypeInfo &info, int channel);

// A configuration read's reply (1043): a 16-byte result block (result at 4),
// then the record. False for a reply to refuse: an unknown sub-type or a
// length other than 16 or 16 + the record size for the channel form.
// Otherwise record holds the record (zeros for a reply of 16 bytes), its
// texts converted to GBK when the result is 100, and result the device's.
// Sub-type 33 is placed at offset 32 of a 192-byte record.
bool ConvertConfigReply(uint32_t subType, int channel, const uint8_t *payload, int length,
                        std::vector<uint8_t> &record, int &result);

// The channel names' reply (1049): 32 names of 64 bytes, converted to GBK;
// replaced by CAM01 .. CAM32 when the device's result is not 100. Never
// refused: a reply of another length gives result 100 and empty names.
void ConvertChannelNamesReply(const uint8_t *payload, int length, std::vector<uint8_t> &record, int &result);

// One configuration write as the device session sends it.
struct ConfigWriteRequest {
    uint32_t session = 0;
    uint32_t requestId = 0;
    uint16_t command = 0;
    uint32_t subType = 0;
    int channel = -1;
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    int deviceChannels = 0; // texts of this many channel entries are converted
};

// The frame of a write, texts converted to UTF-8; empty when it cannot be
// built: an unknown command or sub-type, a record of the wrong size, or a
// text that is not valid GBK or grows beyond its field on the device.
Frame BuildConfigWrite(const ConfigWriteRequest &request);

// A configuration write of a record that goes to the device as it is:
// header, {session, sub-type, channel (-1 all)}, the record bytes.
Frame BuildSetupConfig(uint32_t session, uint32_t requestId, uint16_t command, uint32_t subType, int channel,
                       const uint8_t *data, uint32_t length);
