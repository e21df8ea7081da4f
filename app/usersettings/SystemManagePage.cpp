/*
 * Fills a settings form from the shared SYSTEM_CONFIG record and turns the form back into such a
 * record when the user presses OK. Building the page fills the language list, texts and styles;
 * showing it copies the record into the controls. On OK the controls are gathered into m_pending,
 * compared with the stored record to set the change flags, and handed to the store in one call.
 * Those flags then decide which restart questions appear, so the comparison has to run before the
 * store takes the new values. Controls that are hidden still carry values in both directions, and
 * the size of the recording volume bounds the free-space limit.
 */
#include "SystemManagePage.h"

#include "ui_SystemManagePage.h"

#include "BackupControl.h"
#include "DataCenter.h"
#include "DialogFolders.h"
#include "DiskPaths.h"
#include "EladticTitle.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PageHost.h"
#include "PictureButton.h"
#include "Seams.h"
#include "controls/TipsDlg.h"
#include "UserSettingsHost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The limit box counts GiB; the store keeps MiB.
constexpr int kSysMiBPerGiB = 1024;

// This text is also the form applySettings compares with, so an untouched field equals its stored
// server exactly. An empty host with port 0 gives ":0", not an empty text.
QString SysServerText(const QString &host, int port)
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// Splits "server:port" at the first ':'; a text without one after its first
// character gives an empty server and port 0.
void SysSplitServer(const QString &text, QString &host, int32_t &port)
{
    QString first;
    QString second;
    // A non-zero result means no usable ':' was found. For "host:7000" the parts are "host" and
    // "7000"; a second part that is no number makes toInt() give port 0.
    if (CGlobalAppData::ParaseQString(text, first, second) != 0) {
        host.clear();
        port = 0;
        return;
    }
    host = first;
    port = second.toInt();
}

// The weekday buttons, Monday (bit 1) to Sunday (bit 7).
std::array<QToolButton *, 7> SysWeekdays(const Ui_CSystemManagePage &ui)
{
    // The order fixes the bit of each day: the callers use index + 1, so Wednesday at index 2 is
    // bit 3. Reordering this list would change the meaning of stored settings.
    return {ui.m_btnMonday, ui.m_btnTuesday, ui.m_btnWednesday, ui.m_btnThursday,
            ui.m_btnFriday, ui.m_btnSaturday, ui.m_btnSunday};
}

// The nearest folder of path that exists: a recording folder is made at its
// first use, and its volume is the one of the folder it will be made in.
QString SysExistingAncestor(const QString &path)
{
    // An empty text names no folder; without this return the walk below could end at the program's
    // working folder and report its volume.
    if (path.isEmpty())
        return QString();
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Climbs one level at a time: for /data/rec/today with only /data present it tries today, then
    // rec, and returns /data. A path that names a file also moves on to its folder.
    while (!QFileInfo(current).isDir()) {
        const QString parent = QFileInfo(current).path();
        // A root is its own parent, so a root that is no readable folder, such as a drive that is
        // not there, ends the loop here instead of repeating for ever.
        if (parent == current)
            return QString();
        current = parent;
    }
    return current;
}

} // namespace

