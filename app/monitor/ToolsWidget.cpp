/*
 * Shows a tab bar over one page area and swaps the page when a tab is clicked. Pages are made on
 * demand, kept for reuse, and placed in the same grid row, with m_shown naming the visible one.
 * Pane changes are passed to the pages that exist, so a page made later has to fetch the current
 * pane itself. Colour notifications are checked against the active pane and sent on as a signal.
 */
#include "ToolsWidget.h"

#include "ChannelContralWidget.h"
#include "ColorControlWidget.h"
#include "GlobalAppData.h"
#include "InitLanguage.h"
#include "PlanTaskContralWidget.h"
#include "ToolsMoreWidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

CToolsWidget::CToolsWidget(QWidget *parent, QWidget *mainWindow) : QFrame(parent), m_main(mainWindow)
{
    CGlobalAppData *app = CGlobalAppData::Instance();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    // The buttons start as children of this widget and move to the bar when its layout takes them.
    const auto tab = [this](const char *key) {
        auto *button = new QToolButton(this);
        button->setText(Tr(key));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return button;
    };
    m_btnPlanTask = tab(QT_TR_NOOP("Tools.PlanTask"));
    m_btnMore = tab(QT_TR_NOOP("Tools.More"));
    m_group = new QButtonGroup(this);
    // At most one tab is checked at a time. None is checked at the start, so the page area stays
    // empty until the first click.
    m_group->setExclusive(true);
    m_group->addButton(m_btnPlanTask);
    m_group->addButton(m_btnMore);

    auto *bar = new QWidget(this);
    bar->setStyleSheet(
        app->GetUIStyleSheet(QStringLiteral("/MultiView/RtMonitor_ToolsBtnGroup"), QStringLiteral("OEMStyle.conf")));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(m_btnPlanTask);
    barLayout->addWidget(m_btnMore);
    // The bar fills row 0 over four columns; slot_tabChange puts the page in row 1 over the same
    // four.
    m_grid->addWidget(bar, 0, 0, 1, 4);
    m_grid->setAlignment(Qt::AlignTop);

    // As wide as the section it lies in gives it.
    setFixedHeight(150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The style rule below selects the frame by this name, which keeps the background off its
    // children. The plain rule in the OEM branch has no selector and so applies to them too.
    setObjectName(QStringLiteral("ToolsWidget"));
    if (app->GetOEMType() == CGlobalAppData::OEM_TARVO)
        setStyleSheet(QStringLiteral("background:rgb(0,0,0);"));
    else
        setStyleSheet(QStringLiteral("QFrame#ToolsWidget{%1}")
                          .arg(app->GetUIStyleSheet(QStringLiteral("MultiView/MAIN_BKGround"),
                                                    QStringLiteral("OEMStyle.conf"))));

    connect(m_group, &QButtonGroup::buttonClicked, this, &CToolsWidget::slot_tabChange);
}

void CToolsWidget::slot_tabChange(QAbstractButton *button)
{
    QWidget *page = nullptr;
    if (button == m_btnPlanTask) {
        // Made without a parent: adding it to the grid below gives it this widget as parent and so
        // an owner.
        if (!m_planTask)
            m_planTask = new CPlanTaskContralWidget();
        page = m_planTask;
    } else if (button == m_btnMore) {
        if (!m_more) {
            m_more = new CToolsMoreWidget(this, m_main);
            // RefreshChannelPage skips pages not yet made, so this one missed earlier pane changes
            // and is set to the active pane here.
            m_more->RefreshChannelPage(CGlobalAppData::Instance()->activeWnd.load());
            connect(m_more, &CToolsMoreWidget::sig_showAlarmViewPane, this, &CToolsWidget::slot_showAlarmviewPane);
        }
        page = m_more;
    } else if (m_btnColor && button == m_btnColor) {
        if (!m_color)
            m_color = new CColorControlWidget(this);
        page = m_color;
    }
    // A button that matches no page leaves the current page in place.
    if (!page)
        return;
    // Taking a widget out of a layout does not hide it, so the old page is hidden first; otherwise
    // both would be drawn. A second click on the same tab passes through here too: the page is
    // hidden, removed, then added and shown again.
    if (m_shown) {
        m_shown->hide();
        m_grid->removeWidget(m_shown);
    }
    m_grid->addWidget(page, 1, 0, 1, 4);
    m_shown = page;
    page->show();
}

void CToolsWidget::RefreshChannelPage(int pane)
{
    if (m_channel)
        m_channel->RefreshChannelPage(pane);
    if (m_color)
        m_color->RefreshChannelPage(pane);
    if (m_more)
        m_more->RefreshChannelPage(pane);
}

void CToolsWidget::OnLogicMsgNotify(Inner_Msg &msg)
{
    if (msg.type != MSG_COLOR_VALUE)
        return;
    CGlobalAppData *app = CGlobalAppData::Instance();
    CPlayWndInfo *pane = app->GetPlayWndInfo(app->activeWnd.load());
    if (!pane)
        return;
    {
        // The pane may change while the message is on its way, so device and channel are compared
        // under the lock. The lock ends before the emit, so a directly connected receiver can take
        // it again.
        auto lock = pane->Lock();
        if (pane->devId != static_cast<int64_t>(msg.devId) || pane->channel != static_cast<int32_t>(msg.channel))
            return;
    }
    // The message fields map in this order: param is brightness, param2 contrast, param3
    // saturation and value hue.
    emit sig_setColor(msg.param, msg.param2, msg.param3, msg.value);
}

void CToolsWidget::SetPose(int volume)
{
    if (m_channel)
        m_channel->slot_SetPose(volume);
}
