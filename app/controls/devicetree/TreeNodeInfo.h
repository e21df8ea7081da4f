#pragma once

#include "DeviceNodeDrag.h"

#include <cstdint>

class QStandardItem;

// The node record behind every row of the device tree models, held as its
// address in role DeviceNodeRole::Record (33) of the row's item. The model
// that makes a row owns its record and frees it with the row; readers in this
// process use it while the row exists and never free it. A model fills only
// the fields it needs and leaves the others zero.
struct TREENODEINFO
{
    int nType = 0;            // 0 group, 1 device, 2 channel or alarm input
    int64_t lID = 0;          // group id (kind 0) or device id
    int64_t lChannel = 0;     // channel or alarm-input index from 0 (kind 2)
    int64_t nChannelType = 0; // kind 2 of the list-mode model: 1 video channel, 0 alarm input
    char szIP[64] = {};       // the device's address, first 64 bytes
    int64_t lPort = 0;
    QStandardItem *pItem = nullptr; // the item that shows the node
};

// The record of an item of a device tree model, or null.
TREENODEINFO *TreeNodeOf(const QStandardItem *item);
