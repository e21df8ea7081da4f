/*
 * Edits the digital channels of a device, each with up to 32 remote devices of which one may be
 * active. The whole record is read into one buffer while the page is built, and the current
 * channel selects the block that the bindings, the table and the dialog work on. Three check and
 * list controls are bound to the block, whereas table actions change its device list directly in
 * the buffer, after which the table is drawn again from it. Nothing reaches the device until a
 * save, which passes the current channel's number.
 */
#include "DecodeCfgWidget.h"

#include "ui_DecodeCfgWidget.h"

#include "ConfigureWidget.h"
#include "DigiChannel.h"
#include "GlobalConfData.h"
#include "ModalSeam.h"
#include "PageHelpers.h"
#include "PictureButton.h"
#include "XType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace wdconf {

// The count is limited while still 64 bits wide, so a huge value cannot turn into a small or
// negative int: -1 gives 0 and 40 gives 32. Code that walks the entries relies on this to stay
// inside the block.
int DigiDeviceCount(const unsigned char *block)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(ConfLoad<std::int64_t>(block + kDigiCountOffset), 0, kDigiMaxDevices));
}

// The buffer gets its full size here and is not resized afterwards; the bindings and m_pParam keep
// pointers into it, which a reallocation would leave dangling.
CDecodeCfgWidget::CDecodeCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CDecodeCfgWidget>()), m_record(kDigiRecordBytes, 0)
{
    m_ui->setupUi(this);
}

CDecodeCfgWidget::CDecodeCfgWidget(QWidget *parent, int code) : CDecodeCfgWidget(parent)
{
    m_nCmd = code;
    m_nCurChannel = 0;
    m_nSelChannel = -1;
    // Set before InitUi, which already binds controls into the record and reads it from the
    // device.
    m_pParam = m_record.data();
    InitUi();
    const QString style = CGlobalConfData::Instance()->GetUIStyleSheet(QStringLiteral("RemoteConf/Conf_OSDBtn"),
                                                                       QStringLiteral("OEMStyle.conf"));
    m_ui->m_btnRefresh->setStyleSheet(style);
    m_ui->m_btnSave->setStyleSheet(style);
    m_ui->groupBox->setStyleSheet(CGlobalConfData::ButtonPicturesSheet(
        {QStringLiteral("QToolButton#m_btnsaveGrp"), QStringLiteral("QToolButton#m_btnDelItem")}, false));
    connect(m_ui->m_cmbDecChannel, qOverload<int>(&QComboBox::activated), this,
            &CDecodeCfgWidget::slot_acitveChannel);
    connect(m_ui->m_btnDelItem, &QToolButton::clicked, this, &CDecodeCfgWidget::slot_DelChannel);
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, &CDecodeCfgWidget::slot_Refresh);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_tabDecGropList, &QTableWidget::cellClicked, this, &CDecodeCfgWidget::slot_OnListSelected);
    connect(m_ui->m_tabDecGropList, &QTableWidget::cellDoubleClicked, this,
            &CDecodeCfgWidget::slot_OnChangeSelected);
    connect(m_ui->m_btnsaveGrp, &QToolButton::clicked, this, &CDecodeCfgWidget::slot_AddChannel);
    connect(m_ui->m_ckDec, &QCheckBox::stateChanged, this, &CDecodeCfgWidget::slot_SetEnable);
    // Shows the values InitUi fetched, and sets the enabled state of the list for channel 0.
    SetParamToWnd();
}

// Defined here because deleting the form needs its complete type, which the header only declares.
CDecodeCfgWidget::~CDecodeCfgWidget() = default;

void CDecodeCfgWidget::Translate()
{
    m_ui->m_lbDecChannel->setText(ConfTr("Config.Channel"));
    m_ui->m_lbDecTimeSyn->setText(ConfTr("Config.SynTime"));
    m_ui->m_lbDecMode->setText(ConfTr("Config.LinkMode"));
    m_ui->m_ckDec->setText(ConfTr("Config.Enable"));
    m_ui->groupBox->setTitle(ConfTr("Config.Net Configure"));
    m_ui->m_btnsaveGrp->setText(ConfTr("Dev.Add"));
    m_ui->m_btnDelItem->setText(ConfTr("Dev.Delete"));
    m_ui->m_btnRefresh->setText(ConfTr("Config.Refresh"));
    m_ui->m_btnSave->setText(ConfTr("Config.Save"));
}

