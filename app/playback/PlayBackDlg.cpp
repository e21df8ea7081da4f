#include "PlayBackDlg.h"

#include "AppClock.h"
#include "DataCenter.h"
#include "DevRecordSearchWidget.h"
#include "DownItem.h"
#include "DownloadList.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LocalFileOpener.h"
#include "LocalRecordSearchWidget.h"
#include "MyToolBox.h"
#include "PageRights.h"
#include "PlayWndInfo.h"
#include "PlaybackDataCenter.h"
#include "ResultCodes.h"
#include "SafeFileName.h"
#include "Seams.h"
#include "SearchResultFrame.h"
#include "controls/TipsDlg.h"
#include "WindowBar.h"
#include "ui_PlayBackDlg.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kPlaybackRuntimePosition = 3;
constexpr int kPlaybackRuntimeStalled = 7;
constexpr int kPlaybackKindFile = 0;
constexpr int kPlaybackKindTime = 1;
constexpr int kPlayKindFileDownload = 2;
constexpr int kPlayKindTimeDownload = 3;
constexpr int kPlaybackEndPosition = 10000;
constexpr int kPlaybackPanePlaying = 1;
constexpr int kPlaybackPageDaySeconds = CPlayWndInfo::kSecondsPerDay;
constexpr uint8_t kPlaybackNoRecordByte = 0x80;
// Play-SDK types whose streams cannot be clipped.
constexpr uint32_t kPlaybackUnclippableSdkA = 4;
constexpr uint32_t kPlaybackUnclippableSdkB = 9;
constexpr int kPlaybackFileKindSnapshot = 1;
constexpr int kPlaybackFileKindClip = 2;
constexpr int kPlaybackSameNameTries = 10000;

// The run's private folder for device pictures that are only viewed: owner
// only, gone when the program ends.
QString PlaybackViewFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/watchdesk-view-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

// name taken in folder: "_2", "_3" … before the extension.
QString PlaybackUniquePath(const QString &folder, const QString &name)
{
    const QString first = FilePathInside(folder, name);
    if (first.isEmpty() || !QFileInfo::exists(first))
        return first;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int n = 2; n < kPlaybackSameNameTries; ++n) {
        const QString path = FilePathInside(folder, stem + QLatin1Char('_') + QString::number(n) + extension);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

// ---- Construction -----------------------------------------------------------

CPlayBackDlg::CPlayBackDlg(QWidget *parent) :
    QDialog(parent),
    m_ui(std::make_unique<Ui_CPlayBackDlg>()),
    m_mainWindow(parent),
    m_dayColours(new uint32_t[kPlaybackPageDaySeconds])
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    RegisterPlaybackMetaTypes();
    qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
    ResetTimerColor();
    m_ui->setupUi(this);
    Ui_CPlayBackDlg &ui = *m_ui;
    CGlobalAppData *app = CGlobalAppData::Instance();
    ui.windowBar->SetButtonEnabled(CWindowBar::Button::Minimise, false);
    ui.windowBar->DressButtons();

    OEMInterFaceTweaks();

    if (m_mainWindow)
        ui.windowBar->SetNormalGeometry(m_mainWindow->geometry());
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    translations();
    // The main window's bar: the logo once, the window's title beside it.
    ui.windowBar->ShowTitle(windowTitle());

    const QString oem = CAppSkin::kOemStyleFile;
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
    m_downloadEntry = new QWidget();
    m_downloadEntry->setObjectName(QStringLiteral("m_downloadEntry"));
    m_toolBox->addItem(Tr("Playback.Device record"), m_devSearch, 1);
    m_toolBox->addItem(Tr("Playback.Local record"), m_localSearch, 1);
    m_toolBox->addItem(Tr("Playback.Download list"), m_downloadEntry, 1);
    m_toolBox->setCurrentItem(0);

    m_pViewPane = new CViewPane(this, WND_TYPE_PLAYBACK, kPanes);
    m_pViewPane->setObjectName(QStringLiteral("m_pViewPane"));
    m_pViewPane->SetShowWndNo(kPanes);
    ui.verticalLayout->addWidget(m_pViewPane);
    m_displayed = m_pViewPane;
    m_downloadList = new CDownloadList(this);
    m_downloadList->hide();

    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    const std::pair<QToolButton *, int> tabs[] = {
        {ui.tabpage_Monitor, MAIN_PAGE_MONITOR},         {ui.tabpage_PlayBack, MAIN_PAGE_PLAYBACK},
        {ui.tabpage_PersonnelManage, MAIN_PAGE_USERS},   {ui.tabpage_DevManage, MAIN_PAGE_DEVICES},
        {ui.tabpage_BusinessManage, MAIN_PAGE_BUSINESS}, {ui.tabpage_SystemManage, MAIN_PAGE_SYSTEM}};
    for (const auto &tab : tabs) {
        m_tabGroup->addButton(tab.first, tab.second);
        // The main window's own rule, so both strips agree.
        tab.first->setVisible(MayOpenMainPage(tab.second));
    }
    ui.tabpage_PlayBack->setCheckable(true);
    ui.tabpage_PlayBack->setChecked(true);

    for (int pane = 0; pane < kPanes; ++pane)
        if (QWidget *surface = m_pViewPane->GetHWND(pane))
            app->SetPlaybackWndHwnd(surface, nullptr, pane);
    app->activePlaybackWnd = 0;
    m_pViewPane->SetActiveWnd(0);

    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    handle->SetPage(this);
    m_handle = handle;
    // Pictures downloaded only to be viewed open on the GUI thread.
    QPointer<CPlayBackDlg> self(this);
    CPlaybackHandle::SetPictureOpener([self](const QString &path) {
        QMetaObject::invokeMethod(
            qApp,
            [self, path] {
                if (self)
                    CSeams::Desktop().Open(path);
            },
            Qt::QueuedConnection);
    });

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
    connect(m_pSearchResultFrame, &CSearchResultFrame::sig_ShowDevQueryResult, m_devSearch,
            &CDevRecordSearchWidget::slot_ShowLastQueryResult);
    // A download that could not start: the box waits for the queue to return.
    connect(m_downloadList, &CDownloadList::sig_downLoadMessage, this,
            [this](int, const QString &text) { emit sig_Messagebox(Tr("System.Prompt"), text); });
    ChangeViewType();
}

