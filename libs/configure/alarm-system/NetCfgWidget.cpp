/*
 * Shows and edits the device's network settings, held in one byte buffer whose fields are bound to
 * form controls by offset. For display, SetParamToWnd works out the address mode from the flags
 * word before the base fills the controls, and UpdatePages then lets the DHCP switch bytes
 * override it. For saving, slot_SetDevConfig checks permission and addresses before passing on to
 * the base, and SetWndToParam takes the controls back into the buffer while preserving the MAC.
 * The mode combo also decides which address fields can be edited.
 */
#include "NetCfgWidget.h"

#include "ui_NetCfgWidget.h"

#include "PageHelpers.h"

#include <QComboBox>
#include <QToolButton>

#include <cstring>

namespace wdconf {

CNetCfgWidget::CNetCfgWidget(QWidget *parent) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CNetCfgWidget>())
{
    ConfSetUpForm(*m_ui, this);
}

CNetCfgWidget::CNetCfgWidget(QWidget *parent, int code) :
    CConfigureBase(parent), m_ui(std::make_unique<Ui_CNetCfgWidget>())
{
    m_nCmd = code;
    m_addressMode = 0;
    ConfSetUpForm(*m_ui, this);
    // Fills the mode combo before the connections below exist, so filling it does not run
    // slot_currentIndex.
    InitUi();
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
    InitCtrl();
    m_ui->m_editMac->setEnabled(false);
    connect(m_ui->m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui->m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_ui->m_cmbSet, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNetCfgWidget::slot_currentIndex);
}

CNetCfgWidget::~CNetCfgWidget() = default;

void CNetCfgWidget::Translate()
{
    m_ui->m_lbSet->setText(ConfTr("Config.NetWorkCfg"));
    m_ui->m_lbMAC->setText(ConfTr("Config.Net.MacAddr"));
    m_ui->m_lbip->setText(ConfTr("Config.Net.IpAddress"));
    m_ui->m_lbsubMask->setText(ConfTr("Config.Net.subMask"));
    m_ui->m_lbmask->setText(ConfTr("Config.Net.GateWay"));
    m_ui->m_lbtcpPort->setText(ConfTr("Config.Net.Tcp port"));
    m_ui->m_lbudport->setText(ConfTr("Config.Net.Udp port"));
    m_ui->m_lbhttpport->setText(ConfTr("ConfigNet.HttpPort"));
    m_ui->m_btnSave->setText(ConfTr("Config.Save"));
    m_ui->m_btnRefresh->setText(ConfTr("Config.Refresh"));
}

void CNetCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.NetWorkCfg"));
    verticalLayout->addWidget(m_ui->CNetCfgWidget);
    Translate();
    // Item data of the two modes, 0 for fixed and 1 for DHCP. These are the same values
    // SetParamToWnd puts in m_addressMode, and the save path reads them back through currentData.
    const unsigned long modes[2] = {0, 1};
    RemoveAll(ConfControlId(m_ui->m_cmbSet));
    InitComBox(ConfControlId(m_ui->m_cmbSet), {ConfTr("Config.Net.FixIp"), ConfTr("Config.Net.DHCP")}, 0, 0,
               modes);
    // The UDP port is hidden but stays bound in InitCtrl, and SetWndToParam still includes it in
    // the port comparison.
    m_ui->m_lbudport->hide();
    m_ui->m_spinBoxUdpPort->hide();
    m_ui->label_2->hide();
}

void CNetCfgWidget::InitCtrl()
{
    // Bound to a member rather than to the record, because the record keeps the mode as a flag bit
    // and switch bytes, not as one integer. SetParamToWnd and SetWndToParam translate between the
    // two.
    AddCtrXType(ConfControlId(m_ui->m_cmbSet), XC_COMBO_DATA, &m_addressMode, XT_INT32, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_editIp), XC_LINEEDIT, m_record + kNetIp, XT_TEXT, kNetAddressBytes,
                nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_editsubMask), XC_LINEEDIT, m_record + kNetMask, XT_TEXT,
                kNetAddressBytes, nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_editmask), XC_LINEEDIT, m_record + kNetGateway, XT_TEXT,
                kNetAddressBytes, nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_editMac), XC_LINEEDIT, m_record + kNetMac, XT_TEXT, kNetMacBytes,
                nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_spinBoxTcpPort), XC_SPINBOX, m_record + kNetTcpPort, XT_INT32, nullptr,
                0);
    AddCtrXType(ConfControlId(m_ui->m_spinBoxHttpPort), XC_SPINBOX, m_record + kNetHttpPort, XT_INT32,
                nullptr, 0);
    AddCtrXType(ConfControlId(m_ui->m_spinBoxUdpPort), XC_SPINBOX, m_record + kNetUdpPort, XT_INT32, nullptr,
                0);
}