CSystemManagePage::CSystemManagePage(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_CSystemManagePage>())
{
    // The form must exist before anything below touches its widgets. The slots named
    // on_<widget>_<signal> follow Qt's connect-by-name scheme, which setupUi runs, so they have no
    // connect() call here; renaming such a widget or slot breaks the link without a compile error.
    m_ui->setupUi(this);
    Ui_CSystemManagePage &ui = *m_ui;

    // Radio buttons under one parent exclude each other by default. A group for each pair keeps
    // the picture format choice from clearing the record format choice.
    m_picTypeGroup = new QButtonGroup(this);
    m_picTypeGroup->addButton(ui.m_radioJPEG);
    m_picTypeGroup->addButton(ui.m_radioBMP);
    m_recordTypeGroup = new QButtonGroup(this);
    m_recordTypeGroup->addButton(ui.m_radioavi);
    m_recordTypeGroup->addButton(ui.m_radioh264);

    setupUI();

    CGlobalAppData *app = CGlobalAppData::Instance();
    // The casts give the braced list a single element type, which the loop needs to deduce it. A
    // widget hidden explicitly stays hidden when its section is opened again. The alarm sound and
    // window count inputs are still filled by initSettings and read by applySettings, so OK hands
    // their stored values back.
    for (QWidget *w : {static_cast<QWidget *>(ui.m_lbTotalSpace), static_cast<QWidget *>(ui.m_ckbAlarmSound),
                       static_cast<QWidget *>(ui.m_lbSoundPath), static_cast<QWidget *>(ui.m_leAlarmSoundPath),
                       static_cast<QWidget *>(ui.m_lbDlgWndCount), static_cast<QWidget *>(ui.m_spbDlgWndCount),
                       static_cast<QWidget *>(ui.m_sound_preview), static_cast<QWidget *>(ui.m_lbPicName),
                       static_cast<QWidget *>(ui.m_edPicName), static_cast<QWidget *>(ui.m_grbUserConf)})
        w->hide();
    ui.m_widgetPanel->setStyleSheet(
        QStringLiteral("QWidget#m_widgetPanel{border:1px solid %1; %2}")
            .arg(app->Skin().borderColorText,
                 app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), CAppSkin::kOemStyleFile)));
    setStyleSheet(QStringLiteral("QWidget#maintenance{%1}")
                      .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TAIL_BKGround"),
                                                CAppSkin::kOemStyleFile)));

    ui.m_ckbCover->hide();
    // The server fields start locked; SysToggleServerField unlocks them through their buttons. The
    // key field is masked as well, and stays masked while it is edited.
    ui.m_leARSPAddr->setReadOnly(true);
    ui.m_leVVP2PServerAddr->setReadOnly(true);
    ui.m_leVVP2Pkey->setReadOnly(true);
    ui.m_leVVP2Pkey->setEchoMode(QLineEdit::Password);
    for (QWidget *w : {static_cast<QWidget *>(ui.m_lbVVP2PServerAddr), static_cast<QWidget *>(ui.m_leVVP2PServerAddr),
                       static_cast<QWidget *>(ui.m_btnVVAddrChange), static_cast<QWidget *>(ui.m_lbVVP2PServerKey),
                       static_cast<QWidget *>(ui.m_leVVP2Pkey), static_cast<QWidget *>(ui.m_btnVVKey)})
        w->hide();

    const QString pictures = CAppSkin::kPictureFile;
    for (CPictureButton *b : {ui.m_sound_preview, ui.toolButton_18, ui.toolButton_20})
        app->SetBtnPicState(b, QStringLiteral("UIInside_Operate_MiniChk"), pictures);
    for (QToolButton *b : {ui.m_btnOK, ui.m_btnRestart}) {
        int width = 0;
        int height = 0;
        b->setStyleSheet(app->GetBtnPicStyleSheet(QStringLiteral("MainWig_Operate_Btn"), width, height, false, false,
                                                  pictures));
        // Both sizes start at 0 and are taken only if the call filled them in; fixing a button to
        // 0 by 0 would make it vanish.
        if (width > 0 && height > 0)
            b->setFixedSize(width, height);
    }
    for (QToolButton *b : SysWeekdays(ui)) {
        int width = 0;
        int height = 0;
        b->setStyleSheet(app->GetBtnPicStyleSheet(QStringLiteral("Weeday_chk"), width, height, true, false, pictures));
        if (width > 0 && height > 0)
            b->setFixedSize(width, height);
    }
    // The panels' small buttons: pictures from the skin's buttons folder
    // when it has them, a plain rounded border otherwise.
    const QString buttons = app->ButtonsDir();
    auto picture = [&buttons](const char *name) {
        const QString path = buttons + QLatin1Char('/') + QLatin1String(name);
        return QFileInfo::exists(path) ? QStringLiteral("background-image:url(%1);").arg(path) : QString();
    };
    // The three-argument arg() fills all places in one pass, so a percent sign followed by a digit
    // in the folder's path is not mistaken for a later place.
    const QString panelButtons =
        QStringLiteral("QToolButton{border:1px solid #cccccc;border-radius:3px;%1}"
                       "QToolButton:hover{color:white;%2}QToolButton:disabled{color:white;%3}")
            .arg(picture("sys_minibtn_norm.png"), picture("sys_minibtn_press.png"), picture("sys_minibtn_disable.png"));
    ui.m_basicConfPanel->setStyleSheet(panelButtons);
    ui.m_recordConfPanel->setStyleSheet(panelButtons + QStringLiteral("QTabBar{background:black;}"));
    const QString plainButtons = QStringLiteral("QToolButton{border:1px solid #cccccc;border-radius:3px;}");
    ui.m_sound_preview->setStyleSheet(plainButtons);
    ui.m_otherConfPanel->setStyleSheet(plainButtons);

    // Only the manager changes what every operator shares.
    if (!CDataCenter::Instance()->IsManagerUser()) {
        // The server fields need no entry here: they are read-only, and the buttons that unlock
        // them are disabled.
        for (QWidget *w : {static_cast<QWidget *>(ui.m_cmblanguage), static_cast<QWidget *>(ui.m_ckbAutoStart),
                           static_cast<QWidget *>(ui.m_ckAutoLogin), static_cast<QWidget *>(ui.m_btnChange),
                           static_cast<QWidget *>(ui.m_btnVVAddrChange), static_cast<QWidget *>(ui.m_btnVVKey),
                           static_cast<QWidget *>(ui.m_radioavi), static_cast<QWidget *>(ui.m_radioh264)})
            w->setEnabled(false);
    }

    ConnectToHost<IBackupControlHost>(this, &CSystemManagePage::sig_sendBackProgressInfo, parent,
                                      &IBackupControlHost::slot_SendBackUpProgress);
    connect(ui.m_btnChange, &QToolButton::clicked, this, &CSystemManagePage::slot_OnBtnChangeArsp);
    connect(ui.m_btnVVAddrChange, &QToolButton::clicked, this, &CSystemManagePage::slot_OnVVP2PServerAddrChanged);
    connect(ui.m_btnVVKey, &QToolButton::clicked, this, &CSystemManagePage::slot_OnVVP2PKeyChanged);
    // clicked comes only from the user, not from setChecked(), so a refill does not run this slot;
    // initSettings sets the enabled states itself.
    connect(ui.m_ckbCheckTime, &QCheckBox::clicked, this, &CSystemManagePage::slot_OnSetCheckTimeEnable);
}

