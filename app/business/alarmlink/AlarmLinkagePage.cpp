/*
 * Edits what happens when an alarm source fires: for each alarm type, a table of target channels
 * with window, stay time, preset and decoder, plus switches for map, capture, sound and recording.
 * Showing a source clones it into m_workCopy, and m_current points at the chosen alarm type inside
 * that clone. Adding, changing or deleting a row updates the clone and the table together. Save
 * copies the clone back into the source and signals it, while Cancel overwrites the clone from the
 * source. Since m_current belongs to the clone, it must be dropped whenever the clone is replaced.
 */
#include "alarmlink/AlarmLinkagePage.h"

#include "AlarmLinkHelpers.h"
#include "BackupControl.h"
#include "DataCenter.h"
#include "DeviceNodeDrag.h"
#include "DeviceTypes.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyDeviceListModel.h"
#include "MyListItem.h"
#include "PageHost.h"
#include "PictureButton.h"
#include "controls/TipsDlg.h"
#include "XMLAlarmSource.h"
#include "ui_AlarmLinkagePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>

#include <vector>

namespace {

// Hidden values of the policy table's cells (column 0: target device id,
// column 1: target channel).
constexpr int kLinkageCellValueRole = Qt::UserRole + 5;
// Policies store windows as 0 to 8, while the table and the window combo show 1 to 9; combo entry
// 0 is the automatic choice.
constexpr int kLinkageWindows = 9;
// The preset combo holds "no link" at index 0 and then 1 to 255, so an index is itself the preset
// number.
constexpr int kLinkagePresets = 255;
constexpr int kLinkageStayMin = 10;
// In seconds: 43200 is 12 * 3600, the 12 hours named in the tip of CheckLinkVideoData.
constexpr int kLinkageStayMax = 43200;
// Seconds. A stored time that is not in this list selects nothing in the combo, and
// GetAfterTimeCombox then answers -1.
const int kLinkageAfterTimes[] = {20, 40, 60, 80, 100, 120};

// Wide enough for its longest entry: the style sheet's frame leaves the
// combo's own hint short, which clipped "Automatic" and "None".
void FitLinkageComboToItems(QComboBox *combo)
{
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    // The combo's own maximum width wins: a widest entry of 50 pixels asks for 86, but a combo
    // limited to 80 gets 80.
    combo->setMinimumWidth(qMin(widest + 36, combo->maximumWidth()));
}

// The TV wall's decoders, ascending by id (the map is keyed by id).
std::vector<int64_t> LinkageDecoderIds()
{
    // The ids are copied out, so the caller can look up devices without holding an iterator into
    // the map.
    std::vector<int64_t> ids;
    for (const auto &entry : CDataCenter::Instance()->m_tvWallDecoders)
        ids.push_back(static_cast<int64_t>(entry.first));
    return ids;
}

} // namespace

