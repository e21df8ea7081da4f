/*
 * Edits a black and a white list of IPv4 addresses held in fixed slots of m_cfg. SetCfg copies the
 * record and shows the black list; the combo box switches the table to the other one. Adding
 * checks the typed text, looks for the address in both lists, then fills a free slot and appends a
 * row. Deleting clears the slots of the checked rows and rebuilds the table. The table is only a
 * view: the packed address kept in each row's first cell links it back to a slot.
 */
#include "NetServiceIPFilter.h"

#include "ui_NetServiceIPFilter.h"

#include "NetServiceFields.h"

#include "PageHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <cstring>

namespace wdconf {

namespace {

uint32_t IpFilterValue(const RQ_CFG_IPAddress &address)
{
    return uint32_t(address.c[0]) | uint32_t(address.c[1]) << 8 | uint32_t(address.c[2]) << 16 |
           uint32_t(address.c[3]) << 24;
}

} // namespace

NetServiceIPFilter::NetServiceIPFilter(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceIPFilter>())
{
    // Created without a parent; adding it to the content layout below hands it to the widget that
    // owns the layout.
    m_inner = new QDialog;
    // A plain widget inside the content area, not a window of its own.
    m_inner->setWindowFlags(Qt::Widget);
    ui->setupUi(m_inner);
    contentLayout()->addWidget(m_inner);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    m_nRows = 0;
    // Runs before the connects, so filling the combo box does not trigger
    // slot_change_restrictcombox.
    InitUi();
    connect(ui->m_enable_checkBox, &QCheckBox::clicked, this,
            &NetServiceIPFilter::slot_click_enable_checkbox);
    connect(ui->m_restrict_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NetServiceIPFilter::slot_change_restrictcombox);
    connect(ui->m_addip_btn, &QPushButton::clicked, this, &NetServiceIPFilter::slot_addip);
    connect(ui->m_deletebtn, &QPushButton::clicked, this, &NetServiceIPFilter::slot_delip);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceIPFilter::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceIPFilter::slot_click_cancel);
}

NetServiceIPFilter::~NetServiceIPFilter() = default;

void NetServiceIPFilter::InitUi()
{
    setTitle(ConfTr("ConfigNet.IPSetting"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_label_restrict, QT_TR_NOOP("ConfigNet.RestrictType")},
                  {ui->m_label_InputIP, QT_TR_NOOP("ConfigNet.InputIP")}});
    ui->m_addip_btn->setText(ConfTr("ConfigNet.Add"));
    ui->m_deletebtn->setText(ConfTr("ConfigNet.remove it"));
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ui->m_restrict_comboBox->clear();
    // The order matters: the slots pass the combo index straight to List, where 0 is the black
    // list and 1 the white one.
    ui->m_restrict_comboBox->addItem(ConfTr("ConfigNet.BlackList"), 0);
    ui->m_restrict_comboBox->addItem(ConfTr("ConfigNet.WhiteList"), 1);
    ui->m_restrict_comboBox->setCurrentIndex(0);
    QTableWidget *table = ui->m_ip_list;
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({ConfTr("ConfigNet.No"),
                                      ConfTr("ConfigNet.IPaddr")});
    table->horizontalHeader()->setSectionsClickable(false);
    table->setShowGrid(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 150);
    table->horizontalHeader()->setFixedHeight(25);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setFrameShape(QFrame::NoFrame);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void NetServiceIPFilter::SetCfg(const RQ_NetIPFilterCfg &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    // SetEnable writes 0 or 1 into m_cfg.enable, so a byte such as 5 would become 1 just from
    // being shown.
    const uint8_t asRead = m_cfg.enable;
    SetEnable(asRead != 0);
    // The byte as read stays until the box is clicked.
    m_cfg.enable = asRead;
    FillFilterInfo(0);
}

// Changes the record as well as the controls, since no later save step reads the check box.
void NetServiceIPFilter::SetEnable(bool on)
{
    ui->m_enable_checkBox->setChecked(on);
    ui->m_restrict_comboBox->setEnabled(on);
    ui->m_addip_btn->setEnabled(on);
    ui->m_iplineEdit->setEnabled(on);
    ui->m_ip_list->setEnabled(on);
    ui->m_deletebtn->setEnabled(on);
    m_cfg.enable = on ? 1 : 0;
}

// Adds one row at the end of the table without touching m_cfg. m_nRows must equal the table's row
// count on entry; it is both the new row's index and, plus one, the number shown.
void NetServiceIPFilter::AppendRow(uint32_t value, const QString &text)
{
    QTableWidget *table = ui->m_ip_list;
    table->insertRow(m_nRows);
    auto *number = new QTableWidgetItem(QString::number(m_nRows + 1));
    number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
    number->setCheckState(Qt::Unchecked);
    // slot_delip reads this value back, so the address never has to be parsed from the displayed
    // text.
    number->setData(Qt::UserRole, value);
    table->setItem(m_nRows, 0, number);
    table->setItem(m_nRows, 1, new QTableWidgetItem(text));
    ++m_nRows;
}

