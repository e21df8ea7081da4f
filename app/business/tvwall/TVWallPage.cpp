/*
 * Runs the page around a video wall: it loads the layout when built, switches between two panel
 * layouts and follows the channel pressed on the wall. A press leads to changeFocusedChannel,
 * which drops the former selection's state and, where the operator may control decoders, asks for
 * a login or sends a read; answers come back later as signals of the configuration handle. The
 * current decoder, the page's record and the set of read channels belong together and change
 * together. Saving runs from the rights check through the file to the signal and the operation
 * log.
 */
#include "TVWallPage.h"

#include "ui_TVWallPage.h"

#include "AppClock.h"
#include "AtomicFile.h"
#include "ConfigureHandle.h"
#include "DamagedFiles.h"
#include "DataCenter.h"
#include "DigiChannelRecord.h"
#include "FixedText.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "LogicMsg.h"
#include "MyTreeForChTour.h"
#include "OperationLog.h"
#include "PictureButton.h"
#include "TVWall.h"
#include "TVWallFile.h"
#include "Utf8LimitValidator.h"
#include "controls/TipsDlg.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>

#include <cstring>

CTVWallPage::CTVWallPage(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui_CTVWallPage>()), m_tourRecord(std::make_unique<RQ_DIGI_CH_TOUR_CFG>())
{
    Ui_CTVWallPage &ui = *m_ui;
    ui.setupUi(this);
    // Each text of a source takes what its field of the decoder's record
    // holds with its terminating zero, in UTF-8; the address, plain letters
    // by nature, in Latin-1 characters.
    wdkit::CUtf8LimitValidator::Limit(ui.m_leCfgName, static_cast<int>(digichannel::kNameBytes) - 1);
    wdkit::CUtf8LimitValidator::LimitLatin1(ui.m_leIP, static_cast<int>(digichannel::kAddressBytes) - 1);
    wdkit::CUtf8LimitValidator::Limit(ui.m_leUserName, static_cast<int>(digichannel::kUserNameBytes) - 1);
    wdkit::CUtf8LimitValidator::Limit(ui.m_lePassword, static_cast<int>(digichannel::kPasswordBytes) - 1);
    ui.m_treeChannelList->setColumnWidth(0, 20);
    ui.m_treeChannelList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Without a readable file the empty map is published all the same, so
    // the alarm linkage page never lists a former operator's decoders. A file
    // damaged since the login's look is named now, not at the next login.
    QString keptAs;
    // Taken before the load, so that damage reported by the load itself counts as new in the
    // warning below.
    const std::uint64_t reportedBefore = AtomicFile::LastDamageReport();
    const int read = ui.m_TVWall->loadFromXML(wallFilePath(), &keptAs);
    if (read == -102)
        ui.m_TVWall->saveDecoderSetting();
    // Too many monitors has a message of its own, in two forms: an empty keptAs means the file was
    // left where it is, otherwise the text names the copy. All values go into one arg() call,
    // which fills the places in a single pass, so a path containing "%2" is not mistaken for a
    // placeholder.
    if (read != TVWallFile::kTooManyMonitors)
        WarnFilesDamagedSince(this, reportedBefore, {wallFilePath()});
    else
        ShowTipText(keptAs.isEmpty()
                        ? Tr("TVWall.%1 holds more monitors than a wall may have (at most %2). The wall "
                             "starts empty; the file is left as it is.")
                              .arg(wallFilePath(), QString::number(TVWallFile::kMostMonitors))
                        : Tr("TVWall.%1 holds more monitors than a wall may have (at most %2). The wall "
                             "starts empty; the file is kept as %3.")
                              .arg(wallFilePath(), QString::number(TVWallFile::kMostMonitors), keptAs),
                    Tr("Prompt"));

    // A validator restrains typing, not the final content: an empty edit is still possible, and
    // setText() is not checked. Code that reads these fields cannot take the range for granted.
    ui.m_leCfgNum->setValidator(new QIntValidator(1, 999, ui.m_leCfgNum));
    ui.m_lePort->setValidator(new QIntValidator(1, 65535, ui.m_lePort));
    ui.m_lePreset->setValidator(new QIntValidator(1, 99999, ui.m_lePreset));

    CGlobalAppData *app = CGlobalAppData::Instance();
    const QString skin = CAppSkin::kOemStyleFile;
    ui.rightStack->setStyleSheet(
        QStringLiteral("QWidget#stackpage1{border-left:1px solid #b2b2b2;}%1")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), skin)));
    // The page's strips as every page's.
    ui.top->setStyleSheet(QStringLiteral("QWidget#top{%1}")
                              .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/page_topStrip"), skin)));
    // The object name in the selector keeps the strip's style on the strip itself; without it the
    // declarations would spread to the child widgets.
    ui.bottom->setStyleSheet(
        QStringLiteral("QWidget#bottom{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/page_bottomStrip"), skin)));
    for (CPictureButton *button : {ui.m_saveBtn, ui.m_cancelBtn, ui.m_applyBtn, ui.m_tourCancelBtn,
                                   ui.m_determineBtn, ui.m_remoteCancelBtn})
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
    for (CPictureButton *button : {ui.m_checkable, ui.m_presetEnable})
        app->SetBtnPicState(button, QStringLiteral("MainWig_onOFF_Chk"), CAppSkin::kPictureFile);

    // The wall is connected after its file has been loaded, so nothing it emits during the load
    // reaches the page's slots.
    connect(ui.m_TVWall, &CTVWall::channelFocused, this, &CTVWallPage::changeFocusedChannel);
    connect(ui.m_TVWall, &CTVWall::screenNumChanged, this, &CTVWallPage::screenNumChanged);
    // The handle answers on the message thread: the automatic connection
    // queues it here.
    connect(CConfigureHandle::Instance(), &CConfigureHandle::refreshDecodeScreenDiv, this,
            &CTVWallPage::refreshDecodeScreenDiv);
    CConfigureHandle *handle = CConfigureHandle::Instance();
    connect(handle, &CConfigureHandle::updateDigiChTourCfg, this, &CTVWallPage::updateDigiChTour);
    connect(handle, &CConfigureHandle::digiChTourSeted, this, &CTVWallPage::digiChTourCfgSeted);
    connect(handle, &CConfigureHandle::sig_deviceLogined, this, &CTVWallPage::deviceLogined);
    connect(ui.m_treeChannelList, &CMyTreeForChTour::itemsDroped, this, &CTVWallPage::onDropEvent);
    connect(ui.m_treeChannelList, &QTreeWidget::doubleClicked, this, &CTVWallPage::onRomoteChannelModeUI);
    connect(ui.m_treeChannelList, &QTreeWidget::itemClicked, this, &CTVWallPage::OnTreeItemClicked);
    connect(ui.m_cbLinkMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &CTVWallPage::onLinkModeChanged);
    connect(ui.m_cbRmDev, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CTVWallPage::onRomoteDeviceSelected);

    initRomoteChannelModeUI();
    // Nothing read yet: nothing to write.
    ui.m_applyBtn->setEnabled(false);
    // Sets the visibility of the page's parts and leaves the wall's own mode alone; changeEditMode
    // is the way to switch both.
    setTVWallModeUI();
    Translation();
}