// The texts are set before the button widths are measured, and the combos are filled before their
// signals are connected, so the first fill runs no slot through a signal.
CAlarmLinkagePage::CAlarmLinkagePage(QWidget *parent) :
    QWidget(parent), m_ui(std::make_unique<Ui_CAlarmLinkagePage>())
{
    m_ui->setupUi(this);
    for (QBoxLayout *box : {m_ui->baseLayout, m_ui->wallLayout, m_ui->saveLayout, m_ui->reportLayout})
        box->setAlignment(Qt::AlignLeft);
    InitUiText();

    const CGlobalAppData *app = CGlobalAppData::Instance();
    const QString style = CAppSkin::kOemStyleFile;
    m_ui->m_widgetRight->setStyleSheet(
        QStringLiteral("QWidget#m_widgetRight{border-left:1px solid gray;%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), style)));
    m_ui->frame->setStyleSheet(
        QStringLiteral("#frame{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/SUB_BKGround"), style)));
    m_ui->m_widgetAlarmType->setStyleSheet(
        QStringLiteral("QWidget#m_widgetAlarmType{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TITLE_BKGround"), style)));
    m_ui->m_widgetLink->setStyleSheet(
        QStringLiteral("QWidget#m_widgetLink{%1} QToolButton{border:0px; color:white}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/TAIL_BKGround"), style)));
    OEMInterFaceTweaks();

    m_ui->m_tableAlarm->setColumnCount(7);
    m_ui->m_tableAlarm->setRowCount(0);
    // Six widths for seven columns: the last one, with the delete links, stretches over the rest.
    const int widths[] = {130, 70, 70, 80, 70, 130};
    for (int column = 0; column < 6; ++column)
        m_ui->m_tableAlarm->setColumnWidth(column, widths[column]);
    m_ui->m_tableAlarm->setHorizontalHeaderLabels(
        {Tr("Alarm.Device name"), Tr("Alarm.ChannelNo"), Tr("Alarm.Wnd"), Tr("Alarm.Stay time"),
         Tr("Alarm.Preset point"), Tr("Alarm.LinkWall"), Tr("Alarm.Delete")});
    m_ui->m_tableAlarm->horizontalHeader()->setStretchLastSection(true);
    m_ui->m_tableAlarm->verticalHeader()->setDefaultSectionSize(25);
    m_ui->m_tableAlarm->verticalHeader()->hide();
    m_ui->m_tableAlarm->setAlternatingRowColors(true);
    m_ui->m_tableAlarm->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->m_tableAlarm->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->m_tableAlarm->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_ui->m_treeDevice->setModel(CMyDeviceListModel::Instance());
    m_ui->m_treeDevice->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->m_treeDevice->header()->setStretchLastSection(false);

    m_ui->m_editStayTime->setText(QStringLiteral("20"));
    InitAllCombox();

    for (CPictureButton *button : {m_ui->m_btnEmap, m_ui->m_btnAlarmCap, m_ui->m_btnSound}) {
        button->setCheckable(true);
        app->SetBtnPicState(button, QStringLiteral("UIInside_Operate_Chk"), CAppSkin::kPictureFile);
        // The skin's face size is a floor: a longer label ("Show on map") widens its button.
        const int labelWidth = button->fontMetrics().horizontalAdvance(button->text()) + 16;
        if (labelWidth > button->minimumWidth()) {
            // The maximum is raised before the minimum, so the wider minimum never exceeds it.
            button->setMaximumWidth(qMax(button->maximumWidth(), labelWidth));
            button->setMinimumWidth(labelWidth);
        }
    }
    for (CPictureButton *button : {m_ui->m_btnSave, m_ui->m_btnCancel})
        app->SetBtnPicState(button, QStringLiteral("MainWig_Operate_Btn"), CAppSkin::kPictureFile);
    m_ui->m_lbtimeBeforeAlarm->hide();
    m_ui->m_cmbTimeBefore->hide();

    connect(m_ui->m_cmbAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmLinkagePage::slot_AlarmTypeChanged);
    connect(m_ui->m_cmbAlarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmLinkagePage::slot_selectAlarmTypeChanged);
    connect(m_ui->m_tableAlarm, &QTableWidget::cellPressed, this, &CAlarmLinkagePage::slot_CellClicked);
    connect(m_ui->m_tableAlarm, &QTableWidget::cellEntered, this, &CAlarmLinkagePage::slot_CellClicked);
    connect(m_ui->m_treeDevice, &QTreeView::doubleClicked, this, &CAlarmLinkagePage::slot_DbClickDeviceTree);
    connect(m_ui->m_treeDevice, &QTreeView::clicked, this, &CAlarmLinkagePage::slot_ClickDeviceTree);
    connect(m_ui->m_ckLinkSave, &QCheckBox::stateChanged, this, &CAlarmLinkagePage::slot_stateChanged);
    connect(m_ui->m_btnSave, &CPictureButton::clicked, this, &CAlarmLinkagePage::slot_btnSave);
    connect(m_ui->m_btnCancel, &CPictureButton::clicked, this, &CAlarmLinkagePage::slot_btnCancel);
    // currentIndexChanged also fires when code moves the index, which slot_CellClicked relies on
    // to refill the channel list. The activated and textEdited signals used for the other
    // parameter edits come only from the operator, so loading a row into the controls does not
    // write back to its policy.
    connect(m_ui->m_cmbDecoder, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmLinkagePage::slot_decoderChanged);
    connect(m_ui->m_cmbDecoder, qOverload<int>(&QComboBox::activated), this,
            &CAlarmLinkagePage::slot_decoderActived);
    connect(m_ui->m_cmbDecoderChannel, qOverload<int>(&QComboBox::activated), this,
            &CAlarmLinkagePage::slot_decoderChannelChanged);
    connect(m_ui->m_cmbWndNo, qOverload<int>(&QComboBox::activated), this,
            &CAlarmLinkagePage::slot_wndnoChanged);
    connect(m_ui->m_editStayTime, &QLineEdit::textEdited, this, &CAlarmLinkagePage::slot_stayTimeChanged);
    connect(m_ui->m_spPreset, qOverload<int>(&QComboBox::activated), this,
            &CAlarmLinkagePage::slot_presetChanged);
    ConnectToHost<IBackupControlHost>(this, &CAlarmLinkagePage::sig_sendBackProgressInfo,
                                      HostObjectOf<IBackupControlHost>(this),
                                      &IBackupControlHost::slot_SendBackUpProgress);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
CAlarmLinkagePage::~CAlarmLinkagePage() = default;

