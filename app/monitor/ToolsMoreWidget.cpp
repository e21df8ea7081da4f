/*
 * Fills a small page with buttons whose state comes from user rights, the backup state and the
 * active pane, and turns clicks into calls on the main window. Rights are read once to enable the
 * buttons and again on each click. The backup toggle mirrors the shared runtime state, through a
 * signal and on each pane refresh, and does not keep a state of its own. Requests for the alarm
 * pane leave as a signal, which the enclosing widgets relay.
 */
#include "ToolsMoreWidget.h"

#include "BackupControl.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LivePageHost.h"
#include "PageHost.h"
#include "PictureButton.h"
#include "SvacDecodeSet.h"
#include "ui_ToolsMoreWidget.h"

#include <QLabel>
#include <QToolButton>

namespace {

// The enable byte of the SVAC live-decode settings.
constexpr int kSvacDisplaySwitchOffset = 276;

// Starting and paused both count as not running, so the toggle is checked solely while backup is
// under way.
bool MorePageBackupRunning()
{
    return CGlobalAppData::Instance()->Runtime().backupState.load() == Sys_Runtime_Info::BACKUP_RUNNING;
}

} // namespace

CToolsMoreWidget::CToolsMoreWidget(QWidget *parent, QWidget *mainWindow) :
    QWidget(parent), m_ui(std::make_unique<Ui_CToolsMoreWidget>()), m_main(mainWindow)
{
    m_ui->setupUi(this);
    translations();

    CDataCenter *store = CDataCenter::Instance();
    // These states are set once here. The click slots ask for the right again, so a right
    // withdrawn later still takes effect although the button looks enabled.
    m_ui->m_btnEmap->setEnabled(store->GetPower(RIGHT_EMAP));
    m_ui->m_btnAlarm->setEnabled(store->GetPower(RIGHT_ALARM_LINK));
    m_ui->m_btnStoragePlan->setEnabled(store->GetPower(RIGHT_BACKUP));
    // Starts from the saved setting. RefreshChannelPage and slot_ChangeBackUpBtn later overwrite
    // it with the actual backup state.
    m_ui->m_btnStoragePlan->setChecked(store->m_sysConfig.basic.StartRecordPlan);

    CGlobalAppData *app = CGlobalAppData::Instance();
    // This OEM type gets white text for the whole page and a toggle drawn from the off and on
    // icons through a style sheet. The other types take the toggle's picture from the skin.
    if (app->GetOEMType() == CGlobalAppData::OEM_TARVO) {
        setStyleSheet(QStringLiteral("color:rgb(255,255,255);"));
        m_ui->m_btnStoragePlan->setStyleSheet(
            QStringLiteral("CPictureButton{ border:0px;border-radius:5px;width:97px; height:27px;"
                           "background-image:url(%1);}CPictureButton:checked {background-image:url(%2);}")
                .arg(app->GetIconPath(QStringLiteral("off"), QStringLiteral("MainWnd")),
                     app->GetIconPath(QStringLiteral("on"), QStringLiteral("MainWnd"))));
    } else {
        app->SetBtnPicState(m_ui->m_btnStoragePlan, QStringLiteral("MainWig_onOFF_Chk"),
                            CAppSkin::kPictureFile);
    }
    const CSkinValues &skin = app->Skin();
    // The same sum as in CRTMonitorOption, so the page is exactly as wide as the section around
    // it. The two have to change together.
    setFixedWidth(skin.mainSideWidth - skin.mainSideMargins.left() - skin.mainSideMargins.right());
    m_ui->m_btnEmap->setIcon(QIcon(app->GetIconPath(QStringLiteral("map"), QStringLiteral("MainWnd"))));
    m_ui->m_btnAlarm->setIcon(QIcon(app->GetIconPath(QStringLiteral("alarm"), QStringLiteral("MainWnd"))));

    connect(m_ui->m_btnEmap, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ShowEmap);
    connect(m_ui->m_btnAlarm, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ShowAlarmViewPane);
    connect(m_ui->m_btnStoragePlan, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ChangeStoragePlan);
    // If the main window offers no backup events, the toggle is brought up to date just by
    // RefreshChannelPage.
    if (auto *host = HostOf<IBackupControlHost>(MainWindow()))
        connect(host->BackupEvents(), &CBackupEvents::sig_BackStatusChange, this,
                &CToolsMoreWidget::slot_ChangeBackUpBtn);

    m_ui->m_lbRdPlan->hide();
    m_ui->m_btnStoragePlan->hide();
    m_ui->m_lbSVAC->hide();
    m_ui->m_btnShowType->hide();
}

