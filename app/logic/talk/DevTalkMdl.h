#pragma once

#include "ProcessBase.h"

#include <memory>

class CDevTalkSession;

// The voice talk module (id 2): at most one talk at a time, started by 352,
// stopped by 353 (request or notify) and by 354 for a device whose
// connection broke.
class CDevTalkMdl : public CProcessBase
{
public:
    explicit CDevTalkMdl(CProcessBase *hub);
    // Stops a talk that still runs. The module's own thread must have been
    // stopped.
    ~CDevTalkMdl() override;

protected:
    int DealWithOneRequest(Logic_Msg &msg) override;
    int DealWithOneNotify(Logic_Msg &msg) override;

private:
    void Answer(const Logic_Msg &request, int result);

    std::unique_ptr<CDevTalkSession> m_session;
};