void CAlarmLinkagePage::InitUiText()
{
    m_ui->m_lbAlarmReport->setText(Tr("Alarm.Alarm prompt"));
    m_ui->m_lbAlarmType->setText(Tr("Alarm.Alarm type"));
    m_ui->m_lbLinkChannle->setText(Tr("Alarm.Link channel cfg"));
    m_ui->m_lbLinkParam->setText(Tr("Alarm.Link Param"));
    m_ui->m_lbLinkWall->setText(Tr("Alarm.Link TVWall"));
    m_ui->m_lbDecorde->setText(Tr("Alarm.Decoder"));
    m_ui->m_lbDecChannel->setText(Tr("Alarm.Dec Channel"));
    m_ui->m_lbLinkStore->setText(Tr("Alarm.Link Storyage"));
    m_ui->m_lbPreset->setText(Tr("Alarm.Preset point"));
    m_ui->m_lbStayTime->setText(Tr("Alarm.Stay time"));
    m_ui->m_lbWndNo->setText(Tr("Alarm.Wnd"));
    m_ui->m_lbTimeAfterAlarm->setText(Tr("Alarm.Record Time after Alarm"));
    m_ui->m_lbtimeBeforeAlarm->setText(Tr("Alarm.Record Time before Alarm"));
    m_ui->m_btnSave->setText(Tr("Alarm.Save"));
    m_ui->m_btnCancel->setText(Tr("Alarm.Cancel"));
    m_ui->m_btnEmap->setText(Tr("Alarm.Location Emap"));
    m_ui->m_btnAlarmCap->setText(Tr("Alarm.Capture picture"));
    m_ui->m_btnSound->setText(Tr("Alarm.Sound"));
    m_ui->m_ckLinkSave->setText(Tr("Alarm.LinkEnable"));
}

// Swaps the two halves of the page when the skin asks for it. Taking a widget out of the layout
// neither deletes nor reparents it, so both can be added again in the opposite order.
void CAlarmLinkagePage::OEMInterFaceTweaks()
{
    if (CGlobalAppData::Instance()->Skin().leftRight == 0)
        return;
    QHBoxLayout *row = m_ui->rowLayout;
    row->removeWidget(m_ui->m_widgetLeft);
    row->removeWidget(m_ui->m_widgetRight);
    row->addWidget(m_ui->m_widgetRight);
    row->addWidget(m_ui->m_widgetLeft);
}

void CAlarmLinkagePage::InitAllCombox()
{
    const QString noLink = Tr("Alarm.NoLink");
    m_ui->m_cmbWndNo->clear();
    m_ui->m_cmbWndNo->addItem(Tr("Alarm.AutoWnd"));
    for (int n = 1; n <= kLinkageWindows; ++n)
        m_ui->m_cmbWndNo->addItem(QString::number(n));
    m_ui->m_cmbWndNo->setCurrentIndex(0);
    m_ui->m_spPreset->clear();
    m_ui->m_spPreset->addItem(noLink, 0);
    for (int n = 1; n <= kLinkagePresets; ++n)
        m_ui->m_spPreset->addItem(QString::number(n), n);
    m_ui->m_spPreset->setCurrentIndex(0);
    FitLinkageComboToItems(m_ui->m_cmbWndNo);
    FitLinkageComboToItems(m_ui->m_spPreset);
    m_ui->m_cmbTimeBefore->clear();
    m_ui->m_cmbTimeBefore->addItem(QStringLiteral("0"));
    m_ui->m_cmbTimeBefore->setEditable(false);
    m_ui->m_cmbTimeAfter->clear();
    for (int seconds : kLinkageAfterTimes)
        m_ui->m_cmbTimeAfter->addItem(QString::number(seconds));
    m_ui->m_cmbTimeAfter->setEditable(false);
    m_ui->m_cmbTimeAfter->setCurrentIndex(0);
    slot_updateDecoder();
}

// Rebuilds the decoder choice from the TV wall's map. Each entry carries its device id, with 0 for
// "no link", and a decoder whose device lookup fails is left out.
void CAlarmLinkagePage::slot_updateDecoder()
{
    m_ui->m_cmbDecoder->clear();
    m_ui->m_cmbDecoder->addItem(Tr("Alarm.NoLink"), QVariant::fromValue<qlonglong>(0));
    CDataCenter *store = CDataCenter::Instance();
    for (int64_t id : LinkageDecoderIds()) {
        const CDeviceRef device(store->GetDevcInfo(id));
        if (device)
            m_ui->m_cmbDecoder->addItem(alarmlink::DeviceTitle(*device.get()),
                                        QVariant::fromValue<qlonglong>(id));
    }
    m_ui->m_cmbDecoder->setCurrentIndex(0);
    // Standing on the first entry already sends no change.
    slot_decoderChanged(0);
}

