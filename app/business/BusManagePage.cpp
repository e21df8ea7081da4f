/*
 * Links the entries of a side tool box to pages in a content area. The entries are built from the
 * operator's rights, and a map from entry index to page type lets a change of entry be turned into
 * the function that opens the page. Those functions take the shown page out of the layout, make
 * their own page if it does not exist yet, and put it in. They share m_shown, the page now in the
 * content layout, which must be cleared before another page is added.
 */
#include "BusManagePage.h"

#include "alarmlink/AlarmLinkagePage.h"
#include "AlarmSourceList.h"
#include "DataCenter.h"
#include "EMapEditPage.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "MonitorPlanWidget.h"
#include "MonitorTaskList.h"
#include "MyToolBox.h"
#include "StorePlanPage.h"
#include "TVWallOption.h"
#include "TVWallPage.h"

#include "ui_BusManagePage.h"

#include <QHBoxLayout>

CBusManagePage::CBusManagePage(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui_CBusManagePage>())
{
    m_ui->setupUi(this);
    DressForm();
    initUI();
    // Connected after initUI, so signals the tool box may send while entries are being added do
    // not open a page.
    connect(m_ui->toolBox, qOverload<int>(&CMyToolBox::currentItemChanged), this,
            &CBusManagePage::switchPage);
    connect(m_ui->toolBox, qOverload<QWidget *>(&CMyToolBox::currentItemChanging), this,
            &CBusManagePage::onSwitchPre);
}

// Defined here, where Ui_CBusManagePage is a complete type; the header only forward-declares it,
// and the unique_ptr needs the full type to delete it.
CBusManagePage::~CBusManagePage() = default;

CMyToolBox *CBusManagePage::toolBox() const
{
    return m_ui->toolBox;
}

void CBusManagePage::DressForm()
{
    const CGlobalAppData *app = CGlobalAppData::Instance();
    const CSkinValues &skin = app->Skin();
    m_ui->pageLayout->setAlignment(Qt::AlignLeft);
    m_ui->Options->setAttribute(Qt::WA_StyledBackground);
    m_ui->Options->setStyleSheet(
        QStringLiteral("QWidget#Options{border-right:1px solid gray;%1}")
            .arg(app->GetUIStyleSheet(QStringLiteral("/MultiView/MAIN_BKGround"), CAppSkin::kOemStyleFile)));
    // Removing the panel and adding it again moves it to the end of the layout, behind the content
    // area.
    if (skin.leftRight != 0) {
        m_ui->pageLayout->removeWidget(m_ui->Options);
        m_ui->pageLayout->addWidget(m_ui->Options);
    }
    // A width of 0 leaves the panel's size to the form.
    if (skin.playbackSideWidth > 0)
        m_ui->Options->setFixedWidth(skin.playbackSideWidth);
    m_ui->optionLayout->setContentsMargins(skin.playbackSideMargins);
}

// The index is the number of entries added so far, so it matches the tool box only while entries
// are appended here and none is removed. With rights for just the TV wall and alarm linkage, these
// get indexes 0 and 1, whatever their ToolBtnType values are.
void CBusManagePage::AddEntry(const char *titleKey, QWidget *selector, ToolBtnType type)
{
    const int index = static_cast<int>(m_pageTypes.size());
    m_ui->toolBox->addItem(Tr(titleKey), selector, 0);
    m_pageTypes.insert(index, type);
}

void CBusManagePage::initUI()
{
    // A second call must not add the entries twice. An operator with none of the rights leaves the
    // map empty, so a later call checks the rights again.
    if (!m_pageTypes.isEmpty())
        return;
    CDataCenter *store = CDataCenter::Instance();
    if (store->GetPower(RIGHT_MONITOR_PLAN)) {
        m_taskList = new CMonitorTaskList(m_ui->toolBox);
        AddEntry(QT_TR_NOOP("busm.tourplan"), m_taskList, TOOL_TOURPLAN);
    }
    if (store->GetPower(RIGHT_DECODE_CTRL)) {
        m_tvWallOption = new CTVWallOption(m_ui->toolBox);
        AddEntry(QT_TR_NOOP("busm.TVWall"), m_tvWallOption, TOOL_TVWALL);
    }
    if (store->GetPower(RIGHT_EMAP)) {
        m_emapEntry = new QWidget(m_ui->toolBox);
        m_emapEntry->setObjectName(QStringLiteral("emapEntry"));
        AddEntry(QT_TR_NOOP("busm.EMap"), m_emapEntry, TOOL_EMAP);
    }
    if (store->GetPower(RIGHT_ALARM_LINK)) {
        m_alarmSourceList = new CAlarmSourceList(m_ui->toolBox);
        AddEntry(QT_TR_NOOP("busm.AlarmLink"), m_alarmSourceList, TOOL_ALARMLINK);
    }
}

// Selects the first entry when there is one; its page opens through switchPage once the tool box
// reports the change.
void CBusManagePage::slot_showBusImage()
{
    show();
    if (!m_pageTypes.isEmpty())
        m_ui->toolBox->setCurrentItem(0);
    m_ui->toolBox->show();
}

void CBusManagePage::switchPage(int index)
{
    // The lookup also ends the call for -1, which initAlarmLinkPage sets to clear the selection,
    // so that clearing it opens nothing.
    const auto it = m_pageTypes.constFind(index);
    if (it == m_pageTypes.constEnd())
        return;
    switch (it.value()) {
    case TOOL_TOURPLAN:
        initRoundCutPage();
        break;
    case TOOL_TVWALL:
        initTVWallPage();
        break;
    case TOOL_EMAP:
        initEmapPage();
        break;
    case TOOL_ALARMLINK:
        initAlarmLinkPage();
        break;
    case TOOL_STORAGE:
        initStoragePage();
        break;
    default:
        break;
    }
}

