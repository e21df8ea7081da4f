#pragma once

#include <QtGlobal>

// Sends the program's diagnostic lines (Qt's debug lines that are turned on,
// its information, warnings and errors, of every thread) to the diagnostic
// logger's files (CLoggerSingleton, made at the first line) as well as to
// the handler before it, which writes them to the standard error. Returns
// that handler.
QtMessageHandler SendDiagnosticsToLog();
