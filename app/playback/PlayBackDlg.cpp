/*
 * Builds the playback window, wires its panels together and runs its window behaviour: full
 * screen, the tab strip and the change between panes and download list. The constructor fills the
 * form first, then makes the panels, registers with the playback handle and connects the signals
 * last, so choices made while building trigger no slot of the page. Search panels report to the
 * page and to the result frame, and the result frame asks the page to play. m_displayed holds the
 * one widget in the display area, and m_fullScreen decides whether the mouse handlers act. The
 * destructor takes back what was registered with the handle.
 */
#include "PlayBackDlg.h"

#include "DevRecordSearchWidget.h"
#include "DownloadList.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LocalFileOpener.h"
#include "LocalRecordSearchWidget.h"
#include "MyToolBox.h"
#include "PageRights.h"
#include "PlayBackDlgShared.h"
#include "PlayWndInfo.h"
#include "Seams.h"
#include "SearchResultFrame.h"
#include "controls/TipsDlg.h"
#include "WindowBar.h"
#include "WindowTokens.h"
#include "ui_PlayBackDlg.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using PlayBackDlgShared::kPlaybackPageDaySeconds;

// ---- Construction -----------------------------------------------------------

CPlayBackDlg::CPlayBackDlg(QWidget *parent) :
    QDialog(parent),
    m_ui(std::make_unique<Ui_CPlayBackDlg>()),
    m_mainWindow(parent),
    m_dayColours(new uint32_t[kPlaybackPageDaySeconds])
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    // Queued delivery of a signal argument needs its type known to Qt, so both registrations come
    // before any connect.
    RegisterPlaybackMetaTypes();
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    // The array was allocated without values; this gives every second its colour before anything
    // can read it.
    ResetTimerColor();
    m_ui->setupUi(this);
    Ui_CPlayBackDlg &ui = *m_ui;
    CGlobalAppData *app = CGlobalAppData::Instance();
    ui.windowBar->SetButtonEnabled(CWindowBar::Button::Minimise, false);
    ui.windowBar->DressButtons();

    // Also sets m_leftRight, which the edge tests of full screen read later.
    OEMInterFaceTweaks();

    // The parent may be null, as it defaults to nullptr, so m_mainWindow is tested before its
    // geometry is read.
    if (m_mainWindow)
        ui.windowBar->SetNormalGeometry(m_mainWindow->geometry());
    // Qt::Window keeps this a top-level window although it has a parent. Changing the flags hides
    // a widget, which does no harm here because the page is not shown yet.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    // Sets the window title, so it must run before ShowTitle() reads that title.
    translations();
    // The main window's bar: the logo once, the window's title beside it.
    ui.windowBar->ShowTitle(windowTitle());

    const QString oem = CAppSkin::kOemStyleFile;
    // The selector with the object's name keeps the background on this one widget; a bare style
    // sheet would pass down to its children as well.
    ui.left->setStyleSheet(QStringLiteral("QWidget#left{%1}")
                               .arg(app->GetUIStyleSheet(QStringLiteral("MultiView/MAIN_BKGround"), oem)));
    ui.topWiget->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_topWiget"), oem));
    ui.tabWidget_3->setStyleSheet(
        app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_tabWidget"), oem));
    ui.statusBar->setStyleSheet(app->GetUIStyleSheet(QStringLiteral("/MultiView/mainwidget_statusBar"), oem));
    ui.m_disPlayWidget->setStyleSheet(
        QStringLiteral("QWidget#m_disPlayWidget{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_CTGround"), oem)));

    m_toolBox = new CMyToolBox(this);
    m_toolBox->setObjectName(QStringLiteral("m_toolBox"));
    ui.leftLayout->addWidget(m_toolBox);
    m_pSearchResultFrame = new CSearchResultFrame(this);
    m_pSearchResultFrame->setObjectName(QStringLiteral("m_pSearchResultFrame"));
    m_pSearchResultFrame->hide();
    // Made in the tool box that shows them: moved in later, they would be
    // styled again.
    m_devSearch = new CDevRecordSearchWidget(m_toolBox);
    m_localSearch = new CLocalRecordSearchWidget(m_toolBox);
    m_fileOpener = new CLocalFileOpener(this);
    // An empty page whose selection stands for the download list: slot_switPage() shows the queue
    // for a page that is neither of the two searches.
    m_downloadEntry = new QWidget();
    m_downloadEntry->setObjectName(QStringLiteral("m_downloadEntry"));
    m_toolBox->addItem(Tr("Playback.Device record"), m_devSearch, 1);
    m_toolBox->addItem(Tr("Playback.Local record"), m_localSearch, 1);
    m_toolBox->addItem(Tr("Playback.Download list"), m_downloadEntry, 1);
    // Runs before currentItemChanged is connected, so slot_switPage() does not see this choice;
    // the pane view is therefore placed and noted in m_displayed by hand below.
    m_toolBox->setCurrentItem(0);

    m_pViewPane = new CViewPane(this, WND_TYPE_PLAYBACK, kPanes);
    m_pViewPane->setObjectName(QStringLiteral("m_pViewPane"));
    m_pViewPane->SetShowWndNo(kPanes);
    ui.verticalLayout->addWidget(m_pViewPane);
    m_displayed = m_pViewPane;
    // Starts hidden and outside the layout; slot_switPage() puts it there when the download page
    // is chosen.
    m_downloadList = new CDownloadList(this);
    m_downloadList->hide();

    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    const std::pair<QToolButton *, int> tabs[] = {
        {ui.tabpage_Monitor, MAIN_PAGE_MONITOR},         {ui.tabpage_PlayBack, MAIN_PAGE_PLAYBACK},
        {ui.tabpage_PersonnelManage, MAIN_PAGE_USERS},   {ui.tabpage_DevManage, MAIN_PAGE_DEVICES},
        {ui.tabpage_BusinessManage, MAIN_PAGE_BUSINESS}, {ui.tabpage_SystemManage, MAIN_PAGE_SYSTEM}};
    for (const auto &tab : tabs) {
        // The button id is the page number itself, so idClicked hands slot_btnClicked() a
        // MAIN_PAGE value with no lookup.
        m_tabGroup->addButton(tab.first, tab.second);
        // The main window's own rule, so both strips agree.
        tab.first->setVisible(MayOpenMainPage(tab.second));
    }
    ui.tabpage_PlayBack->setCheckable(true);
    ui.tabpage_PlayBack->setChecked(true);

    // Gives the application a window handle for each pane's drawing surface, stored under the
    // pane's number; a pane without a surface is passed over.
    for (int pane = 0; pane < kPanes; ++pane)
        if (QWidget *surface = m_pViewPane->GetHWND(pane))
            app->SetPlaybackWndHwnd(WindowTokens::Register(surface).Handle(), nullptr, pane);
    // The active pane is kept both in the application data and in the view. Both start at pane 0
    // so that they agree; position reports by time are shown for the application's one only.
    app->activePlaybackWnd = 0;
    m_pViewPane->SetActiveWnd(0);

    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    handle->SetPage(this);
    // Kept as a guarded pointer, so the destructor can tell whether the handle still exists
    // without calling Instance().
    m_handle = handle;
    // Pictures downloaded only to be viewed open on the GUI thread. A desktop
    // with no program for them answers at once, and the operator is told.
    QPointer<CPlayBackDlg> self(this);
    // The callback only posts work to the application object. The page may be gone when that work
    // runs, so self is tested there and not here; without the page the picture is not opened and
    // no message is sent.
    CPlaybackHandle::SetPictureOpener([self](const QString &path) {
        QMetaObject::invokeMethod(
            qApp,
            [self, path] {
                if (self && !CSeams::Desktop().Open(path))
                    emit self->sig_Messagebox(Tr("System.Prompt"),
                                              Tr("Playback.The desktop could not open the picture. It is "
                                                 "kept at %1 until this program ends.")
                                                  .arg(path));
            },
            Qt::QueuedConnection);
    });

    // Connected after the first page was chosen, so only later changes of page reach the slot.
    connect(m_toolBox, qOverload<QWidget *>(&CMyToolBox::currentItemChanged), this,
            &CPlayBackDlg::slot_switPage);
    connect(m_pViewPane, &CViewPane::sig_activeWnd, this, &CPlayBackDlg::slot_onActiveWnd);
    connect(m_tabGroup, &QButtonGroup::idClicked, this, &CPlayBackDlg::slot_btnClicked);
    connect(handle, &CPlaybackHandle::sig_activeWnd, this, &CPlayBackDlg::slot_onActiveWnd);
    connect(ui.tabpage_fullScreen, &QToolButton::clicked, this, &CPlayBackDlg::slot_fullScreen);
    connect(ui.windowBar, &CWindowBar::sig_maximise, this, &CPlayBackDlg::on_maxBtn_clicked);
    connect(ui.windowBar, &CWindowBar::sig_minimise, this, &CPlayBackDlg::on_Minibtn_clicked);
    connect(ui.windowBar, &CWindowBar::sig_close, this, &CPlayBackDlg::on_closeBtn_clicked);
    connect(m_pViewPane, &CViewPane::sig_SliderMoved, this, &CPlayBackDlg::slot_SliderMoved);
    connect(m_pViewPane, &CViewPane::sig_VoiceChanged, this, &CPlayBackDlg::slot_VoiceChange);
    connect(m_pViewPane, &CViewPane::sig_OnWndBtnClick, this, &CPlayBackDlg::slot_BtnClicked);
    connect(this, &CPlayBackDlg::sig_wndPose, this, &CPlayBackDlg::slot_SetWndPose);
    // Queued even from the GUI thread: a box must not hold up the query chain.
    connect(this, &CPlayBackDlg::sig_Messagebox, this, &CPlayBackDlg::slot_Messagebox, Qt::QueuedConnection);
    // Device records reach the result table through this signal of the page, while the local
    // search below is connected to the table directly.
    connect(this, &CPlayBackDlg::sig_ShowDevRecords, m_pSearchResultFrame,
            &CSearchResultFrame::slot_InsertRecords);
    connect(this, &CPlayBackDlg::sig_ResetWndBtnStatus, this, &CPlayBackDlg::slot_ResetWndBtnStatus);
    connect(this, &CPlayBackDlg::sig_SetSpeedInfo, this, &CPlayBackDlg::slot_SetSpeedInfo);
    connect(this, &CPlayBackDlg::sig_SetWndBtnStatus, this, &CPlayBackDlg::slot_SetWndBtnStatus);
    connect(this, &CPlayBackDlg::sig_SetWndMessage, this, &CPlayBackDlg::slot_SetWndMessage);
    connect(m_pSearchResultFrame, &CSearchResultFrame::sig_startfilePlayback, this,
            &CPlayBackDlg::slot_StartFilePlayback);
    connect(this, &CPlayBackDlg::sig_ClearSearchResult, m_pSearchResultFrame,
            &CSearchResultFrame::slot_ClearResult);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_ClearResult, this,
            &CPlayBackDlg::sig_ClearSearchResult);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_Searched, m_pSearchResultFrame,
            &CSearchResultFrame::slot_onSearched);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_MultiChecked, m_pSearchResultFrame,
            &CSearchResultFrame::slot_onMultiChecked);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_chanelListChange, m_pSearchResultFrame,
            &CSearchResultFrame::slot_chanelListChange);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_chanelListChange, this,
            &CPlayBackDlg::slot_chanelListChange);
    connect(m_devSearch, &CDevRecordSearchWidget::sig_showSearchResult, this,
            &CPlayBackDlg::slot_ShowSearchResult);
    connect(m_localSearch, &CLocalRecordSearchWidget::sig_ClearResult, this,
            &CPlayBackDlg::sig_ClearSearchResult);
    // Local files have their position polled by the search panel, network playback has it
    // notified; both end in the same slot.
    connect(m_localSearch, &CLocalRecordSearchWidget::sig_setWndPose, this, &CPlayBackDlg::slot_SetWndPose);
    connect(m_localSearch, &CLocalRecordSearchWidget::sig_Searched, m_pSearchResultFrame,
            &CSearchResultFrame::slot_onSearched);
    connect(m_localSearch, &CLocalRecordSearchWidget::sig_InsertRecords, m_pSearchResultFrame,
            &CSearchResultFrame::slot_InsertRecords);
    connect(m_localSearch, &CLocalRecordSearchWidget::sig_showSearchResult, this,
            &CPlayBackDlg::slot_ShowSearchResult);
    connect(m_fileOpener, &CLocalFileOpener::sig_startfilePlayback, this, &CPlayBackDlg::PlayChosenLocalFile);
    connect(m_pViewPane, &CViewPane::sig_TimerSliderdbClicked, this, &CPlayBackDlg::slot_StartTimePlayback);
    connect(m_pViewPane, &CViewPane::sig_TimerSliderReleased, this, &CPlayBackDlg::slot_SeekTimePlayback);
    connect(this, &CPlayBackDlg::sig_FlushDownLoadStatus, this, &CPlayBackDlg::slot_FlushDownLoadStatus);
    // The way back from the result frame: it can ask the device search to show its last result
    // again.
    connect(m_pSearchResultFrame, &CSearchResultFrame::sig_ShowDevQueryResult, m_devSearch,
            &CDevRecordSearchWidget::slot_ShowLastQueryResult);
    // A download that could not start: the box waits for the queue to return.
    connect(m_downloadList, &CDownloadList::sig_downLoadMessage, this,
            [this](int, const QString &text) { emit sig_Messagebox(Tr("System.Prompt"), text); });
    ChangeViewType();
}

