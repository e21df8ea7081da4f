/*
 * Defines the wd.logic logging category, enabled by default from info level upward.
 */
#include "LogicLog.h"

Q_LOGGING_CATEGORY(lcLogic, "wd.logic", QtInfoMsg)
