#pragma once

#include "AppReceivers.h"
#include "MonitorPeers.h"

#include <QScrollArea>

class CDeviceTreeWidget;
class CElasticWnd;
class CToolsWidget;
class PTZContralWidget;
class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;
class QWheelEvent;

// The live page's right-hand column: the device list (always open), the PTZ
// control (for operators with the PTZ right) and the tools section (tour
// plans and more tools), collapsed at start. It routes the main window's device
// announcements to the tree, PTZ answers to the PTZ panel, device status to
// the tree and the tree's remote configuration entry to the main window. The
// wheel never scrolls it.
//
// GUI thread, except OnLogicMsgAck and OnLogicMsgNotify (application message
// thread), which hand their messages on to receivers that bring them to the
// GUI thread themselves.
class CRTMonitorOption : public QScrollArea, public IRtMonitorPanel, public IPtzPanelReceiver
{
    Q_OBJECT
public:
    // parent: the main window, whose device announcements (IDeviceEventsHost)
    // the tree follows and which shows the pane count (ILivePageHost);
    // host: the widget it is shown in, when not the main window itself
    // (made there at once, it is not styled again when it moves in).
    explicit CRTMonitorOption(QWidget *parent = nullptr, QWidget *host = nullptr);
    ~CRTMonitorOption() override;

    void RefreshInterface(int pane);
    void ChangeWndNum(int count);
    void SetVoice(int volume);
    void OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response) override;
    // Type 5 is ignored, 15 goes to the tools section, every other type to
    // the device tree.
    void OnLogicMsgNotify(Inner_Msg &msg) override;

    CDeviceTreeWidget *DeviceTree() const { return m_devTree; }
    PTZContralWidget *PtzPanel() const { return m_ptz; }
    CElasticWnd *PtzSection() const { return m_ptzSection; }
    CElasticWnd *ToolsSection() const { return m_toolsSection; }
    CToolsWidget *Tools() const { return m_tools; }

signals:
    void sig_ChangeWndNum(int count);
    void sig_ShowAlarmViewPane();

public slots:
    void slot_btnClicked(QAbstractButton *) {}
    void slot_ShowAlarmViewPane() { emit sig_ShowAlarmViewPane(); }

private slots:
    // The tree's remote configuration entry: the main window shows the
    // device's configuration page.
    void slot_ShowRemoteConfigure(long devId);

protected:
    void wheelEvent(QWheelEvent *) override {}

private:
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    CElasticWnd *m_devSection = nullptr;
    CElasticWnd *m_ptzSection = nullptr;
    CElasticWnd *m_toolsSection = nullptr;
    PTZContralWidget *m_ptz = nullptr;
    CToolsWidget *m_tools = nullptr;
    CDeviceTreeWidget *m_devTree = nullptr;
    QButtonGroup *m_group = nullptr;
};
