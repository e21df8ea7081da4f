/*
 * Maps a navigation code to a newly allocated configuration page.
 */
#include "AlarmSystemPages.h"

#include "AlarmInCfgWidget.h"
#include "HDDManager.h"
#include "MotionCfgWidget.h"
#include "NetCfgWidget.h"
#include "RecordManagerWidget.h"
#include "SysInfoHardDisk.h"
#include "SysInfoLog.h"
#include "VersionCfgWidget.h"

namespace wdconf {

// The navigation code alone chooses the class; code is handed on unchanged and may differ from it.
// Each call makes a new page with window passed to its constructor, and callers must handle null.
CConfigureBase *CreateAlarmSystemPage(QWidget *window, int navigationCode, int code)
{
    switch (navigationCode) {
    case 31:
        return new CVersionCfgWidget(window, code);
    case 32:
        return new CSysInfoLog(window, code);
    case 41:
        return new CNetCfgWidget(window, code);
    case 61:
        return new CAlarmInCfgWidget(window, code);
    case 62:
        return new CMotionCfgWidget(window, code);
    case 138:
        return new CSysInfoHardDisk(window, code);
    case 139:
        return new HDDManager(window, code);
    case 101:
        return new CRecordManagerWidget(window, code);
    default:
        return nullptr;
    }
}

} // namespace wdconf
