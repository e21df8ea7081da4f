/*
 * Offers two buttons that switch between wall editing and monitor planning, and swaps the model
 * behind one shared tree to match. A click sets the buttons, then the tree, then emits
 * editModeChanged, so a directly connected receiver already finds the new model in place.
 */
#include "TVWallOption.h"

#include "ui_TVWallOption.h"

#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MyDeviceListModeModel.h"

CTVWallOption::CTVWallOption(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CTVWallOption>())
{
    m_ui->setupUi(this);
    // The chosen mode's look follows the skin.
    const QString buttonStyle = QStringLiteral("QToolButton{max-width:253;border:1px outset grey;}") +
        CGlobalAppData::Instance()->GetUIStyleSheet(QStringLiteral("/TVWall/modeButton"), CAppSkin::kOemStyleFile);
    m_ui->m_TVWallEditModeBtn->setStyleSheet(buttonStyle);
    m_ui->m_MonitorPlanModeBtn->setStyleSheet(buttonStyle);
    m_ui->m_TVWallEditModeBtn->setText(Tr("TVWall.TVWallConfig"));
    m_ui->m_MonitorPlanModeBtn->setText(Tr("TVWall.TourConfig"));

    // Neither model gets a parent, so the destructor has to delete both.
    m_decoderModel = new CMyDeviceListModeModel(CMyDeviceListModeModel::ListDecoders, nullptr);
    m_deviceModel = new CMyDeviceListModeModel(
        CMyDeviceListModeModel::ListMode(CMyDeviceListModeModel::ListEncoders | CMyDeviceListModeModel::ListEncoderChannels),
        nullptr);
}

CTVWallOption::~CTVWallOption()
{
    // The tree is destroyed after this body, with the base class's children, so it must let go of
    // the models before they go.
    m_ui->m_deviceTree->setModel(nullptr);
    delete m_decoderModel;
    delete m_deviceModel;
}

QTreeView *CTVWallOption::deviceTree() const { return m_ui->m_deviceTree; }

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
    // Chosen from the button's state, so the first show also gives the tree a model, without an
    // editModeChanged.
    m_ui->m_deviceTree->setModel(m_ui->m_TVWallEditModeBtn->isChecked() ? m_decoderModel : m_deviceModel);
    QWidget::showEvent(event);
}