// Refills the channel list for the decoder at this index. Entry 0 is "no link" and entry n is
// channel n - 1; the item data is 0 throughout, so the position alone carries the channel. Without
// a device, "no link" is the only entry.
void CAlarmLinkagePage::slot_decoderChanged(int index)
{
    m_ui->m_cmbDecoderChannel->clear();
    if (index < 0)
        return;
    m_ui->m_cmbDecoderChannel->addItem(Tr("Alarm.NoLink"), 0);
    const CDeviceRef device(
        CDataCenter::Instance()->GetDevcInfo(m_ui->m_cmbDecoder->itemData(index).toLongLong()));
    if (!device)
        return;
    const QString channel = Tr("Alarm.Channel");
    // The bound caps the list, so a device that reports 300 channels gets 256 entries after "no
    // link".
    const int channels = alarmlink::BoundedCount(device->channelCount);
    for (int n = 1; n <= channels; ++n)
        m_ui->m_cmbDecoderChannel->addItem(QStringLiteral("%1%2").arg(channel).arg(n), 0);
}

void CAlarmLinkagePage::ShowPage(EmOperate)
{
}

void CAlarmLinkagePage::RemoveAllTableRow()
{
    m_ui->m_tableAlarm->setRowCount(0);
}

// Reloads the current alarm type from the working copy, which resets the table, the switches and
// the time together.
void CAlarmLinkagePage::ResetAllUIControl()
{
    slot_AlarmTypeChanged(m_ui->m_cmbAlarmType->currentIndex());
}

void CAlarmLinkagePage::slot_ShowAlarmPage(bool show)
{
    if (!show) {
        // The source belongs to the list's model, which a refresh replaces;
        // a source is shown again before the page is used.
        m_source = nullptr;
        m_workCopy.reset();
        // It pointed into the working copy freed just above.
        m_current = nullptr;
        m_currentRow = -1;
        RemoveAllTableRow();
    }
    setVisible(show);
}

// Opens a source for editing. The row's user data is the source itself, not a copy, and the page
// does not own it. A null row or null user data leaves the page shown with no alarm types and
// nothing to edit.
void CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo(int operate, CMyListItem *row)
{
    show();
    // Dropped before the combo is cleared: clearing can send an index change, and
    // slot_AlarmTypeChanged returns at once when there is no working copy.
    m_workCopy.reset();
    m_current = nullptr;
    m_shown = operate;
    m_ui->m_cmbAlarmType->clear();
    m_source = row ? static_cast<XMLAlarmSource *>(row->m_pUserData) : nullptr;
    if (!m_source)
        return;
    m_workCopy = m_source->clone();
    // An alarm input can raise only the sensor alarm, while a video channel offers motion, shelter
    // and loss. The item data holds the type code that the working copy is searched by.
    if (m_source->m_channelType == kAlarmSourceAlarmInput) {
        m_ui->m_cmbAlarmType->addItem(Tr("Alarm.AlarmSensor"), kAlarmSensor);
    } else {
        m_ui->m_cmbAlarmType->addItem(Tr("Alarm.Motion"), kMotionDetect);
        m_ui->m_cmbAlarmType->addItem(Tr("Alarm.Shelter"), kVideoShelter);
        m_ui->m_cmbAlarmType->addItem(Tr("Alarm.Lost"), kVideoLost);
    }
    m_ui->m_cmbAlarmType->setCurrentIndex(0);
    if (operate == OPERATE_ADD) {
        m_current = nullptr;
        // slot_btnAdd accepts new policies only while m_shown is 1.
        m_shown = 1;
        RemoveAllTableRow();
    }
    // Called directly because index 0 is already current after the first addItem, so
    // setCurrentIndex sends no signal, and m_shown may have changed since that entry was added.
    slot_AlarmTypeChanged(m_ui->m_cmbAlarmType->currentIndex());
}

// Points m_current at the chosen type in the working copy and loads the table and controls from
// it. A type with no settings yet leaves m_current null and shows defaults: all switches off and
// 20 seconds. The entry itself is created later, by slot_btnAdd or slot_btnSave.
void CAlarmLinkagePage::slot_AlarmTypeChanged(int index)
{
    const short code = index >= 0 ? static_cast<short>(m_ui->m_cmbAlarmType->itemData(index).toInt()) : 0;
    if (!m_workCopy || m_shown == 0)
        return;
    RemoveAllTableRow();
    m_current = m_workCopy->getAlarmType(code);
    bool emap = false, capture = false, sound = false, record = false;
    int after = 20;
    if (m_current) {
        CDataCenter *store = CDataCenter::Instance();
        // A policy whose device lookup fails gets no row but stays in the working copy, so its
        // window still counts as used in slot_btnAdd.
        for (const XMLAlarmPolicy &policy : m_current->policies()) {
            const CDeviceRef device(store->GetDevcInfo(static_cast<int64_t>(policy.m_deviceId)));
            if (device)
                InsertXMLPolicyToTableWidget(alarmlink::DeviceTitle(*device.get()), policy);
        }
        emap = m_current->m_emap != 0;
        capture = m_current->m_capture != 0;
        sound = m_current->m_sound != 0;
        record = m_current->m_record != 0;
        after = m_current->m_timeAfter;
    }
    m_ui->m_btnEmap->setChecked(emap);
    m_ui->m_btnAlarmCap->setChecked(capture);
    m_ui->m_btnSound->setChecked(sound);
    m_ui->m_ckLinkSave->setChecked(record);
    SetAftertTimeCombox(after);
}

