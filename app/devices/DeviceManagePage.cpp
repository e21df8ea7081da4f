/*
 * Builds the Device tab and passes events on to its work area, m_addPage. The tool box chooses the
 * page shown there and the group tree reports the selected group to it. Search results arrive on
 * the message thread and cross to the GUI thread by a queued signal, while answers to network
 * changes are passed on by direct call.
 */
#include "DeviceManagePage.h"

#include "DeviceAddPage.h"
#include "GlobalAppData.h"
#include "GroupManagerWidget.h"
#include "InitLanguage.h"
#include "MyToolBox.h"
#include "ui_DeviceManagePage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CDeviceManagePage::CDeviceManagePage(QWidget *parent) :
    QWidget(parent), m_ui(std::make_unique<Ui_CDeviceManagePage>())
{
    m_ui->setupUi(this);

    CGlobalAppData *app = CGlobalAppData::Instance();
    // The #option selector keeps the background on the panel itself; its child widgets do not take
    // it over.
    m_ui->option->setStyleSheet(
        QStringLiteral("QWidget#option{%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), CAppSkin::kOemStyleFile)));

    m_toolBox = new CMyToolBox(m_ui->option);
    m_toolBox->setObjectName(QStringLiteral("m_toolBox"));
    m_ui->optionLayout->addWidget(m_toolBox);
    m_groupPage = new CGroupManagerWidget;
    m_toolBox->addItem(Tr("Dev.Device Group"), m_groupPage, 0);

    OEMInterFaceTweaks();

    connect(m_toolBox, qOverload<int>(&CMyToolBox::currentItemChanged), this, &CDeviceManagePage::switchPage);
    m_addPage = new CDeviceAddPage(m_ui->widget_2);
    m_ui->pageLayout->addWidget(m_addPage);
    // Selected only now that m_addPage exists, because switchPage drops a change that comes before
    // it.
    m_toolBox->setCurrentItem(0);
    // Queued, because the signal is emitted on the message thread and the slot must run on the
    // page's own.
    connect(this, &CDeviceManagePage::sig_searchResult, m_addPage, &CDeviceAddPage::slot_searchResult,
            Qt::QueuedConnection);
    connect(m_groupPage, &CGroupManagerWidget::sig_selOrg, m_addPage, &CDeviceAddPage::slot_selOrg);
}

CDeviceManagePage::~CDeviceManagePage()
{
    // The add page goes with its parent; answers stop reaching it first.
    if (m_addPage)
        m_addPage->StopAnswers();
}

void CDeviceManagePage::OEMInterFaceTweaks()
{
    const CSkinValues &skin = CGlobalAppData::Instance()->Skin();
    m_ui->option->setFixedWidth(skin.playbackSideWidth);
    const QMargins margins = skin.playbackSideMargins;
    m_ui->optionLayout->setContentsMargins(margins);
    // The tree gets what the margins leave: a panel of 200 with margins of 5 on both sides gives
    // 190.
    if (m_groupPage)
        m_groupPage->setFixedWidth(skin.playbackSideWidth - margins.left() - margins.right());
    // Removing and adding again only reorders the two widgets, here with the side panel last;
    // removeWidget does not delete them.
    if (skin.leftRight != 0) {
        m_ui->horizontalLayout->removeWidget(m_ui->option);
        m_ui->horizontalLayout->removeWidget(m_ui->widget_2);
        m_ui->horizontalLayout->addWidget(m_ui->widget_2);
        m_ui->horizontalLayout->addWidget(m_ui->option);
    }
    int space = 0;
    CGlobalAppData::Instance()->GetMainInterfaceSpace(space);
    m_ui->horizontalLayout->setSpacing(space);
}

void CDeviceManagePage::switchPage(int index)
{
    if (m_addPage)
        m_addPage->setPageType(index);
}

void CDeviceManagePage::OnSearchResult(int result, int channel, int param)
{
    emit sig_searchResult(result, channel, param);
}

void CDeviceManagePage::OnChangeNetDevinfo(Inner_Msg &request, Inner_Msg &response)
{
    if (m_addPage)
        m_addPage->OnChangeNetDevinfo(request, response);
}

void CDeviceManagePage::OnChangeOverNetDevinfo(Inner_Msg &request, Inner_Msg &response)
{
    if (m_addPage)
        m_addPage->OnChangeOverNetDevinfo(request, response);
}