CTVWallPage::~CTVWallPage()
{
    // The configuration module may still fill a pending request's record:
    // it stays alive after the page.
    static std::vector<std::unique_ptr<RQ_DIGI_CH_TOUR_CFG>> outliving;
    // Moving the unique_ptr hands over ownership without moving the record, so an address given
    // out with a request stays valid, also when the vector grows. The vector is static and nothing
    // is taken out of it, so the records last until the program ends.
    for (std::deque<PendingExchange> *pending : {&m_reads, &m_writes})
        for (PendingExchange &exchange : *pending)
            outliving.push_back(std::move(exchange.record));
}

CTVWall *CTVWallPage::wall() const { return m_ui->m_TVWall; }

// Looked up on each call instead of being kept, so a save uses the path that is valid at that
// moment, not the one the page was built with.
QString CTVWallPage::wallFilePath() { return CDataCenter::Instance()->TVWallFilePath(); }

void CTVWallPage::Translation()
{
    // QT_TR_NOOP marks the keys for the translation tools and leaves them as plain literals; the
    // lookup happens in the loop below, so a further call sets the texts afresh.
    const struct
    {
        QWidget *widget;
        const char *key;
    } texts[] = {
        {m_ui->m_saveBtn, QT_TR_NOOP("TVWall.Save")},
        {m_ui->m_cancelBtn, QT_TR_NOOP("TVWall.Cancel")},
        {m_ui->m_tourCancelBtn, QT_TR_NOOP("TVWall.Cancel")},
        {m_ui->m_remoteCancelBtn, QT_TR_NOOP("TVWall.Cancel")},
        {m_ui->m_lbEnable, QT_TR_NOOP("TVWall.Enable")},
        {m_ui->m_lbDecodePolicy, QT_TR_NOOP("TVWall.Decode policy")},
        {m_ui->m_lbAVDecode, QT_TR_NOOP("TVWall.AVDecode")},
        {m_ui->m_lbLinkMode, QT_TR_NOOP("TVWall.Link mode")},
        {m_ui->m_lbCfgNum, QT_TR_NOOP("TVWall.No.")},
        {m_ui->m_lbStayTime, QT_TR_NOOP("TVWall.StayTime(s)")},
        {m_ui->m_lbChannelList, QT_TR_NOOP("TVWall.Remote channel")},
        {m_ui->m_applyBtn, QT_TR_NOOP("TVWall.Apply")},
        {m_ui->m_lbRemotCfg, QT_TR_NOOP("TVWall.RemoteConfigure:")},
        {m_ui->m_lbCfgName, QT_TR_NOOP("TVWall.ConfigureName:")},
        {m_ui->m_lbDevType, QT_TR_NOOP("TVWall.DeviceType:")},
        {m_ui->m_lbRmDev, QT_TR_NOOP("TVWall.DeviceName:")},
        {m_ui->m_lbIP, QT_TR_NOOP("TVWall.IPAddress:")},
        {m_ui->m_lbPort, QT_TR_NOOP("TVWall.Port:")},
        {m_ui->m_lbRmChannel, QT_TR_NOOP("TVWall.RemoteChannel:")},
        {m_ui->m_lbStreamType, QT_TR_NOOP("TVWall.StreamType:")},
        {m_ui->m_lbProtocol, QT_TR_NOOP("TVWall.Protocol:")},
        {m_ui->m_lbPreset, QT_TR_NOOP("TVWall.Preset:")},
        {m_ui->m_lbUserName, QT_TR_NOOP("TVWall.UserName:")},
        {m_ui->m_lbPassword, QT_TR_NOOP("TVWall.Password:")},
        {m_ui->m_determineBtn, QT_TR_NOOP("TVWall.Determine")},
    };
    // The table holds plain QWidget pointers, so the cast finds the class whose setText applies. A
    // widget that is neither a QLabel nor a CPictureButton would be passed over silently: a new
    // kind of widget needs a branch here.
    for (const auto &t : texts) {
        if (auto *label = qobject_cast<QLabel *>(t.widget))
            label->setText(Tr(t.key));
        else if (auto *button = qobject_cast<CPictureButton *>(t.widget))
            button->setText(Tr(t.key));
    }
}

