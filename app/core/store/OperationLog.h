#pragma once

#include "LogicMsg.h"

#include <QString>

#include <cstdint>

// The message of an operation-log line: the text cut to the message's field
// at a character boundary, stamped `when` (seconds since the epoch), for the
// device devId (0 for none). PushOperationLog queues it; the monitor handle
// and the main window's login line hand it to the rows themselves.
Inner_Msg OperationLogMsg(const QString &line, int64_t when, int64_t devId = 0);

// Queues a line for the operation log (the main window's list and the log
// table) through the application's message queue: the text cut to the
// message's field at a character boundary, stamped `when` (seconds since
// the epoch). Any thread.
void PushOperationLog(const QString &line, int64_t when);