void CNetCfgWidget::UpdatePages()
{
    SetParamToWnd();
    // A nonzero first switch byte selects DHCP, which is row 1, even when the flag bit is clear.
    // This must follow SetParamToWnd, which sets the combo from the flag alone.
    if (m_record[kNetDhcpSwitches] != 0)
        m_ui->m_cmbSet->setCurrentIndex(1);
}

bool CNetCfgWidget::SetParamToWnd()
{
    std::int32_t flags = 0;
    std::memcpy(&flags, m_record + kNetFlags, sizeof flags);
    // Must be set before the base call, which fills the combo from it. Flags of 6 contain bit 2
    // and give mode 1; flags of 5 do not and give 0.
    m_addressMode = (flags & kNetFlagDhcp) ? 1 : 0;
    return CConfigureBase::SetParamToWnd();
}

bool CNetCfgWidget::SetWndToParam()
{
    // Taken before the base call overwrites the record, so that the old ports can be compared with
    // the new ones below.
    const int ports[3] = {ConfLoad<std::int32_t>(m_record + kNetTcpPort),
                          ConfLoad<std::int32_t>(m_record + kNetHttpPort),
                          ConfLoad<std::int32_t>(m_record + kNetUdpPort)};
    // The operator cannot edit the MAC address: it goes back as fetched.
    unsigned char mac[kNetMacBytes];
    std::memcpy(mac, m_record + kNetMac, sizeof mac);
    CConfigureBase::SetWndToParam();
    std::memcpy(m_record + kNetMac, mac, sizeof mac);
    // No selected row counts as fixed, the same rule slot_SetDevConfig uses. DHCP writes 1 to all
    // four switch bytes, fixed writes 0 to them.
    const bool dhcp = m_ui->m_cmbSet->currentIndex() >= 0 && m_ui->m_cmbSet->currentData().toInt() != 0;
    std::memset(m_record + kNetDhcpSwitches, dhcp ? 1 : 0, kNetDhcpSwitchCount);
    if (ports[0] != ConfLoad<std::int32_t>(m_record + kNetTcpPort) ||
        ports[1] != ConfLoad<std::int32_t>(m_record + kNetHttpPort) ||
        ports[2] != ConfLoad<std::int32_t>(m_record + kNetUdpPort))
        ConfNotice(QT_TR_NOOP("ConfigNet.NeedReboot"));
    return true;
}

bool CNetCfgWidget::IsDottedIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

void CNetCfgWidget::slot_SetDevConfig()
{
    if (!SaveAllowed(m_nCmd, RequestChannel()))
        return;
    // A fixed address the device cannot parse could cut it off the network.
    const bool fixed = m_ui->m_cmbSet->currentIndex() < 0 || m_ui->m_cmbSet->currentData().toInt() == 0;
    // In DHCP mode the three address fields are not checked, so whatever they hold does not block
    // a save.
    if (fixed &&
        (!IsDottedIpv4(m_ui->m_editIp->text()) || !IsDottedIpv4(m_ui->m_editsubMask->text()) ||
         !IsDottedIpv4(m_ui->m_editmask->text()))) {
        ConfNotice(QT_TR_NOOP("Config.Net.InvalidAddress"));
        return;
    }
    CConfigureBase::slot_SetDevConfig();
}

void CNetCfgWidget::slot_currentIndex(int index)
{
    // Row 0 is the fixed address. Any other index, including the -1 of an emptied combo, disables
    // the three address fields.
    const bool fixed = index == 0;
    m_ui->m_editIp->setEnabled(fixed);
    m_ui->m_editsubMask->setEnabled(fixed);
    m_ui->m_editmask->setEnabled(fixed);
}

} // namespace wdconf
