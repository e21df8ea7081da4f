#include "ToolsMoreWidget.h"

#include "BackupControl.h"
#include "DataCenter.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LivePageHost.h"
#include "PageHost.h"
#include "PictureButton.h"
#include "SvacDecodeSet.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The enable byte of the SVAC live-decode settings.
constexpr int kSvacDisplaySwitchOffset = 276;

const char kMoreToolButtonStyle[] =
    "QToolButton{border:1px solid #cccccc;\nborder-radius:3px;\nbackground:qlineargradient(spread:pad, x1:0, y1:0, "
    "x2:0, y2:1,\nstop:0 rgba(250, 250, 250, 255), stop:1 rgba(197, 197, 197, 255));}\n\nQToolButton:pressed{\n"
    "border-style:inset;\nbackground:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1,\nstop:0 rgba(50, 150, "
    "190, 255), stop:1 rgba(40, 90, 150, 255));}";

bool MorePageBackupRunning()
{
    return CGlobalAppData::Instance()->Runtime().backupState.load() == Sys_Runtime_Info::BACKUP_RUNNING;
}

} // namespace

CToolsMoreWidget::CToolsMoreWidget(QWidget *parent, QWidget *mainWindow) : QWidget(parent), m_main(mainWindow)
{
    setObjectName(QStringLiteral("CToolsMoreWidget"));
    resize(241, 130);
    setMinimumHeight(115);
    setWindowTitle(QStringLiteral("Form"));
    layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(30, 20, 171, 99);
    gridLayout = new QGridLayout(layoutWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 6, 0);
    const auto label = [this](const char *name) {
        auto *l = new QLabel(layoutWidget);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto button = [this](const char *name) {
        auto *b = new QToolButton(layoutWidget);
        b->setObjectName(QLatin1String(name));
        b->setStyleSheet(QLatin1String(kMoreToolButtonStyle));
        return b;
    };
    m_lbEMap = label("m_lbEMap");
    m_btnEmap = button("m_btnEmap");
    m_btnEmap->setFixedSize(31, 20);
    m_lbAlarmLink = label("m_lbAlarmLink");
    m_btnAlarm = button("m_btnAlarm");
    m_btnAlarm->setFixedSize(31, 20);
    m_lbRdPlan = label("m_lbRdPlan");
    m_btnStoragePlan = new CPictureButton(layoutWidget);
    m_btnStoragePlan->setObjectName(QStringLiteral("m_btnStoragePlan"));
    m_btnStoragePlan->setFixedSize(31, 17);
    m_btnStoragePlan->setCheckable(true);
    m_btnStoragePlan->setStyleSheet(
        QStringLiteral("QToolButton{\nborder:0px;border-radius:5px;\nwidth:97px; height:27px;\n}\n"));
    m_lbSVAC = label("m_lbSVAC");
    m_btnShowType = button("m_btnShowType");
    m_btnShowType->setMinimumSize(31, 20);
    gridLayout->addWidget(m_lbEMap, 0, 0);
    gridLayout->addWidget(m_btnEmap, 0, 1);
    gridLayout->addWidget(m_lbAlarmLink, 1, 0);
    gridLayout->addWidget(m_btnAlarm, 1, 1);
    gridLayout->addWidget(m_lbRdPlan, 2, 0);
    gridLayout->addWidget(m_btnStoragePlan, 2, 1);
    gridLayout->addWidget(m_lbSVAC, 3, 0);
    gridLayout->addWidget(m_btnShowType, 3, 1);
    translations();

    CDataCenter *store = CDataCenter::Instance();
    m_btnEmap->setEnabled(store->GetPower(RIGHT_EMAP));
    m_btnAlarm->setEnabled(store->GetPower(RIGHT_ALARM_LINK));
    m_btnStoragePlan->setEnabled(store->GetPower(RIGHT_BACKUP));
    m_btnStoragePlan->setChecked(store->m_sysConfig.basic.StartRecordPlan);

    CGlobalAppData *app = CGlobalAppData::Instance();
    if (app->GetOEMType() == CGlobalAppData::OEM_TARVO) {
        setStyleSheet(QStringLiteral("color:rgb(255,255,255);"));
        m_btnStoragePlan->setStyleSheet(
            QStringLiteral("CPictureButton{ border:0px;border-radius:5px;width:97px; height:27px;"
                           "background-image:url(%1);}CPictureButton:checked {background-image:url(%2);}")
                .arg(app->GetIconPath(QStringLiteral("off"), QStringLiteral("MainWnd")),
                     app->GetIconPath(QStringLiteral("on"), QStringLiteral("MainWnd"))));
    } else {
        app->SetBtnPicState(m_btnStoragePlan, QStringLiteral("MainWig_onOFF_Chk"), CAppSkin::kPictureFile);
    }
    const CSkinValues &skin = app->Skin();
    setFixedWidth(skin.mainSideWidth - skin.mainSideMargins.left() - skin.mainSideMargins.right());
    m_btnEmap->setIcon(QIcon(app->GetIconPath(QStringLiteral("map"), QStringLiteral("MainWnd"))));
    m_btnAlarm->setIcon(QIcon(app->GetIconPath(QStringLiteral("alarm"), QStringLiteral("MainWnd"))));

    connect(m_btnEmap, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ShowEmap);
    connect(m_btnAlarm, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ShowAlarmViewPane);
    connect(m_btnStoragePlan, &QToolButton::clicked, this, &CToolsMoreWidget::slot_ChangeStoragePlan);
    if (auto *host = HostOf<IBackupControlHost>(MainWindow()))
        connect(host->BackupEvents(), &CBackupEvents::sig_BackStatusChange, this,
                &CToolsMoreWidget::slot_ChangeBackUpBtn);

    m_lbRdPlan->hide();
    m_btnStoragePlan->hide();
    m_lbSVAC->hide();
    m_btnShowType->hide();
}

QWidget *CToolsMoreWidget::MainWindow() const
{
    return m_main;
}

void CToolsMoreWidget::translations()
{
    m_lbEMap->setText(Tr("Tools.E-Map"));
    m_lbRdPlan->setText(Tr("Tools.TimeRecord"));
    m_lbAlarmLink->setText(Tr("Tools.AlarmLink:"));
    m_lbSVAC->setText(Tr("Tools.ShowType"));
}

void CToolsMoreWidget::slot_ShowEmap()
{
    auto *host = HostOf<ILivePageHost>(MainWindow());
    if (!host || !CDataCenter::Instance()->GetPower(RIGHT_EMAP))
        return;
    host->ShowEmapWindow();
}

void CToolsMoreWidget::slot_ShowAlarmViewPane()
{
    if (!CDataCenter::Instance()->GetPower(RIGHT_ALARM_LINK))
        return;
    emit sig_showAlarmViewPane();
}

void CToolsMoreWidget::slot_ChangeStoragePlan(bool)
{
    auto *host = HostOf<ILivePageHost>(MainWindow());
    if (!host || !CDataCenter::Instance()->GetPower(RIGHT_BACKUP))
        return;
    // The toggle's new state is ignored: the backup state decides.
    switch (CGlobalAppData::Instance()->Runtime().backupState.load()) {
    case Sys_Runtime_Info::BACKUP_STOPPED:
        host->StartBackUpProcess(true);
        break;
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
    m_btnStoragePlan->setChecked(MorePageBackupRunning());
}

void CToolsMoreWidget::RefreshChannelPage(int pane)
{
    m_btnStoragePlan->setChecked(MorePageBackupRunning());
    bool live = false;
    int64_t devId = 0;
    int channel = 0;
    if (CPlayWndInfo *info = CGlobalAppData::Instance()->GetPlayWndInfo(pane)) {
        auto lock = info->Lock();
        live = info->state == CPlayWndInfo::STATE_LIVE;
        devId = info->devId;
        channel = info->channel;
    }
    bool svac = false;
    if (live) {
        __SVACREAL_DECODESET set;
        svac = CDataCenter::Instance()->GetChannelSVACDecodeTye(static_cast<long>(devId), channel, set) == 0 &&
               set.data[kSvacDisplaySwitchOffset] != 0;
    }
    m_btnShowType->setEnabled(svac);
}
