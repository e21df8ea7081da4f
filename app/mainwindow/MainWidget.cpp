/*
 * Builds the frameless main window and switches between its pages. The constructor sets up the
 * widgets and pages through initUI, then wires the logic handles to them and starts the logic,
 * since messages can arrive from then on. A tab click or slot_ChangePage ends in one of the
 * intPage slots, which make their page on first use, mark the tab with SelectTab and swap the
 * centre with ShowCentrePage; playback is shown by its own dialog instead. The window's signals
 * carry logic events on to the pages, and m_bFullScreen decides how the mouse, Escape and the side
 * panel behave.
 */
#include "MainWidget.h"

#include "AlarmNoticeBar.h"
#include "AlarmNoticeWidget.h"
#include "AlarmVideoDlg.h"
#include "AppClock.h"
#include "AppPaths.h"
#include "BusManagePage.h"
#include "DataCenter.h"
#include "DeviceManagePage.h"
#include "DisplayWidget.h"
#include "EMapDlg.h"
#include "GlobalAppData.h"
#include "IniSnapshot.h"
#include "InitLanguage.h"
#include "LogicBootstrap.h"
#include "MonitorHandle.h"
#include "MyDeviceListModel.h"
#include "OperationLog.h"
#include "PlaybackHandle.h"
#include "PersonnelManagePage.h"
#include "PageRights.h"
#include "PictureButton.h"
#include "PlayBackDlg.h"
#include "RTMonitorOption.h"
#include "StoryageManager.h"
#include "SubRemoteCfg.h"
#include "SystemManagePage.h"
#include "controls/TipsDlg.h"
#include "UserDeviceModel.h"
#include "VersionDlg.h"
#include "WindowBar.h"
#include "ui_MainWidget.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

// Set as the first step of the constructor's body, so code that runs while the pages are being
// made finds the window here, though not yet complete.
CMainWidget *g_mainDlg = nullptr;

namespace {

// Entry i labels m_tabs[i], so the order must follow the Page values. The macro only marks the
// keys for extraction; translation() looks them up with Tr.
const char *const kTabKeys[] = {QT_TR_NOOP("Tab.Monitor"),      QT_TR_NOOP("Tab.Playback"),
                                QT_TR_NOOP("Tab.UserManage"),   QT_TR_NOOP("Tab.DeviceManage"),
                                QT_TR_NOOP("Tab.Business"),     QT_TR_NOOP("Tab.SystemManage")};

// Measured from the left edge of the watched logo widget: a press at x 199 opens the version box,
// one at 200 does not.
constexpr int kLogoClickWidth = 200;
// Compared with <=, so the pointer counts as being at the edge at positions 0, 1 and 2.
constexpr int kEdgePixels = 2;

} // namespace

