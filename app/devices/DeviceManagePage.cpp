#include "DeviceManagePage.h"

#include "DeviceAddPage.h"
#include "GlobalAppData.h"
#include "GroupManagerWidget.h"
#include "InitLanguage.h"
#include "MyToolBox.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kManagePageSideWidth = 210;

} // namespace

CDeviceManagePage::CDeviceManagePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDeviceManagePage"));
    setWindowTitle(QStringLiteral("Form"));
    resize(766, 563);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    option = new QWidget(this);
    option->setObjectName(QStringLiteral("option"));
    option->setFixedWidth(kManagePageSideWidth);
    optionLayout = new QVBoxLayout(option);
    optionLayout->setObjectName(QStringLiteral("optionLayout"));
    optionLayout->setSpacing(0);
    optionLayout->setContentsMargins(0, 0, 1, 0);
    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    pageLayout = new QVBoxLayout(widget_2);
    pageLayout->setObjectName(QStringLiteral("pageLayout"));
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addWidget(option);
    horizontalLayout->addWidget(widget_2);

    CGlobalAppData *app = CGlobalAppData::Instance();
    option->setStyleSheet(QStringLiteral("QWidget#option{%1}")
                              .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"),
                                                        CAppSkin::kOemStyleFile)));

    m_toolBox = new CMyToolBox(option);
    m_toolBox->setObjectName(QStringLiteral("m_toolBox"));
    optionLayout->addWidget(m_toolBox);
    m_groupPage = new CGroupManagerWidget;
    m_toolBox->addItem(Tr("Dev.Device Group"), m_groupPage, 0);

    OEMInterFaceTweaks();

    connect(m_toolBox, qOverload<int>(&CMyToolBox::currentItemChanged), this, &CDeviceManagePage::switchPage);
    m_addPage = new CDeviceAddPage(widget_2);
    pageLayout->addWidget(m_addPage);
    m_toolBox->setCurrentItem(0);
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
    option->setFixedWidth(skin.playbackSideWidth);
    const QMargins margins = skin.playbackSideMargins;
    optionLayout->setContentsMargins(margins);
    if (m_groupPage)
        m_groupPage->setFixedWidth(skin.playbackSideWidth - margins.left() - margins.right());
    if (skin.leftRight != 0) {
        horizontalLayout->removeWidget(option);
        horizontalLayout->removeWidget(widget_2);
        horizontalLayout->addWidget(widget_2);
        horizontalLayout->addWidget(option);
    }
    int space = 0;
    CGlobalAppData::Instance()->GetMainInterfaceSpace(space);
    horizontalLayout->setSpacing(space);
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
