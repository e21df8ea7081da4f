#pragma once
// The DDNS lookup: one TCP exchange with a DDNS server, bounded in time.

#include <LinkCore.h>

// 0, or -10002 (bad request), -11307 (no connection), -10005 (no whole reply
// in time) or -11000 (refused or no valid reply). The exchange takes at most
// total_ms. Passwords in the reply are wiped from the library's buffers.
int DdnsLookup(const NET_SearchMode &mode, NET_DDNS_INFO *entries, int capacity, int *count, int total_ms = 10000);