// Defined here because the header only declares Ui_CSystemManagePage, and the unique_ptr needs the
// complete type to delete it.
CSystemManagePage::~CSystemManagePage() = default;

void CSystemManagePage::setupUI()
{
    Ui_CSystemManagePage &ui = *m_ui;
    for (QBoxLayout *layout : {static_cast<QBoxLayout *>(ui.m_timePanelLayout),
                               static_cast<QBoxLayout *>(ui.horizontalLayout_4),
                               static_cast<QBoxLayout *>(ui.logLayout)})
        layout->setAlignment(Qt::AlignLeft);
    ui.m_recordLayout->setAlignment(Qt::AlignTop);
    ui.m_panelLayout->setAlignment(Qt::AlignTop);

    CInitLanguage *language = CInitLanguage::Instance();
    // The list has no count: the first index that yields an empty name ends it. The name is
    // declared inside the loop so that each call starts from an empty one.
    for (int index = 0;; ++index) {
        QString name;
        language->GetLanguageName(name, index);
        if (name.isEmpty())
            break;
        // The item shows the translated name but keeps the raw name as its data. The raw name is
        // what the record stores and what findData() looks for, so the choice does not depend on
        // the display language.
        ui.m_cmblanguage->addItem(QIcon(), language->ConvertString(name), QVariant(name));
    }

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    m_scrollArea->installEventFilter(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea{border-style:none;background:transparent;}"));
    // The scroll area takes ownership of the panel and moves it out of its place in the form, so
    // the scroll area is then inserted at the top of the page's layout in its stead.
    m_scrollArea->setWidget(ui.m_widgetPanel);
    ui.m_sysLayout->insertWidget(0, m_scrollArea);

    for (CEladticTitle *title :
         {ui.m_lbBaseConf, ui.m_lbAlarmConf, ui.m_lbRecordConf, ui.m_lbTimeCheckConf, ui.m_lbOtherConf})
        title->setChecked(true);
    for (QWidget *panel : {static_cast<QWidget *>(ui.m_basicConfPanel), static_cast<QWidget *>(ui.m_alarmConfPanel),
                           static_cast<QWidget *>(ui.m_recordConfPanel), static_cast<QWidget *>(ui.m_otherConfPanel),
                           static_cast<QWidget *>(ui.m_timeCheckConfPanel)})
        panel->installEventFilter(this);

    translations();

    const QString stored = CDataCenter::Instance()->m_sysConfig.basic.Language;
    // A stored language that is not in the list gives -1. The combo box then keeps its selection,
    // and that index becomes the baseline for detecting a change.
    const int match = ui.m_cmblanguage->findData(QVariant(stored));
    if (match >= 0) {
        ui.m_cmblanguage->setCurrentIndex(match);
        m_langIndex = match;
    } else {
        m_langIndex = ui.m_cmblanguage->currentIndex();
    }
    // Filling and selecting above move the current index and so can run the index slot, which sets
    // this flag: the first item added makes the index 0 while m_langIndex is still -1. Clearing it
    // last leaves only the user's own changes to count.
    m_bLangChanged = false;

    ui.m_lbARSPAddr->hide();
    ui.m_leARSPAddr->hide();
    ui.m_btnChange->hide();

    // Connected after the titles were checked, so that first setChecked() does not reach the
    // panels; from here on each title shows or hides its own section.
    connect(ui.m_lbBaseConf, &CEladticTitle::checked, ui.m_basicConfPanel, &QWidget::setVisible);
    connect(ui.m_lbAlarmConf, &CEladticTitle::checked, ui.m_alarmConfPanel, &QWidget::setVisible);
    connect(ui.m_lbRecordConf, &CEladticTitle::checked, ui.m_recordConfPanel, &QWidget::setVisible);
    connect(ui.m_lbOtherConf, &CEladticTitle::checked, ui.m_otherConfPanel, &QWidget::setVisible);
    connect(ui.m_lbTimeCheckConf, &CEladticTitle::checked, ui.m_timeCheckConfPanel, &QWidget::setVisible);
}

// Sets the form's fixed texts by key. The language names come from setupUI and the total space
// label from CheckCapacity, so neither is renewed here.
void CSystemManagePage::translations()
{
    Ui_CSystemManagePage &ui = *m_ui;
    ui.m_lbBaseConf->setTitle(Tr("Sys.Basic Setting"));
    ui.m_lbAlarmConf->setTitle(Tr("Sys.Alarm Setting"));
    ui.m_lbRecordConf->setTitle(Tr("Sys.Record Store"));
    ui.m_lbTimeCheckConf->setTitle(Tr("Sys.Time Checking"));
    ui.m_lbOtherConf->setTitle(Tr("Sys.Other Options"));
    ui.m_lbLanguage->setText(Tr("Sys.Language:"));
    ui.m_ckbAutoStart->setText(Tr("Sys.Start with the OS"));
    ui.m_ckAutoLogin->setText(Tr("Sys.AutoLogin"));
    ui.m_ckbRecordePlan->setText(Tr("Sys.Start the time record"));
    ui.m_ckbRecoveryPreview->setText(Tr("Sys.Restore the preview"));
    ui.m_lbARSPAddr->setText(Tr("Sys.ARSP Server address"));
    ui.m_lbVVP2PServerAddr->setText(Tr("Sys.VV Server address"));
    ui.m_lbVVP2PServerKey->setText(Tr("Sys.VV Server key"));
    const QString change = Tr("Sys.Change");
    ui.m_btnChange->setText(change);
    ui.m_btnVVAddrChange->setText(change);
    ui.m_btnVVKey->setText(change);
    ui.m_ckbAlarmSound->setText(Tr("Sys.AlarmSoundEnable"));
    ui.m_lbSoundPath->setText(Tr("Sys.SoundPath:"));
    ui.m_ckbAlarmDialog->setText(Tr("Sys.Pop the alarm dialog"));
    ui.m_lbDlgWndCount->setText(Tr("Sys.Split-screen:"));
    ui.m_ckbAcceptAll->setText(Tr("Sys.Accept undeployed alarm"));
    ui.m_ckEmap->setText(Tr("Sys.Pop EmapDialog"));
    ui.m_ckbCheckTime->setText(Tr("Sys.CheckTimeEnable"));
    ui.m_lbTime->setText(Tr("Sys.TimeToCheck:"));
    ui.m_btnMonday->setText(Tr("Sys.Mon."));
    ui.m_btnTuesday->setText(Tr("Sys.Tue."));
    ui.m_btnWednesday->setText(Tr("Sys.Wed."));
    ui.m_btnThursday->setText(Tr("Sys.Thur."));
    ui.m_btnFriday->setText(Tr("Sys.Fri."));
    ui.m_btnSaturday->setText(Tr("Sys.Sat."));
    ui.m_btnSunday->setText(Tr("Sys.Sun."));
    ui.m_lbPicturePath->setText(Tr("Sys.PicturePath:"));
    ui.m_lbPicName->setText(Tr("Sys.PictureName rule"));
    ui.m_lbHandleRdPath->setText(Tr("Sys.HandleRecordingPath:"));
    ui.m_lbRemoteRdPath->setText(Tr("Sys.RemoteRecordingPath:"));
    ui.m_lbBackupRdPath->setText(Tr("Sys.BackupRecordingPath:"));
    ui.m_lbPicType->setText(Tr("Sys.Snap Pic Type:"));
    ui.m_lbRecordType->setText(Tr("Sys.Save Record Type:"));
    ui.m_lbMinLimitSpace->setText(Tr("Sys.HandlePathMinLimitSpace:"));
    ui.m_lbHandlePackInterval->setText(Tr("Sys.HandlePackInterval:"));
    const QString overwrite = Tr("Sys.OverwritedEnable");
    ui.m_ckbCover->setText(overwrite);
    ui.m_ckTimeCover->setText(overwrite);
    ui.m_lbTimePackInterval->setText(Tr("Sys.TimePackInterval:"));
    ui.m_grbLogConf->setTitle(Tr("Sys.LogsConfigs"));
    ui.m_lbAlarmLogSV->setText(Tr("Sys.Alarm Logs Storage time:"));
    ui.m_lbSysLogSV->setText(Tr("Sys.System Logs Storage time:"));
    ui.m_grbUserConf->setTitle(Tr("Sys.UserInfoConfigs"));
    ui.m_lbExport->setText(Tr("Sys.User infomation exporting:"));
    ui.m_lbImport->setText(Tr("Sys.User infomation importing:"));
    ui.m_lbSysMaintenance->setText(Tr("Sys.System maintenance"));
    ui.m_btnOK->setText(Tr("Sys.OK"));
    ui.m_btnRestart->setText(Tr("Sys.Restart"));
}

bool CSystemManagePage::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

void CSystemManagePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refilling on show drops edits that were not confirmed with OK: the page starts again from
    // the stored record.
    initSettings();
}