CPlayBackDlg::~CPlayBackDlg()
{
    // The opener is held statically and would outlive the page. Work it has already posted is
    // covered by the guarded pointer it captured.
    CPlaybackHandle::SetPictureOpener(nullptr);
    // A handle already gone at shutdown is not made again.
    if (m_handle)
        m_handle->SetPage(nullptr);
    // Created without a parent, hence the explicit delete. Should the tool box own it by now, a
    // deleted child leaves its parent's list, so it is not deleted twice.
    delete m_downloadEntry;
}

void CPlayBackDlg::translations()
{
    Ui_CPlayBackDlg &ui = *m_ui;
    setWindowTitle(Tr("Playback.Playback"));
    ui.tabpage_Monitor->setText(Tr("Playback.Monitor"));
    ui.tabpage_PlayBack->setText(Tr("Playback.Playback"));
    ui.tabpage_PersonnelManage->setText(Tr("Playback.UserManage"));
    ui.tabpage_DevManage->setText(Tr("Playback.DeviceManage"));
    ui.tabpage_BusinessManage->setText(Tr("Playback.Business"));
    ui.tabpage_SystemManage->setText(Tr("Playback.SystemManage"));
    // The label names what the next click does, so it depends on m_fullScreen; SetFullScreen()
    // sets the same two texts.
    ui.tabpage_fullScreen->setText(
        Tr(m_fullScreen ? QT_TR_NOOP("Tab.ExitFullScreen") : QT_TR_NOOP("Tab.FullScreen")));
}

