#pragma once

#include <QString>

#include <cstdint>

// Queues a line for the operation log (the main window's list and the log
// table) through the application's message queue: the text cut to the
// message's field at a character boundary, stamped `when` (seconds since
// the epoch). Any thread.
void PushOperationLog(const QString &line, int64_t when);
