#pragma once

#include <QWidget>

namespace wdconf {

class CConfigureBase;

// Builds the alarm, system or storage page of a navigation button with the
// code the page is made with; null for a button of another group.
CConfigureBase *CreateAlarmSystemPage(QWidget *window, int navigationCode, int code);

} // namespace wdconf