// Applies the skin's sizes and the side on which the search panel stands. A leftRight of 0 keeps
// the columns of the form; any other value exchanges the panel and the display area.
void CPlayBackDlg::OEMInterFaceTweaks()
{
    Ui_CPlayBackDlg &ui = *m_ui;
    CGlobalAppData *app = CGlobalAppData::Instance();
    int left = 0, top = 0, right = 0, bottom = 0, space = 0;
    app->GetMainInterfaceMargins(left, top, right, bottom);
    app->GetMainInterfaceSpace(space);
    const CSkinValues &skin = app->Skin();
    // A width of 0 or less leaves the width from the form untouched.
    if (skin.playbackSideWidth > 0)
        ui.left->setFixedWidth(skin.playbackSideWidth);
    ui.leftLayout->setContentsMargins(skin.playbackSideMargins);
    m_leftRight = skin.leftRight;
    if (m_leftRight == 0) {
        if (app->GetOEMType() == CGlobalAppData::OEM_TARVO)
            ui.windowBar->SetLogoMinimumSize(QSize(465, 40));
        ui.m_gridLayout->setContentsMargins(left, top, right, bottom);
        ui.m_gridLayout->setHorizontalSpacing(space);
        ui.m_gridLayout->setVerticalSpacing(space);
        return;
    }
    // Both widgets leave their cells before either is placed again, so the two columns of row 1
    // can be exchanged without an overlap.
    ui.m_gridLayout->removeWidget(ui.left);
    ui.m_gridLayout->removeWidget(ui.m_disPlayWidget);
    ui.m_gridLayout->addWidget(ui.left, 1, 1);
    ui.m_gridLayout->addWidget(ui.m_disPlayWidget, 1, 0);
    ui.m_gridLayout->setContentsMargins(left, top, right, bottom);
    ui.m_gridLayout->setHorizontalSpacing(space);
    if (app->GetOEMType() == CGlobalAppData::OEM_MIRENU) {
        ui.horizontalLayout_3->removeWidget(ui.tabpage_fullScreen);
        // The index leaves MAIN_PAGE_COUNT items in front of the full-screen button.
        ui.horizontalLayout_3->insertWidget(MAIN_PAGE_COUNT, ui.tabpage_fullScreen);
    }
}

