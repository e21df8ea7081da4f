/*
 * Edits the Wi-Fi record and lets the user pick a network from the device's search. SetCfg fills
 * the form from a copy in m_cfg. A search fills m_apList and the table together, a click on a row
 * copies its entry to m_chosen, and SaveCfg combines the form with that entry in m_cfg. The dialog
 * accepts only when SaveCfg returns true, so m_cfg is complete by then.
 */
#include "NetServiceWifi.h"

#include "ui_NetServiceWifi.h"

#include "NetServiceFields.h"

#include "ConfigureWidget.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <cstring>

namespace wdconf {

namespace {

// Returns the text key, not the translated text; the caller passes it to ConfTr. Levels outside 1
// to 5, such as 0 or a negative number, give the NoSignal key.
const char *WifiSignalKey(int32_t level)
{
    switch (level) {
    case 1: return QT_TR_NOOP("ConfigNet.VeryLow");
    case 2: return QT_TR_NOOP("ConfigNet.Low");
    case 3: return QT_TR_NOOP("ConfigNet.Good");
    case 4: return QT_TR_NOOP("ConfigNet.VeryGood");
    case 5: return QT_TR_NOOP("ConfigNet.Excellent");
    default: return QT_TR_NOOP("ConfigNet.NoSignal");
    }
}

QString WifiAddressText(const RQ_CFG_IPAddress &a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a.c[0]).arg(a.c[1]).arg(a.c[2]).arg(a.c[3]);
}

// An access point's text goes into the record as the list holds it.
void WifiCopyApText(char *to, const char *from, size_t width)
{
    // Clearing the whole field first leaves no tail of a longer earlier text. With a width of 32,
    // "WPA2" copies 4 bytes and leaves 28 zeros; a source without a terminator copies exactly 32,
    // as strnlen stops at the width.
    std::memset(to, 0, width);
    std::memcpy(to, from, strnlen(from, width));
}

} // namespace

NetServiceWifi::NetServiceWifi(QWidget *parent) :
    CTitleDialog(parent), ui(std::make_unique<Ui_NetServiceWifi>())
{
    SetUpForm(*ui);
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memset(&m_apList, 0, sizeof m_apList);
    std::memset(&m_chosen, 0, sizeof m_chosen);
    connect(ui->m_ap_list, &QTableWidget::itemClicked, this, &NetServiceWifi::slot_aplist_item_clicked);
    connect(ui->m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceWifi::slot_click_enable_checkbox);
    connect(ui->m_save_btn, &QPushButton::clicked, this, &NetServiceWifi::slot_click_save);
    connect(ui->m_cancel_btn, &QPushButton::clicked, this, &NetServiceWifi::slot_click_cancel);
    connect(ui->m_search_btn, &QPushButton::clicked, this, &NetServiceWifi::slot_click_search);
    InitUi();
}