CPlayBackDlg::~CPlayBackDlg()
{
    CPlaybackHandle::SetPictureOpener(nullptr);
    // A handle already gone at shutdown is not made again.
    if (m_handle)
        m_handle->SetPage(nullptr);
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
    ui.tabpage_fullScreen->setText(
        Tr(m_fullScreen ? QT_TR_NOOP("Tab.ExitFullScreen") : QT_TR_NOOP("Tab.FullScreen")));
}

void CPlayBackDlg::OEMInterFaceTweaks()
{
    Ui_CPlayBackDlg &ui = *m_ui;
    CGlobalAppData *app = CGlobalAppData::Instance();
    int left = 0, top = 0, right = 0, bottom = 0, space = 0;
    app->GetMainInterfaceMargins(left, top, right, bottom);
    app->GetMainInterfaceSpace(space);
    const CSkinValues &skin = app->Skin();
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
    ui.m_gridLayout->removeWidget(ui.left);
    ui.m_gridLayout->removeWidget(ui.m_disPlayWidget);
    ui.m_gridLayout->addWidget(ui.left, 1, 1);
    ui.m_gridLayout->addWidget(ui.m_disPlayWidget, 1, 0);
    ui.m_gridLayout->setContentsMargins(left, top, right, bottom);
    ui.m_gridLayout->setHorizontalSpacing(space);
    if (app->GetOEMType() == CGlobalAppData::OEM_MIRENU) {
        ui.horizontalLayout_3->removeWidget(ui.tabpage_fullScreen);
        ui.horizontalLayout_3->insertWidget(MAIN_PAGE_COUNT, ui.tabpage_fullScreen);
    }
}

// ---- Window -----------------------------------------------------------------

void CPlayBackDlg::ShowNormalPlayback(QRect geometry, bool fullScreen)
{
    setGeometry(geometry);
    show();
    SetFullScreen(fullScreen);
    m_ui->topWiget->show();
}

void CPlayBackDlg::SetmaxBtnchecked(bool checked)
{
    m_ui->windowBar->SetButtonChecked(CWindowBar::Button::Maximise, checked);
}

void CPlayBackDlg::SetFullScreen(bool full)
{
    Ui_CPlayBackDlg &ui = *m_ui;
    for (QWidget *w : std::initializer_list<QWidget *>{this, ui.m_disPlayWidget, m_pViewPane, m_downloadList})
        w->setMouseTracking(full);
    ui.tabpage_fullScreen->setChecked(full);
    const std::initializer_list<QWidget *> watched{ui.m_disPlayWidget, ui.topWiget, ui.left, m_downloadList};
    if (full) {
        for (QWidget *w : watched)
            w->installEventFilter(this);
        qApp->installEventFilter(this);
        showFullScreen();
        m_fullScreen = true;
        ui.tabpage_fullScreen->setText(Tr("Tab.ExitFullScreen"));
        ui.left->hide();
        return;
    }
    for (QWidget *w : watched)
        w->removeEventFilter(this);
    qApp->removeEventFilter(this);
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
    hide();
}

void CPlayBackDlg::slot_btnClicked(int id)
{
    if (id == MAIN_PAGE_PLAYBACK)
        return;
    hide();
    m_pSearchResultFrame->hide();
    emit sig_changeMainPage(id);
    m_ui->tabpage_PlayBack->setChecked(true);
}

void CPlayBackDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_fullScreen) {
        const QPoint at = event->position().toPoint();
        if (at.y() <= 2)
            m_ui->topWiget->show();
        if ((m_leftRight == 0 && at.x() <= 2) || (m_leftRight != 0 && at.x() > width() - 3))
            m_ui->left->show();
    }
    QDialog::mouseMoveEvent(event);
}

