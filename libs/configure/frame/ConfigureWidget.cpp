/*
 * Runs the configuration window: navigation groups on the left, one page at a time on the right.
 * Refresh reads the device summary and abilities through the host callback, creates the groups
 * they allow and discards the old panels and pages. Activating a group builds its panel on demand;
 * a navigation code given to slot_CfgBtnClicked finds its page in m_pages or creates it from the
 * factory table, then starts a fetch. The page answers with a signal that leads to
 * slot_ActiveRightWnd, which swaps it into view. The get callback must be set before Refresh can
 * do anything.
 */
#include "ConfigureWidget.h"

#include "ui_ConfigureWidget.h"

#include "AlarmSystemPages.h"
#include "ChannelNameCfgWidget.h"
#include "ConfElasticWnd.h"
#include "ConfigureBase.h"
#include "DecodeCfgWidget.h"
#include "ElaticTitle.h"
#include "EncodeCfgWidget.h"
#include "GlobalConfData.h"
#include "LeftCenterBase.h"
#include "NetService.h"
#include "PageHelpers.h"
#include "PtzCfgWidget.h"
#include "UserManager.h"
#include "camera/VideoCaptureWidget.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace wdconf {

// Configure_Init assigns this after the constructor returns, so code that runs during construction
// still finds null.
ConfigureWidget *g_configWidget = nullptr;
// The callbacks are static, so they can be set before a window exists and stay set after it is
// deleted.
GetParamFunc ConfigureWidget::m_FGetParam = nullptr;
SetParamFunc ConfigureWidget::m_FSetParam = nullptr;
CancelFunc ConfigureWidget::m_FCancel = nullptr;
unsigned long ConfigureWidget::m_userParam = 0;