// Gets the selector widget of the entry being left, not the content page, hence the comparison
// with m_emapEntry. The editor is asked only if it was ever opened.
void CBusManagePage::onSwitchPre(QWidget *leaving)
{
    if (leaving && leaving == m_emapEntry && m_emapPage)
        m_emapPage->onShowWaringMesaage();
}

// Without an editor page there can be no changed map. Otherwise the result comes from the page's
// state after the question, not from the answer given, so a save that failed still counts as
// unsaved.
bool CBusManagePage::SettleUnsavedMap()
{
    if (!m_emapPage)
        return true;
    m_emapPage->onShowWaringMesaage();
    return !m_emapPage->isMapChanged();
}

// The page is only hidden and stays a child of this widget, so its state is there when it is
// opened again.
void CBusManagePage::LeaveShownPage()
{
    if (!m_shown)
        return;
    m_shown->hide();
    m_ui->rightLayout->removeWidget(m_shown);
    m_shown = nullptr;
}

// Call LeaveShownPage first: this function overwrites m_shown, and a page still in the layout
// would then stay there with nothing to remove it.
void CBusManagePage::ShowPage(QWidget *page)
{
    m_ui->rightLayout->addWidget(page);
    page->show();
    m_shown = page;
}

void CBusManagePage::initRoundCutPage()
{
    LeaveShownPage();
    if (!m_planWidget) {
        m_planWidget = new CMonitorPlanWidget(this);
        // The task list is null when the operator lacks the tour-plan right; the editor then stays
        // unconnected. The connections sit inside the creation branch because a repeat would make
        // each signal arrive twice.
        if (m_taskList) {
            connect(m_taskList, &CListManageBase::itemCreated, m_planWidget, &CMonitorPlanWidget::newTaskCreated);
            connect(m_taskList, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged), m_planWidget,
                    &CMonitorPlanWidget::changeCurrentTask);
            connect(m_planWidget, &CMonitorPlanWidget::taskNameChanged, m_taskList,
                    &CMonitorTaskList::setCurrentItemText);
            connect(m_planWidget, &CMonitorPlanWidget::saveAll, m_taskList, &CMonitorTaskList::onSaveTasks);
        }
    }
    // The editor always starts on the first task.
    if (m_taskList)
        m_taskList->setCurrentItem(0);
    ShowPage(m_planWidget);
}

// Makes the page hidden and apart from showing it, because the linkage page needs its signal even
// if the TV wall was never opened.
void CBusManagePage::EnsureTVWallPage()
{
    if (m_tvWallPage)
        return;
    m_tvWallPage = new CTVWallPage(this);
    m_tvWallPage->hide();
    if (m_tvWallOption)
        connect(m_tvWallOption, &CTVWallOption::editModeChanged, m_tvWallPage, &CTVWallPage::changeEditMode);
}

void CBusManagePage::initTVWallPage()
{
    LeaveShownPage();
    EnsureTVWallPage();
    ShowPage(m_tvWallPage);
}

void CBusManagePage::initEmapPage()
{
    LeaveShownPage();
    if (!m_emapPage)
        m_emapPage = new CEMapEditPage(this);
    ShowPage(m_emapPage);
}

void CBusManagePage::initStoragePage()
{
    LeaveShownPage();
    if (!m_storePlanPage)
        m_storePlanPage = new CStorePlanPage(this);
    ShowPage(m_storePlanPage);
}

// Opens the linkage page or, if it is already in the content area, closes it. Starting from
// another page, the first choice replaces that page, the second leaves the area empty with m_shown
// null, and the third places the linkage page again.
void CBusManagePage::initAlarmLinkPage()
{
    // The TV-wall page is the source of decoder changes for the linkage page.
    EnsureTVWallPage();
    if (m_shown) {
        // Compared before the page is created below; until then m_alarmLinkagePage is null and
        // cannot equal the non-null m_shown.
        const bool again = m_shown == m_alarmLinkagePage;
        m_shown->hide();
        m_ui->rightLayout->removeWidget(m_shown);
        if (again) {
            // A second choice of the entry closes it; the next opens it again.
            m_ui->toolBox->setCurrentItem(-1);
            m_shown = nullptr;
            return;
        }
        m_shown = nullptr;
    }
    if (!m_alarmLinkagePage) {
        m_alarmLinkagePage = new CAlarmLinkagePage(this);
        m_alarmLinkagePage->hide();
        if (m_alarmSourceList) {
            connect(m_alarmSourceList, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, m_alarmLinkagePage,
                    &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
            connect(m_alarmSourceList, &CAlarmSourceList::sig_ShowAlarmPage, m_alarmLinkagePage,
                    &CAlarmLinkagePage::slot_ShowAlarmPage);
            connect(m_alarmLinkagePage, &CAlarmLinkagePage::sig_saveAlarmSource, m_alarmSourceList,
                    &CAlarmSourceList::slot_saveAlarmSource);
            connect(this, &CBusManagePage::sig_RefreshAlarmSourceList, m_alarmSourceList,
                    &CAlarmSourceList::slot_refreshAllAlarmList);
        }
        // m_tvWallPage is not null here, thanks to EnsureTVWallPage above.
        connect(m_tvWallPage, &CTVWallPage::updateDecorderSetting, m_alarmLinkagePage,
                &CAlarmLinkagePage::slot_updateDecoder);
    }
    // Sent after the connections are made, so the list is refreshed on the first opening too.
    emit sig_RefreshAlarmSourceList();
    // The page is placed but stays hidden; the alarm source list's signals, connected above, make
    // it visible. It still counts as m_shown, so the next page change removes it.
    m_ui->rightLayout->addWidget(m_alarmLinkagePage);
    m_shown = m_alarmLinkagePage;
}