bool CPlayBackDlg::eventFilter(QObject *watched, QEvent *event)
{
    Ui_CPlayBackDlg &ui = *m_ui;
    if (event->type() == QEvent::Leave && m_fullScreen) {
        if (watched == ui.topWiget)
            ui.topWiget->hide();
        else if (watched == ui.left)
            ui.left->hide();
    } else if (event->type() == QEvent::MouseMove && m_fullScreen && watched != this) {
        // The panes take their own moves; the page looks at every move over
        // its window while in full screen.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            if (at.y() <= 2)
                ui.topWiget->show();
            if ((m_leftRight == 0 && at.x() <= 2) || (m_leftRight != 0 && at.x() > width() - 3))
                ui.left->show();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CPlayBackDlg::slot_switPage(QWidget *page)
{
    Ui_CPlayBackDlg &ui = *m_ui;
    if (m_displayed) {
        m_displayed->hide();
        ui.verticalLayout->removeWidget(m_displayed);
    }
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

void CPlayBackDlg::slot_ShowSearchResult()
{
    m_pSearchResultFrame->show();
    m_pSearchResultFrame->raise();
}

bool CPlayBackDlg::InsertDownItem(_DownItem *item)
{
    return item && m_downloadList->InsertDownInfo(item);
}

// ---- Device changes ---------------------------------------------------------

void CPlayBackDlg::slot_InsertDev(long devId, int kind)
{
    // Any other kind is a device added to the store.
    if (kind == 0)
        InsertDeviceToDevWidget(devId);
    else
        InsertDeviceToLocWidget(devId);
}

void CPlayBackDlg::slot_DelGroupDev(long devId, long groupId, int kinds)
{
    if (kinds & 1)
        DelDeviceFromDevWidget(devId, groupId);
    if (kinds & 2)
        DelDeviceFromLocWidget(devId, groupId);
}

void CPlayBackDlg::InsertDeviceToDevWidget(long devId)
{
    m_devSearch->InsertDevice(devId);
}

void CPlayBackDlg::InsertDeviceToLocWidget(long devId)
{
    m_localSearch->InsertDevice(devId);
}

void CPlayBackDlg::DelDeviceFromDevWidget(long devId, long groupId)
{
    m_devSearch->DelDevice(devId, groupId);
    StopDeviceInPanes(devId);
}

void CPlayBackDlg::DelDeviceFromLocWidget(long devId, long groupId)
{
    m_localSearch->DelDevice(devId, groupId);
}

void CPlayBackDlg::slot_UpDateDevice(long devId)
{
    // An edited device record concerns the local panel only.
    m_localSearch->UpDateDevice(devId);
}

void CPlayBackDlg::StopDeviceInPanes(long devId)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    for (int pane = 0; pane < kPanes; ++pane) {
        const PaneState p = Pane(pane);
        if (p.state != CPlayWndInfo::STATE_DEVICE_PLAYBACK || p.devId != devId)
            continue;
        if (handle->IsMultiPlay()) {
            handle->StopMultiPlay();
            for (int w = 0; w < kPanes; ++w)
                emit sig_ResetWndBtnStatus(w);
            return;
        }
        handle->ClosePlaybackByWnd(pane);
        emit sig_ResetWndBtnStatus(pane);
    }
}

// ---- Panes ------------------------------------------------------------------

CPlayBackDlg::PaneState CPlayBackDlg::Pane(int pane)
{
    PaneState p;
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
    if (!wnd)
        return p;
    auto lock = wnd->Lock();
    p.exists = true;
    p.state = wnd->state;
    p.status = wnd->streamOpen;
    p.byTime = wnd->timePlayback != 0;
    p.devId = wnd->devId;
    p.channel = wnd->channel;
    p.speed = wnd->speed;
    p.playId = wnd->playId;
    p.clip = wnd->recording != 0;
    p.audio = wnd->audioOn != 0;
    p.audioEnabled = wnd->belowBound != 0;
    p.holdPosition = wnd->awaitStart != 0;
    p.hasColours = wnd->secondColors != nullptr;
    return p;
}

void CPlayBackDlg::SetWndBtnStatus(int pane, Btn_type_EX button, int state)
{
    if (pane >= 0 && pane < kPanes)
        m_pViewPane->SetWndBtnState(pane, button, state);
}

void CPlayBackDlg::slot_onActiveWnd(int pane)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    const int previous = app->activePlaybackWnd.load();
    app->activePlaybackWnd = pane;
    if (m_pViewPane->ActiveIndex() != pane && pane >= 0 && pane < kPanes)
        m_pViewPane->SetActiveWnd(pane);
    const PaneState p = Pane(pane);
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (p.exists && p.state == CPlayWndInfo::STATE_IDLE) {
        handle->OpenAudio(pane, false);
        m_pViewPane->ResetWnd(pane);
    } else if (p.exists) {
        if (app->talkDevId.load() == 0) {
            // Only the active pane is heard; each pane keeps its own sound
            // choice, which comes back with it.
            if (previous != pane)
                handle->SilencePanes();
            if (p.audio)
                handle->OpenAudio(pane, true);
        }
        const bool heard = Pane(pane).audio;
        SetWndBtnStatus(pane, BTN_AUDIO, heard ? 1 : 0);
        if (heard)
            m_pViewPane->SetVoiceValue(pane, handle->GetWndVoice(pane));
        if (p.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK && p.hasColours) {
            std::vector<uint32_t> colours(kPlaybackPageDaySeconds);
            bool copied = false;
            if (CPlayWndInfo *wnd = app->GetPlaybackWndInfo(pane)) {
                auto lock = wnd->Lock();
                if (wnd->secondColors) {
                    std::copy(wnd->secondColors.get(), wnd->secondColors.get() + kPlaybackPageDaySeconds,
                              colours.begin());
                    copied = true;
                }
            }
            if (copied)
                m_pViewPane->SetTimerPeriod(colours.data());
        }
        SetWndBtnStatus(pane, BTN_PLAY_PAUSE, p.status != kPlaybackPanePlaying ? 1 : 0);
        SetWndBtnStatus(pane, BTN_RECORD, p.clip ? 1 : 0);
        m_pViewPane->SetToolBtnEnable(true, p.audioEnabled);
        m_pViewPane->SetSpeedInfo(pane, p.speed);
        Series_Play_Info series;
        if (CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(p.playId), series) ==
                0 &&
            (series.devType == kPlaybackUnclippableSdkA || series.devType == kPlaybackUnclippableSdkB))
            SetWndBtnStatus(pane, BTN_RECORD, -1);
    }
    ChangeViewType();
}