void CDecodeCfgWidget::InitUi()
{
    InitFormPage(QT_TR_NOOP("Config.NetDecodeCfg"), m_ui->widget);
    m_ui->m_cmbDecChannel->clear();
    InitCtrl();
    // Channel -1 asks for the whole record, so each channel's block is filled by this one read. It
    // must come before the table is drawn at the end.
    FetchRecord(m_nCmd, -1, nullptr, m_record.data());

    const int channels = g_configWidget ? g_configWidget->SummaryValue(0) : 0;
    // The record holds 32 digital channels.
    m_nDigital = std::clamp(g_configWidget ? g_configWidget->SummaryValue(4) : 0, 0, kDigiChannels);
    const QString channel = ConfTr("Channel");
    // The digital channels are numbered as the last ones of the device: with 16 channels of which
    // 4 are digital, the labels run from 13 (16 - 4 + 1 + 0) to 16. The index in the list stays
    // the block number, 0 to 3.
    for (int i = 0; i < m_nDigital; ++i)
        m_ui->m_cmbDecChannel->addItem(QStringLiteral("%1%2").arg(channel).arg(channels - m_nDigital + 1 + i),
                                       i);
    m_ui->m_cmbDecChannel->addItem(ConfTr("Config.All"), channels);
    m_ui->m_cmbDecChannel->setCurrentIndex(0);

    m_ui->m_cmbDecMode->clear();
    m_ui->m_cmbDecMode->addItem(ConfTr("Config.SingleLink"), 0);
    m_ui->m_cmbDecMode->addItem(ConfTr("Config.MulLink"), 1);
    m_ui->m_cmbDecMode->setCurrentIndex(0);
    // The link mode is shown but cannot be changed by the operator; EnableList leaves it alone.
    m_ui->m_cmbDecMode->setEnabled(false);

    QTableWidget *table = m_ui->m_tabDecGropList;
    table->setColumnCount(4);
    const int widths[4] = {50, 146, 150, 150};
    for (int i = 0; i < 4; ++i)
        table->setColumnWidth(i, widths[i]);
    table->setHorizontalHeaderLabels({ConfTr("Dev.Serial"), ConfTr("Config.ConfigName"),
                                      ConfTr("Config.DeviceType"),
                                      ConfTr("Config.Net.IpAddress")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The skin's tables.
    table->setStyleSheet(QStringLiteral("QTableWidget{border:1px solid #CCCCCC;}"));
    updateTableWidgetinfo();
}

// Blocks follow the header without gaps, so channel 2 starts at kDigiHeaderBytes + 2 *
// kDigiBlockBytes. The result points into the live record, so a write through it is an edit of the
// page's data; fetch it again after the channel changes.
unsigned char *CDecodeCfgWidget::GetCurLocalTourChl()
{
    const int channel = std::clamp(m_nCurChannel, 0, kDigiChannels - 1);
    return m_record.data() + kDigiHeaderBytes + channel * kDigiBlockBytes;
}

// Binds to the addresses of the current block, so it must run again after m_nCurChannel changes,
// or the controls would go on editing the previous channel.
void CDecodeCfgWidget::InitCtrl()
{
    unsigned char *block = GetCurLocalTourChl();
    AddCtrXType(ConfControlId(m_ui->m_ckDec), XC_CHECKBOX, block + kDigiEnableOffset, XT_INT32, 0, nullptr, 0,
                nullptr, 0);
    // The link mode's low 32 bits.
    AddCtrXType(ConfControlId(m_ui->m_cmbDecMode), XC_COMBO_DATA, block + kDigiLinkModeOffset, XT_INT32, 0,
                nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_ckTimeSyn), XC_CHECKBOX, block + kDigiTimeSyncOffset, XT_INT32, 0,
                nullptr, 0, nullptr, 0);
}

// The enable check box itself is left out, since it is the way to switch the rest on again.
void CDecodeCfgWidget::EnableList(bool enabled)
{
    m_ui->m_ckTimeSyn->setEnabled(enabled);
    m_ui->m_tabDecGropList->setEnabled(enabled);
    m_ui->m_btnsaveGrp->setEnabled(enabled);
    m_ui->m_btnDelItem->setEnabled(enabled);
}

bool CDecodeCfgWidget::SetParamToWnd()
{
    CConfigureBase::SetParamToWnd();
    // A check box emits stateChanged only when its state really changes, so slot_SetEnable may not
    // run when values are loaded. The list's state is therefore taken from the record as well.
    std::int32_t enable = 0;
    std::memcpy(&enable, GetCurLocalTourChl() + kDigiEnableOffset, sizeof enable);
    EnableList(enable != 0);
    return true;
}

// The base knows only the bound controls, so the table has to be redrawn separately.
void CDecodeCfgWidget::UpdatePages()
{
    SetParamToWnd();
    updateTableWidgetinfo();
}

void CDecodeCfgWidget::updateTableWidgetinfo()
{
    QTableWidget *table = m_ui->m_tabDecGropList;
    // Dropping to zero rows deletes the old items, which the table owns, along with their check
    // marks.
    table->setRowCount(0);
    const unsigned char *block = GetCurLocalTourChl();
    const int count = DigiDeviceCount(block);
    const std::int64_t active = ConfLoad<std::int64_t>(block + kDigiActiveOffset);
    table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const unsigned char *entry = block + kDigiEntriesOffset + i * kDigiEntryBytes;
        auto *number = new QTableWidgetItem(QString::number(i));
        number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
        // The active index counts from 1 and 0 means none: a value of 3 ticks row 2, whose number
        // column shows 2.
        number->setCheckState(active == i + 1 ? Qt::Checked : Qt::Unchecked);
        table->setItem(i, 0, number);
        table->setItem(
            i, 1, new QTableWidgetItem(ConfFieldText(entry + kDigiEntryNameOffset, kDigiEntryNameBytes)));
        const std::int64_t type = ConfLoad<std::int64_t>(entry + kDigiEntryTypeOffset);
        // Type 1 is shown as a DVR, 5 as an HVR and every other value as an IPC.
        table->setItem(i, 2,
                       new QTableWidgetItem(ConfTr(type == 1       ? "Dev.DVR"
                                                       : type == 5 ? "Dev.HVR"
                                                                   : "Dev.IPC")));
        table->setItem(
            i, 3,
            new QTableWidgetItem(ConfFieldText(entry + kDigiEntryAddressOffset, kDigiEntryAddressBytes)));
    }
}