void CSystemManagePage::initSettings()
{
    Ui_CSystemManagePage &ui = *m_ui;
    // The GUI thread is the only writer of the record, so it reads it in place.
    const SYSTEM_CONFIG &c = CDataCenter::Instance()->m_sysConfig;

    const int match = ui.m_cmblanguage->findData(QVariant(c.basic.Language));
    if (match >= 0) {
        // The index slot runs inside this call, while m_langIndex still holds the old baseline:
        // going from 0 to 2 sets the flag. The baseline and the flag are therefore put right
        // afterwards, in this order.
        ui.m_cmblanguage->setCurrentIndex(match);
        m_langIndex = match;
        m_bLangChanged = false;
    }

    ui.m_leARSPAddr->setText(SysServerText(c.arsp.ServerIP, c.arsp.ServerPort));
    ui.m_leVVP2PServerAddr->setText(SysServerText(c.p2p.ServerIP, c.p2p.ServerPort));
    ui.m_leVVP2Pkey->setText(c.p2p.LoginPwd);

    ui.m_ckbAutoStart->setChecked(c.basic.AutoStart);
    ui.m_ckbRecordePlan->setChecked(c.basic.StartRecordPlan);
    ui.m_ckbRecoveryPreview->setChecked(c.basic.RecoverPreview);
    ui.m_ckAutoLogin->setChecked(c.basic.AutoLogin);
    ui.m_ckbAlarmSound->setChecked(c.alarm.Sound);
    ui.m_leAlarmSoundPath->setEnabled(c.alarm.Sound);
    ui.m_leAlarmSoundPath->setText(c.alarm.SoundFile);
    ui.m_ckbAlarmDialog->setChecked(c.alarm.PopDialog);
    ui.m_spbDlgWndCount->setValue(c.alarm.WindowsCount);
    ui.m_spbDlgWndCount->setEnabled(c.alarm.PopDialog);
    ui.m_ckbAcceptAll->setChecked(c.alarm.AcceptAll);
    ui.m_ckEmap->setChecked(c.alarm.PopEmap);

    // Bit 0 of isCheck is the switch and bits 1 to 7 are the days. The value 0x2B, for example,
    // has bits 0, 1, 3 and 5 set: checking is on for Monday, Wednesday and Friday.
    const bool check = (c.isCheck & 1u) != 0;
    ui.m_ckbCheckTime->setChecked(check);
    // With no valid stored time the editor keeps the time it shows, and the next OK saves that
    // one.
    if (c.CheckTime.isValid())
        ui.m_teTime->setTime(c.CheckTime);
    ui.m_lbTime->setEnabled(check);
    ui.m_teTime->setEnabled(check);
    const auto days = SysWeekdays(ui);
    for (size_t d = 0; d < days.size(); ++d) {
        days[d]->setChecked((c.isCheck >> (d + 1)) & 1u);
        days[d]->setEnabled(check);
    }

    (c.storage.PicBMP == 0 ? ui.m_radioJPEG : ui.m_radioBMP)->setChecked(true);
    ui.m_lePicturePath->setText(c.storage.PicturePath);
    ui.m_leHandleRdPath->setText(c.storage.HandleRecordPath);
    ui.m_leRemoteRdPath->setText(c.storage.RemoteRecordPath);
    ui.m_leBackupRdPath->setText(c.storage.BackupRecordPath);
    // These are hidden but still filled here or further down, because applySettings reads their
    // inputs back. Dropping one of the fills would make OK save whatever the form holds by
    // default, and could raise the backup question.
    for (QWidget *w : {static_cast<QWidget *>(ui.m_leBackupRdPath), static_cast<QWidget *>(ui.m_lbBackupRdPath),
                       static_cast<QWidget *>(ui.m_ckTimeCover), static_cast<QWidget *>(ui.m_radioavi),
                       static_cast<QWidget *>(ui.m_ckbRecordePlan), static_cast<QWidget *>(ui.m_lbTimePackInterval),
                       static_cast<QWidget *>(ui.m_spTimePackInterval), static_cast<QWidget *>(ui.m_btnBackupRd)})
        w->hide();
    (c.storage.RecordType == 1 ? ui.m_radioavi : ui.m_radioh264)->setChecked(true);

    // Setting the path above runs the same check only if the text changed, so it is called again
    // here. When the volume cannot be read, the stored limit becomes the maximum: 20480 MiB gives
    // 20, which can be kept or lowered but not raised.
    if (!CheckCapacity(c.storage.HandleRecordPath))
        ui.m_spbMiniLimitSpace->setMaximum(std::max(1, c.storage.MiniLimitSpace / kSysMiBPerGiB));
    // The maximum must be set first, since a spin box cuts a value to its range: with a maximum of
    // 99, a stored limit of 200 GiB would become 99 and be saved so at the next OK. The division
    // drops any part of a GiB, so 2500 MiB is set as 2.
    ui.m_spbMiniLimitSpace->setValue(c.storage.MiniLimitSpace / kSysMiBPerGiB);

    ui.m_spbHandPackInterval->setValue(c.storage.HandlePackInterval);
    ui.m_ckbCover->setChecked(c.storage.isCover);
    ui.m_spbAlarmLogSV->setValue(c.AlarmLogSaveTime);
    ui.m_spbSysLogSV->setValue(c.SystemLogSaveTime);
    ui.m_spTimePackInterval->setValue(c.storage.TimePackInterval);
    ui.m_ckTimeCover->setChecked(c.storage.isTimeCover);
}