void CPlayBackDlg::ChangeViewType()
{
    const PaneState p = Pane(CGlobalAppData::Instance()->activePlaybackWnd.load());
    PlaybackViewType view = PLAYBACK_VIEW_TIMELINE;
    SEARCH_SOURCE source = SEARCH_SOURCE_DEVICE;
    if (!p.exists) {
        view = PLAYBACK_VIEW_TIMELINE;
    } else if (p.state == CPlayWndInfo::STATE_FILE_PLAYBACK) {
        view = PLAYBACK_VIEW_PROGRESS;
    } else if (p.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK) {
        view = p.byTime ? PLAYBACK_VIEW_TIMELINE : PLAYBACK_VIEW_PROGRESS;
    } else if (m_toolBox->currentIndex() == 1) {
        view = PLAYBACK_VIEW_PROGRESS;
        source = SEARCH_SOURCE_LOCAL;
    }
    m_pViewPane->ChangePlaybackViewType(view);
    m_pSearchResultFrame->ChangeSearchSource(source);
}

void CPlayBackDlg::slot_StartTimePlayback()
{
    const int active = CGlobalAppData::Instance()->activePlaybackWnd.load();
    const PaneState p = Pane(active);
    if (!p.exists) {
        emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Please select one Window!"));
        return;
    }
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (handle->IsMultiPlay()) {
        if (InNetworkPlayback(p))
            SeekActiveTimePlayback(active);
        else
            handle->StopMultiPlay();
        return;
    }
    if (InNetworkPlayback(p)) {
        SeekActiveTimePlayback(active);
        return;
    }
    if (m_toolBox->currentIndex() != 0)
        return;
    short hour = 0, minute = 0, second = 0, endHour = 0, endMinute = 0, endSecond = 0;
    m_pViewPane->GetSelectedTime(hour, minute, second, endHour, endMinute, endSecond);
    Time_Play_Info infos[kPanes];
    bool multi = false;
    const int count = m_devSearch->GetTimePlayinfo(infos, hour, minute, second, multi);
    if (count <= 0)
        return;
    if (multi) {
        std::vector<Time_Play_Info> list;
        for (int i = 0; i < std::min(count, kPanes); ++i) {
            CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(i);
            if (!wnd)
                continue;
            {
                auto lock = wnd->Lock();
                infos[i].window = wnd->wndNo;
                infos[i].widget = wnd->widget;
                infos[i].windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
            }
            list.push_back(infos[i]);
        }
        handle->StartNetTimeMultiPlay(list);
    } else {
        CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(active);
        {
            auto lock = wnd->Lock();
            infos[0].window = wnd->wndNo;
            infos[0].widget = wnd->widget;
            infos[0].windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
        }
        handle->StartNetTimePlayback(infos[0], false);
    }
    // The toolbar follows the pane that now plays.
    slot_onActiveWnd(active);
}

void CPlayBackDlg::SeekActiveTimePlayback(int pane)
{
    slot_SeekTimePlayback(pane);
}

void CPlayBackDlg::slot_SeekTimePlayback(int pane)
{
    const PaneState p = Pane(pane);
    if (p.state != CPlayWndInfo::STATE_DEVICE_PLAYBACK)
        return;
    Time_Play_Info info;
    if (CPlaybackDataCenter::Instance()->GetTimePlayInfo(static_cast<uint32_t>(p.playId), info) != 0)
        return;
    short hour = 0, minute = 0, second = 0, endHour = 0, endMinute = 0, endSecond = 0;
    m_pViewPane->GetSelectedTime(hour, minute, second, endHour, endMinute, endSecond);
    const QDate day = QDateTime::fromSecsSinceEpoch(info.end).date();
    info.position = QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
    CPlaybackHandle::Instance()->SeekNetTimePlayback(&info);
}

void CPlayBackDlg::slot_StartFilePlayback(Series_Play_Info_t info)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (handle->IsMultiPlay()) {
        handle->StopMultiPlay();
        for (int pane = 0; pane < kPanes; ++pane)
            emit sig_ResetWndBtnStatus(pane);
    }
    const int active = CGlobalAppData::Instance()->activePlaybackWnd.load();
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(active);
    if (!wnd) {
        emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Please select one Window!"));
        return;
    }
    {
        auto lock = wnd->Lock();
        info.window = wnd->wndNo;
        info.widget = wnd->widget;
        info.windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
    }
    if (info.files.empty())
        return;
    if (info.local == SEARCH_SOURCE_DEVICE) {
        if (info.picture) {
            const QString folder = PlaybackViewFolder();
            if (folder.isEmpty())
                return;
            const QString name =
                QStringLiteral("picture_%1.jpg").arg(CGlobalAppData::Instance()->NewRequestSeq());
            const QByteArray path = FilePathInside(folder, name).toUtf8();
            if (!path.isEmpty())
                handle->StartNetSeriesDownLoad(info, path.constData());
            return;
        }
        handle->StartNetSeriesPlayback(info);
    } else if (info.picture || info.snapshot) {
        const RQ_RECORD_INFO &first = info.files.front();
        const QString path = FixedText::Text(first.fileName);
        CSeams::Desktop().Open(QFileInfo(path).absoluteFilePath());
        return;
    } else {
        handle->StartLocSeriesPlayback(info, true);
    }
    slot_onActiveWnd(active);
}

