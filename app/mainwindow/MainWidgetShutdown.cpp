// Closing, logging out and restarting, and the teardown of the application.
#include "AppMain.h"
#include "MainWidget.h"

#include "AlarmVideoDlg.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicBootstrap.h"
#include "MonitorHandle.h"
#include "MyApplication.h"
#include "MyDeviceListModel.h"
#include "PlaybackHandle.h"
#include "ProcessMonitorProject.h"
#include "ProjectCommandHandler.h"
#include "StoryageManager.h"
#include "controls/TipsDlg.h"
#include "UserDeviceModel.h"
#include "ui_MainWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// How long the close waits for local recordings to stop before it goes on.
std::atomic<int> g_recordingStopPasses{10};
std::atomic<int> g_recordingStopPassMs{1000};

} // namespace

void CMainWidget::SetRecordingStopPasses(int passes, int interval_ms)
{
    g_recordingStopPasses.store(passes);
    g_recordingStopPassMs.store(interval_ms);
}

bool CMainWidget::StopRecordingsWhileResponsive()
{
    QPointer<CMainWidget> self(this);
    {
        std::lock_guard<std::mutex> lock(m_clearMutex);
        m_bStopClear = false;
        m_clearRunning = true;
    }
    QEventLoop loop;
    std::thread clear([this, &loop] {
        DealWithClear();
        {
            // The last use of the window: its destructor waits for this.
            std::lock_guard<std::mutex> lock(m_clearMutex);
            m_clearRunning = false;
            m_clearWake.notify_all();
        }
        // Queued: the loop may not have started yet, and quits in its own thread.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Input stays live: the window repaints and answers while the passes run.
    loop.exec();
    // The loop also ends when the application quits: the passes end too.
    if (self)
        StopClear();
    clear.join();
    if (!self)
        return false;
    m_recordingsStopped = true;
    return true;
}

void CMainWidget::StopClear()
{
    std::unique_lock<std::mutex> lock(m_clearMutex);
    m_bStopClear = true;
    m_clearWake.notify_all();
    m_clearWake.wait(lock, [this] { return !m_clearRunning; });
}

bool CMainWidget::UnsavedWorkSettled()
{
    return !m_pBusManagePage || m_pBusManagePage->SettleUnsavedMap();
}

void CMainWidget::on_closeBtn_clicked(bool restart, bool ask)
{
    if (m_closing)
        return;
    // Before the quit question. A way out that asked already (logout) finds
    // nothing to ask here: the answer saved the change or let it go.
    if (!UnsavedWorkSettled())
        return;
    if (ask) {
        TipsDlg box;
        if (box.ExecWithStyle(Tr("Tip.Are you sure to Shutdown?"), Tr("System.Prompt"), false,
                              wdkit::TIPS_WARNING) == 0)
            return;
    }
    CGlobalAppData::Instance()->Runtime().closeArg.store(restart ? 1 : 0);

    m_closing = true;
    if (!StopRecordingsWhileResponsive())
        return;
    m_closing = false;

    Sys_Runtime_Info &runtime = CGlobalAppData::Instance()->Runtime();
    if (runtime.backupState != Sys_Runtime_Info::BACKUP_STOPPED && m_backupClient) {
        runtime.closePending = 1;
        if (!m_backupClient->StopBackUpProgress()) {
            // Not closing after all: a later close stops the recordings again.
            m_recordingsStopped = false;
            return;
        }
    }

    if (restart) {
        // The loop's code is the restart code, not the last window's quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QApplication::closeAllWindows();
        QCoreApplication::exit(CMyApplication::kRestartExitCode);
    } else {
        QApplication::closeAllWindows();
    }
}

void CMainWidget::DealWithClear()
{
    CDataCenter *store = CDataCenter::Instance();
    const int passes = g_recordingStopPasses.load();
    for (int pass = 0; pass < passes && !m_bStopClear; ++pass) {
        bool anyRecording = false;
        bool recording = false;
        std::string key;
        for (int r = store->GetFirstLocalRecord(recording, key); r == 0;
             r = store->GetNextLocalRecord(recording, key)) {
            if (!recording)
                continue;
            const size_t colon = key.find(':');
            if (colon == std::string::npos)
                continue;
            anyRecording = true;
            Inner_Msg msg;
            msg.type = MSG_STOP_LOCAL_RECORD;
            msg.kind = LOGIC_MSG_REQUEST;
            msg.devId = std::strtoll(key.c_str(), nullptr, 10);
            msg.channel = std::atoi(key.c_str() + colon + 1);
            SendLogicMsg(msg);
        }
        if (!anyRecording)
            return;
        // The live module clears the flags on its own thread; look again.
        std::unique_lock<std::mutex> lock(m_clearMutex);
        m_clearWake.wait_for(lock, std::chrono::milliseconds(g_recordingStopPassMs.load()),
                             [this] { return m_bStopClear.load(); });
    }
    qWarning("close: local recordings still running after the close's passes; closing without them");
}

void CMainWidget::closeEvent(QCloseEvent *event)
{
    // Closed other than through the close button: the unsaved map is asked
    // about and the recordings stop first.
    if (!m_recordingsStopped) {
        if (m_closing || !UnsavedWorkSettled()) {
            event->ignore();
            return;
        }
        m_closing = true;
        if (!StopRecordingsWhileResponsive())
            return;
        m_closing = false;
    }
    CDataCenter::Instance()->SoonSaveDevInfo();
    CTranslationBase::closeEvent(event);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();
}

CMainWidget::~CMainWidget()
{
    // Nothing waits for recordings here: a close that still does ends its
    // passes, and the teardown below closes the live streams, which ends
    // every recording they make (never closed, nothing waited for them).
    StopClear();
    CloseAllWork();
    m_backupClient.reset();
    if (g_mainDlg == this)
        g_mainDlg = nullptr;
}

void CMainWidget::CloseAllWork()
{
    if (m_bTornDown)
        return;
    m_bTornDown = true;
    killTimer(m_timerId);
    CPlaybackHandle::Instance()->StopMultiPlay();
    if (m_pAlarmVideoDlg)
        m_pAlarmVideoDlg->StopTimer();
    // The runner closes the videos it opened, so it stops while the hub runs.
    if (CGlobalAppData::Instance()->Runtime().tourRunning.load() == 1)
        CProjectCommandHandler::Instance()->Runner()->stopThread();
    CProjectCommandHandler::UnInstance();
    // The alarm handle, the hub with its module threads, the message thread,
    // the decode channels and the plug-ins.
    m_bootstrap.reset();
    // No handler runs any more: the handles and stores go.
    m_dispatch.SetMonitorHandle(nullptr);
    m_dispatch.SetConfigureHandle(nullptr);
    CPlaybackHandle::Uninstace();
    CMonitorHandle::UnInstance();
    CConfigureHandle::Uninstance();
    m_dispatch.SetPtzPanel(nullptr);
    m_dispatch.SetPlaybackPage(nullptr);
    m_dispatch.SetDeviceManagePage(nullptr);
    m_dispatch.SetRemoteConfig(nullptr);
    CMyDeviceListModel::UnInstance();
    CUserDeviceModel::UnInstance();
    // A logic thread the close left running may still read these when it
    // wakes: they stay for the rest of the process.
    if (CLogicBootstrap::ThreadsLeftRunning() > 0) {
        qWarning("close: logic threads left running; the stores stay");
        return;
    }
    CGlobalAppData::UnInstance();
    CStoryageManager::Uninstance();
    CDataCenter::UnInstance();
}

void EndApplicationWork()
{
    CLogicBootstrap::EndLeftBehind();
    CGlobalAppData::UnInstance();
    CStoryageManager::Uninstance();
    CDataCenter::UnInstance();
}
