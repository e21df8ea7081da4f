// The main window's 1 s timer, key menu and active pane.
#include "MainWidget.h"

#include "AppClock.h"
#include "ChangePW.h"
#include "DataCenter.h"
#include "DisplayWidget.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LockDlg.h"
#include "MonitorHandle.h"
#include "RTMonitorOption.h"
#include "Seams.h"
#include "controls/TipsDlg.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTimerEvent>

#include <vector>

namespace {

// Handles the window's timer tick, the key menu and the change of the active live pane. Each menu
// action carries one of these ids as its data, which slot_ButtonClick reads back to choose the
// dialog or the logout. slot_onActiveWnd swaps the shared active pane number, then refreshes the
// live view, moves the sound and refreshes the right-hand panel. Pane fields are read under the
// pane's lock and acted on after it is released.
enum KeyMenuId { MENU_LOGOUT = 410, MENU_CHANGE_PASSWORD = 411, MENU_LOCK = 412 };

} // namespace

void CMainWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        SecondTick();
    else
        CTranslationBase::timerEvent(event);
}

int CMainWidget::SecondTick()
{
    const QDateTime now = CAppClock::Now();
    const QDateTime previous = m_lastTick;
    // Stored before the early returns, so ticks keep counting while the check is off. Turned on at
    // 15:00 with a due time of 12:00, it does not run at once: the previous tick was already past
    // due.
    m_lastTick = now;
    const SYSTEM_CONFIG &config = CDataCenter::Instance()->m_sysConfig;
    // Bit 0 switches the synchronisation on, and bits 1 to 7 choose the days, as dayOfWeek() gives
    // 1 for Monday to 7 for Sunday. With isCheck 0x05, bits 0 and 2, it runs on Tuesdays only.
    if (!(config.isCheck & 1u) || !(config.isCheck & (1u << now.date().dayOfWeek())))
        return 0;
    // The first tick at or after the time whose previous tick was before it,
    // once a day, so a late or irregular tick neither misses nor repeats it.
    const QDateTime due(now.date(), config.CheckTime);
    // With CheckTime 12:00:00 and ticks at 11:59:58 and 12:00:03, the second one passes; the next
    // has a previous tick of 12:00:03 and fails. The day test also stops a second run when the
    // clock is set back across the due time.
    if (m_lastSyncDay == now.date() || !previous.isValid() || !(previous < due) || now < due)
        return 0;
    m_lastSyncDay = now.date();

    CDataCenter *store = CDataCenter::Instance();
    // The ids are gathered first and the messages sent after the walk, so nothing is sent between
    // GetFirstDevInfo and the last GetNextDevInfo. Each record is released before the next is
    // fetched, so only its id may be kept.
    std::vector<int64_t> loggedIn;
    for (_DEVICE_INFO *device = store->GetFirstDevInfo(); device; device = store->GetNextDevInfo()) {
        if (device->loginHandle != 0)
            loggedIn.push_back(device->id);
        ReleaseDevInfo(device);
    }
    for (int64_t id : loggedIn)
        SendNotify(MSG_SYN_DEVICE_TIME, id);
    return static_cast<int>(loggedIn.size());
}

void CMainWidget::slot_KeyBtnClick()
{
    QMenu menu(this);
    const auto add = [&menu](const char *key, int id) {
        QAction *action = menu.addAction(Tr(key));
        action->setData(id);
    };
    add(QT_TR_NOOP("LoginOut"), MENU_LOGOUT);
    if (CDataCenter::Instance()->IsManagerUser())
        add(QT_TR_NOOP("ChangePassWord"), MENU_CHANGE_PASSWORD);
    add(QT_TR_NOOP("LockScreen"), MENU_LOCK);
    if (QAction *chosen = CSeams::Menu().Exec(menu, QCursor::pos()))
        slot_ButtonClick(chosen);
}

void CMainWidget::slot_ButtonClick(QAction *action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case MENU_LOCK: {
        LockDlg lock;
        lock.exec();
        break;
    }
    case MENU_CHANGE_PASSWORD: {
        // Changing a password is the administrator's; the menu offers it to
        // nobody else, and a call from elsewhere is refused here too.
        if (!CDataCenter::Instance()->IsManagerUser())
            break;
        ChangePW change;
        change.exec();
        break;
    }
    case MENU_LOGOUT: {
        CDataCenter *store = CDataCenter::Instance();
        store->m_sysConfig.basic.AutoLogin = false;
        store->saveSettings();
        if (!UnsavedWorkSettled())
            break;
        TipsDlg box;
        // A logout is a close with restart set; ask is false because the question has just been
        // answered here.
        if (box.ExecWithStyle(Tr("Tip.Are you sure to Logout?"), Tr("System.Prompt"), false,
                              wdkit::TIPS_WARNING) == 1)
            on_closeBtn_clicked(true, false);
        break;
    }
    default:
        break;
    }
}

void CMainWidget::slot_onActiveWnd(int wndNo)
{
    if (wndNo < 0 || wndNo >= 64)
        return;
    CGlobalAppData *app = CGlobalAppData::Instance();
    // exchange() stores the new number and returns the old one in a single step, so two callers
    // cannot both see the same previous pane.
    const int previous = app->activeWnd.exchange(wndNo);
    if (CPlayWndInfo *pane = app->GetPlayWndInfo(wndNo)) {
        bool open;
        bool audio;
        {
            // The inner block ends the lock before the view and the monitor handle are called with
            // this pane.
            auto lock = pane->Lock();
            open = pane->streamOpen != CPlayWndInfo::STREAM_CLOSED;
            audio = pane->audioOn != 0;
        }
        if (m_pDisplayWidget)
            m_pDisplayWidget->refreshWndStatus(open ? pane : nullptr);
        // The sound follows the active pane unless a talk runs.
        const bool talking = app->talkDevId.load() != 0;
        // Choosing the pane that is already active does not open its audio again. Moving to an
        // open pane with its audio off stops the sound of the one before.
        if (open && wndNo != previous && !talking) {
            if (audio) {
                CMonitorHandle::Instance()->OpenAudio(pane);
                CMonitorHandle::Instance()->GetVoice(pane);
            } else {
                CMonitorHandle::StopSound();
            }
        } else if (!open && !talking) {
            CMonitorHandle::StopSound();
        }
    }
    if (m_pRTMonitorOption)
        m_pRTMonitorOption->RefreshInterface(wndNo);
}

void CMainWidget::slot_setDecVoice(int wndNo, int volume)
{
    if (wndNo < 0 || wndNo >= 64)
        return;
    CPlayWndInfo *pane = CGlobalAppData::Instance()->GetPlayWndInfo(wndNo);
    if (!pane)
        return;
    bool audible;
    {
        auto lock = pane->Lock();
        audible = pane->streamOpen != CPlayWndInfo::STREAM_CLOSED && pane->audioOn != 0;
    }
    // For a closed or muted pane the volume is dropped; nothing here remembers it for later.
    if (audible)
        CMonitorHandle::Instance()->SetVoice(pane, volume);
}

void CMainWidget::slot_setVoice(int volume)
{
    if (m_pDisplayWidget)
        m_pDisplayWidget->setVoice(volume);
}

void CMainWidget::slot_changeWndNum(int count)
{
    if (m_pDisplayWidget)
        m_pDisplayWidget->setPageNum(count);
}
