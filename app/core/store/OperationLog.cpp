/*
 * Wraps a line of text in a prompt notify, whose param marks it as an operation-log line, and
 * pushes it to the application-wide message queue.
 */
#include "OperationLog.h"

#include "FixedText.h"
#include "GlobalAppData.h"

Inner_Msg OperationLogMsg(const QString &line, int64_t when, int64_t devId)
{
    Inner_Msg msg = NewInnerMsg(MSG_PROMPT_INFO, LOGIC_MSG_NOTIFY, devId);
    msg.param = PROMPT_PARAM_OPERATION_LOG;
    msg.value = when;
    FixedText::Copy(msg.text, line.toUtf8());
    return msg;
}

void PushOperationLog(const QString &line, int64_t when)
{
    Inner_Msg msg = OperationLogMsg(line, when);
    CGlobalAppData::Instance()->PushInnerMsg(msg);
}