CMainWidget::CMainWidget(CLanguageManage *manager) :
    CTranslationBase(manager), m_ui(std::make_unique<Ui_CMainWidget>())
{
    g_mainDlg = this;
    // Before the pages, which follow these through the objects handed out:
    // direct, so that each receiver's own connection decides, as it would
    // connected to this window.
    const auto passOn = [this](auto signal, auto *events, auto eventsSignal) {
        connect(this, signal, events, eventsSignal, Qt::DirectConnection);
    };
    passOn(&CMainWidget::sig_AddDevice, &m_deviceEvents, &CDeviceEvents::sig_AddDevice);
    passOn(&CMainWidget::sig_DelDevice, &m_deviceEvents, &CDeviceEvents::sig_DelDevice);
    passOn(&CMainWidget::sig_UpdateDevice, &m_deviceEvents, &CDeviceEvents::sig_UpdateDevice);
    passOn(&CMainWidget::sig_DelDevTreeItem, &m_deviceEvents, &CDeviceEvents::sig_DelDevTreeItem);
    passOn(&CMainWidget::sig_SetDevImage, &m_deviceEvents, &CDeviceEvents::sig_SetDevImage);
    passOn(&CMainWidget::sig_CreateDevChannelItem, &m_deviceEvents, &CDeviceEvents::sig_CreateDevChannelItem);
    passOn(&CMainWidget::sig_SetChannelImage, &m_deviceEvents, &CDeviceEvents::sig_SetChannelImage);
    passOn(&CMainWidget::sig_BackStatusChange, &m_backupEvents, &CBackupEvents::sig_BackStatusChange);
    // Before the pages: set on a window full of styled pages, the flags would
    // style every one of them again.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    m_ui->setupUi(this);
    m_ui->windowBar->AddMenuButton();
    // A restore before any maximise gives back this empty rectangle.
    m_ui->windowBar->SetNormalGeometry(QRect(0, 0, -1, -1));
    // Filled before initUI, which labels, connects and hides the tabs through this array.
    m_tabs[PAGE_MONITOR] = m_ui->tabpage_Monitor;
    m_tabs[PAGE_PLAYBACK] = m_ui->tabpage_PlayBack;
    m_tabs[PAGE_USERS] = m_ui->tabpage_PersonnelManage;
    m_tabs[PAGE_DEVICES] = m_ui->tabpage_DevManage;
    m_tabs[PAGE_BUSINESS] = m_ui->tabpage_BusinessManage;
    m_tabs[PAGE_SYSTEM] = m_ui->tabpage_SystemManage;
    m_pAlarmNoticeBar = m_ui->m_alarmNoticeBar;
    initUI();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Halves the free space, but not beyond the left or top of the usable area. A 1200x800
        // window on a 1920x1040 area at the origin goes to 360,120; one 2000 wide would get x -40
        // and is put at 0.
        const QRect area = screen->availableGeometry();
        move(qMax((area.width() - width()) / 2, area.left()), qMax((area.height() - height()) / 2, area.top()));
    }
    m_ui->windowBar->FilterLogoEvents(this);
    m_ui->statusBar->installEventFilter(this);

    // The monitor handle takes the live answers from the first message on.
    CMonitorHandle *monitor = CMonitorHandle::Instance();
    // The widgets handed over here are made in initUI, so this wiring has to follow it. It also
    // has to precede m_bootstrap->Start(), which starts the message thread that delivers to these
    // handles.
    monitor->SetMainWindow(this);
    monitor->SetAlarmPopup(m_pAlarmVideoDlg);
    monitor->SetRtPanel(m_pRTMonitorOption);
    monitor->SetReconnectTimer(m_pDisplayWidget);
    monitor->SetEmap(m_pEMapDlg);
    m_dispatch.SetMonitorHandle(monitor);
    CConfigureHandle *configure = CConfigureHandle::Instance();
    configure->SetHost(this);
    m_dispatch.SetConfigureHandle(configure);
    CPlaybackHandle::Instance()->SetHost(this);

    // Message thread, plug-ins, decode channels, renderer, hub with the
    // application callback, then every stored device announced.
    CLogicBootstrap::Steps steps;
    steps.keepRenderer = true;
    m_bootstrap = std::make_unique<CLogicBootstrap>(m_dispatch, static_cast<ILogicTips *>(this), steps);
    m_bootstrap->Start();
    m_lastTick = CAppClock::Now();
    m_timerId = startTimer(1000);

    CMyDeviceListModel::Instance();
    CUserDeviceModel::Instance();
    ConnectServices();
    // The backup program's link; started unless it runs already.
    const int32_t backupPort = CDataCenter::Instance()->m_sysConfig.BackupPort;
    m_backupClient = std::make_unique<CClient>(nullptr, this, static_cast<quint16>(backupPort));
    // In any state other than stopped the client is still made, but no program is started.
    if (CGlobalAppData::Instance()->Runtime().backupState == Sys_Runtime_Info::BACKUP_STOPPED)
        m_backupClient->StartBackUpProgress(CDataCenter::Instance()->m_sysConfig.basic.StartRecordPlan);
    // Sent whether or not the program was started; followers of m_backupEvents get it through the
    // connection made at the top.
    emit sig_BackStatusChange();

    CStoryageManager::Instance();

    InsertLoginRow();
    // aboutToQuit comes as the event loop ends. RunApplication destroys the window only after exec
    // returns, so the pages still exist when the preview is saved.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainWidget::SavePreview);
}