// Rebuilds the table from the slots in order, leaving out free ones. The numbers count rows, not
// slots: with slots 0 and 2 in use, the rows are 1 and 2.
void NetServiceIPFilter::FillFilterInfo(int list)
{
    ui->m_ip_list->clearContents();
    ui->m_ip_list->setRowCount(0);
    // Reset together with the table, or AppendRow would insert at a row that no longer exists.
    m_nRows = 0;
    const RQ_CFG_IPAddress *entries = List(list);
    for (int slot = 0; slot < kIpFilterSlots; ++slot) {
        const uint32_t value = IpFilterValue(entries[slot]);
        if (value == 0)
            continue;
        const RQ_CFG_IPAddress &a = entries[slot];
        AppendRow(value, QStringLiteral("%1.%2.%3.%4").arg(a.c[0]).arg(a.c[1]).arg(a.c[2]).arg(a.c[3]));
    }
}

// Does no checking of its own. Missing or non-numeric parts become 0, parts after the fourth are
// ignored, and 300 would wrap to 44; slot_addip therefore matches its pattern first. Parts are
// read as decimal, so "010" is 10.
void NetServiceIPFilter::GetRQIPFromQString(const QString &text, RQ_CFG_IPAddress &address)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    std::memset(&address, 0, sizeof address);
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        address.c[i] = static_cast<uint8_t>(parts[i].toUInt() & 0xFF);
}

// Expects the packing of IpFilterValue. A value of 0 would match a free slot, so callers rule it
// out first.
bool NetServiceIPFilter::FindBannedIp(unsigned long value)
{
    for (const RQ_CFG_IPAddress &entry : m_cfg.bannedIp)
        if (IpFilterValue(entry) == value)
            return true;
    return false;
}

bool NetServiceIPFilter::FindTrustIp(unsigned long value)
{
    for (const RQ_CFG_IPAddress &entry : m_cfg.trustIp)
        if (IpFilterValue(entry) == value)
            return true;
    return false;
}

// Searches both lists, so that an address on one cannot also be added to the other. `list` is set
// only when the address is found.
bool NetServiceIPFilter::FindIp(unsigned long value, int &list)
{
    if (FindBannedIp(value)) {
        list = 0;
        return true;
    }
    if (FindTrustIp(value)) {
        list = 1;
        return true;
    }
    return false;
}

// Takes the first free slot and unpacks the value in the byte order of IpFilterValue. It does not
// look for duplicates, so FindIp must come first. When every slot is taken it shows the message
// itself, and the caller only has to stop.
bool NetServiceIPFilter::InsertIp(unsigned long value, int list)
{
    RQ_CFG_IPAddress *entries = List(list);
    for (int slot = 0; slot < kIpFilterSlots; ++slot) {
        if (IpFilterValue(entries[slot]) == 0) {
            for (int b = 0; b < 4; ++b)
                entries[slot].c[b] = static_cast<uint8_t>(value >> (8 * b));
            return true;
        }
    }
    ConfNotice(QT_TR_NOOP("Error.ExceedMaxIPList"));
    return false;
}

// Clears the first matching slot and moves nothing, leaving a gap that InsertIp can reuse. A value
// not in the list changes nothing.
void NetServiceIPFilter::DeleteIp(unsigned long value, int list)
{
    RQ_CFG_IPAddress *entries = List(list);
    for (int slot = 0; slot < kIpFilterSlots; ++slot) {
        if (IpFilterValue(entries[slot]) == value) {
            std::memset(&entries[slot], 0, sizeof entries[slot]);
            return;
        }
    }
}

void NetServiceIPFilter::slot_click_enable_checkbox(bool checked) { SetEnable(checked); }

void NetServiceIPFilter::slot_change_restrictcombox(int index) { FillFilterInfo(index); }

void NetServiceIPFilter::slot_addip()
{
    const int list = ui->m_restrict_comboBox->currentIndex();
    const QString text = ui->m_iplineEdit->text();
    // Four parts of 0 to 255, leading zeros allowed. \z matches only at the very end, whereas $
    // would also accept a trailing newline.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])(?:\\.(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])){3}\\z"));
    // Left unset until the text matches; the || below keeps it from being read before that.
    RQ_CFG_IPAddress address;
    if (pattern.match(text).hasMatch())
        GetRQIPFromQString(text, address);
    // 0 marks a free slot, so 0.0.0.0 cannot be held.
    if (!pattern.match(text).hasMatch() || IpFilterValue(address) == 0) {
        ConfNotice(QT_TR_NOOP("Error.Input IP Error"));
        return;
    }
    const uint32_t value = IpFilterValue(address);
    int found = -1;
    if (FindIp(value, found)) {
        ConfNotice(found == 0 ? QT_TR_NOOP("Error.IP Exist In BlackList")
                              : QT_TR_NOOP("Error.IP Exist In WhiteList"));
        return;
    }
    if (!InsertIp(value, list))
        return;
    AppendRow(value, text);
}

// Goes by the check marks, not the selected rows. The values are gathered before anything is
// cleared, and the refill then closes up the row numbers.
void NetServiceIPFilter::slot_delip()
{
    const int list = ui->m_restrict_comboBox->currentIndex();
    std::vector<uint32_t> values;
    for (int row = 0; row < ui->m_ip_list->rowCount(); ++row) {
        const QTableWidgetItem *item = ui->m_ip_list->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            values.push_back(item->data(Qt::UserRole).toUInt());
    }
    if (values.empty())
        return;
    for (uint32_t value : values)
        DeleteIp(value, list);
    FillFilterInfo(list);
}

void NetServiceIPFilter::slot_click_save() { accept(); }

// Adds and deletes are already in m_cfg, so only the rejected result tells the caller to drop
// them.
void NetServiceIPFilter::slot_click_cancel() { reject(); }

} // namespace wdconf