// ---- Window -----------------------------------------------------------------

void CPlayBackDlg::ShowNormalPlayback(QRect geometry, bool fullScreen)
{
    // Set before show(), so the window appears in its place. SetFullScreen(false) keeps this
    // geometry unless the page was still in full screen, when it takes the main window's.
    setGeometry(geometry);
    show();
    SetFullScreen(fullScreen);
    // The strip may still be hidden from an earlier full screen, and the branch that enters full
    // screen does not show it.
    m_ui->topWiget->show();
}

void CPlayBackDlg::SetmaxBtnchecked(bool checked)
{
    m_ui->windowBar->SetButtonChecked(CWindowBar::Button::Maximise, checked);
}

// Enters or leaves full screen. Both ways end in a Qt show call, so this makes a hidden page
// visible too.
void CPlayBackDlg::SetFullScreen(bool full)
{
    Ui_CPlayBackDlg &ui = *m_ui;
    // Without tracking, Qt reports moves only while a button is held, and the hidden strip and
    // side panel could not be called back by touching an edge.
    for (QWidget *w : std::initializer_list<QWidget *>{this, ui.m_disPlayWidget, m_pViewPane, m_downloadList})
        w->setMouseTracking(full);
    ui.tabpage_fullScreen->setChecked(full);
    // In full screen an event of these widgets reaches eventFilter() twice, through its own filter
    // and through the application's; showing or hiding twice changes nothing.
    const std::initializer_list<QWidget *> watched{ui.m_disPlayWidget, ui.topWiget, ui.left, m_downloadList};
    if (full) {
        for (QWidget *w : watched)
            w->installEventFilter(this);
        // Installing the same filter again only moves it to the front, so entering full screen
        // twice does not stack filters.
        qApp->installEventFilter(this);
        showFullScreen();
        m_fullScreen = true;
        ui.tabpage_fullScreen->setText(Tr("Tab.ExitFullScreen"));
        // Only the side panel goes at once; the tab strip stays until the mouse leaves it.
        ui.left->hide();
        return;
    }
    for (QWidget *w : watched)
        w->removeEventFilter(this);
    qApp->removeEventFilter(this);
    // Read before the flag is cleared: a page that was not in full screen must keep the geometry
    // it has.
    const bool leaving = m_fullScreen;
    showNormal();
    // Leaving takes the main window's geometry of this moment.
    if (leaving && m_mainWindow)
        setGeometry(m_mainWindow->geometry());
    m_fullScreen = false;
    ui.tabpage_fullScreen->setText(Tr("Tab.FullScreen"));
    ui.left->show();
    ui.topWiget->show();
}