void CPlayBackDlg::slot_BtnClicked(int pane, Btn_type_EX button)
{
    const PaneState p = Pane(pane);
    if (!p.exists || p.state == CPlayWndInfo::STATE_IDLE)
        m_pViewPane->ResetWnd(pane);
    if (!p.exists)
        return;
    if (button == BTN_OPEN_FILE) {
        if (CPlaybackHandle::Instance()->IsMultiPlay()) {
            emit sig_Messagebox(Tr("System.Prompt"),
                                Tr("Tip.Multiplaying now,please first close multiplay!"));
            return;
        }
        OpenLocalFile(pane);
        return;
    }
    if (p.state != CPlayWndInfo::STATE_DEVICE_PLAYBACK && p.state != CPlayWndInfo::STATE_FILE_PLAYBACK)
        return;
    PaneButton(pane, button);
}

void CPlayBackDlg::OpenLocalFile(int pane)
{
    QWidget *drawing = nullptr;
    uintptr_t windowHandle = 0;
    if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane)) {
        auto lock = wnd->Lock();
        drawing = wnd->widget;
        windowHandle = reinterpret_cast<uintptr_t>(wnd->videoHandle);
    }
    m_fileOpener->ChooseFile(this, pane, drawing, windowHandle);
}

void CPlayBackDlg::PlayChosenLocalFile(Series_Play_Info_t info)
{
    const int pane = info.window;
    CPlaybackHandle::Instance()->StartLocSeriesPlayback(info, true);
    if (pane == CGlobalAppData::Instance()->activePlaybackWnd.load())
        slot_onActiveWnd(pane);
}

void CPlayBackDlg::PaneButton(int pane, Btn_type_EX button)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    const bool multi = handle->IsMultiPlay();
    switch (button) {
    case BTN_CLOSE:
        if (multi) {
            handle->StopMultiPlay();
            for (int w = 0; w < kPanes; ++w)
                emit sig_ResetWndBtnStatus(w);
        } else {
            handle->ClosePlaybackByWnd(pane);
            if (pane >= 0 && pane < kPanes)
                emit sig_ResetWndBtnStatus(pane);
        }
        ChangeViewType();
        break;
    case BTN_RECORD: {
        if (Pane(pane).clip) {
            handle->StartRecord(pane, nullptr, 0, false);
            if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane)) {
                auto lock = wnd->Lock();
                wnd->recording = 0;
            }
            SetWndBtnStatus(pane, BTN_RECORD, 0);
            break;
        }
        const int format = CDataCenter::Instance()->GetSettings().storage.RecordType == 1 ? 1 : 0;
        QString path;
        if (GetFileName(kPlaybackFileKindClip, pane, path, format) &&
            handle->StartRecord(pane, path.toUtf8().constData(), format, true)) {
            if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane)) {
                auto lock = wnd->Lock();
                wnd->recording = 1;
            }
            SetWndBtnStatus(pane, BTN_RECORD, 1);
        } else {
            SetWndBtnStatus(pane, BTN_RECORD, 0);
            TellNotMade(kPlaybackFileKindClip, path);
        }
        break;
    }
    case BTN_CAPTURE: {
        const int format = CDataCenter::Instance()->GetSettings().storage.PicBMP == 0 ? 0 : 1;
        QString path;
        if (!GetFileName(kPlaybackFileKindSnapshot, pane, path, format) ||
            !handle->CapturePicture(pane, path.toUtf8().constData(), format))
            TellNotMade(kPlaybackFileKindSnapshot, path);
        break;
    }
    case BTN_AUDIO: {
        handle->OpenAudio(pane, !Pane(pane).audio);
        const bool on = Pane(pane).audio;
        SetWndBtnStatus(pane, BTN_AUDIO, on ? 1 : 0);
        if (on)
            m_pViewPane->SetVoiceValue(pane, handle->GetWndVoice(pane));
        break;
    }
    case BTN_PLAY_PAUSE:
        if (!multi) {
            SetWndBtnStatus(pane, BTN_PLAY_PAUSE, Pane(pane).status == kPlaybackPanePlaying ? 1 : 0);
            handle->PausePlayback(pane);
            break;
        }
        for (int w = 0; w < kPanes; ++w)
            handle->PausePlayback(w);
        for (int w = 0; w < kPanes; ++w) {
            const PaneState s = Pane(w);
            if (s.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK ||
                s.state == CPlayWndInfo::STATE_FILE_PLAYBACK)
                SetWndBtnStatus(w, BTN_PLAY_PAUSE, s.status != kPlaybackPanePlaying ? 1 : 0);
        }
        break;
    case BTN_FAST:
    case BTN_SLOW: {
        auto step = [&](int w) {
            const bool made = button == BTN_FAST ? handle->QuickPlayback(w) : handle->SlowPlayback(w);
            if (made)
                emit sig_SetSpeedInfo(w, Pane(w).speed);
        };
        if (!multi) {
            step(pane);
            break;
        }
        for (int w = 0; w < kPanes; ++w)
            step(w);
        break;
    }
    default:
        break;
    }
}

