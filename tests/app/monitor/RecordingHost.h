#pragma once
// A main window that keeps every request the pages and handles send, numbered
// as the real one numbers them; the other calls do nothing.

#include "GlobalAppData.h"
#include "MainWindowHost.h"

#include <mutex>
#include <vector>

class RecordingHost : public IMainWindowHost
{
public:
    void SendLogicMsg(Inner_Msg &msg) override
    {
        msg.seq = CGlobalAppData::Instance()->NewRequestSeq();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sent.push_back(msg);
    }
    std::vector<Inner_Msg> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_sent, {});
    }

    // The requests of one type since the last Take; the others are dropped.
    std::vector<Inner_Msg> Take(int type)
    {
        std::vector<Inner_Msg> found;
        for (const Inner_Msg &msg : Take())
            if (msg.type == type)
                found.push_back(msg);
        return found;
    }

    void SetWndMessage(int, int, QString) override {}
    void SetWndTitle(int, int, QString) override {}
    void ResetWnd(int, int) override {}
    void SetWndBtnState(int, int, int) override {}
    void RefreshWndBtnStatus(CPlayWndInfo *) override {}
    void FreshRtMonitorInfo(int) override {}
    void SetActiveWnd(int wndNo) override { activeSet.push_back(wndNo); }
    void SetFunctionParam(int, int) override {}
    void SetChannelImage(TreeItemToken, int, int, bool, bool) override {}
    void SetDevImage(TreeItemToken, int, bool) override {}
    void CreateDevChannelItem(TreeItemToken, long, int, int, bool) override {}
    void SendModifyDeviceToDevTreeModel(long) override {}
    void InsertDeviceToPlayback(long, int) override {}
    void DelGroupDevFromPlayback(long, long, int) override {}
    void NoticeDevLoginToTVWall(long) override {}
    void InsertOperateInfo(Inner_Msg) override {}
    void InsertAlarmInfo(Inner_Msg) override {}
    void ShowAlarmLinkVideoDlg() override {}
    void ShowEmapDlg() override {}

    std::vector<int> activeSet; // GUI thread

private:
    std::mutex m_mutex;
    std::vector<Inner_Msg> m_sent;
};