// The recording group shows only for the first type in the list: motion for a video channel, the
// sensor for an alarm input.
void CAlarmLinkagePage::slot_selectAlarmTypeChanged(int index)
{
    m_ui->m_groupBoxLinkSave->setVisible(index == 0);
}

// Gives "title:channel" with the channel counted from 1, so stored channel 2 reads as 3.
// slot_CellClicked splits this text again, so the two must keep the same form. No decoder, or one
// whose lookup fails, reads as "no link".
QString CAlarmLinkagePage::DecoderText(const XMLAlarmPolicy &policy) const
{
    if (policy.m_decoder != 0) {
        const CDeviceRef decoder(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(policy.m_decoder)));
        if (decoder)
            return QStringLiteral("%1:%2").arg(alarmlink::DeviceTitle(*decoder.get())).arg(policy.m_decoderChannel + 1);
    }
    return Tr("Alarm.NoLink");
}

// Appends one row. Channel and window are shown from 1 but stored from 0, and the hidden values in
// columns 0 and 1 keep the raw device id and channel that CurrentPolicy uses as the key. The table
// takes ownership of the items and of the delete button.
void CAlarmLinkagePage::InsertXMLPolicyToTableWidget(const QString &deviceText, const XMLAlarmPolicy &policy)
{
    const int row = m_ui->m_tableAlarm->rowCount();
    m_ui->m_tableAlarm->insertRow(row);
    auto *device = new QTableWidgetItem(deviceText);
    device->setData(kLinkageCellValueRole, QVariant::fromValue<qulonglong>(policy.m_deviceId));
    auto *channel = new QTableWidgetItem(QString::number(policy.m_channel + 1));
    channel->setData(kLinkageCellValueRole, static_cast<int>(policy.m_channel));
    m_ui->m_tableAlarm->setItem(row, 0, device);
    m_ui->m_tableAlarm->setItem(row, 1, channel);
    m_ui->m_tableAlarm->setItem(row, 2, new QTableWidgetItem(QString::number(policy.m_window + 1)));
    m_ui->m_tableAlarm->setItem(row, 3, new QTableWidgetItem(QString::number(policy.m_stayTime)));
    m_ui->m_tableAlarm->setItem(
        row, 4,
        new QTableWidgetItem(policy.m_preset == 0 ? Tr("Alarm.NoLink") : QString::number(policy.m_preset)));
    m_ui->m_tableAlarm->setItem(row, 5, new QTableWidgetItem(DecoderText(policy)));
    auto *remove = new QPushButton(Tr("Alarm.Delete"));
    remove->setObjectName(QStringLiteral("m_btnDeletePolicy"));
    remove->setFlat(true);
    // A link in the rows, without the application's button face: bright text
    // reads on the table's rows and on the selected one alike.
    remove->setStyleSheet(
        QStringLiteral("QPushButton{border:0px solid white;background:transparent;color:palette(bright-text);"
                       "text-decoration:underline;}"));
    connect(remove, &QPushButton::clicked, this, &CAlarmLinkagePage::slot_DelbtnClicked);
    m_ui->m_tableAlarm->setCellWidget(row, 6, remove);
}

void CAlarmLinkagePage::Tip(const char *key)
{
    TipsDlg::Warn(this, Tr(key));
}

// Remembers the clicked node for slot_btnAdd. The old node is cleared first, so a click that
// yields no node cannot leave an earlier target in place.
void CAlarmLinkagePage::slot_ClickDeviceTree(const QModelIndex &index)
{
    m_node = TreeNodeValues();
    if (!index.isValid())
        return;
    // The node's values are read from column 0, whichever column was clicked.
    const QModelIndex first = index.sibling(index.row(), 0);
    const QVariant kind = first.data(DeviceNodeRole::Kind);
    if (!kind.isValid())
        return;
    m_node.kind = kind.toInt();
    m_node.id = first.data(DeviceNodeRole::Id).toLongLong();
    m_node.channel = first.data(DeviceNodeRole::Channel).toInt();
}

void CAlarmLinkagePage::slot_DbClickDeviceTree(const QModelIndex &index)
{
    slot_ClickDeviceTree(index);
    slot_btnAdd();
}

// Text that is no number converts to 0 and so gets the range tip; only an empty field has a tip of
// its own.
bool CAlarmLinkagePage::CheckLinkVideoData(int)
{
    const QString text = m_ui->m_editStayTime->text();
    if (text.isEmpty()) {
        Tip(QT_TR_NOOP("Tip.Stay time can't be empty!"));
        return false;
    }
    const int seconds = text.toInt();
    if (seconds < kLinkageStayMin || seconds > kLinkageStayMax) {
        Tip(QT_TR_NOOP("Tip.The stay time should be between 10 seconds and 12 hours!"));
        return false;
    }
    return true;
}

