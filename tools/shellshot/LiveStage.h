#pragma once

#include "DevSimProcess.h"
#include "ShellStage.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainWidget;

// The main window on its live page over a copy of the staged tree, logged in
// as the administrator, with the device simulator registered as the device
// "dvr1" and online: what the live page's screenshot tool and benchmark look
// at. GUI thread; build it after the QApplication.
class CLiveStage
{
public:
    // from: the staged tree's root; simArgs: the simulator's command line,
    // which must make the device "dvr1".
    CLiveStage(const QString &from, std::vector<std::string> simArgs);
    ~CLiveStage();
    CLiveStage(const CLiveStage &) = delete;
    CLiveStage &operator=(const CLiveStage &) = delete;

    // Stages, starts the simulator, logs in, shows the window at size and
    // waits until the device is online. False with Error() otherwise.
    bool Start(int width, int height);
    QString Error() const { return m_error; }
    CMainWidget *Window() const { return m_window.get(); }
    long DeviceId() const { return m_devId; }
    // The simulator, for its control input and trace once started.
    DevSimProcess &Simulator() { return m_sim; }
    // The name the operator sees for "dvr1"; set before Start.
    void SetDeviceName(const QString &name) { m_deviceName = name; }

    // Shows count panes and opens channel n of the device in pane n for each.
    void OpenPanes(int count, int streamType = 1);
    // Closes every pane.
    void CloseAll();
    // Whether the live view module has closed every stream of the device:
    // the monitor handle opens nothing on a channel it still sees opened.
    bool StreamsClosed() const;
    // Pane n's surface as shown.
    QImage PaneImage(int pane) const;

    // Runs events until done() holds or timeoutMs passes.
    static bool WaitUntil(const std::function<bool()> &done, int timeoutMs);

private:
    std::vector<std::string> m_simArgs;
    std::unique_ptr<CShellStage> m_stage;
    DevSimProcess m_sim;
    std::unique_ptr<CMainWidget> m_window;
    long m_devId = 0;
    QString m_deviceName = QStringLiteral("dvr1");
    QString m_error;
};
