#include "NetServiceMobile.h"

#include "NetServiceFields.h"
#include "PageHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cstring>

namespace wdconf {

void Ui_NetServiceMobile::setupUi(QWidget *NetServiceMobile)
{
    NetServiceMobile->setObjectName(QStringLiteral("NetServiceMobile"));
    NetServiceMobile->resize(332, 231);
    // Fixed places from the dialog's top left corner.
    widget = ConfMake<QWidget>(NetServiceMobile, "widget");
    widget->setGeometry(0, 0, 332, 231);
    m_lumivora_split = ConfNamed(
        new QLabel(QStringLiteral("Lumivora2---------------------------------"), widget), "m_lumivora_split");
    m_lumivora_split->setGeometry(20, 60, 252, 20);
    m_lumivora_split->setMaximumHeight(20);
    horizontalLayoutWidget = ConfMake<QWidget>(widget, "horizontalLayoutWidget");
    horizontalLayoutWidget->setGeometry(20, 80, 252, 49);
    horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_lumivoraport_lb = ConfMake<QLabel>(horizontalLayoutWidget, "m_lumivoraport_lb");
    m_lumivoraport_lb->setMaximumHeight(20);
    m_spHostPort2 = ConfMake<QSpinBox>(horizontalLayoutWidget, "m_spHostPort2");
    m_spHostPort2->setMinimumSize(100, 20);
    m_portrange_lb =
        ConfNamed(new QLabel(QStringLiteral("[1-65535]"), horizontalLayoutWidget), "m_portrange_lb");
    m_portrange_lb->setMaximumHeight(20);
    horizontalLayout->addWidget(m_lumivoraport_lb);
    horizontalLayout->addWidget(m_spHostPort2);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(m_portrange_lb);
    verticalLayoutWidget = ConfMake<QWidget>(widget, "verticalLayoutWidget");
    verticalLayoutWidget->setGeometry(20, 110, 254, 51);
    verticalLayout = new QVBoxLayout(verticalLayoutWidget);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayoutWidget = ConfMake<QWidget>(widget, "buttonLayoutWidget");
    buttonLayoutWidget->setGeometry(130, 180, 158, 25);
    auto *buttons = new QGridLayout(buttonLayoutWidget);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_save_btn = ConfNamed(new QPushButton(QStringLiteral("OK"), buttonLayoutWidget), "m_save_btn");
    m_cancel_btn = ConfNamed(new QPushButton(QStringLiteral("Cancel"), buttonLayoutWidget), "m_cancel_btn");
    buttons->addWidget(m_save_btn, 0, 0);
    buttons->addWidget(m_cancel_btn, 0, 1);
    // The first port's controls: filled and written back, never shown.
    label_2 = ConfNamed(new QLabel(QStringLiteral("Sorvi-------------------------------------"), widget),
                        "label_2");
    m_enable_lb = ConfMake<QLabel>(widget, "m_enable_lb");
    m_enable_checkbox = ConfMake<QCheckBox>(widget, "m_enable_checkbox");
    m_hostport_lb = ConfMake<QLabel>(widget, "m_hostport_lb");
    m_spHostPort1 = ConfMake<QSpinBox>(widget, "m_spHostPort1");
    m_spHostPort1->setMinimumSize(100, 20);
    label = ConfNamed(new QLabel(QStringLiteral("[1-65535]"), widget), "label");
}

NetServiceMobile::NetServiceMobile(QWidget *parent) : CTitleDialog(parent)
{
    ui.setupUi(this);
    // The form lies on the dialog itself: keep the title bar and its close
    // button above it.
    if (auto *bar = findChild<QFrame *>(QStringLiteral("titlebar"), Qt::FindDirectChildrenOnly))
        bar->raise();
    std::memset(&m_cfg, 0, sizeof m_cfg);
    setTitle(ConfTr(QT_TR_NOOP("ConfigNet.MobileConfig")));
    for (QWidget *hidden : std::initializer_list<QWidget *>{ui.label_2, ui.m_enable_lb, ui.m_enable_checkbox,
                                                            ui.m_hostport_lb, ui.m_spHostPort1, ui.label})
        hidden->hide();
    NsFormTexts({{ui.m_enable_lb, QT_TR_NOOP("ConfigNet.Enable")},
                 {ui.m_hostport_lb, QT_TR_NOOP("ConfigNet.HostPort")},
                 {ui.m_lumivoraport_lb, QT_TR_NOOP("ConfigNet.HostPort")}});
    NsFormButtonTexts(ui.m_save_btn, ui.m_cancel_btn);
    ui.m_spHostPort1->setRange(1, 65535);
    ui.m_spHostPort2->setRange(1, 65535);
    connect(ui.m_enable_checkbox, &QCheckBox::clicked, this, &NetServiceMobile::slot_click_enable_checkbox);
    connect(ui.m_save_btn, &QPushButton::clicked, this, &NetServiceMobile::slot_click_save);
    connect(ui.m_cancel_btn, &QPushButton::clicked, this, &NetServiceMobile::slot_click_cancel);
}

NetServiceMobile::~NetServiceMobile()
{
    NsWipe(&m_cfg, sizeof m_cfg);
}

void NetServiceMobile::SetCfg(const RQ_NetMoblieConfig &record)
{
    std::memset(&m_cfg, 0, sizeof m_cfg);
    std::memcpy(&m_cfg, &record, sizeof m_cfg);
    ui.m_enable_checkbox->setChecked(m_cfg.enable != 0);
    ui.m_spHostPort1->setEnabled(m_cfg.enable != 0);
    ui.m_spHostPort1->setValue(m_cfg.hostPort1);
    const bool second = m_cfg.hostPort2 != 0;
    for (QWidget *control : std::initializer_list<QWidget *>{ui.m_lumivora_split, ui.m_lumivoraport_lb,
                                                             ui.m_portrange_lb, ui.m_spHostPort2})
        control->setVisible(second);
    if (second) {
        // Read unsigned: a value past the signed range shows as the lower bound.
        const uint32_t port = m_cfg.hostPort2;
        ui.m_spHostPort2->setValue(port > static_cast<uint32_t>(INT_MAX) ? 1 : static_cast<int>(port));
    }
}

void NetServiceMobile::SaveCfg()
{
    m_cfg.hostPort1 = ui.m_spHostPort1->value();
    if (m_cfg.hostPort2 != 0)
        m_cfg.hostPort2 = static_cast<uint32_t>(ui.m_spHostPort2->value());
    m_cfg.enable = ui.m_enable_checkbox->isChecked() ? 1 : 0;
}

void NetServiceMobile::slot_click_enable_checkbox(bool checked)
{
    ui.m_spHostPort1->setEnabled(checked);
}

void NetServiceMobile::slot_click_save()
{
    SaveCfg();
    accept();
}

void NetServiceMobile::slot_click_cancel()
{
    reject();
}

} // namespace wdconf
