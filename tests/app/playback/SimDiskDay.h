#pragma once

#include <QDate>

// The busy day of the simulator's disk (the fixture simdisk/2024-03-05),
// which the playback window tests search and play.
inline const QDate kDiskDay(2024, 3, 5);