void CPlayBackDlg::slot_SliderMoved(int pane, int value)
{
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (!handle->IsMultiPlay()) {
        handle->SeekPlayback(pane, static_cast<unsigned long>(value));
        return;
    }
    for (int w = 0; w < kPanes; ++w)
        handle->SeekPlayback(w, static_cast<unsigned long>(value));
}

void CPlayBackDlg::slot_VoiceChange(int pane, int volume)
{
    CPlaybackHandle::Instance()->SetWndVoice(pane, volume);
}

bool CPlayBackDlg::GetFileName(int kind, int pane, QString &path, int format)
{
    const QString time = CAppClock::Now().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
    if (!wnd)
        return false;
    const PaneState p = Pane(pane);
    const bool local = p.state == CPlayWndInfo::STATE_FILE_PLAYBACK;
    QString name;
    if (!local) {
        auto lock = wnd->Lock();
        if (!wnd->GetPlayDevname(name))
            return false;
    }
    name = SafeFileComponent(name);
    if (!local && name.isEmpty())
        return false;
    const QString folder = FileFolder(kind);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString ch = QString::number(p.channel + 1);
    const QString wndNo = QString::number(pane);
    QString file;
    if (kind == kPlaybackFileKindClip) {
        const QString extension = format == 1 ? QStringLiteral("avi") : QStringLiteral("h264");
        Series_Play_Info series;
        const bool hasSeries =
            CPlaybackDataCenter::Instance()->GetSerielPlayInfo(static_cast<uint32_t>(p.playId), series) == 0;
        const QString sdk = QString::number(series.devType);
        if (local && hasSeries)
            file = QStringLiteral("%1_Local_WndNo_%2_StartTime_%3.%4").arg(sdk, wndNo, time, extension);
        else if (hasSeries)
            file =
                QStringLiteral("%1_Net_%2_%3_%4_StartTime_%5.%6").arg(sdk, name, ch, wndNo, time, extension);
        else if (local)
            file = QStringLiteral("Local_WndNo_%1_StartTime_%2.%3").arg(wndNo, time, extension);
        else
            file = QStringLiteral("Net_%1_%2_%3_StartTime_%4.%5").arg(name, ch, wndNo, time, extension);
    } else {
        const QString extension = format == 0 ? QStringLiteral("jpg") : QStringLiteral("bmp");
        if (local)
            file = QStringLiteral("WndNo_%1CapTime_%2.%3").arg(wndNo, time, extension);
        else
            file = QStringLiteral("%1_%2_%3CapTime_%4.%5").arg(name, ch, wndNo, time, extension);
    }
    const QString unique = PlaybackUniquePath(folder, file);
    if (unique.isEmpty())
        return false;
    path = unique;
    return true;
}

QString CPlayBackDlg::FileFolder(int kind)
{
    storage_config_t storage;
    CDataCenter::Instance()->GetStorageConfig(storage);
    if (kind == kPlaybackFileKindClip)
        return storage.HandleRecordPath;
    if (kind == kPlaybackFileKindSnapshot)
        return storage.PicturePath;
    return QString();
}

void CPlayBackDlg::TellNotMade(int kind, const QString &path)
{
    // The file, or the folder when no name could be made in it.
    const QString where = QDir::toNativeSeparators(path.isEmpty() ? FileFolder(kind) : path);
    const QString text = kind == kPlaybackFileKindClip
        ? Tr("Playback.No clip was recorded: %1 cannot be written.").arg(where)
        : Tr("Playback.No snapshot was saved: %1 cannot be written.").arg(where);
    slot_Messagebox(Tr("System.Prompt"), text);
}

// ---- GUI ends of the page's signals -----------------------------------------

void CPlayBackDlg::slot_SetWndPose(int pane, ulong value, bool byTime)
{
    SetWndSliderPose(pane, value, byTime);
}

void CPlayBackDlg::SetWndSliderPose(int pane, unsigned long value, bool byTime)
{
    if (byTime) {
        const QTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(value)).time();
        short hour = static_cast<short>(at.hour());
        short minute = static_cast<short>(at.minute());
        short second = static_cast<short>(at.second());
        m_pViewPane->SetTimerSliderPose(hour, minute, second);
        return;
    }
    m_pViewPane->SetProgressValue(pane, static_cast<int>(value));
}

void CPlayBackDlg::slot_Messagebox(QString title, QString text)
{
    TipsDlg::Warn(this, text, title);
}

void CPlayBackDlg::slot_ResetWndBtnStatus(int pane)
{
    m_pViewPane->ResetWnd(pane);
    if (pane == CGlobalAppData::Instance()->activePlaybackWnd.load())
        ChangeViewType();
}

void CPlayBackDlg::slot_SetSpeedInfo(int pane, int code)
{
    m_pViewPane->SetSpeedInfo(pane, code);
}

void CPlayBackDlg::slot_SetWndBtnStatus(int pane, Btn_type_EX button, int state)
{
    SetWndBtnStatus(pane, button, state);
}

