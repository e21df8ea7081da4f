#pragma once

#include <cstdint>

// Largest files the program reads whole into memory. A file above its cap is
// refused with a message rather than parsed: parsing costs many times its size
// (a 50 MB Config.ini cost about 900 MB in QSettings).

// INI files: the global and per-operator Config.ini, language files and the
// plug-ins' settings. A full Config.ini is a few kilobytes and a complete
// translation some hundred.
constexpr std::int64_t kMaxIniFileBytes = 1024 * 1024;

// An operator's XML files (userinfo.xml, userlist.xml, data.xml with every
// device and group, alarm links, monitor schemes, backup plans). The largest,
// data.xml, takes under 2 KB a device with its channels: room for thousands.
constexpr std::int64_t kMaxOperatorXmlBytes = 16 * 1024 * 1024;

// An operator's TV-wall layout TVWall.xml: the program writes at most 120
// monitors of under 150 bytes each, some 18 KB.
constexpr std::int64_t kMaxTVWallFileBytes = 256 * 1024;

// The plug-in catalogue SDK/SDKInfo.xml: a few entries of a few hundred bytes.
constexpr std::int64_t kMaxSdkCatalogueBytes = 256 * 1024;
