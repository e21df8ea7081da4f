#pragma once

#include <QWidget>

namespace wdconf {

class CConfigureBase;

// Builds the alarm, system or storage page of a navigation code as (window,
// code); null for a code of another group.
CConfigureBase *CreateAlarmSystemPage(QWidget *window, int code);

} // namespace wdconf