void CPlayBackDlg::slot_fullScreen(bool full)
{
    // Emitted first, so that a main window which follows at once has its new geometry before
    // SetFullScreen(false) copies it.
    emit sig_mainFullScreen(full);
    SetFullScreen(full);
}

void CPlayBackDlg::on_maxBtn_clicked(bool checked)
{
    m_ui->windowBar->Maximise(checked);
}

void CPlayBackDlg::on_Minibtn_clicked()
{
    m_ui->windowBar->Minimise();
}

void CPlayBackDlg::on_closeBtn_clicked()
{
    // Only hides the window: the object and its panes live on, and no playback is stopped here.
    hide();
}

void CPlayBackDlg::slot_btnClicked(int id)
{
    // A click on the page's own tab changes nothing.
    if (id == MAIN_PAGE_PLAYBACK)
        return;
    hide();
    m_pSearchResultFrame->hide();
    emit sig_changeMainPage(id);
    // The click may have moved the check to another tab; it goes back to Playback so the strip is
    // right when the page is shown again.
    m_ui->tabpage_PlayBack->setChecked(true);
}

void CPlayBackDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_fullScreen) {
        const QPoint at = event->position().toPoint();
        if (at.y() <= 2)
            m_ui->topWiget->show();
        // The panel returns from the edge it stands on. On the right, with a width of 1920, the
        // test is x > 1917, so x 1918 or 1919 brings it out.
        if ((m_leftRight == 0 && at.x() <= 2) || (m_leftRight != 0 && at.x() > width() - 3))
            m_ui->left->show();
    }
    QDialog::mouseMoveEvent(event);
}