void CDecodeCfgWidget::slot_SetEnable(int state)
{
    EnableList(state != Qt::Unchecked);
}

void CDecodeCfgWidget::slot_acitveChannel(int index)
{
    int channel = index == m_nDigital ? 0 : index;
    if (index == m_nCurChannel || channel < 0 || channel >= kDigiChannels)
        return;
    m_nCurChannel = channel;
    m_nSelChannel = -1;
    // The order matters: the new channel is set first, then the controls are bound to its block,
    // and only then is the record read. The form and table are refilled whatever the read returns,
    // so they do not keep showing the previous channel.
    InitCtrl();
    CConfigureBase::slot_GetDevConfig();
    SetParamToWnd();
    updateTableWidgetinfo();
}

// Makes the clicked row the only active device, like a radio button. Three places have to agree:
// the tick, the flag in each entry and the block's index. Clicking row 2 of 5 sets the flag of
// entry 2 to 1, clears the other four and stores 3 as the index.
void CDecodeCfgWidget::slot_OnListSelected(int row, int)
{
    QTableWidget *table = m_ui->m_tabDecGropList;
    unsigned char *block = GetCurLocalTourChl();
    const int count = DigiDeviceCount(block);
    for (int i = 0; i < table->rowCount() && i < count; ++i) {
        QTableWidgetItem *cell = table->item(i, 0);
        if (!cell)
            continue;
        const bool chosen = i == row;
        cell->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
        unsigned char *entry = block + kDigiEntriesOffset + i * kDigiEntryBytes;
        const std::int32_t flag = chosen ? 1 : 0;
        std::memcpy(entry + kDigiEntryActiveOffset, &flag, sizeof flag);
        if (chosen)
            ConfStore<std::int64_t>(block + kDigiActiveOffset, row + 1);
    }
}

// The dialog receives the page itself and edits the entry in the current block. Mode 1 opens an
// existing entry, mode 0 a new one.
bool CDecodeCfgWidget::RunDialog(int index, int mode)
{
    CDigiChannel dialog(this, index, mode);
    return ConfModalRunner().Exec(dialog) == QDialog::Accepted;
}

