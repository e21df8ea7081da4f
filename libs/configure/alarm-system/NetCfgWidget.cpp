#include "NetCfgWidget.h"

#include "PageHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {
void Ui_CNetCfgWidget::setupUi(QWidget *owner)
{
    m_top = ConfMake<QWidget>(owner, "CNetCfgWidget");
    auto *column = new QVBoxLayout(m_top);
    auto *grid = new QGridLayout;
    const auto label_ = [this](const char *name, const char *text) {
        return ConfNamed(new QLabel(QLatin1String(text), m_top), name);
    };
    const auto edit = [this](const char *name) {
        auto *e = ConfMake<QLineEdit>(m_top, name);
        e->setMinimumWidth(180);
        return e;
    };
    const auto spin = [this](const char *name) {
        auto *s = ConfMake<QSpinBox>(m_top, name);
        s->setRange(1, 65535);
        s->setMinimumWidth(180);
        return s;
    };
    m_lbSet = label_("m_lbSet", "set");
    m_cmbSet = ConfMake<QComboBox>(m_top, "m_cmbSet");
    m_cmbSet->setMinimumWidth(180);
    m_lbMAC = label_("m_lbMAC", "mac");
    m_editMac = edit("m_editMac");
    m_lbip = label_("m_lbip", "ip");
    m_editIp = edit("m_editIp");
    m_lbsubMask = label_("m_lbsubMask", "submask");
    m_editsubMask = edit("m_editsubMask");
    m_lbmask = label_("m_lbmask", "mask");
    m_editmask = edit("m_editmask");
    m_lbtcpPort = label_("m_lbtcpPort", "tcpport");
    m_spinBoxTcpPort = spin("m_spinBoxTcpPort");
    label = label_("label", "[1-65535]");
    m_lbhttpport = label_("m_lbhttpport", "HttpPort");
    m_spinBoxHttpPort = spin("m_spinBoxHttpPort");
    label_3 = label_("label_3", "[1-65535]");
    m_lbudport = label_("m_lbudport", "UdpPort");
    m_spinBoxUdpPort = spin("m_spinBoxUdpPort");
    label_2 = label_("label_2", "[1-65535]");
    int row = 0;
    for (auto pair : std::initializer_list<std::pair<QLabel *, QWidget *>>{
             {m_lbSet, m_cmbSet}, {m_lbMAC, m_editMac}, {m_lbip, m_editIp}, {m_lbsubMask, m_editsubMask},
             {m_lbmask, m_editmask}}) {
        grid->addWidget(pair.first, row, 0);
        grid->addWidget(pair.second, row++, 1);
    }
    for (auto triple : std::initializer_list<std::tuple<QLabel *, QSpinBox *, QLabel *>>{
             {m_lbtcpPort, m_spinBoxTcpPort, label},
             {m_lbhttpport, m_spinBoxHttpPort, label_3},
             {m_lbudport, m_spinBoxUdpPort, label_2}}) {
        grid->addWidget(std::get<0>(triple), row, 0);
        grid->addWidget(std::get<1>(triple), row, 1);
        grid->addWidget(std::get<2>(triple), row++, 2);
    }
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_btnSave = ConfMake<QToolButton>(m_top, "m_btnSave");
    m_btnSave->setText(QStringLiteral("save"));
    m_btnRefresh = ConfMake<QToolButton>(m_top, "m_btnRefresh");
    m_btnRefresh->setText(QStringLiteral("refresh"));
    for (QToolButton *button : {m_btnSave, m_btnRefresh}) {
        button->setMinimumSize(70, 25);
        bottom->addWidget(button);
    }
    column->addLayout(bottom);
    column->addStretch(1);
    QWidget::setTabOrder(m_cmbSet, m_editMac);
    QWidget::setTabOrder(m_editMac, m_editIp);
    QWidget::setTabOrder(m_editIp, m_editsubMask);
    QWidget::setTabOrder(m_editsubMask, m_editmask);
}

CNetCfgWidget::CNetCfgWidget(QWidget *parent) : CConfigureBase(parent)
{
    m_ui.setupUi(this);
}

CNetCfgWidget::CNetCfgWidget(QWidget *parent, int code) : CConfigureBase(parent)
{
    m_nCmd = code;
    m_addressMode = 0;
    m_ui.setupUi(this);
    InitUi();
    std::memset(m_record, 0, sizeof m_record);
    m_pParam = m_record;
    InitCtrl();
    m_ui.m_editMac->setEnabled(false);
    connect(m_ui.m_btnSave, &QToolButton::clicked, this, [this] { slot_SetDevConfig(); });
    connect(m_ui.m_btnRefresh, &QToolButton::clicked, this, [this] { slot_GetDevConfig(); });
    connect(m_ui.m_cmbSet, qOverload<int>(&QComboBox::currentIndexChanged), this, &CNetCfgWidget::slot_currentIndex);
}