void CPlayBackDlg::slot_SetWndMessage(int pane, QString text)
{
    m_pViewPane->SetMessage(pane, text);
}

void CPlayBackDlg::slot_FlushDownLoadStatus(ulong playId, int status, QString text)
{
    m_downloadList->FlushDownloadStatus(static_cast<unsigned int>(playId), status, text);
}

// ---- Answers and notifications ----------------------------------------------

void CPlayBackDlg::PostToGui(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// The answers and reports are read here once; what they change is changed
// on the GUI thread, from copies.
void CPlayBackDlg::OnLogicMsgAck(Inner_Msg &request, Inner_Msg &response)
{
    const auto playId = static_cast<uint32_t>(request.channel);
    switch (request.type) {
    case MSG_QUERY_RECORD:
        PostToGui([this, request, response] { OnQueryRecordResponse(request, response); });
        return;
    case MSG_SEEK_PLAYBACK: {
        if (response.result != 0)
            return;
        // A time seek names no pane when both its pane fields are 0.
        const bool paneOfPlayId =
            request.param == kPlaybackKindTime && request.value2 == 0 && request.param3 == 0;
        const int first = static_cast<int>(request.value2);
        const int second = request.param3;
        PostToGui([this, playId, paneOfPlayId, first, second] {
            OnSeekAnswer(playId, paneOfPlayId, first, second);
        });
        return;
    }
    case MSG_START_PLAYBACK:
    case MSG_STOP_PLAYBACK: {
        const bool downloadStopped = request.type == MSG_STOP_PLAYBACK &&
            (request.param == kPlayKindFileDownload || request.param == kPlayKindTimeDownload);
        PostToGui([this, request, response, playId, downloadStopped]() mutable {
            CPlaybackHandle::Instance()->OnLogicMsgAck(request, response);
            // Once a download's stop is answered its file is closed.
            if (downloadStopped)
                m_downloadList->OnStopAnswered(playId);
        });
        return;
    }
    default:
        return;
    }
}

void CPlayBackDlg::OnLogicMsgNotify(Inner_Msg &msg)
{
    if (msg.type != MSG_PLAYBACK_RUNTIME)
        return;
    PostToGui([this, msg]() mutable {
        const auto playId = static_cast<uint32_t>(msg.devId);
        CPlaybackHandle *handle = CPlaybackHandle::Instance();
        if (msg.channel == kPlaybackRuntimePosition) {
            OnPlayPoseNotify(msg);
        } else if (msg.channel == kPlaybackRuntimeStalled) {
            CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
            Series_Play_Info series;
            Time_Play_Info time;
            if (msg.param == kPlaybackKindFile && store->GetSerielPlayInfo(playId, series) == 0) {
                handle->StopNetPlaybackSeries(playId, true, -1, 0, false);
            } else if (msg.param == kPlaybackKindTime && store->GetTimePlayInfo(playId, time) == 0) {
                handle->StopNetTimePlayback(playId, 0, false);
            } else if (msg.param == kPlayKindFileDownload && store->GetSerielPlayInfo(playId, series) == 0) {
                FlushDownLoadStatus(playId, 4, ConvertPlaybackNotify());
                handle->StopNetSeriesDownLoad(playId);
            } else if (msg.param == kPlayKindTimeDownload && store->GetTimePlayInfo(playId, time) == 0) {
                FlushDownLoadStatus(playId, 4, ConvertPlaybackNotify());
                // Stopped as well, so that its channel is free again.
                handle->StopNetTimeDownLoad(playId);
            }
        }
        handle->OnLogicMsgNotify(msg);
    });
}

void CPlayBackDlg::SetWndMessage(int pane, const QString &text)
{
    const QString textCopy = text;
    PostToGui([this, pane, textCopy] {
        const PaneState p = Pane(pane);
        if (!p.exists)
            return;
        emit sig_SetWndMessage(pane, p.state != CPlayWndInfo::STATE_IDLE ? textCopy : QString());
    });
}

void CPlayBackDlg::FlushDownLoadStatus(unsigned long playId, int status, const QString &text)
{
    const QString textCopy = text;
    PostToGui([this, playId, status, textCopy] { emit sig_FlushDownLoadStatus(playId, status, textCopy); });
}

void CPlayBackDlg::ResetWndBtnStatus(int pane)
{
    if (pane < 0 || pane >= kPanes)
        return;
    PostToGui([this, pane] { emit sig_ResetWndBtnStatus(pane); });
}

void CPlayBackDlg::OnSeekAnswer(uint32_t playId, bool paneOfPlayId, int first, int second)
{
    if (paneOfPlayId) {
        Time_Play_Info info;
        first = CPlaybackDataCenter::Instance()->GetTimePlayInfo(playId, info) == 0 ? info.window : -1;
        second = -1;
    }
    for (int pane : {first, second}) {
        CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(pane);
        if (!wnd || pane < 0 || pane >= kPanes)
            continue;
        {
            auto lock = wnd->Lock();
            if (wnd->playId != static_cast<int64_t>(playId))
                continue;
            wnd->speed = CPlayWndInfo::kNormalSpeed;
            if (pane == first) {
                wnd->streamOpen = kPlaybackPanePlaying;
                wnd->awaitStart = 0;
            }
        }
        emit sig_SetSpeedInfo(pane, CPlayWndInfo::kNormalSpeed);
        if (pane == first)
            emit sig_SetWndBtnStatus(pane, BTN_PLAY_PAUSE, 0);
    }
}

void CPlayBackDlg::OnPlayPoseNotify(const Inner_Msg &msg)
{
    const auto playId = static_cast<uint32_t>(msg.devId);
    const int64_t value = msg.value;
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    CPlaybackHandle *handle = CPlaybackHandle::Instance();
    if (msg.param == kPlaybackKindFile) {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(playId, info) != 0)
            return;
        const PaneState p = Pane(info.window);
        if (!p.exists || p.playId != playId)
            return;
        if (value != kPlaybackEndPosition) {
            emit sig_wndPose(info.window, static_cast<ulong>(value), false);
            return;
        }
        const bool last = static_cast<size_t>(info.currentFile) + 1 >= info.files.size();
        handle->StopNetPlaybackSeries(playId, last, -1, 0, false);
        if (last)
            emit sig_ResetWndBtnStatus(info.window);
    } else if (msg.param == kPlaybackKindTime) {
        Time_Play_Info info;
        if (store->GetTimePlayInfo(playId, info) != 0)
            return;
        const PaneState p = Pane(info.window);
        if (!p.exists || p.playId != playId)
            return;
        if (info.window == CGlobalAppData::Instance()->activePlaybackWnd.load() && !p.holdPosition)
            emit sig_wndPose(info.window, static_cast<ulong>(value), true);
        if (value >= info.end)
            handle->StopNetTimePlayback(playId, 0, false);
    } else if (msg.param == kPlayKindFileDownload) {
        Series_Play_Info info;
        if (store->GetSerielPlayInfo(playId, info) != 0)
            return;
        if (!info.picture)
            m_downloadList->SendDownPoseSignal(playId, static_cast<int>(value));
        else if (value == kPlaybackEndPosition)
            handle->StopNetSeriesDownLoad(playId);
    } else if (msg.param == kPlayKindTimeDownload) {
        m_downloadList->SendDownPoseSignal(playId, static_cast<int>(value));
    }
}

