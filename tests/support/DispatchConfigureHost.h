#pragma once

// The main window's side of the configuration handle over a dispatch: its
// requests go out through the dispatch's one send path; the channel picture
// and the login it may ask for are not wanted by the tests that use it.
#include "AppMsgDispatch.h"
#include "ConfigureHandle.h"

namespace wdtest {

class DispatchConfigureHost : public IConfigureHost
{
public:
    explicit DispatchConfigureHost(CAppMsgDispatch &dispatch) : m_dispatch(dispatch) {}
    void SendLogicMsg(Inner_Msg &msg) override { m_dispatch.SendLogicMsg(msg); }
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override {}
    void LoginDevice(long) override {}

private:
    CAppMsgDispatch &m_dispatch;
};

} // namespace wdtest