// Adds the remembered tree node as a linkage target of the current alarm type. A channel node
// (kind 2) gives its own channel, and a device node (kind 1) is accepted only for an IP camera, as
// channel 0. Stay time and preset come from the controls, while the window is picked here and not
// read from its combo.
void CAlarmLinkagePage::slot_btnAdd()
{
    if (m_shown != 1) {
        Tip(QT_TR_NOOP("Tip.Please first set the alarm source!"));
        return;
    }
    if (m_node.kind <= 0 || !m_workCopy)
        return;
    QString deviceText;
    int channel = 0;
    {
        // The block ends the device reference before the steps below, some of which may show a
        // tip.
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(m_node.id));
        if (!device)
            return;
        if (m_node.kind == 2)
            channel = m_node.channel;
        else if (m_node.kind == 1 && DeviceType::IsIpCamera(device->devType))
            channel = 0;
        else
            return;
        deviceText = alarmlink::DeviceTitle(*device.get());
    }
    if (!CheckLinkVideoData(0))
        return;
    if (!m_current) {
        const int index = m_ui->m_cmbAlarmType->currentIndex();
        if (index < 0)
            return;
        // The type's entry is created only after the target and the stay time have been accepted.
        m_current =
            m_workCopy->addAlarmType(static_cast<short>(m_ui->m_cmbAlarmType->itemData(index).toInt()));
    }
    const auto target = static_cast<uint64_t>(m_node.id);
    if (m_current->isPolicyExist(target, channel)) {
        Tip(QT_TR_NOOP("Tip.This policy is exist!"));
        return;
    }
    // Finds the lowest free window: with 0, 1 and 3 taken, the new policy gets 2, which the table
    // shows as 3. Window values outside 0 to 8 are skipped so that they cannot index past the
    // array.
    bool used[kLinkageWindows] = {};
    for (const XMLAlarmPolicy &policy : m_current->policies())
        if (policy.m_window >= 0 && policy.m_window < kLinkageWindows)
            used[policy.m_window] = true;
    int window = 0;
    while (window < kLinkageWindows && used[window])
        ++window;
    if (window == kLinkageWindows) {
        Tip(QT_TR_NOOP("Tip.All windows are exist!"));
        return;
    }
    XMLAlarmPolicy policy;
    policy.m_deviceId = target;
    policy.m_channel = static_cast<int16_t>(channel);
    policy.m_preset = static_cast<int16_t>(qMax(0, m_ui->m_spPreset->currentIndex()));
    policy.m_window = static_cast<int16_t>(window);
    policy.m_stayTime = m_ui->m_editStayTime->text().toInt();
    policy.m_decoder = 0;
    // A new policy starts without a decoder, written as decoder 0 with channel -1; one can be
    // linked afterwards by selecting the row.
    policy.m_decoderChannel = -1;
    m_current->addPolicy(policy);
    InsertXMLPolicyToTableWidget(deviceText, policy);
}

// Makes this the row that the edit slots change and loads its values into the controls. The shown
// window number equals its combo index, because entry 0 is the automatic choice.
void CAlarmLinkagePage::slot_CellClicked(int row, int)
{
    m_currentRow = row;
    auto text = [&](int column) {
        const QTableWidgetItem *item = m_ui->m_tableAlarm->item(row, column);
        return item ? item->text() : QString();
    };
    const int window = text(2).toInt();
    if (window >= 0 && window < m_ui->m_cmbWndNo->count())
        m_ui->m_cmbWndNo->setCurrentIndex(window);
    m_ui->m_editStayTime->setText(text(3));
    m_ui->m_spPreset->setCurrentIndex(m_ui->m_spPreset->findText(text(4)));
    const QStringList parts = text(5).split(QLatin1Char(':'));
    if (parts.size() == 2) {
        // The decoder is set before its channel: a changed index runs slot_decoderChanged at once,
        // which rebuilds the channel list that the next step selects from.
        m_ui->m_cmbDecoder->setCurrentIndex(qMax(0, m_ui->m_cmbDecoder->findText(parts[0])));
        const int channel = parts[1].toInt();
        // The number in the text counts from 1 and entry 0 is "no link", so "3" selects index 3,
        // which stands for channel 2.
        m_ui->m_cmbDecoderChannel->setCurrentIndex(
            channel >= 0 && channel < m_ui->m_cmbDecoderChannel->count() ? channel : 0);
    } else {
        m_ui->m_cmbDecoder->setCurrentIndex(0);
        m_ui->m_cmbDecoderChannel->setCurrentIndex(0);
    }
}