namespace {

// The factory: a navigation code, the code the page is built with, what
// follows creation or reuse, and the page class. The page groups fill in
// their classes.
struct ConfPageRow {
    int code;
    int constructCode;
    ConfPageAfter after;
    ConfPageCreator create;
};

// Not const, because SetPageCreatorForTest swaps creators in place. Codes must be unique, as the
// lookup takes the first match.
ConfPageRow g_confPageRows[] = {
    {10, 10, PageFetch, &CreateVideoCaptureWidget}, // camera image
    {31, 31, PageFetch, nullptr},            // version
    {32, 32, PageShowOnly, nullptr},         // device log
    {41, 41, PageFetch, nullptr},            // device network
    {42, 42, PageFetch, &CreateChannelNameCfgWidget}, // channel name and OSD
    {43, 43, PageFetch, &CreatePtzCfgWidget}, // PTZ and RS-485
    {48, 48, PageFetch, &CreateNetServicePage}, // network services
    {49, 49, PageFetch, &CreateDecodeCfgWidget}, // network decode
    {50, 50, PageEncodeThenFetch, &CreateEncodeCfgWidget}, // encode
    {61, 61, PageFetch, nullptr},            // alarm input
    {62, 62, PageFetch, nullptr},            // motion detection
    {101, 101, PageUnInitThenFetch, nullptr}, // record schedule
    {130, 130, PageFetch, CreateUserManagerPage}, // device users
    {138, 138, PageFetch, nullptr},          // hard-disk information
    {139, 138, PageFetch, nullptr},          // storage manager: reads 138, sends 139 itself
};

// Set by the encode page's group.
ConfEncodeCapsSetter g_confEncodeCapsSetter = &SetEncodeCapsOnPage;

ConfPageRow *ConfFindPageRow(int code)
{
    for (ConfPageRow &row : g_confPageRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace

ConfPageCreator ConfigureWidget::SetPageCreatorForTest(int code, ConfPageCreator creator)
{
    ConfPageRow *row = ConfFindPageRow(code);
    if (!row)
        return nullptr;
    // Handed back so that the caller can restore it. A null answer can also mean an unknown code,
    // and pages already in m_pages are not affected.
    const ConfPageCreator previous = row->create;
    row->create = creator;
    return previous;
}

ConfigureWidget::ConfigureWidget(QWidget *parent) :
    QWidget(parent), m_ui(std::make_unique<Ui_ConfigureWidget>())
{
    m_ui->setupUi(this);
    m_leftLayout = new QVBoxLayout(m_ui->m_leftWidget);
    m_leftLayout->setSpacing(0);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftLayout->setAlignment(Qt::AlignTop);
    m_ui->verticalLayout_2->setAlignment(Qt::AlignTop);
    m_ui->m_rightCenter->hide();

    CGlobalConfData *skin = CGlobalConfData::Instance();
    setStyleSheet(QStringLiteral("QWidget#m_leftWidget{border:1px solid %1;}QWidget#m_rightWidget{border-left:1px solid %1;}")
                      .arg(skin->BorderColorText()));
    skin->SetSideWidgetSizeMargin(m_ui->m_leftWidget, m_leftLayout);
}

ConfigureWidget::~ConfigureWidget()
{
    // Pages and panels go with their parents; the shared button list must
    // not outlive its buttons.
    CLeftCenterBase::ReSetBtnState();
    // Needed when the Qt parent deletes the window, since then Configure_UnInit has not cleared
    // the global.
    if (g_configWidget == this)
        g_configWidget = nullptr;
}

CConfigureBase *ConfigureWidget::Page(int code) const
{
    // An unknown code and a page deleted elsewhere both give null, since the map holds QPointers.
    return m_pages.value(code).data();
}

QWidget *ConfigureWidget::LeftWidget() const
{
    return m_ui->m_leftWidget;
}

CConfElasticWnd *ConfigureWidget::Group(int type) const
{
    return type >= 0 && type < static_cast<int>(m_groups.size()) ? m_groups[type] : nullptr;
}

void ConfigureWidget::CreateGroup(int type, const char *titleKey)
{
    // Each refresh comes through here again; an existing group is kept with its title and
    // connection, and only its panel is rebuilt.
    if (m_groups[type])
        return;
    auto *group = new CConfElasticWnd(this, static_cast<CConfElasticWnd::ElasticType>(type));
    group->setTitleWidget(new CElaticTitle(ConfTr(titleKey), 0));
    group->setExpanding(false);
    m_leftLayout->addWidget(group);
    connect(group, &CConfElasticWnd::sig_activeWidget, this, &ConfigureWidget::slot_ActiveWnd);
    m_groups[type] = group;
}

void ConfigureWidget::SetCallbackFunc(void *getParam, void *setParam, unsigned long user)
{
    // The cast checks nothing, so the host's function must have exactly the signature of
    // GetParamFunc; the same goes for the other callbacks.
    m_FGetParam = reinterpret_cast<GetParamFunc>(getParam);
    m_FSetParam = reinterpret_cast<SetParamFunc>(setParam);
    m_userParam = user;
}

void ConfigureWidget::SetCancelFunc(void *cancel)
{
    m_FCancel = reinterpret_cast<CancelFunc>(cancel);
}

int ConfigureWidget::HostGet(long code, int channel, void *input, void *output, unsigned long length)
{
    return m_FGetParam ? m_FGetParam(code, channel, input, output, m_userParam, length) : -1;
}

void ConfigureWidget::HostCancelOtherThreads()
{
    if (m_FCancel)
        m_FCancel(m_userParam);
}

bool ConfigureWidget::Refresh()
{
    if (!m_FGetParam)
        return false;
    HostGet(CFG_DEVICE_SUMMARY, -1, nullptr, m_deviceSummary);
    // Cleared first, so that a read that fails without writing leaves no abilities from an earlier
    // refresh.
    std::memset(m_devAbility, 0, sizeof m_devAbility);
    HostGet(CFG_ABILITY, 0, nullptr, m_devAbility);
    HostGet(CFG_ABILITY, 2, nullptr, m_encodeAbility);
    // Only this result decides the answer; failures of the three reads before it are not reported.
    const int result = HostGet(CFG_GENERAL, -1, nullptr, m_generalRecord);
    // Runs after a failed read as well, so pages of the earlier state are dropped in either case.
    InitUi();
    return result == 0;
}

void ConfigureWidget::InitUi()
{
    // Flag 0 gates every group. With only flags 0 and 7 set, the system information, alarm, tools
    // and record groups are created, but not the system configuration group, which needs one of
    // flags 1 to 6.
    if (m_devAbility[0]) {
        CreateGroup(CConfElasticWnd::ElasticSystemInfo, QT_TR_NOOP("Config.SystemInfo"));
        bool systemCfg = false;
        for (int i = 1; i <= 6; ++i)
            systemCfg = systemCfg || m_devAbility[i];
        if (systemCfg)
            CreateGroup(CConfElasticWnd::ElasticSystemCfg, QT_TR_NOOP("Config.SystemCfg"));
        if (m_devAbility[7] || m_devAbility[8])
            CreateGroup(CConfElasticWnd::ElasticAlarm, QT_TR_NOOP("Config.AlarmCfg"));
        CreateGroup(CConfElasticWnd::ElasticTools, QT_TR_NOOP("Config.Tools"));
        CreateGroup(CConfElasticWnd::ElasticRecord, QT_TR_NOOP("Config.RecordFunction"));
    }
    ClearWidget();
}

void ConfigureWidget::ClearWidget()
{
    // The shown page is also in m_pages and is deleted below, so the layout and this pointer must
    // let go of it first.
    if (m_shownPage) {
        m_ui->verticalLayout_2->removeWidget(m_shownPage);
        m_shownPage = nullptr;
    }
    m_expandedGroup = nullptr;
    // Groups give up their centres before the panels are deleted, so that none keeps a pointer to
    // a dead panel and slot_ActiveWnd builds a new one.
    for (CConfElasticWnd *group : m_groups)
        if (group)
            group->delCenterWidget();
    for (CLeftCenterBase *&panel : m_panels) {
        delete panel;
        panel = nullptr;
    }
    // The map is emptied before the deletes, so that a lookup made while a page is being destroyed
    // finds nothing. A page already gone is a null QPointer, and deleting null does nothing.
    const QMap<int, QPointer<CConfigureBase>> pages = m_pages;
    m_pages.clear();
    for (const QPointer<CConfigureBase> &page : pages)
        delete page.data();
}

void ConfigureWidget::slot_ActiveWnd()
{
    // The group is known only through sender(), so a direct call of this slot does nothing.
    auto *group = qobject_cast<CConfElasticWnd *>(sender());
    if (!group)
        return;
    // Activating the open group closes it; activating another closes the open one first, so at
    // most one is expanded.
    if (group == m_expandedGroup) {
        group->setExpanding(false);
        m_expandedGroup = nullptr;
        return;
    }
    if (m_expandedGroup)
        m_expandedGroup->setExpanding(false);
    // The panel is built from the abilities held now and reused until ClearWidget detaches it.
    if (!group->centerWidget()) {
        DevAbilityFlags ability;
        std::memcpy(ability.data(), m_devAbility, ability.size());
        const int type = group->GetElasticType();
        CLeftCenterBase *panel = nullptr;
        switch (type) {
        case CConfElasticWnd::ElasticSystemInfo:
            panel = new CSystemWidgetCenter(group, ability);
            break;
        case CConfElasticWnd::ElasticSystemCfg:
            panel = new CSystemCfgCenter(group, ability);
            break;
        case CConfElasticWnd::ElasticAlarm:
            panel = new CAlarmWidgetCenter(group, ability);
            break;
        case CConfElasticWnd::ElasticTools:
            panel = new CToolsWidgetCenter(group);
            break;
        default:
            panel = new CRecordWidgetCenter(group, ability);
            break;
        }
        // Kept because delCenterWidget only detaches a panel; ClearWidget deletes it through this
        // array.
        m_panels[type] = panel;
        group->setCenterWidget(panel);
    }
    group->setExpanding(true);
    m_expandedGroup = group;
}

void ConfigureWidget::slot_CfgBtnClicked(int code)
{
    const ConfPageRow *row = ConfFindPageRow(code);
    if (!row)
        return;
    CConfigureBase *page = m_pages.value(code).data();
    // Remembered now, because page is no longer null by the time the switch asks whether it is
    // new.
    const bool created = !page;
    if (!page) {
        // Rows without a class of their own go to the alarm and system group.
        page = row->create ? row->create(this, row->constructCode)
                           : CreateAlarmSystemPage(this, row->code, row->constructCode);
        if (!page)
            return;
        // Stored under the navigation code, not the construct code, so 138 and 139 keep separate
        // pages although both are built with 138.
        m_pages.insert(code, page);
    }
    switch (row->after) {
    case PageShowOnly:
        page->setVisible(true);
        return;
    case PageEncodeThenFetch:
        // A new encode page gets its abilities before the fetch below fills its controls; a reused
        // page keeps those it was given.
        if (created && g_confEncodeCapsSetter)
            g_confEncodeCapsSetter(page, m_encodeAbility);
        break;
    case PageUnInitThenFetch:
        // Forgets earlier reads, so a reused page cannot save unless the fetch below succeeds.
        page->UnInit();
        break;
    case PageFetch:
        break;
    }
    // The base version reads again on every click, even for a loaded page, and then emits the
    // signal that brings the page into view.
    page->slot_GetDevConfig();
}

int ConfigureWidget::SummaryValue(int index) const
{
    if (index < 0 || index >= kDeviceSummaryBytes / 4)
        return 0;
    std::int32_t value = 0;
    // The summary is a byte buffer of 32-bit values in the machine's byte order: index 4 takes
    // bytes 16 to 19. The copy avoids reading through a misaligned pointer.
    std::memcpy(&value, m_deviceSummary + index * 4, sizeof value);
    // The counts (channels, alarm inputs and outputs, the bound count,
    // digital channels) are what the pages add and subtract: held where no
    // sum of two of them overflows.
    if (index <= kSummaryLastCount)
        return std::clamp<std::int32_t>(value, 0, kSummaryCountMax);
    return value;
}

void ConfigureWidget::slot_ActiveRightWnd(QWidget *page)
{
    // A repeated fetch signals again for the page in view, which needs no swap.
    if (!page || page == m_shownPage)
        return;
    if (m_shownPage) {
        m_shownPage->hide();
        // removeWidget neither hides nor deletes a page, hence the hide above; the page stays in
        // m_pages for the next click.
        m_ui->verticalLayout_2->removeWidget(m_shownPage);
    }
    page->setVisible(true);
    m_ui->verticalLayout_2->addWidget(page);
    m_shownPage = page;
}

} // namespace wdconf
