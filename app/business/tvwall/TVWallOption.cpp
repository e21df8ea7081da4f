#include "TVWallOption.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyDeviceListModeModel.h"

#include <QGridLayout>
#include <QToolButton>
#include <QTreeView>

void Ui_CTVWallOption::setupUi(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("CTVWallOption"));
    gridLayout = new QGridLayout(panel);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_TVWallEditModeBtn = new QToolButton(panel);
    m_TVWallEditModeBtn->setObjectName(QStringLiteral("m_TVWallEditModeBtn"));
    m_TVWallEditModeBtn->setCheckable(true);
    m_TVWallEditModeBtn->setChecked(true);
    m_MonitorPlanModeBtn = new QToolButton(panel);
    m_MonitorPlanModeBtn->setObjectName(QStringLiteral("m_MonitorPlanModeBtn"));
    m_MonitorPlanModeBtn->setCheckable(true);
    // The chosen mode's look follows the skin.
    const QString buttonStyle = QStringLiteral("QToolButton{max-width:253;border:1px outset grey;}") +
        CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/TVWall/modeButton"), CAppSkin::kOemStyleFile);
    m_TVWallEditModeBtn->setStyleSheet(buttonStyle);
    m_MonitorPlanModeBtn->setStyleSheet(buttonStyle);
    m_deviceTree = new QTreeView(panel);
    m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
    m_deviceTree->setDragDropMode(QAbstractItemView::DragOnly);
    m_deviceTree->setHeaderHidden(true);
    gridLayout->addWidget(m_TVWallEditModeBtn, 0, 0);
    gridLayout->addWidget(m_MonitorPlanModeBtn, 0, 1);
    gridLayout->addWidget(m_deviceTree, 1, 0, 1, 2);
}

CTVWallOption::CTVWallOption(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CTVWallOption>())
{
    m_ui->setupUi(this);
    m_ui->m_TVWallEditModeBtn->setText(Tr("TVWall.TVWallConfig"));
    m_ui->m_MonitorPlanModeBtn->setText(Tr("TVWall.TourConfig"));

    m_decoderModel = new CMyDeviceListModeModel(CMyDeviceListModeModel::ListDecoders, nullptr);
    m_deviceModel = new CMyDeviceListModeModel(
        CMyDeviceListModeModel::ListMode(CMyDeviceListModeModel::ListEncoders | CMyDeviceListModeModel::ListEncoderChannels),
        nullptr);

    QMetaObject::connectSlotsByName(this);
}

CTVWallOption::~CTVWallOption()
{
    m_ui->m_deviceTree->setModel(nullptr);
    delete m_decoderModel;
    delete m_deviceModel;
}

void CTVWallOption::on_m_TVWallEditModeBtn_clicked()
{
    m_ui->m_TVWallEditModeBtn->setChecked(true);
    m_ui->m_MonitorPlanModeBtn->setChecked(false);
    m_ui->m_deviceTree->setModel(m_decoderModel);
    emit editModeChanged(EDITMODE_TVWALL);
}

void CTVWallOption::on_m_MonitorPlanModeBtn_clicked()
{
    m_ui->m_TVWallEditModeBtn->setChecked(false);
    m_ui->m_MonitorPlanModeBtn->setChecked(true);
    m_ui->m_deviceTree->setModel(m_deviceModel);
    emit editModeChanged(EDITMODE_MONITORPLAN);
}

void CTVWallOption::showEvent(QShowEvent *event)
{
    m_ui->m_deviceTree->setModel(m_ui->m_TVWallEditModeBtn->isChecked() ? m_decoderModel : m_deviceModel);
    QWidget::showEvent(event);
}