void CSystemManagePage::applySettings()
{
    Ui_CSystemManagePage &ui = *m_ui;
    const SYSTEM_CONFIG &stored = CDataCenter::Instance()->m_sysConfig;
    // Starts from a copy of the whole record, so fields that have no control here keep their
    // stored values. The store's own record is not changed by this method.
    SYSTEM_CONFIG c = stored;

    m_bBackupChanged = false;
    m_bRecordPlanChanged = ui.m_ckbRecordePlan->isChecked() != stored.basic.StartRecordPlan;
    const int picType = ui.m_radioBMP->isChecked() ? 1 : 0;
    const int recordType = ui.m_radioavi->isChecked() ? 1 : 0;
    const int limitMiB = ui.m_spbMiniLimitSpace->value() * kSysMiBPerGiB;
    // These are the settings that make OK offer a backup restart. With 10240 MiB stored and 20 in
    // the box, limitMiB is 20480, which differs and sets the flag.
    m_bBackupChanged = ui.m_leBackupRdPath->text() != stored.storage.BackupRecordPath
        || limitMiB != stored.storage.MiniLimitSpace
        || ui.m_spTimePackInterval->value() != stored.storage.TimePackInterval
        || ui.m_ckTimeCover->isChecked() != stored.storage.isTimeCover || picType != stored.storage.PicBMP
        || recordType != stored.storage.RecordType;

    // Another operator's OK keeps the shared keys, so nothing of them waits for a restart.
    const bool manager = CDataCenter::Instance()->IsManagerUser();
    // The server is split again only if its text differs from the stored one; otherwise the copied
    // host and port stay as they are.
    if (manager && ui.m_leARSPAddr->text() != SysServerText(stored.arsp.ServerIP, stored.arsp.ServerPort)) {
        m_bArspChanged = true;
        SysSplitServer(ui.m_leARSPAddr->text(), c.arsp.ServerIP, c.arsp.ServerPort);
    }
    if (manager && ui.m_leVVP2PServerAddr->text() != SysServerText(stored.p2p.ServerIP, stored.p2p.ServerPort)) {
        m_bP2PChanged = true;
        SysSplitServer(ui.m_leVVP2PServerAddr->text(), c.p2p.ServerIP, c.p2p.ServerPort);
    }
    // Shares its flag with the server address above, so changing both adds a single line to the
    // restart question.
    if (manager && ui.m_leVVP2Pkey->text() != stored.p2p.LoginPwd) {
        m_bP2PChanged = true;
        c.p2p.LoginPwd = ui.m_leVVP2Pkey->text();
    }

    // With nothing selected the language is stored as an empty text.
    c.basic.Language = ui.m_cmblanguage->currentIndex() >= 0 ? ui.m_cmblanguage->currentData().toString() : QString();
    c.basic.AutoStart = ui.m_ckbAutoStart->isChecked();
    c.basic.AutoLogin = ui.m_ckAutoLogin->isChecked();
    c.basic.StartRecordPlan = ui.m_ckbRecordePlan->isChecked();
    c.basic.RecoverPreview = ui.m_ckbRecoveryPreview->isChecked();
    c.alarm.Sound = ui.m_ckbAlarmSound->isChecked();
    c.alarm.SoundFile = ui.m_leAlarmSoundPath->text();
    c.alarm.PopDialog = ui.m_ckbAlarmDialog->isChecked();
    c.alarm.WindowsCount = ui.m_spbDlgWndCount->value();
    c.alarm.AcceptAll = ui.m_ckbAcceptAll->isChecked();
    c.alarm.PopEmap = ui.m_ckEmap->isChecked();

    // Bits 8 and up are not shown on the page and are carried over. If 0x102 is stored and the
    // user turns the switch on and leaves only Tuesday marked, the result is 0x100 | 1 | 4 =
    // 0x105. Marked days are saved even while the switch is off, so they are there when it is
    // turned on again.
    uint32_t bits = stored.isCheck & ~0xFFu;
    if (ui.m_ckbCheckTime->isChecked())
        bits |= 1u;
    const auto days = SysWeekdays(ui);
    for (size_t d = 0; d < days.size(); ++d)
        if (days[d]->isChecked())
            bits |= 1u << (d + 1);
    c.isCheck = bits;
    c.CheckTime = ui.m_teTime->time();

    c.storage.PicBMP = picType;
    c.storage.RecordType = recordType;
    c.storage.PicturePath = ui.m_lePicturePath->text();
    c.storage.HandleRecordPath = ui.m_leHandleRdPath->text();
    c.storage.RemoteRecordPath = ui.m_leRemoteRdPath->text();
    c.storage.BackupRecordPath = ui.m_leBackupRdPath->text();
    c.storage.MiniLimitSpace = limitMiB;
    c.storage.HandlePackInterval = ui.m_spbHandPackInterval->value();
    c.storage.TimePackInterval = ui.m_spTimePackInterval->value();
    c.storage.isCover = ui.m_ckbCover->isChecked();
    c.storage.isTimeCover = ui.m_ckTimeCover->isChecked();
    c.AlarmLogSaveTime = ui.m_spbAlarmLogSV->value();
    c.SystemLogSaveTime = ui.m_spbSysLogSV->value();
    m_pending = std::move(c);

    // The language now on the form becomes the baseline for the next change. This is why the OK
    // handler looks at the flag before it calls this method.
    m_bLangChanged = false;
    m_langIndex = ui.m_cmblanguage->currentIndex();
}

