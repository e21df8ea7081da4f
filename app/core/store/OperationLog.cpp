#include "OperationLog.h"

#include "FixedText.h"
#include "GlobalAppData.h"
#include "LogicMsg.h"

void PushOperationLog(const QString &line, int64_t when)
{
    Inner_Msg msg;
    msg.type = MSG_PROMPT_INFO;
    msg.kind = LOGIC_MSG_NOTIFY;
    msg.param = PROMPT_PARAM_OPERATION_LOG;
    msg.value = when;
    FixedText::Copy(msg.text, line.toUtf8());
    CGlobalAppData::Instance()->PushInnerMsg(msg);
}