void CNetCfgWidget::Translate()
{
    m_ui.m_lbSet->setText(ConfTr("Config.NetWorkCfg"));
    m_ui.m_lbMAC->setText(ConfTr("Config.Net.MacAddr"));
    m_ui.m_lbip->setText(ConfTr("Config.Net.IpAddress"));
    m_ui.m_lbsubMask->setText(ConfTr("Config.Net.subMask"));
    m_ui.m_lbmask->setText(ConfTr("Config.Net.GateWay"));
    m_ui.m_lbtcpPort->setText(ConfTr("Config.Net.Tcp port"));
    m_ui.m_lbudport->setText(ConfTr("Config.Net.Udp port"));
    m_ui.m_btnSave->setText(ConfTr("Config.Save"));
    m_ui.m_btnRefresh->setText(ConfTr("Config.Refresh"));
}

void CNetCfgWidget::InitUi()
{
    CConfigureBase::InitUi();
    SetWndTitle(ConfTr("Config.NetWorkCfg"));
    verticalLayout->addWidget(m_ui.m_top);
    Translate();
    const unsigned long modes[2] = {0, 1};
    RemoveAll(ConfControlId(m_ui.m_cmbSet));
    InitComBox(ConfControlId(m_ui.m_cmbSet), {ConfTr("Config.Net.FixIp"), ConfTr("Config.Net.DHCP")}, 0, 0,
               modes);
    m_ui.m_lbudport->hide();
    m_ui.m_spinBoxUdpPort->hide();
    m_ui.label_2->hide();
}

void CNetCfgWidget::InitCtrl()
{
    AddCtrXType(ConfControlId(m_ui.m_cmbSet), XC_COMBO_DATA, &m_addressMode, XT_INT32, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui.m_editIp), XC_LINEEDIT, m_record + kNetIp, XT_TEXT, kNetAddressBytes,
                nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui.m_editsubMask), XC_LINEEDIT, m_record + kNetMask, XT_TEXT,
                kNetAddressBytes, nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui.m_editmask), XC_LINEEDIT, m_record + kNetGateway, XT_TEXT,
                kNetAddressBytes, nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui.m_editMac), XC_LINEEDIT, m_record + kNetMac, XT_TEXT, kNetMacBytes,
                nullptr, 0, nullptr, 0);
    AddCtrXType(ConfControlId(m_ui.m_spinBoxTcpPort), XC_SPINBOX, m_record + kNetTcpPort, XT_INT32, nullptr,
                0);
    AddCtrXType(ConfControlId(m_ui.m_spinBoxHttpPort), XC_SPINBOX, m_record + kNetHttpPort, XT_INT32, nullptr,
                0);
    AddCtrXType(ConfControlId(m_ui.m_spinBoxUdpPort), XC_SPINBOX, m_record + kNetUdpPort, XT_INT32, nullptr,
                0);
}

void CNetCfgWidget::UpdatePages()
{
    SetParamToWnd();
    if (m_record[kNetDhcpSwitches] != 0)
        m_ui.m_cmbSet->setCurrentIndex(1);
}

bool CNetCfgWidget::SetParamToWnd()
{
    std::int32_t flags = 0;
    std::memcpy(&flags, m_record + kNetFlags, sizeof flags);
    m_addressMode = (flags & kNetFlagDhcp) ? 1 : 0;
    return CConfigureBase::SetParamToWnd();
}

bool CNetCfgWidget::SetWndToParam()
{
    const int ports[3] = {ConfLoad<std::int32_t>(m_record + kNetTcpPort),
                          ConfLoad<std::int32_t>(m_record + kNetHttpPort),
                          ConfLoad<std::int32_t>(m_record + kNetUdpPort)};
    // The operator cannot edit the MAC address: it goes back as fetched.
    unsigned char mac[kNetMacBytes];
    std::memcpy(mac, m_record + kNetMac, sizeof mac);
    CConfigureBase::SetWndToParam();
    std::memcpy(m_record + kNetMac, mac, sizeof mac);
    const bool dhcp = m_ui.m_cmbSet->currentIndex() >= 0 && m_ui.m_cmbSet->currentData().toInt() != 0;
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
    const bool fixed = m_ui.m_cmbSet->currentIndex() < 0 || m_ui.m_cmbSet->currentData().toInt() == 0;
    if (fixed && (!IsDottedIpv4(m_ui.m_editIp->text()) || !IsDottedIpv4(m_ui.m_editsubMask->text()) ||
                  !IsDottedIpv4(m_ui.m_editmask->text()))) {
        ConfNotice(QT_TR_NOOP("Config.Net.InvalidAddress"));
        return;
    }
    CConfigureBase::slot_SetDevConfig();
}

void CNetCfgWidget::slot_currentIndex(int index)
{
    const bool fixed = index == 0;
    m_ui.m_editIp->setEnabled(fixed);
    m_ui.m_editsubMask->setEnabled(fixed);
    m_ui.m_editmask->setEnabled(fixed);
}

} // namespace wdconf
