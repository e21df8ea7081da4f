#pragma once

#include <QLoggingCategory>

// Developer traces of the program's areas (panes dragged, files saved, ...).
// They are debug records of the category "wd.trace", off unless
// QT_LOGGING_RULES turns "wd.trace.debug" on, so that the operator's terminal
// stays quiet. A function of its own in each library that includes it.
inline const QLoggingCategory &lcTrace()
{
    static const QLoggingCategory category("wd.trace", QtInfoMsg);
    return category;
}