void CDecodeCfgWidget::slot_OnChangeSelected(int row, int)
{
    // The row is checked against the record's count, not the table's, because the dialog works on
    // the record.
    if (row < 0 || row >= DigiDeviceCount(GetCurLocalTourChl()))
        return;
    if (RunDialog(row, 1))
        updateTableWidgetinfo();
}

void CDecodeCfgWidget::slot_AddChannel()
{
    unsigned char *block = GetCurLocalTourChl();
    if (DigiDeviceCount(block) >= kDigiMaxDevices) {
        ConfNotice(QT_TR_NOOP("Config.tip.A channel holds at most 32 remote devices"));
        return;
    }
    // The count is also the index of the first free place: with 3 devices the new one goes to
    // entry 3.
    if (RunDialog(DigiDeviceCount(block), 0))
        updateTableWidgetinfo();
}

void CDecodeCfgWidget::slot_DelChannel()
{
    QTableWidget *table = m_ui->m_tabDecGropList;
    const int row = table->currentRow();
    unsigned char *block = GetCurLocalTourChl();
    const int count = DigiDeviceCount(block);
    // currentRow is -1 when no cell is current, for instance in an empty table.
    if (row < 0 || row >= count || !table->item(row, 0)) {
        ConfNotice(QT_TR_NOOP("Tip.Please select a device!"), QT_TR_NOOP("System.Prompt"));
        return;
    }
    unsigned char *entries = block + kDigiEntriesOffset;
    // The ranges overlap, hence memmove. Deleting row 1 of 5 moves 5 - 1 - 1 = 3 entries down one
    // place; deleting the last row moves none. Each entry's own active flag travels with it.
    std::memmove(entries + row * kDigiEntryBytes, entries + (row + 1) * kDigiEntryBytes,
                 static_cast<size_t>(count - row - 1) * kDigiEntryBytes);
    // The last place still holds a copy of the entry that moved down, so it is cleared before the
    // count drops.
    std::memset(entries + (count - 1) * kDigiEntryBytes, 0, kDigiEntryBytes);
    ConfStore<std::int64_t>(block + kDigiCountOffset, count - 1);
    // The active index follows its device; deleting the active one leaves none.
    const std::int64_t active = ConfLoad<std::int64_t>(block + kDigiActiveOffset);
    // With row 1 deleted, an active index of 2 becomes 0, 4 becomes 3 and 1 stays as it is.
    if (active == row + 1)
        ConfStore<std::int64_t>(block + kDigiActiveOffset, 0);
    else if (active > row + 1)
        ConfStore<std::int64_t>(block + kDigiActiveOffset, active - 1);
    updateTableWidgetinfo();
}

void CDecodeCfgWidget::slot_Refresh()
{
    CConfigureBase::slot_GetDevConfig();
    // The device list is not bound to a control, so the table is rebuilt from the record after the
    // read.
    updateTableWidgetinfo();
}

void CDecodeCfgWidget::slot_SetDevConfig()
{
    m_nLastResult = 0;
    if (!SaveAllowed(m_nCmd, m_nCurChannel)) {
        // A refused save ends before the controls are copied, so the record is left untouched.
        m_nLastResult = kConfResultNotRead;
        return;
    }
    // Brings in just the bound controls; changes to the device list are already in the record.
    SetWndToParam();
    const int result = SaveRecord(m_nCmd, m_nCurChannel, m_record.data());
    ConfNotice(result < 0 ? FailureKey(result, QT_TR_NOOP("Error.SetConfigFail"))
                          : QT_TR_NOOP("Error.SaveSuccess"));
    m_nLastResult = result;
}

QString CDecodeCfgWidget::EntryName(long code, int channel) const
{
    // The digital channels carry the device's channel numbers.
    if (code == m_nCmd && channel >= 0 && channel < m_nDigital)
        return m_ui->m_cmbDecChannel->itemText(channel);
    return CConfigureBase::EntryName(code, channel);
}

CConfigureBase *CreateDecodeCfgWidget(QWidget *window, int code)
{
    // The two-argument constructor reads the record itself, so the page is returned already filled
    // in.
    return new CDecodeCfgWidget(window, code);
}

} // namespace wdconf