void CTVWallPage::ShowTipText(const QString &text, const QString &title)
{
    TipsDlg::Warn(this, text, title);
}

// For fixed texts, given as untranslated keys. A message with values to fill in is translated and
// completed by the caller, then goes to ShowTipText, which translates nothing more.
void CTVWallPage::ShowTip(const char *key, const char *titleKey) { ShowTipText(Tr(key), Tr(titleKey)); }

// The source panel with its two buttons and the bottom strip exclude each other: true shows the
// strip, false the panel. Only visibility changes; the selection and the record are not touched.
void CTVWallPage::SetModeUI(bool wallEditing)
{
    m_ui->rightStack->setVisible(!wallEditing);
    m_ui->m_applyBtn->setVisible(!wallEditing);
    m_ui->m_tourCancelBtn->setVisible(!wallEditing);
    m_ui->bottom->setVisible(wallEditing);
}

void CTVWallPage::setTVWallModeUI() { SetModeUI(true); }

void CTVWallPage::setMonitorPlanModeUI() { SetModeUI(false); }

void CTVWallPage::changeEditMode(EDITMODE mode)
{
    // A comparison instead of a switch, so a value outside the two names still gives a definite
    // layout: 7 yields false and shows the monitor-plan panel.
    const bool wallEditing = mode == EDITMODE_TVWALL;
    m_ui->m_TVWall->changeEditMode(wallEditing);
    SetModeUI(wallEditing);
}