void CSystemManagePage::on_m_btnOK_clicked()
{
    QString changes;
    int n = 1;
    // Read before applySettings, which clears the flag. The text is only collected here and shown
    // once the save has succeeded.
    if (m_bLangChanged && CDataCenter::Instance()->IsManagerUser()) {
        changes = QStringLiteral("\n  %1.%2").arg(n).arg(Tr("Tip.Change language."));
        n = 2;
    }

    applySettings();
    CDataCenter *store = CDataCenter::Instance();
    // A result of 0 means the save failed; the handler then stops, so no restart is offered for
    // settings that were not stored.
    if (store->ApplySettings(m_pending, store->IsManagerUser()) == 0) {
        TipsDlg::Warn(nullptr, Tr("Tip.The settings could not be saved!"));
        return;
    }

    // n is the next number in the list, so it has no gaps: a language and a P2P change are
    // numbered 1 and 2, and so are an ARSP and a P2P change. The ARSP and P2P flags are not
    // cleared by this page, so after a declined restart the next OK lists them again.
    if (m_bArspChanged) {
        changes += QStringLiteral("\n %1.%2").arg(n).arg(Tr("Tip.Change ARSP server address."));
        ++n;
    }
    if (m_bP2PChanged)
        changes += QStringLiteral("\n %1.%2").arg(n).arg(Tr("Tip.Change VVeyep2p server info."));

    if (!changes.isEmpty()) {
        TipsDlg box;
        const QString text = Tr("Tip.The following change will be in effect after restart application:") +
            changes + QLatin1Char('\n') + Tr("Tip.Do you want to restart the application?");
        // Passes false because the user has just answered the question here.
        if (box.ExecWithStyle(text, Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == 1)
            RestartApplication(false);
    }

    if (m_bBackupChanged) {
        TipsDlg box;
        if (box.ExecWithStyle(
                Tr("Tip.If you change the time backup configure,you need to restart the backup progress?"),
                Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == 1)
            emit sig_sendBackProgressInfo(4);
    }
}

void CSystemManagePage::on_m_cmblanguage_currentIndexChanged(int index)
{
    // Compares with the baseline instead of just noting a move, so choosing another language and
    // then going back to the first one counts as no change.
    m_bLangChanged = index != m_langIndex;
}

void CSystemManagePage::on_m_btnRestart_clicked()
{
    RestartApplication(true);
}

void CSystemManagePage::RestartApplication(bool ask)
{
    // Without a host that implements the interface the request does nothing.
    if (auto *host = HostOf<IUserSettingsHost>(this))
        host->RestartApplication(ask);
}

namespace {

// The first click unlocks the field and selects its text so that typing replaces it; the second
// locks it again. Neither click stores anything: applySettings reads the text at the page's OK,
// whether or not the field is still unlocked. Each field has its own editing flag, so they can be
// open independently.
void SysToggleServerField(QLineEdit *field, QToolButton *button, bool &editing)
{
    if (!editing) {
        field->setReadOnly(false);
        field->selectAll();
        editing = true;
        button->setText(Tr("Sys.OK"));
    } else {
        field->setReadOnly(true);
        editing = false;
        button->setText(Tr("Sys.Change"));
    }
}

} // namespace

void CSystemManagePage::slot_OnBtnChangeArsp()
{
    SysToggleServerField(m_ui->m_leARSPAddr, m_ui->m_btnChange, m_bArspEditing);
}

void CSystemManagePage::slot_OnVVP2PServerAddrChanged()
{
    SysToggleServerField(m_ui->m_leVVP2PServerAddr, m_ui->m_btnVVAddrChange, m_bP2PAddrEditing);
}

void CSystemManagePage::slot_OnVVP2PKeyChanged()
{
    SysToggleServerField(m_ui->m_leVVP2Pkey, m_ui->m_btnVVKey, m_bP2PKeyEditing);
}

void CSystemManagePage::slot_OnSetCheckTimeEnable(bool enable)
{
    // Only the enabled states change; the time and the marked days stay as they were.
    m_ui->m_teTime->setEnabled(enable);
    for (QToolButton *day : SysWeekdays(*m_ui))
        day->setEnabled(enable);
}

bool CSystemManagePage::CheckCapacity(const QString &path)
{
    Ui_CSystemManagePage &ui = *m_ui;
    // Uses the nearest existing folder, so a recording folder that has yet to be made still gets
    // the size of its future volume.
    const QString folder = SysExistingAncestor(path);
    uint64_t totalMiB = 0;
    // On failure only the label changes and the old maximum stays; initSettings uses the false
    // result to set a maximum of its own.
    if (folder.isEmpty() || !GetDiskSpace(totalMiB, folder.toUtf8().constData(), FS_TOTAL)) {
        ui.m_lbTotalSpace->setText(Tr("Sys.No such disk or Directory"));
        return false;
    }
    const uint64_t totalGiB = totalMiB / kSysMiBPerGiB;
    // Keeps the maximum between 1 and what an int can hold. A volume of 512 MiB gives 0 GiB, so
    // the maximum is 1 while the label shows 0; one of 476940 MiB gives 465 for both.
    const int maximum = static_cast<int>(std::clamp<uint64_t>(totalGiB, 1, std::numeric_limits<int>::max()));
    // Qt lowers the current value if it is above the new maximum, so moving to a smaller volume
    // can reduce the limit shown.
    ui.m_spbMiniLimitSpace->setMaximum(maximum);
    ui.m_lbTotalSpace->setText(QStringLiteral("(%1%2GB)").arg(Tr("Sys.Total:")).arg(totalGiB));
    return true;
}

void CSystemManagePage::on_m_leHandleRdPath_textChanged(const QString &path)
{
    // Runs on each edit of the text, so the total and the maximum follow the path while it is
    // typed. The result is not needed: a path that cannot be resolved leaves the maximum alone.
    CheckCapacity(path);
}

void CSystemManagePage::PickDirectory(QLineEdit *field)
{
    const QString chosen = CSeams::Files().ExistingDirectory(
        this, Tr("Preview Directory"), DialogFolders::StartIn("settings folder", field->text()),
        QFileDialog::ShowDirsOnly);
    DialogFolders::Chosen("settings folder", chosen, true);
    // An empty result means the dialog was cancelled, and the field keeps its path. For the manual
    // recording path, setText() also triggers the capacity check through textChanged. The choice
    // reaches the store only with OK.
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void CSystemManagePage::on_m_btnPicturePreview_clicked()
{
    PickDirectory(m_ui->m_lePicturePath);
}

void CSystemManagePage::on_m_btnHandlePreview_clicked()
{
    PickDirectory(m_ui->m_leHandleRdPath);
}

void CSystemManagePage::on_m_btnRomotePreview_clicked()
{
    PickDirectory(m_ui->m_leRemoteRdPath);
}

void CSystemManagePage::on_m_btnBackupRd_clicked()
{
    PickDirectory(m_ui->m_leBackupRdPath);
}
