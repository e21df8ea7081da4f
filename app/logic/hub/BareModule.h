#pragma once

#include "ProcessBase.h"

// A module whose handlers are not built yet: every request it receives is
// answered with -1, notifies are dropped.
class CBareModule : public CProcessBase
{
public:
    explicit CBareModule(CProcessBase *hub) : CProcessBase(hub, false) {}

protected:
    int DealWithOneRequest(Logic_Msg &) override { return -1; }
};