void CPlayBackDlg::OnQueryRecordResponse(const Inner_Msg &request, const Inner_Msg &response)
{
    const auto queryId = static_cast<uint32_t>(request.channel);
    CPlaybackDataCenter *store = CPlaybackDataCenter::Instance();
    RQ_QUERY_RECORD query;
    if (store->GetQueryInfo(queryId, query) != 0) {
        m_devSearch->OnQueryNextRecord();
        return;
    }
    m_answeredDevId = static_cast<int64_t>(query.deviceId);
    m_answeredChannel = query.channel;
    if (queryId != m_devSearch->LastQueryId()) {
        // A newer search replaced this one.
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
        m_devSearch->EnableSearchBtn(true);
        return;
    }
    RQ_Record_Result_Info result;
    if (response.result != 0) {
        emit sig_Messagebox(Tr("System.Prompt"), Tr("Tip.Query Failed"));
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
    } else if (store->GetQueryRecordResult(queryId, result) != 0) {
        store->EraseQueryInfo(queryId);
        store->EraseQueryRecordResult(queryId);
    } else if (result.count > 0 && result.records && !result.records->empty()) {
        if (queryId == m_devSearch->GetQueryID(0, false))
            ShowRecords(result);
    } else {
        emit sig_ClearSearchResult();
        ResetTimerColor();
        m_pViewPane->SetTimerPeriod(m_dayColours.get());
        emit sig_Messagebox(Tr("System.Prompt"),
                            Tr(query.snapshots ? QT_TR_NOOP("Tip.No Picture") : QT_TR_NOOP("Tip.No record")));
    }
    m_devSearch->OnQueryNextRecord();
}

void CPlayBackDlg::ResetTimerColor()
{
    std::memset(m_dayColours.get(), kPlaybackNoRecordByte, sizeof(uint32_t) * kPlaybackPageDaySeconds);
}

void CPlayBackDlg::ShowRecords(const RQ_Record_Result_Info &result)
{
    emit sig_ShowDevRecords(result);
    const int active = CGlobalAppData::Instance()->activePlaybackWnd.load();
    const PaneState p = Pane(active);
    if (p.state == CPlayWndInfo::STATE_DEVICE_PLAYBACK && p.byTime) {
        if (p.devId != m_answeredDevId || p.channel != m_answeredChannel)
            return;
        ResetTimerColor();
        CPlaybackHandle::AssemblColor(m_dayColours.get(), result);
        if (CPlayWndInfo *wnd = CGlobalAppData::Instance()->GetPlaybackWndInfo(active)) {
            auto lock = wnd->Lock();
            wnd->SetTimePeriod(m_dayColours.get());
        }
        m_pViewPane->SetTimerPeriod(m_dayColours.get());
        return;
    }
    ResetTimerColor();
    CPlaybackHandle::AssemblColor(m_dayColours.get(), result);
    m_pViewPane->SetTimerPeriod(m_dayColours.get());
}

void CPlayBackDlg::slot_chanelListChange(long, int, QDateTime, QDateTime, int queryId)
{
    RQ_Record_Result_Info result;
    if (CPlaybackDataCenter::Instance()->GetQueryRecordResult(static_cast<uint32_t>(queryId), result) != 0)
        result = RQ_Record_Result_Info();
    ShowRecords(result);
}