// Clears first and decides afterwards: the panel, the source index and Apply are reset for every
// call, even when the selection is being removed or the same channel is pressed again.
void CTVWallPage::changeFocusedChannel(int devId, int channel)
{
    Ui_CTVWallPage &ui = *m_ui;
    ui.rightStack->setCurrentIndex(0);
    decodeChCfgClear();
    m_curSource = -1;
    // Answers to reads sent before this selection no longer reach the panel.
    ++m_selection;
    m_channelRead = false;
    ui.m_applyBtn->setEnabled(false);
    // Clearing the selection leaves the current decoder, its record and the read marks as they
    // are. Pressing a screen of the same decoder next therefore finds the channels read earlier
    // still in the record.
    if (devId == -1) {
        ui.m_lbtagetChannel->clear();
        return;
    }
    if (devId != m_curDecoder) {
        // Nothing of the former decoder stays in the record sent to this one.
        std::memset(m_tourRecord->bytes, 0, sizeof m_tourRecord->bytes);
        // The marks describe the record just zeroed, so both must be reset together; a mark left
        // standing would pass zeros off as a channel read from the new decoder.
        m_readChannels.reset();
    }
    // Set before the login or read at the end, since ReadChannel works on the current decoder.
    m_curDecoder = devId;
    m_curChannel = channel;
    CDataCenter *store = CDataCenter::Instance();
    // The label falls back step by step: the device's name, its address if the name is empty, and
    // the bare number if the device is unknown. Unknown device 12 with channel 0 gives "Device:12
    // Channel1" before translation, as channels count from 0 inside and from 1 on screen.
    QString name = QString::number(devId);
    bool known = false;
    bool loggedIn = false;
    {
        // The reference lives just for this block. What is needed later is copied out, so it is
        // released before a login or a read is started.
        const CDeviceRef device(store->GetDevcInfo(devId));
        if (device) {
            known = true;
            loggedIn = device->loginHandle != 0;
            name = QString::fromUtf8(FixedText::Get(device->name));
            if (name.isEmpty())
                name = QString::fromUtf8(FixedText::Get(device->address));
        }
    }
    ui.m_lbtagetChannel->setText(
        QStringLiteral("%1:%2 %3%4").arg(Tr("Device"), name, Tr("Channel")).arg(channel + 1));
    // Enabled once the channel's configuration has been read.
    ui.rightStack->setEnabled(false);
    // Leaving here keeps the panel disabled, as no request goes out whose answer could enable it.
    if (!known || !store->GetPower(RIGHT_DECODE_CTRL))
        return;
    // A read needs a login. Without one just the login is requested, and the deviceLogined slot
    // carries on when it is reported; with one this channel is read at once.
    if (!loggedIn)
        CConfigureHandle::Instance()->LoginDevice(devId);
    else
        ReadChannel(channel);
}

void CTVWallPage::screenNumChanged(unsigned long decoderId, int count)
{
    CDataCenter *store = CDataCenter::Instance();
    if (store->GetDevStatus(static_cast<int64_t>(decoderId)) != DEV_STATUS_ONLINE) {
        ShowTipText(Tr("The device has been dropped or logined out!") + QLatin1Char('\n') +
                        Tr("Please login the device first!"),
                    Tr("Prompt"));
        m_ui->m_TVWall->changeScreenNum(decoderId);
    }
    if (!store->GetPower(RIGHT_DECODE_CTRL))
        return;
    // The count goes to the decoder as a request; the division it then reports comes back through
    // refreshDecodeScreenDiv.
    CConfigureHandle::Instance()->setDecorderScreenDiv(decoderId, count, 0);
}

void CTVWallPage::refreshDecodeScreenDiv(unsigned long decoderId)
{
    // The signal carries just the decoder's number, so the division is fetched from the data
    // center. Zero counts as a failed query, and the wall then keeps the division it shows.
    if (CDataCenter::Instance()->GetDisplaySplit(static_cast<int64_t>(decoderId)) == 0) {
        ShowTip(QT_TR_NOOP("Get screen division failed!"), QT_TR_NOOP("error"));
        return;
    }
    m_ui->m_TVWall->changeScreenNum(decoderId);
}

void CTVWallPage::on_m_saveBtn_clicked()
{
    // The right is checked before the path is even looked up, so an operator without it gets that
    // message whatever the state of the file.
    if (!CDataCenter::Instance()->GetPower(RIGHT_DECODE_CTRL)) {
        ShowTip(QT_TR_NOOP("Tip.No power!"));
        return;
    }
    const QString path = wallFilePath();
    if (path.isEmpty()) {
        ShowTip(QT_TR_NOOP("Tip.Save TVWall failed!"));
        return;
    }
    CReason reason;
    // A failure returns before the signal and the log entry below, so neither reports a layout
    // that did not reach the file.
    if (!m_ui->m_TVWall->savetoXML(path, &reason)) {
        ShowTipText(Tr("Tip.The video wall could not be saved to %1: %2. The changes are kept.")
                        .arg(QDir::toNativeSeparators(path), Tr(reason)),
                    Tr("System.Prompt"));
        return;
    }
    emit updateDecorderSetting();
    PushOperationLog(Tr("Tip.Edit TVwall configure!"), CAppClock::Seconds());
}