NetServiceWifi::~NetServiceWifi()
{
    // The password is held twice, as text in the edit field and as bytes in m_cfg, so both are
    // cleared. The search entries have no password field.
    ui->m_pwd_le->clear();
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceWifi::InitUi()
{
    setTitle(ConfTr("ConfigNet.Wifi"));
    ui->m_search_btn->setText(ConfTr("ConfigNet.Search"));
    ConfSetTexts({{ui->m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                  {ui->m_ssid_lb, QT_TR_NOOP("ConfigNet.SSID")},
                  {ui->m_pwd_lb, QT_TR_NOOP("ConfigNet.Passwd")},
                  {ui->m_ip_lb, QT_TR_NOOP("ConfigNet.IPaddr")},
                  {ui->m_mask_lb, QT_TR_NOOP("ConfigNet.NetMask")},
                  {ui->m_gate_lb, QT_TR_NOOP("ConfigNet.DefaultGateWay")}});
    NsFormButtonTexts(ui->m_save_btn, ui->m_cancel_btn);
    ConfMaskEdit(ui->m_pwd_le);
    ConfLimitToField(ui->m_ssid_le, kNsWifiSsidText);
    // The password may fill its field.
    ConfLimitToField(ui->m_pwd_le, kNsWifiPasswordText, ConfTextEnd::MayFill);

    QTableWidget *table = ui->m_ap_list;
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({ConfTr("ConfigNet.SSID"),
                                      ConfTr("ConfigNet.AuthMode"),
                                      ConfTr("ConfigNet.Signal")});
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setFixedHeight(25);
    table->setColumnWidth(0, 150);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(true);
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(10);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click copies the first cell's text into the SSID field, so the cells must stay as the
    // search filled them.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSortingEnabled(false);
}

// Fills the form from m_cfg, so bytes without a widget stay there for Save. SetEnable is called
// directly because setChecked does not emit clicked.
void NetServiceWifi::SetCfg(const RQ_NetWifiConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui->m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui->m_ssid_le->setText(ConfFieldText(m_cfg.ssid, kNsWifiSsidText));
    ui->m_pwd_le->setText(ConfFieldText(m_cfg.password, kNsWifiPasswordText));
    ui->m_ip_le->setText(WifiAddressText(m_cfg.ipAddress));
    ui->m_mask_le->setText(WifiAddressText(m_cfg.netMask));
    ui->m_gate_le->setText(WifiAddressText(m_cfg.gateway));
    SetEnable(m_cfg.enable != 0);
}

// Leaves the SSID field, the search button and the table alone, so switching Wi-Fi off here does
// not block a search.
void NetServiceWifi::SetEnable(bool on)
{
    ui->m_pwd_le->setEnabled(on);
    ui->m_ip_le->setEnabled(on);
    ui->m_mask_le->setEnabled(on);
    ui->m_gate_le->setEnabled(on);
}

void NetServiceWifi::slot_click_enable_checkbox(bool checked) { SetEnable(checked); }

// Empties the table before asking the device, and on failure clears m_apList too, so rows and
// entries stay in step. An access point chosen earlier remains in m_chosen.
void NetServiceWifi::slot_click_search()
{
    ui->m_ap_list->clearContents();
    ui->m_ap_list->setRowCount(0);
    // The list is read aside: a refused search may leave anything in it.
    RQ_NetWifiAPList found;
    std::memset(&found, 0, sizeof found);
    const int result = ConfigureWidget::HostGet(CFG_WIFI_SEARCH, -1, nullptr, &found);
    if (result != 0) {
        std::memset(&m_apList, 0, sizeof m_apList);
        ConfNotice(QT_TR_NOOP("Config.tip.Get param error!"));
        return;
    }
    std::memcpy(&m_apList, &found, sizeof m_apList);
    // The count comes from the device, so it is held to the array's bounds: -1 becomes 0 and 12
    // becomes 10.
    const int count = m_apList.count < 0 ? 0 : m_apList.count > kNsWifiApEntries ? kNsWifiApEntries : m_apList.count;
    for (int i = 0; i < count; ++i) {
        const RQ_NetWifiAPInfo &ap = m_apList.entries[i];
        const QString ssid = ConfFieldText(ap.ssid, kNsWifiSsidText);
        // Entries without a name get no row, so row and entry numbers can differ. If entry 0 is
        // unnamed and entry 1 is named, row 0 stands for entry 1.
        if (ssid.isEmpty())
            continue;
        const int row = ui->m_ap_list->rowCount();
        ui->m_ap_list->insertRow(row);
        auto *first = new QTableWidgetItem(ssid);
        // The row stands for its list entry.
        first->setData(Qt::UserRole, i);
        ui->m_ap_list->setItem(row, 0, first);
        ui->m_ap_list->setItem(row, 1, new QTableWidgetItem(ConfFieldText(ap.authMode, kNsWifiApText)));
        ui->m_ap_list->setItem(row, 2, new QTableWidgetItem(ConfTr(WifiSignalKey(ap.signalLevel))));
    }
}

void NetServiceWifi::slot_aplist_item_clicked(QTableWidgetItem *item)
{
    if (!item)
        return;
    // Any cell of the row may be clicked, but only the first column carries the entry number.
    const QTableWidgetItem *first = ui->m_ap_list->item(item->row(), 0);
    if (!first)
        return;
    const int entry = first->data(Qt::UserRole).toInt();
    // The number indexes m_apList.entries directly, so it must lie within 0 to 9.
    if (entry < 0 || entry >= kNsWifiApEntries)
        return;
    ui->m_ssid_le->setText(first->text());
    std::memcpy(&m_chosen, &m_apList.entries[entry], sizeof m_chosen);
    m_hasChosen = true;
}

void NetServiceWifi::GetRQIPFromQString(const QString &text, RQ_CFG_IPAddress &address)
{
    // Empty parts are kept so that later numbers hold their place: "1..3.4" gives 1, 0, 3, 4.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        // Base 10 is explicit, so a leading zero does not mean octal: "010" is 10. The pattern in
        // SaveCfg admits such texts.
        const int value = parts[i].toInt(&ok, 10);
        address.c[i] = ok ? static_cast<uint8_t>(value & 0xFF) : 0;
    }
}

bool NetServiceWifi::SaveCfg()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])\\.(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])\\."
        "(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])\\.(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])\\z"));
    for (const QLineEdit *edit : {ui->m_ip_le, ui->m_mask_le, ui->m_gate_le}) {
        if (!pattern.match(edit->text()).hasMatch()) {
            ConfNotice(QT_TR_NOOP("Error.Input IP Error"));
            return false;
        }
    }
    m_cfg.enable = ui->m_enable_checkbox->isChecked() ? 1 : 0;
    NsFieldStore(m_cfg.ssid, kNsWifiSsidText, ui->m_ssid_le->text());
    NsFieldStore(m_cfg.password, kNsWifiPasswordText, ui->m_pwd_le->text(), ConfTextEnd::MayFill);
    GetRQIPFromQString(ui->m_ip_le->text(), m_cfg.ipAddress);
    GetRQIPFromQString(ui->m_mask_le->text(), m_cfg.netMask);
    GetRQIPFromQString(ui->m_gate_le->text(), m_cfg.gateway);
    // Runs after the form's SSID was stored and replaces it with the entry's own bytes, together
    // with the authentication mode and both attributes, so the four describe the same access
    // point. Without a choice, the mode and attributes stay as loaded and the SSID comes from the
    // field.
    if (m_hasChosen) {
        WifiCopyApText(m_cfg.authMode, m_chosen.authMode, kNsWifiApText);
        WifiCopyApText(m_cfg.apAttribute2, m_chosen.apAttribute2, kNsWifiApText);
        WifiCopyApText(m_cfg.ssid, m_chosen.ssid, kNsWifiSsidText);
        WifiCopyApText(m_cfg.apAttribute1, m_chosen.apAttribute1, kNsWifiApText);
    }
    return true;
}

void NetServiceWifi::slot_click_save()
{
    // A malformed address keeps the dialog open with the input.
    if (SaveCfg())
        accept();
}

void NetServiceWifi::slot_click_cancel() { reject(); }

} // namespace wdconf