// Adds a row such as "[admin]" followed by the translated login text. The user name is filled into
// the bracket part alone, before the text is appended, so a percent sign in the translation is
// left untouched.
void CMainWidget::InsertLoginRow()
{
    // Shown at once, ahead of whatever the logic queued meanwhile.
    m_dispatch.InsertOperateInfo(OperationLogMsg(
        QStringLiteral("[%1]").arg(CDataCenter::Instance()->m_userName) + Tr("Tip.Login System"),
        CAppClock::Seconds()));
}

// Needs the form set up and m_tabs filled. Texts and skin come first, then the title and style
// sheets, then the pages, and the connections last, because they need the page objects. The
// constructor relies on the pages made here when it wires the handles.
void CMainWidget::initUI()
{
    translation();
    OEMInterFaceTweaks();

    // The window is frameless: its title is told at the start of the drag bar,
    // beside the logo (the system buttons sit on the bar by position).
    m_titleText = m_ui->windowBar->ShowTitle(Tr("Login.Video Surveillance System"));

    // Without the user folder the function stops after the warning: the title from the
    // configuration, the style sheets, the pages, the connections and the rights below are all
    // skipped.
    if (!QDir(CAppPaths::UserDir()).exists()) {
        Warn(Tr("Tip.Can't find the user!"));
        return;
    }
    CGlobalAppData *app = CGlobalAppData::Instance();
    {
        CIniSnapshot config(CAppPaths::GlobalConfigFile());
        if (config.IsValid())
            setWindowTitle(config.Settings().value(QStringLiteral("Basic/Title")).toString());
    }
    // An absent or empty Basic/Title leaves the translated default on the bar.
    if (!windowTitle().isEmpty())
        m_titleText->setText(windowTitle());
    setWindowIcon(QIcon(app->GetIconPath(QStringLiteral("IPC"), QStringLiteral("MainWnd"))));
    const QString oem = CAppSkin::kOemStyleFile;
    m_ui->tabWidget->setStyleSheet(
        app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_tabWidget"), oem));
    m_ui->topWiget->setStyleSheet(
        app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_topWiget"), oem));
    m_ui->statusBar->setStyleSheet(
        app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_statusBar"), oem));
    // The sheet holds bare declarations; wrapping them in an id selector keeps them from spreading
    // to the controls inside the panel.
    m_ui->OptionWidget->setStyleSheet(
        QStringLiteral("QWidget#OptionWidget{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), oem)));
    m_ui->windowBar->DressButtons();

    // Set before the page is opened, so that SelectTab finds the tab already current and swaps no
    // fonts.
    m_pCurTabBtn = m_tabs[PAGE_MONITOR];
    // Makes the side panel and the display widget, which many of the connections below use as
    // receivers.
    intPageMonitor(true);

    m_pPlayBackDlg = new CPlayBackDlg(this);
    // Record answers and download states reach the page from now on, not
    // only once it has been shown.
    m_dispatch.SetPlaybackPage(m_pPlayBackDlg);
    CPlaybackHandle::Instance()->SetPage(m_pPlayBackDlg);
    m_pAlarmVideoDlg = new CAlarmVideoDlg(this);
    m_pAlarmVideoDlg->hide();
    m_pAlarmNoticeWidget = new CAlarmNoticeWidget(this);
    m_pAlarmNoticeWidget->hide();
    m_pEMapDlg = new CEMapDlg(this);
    m_pEMapDlg->resize(size());
    m_pEMapDlg->hide();
    m_pAlarmNoticeBar->startRolling();

    // The page slots take the button's checked state because clicked sends it, but they ignore it.
    connect(m_tabs[PAGE_MONITOR], &QToolButton::clicked, this, &CMainWidget::intPageMonitor);
    connect(m_tabs[PAGE_PLAYBACK], &QToolButton::clicked, this, &CMainWidget::intPlayback);
    connect(m_tabs[PAGE_USERS], &QToolButton::clicked, this, &CMainWidget::intPagePersManage);
    connect(m_tabs[PAGE_DEVICES], &QToolButton::clicked, this, &CMainWidget::intPageDevManage);
    connect(m_tabs[PAGE_BUSINESS], &QToolButton::clicked, this, &CMainWidget::intPageBusManage);
    connect(m_tabs[PAGE_SYSTEM], &QToolButton::clicked, this, &CMainWidget::intPageSysManage);
    // Here the checked state does matter: it is the mode asked for.
    connect(m_ui->m_btnFullScreen, &QToolButton::clicked, this, &CMainWidget::on_m_btnFullScreen_clicked);
    connect(m_ui->windowBar, &CWindowBar::sig_minimise, this, &CMainWidget::on_Minibtn_clicked);
    connect(m_ui->windowBar, &CWindowBar::sig_maximise, this, &CMainWidget::on_maxBtn_clicked);
    // The bar's signal does not supply the two arguments of the close handler, so the lambda does.
    connect(m_ui->windowBar, &CWindowBar::sig_close, this, [this] { on_closeBtn_clicked(false, true); });
    connect(m_ui->windowBar->MenuButton(), &QToolButton::clicked, this, &CMainWidget::slot_KeyBtnClick);

    // Unlike the followers of m_deviceEvents, these receivers are connected to the window's own
    // signals.
    connect(this, &CMainWidget::sig_AddDevice, m_pAlarmNoticeWidget, &CAlarmNoticeWidget::slot_addDevice);
    connect(this, &CMainWidget::sig_DelDevice, m_pAlarmNoticeWidget, &CAlarmNoticeWidget::slot_delDevice);
    connect(this, &CMainWidget::sig_DelDevice, m_pEMapDlg, &CEMapDlg::slot_DelDevice);
    connect(this, &CMainWidget::sig_DelGroupOrg, m_pEMapDlg, &CEMapDlg::slot_DelGroupOrg);
    connect(this, &CMainWidget::sig_resetWnd, m_pDisplayWidget, &CDisplayWidget::slot_resetWnd);
    connect(this, &CMainWidget::sig_resetAlarmWnd, m_pAlarmVideoDlg, &CAlarmVideoDlg::slot_resetWnd);
    connect(this, &CMainWidget::sig_startReconnectTimer, m_pDisplayWidget, &CDisplayWidget::slot_startReconnectTimer);
    // Registration lets Qt copy these argument types into a queued call, as when a signal is
    // emitted in another thread.
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    qRegisterMetaType<CPlayWndInfo *>("CPlayWndInfo*");
    connect(this, &CMainWidget::sig_SetWndBtnState, m_pDisplayWidget, &CDisplayWidget::slot_SetWndBtnState);
    // The same message goes to both the live view and the alarm dialog, whichever of them owns the
    // play window. The titles below are sent to both in the same way.
    connect(this, &CMainWidget::sig_SetWndMessage, m_pDisplayWidget, &CDisplayWidget::slot_SetMessage);
    connect(this, &CMainWidget::sig_SetWndMessage, m_pAlarmVideoDlg, &CAlarmVideoDlg::slot_SetMessage);
    connect(this, &CMainWidget::sig_SetWndTitle, m_pDisplayWidget, &CDisplayWidget::slot_SetWindTitle);
    connect(this, &CMainWidget::sig_SetWndTitle, m_pAlarmVideoDlg, &CAlarmVideoDlg::slot_SetWindTitle);
    connect(this, &CMainWidget::sig_setActiceWnd, m_pDisplayWidget, &CDisplayWidget::slot_setActiveWnd);
    connect(this, &CMainWidget::sig_RefreshWndBtnStatus, m_pDisplayWidget, &CDisplayWidget::slot_RefreshWndBtnStatus);
    connect(this, &CMainWidget::sig_SetFunctionParam, m_pDisplayWidget, &CDisplayWidget::slot_SetFunctionParam);
    connect(this, &CMainWidget::sig_showAlarmVideoDlg, this, &CMainWidget::slot_ShowAlarmviewPane);
    connect(this, &CMainWidget::sig_insertDeviceToPlaybackDlg, m_pPlayBackDlg, &CPlayBackDlg::slot_InsertDev);
    connect(this, &CMainWidget::sig_delGroupDevFromPlaybackDlg, m_pPlayBackDlg, &CPlayBackDlg::slot_DelGroupDev);
    // The playback dialog has no access to the tabs, so it asks for page and full screen changes
    // through these two signals.
    connect(m_pPlayBackDlg, &CPlayBackDlg::sig_changeMainPage, this, &CMainWidget::slot_ChangePage);
    connect(m_pPlayBackDlg, &CPlayBackDlg::sig_mainFullScreen, this, &CMainWidget::SetFullScreen);
    connect(this, &CMainWidget::sig_freshRtMonitor, this, &CMainWidget::slot_freshRtMonitor);
    connect(this, &CMainWidget::sig_ShowEmap, this, &CMainWidget::slot_ShowEmap);

    ApplyRights();
}

// Applies the skin's measures and arrangement to the finished form. Runs from initUI before any
// page is put into the layouts.
void CMainWidget::OEMInterFaceTweaks()
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const CSkinValues &skin = app->Skin();
    m_ui->CenterWidget->setStyleSheet(
        QStringLiteral("QWidget#CenterWidget{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), CAppSkin::kOemStyleFile)));
    // Zero or less keeps the width from the form.
    if (skin.mainSideWidth > 0)
        m_ui->OptionWidget->setFixedWidth(skin.mainSideWidth);
    m_ui->vLayout_option->setContentsMargins(skin.mainSideMargins);
    if (skin.leftRight != 0) {
        // Puts the side panel on the right. Both widgets are taken out and added again, centre
        // first, and the stretch of 1 gives the centre the spare width while the panel keeps its
        // own.
        m_ui->horizontalLayout->removeWidget(m_ui->OptionWidget);
        m_ui->horizontalLayout->removeWidget(m_ui->CenterWidget);
        m_ui->horizontalLayout->addWidget(m_ui->CenterWidget, 1);
        m_ui->horizontalLayout->addWidget(m_ui->OptionWidget);
        if (app->GetOEMType() == 1) {
            // OEM type 1 with the panel on the right also moves the full screen button to index
            // PAGE_COUNT, behind that many items of its layout.
            m_ui->horizontalLayout_3->removeWidget(m_ui->m_btnFullScreen);
            m_ui->horizontalLayout_3->insertWidget(PAGE_COUNT, m_ui->m_btnFullScreen);
        }
    } else if (app->GetOEMType() == 2) {
        // Reached only with the panel on the left.
        m_ui->windowBar->SetLogoMinimumSize(QSize(465, 40));
    }
    m_ui->horizontalLayout->setContentsMargins(skin.mainMargins);
    m_ui->horizontalLayout->setSpacing(skin.mainSpace);
    // The selector names one object, so child frames do not get the border too.
    setStyleSheet(QStringLiteral("QFrame#CMainWidget{border: 1px solid %1}").arg(skin.borderColorText));
}

// Sets the tab texts and the full screen label. The label depends on m_bFullScreen, so calling
// this in full screen keeps the text for leaving it.
void CMainWidget::translation()
{
    for (int i = 0; i < PAGE_COUNT; ++i)
        m_tabs[i]->setText(Tr(kTabKeys[i]));
    m_ui->m_btnFullScreen->setText(
        Tr(m_bFullScreen ? QT_TR_NOOP("Tab.ExitFullScreen") : QT_TR_NOOP("Tab.FullScreen")));
}

// Sets no text: it makes the current tab bold again. Until initUI has chosen a current tab there
// is nothing to mark.
void CMainWidget::translation(LanguageType)
{
    if (!m_pCurTabBtn)
        return;
    QFont font = m_pCurTabBtn->font();
    font.setWeight(QFont::Bold);
    m_pCurTabBtn->setFont(font);
}

bool CMainWidget::MayOpen(Page page) const
{
    static_assert(int(PAGE_PLAYBACK) == int(MAIN_PAGE_PLAYBACK) && int(PAGE_COUNT) == int(MAIN_PAGE_COUNT),
                  "the tab strips share their ids");
    // The page is passed on by its number, so both enums must give each page the same value. The
    // assertion compares just the playback id and the count, so a reordering has to be made in
    // both.
    return MayOpenMainPage(page);
}

// Only shows or hides the tabs. The playback, users, devices and business slots ask MayOpen again,
// since slot_ChangePage reaches them without a tab click.
void CMainWidget::ApplyRights()
{
    for (int i = 0; i < PAGE_COUNT; ++i)
        m_tabs[i]->setVisible(MayOpen(static_cast<Page>(i)));
}

// Moves the selected look from the old tab to the new one, which must not be null.
void CMainWidget::SelectTab(QToolButton *tab)
{
    if (m_pCurTabBtn && m_pCurTabBtn != tab) {
        // The two fonts are exchanged, so the bold one travels with the selection: if monitor is
        // bold and devices normal, devices becomes bold and monitor normal. This works as long as
        // just the current tab is bold.
        const QFont previous = m_pCurTabBtn->font();
        m_pCurTabBtn->setFont(tab->font());
        tab->setFont(previous);
        m_pCurTabBtn->setChecked(false);
    }
    // Also needed when the tab is current already: a second click on a checkable button can switch
    // it off.
    tab->setChecked(true);
    m_pCurTabBtn = tab;
}

// Swaps the centre page. The old page is hidden, not deleted, so it keeps its state for the next
// visit; asking for the page already shown skips that step.
void CMainWidget::ShowCentrePage(QWidget *page)
{
    if (m_pCurPage && m_pCurPage != page) {
        m_ui->CenterLayout->removeWidget(m_pCurPage);
        m_pCurPage->hide();
    }
    m_ui->CenterLayout->addWidget(page);
    // The business page may ask about an unsaved map as it shows itself: it
    // is the current page by then.
    m_pCurPage = page;
    // The business page is shown by its own slot behind this signal, so the connection made in
    // intPageBusManage must exist before this point.
    if (page == m_pBusManagePage)
        emit sig_ShowbusPage();
    else
        page->show();
}

// Puts the live view in the centre and its controls in the side panel. initUI calls it once to
// create both widgets; later calls bring the same two back.
void CMainWidget::intPageMonitor(bool)
{
    // Taken out even if it is the same panel, as it is added again just below.
    if (m_pOptionPage) {
        m_ui->vLayout_option->removeWidget(m_pOptionPage);
        m_pOptionPage->hide();
    }
    if (!m_pRTMonitorOption) {
        m_pRTMonitorOption = new CRTMonitorOption(this, m_ui->OptionWidget);
        // Given to the dispatcher once, when the panel is made.
        m_dispatch.SetPtzPanel(m_pRTMonitorOption);
    }
    m_ui->vLayout_option->addWidget(m_pRTMonitorOption);
    m_pRTMonitorOption->show();
    m_pOptionPage = m_pRTMonitorOption;
    if (!m_pDisplayWidget)
        m_pDisplayWidget = new CDisplayWidget(this, m_ui->CenterWidget);
    SelectTab(m_tabs[PAGE_MONITOR]);
    ShowCentrePage(m_pDisplayWidget);
    // Also in full screen, where it hides again once the pointer leaves it.
    m_ui->OptionWidget->show();
}

// Calls neither SelectTab nor ShowCentrePage: the centre page and m_pCurTabBtn stay as they were
// while the dialog opens with this window's geometry and full screen state.
void CMainWidget::intPlayback(bool)
{
    if (!MayOpen(PAGE_PLAYBACK))
        return;
    if (!m_pPlayBackDlg)
        m_pPlayBackDlg = new CPlayBackDlg(this);
    m_dispatch.SetPlaybackPage(m_pPlayBackDlg);
    m_pPlayBackDlg->ShowNormalPlayback(geometry(), m_bFullScreen);
    // Copies the state of the maximise button, so that both windows show the same one.
    m_pPlayBackDlg->SetmaxBtnchecked(m_ui->windowBar->IsButtonChecked(CWindowBar::Button::Maximise));
}

void CMainWidget::intPagePersManage(bool)
{
    // Asked before anything is hidden, so a refusal leaves the present page and side panel as they
    // are. The device and business slots keep the same order.
    if (!MayOpen(PAGE_USERS))
        return;
    m_ui->OptionWidget->hide();
    if (!m_pPersonnelManagePage)
        m_pPersonnelManagePage = new CPersonnelManagePage(this);
    SelectTab(m_tabs[PAGE_USERS]);
    ShowCentrePage(m_pPersonnelManagePage);
}

void CMainWidget::intPageDevManage(bool)
{
    if (!MayOpen(PAGE_DEVICES))
        return;
    m_ui->OptionWidget->hide();
    if (!m_pDeviceManagePage) {
        m_pDeviceManagePage = new CDeviceManagePage(this);
        // Until the first visit there is no page, so the dispatcher learns of it here.
        m_dispatch.SetDeviceManagePage(m_pDeviceManagePage);
    }
    SelectTab(m_tabs[PAGE_DEVICES]);
    ShowCentrePage(m_pDeviceManagePage);
}

void CMainWidget::intPageBusManage(bool)
{
    if (!MayOpen(PAGE_BUSINESS))
        return;
    m_ui->OptionWidget->hide();
    if (!m_pBusManagePage) {
        m_pBusManagePage = new CBusManagePage(this);
        // Connected once, together with the creation; connecting on each visit would run the slot
        // several times per signal.
        connect(this, &CMainWidget::sig_ShowbusPage, m_pBusManagePage, &CBusManagePage::slot_showBusImage);
    }
    // Drawn selected first: the page may ask about an unsaved map as it shows.
    SelectTab(m_tabs[PAGE_BUSINESS]);
    ShowCentrePage(m_pBusManagePage);
}

void CMainWidget::intPageSysManage(bool)
{
    m_ui->OptionWidget->hide();
    if (!m_pSystemManagePage)
        m_pSystemManagePage = new CSystemManagePage(this);
    SelectTab(m_tabs[PAGE_SYSTEM]);
    ShowCentrePage(m_pSystemManagePage);
}

// Opens the configuration of one device in the centre. No tab belongs to this page, so the
// selected tab stays marked.
void CMainWidget::intPageRemoteCfg(unsigned long devId)
{
    // Configuring a device needs the device right, as the devices tab does.
    if (!MayOpen(PAGE_DEVICES))
        return;
    m_ui->OptionWidget->hide();
    if (!m_pSubRemoteCfg) {
        m_pSubRemoteCfg = new CSubRemoteCfg(this);
        m_dispatch.SetRemoteConfig(m_pSubRemoteCfg);
    }
    ShowCentrePage(m_pSubRemoteCfg);
    // The device is set before ShowConfig, so that the page is asked to show the new device and
    // not the previous one.
    m_pSubRemoteCfg->SetCurDevID(devId);
    m_pSubRemoteCfg->ShowConfig(true);
}

void CMainWidget::ShowRemoteConfigure(const _DEVICE_INFO &device)
{
    intPageRemoteCfg(static_cast<unsigned long>(device.id));
    // intPageRemoteCfg may have refused for lack of the right. Another page is then still in the
    // centre, and the configuration is not asked to show itself.
    if (m_pSubRemoteCfg && m_pCurPage == m_pSubRemoteCfg)
        m_pSubRemoteCfg->ShowConfig(true);
}

// Lets other objects change page by number. A number outside the cases changes no page, but the
// top bar is still shown.
void CMainWidget::slot_ChangePage(int page)
{
    switch (page) {
    case PAGE_MONITOR:
        intPageMonitor(true);
        break;
    case PAGE_PLAYBACK:
        intPlayback(true);
        break;
    case PAGE_USERS:
        intPagePersManage(true);
        break;
    case PAGE_DEVICES:
        intPageDevManage(true);
        break;
    case PAGE_BUSINESS:
        intPageBusManage(true);
        break;
    case PAGE_SYSTEM:
        intPageSysManage(true);
        break;
    default:
        break;
    }
    // Shown even if the page was refused. In full screen the event filter hides the bar again once
    // the pointer leaves it.
    m_ui->topWiget->setVisible(true);
}

// The one place that changes the mode; the button, Escape and the playback dialog all come here.
// It keeps the flag, the button, the bars and the filters in step.
void CMainWidget::SetFullScreen(bool full)
{
    // Without tracking Qt reports mouse moves only while a button is held, and touching an edge
    // would not bring the bars back.
    setMouseTracking(full);
    m_ui->topWiget->setVisible(!full);
    m_ui->windowBar->SetButtonEnabled(CWindowBar::Button::Maximise, !full);
    // Needed for callers other than the button. setChecked does not emit clicked, so this does not
    // call the function again.
    m_ui->m_btnFullScreen->setChecked(full);
    if (full) {
        // The filter lets eventFilter see the pointer leave the two bars.
        m_ui->topWiget->installEventFilter(this);
        m_ui->OptionWidget->installEventFilter(this);
        showFullScreen();
        m_bFullScreen = true;
        m_ui->m_btnFullScreen->setText(Tr("Tab.ExitFullScreen"));
        m_ui->OptionWidget->hide();
    } else {
        // Removed so that in normal mode the bars stay when the pointer leaves them.
        m_ui->topWiget->removeEventFilter(this);
        m_ui->OptionWidget->removeEventFilter(this);
        showNormal();
        m_bFullScreen = false;
        m_ui->m_btnFullScreen->setText(Tr("Tab.FullScreen"));
        // The side panel belongs to the live view; with another page in the centre it stays
        // hidden.
        if (m_pCurPage && m_pCurPage == m_pDisplayWidget)
            m_ui->OptionWidget->show();
    }
}

void CMainWidget::on_m_btnFullScreen_clicked(bool full)
{
    SetFullScreen(full);
}

void CMainWidget::on_maxBtn_clicked(bool checked)
{
    m_ui->windowBar->Maximise(checked);
}

void CMainWidget::on_Minibtn_clicked()
{
    m_ui->windowBar->Minimise();
}

void CMainWidget::TitleClick()
{
    VersionDlg about(this);
    about.ShowVersionInfo(QStringLiteral("WatchDesk %1").arg(QStringLiteral(WD_VERSION)));
}

// In full screen, brings the hidden bars back when the pointer touches their edge; eventFilter
// hides them again.
void CMainWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bFullScreen) {
        const QPoint at = event->position().toPoint();
        if (at.y() <= kEdgePixels)
            m_ui->topWiget->show();
        // The side edge follows the skin, as the arrangement in OEMInterFaceTweaks does.
        const bool sideOnRight = CGlobalAppData::Instance()->Skin().leftRight != 0;
        // On the left x 0 to 2 counts; on the right of a 1000 pixel wide window, 998 and 999.
        if ((!sideOnRight && at.x() <= kEdgePixels) || (sideOnRight && at.x() > width() - 3))
            m_ui->OptionWidget->show();
    }
    CTranslationBase::mouseMoveEvent(event);
}

void CMainWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape is the one way out of full screen that needs no bar shown.
    if (event->key() == Qt::Key_Escape && m_bFullScreen) {
        SetFullScreen(false);
        // Accepted and not passed on, so Escape does nothing besides leaving full screen. In
        // normal mode it goes to the base class like other keys.
        event->accept();
        return;
    }
    CTranslationBase::keyPressEvent(event);
}

bool CMainWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        // These two widgets are watched only in full screen, so the hiding cannot happen in normal
        // mode.
        if (watched == m_ui->topWiget || watched == m_ui->OptionWidget)
            static_cast<QWidget *>(watched)->hide();
        break;
    case QEvent::MouseButtonPress:
        // The version box opens only for OEM type 0. The cast is valid because the event type has
        // already been checked.
        if (m_ui->windowBar->IsLogo(watched) && CGlobalAppData::Instance()->GetOEMType() == 0 &&
            static_cast<QMouseEvent *>(event)->position().x() < kLogoClickWidth)
            TitleClick();
        break;
    default:
        break;
    }
    // No case returns early, so the watched widget still gets its event unless the base class
    // filters it out.
    return CTranslationBase::eventFilter(watched, event);
}

// The box gets no parent window. initUI already uses it while this window is being built and is
// not yet visible.
void CMainWidget::Warn(const QString &text)
{
    TipsDlg::Warn(nullptr, text);
}

// Differs from Warn in letting the caller choose the title.
void CMainWidget::ShowWarning(const QString &text, const QString &title)
{
    TipsDlg::Warn(nullptr, text, title);
}