// Fetches the selected row's policy by its hidden device id and channel; getPolicy answers 0 when
// it succeeds. False means no usable row, and the edit slots then change nothing, so the controls
// merely hold values for the next add.
bool CAlarmLinkagePage::CurrentPolicy(XMLAlarmPolicy &out) const
{
    if (m_currentRow < 0 || !m_current || m_currentRow >= m_ui->m_tableAlarm->rowCount())
        return false;
    const QTableWidgetItem *device = m_ui->m_tableAlarm->item(m_currentRow, 0);
    const QTableWidgetItem *channel = m_ui->m_tableAlarm->item(m_currentRow, 1);
    if (!device || !channel)
        return false;
    return m_current->getPolicy(device->data(kLinkageCellValueRole).toULongLong(),
                                channel->data(kLinkageCellValueRole).toInt(), out) == 0;
}

// Writes to the working copy, so the source stays unchanged until Save. Call it only after
// CurrentPolicy has succeeded, since m_current is not checked here. Device and channel are the
// key, and the edit slots leave both alone.
void CAlarmLinkagePage::StorePolicy(const XMLAlarmPolicy &policy)
{
    m_current->updatePolicy(policy.m_deviceId, policy.m_channel, policy);
}

void CAlarmLinkagePage::slot_wndnoChanged(int index)
{
    XMLAlarmPolicy policy;
    // The automatic entry at index 0 is not stored; window entry 4 is stored as 3.
    if (index <= 0 || index > kLinkageWindows || !CurrentPolicy(policy))
        return;
    if (m_current->isPoliceExist(policy.m_deviceId, policy.m_channel, index - 1)) {
        Tip(QT_TR_NOOP("Tip.Current window exits!"));
        return;
    }
    policy.m_window = static_cast<int16_t>(index - 1);
    StorePolicy(policy);
    m_ui->m_tableAlarm->item(m_currentRow, 2)->setText(QString::number(index));
}

// Runs on each edit of the field. Empty text, text that is no number, and zero or negative values
// leave the stored time as it was.
void CAlarmLinkagePage::slot_stayTimeChanged(const QString &text)
{
    bool ok = false;
    const int seconds = text.toInt(&ok);
    XMLAlarmPolicy policy;
    if (!ok || seconds <= 0 || !CurrentPolicy(policy))
        return;
    policy.m_stayTime = seconds;
    StorePolicy(policy);
    if (QTableWidgetItem *cell = m_ui->m_tableAlarm->item(m_currentRow, 3))
        cell->setText(text);
}

void CAlarmLinkagePage::slot_presetChanged(int index)
{
    XMLAlarmPolicy policy;
    if (index < 0 || !CurrentPolicy(policy))
        return;
    policy.m_preset = static_cast<int16_t>(index);
    StorePolicy(policy);
    if (QTableWidgetItem *cell = m_ui->m_tableAlarm->item(m_currentRow, 4))
        cell->setText(index == 0 ? Tr("Alarm.NoLink") : QString::number(index));
}

// Picking a decoder first unlinks the policy, since a link needs a channel too;
// slot_decoderChannelChanged stores the new pair once a channel is chosen.
void CAlarmLinkagePage::slot_decoderActived(int)
{
    XMLAlarmPolicy policy;
    if (!CurrentPolicy(policy))
        return;
    policy.m_decoder = 0;
    policy.m_decoderChannel = -1;
    StorePolicy(policy);
    if (QTableWidgetItem *cell = m_ui->m_tableAlarm->item(m_currentRow, 5))
        cell->setText(Tr("Alarm.NoLink"));
}

// Completes or removes the decoder link of the selected row. Index 0 means no link and index n
// means channel n - 1, so picking entry 3 stores channel 2.
void CAlarmLinkagePage::slot_decoderChannelChanged(int index)
{
    XMLAlarmPolicy policy;
    if (index < 0 || !CurrentPolicy(policy))
        return;
    QTableWidgetItem *cell = m_ui->m_tableAlarm->item(m_currentRow, 5);
    uint64_t decoder = 0;
    if (index > 0) {
        decoder = m_ui->m_cmbDecoder->currentData().toULongLong();
        const CDeviceRef device(CDataCenter::Instance()->GetDevcInfo(static_cast<int64_t>(decoder)));
        // A decoder whose lookup fails is treated as "no link".
        if (!device)
            decoder = 0;
    }
    if (decoder == 0) {
        policy.m_decoder = 0;
        policy.m_decoderChannel = -1;
    } else {
        // A decoder channel that is already in use is refused before anything is stored, so the
        // policy and its cell keep the former link.
        if (m_current->isPoliceExist(policy.m_deviceId, policy.m_channel, decoder, index - 1)) {
            Tip(QT_TR_NOOP("Tip.The decorder channel is used!"));
            return;
        }
        policy.m_decoder = decoder;
        policy.m_decoderChannel = static_cast<int16_t>(index - 1);
    }
    StorePolicy(policy);
    if (cell)
        cell->setText(DecoderText(policy));
}

