#pragma once

#include "PlaybackDataCenter.h"

#include <QMetaType>

// The names under which the playback page's signals carry these records.
using Series_Play_Info_t = Series_Play_Info;

Q_DECLARE_METATYPE(RQ_Record_Result_Info)
Q_DECLARE_METATYPE(Series_Play_Info)

// Registers both names for queued connections; any thread, any number of times.
void RegisterPlaybackMetaTypes();
