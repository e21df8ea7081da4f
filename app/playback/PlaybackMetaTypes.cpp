/*
 * Registers two record structures with Qt's meta-type system by name.
 */
#include "PlaybackMetaTypes.h"

void RegisterPlaybackMetaTypes()
{
    qRegisterMetaType<RQ_Record_Result_Info>("RQ_Record_Result_Info");
    qRegisterMetaType<Series_Play_Info>("Series_Play_Info_t");
}
