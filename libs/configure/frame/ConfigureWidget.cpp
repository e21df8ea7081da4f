#include "ConfigureWidget.h"

#include "GlobalConfData.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <cstring>

namespace wdconf {

ConfigureWidget *g_configWidget = nullptr;
GetParamFunc ConfigureWidget::m_FGetParam = nullptr;
SetParamFunc ConfigureWidget::m_FSetParam = nullptr;
unsigned long ConfigureWidget::m_userParam = 0;

void Ui_ConfigureWidget::setupUi(QWidget *ConfigureWidget)
{
    ConfigureWidget->setObjectName(QStringLiteral("ConfigureWidget"));
    ConfigureWidget->setWindowTitle(QStringLiteral("ConfigureWidget"));
    verticalLayout = new QVBoxLayout(ConfigureWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(ConfigureWidget);
    widget->setObjectName(QStringLiteral("widget"));
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_leftWidget = new QWidget(widget);
    m_leftWidget->setObjectName(QStringLiteral("m_leftWidget"));
    m_leftWidget->setMinimumWidth(200);
    m_leftWidget->setMaximumWidth(243);
    gridLayout->addWidget(m_leftWidget, 0, 0);
    m_rightWidget = new QWidget(widget);
    m_rightWidget->setObjectName(QStringLiteral("m_rightWidget"));
    m_rightWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_rightWidget->setMinimumSize(500, 430);
    verticalLayout_2 = new QVBoxLayout(m_rightWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_rightCenter = new QWidget(m_rightWidget);
    m_rightCenter->setObjectName(QStringLiteral("m_rightCenter"));
    verticalLayout_2->addWidget(m_rightCenter);
    gridLayout->addWidget(m_rightWidget, 0, 1);
    verticalLayout->addWidget(widget);
}

ConfigureWidget::ConfigureWidget(QWidget *parent)
    : QWidget(parent)
{
    m_ui.setupUi(this);
    m_leftLayout = new QVBoxLayout(m_ui.m_leftWidget);
    m_leftLayout->setSpacing(0);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setAlignment(Qt::AlignTop);
    m_ui.verticalLayout_2->setAlignment(Qt::AlignTop);
    m_ui.m_rightCenter->hide();

    CGlobalConfData *skin = CGlobalConfData::Instance();
    setStyleSheet(QStringLiteral("QWidget#m_leftWidget{border:1px solid %1;}QWidget#m_rightWidget{border-left:1px solid %1;}")
                      .arg(skin->BorderColorText()));
    skin->SetSideWidgetSizeMargin(m_ui.m_leftWidget, m_leftLayout);
}

ConfigureWidget::~ConfigureWidget()
{
    if (g_configWidget == this)
        g_configWidget = nullptr;
}

void ConfigureWidget::SetCallbackFunc(void *getParam, void *setParam, unsigned long user)
{
    m_FGetParam = reinterpret_cast<GetParamFunc>(getParam);
    m_FSetParam = reinterpret_cast<SetParamFunc>(setParam);
    m_userParam = user;
}

bool ConfigureWidget::Refresh()
{
    if (!m_FGetParam)
        return false;
    m_FGetParam(0, -1, nullptr, m_deviceSummary, m_userParam, 0);
    std::memset(m_devAbility, 0, sizeof m_devAbility);
    m_FGetParam(110, 0, nullptr, m_devAbility, m_userParam, 0);
    m_FGetParam(110, 2, nullptr, m_encodeAbility, m_userParam, 0);
    const int result = m_FGetParam(47, -1, nullptr, m_generalRecord, m_userParam, 0);
    InitUi();
    return result == 0;
}

void ConfigureWidget::InitUi()
{
    ClearWidget();
}

void ConfigureWidget::ClearWidget()
{
    if (m_shownPage) {
        m_ui.verticalLayout_2->removeWidget(m_shownPage);
        m_shownPage = nullptr;
    }
}

int ConfigureWidget::SummaryValue(int index) const
{
    if (index < 0 || index >= kDeviceSummaryBytes / 4)
        return 0;
    std::int32_t value = 0;
    std::memcpy(&value, m_deviceSummary + index * 4, sizeof value);
    return value;
}

void ConfigureWidget::slot_ActiveRightWnd(QWidget *page)
{
    if (!page || page == m_shownPage)
        return;
    if (m_shownPage) {
        m_shownPage->hide();
        m_ui.verticalLayout_2->removeWidget(m_shownPage);
    }
    page->setVisible(true);
    m_ui.verticalLayout_2->addWidget(page);
    m_shownPage = page;
}

} // namespace wdconf