CToolsMoreWidget::~CToolsMoreWidget() = default;

QWidget *CToolsMoreWidget::MainWindow() const
{
    return m_main;
}

void CToolsMoreWidget::translations()
{
    m_ui->m_lbEMap->setText(Tr("Tools.E-Map"));
    m_ui->m_lbRdPlan->setText(Tr("Tools.TimeRecord"));
    m_ui->m_lbAlarmLink->setText(Tr("Tools.AlarmLink:"));
    m_ui->m_lbSVAC->setText(Tr("Tools.ShowType"));
}

void CToolsMoreWidget::slot_ShowEmap()
{
    // A missing host and a missing right are treated alike: the click does nothing.
    auto *host = HostOf<ILivePageHost>(MainWindow());
    if (!host || !CDataCenter::Instance()->GetPower(RIGHT_EMAP))
        return;
    host->ShowEmapWindow();
}

void CToolsMoreWidget::slot_ShowAlarmViewPane()
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_ALARM_LINK))
        return;
    // Goes out as a signal, not a host call: CToolsWidget passes it on, then CRTMonitorOption.
    emit sig_showAlarmViewPane();
}

void CToolsMoreWidget::slot_ChangeStoragePlan(bool)
{
    auto *host = HostOf<ILivePageHost>(MainWindow());
    if (!host || !CDataCenter::Instance()->GetPower(RIGHT_BACKUP))
        return;
    // The toggle's new state is ignored: the backup state decides.
    switch (CGlobalAppData::Instance()->Runtime().backupState.load()) {
    // From a full stop the backup process itself has to be started.
    case Sys_Runtime_Info::BACKUP_STOPPED:
        host->StartBackUpProcess(true);
        break;
    // Here the process is not started again; what is asked for is the timed recording. A paused
    // recording therefore resumes on the same click that would pause a running one.
    case Sys_Runtime_Info::BACKUP_STARTING:
    case Sys_Runtime_Info::BACKUP_PAUSED:
        host->StartBackUpTimeRecord();
        break;
    case Sys_Runtime_Info::BACKUP_RUNNING:
        host->PauseBackUpTimeRecord();
        break;
    default:
        break;
    }
}

void CToolsMoreWidget::slot_ChangeBackUpBtn()
{
    // Called on each backup status change, which also corrects the toggle when a click did not
    // lead to the state it suggested.
    m_ui->m_btnStoragePlan->setChecked(MorePageBackupRunning());
}

void CToolsMoreWidget::RefreshChannelPage(int pane)
{
    m_ui->m_btnStoragePlan->setChecked(MorePageBackupRunning());
    bool live = false;
    int64_t devId = 0;
    int channel = 0;
    // An unknown pane leaves live false, which disables the SVAC button below. The fields are
    // copied under the pane's lock, and the lock ends with this block, so it is not held during
    // the data centre query.
    if (CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane)) {
        auto lock = info->Lock();
        live = info->state == CPlayWndInfo::STATE_LIVE;
        devId = info->devId;
        channel = info->channel;
    }
    bool svac = false;
    if (live) {
        __SVACREAL_DECODESET set;
        // A result of 0 means the settings were read. The order of the two tests matters: the
        // switch byte is looked at after success, not before.
        svac = CDataCenter::Instance()->GetChannelSVACDecodeTye(static_cast<long>(devId), channel, set) == 0 &&
               set.data[kSvacDisplaySwitchOffset] != 0;
    }
    // Enabled just for a live pane whose channel has the switch byte set; a pane in another state
    // disables it.
    m_ui->m_btnShowType->setEnabled(svac);
}
