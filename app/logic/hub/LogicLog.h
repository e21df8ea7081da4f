#pragma once

#include <QLoggingCategory>

// Diagnostics of the logic engine (debug output only; never secrets). Debug
// lines are off unless QT_LOGGING_RULES turns "wd.logic.debug" on.
Q_DECLARE_LOGGING_CATEGORY(lcLogic)
