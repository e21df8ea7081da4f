#pragma once

#include <QLoggingCategory>

// Developer traces of the video panes: debug records of the category
// "wd.viewpane", off unless QT_LOGGING_RULES turns "wd.viewpane.debug" on.
inline const QLoggingCategory &lcViewPane()
{
    static const QLoggingCategory category("wd.viewpane", QtInfoMsg);
    return category;
}
