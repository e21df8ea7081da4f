#include "TVWallOption.h"

#include "InitLanguage.h"
#include "MyDeviceListModeModel.h"

#include <QGridLayout>
#include <QToolButton>
#include <QTreeView>

CTVWallOption::CTVWallOption(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTVWallOption"));
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    m_TVWallEditModeBtn = new QToolButton(this);
    m_TVWallEditModeBtn->setObjectName(QStringLiteral("m_TVWallEditModeBtn"));
    m_TVWallEditModeBtn->setCheckable(true);
    m_TVWallEditModeBtn->setChecked(true);
    m_MonitorPlanModeBtn = new QToolButton(this);
    m_MonitorPlanModeBtn->setObjectName(QStringLiteral("m_MonitorPlanModeBtn"));
    m_MonitorPlanModeBtn->setCheckable(true);
    const QString buttonStyle = QStringLiteral("QToolButton{max-width:253;border:1px outset grey;}");
    m_TVWallEditModeBtn->setStyleSheet(buttonStyle);
    m_MonitorPlanModeBtn->setStyleSheet(buttonStyle);
    m_TVWallEditModeBtn->setText(Tr(QT_TR_NOOP("TVWall.TVWallConfig")));
    m_MonitorPlanModeBtn->setText(Tr(QT_TR_NOOP("TVWall.TourConfig")));
    m_deviceTree = new QTreeView(this);
    m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
    m_deviceTree->setDragDropMode(QAbstractItemView::DragOnly);
    m_deviceTree->setHeaderHidden(true);
    layout->addWidget(m_TVWallEditModeBtn, 0, 0);
    layout->addWidget(m_MonitorPlanModeBtn, 0, 1);
    layout->addWidget(m_deviceTree, 1, 0, 1, 2);

    m_decoderModel = new CMyDeviceListModeModel(CMyDeviceListModeModel::ListDecoders, nullptr);
    m_deviceModel = new CMyDeviceListModeModel(
        CMyDeviceListModeModel::ListMode(CMyDeviceListModeModel::ListEncoders | CMyDeviceListModeModel::ListEncoderChannels),
        nullptr);

    QMetaObject::connectSlotsByName(this);
}

CTVWallOption::~CTVWallOption()
{
    m_deviceTree->setModel(nullptr);
    delete m_decoderModel;
    delete m_deviceModel;
}

void CTVWallOption::on_m_TVWallEditModeBtn_clicked()
{
    m_TVWallEditModeBtn->setChecked(true);
    m_MonitorPlanModeBtn->setChecked(false);
    m_deviceTree->setModel(m_decoderModel);
    emit editModeChanged(EDITMODE_TVWALL);
}

void CTVWallOption::on_m_MonitorPlanModeBtn_clicked()
{
    m_TVWallEditModeBtn->setChecked(false);
    m_MonitorPlanModeBtn->setChecked(true);
    m_deviceTree->setModel(m_deviceModel);
    emit editModeChanged(EDITMODE_MONITORPLAN);
}

void CTVWallOption::showEvent(QShowEvent *event)
{
    m_deviceTree->setModel(m_TVWallEditModeBtn->isChecked() ? m_decoderModel : m_deviceModel);
    QWidget::showEvent(event);
}