void CAlarmLinkagePage::slot_DelbtnClicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    // The row is found from the button's position, since row numbers shift as other rows are
    // deleted. Cell widgets are children of the viewport, so pos() is already in the coordinates
    // indexAt expects.
    const int row = m_ui->m_tableAlarm->indexAt(button->pos()).row();
    if (row < 0)
        return;
    if (m_current) {
        const QTableWidgetItem *device = m_ui->m_tableAlarm->item(row, 0);
        const QTableWidgetItem *channel = m_ui->m_tableAlarm->item(row, 1);
        // The channel text counts from 1, so 1 is taken off to get the stored channel.
        if (device && channel)
            m_current->delPolicy(device->data(kLinkageCellValueRole).toULongLong(), channel->text().toInt() - 1);
        // The button goes later with its row, never inside its own click.
        m_ui->m_tableAlarm->removeRow(row);
        // Rows below the deleted one have moved up, so the remembered row may now name another
        // policy; edits need a new click first.
        m_currentRow = -1;
    }
    m_ui->m_tableAlarm->setCurrentCell(-1, -1);
}

void CAlarmLinkagePage::slot_stateChanged()
{
}

// Answers -1 when nothing is selected, which slot_btnSave takes as a missing time. The same holds
// for the time after the alarm.
void CAlarmLinkagePage::GetBeforeTimeCombox(int &seconds) const
{
    seconds = m_ui->m_cmbTimeBefore->currentIndex() < 0 ? -1 : m_ui->m_cmbTimeBefore->currentText().toInt();
}

void CAlarmLinkagePage::GetAfterTimeCombox(int &seconds) const
{
    seconds = m_ui->m_cmbTimeAfter->currentIndex() < 0 ? -1 : m_ui->m_cmbTimeAfter->currentText().toInt();
}

void CAlarmLinkagePage::SetBeforeTimeCombox(int)
{
}

void CAlarmLinkagePage::SetAftertTimeCombox(int seconds)
{
    m_ui->m_cmbTimeAfter->setCurrentIndex(m_ui->m_cmbTimeAfter->findText(QString::number(seconds)));
}

// Takes the switches and times into the working copy, then copies it over the source. Each refusal
// returns before that copy, so the source keeps its former settings.
void CAlarmLinkagePage::slot_btnSave()
{
    if (!m_source || !m_workCopy)
        return;
    if (!m_current) {
        const int index = m_ui->m_cmbAlarmType->currentIndex();
        if (index < 0) {
            Tip(QT_TR_NOOP("Tip.Please select one alarm type!"));
            return;
        }
        m_current =
            m_workCopy->addAlarmType(static_cast<short>(m_ui->m_cmbAlarmType->itemData(index).toInt()));
    }
    if (m_ui->m_tableAlarm->rowCount() == 0) {
        Tip(QT_TR_NOOP("Tip.Please add at least one linkage object!"));
        return;
    }
    m_current->m_capture = m_ui->m_btnAlarmCap->isChecked() ? 1 : 0;
    m_current->m_emap = m_ui->m_btnEmap->isChecked() ? 1 : 0;
    m_current->m_sound = m_ui->m_btnSound->isChecked() ? 1 : 0;
    m_current->m_record = m_ui->m_ckLinkSave->isChecked() ? 1 : 0;
    int before = -1;
    int after = -1;
    GetBeforeTimeCombox(before);
    GetAfterTimeCombox(after);
    // The times are checked and stored only when recording is on; otherwise the alarm type keeps
    // the ones it had.
    if (m_current->m_record == 1) {
        if (before == -1 || after == -1) {
            Tip(QT_TR_NOOP("Tip.Please select the true alarm link record save time!"));
            return;
        }
        m_current->m_timeAfter = static_cast<int16_t>(after);
        m_current->m_timeBefore = static_cast<int16_t>(before);
    }
    // The answer decides only whether the backup is told to restart; the settings are saved either
    // way.
    if (CGlobalAppData::Instance()->Runtime().backupState != Sys_Runtime_Info::BACKUP_STOPPED) {
        TipsDlg box(this);
        if (box.ExecWithStyle(Tr("Tip.The alarmlink record configure is changed,to restart the backup "
                                 "progress to use the new configure?"),
                              Tr("System.Prompt"), false, wdkit::TIPS_WARNING) == QDialog::Accepted)
            emit sig_sendBackProgressInfo(4);
    }
    // Copied into the existing object rather than replacing it, because the list's row still
    // points at this source.
    m_source->copy(m_workCopy.get());
    emit sig_saveAlarmSource();
}

// Discards unsaved edits. The working copy object is kept and overwritten from the source, so
// m_current is dropped first and then found again by slot_AlarmTypeChanged, which also refills the
// table and the switches.
void CAlarmLinkagePage::slot_btnCancel()
{
    if (!m_source || !m_workCopy)
        return;
    m_current = nullptr;
    m_workCopy->copy(m_source);
    slot_AlarmTypeChanged(m_ui->m_cmbAlarmType->currentIndex());
}
