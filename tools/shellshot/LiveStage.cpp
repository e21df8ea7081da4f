/*
 * Brings up the main window over a staged tree and a running device simulator, and takes it down
 * again. Start works in a fixed order: tree, simulator, device registration, login, window, wait
 * for the device; a step that fails leaves its reason in m_error. Opening panes and taking their
 * pictures need the window and device id that Start sets.
 */
#include "LiveStage.h"

#include "AdminSetup.h"
#include "DataCenter.h"
#include "DisplayWidget.h"
#include "EventWait.h"
#include "GlobalAppData.h"
#include "LanguageManage.h"
#include "MainWidget.h"
#include "MonitorHandle.h"
#include "UserPassword.h"

#include <QApplication>

CLiveStage::CLiveStage(const QString &from, std::vector<std::string> simArgs)
    : m_simArgs(std::move(simArgs)), m_stage(std::make_unique<CShellStage>(from))
{
}

CLiveStage::~CLiveStage()
{
    // The window is null when Start was not called or failed before making it.
    if (m_window) {
        CloseAll();
        m_window->close();
    }
    // The window goes first, while the simulator and the staged tree still exist.
    m_window.reset();
}

bool CLiveStage::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return wdtest::RunEventsUntil(done, timeoutMs);
}

bool CLiveStage::StreamsClosed() const
{
    for (int channel = 0; channel < CGlobalAppData::kLivePanes; ++channel) {
        __CHANEL_STATUS state;
        // A channel whose status cannot be fetched counts as closed.
        if (CDataCenter::Instance()->GetChnStatus(ChannelKey(m_devId, channel), state) && state.opened != 0)
            return false;
    }
    return true;
}

bool CLiveStage::Start(int width, int height)
{
    if (!m_stage->IsValid()) {
        m_error = QStringLiteral("cannot stage the run-time tree");
        return false;
    }
    if (!m_sim.Start(m_simArgs)) {
        m_error = QStringLiteral("devsim: ") + QString::fromStdString(m_sim.LastError());
        return false;
    }
    // The port comes from the simulator, so the registration follows its start.
    const AdminSetup::Device device{m_deviceName, QStringLiteral("127.0.0.1"), m_sim.Port("dvr1"),
                                    QString::fromLatin1(DevSimProcess::kDefaultUser),
                                    QString::fromLatin1(DevSimProcess::kDefaultPassword)};
    if (AdminSetup::AddAdministratorDevice(device) != AdminSetup::SETUP_OK) {
        m_error = QStringLiteral("cannot register the simulator");
        return false;
    }
    // The store reads the registered device at the login.
    CDataCenter::UnInstance();
    if (CDataCenter::Instance()->LoginUser(QStringLiteral("admin"), m_stage->Password()) != USER_PASSWORD_OK) {
        m_error = QStringLiteral("the administrator's login was refused");
        return false;
    }
    const CDeviceRef first(CDataCenter::Instance()->GetFirstDevInfo());
    m_devId = first ? static_cast<long>(first->id) : 0;
    m_window = std::make_unique<CMainWidget>(new CLanguageManage(qApp));
    m_window->resize(width, height);
    m_window->show();
    m_window->intPageMonitor(true);
    // Events keep running during this wait of up to 60 seconds.
    if (!WaitUntil([&] { return CDataCenter::Instance()->GetDevStatus(m_devId) == DEV_STATUS_ONLINE; }, 60000)) {
        m_error = QStringLiteral("the simulated device did not log in");
        return false;
    }
    return true;
}

void CLiveStage::OpenPanes(int count, int streamType)
{
    m_window->DisplayWidget()->setPageNum(count);
    // With a count of 4, channels 0 to 3 go to panes 0 to 3.
    for (int n = 0; n < count; ++n)
        CMonitorHandle::Instance()->OpenVideo(m_devId, n, streamType, n, CPlayWndInfo::OPEN_BY_OPERATOR, true, false, 0,
                                              nullptr);
}

void CLiveStage::CloseAll()
{
    // Goes over all kLivePanes panes, so no count of the opened ones has to be kept.
    for (int n = 0; n < CGlobalAppData::kLivePanes; ++n)
        CMonitorHandle::Instance()->CloseVideobyWnd(n, 1);
}

QImage CLiveStage::PaneImage(int pane) const
{
    return m_window->DisplayWidget()->GetHWND(pane)->grab().toImage();
}
