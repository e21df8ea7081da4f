// The main window's side of the link to the outside backup program.
#include "MainWidget.h"

#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MessageDialog.h"

namespace {

// Carries backup commands from the window and its pages to m_backupClient. The start and pause
// methods first read the shared atomic backupState and send only in a matching state, while
// slot_SendBackUpProgress sends without looking at it. The code here writes only BACKUP_STOPPED to
// that state. sig_BackStatusChange has no argument, so a receiver has to read the state itself.
int32_t BackupState()
{
    return CGlobalAppData::Instance()->Runtime().backupState.load();
}

} // namespace

void CMainWidget::ChangeBackupBtnStatus()
{
    emit sig_BackStatusChange();
}

void CMainWidget::ShowQuitWait(CClient *client)
{
    // No close button: the message ends when the link says the program went
    // or its watchdog ran out.
    CMessageDialog wait(this);
    wait.ShowCloseBtn(false);
    wait.SetMessage(Tr("Tip.Waite for backup process to quit!"));
    // Must be connected before exec(), which handles events until accept() ends it: with no close
    // button, a signal missed here would leave the message open.
    connect(client, &CClient::sig_QuitWaitOver, &wait, &QDialog::accept);
    wait.exec();
}

void CMainWidget::StartBackUpProcess(bool flag)
{
    if (BackupState() == Sys_Runtime_Info::BACKUP_STOPPED && m_backupClient)
        m_backupClient->StartBackUpProgress(flag);
    emit sig_BackStatusChange();
}

void CMainWidget::PauseBackUpTimeRecord()
{
    if (BackupState() == Sys_Runtime_Info::BACKUP_RUNNING && m_backupClient)
        m_backupClient->PauseBackUpTimeRecord();
    emit sig_BackStatusChange();
}

void CMainWidget::StartBackUpTimeRecord()
{
    // Read once, so that both comparisons judge the same value even if another thread changes the
    // state in between.
    const int32_t state = BackupState();
    if (state != Sys_Runtime_Info::BACKUP_STOPPED && state != Sys_Runtime_Info::BACKUP_RUNNING && m_backupClient)
        m_backupClient->StartBackUpTimeRecord();
    emit sig_BackStatusChange();
}

void CMainWidget::StopBackUpProgress()
{
    if (m_backupClient)
        m_backupClient->StopBackUpProgress();
    CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_STOPPED;
}

void CMainWidget::slot_SendBackUpProgress(int command)
{
    if (!m_backupClient)
        return;
    switch (command) {
    case 0:
    case 2:
        m_backupClient->StartBackUpProgress(true);
        break;
    case 1:
        m_backupClient->PauseBackUpTimeRecord();
        break;
    case 3:
        m_backupClient->StopBackUpProgress();
        break;
    case 4:
        m_backupClient->RestartBackUpProgress();
        break;
    default:
        break;
    }
}

void CMainWidget::slot_BackUpFinished(int, QProcess::ExitStatus)
{
    // Exit code and status are ignored, so a crash and a normal exit both count as stopped. The
    // state is set before the signal, so receivers read the new value.
    CGlobalAppData::Instance()->Runtime().backupState = Sys_Runtime_Info::BACKUP_STOPPED;
    emit sig_BackStatusChange();
}