bool CPlayBackDlg::eventFilter(QObject *watched, QEvent *event)
{
    Ui_CPlayBackDlg &ui = *m_ui;
    // Hides the strip or side panel once the mouse has left it. Moving onto one of its child
    // buttons is no Leave for the parent, so those stay usable.
    if (event->type() == QEvent::Leave && m_fullScreen) {
        if (watched == ui.topWiget)
            ui.topWiget->hide();
        else if (watched == ui.left)
            ui.left->hide();
    } else if (event->type() == QEvent::MouseMove && m_fullScreen && watched != this) {
        // The panes take their own moves; the page looks at every move over
        // its window while in full screen.
        auto *widget = qobject_cast<QWidget *>(watched);
        // The application filter sees moves in all windows, and for objects that are no widgets.
        // Only moves over this page's own window count, so one over another window cannot bring
        // out the strip.
        if (widget && widget->window() == this) {
            // Each watched widget has its own coordinates, so the global position is mapped to the
            // page before the edge tests of mouseMoveEvent() are repeated.
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            if (at.y() <= 2)
                ui.topWiget->show();
            if ((m_leftRight == 0 && at.x() <= 2) || (m_leftRight != 0 && at.x() > width() - 3))
                ui.left->show();
        }
    }
    // The page only looks on; no event is consumed by the code above, so the panes and buttons
    // still get theirs.
    return QDialog::eventFilter(watched, event);
}

void CPlayBackDlg::slot_switPage(QWidget *page)
{
    Ui_CPlayBackDlg &ui = *m_ui;
    // Takes the old widget out first, so the layout holds one widget at a time. removeWidget()
    // does not delete it, which lets it be added again later.
    if (m_displayed) {
        m_displayed->hide();
        ui.verticalLayout->removeWidget(m_displayed);
    }
    // Both searches share the pane view: going from one to the other hides and re-adds the same
    // widget, then ChangeViewType() runs for the new page.
    if (page == m_devSearch || page == m_localSearch) {
        ui.verticalLayout->addWidget(m_pViewPane);
        m_pViewPane->show();
        m_displayed = m_pViewPane;
        ChangeViewType();
        return;
    }
    ui.verticalLayout->addWidget(m_downloadList);
    m_downloadList->show();
    m_displayed = m_downloadList;
}

void CPlayBackDlg::slot_Messagebox(QString title, QString text)
{
    // The box takes the text first and the title second, the reverse of this slot's order.
    TipsDlg::Warn(this, text, title);
}
